#pragma once

#include <filesystem>
#include <optional>

#include "tool/lsp/positions.h"
#include "tool/lsp/protocol.h"

namespace tool::lsp {

// What the server offers, in the answer to initialize.
json capabilities(PositionEncoding encoding);

// UTF-8 when the client offers it in general.positionEncodings, else UTF-16, which every
// client knows.
PositionEncoding agreed_encoding(const json& params);

// The directory the client opened: its first workspace folder, else its root; nothing when
// it names none.
std::optional<std::filesystem::path> client_root(const json& params);

}  // namespace tool::lsp
