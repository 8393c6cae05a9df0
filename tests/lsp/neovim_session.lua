-- Drives Neovim's own LSP client against `quillmark lsp` in the project in the working
-- directory, as a user would, and writes what the editor received, step by step, as JSON to
-- the file named by QUILLMARK_NVIM_REPORT. Neovim 0.7's API: vim.lsp.start_client.
local report_path = os.getenv('QUILLMARK_NVIM_REPORT')
local server = os.getenv('QUILLMARK_NVIM_SERVER')
local steps = {}

local function step(name, value)
  table.insert(steps, { step = name, value = value })
end

local function finish()
  local file = io.open(report_path, 'w')
  file:write(vim.fn.json_encode(steps))
  file:close()
  vim.lsp.stop_client(vim.lsp.get_active_clients())
  vim.cmd('qall!')
end

local function wait(what, milliseconds, condition)
  if not vim.wait(milliseconds, condition, 20) then
    step('timeout', what)
    finish()
  end
end

local function diagnostics_of(buffer)
  local found = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(found, { line = d.lnum, col = d.col, end_col = d.end_col, message = d.message,
                          source = d.source })
  end
  return found
end

local ok, failure = pcall(function()
  local client_id = vim.lsp.start_client({
    name = 'quillmark',
    cmd = { server, 'lsp' },
    -- With a final slash, as some editors send the workspace.
    root_dir = vim.fn.getcwd() .. '/',
  })
  vim.cmd('edit src/login.c')
  local code = vim.api.nvim_get_current_buf()
  -- Keys type exactly what they say: no comment leader continued, no indent.
  vim.bo.formatoptions = ''
  vim.bo.autoindent = false
  vim.bo.cindent = false
  vim.lsp.buf_attach_client(code, client_id)
  wait('initialize', 5000, function()
    local client = vim.lsp.get_client_by_id(client_id)
    return client ~= nil and client.initialized
  end)
  step('started', { server = vim.lsp.get_client_by_id(client_id).name,
                    file = vim.fn.expand('%') })

  -- A file nobody opened: its finding reaches the editor once the project is scanned.
  local function unopened()
    local found = {}
    for _, d in ipairs(vim.diagnostic.get()) do
      if vim.api.nvim_buf_get_name(d.bufnr):match('src/broken%.c$') then
        table.insert(found, { line = d.lnum, message = d.message })
      end
    end
    return found
  end
  wait('diagnostic of a file nobody opened', 10000, function() return #unopened() > 0 end)
  step('unopened diagnostics', unopened())

  -- Type a tag with an unknown id on a new line below the first, as keys.
  vim.api.nvim_win_set_cursor(0, { 1, 0 })
  vim.api.nvim_feedkeys(vim.api.nvim_replace_termcodes('o// é 😀 [impl->REQ-A-01]<Esc>', true,
                                                       false, true), 'x', false)
  step('typed', vim.api.nvim_buf_get_lines(code, 1, 2, false)[1])
  wait('diagnostic', 5000, function() return #vim.diagnostic.get(code) > 0 end)
  step('diagnostics', diagnostics_of(code))

  -- The quick fix the diagnostic offers, applied as the editor applies workspace edits.
  local params = vim.lsp.util.make_range_params()
  params.range = { start = { line = 1, character = 0 }, ['end'] = { line = 1, character = 0 } }
  params.context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(code, 1) }
  local actions = vim.lsp.buf_request_sync(code, 'textDocument/codeAction', params, 5000)
  local action = actions[client_id].result[1]
  step('code action', action.title)
  vim.lsp.util.apply_workspace_edit(action.edit, 'utf-16')
  step('fixed', vim.api.nvim_buf_get_lines(code, 1, 2, false)[1])
  wait('diagnostics cleared', 5000, function() return #vim.diagnostic.get(code) == 0 end)
  step('diagnostics after the fix', diagnostics_of(code))

  -- Go to definition from the tag on the first line.
  vim.api.nvim_win_set_cursor(0, { 1, 8 })
  vim.lsp.buf.definition()
  wait('definition', 5000, function() return vim.fn.expand('%:t') == 'quillmark.toml' end)
  local cursor = vim.api.nvim_win_get_cursor(0)
  step('definition', { file = vim.fn.expand('%:t'), line = cursor[1], column = cursor[2],
                       text = vim.api.nvim_get_current_line() })

  -- Hover there, on the id in the manifest, once the editor has opened it with the server.
  vim.lsp.buf_attach_client(0, client_id)
  local hover = vim.lsp.buf_request_sync(0, 'textDocument/hover',
                                         vim.lsp.util.make_position_params(), 5000)
  step('hover', hover[client_id].result.contents.value)
  local manifest = vim.api.nvim_get_current_buf()
  wait('manifest diagnostics', 5000, function() return #vim.diagnostic.get(manifest) > 0 end)
  step('manifest diagnostics', diagnostics_of(manifest))
  vim.cmd('buffer ' .. code)

  -- Completion after "[impl->" in a new comment.
  vim.api.nvim_feedkeys(vim.api.nvim_replace_termcodes('Go// [impl-><Esc>', true, false, true),
                        'x', false)
  local last = vim.api.nvim_buf_line_count(code)
  vim.api.nvim_win_set_cursor(0, { last, 10 })
  local position = vim.lsp.util.make_position_params()
  position.position.character = 10
  local completion = vim.lsp.buf_request_sync(code, 'textDocument/completion', position, 5000)
  local items = {}
  for _, item in ipairs(completion[client_id].result) do
    table.insert(items, { label = item.label, detail = item.detail })
  end
  step('completion', { line = vim.api.nvim_buf_get_lines(code, last - 1, last, false)[1],
                       items = items })
end)
if not ok then
  step('error', tostring(failure))
end
finish()
