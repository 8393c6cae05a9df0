/*
 * Turns the command line into an Options for the run to make, or into a text to print. A constexpr
 * table describes the commands; each row names the function that registers its command's options,
 * and all of them bind to one Values object. The CLI11 parse fills that object with raw strings
 * and flags, after which to_options and its helpers check them and convert them into Options for
 * the command that was parsed. The format has to be settled before the shard and diff checks,
 * which read it. Bad input leaves as an exception carrying a message for the user, never as a
 * partly filled result.
 */
#include "tool/cli/cli.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "tool/base/byte_size.h"
#include "tool/base/nearest_name.h"
#include "tool/cli/usage_error.h"
#include "tool/lex/family.h"
#include "tool/manifest/errors.h"
#include "tool/report/diff_report.h"
#include "tool/report/link_base.h"
#include "tool/report/version.h"

namespace tool {

namespace {

// A raw string printed as it stands, so its line breaks and indentation are what the user sees.
// The exit statuses restate enum Exit in exit.h: a status added or changed there needs the same
// change here.
constexpr std::string_view kFooter =
    R"(Runs on the project that holds quillmark.toml: in the working directory (or
-C DIR), else in the nearest parent, up to a directory holding .git.

Tags: "[stage->ID]" in a comment, e.g. "// [impl->REQ-A-001]"; stage is one of
doc, impl, unit, int. Text that starts like a tag but is not one is a finding.

Comment families (map more extensions in [scan.extensions]):
  c_like    // and /* */ (.c .h .cpp .rs .go .java .kt .swift .cs .js .ts .tsx ...)
  hash      # and PowerShell <# #> (.sh .bash .zsh .ps1 .psm1 .rb .pl .yaml .yml .toml ...)
  markdown  prose and <!-- --> comments, not code blocks or `code` (.md .markdown)
  python    # comments and docstrings (.py .pyi)
  tla       \* line comments, not (* *) blocks (.tla)

Scope: --group and --ids select the union of the groups' members and the ids;
--type keeps the requirements of one type (with --group or --ids: of that union),
--where NAME=VALUE those whose attribute NAME is VALUE (each --where must hold),
--under ID that requirement and every one that refines it, down the tree. --depth
then adds every requirement under those in scope, so that they are judged in depth.
Out of scope requirements yield no finding.

Text output is coloured on a terminal unless NO_COLOR is set; --color decides.

Exit status:
  0  nothing to fix (always for list and init; for diff, once it is written)
  1  findings in scope
  2  invalid argument (also: init finds a quillmark.toml already there; a revision
     diff does not know, or whose quillmark.toml is broken)
  3  manifest error (also: no quillmark.toml found)
  4  the run could not finish: the report could not be written (a full disk, a
     closed pipe), or a fault of the tool itself
)";

// What the parser writes into, still unchecked. CLI11 keeps references to these fields from
// registration until the parse, so the object must stay in place and outlive it. The commands
// share the fields: --results of check and of diff both land in results, which cannot clash
// because exactly one command is parsed.
struct Values {
  std::vector<std::string> groups;
  // Raw arguments, each of which may hold several ids: --ids A,B --ids C gives {"A,B", "C"}, and
  // split_ids makes three ids of it.
  std::vector<std::string> ids;
  std::string type;
  std::vector<std::string> where;
  std::string under;
  bool depth = false;
  std::string missing;
  std::string trace_id;
  std::string directory;
  std::string color = "auto";
  // Empty means no --format was given. Otherwise it names a report form, or for export a form from
  // a separate list, so it can only be interpreted once the command is known.
  std::string format;
  std::string output;
  std::string link_base;
  std::vector<std::string> results;
  bool json = false;
  std::string cache_directory;
  bool no_cache = false;
  std::string baseline;
  std::string changed_since;
  std::string shard;
  std::string max_file_size;
  std::vector<std::string> merge_inputs;
  std::vector<std::string> review_ids;
  bool review_init = false;
  std::string review_stage;
  std::string review_path;
  bool dry_run = false;
  bool assume_yes = false;
  std::string diff_from;
  // Stays empty without REV2, in which case the second side of the diff is the work tree.
  std::string diff_to;
};

// Registered on the app as well as on the commands that print a report, all writing the same
// field, so the flag works on either side of the command's name. Commands that do not register it
// still accept it through the app's fallthrough, which is why export has to refuse it explicitly.
void add_json_flag(CLI::App& command, Values& values) {
  command.add_flag("--json", values.json,
                   "print the report as one JSON document (also on error); --format json");
}

// With allow_extra_args(false) each occurrence takes a single value. A vector option would
// otherwise go on taking the words after it: in "trace --results a.xml REQ-A-001" the id would be
// read as a second results file.
void add_results_option(CLI::App& command, Values& values) {
  command
      .add_option("--results", values.results,
                  "JUnit XML test results: unit and int evidence counts once its test passed "
                  "(repeatable; default: [results] paths of the manifest)")
      ->type_name("FILE")
      ->allow_extra_args(false);
}

// Shared by the commands that judge a chosen set: check, list and export. The values are only
// collected here; scope_request splits and checks them. The repeatable options take one value per
// occurrence, for the reason given at add_results_option.
void add_scope_options(CLI::App& command, Values& values) {
  command.add_option("--group", values.groups, "judge the members of this group (repeatable)")
      ->type_name("NAME")
      ->allow_extra_args(false);
  command.add_option("--ids", values.ids, "judge these requirements (repeatable)")
      ->type_name("A,B,...")
      ->allow_extra_args(false);
  command.add_option("--type", values.type, "judge only requirements of this type")
      ->type_name("TYPE");
  command
      .add_option("--where", values.where,
                  "judge only requirements whose attribute NAME is VALUE (repeatable)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  command.add_option("--under", values.under, "judge only ID and the requirements under it")
      ->type_name("ID");
}

void add_depth_flag(CLI::App& command, Values& values) {
  command.add_flag("--depth", values.depth,
                   "also judge every requirement under those in scope, down the tree");
}

// Options of check alone. add_gate_values reads them back, and finds them absent for every other
// command.
void add_gate_options(CLI::App& check, Values& values) {
  check
      .add_option("--baseline", values.baseline,
                  "fail only on findings not in FILE, an earlier JSON report; list those fixed")
      ->type_name("FILE");
  check
      .add_option("--changed-since", values.changed_since,
                  "report findings about files only for files changed since git revision REF")
      ->type_name("REF");
  check
      .add_option("--shard", values.shard,
                  "scan only shard I of N (1 <= I <= N), for merge; give --json")
      ->type_name("I/N");
}

void add_check_options(CLI::App& check, Values& values) {
  add_scope_options(check, values);
  add_depth_flag(check, values);
  add_results_option(check, values);
  add_gate_options(check, values);
  add_json_flag(check, values);
}

void add_trace_options(CLI::App& trace, Values& values) {
  trace.add_option("ID", values.trace_id, "the requirement id, e.g. REQ-A-001")->required();
  add_depth_flag(trace, values);
  add_results_option(trace, values);
  add_json_flag(trace, values);
}

void add_list_options(CLI::App& list, Values& values) {
  add_scope_options(list, values);
  add_depth_flag(list, values);
  list.add_option("--missing", values.missing, "keep those lacking evidence for this stage")
      ->type_name("STAGE");
  add_results_option(list, values);
  add_json_flag(list, values);
}

void add_export_options(CLI::App& export_command, Values& values) {
  add_scope_options(export_command, values);
  add_depth_flag(export_command, values);
  add_results_option(export_command, values);
}

// For commands with nothing of their own to register. add_commands calls the pointer of every row
// without a null test, so each row needs a real function.
void add_no_options(CLI::App&, Values&) {}

void add_merge_options(CLI::App& merge, Values& values) {
  merge.add_option("FILE", values.merge_inputs, "the shards' reports, one per shard")->required();
}

// ID is not marked required, because --init takes none. add_review_values enforces that exactly
// one of the two is given, a rule that depends on both values.
void add_review_options(CLI::App& review, Values& values) {
  review.add_option("ID", values.review_ids, "the requirements reviewed, e.g. REQ-A-001");
  review.add_flag("--init", values.review_init,
                  "stamp every link of the project that carries no stamp yet (no ID)");
  review.add_option("--stage", values.review_stage, "stamp only the tags of this stage")
      ->type_name("STAGE");
  review.add_option("--path", values.review_path, "stamp only in this file or directory")
      ->type_name("PATH");
  review.add_flag("--dry-run", values.dry_run, "print the edits as a unified diff, write nothing");
  review.add_flag("-y,--yes", values.assume_yes, "write without asking");
}

// Positionals are filled in the order they are added, so the first revision must be registered
// before the second.
void add_diff_options(CLI::App& diff, Values& values) {
  diff.add_option("REV", values.diff_from, "the earlier git revision, e.g. origin/main")
      ->required();
  diff.add_option("REV2", values.diff_to, "the later git revision (default: the work tree)");
  add_results_option(diff, values);
  add_json_flag(diff, values);
}

// One command of the tool: the parser, the help, the dispatch and the errors' lists of
// commands all come from this table. The shells' completions, written by hand, are held to
// the help's list by tests/packaging/check_completion_commands.sh.
struct CommandRow {
  Command command;
  // The word typed by the user, and also the key by which parse_command_line finds the parsed
  // subcommand again.
  std::string_view name;
  // What follows the name in the lists of commands ("ID" for "trace ID").
  std::string_view operands;
  std::string_view summary;
  // Registers the command's own options and binds them to the shared Values. A plain function
  // pointer keeps the row a literal type, so that the table can be constexpr.
  void (*add_options)(CLI::App&, Values&);
};

// The size must equal the number of rows. More rows than the size do not compile, but a larger
// size compiles and leaves zeroed rows at the end, whose null add_options add_commands would then
// call.
constexpr std::array<CommandRow, 9> kCommands = {{
    {Command::kCheck, "check", "",
     "judge the requirements in scope: exit 1 when anything is missing or wrong",
     add_check_options},
    {Command::kTrace, "trace", "ID", "show one requirement's evidence, stage by stage",
     add_trace_options},
    {Command::kList, "list", "", "list the requirements in scope (exits 0)", add_list_options},
    {Command::kInit, "init", "", "write a starter quillmark.toml here (never over an existing one)",
     add_no_options},
    {Command::kLsp, "lsp", "",
     "serve editors the Language Server Protocol on standard input and output", add_no_options},
    {Command::kMerge, "merge", "FILE...",
     "combine the JSON reports of check --shard I/N into the report of one run", add_merge_options},
    {Command::kReview, "review", "ID...",
     "stamp the links to requirements reviewed with their current version (--init: all)",
     add_review_options},
    {Command::kDiff, "diff", "REV [REV2]",
     "show what changed in requirements, evidence and states from REV to REV2 or the work tree "
     "(exits 0)",
     add_diff_options},
    {Command::kExport, "export", "",
     "write the requirements in scope with their verdict for another tool: --format reqif, "
     "needs-json, lobster-req, lobster-imp or lobster-act",
     add_export_options},
}};

void add_commands(CLI::App& app, Values& values) {
  for (const CommandRow& row : kCommands) {
    CLI::App* command = app.add_subcommand(std::string(row.name), std::string(row.summary));
    row.add_options(*command, values);
    command->group("Commands");
  }
}

// Builds the two forms in which error messages use the commands: the bare names, and one readable
// list with operands, which begins "check, trace ID, list". A command without operands is listed
// by name alone, so that no stray space follows it.
CommandWords command_words() {
  CommandWords words;
  std::vector<std::string> listed;
  for (const CommandRow& row : kCommands) {
    words.names.emplace_back(row.name);
    listed.push_back(row.operands.empty() ? std::string(row.name)
                                          : fmt::format("{} {}", row.name, row.operands));
  }
  words.list = fmt::format("{}", fmt::join(listed, ", "));
  return words;
}

// Splits each argument at its commas and drops all whitespace and empty pieces; order and
// duplicates are kept. For "A, B," (size 5) the commas at 1 and 4 give "A" and "B", then begin is
// 5 and yields an empty piece that is skipped, and begin 6 ends the loop.
std::vector<std::string> split_ids(const std::vector<std::string>& arguments) {
  std::vector<std::string> ids;
  for (const auto& argument : arguments) {
    std::size_t begin = 0;
    while (begin <= argument.size()) {
      // Without a further comma find returns npos. Capping it at the size makes the last piece end
      // there and lets begin move past the end; npos + 1 would wrap to 0 and the loop would start
      // over.
      const auto comma = std::min(argument.find(',', begin), argument.size());
      std::string id = argument.substr(begin, comma - begin);
      // The parameter is unsigned char because std::isspace is undefined for negative values,
      // which a plain char may hold for non-ASCII bytes.
      std::erase_if(id, [](unsigned char c) { return std::isspace(c) != 0; });
      if (!id.empty()) {
        ids.push_back(std::move(id));
      }
      begin = comma + 1;
    }
  }
  return ids;
}

// --where NAME=VALUE, split at the first "=": a value may hold one itself.
std::vector<AttributeValue> parse_where(const std::vector<std::string>& arguments) {
  std::vector<AttributeValue> pairs;
  for (const std::string& argument : arguments) {
    const auto equals = argument.find('=');
    // Both sides must hold something: "=B", "asil" and "asil=" are all refused, while "url=a=b"
    // passes as the name url with the value a=b. The npos test comes before equals + 1, which
    // would wrap to 0 for npos.
    if (equals == 0 || equals == std::string::npos || equals + 1 == argument.size()) {
      throw InvalidArgument(fmt::format(
          "--where \"{}\" is not NAME=VALUE, as in --where asil=B; {}", argument, kUsageHint));
    }
    pairs.push_back({argument.substr(0, equals), argument.substr(equals + 1)});
  }
  return pairs;
}

// Tells an option that was typed from one left at its default, which the bound string cannot do:
// it is empty in both cases when the user passes an empty value. A command that never registered
// the option counts as not given, so callers may ask about any option whatever the command.
bool given(const CLI::App& command, const std::string& option) {
  const CLI::Option* found = command.get_option_no_throw(option);
  return found != nullptr && found->count() > 0;
}

// Builds the scope from the raw values; `used` is the parsed subcommand. For commands without
// scope options the fields are empty and the result selects nothing in particular. Whether groups,
// ids and types exist is not checked here, since the manifest has not been read.
ScopeRequest scope_request(const Values& values, const CLI::App& used) {
  ScopeRequest scope;
  scope.groups = values.groups;
  scope.ids = split_ids(values.ids);
  // An argument such as "," splits into no ids. Without this check the scope would look the same
  // as if --ids had not been typed, and the run would silently judge something other than what was
  // asked.
  if (given(used, "--ids") && scope.ids.empty()) {
    throw InvalidArgument(fmt::format(
        "--ids needs at least one id, as in --ids REQ-A-001,REQ-B-001; {}", kUsageHint));
  }
  if (given(used, "--type")) {
    scope.type = values.type;
  }
  scope.where = parse_where(values.where);
  if (given(used, "--under")) {
    scope.under = values.under;
  }
  scope.depth = values.depth;
  return scope;
}

// Runs for every command, not just check: the cache options belong to the app, and the others stay
// at their defaults where the command does not offer them. options.format must be final by now,
// because the shard check reads it.
void add_gate_values(const Values& values, const CLI::App& used, Options& options) {
  options.cache_directory = values.cache_directory;
  options.no_cache = values.no_cache;
  options.baseline = values.baseline;
  if (given(used, "--changed-since")) {
    options.changed_since = values.changed_since;
  }
  if (given(used, "--shard")) {
    options.shard = parse_shard(values.shard);
    if (!options.shard) {
      throw InvalidArgument(fmt::format(
          "--shard \"{}\" is not I/N with 1 <= I <= N, as in --shard 2/4", values.shard));
    }
    // merge combines JSON reports, so a shard written in another form could not be joined with the
    // rest. The test is on the settled format, so --format json satisfies it as well as --json
    // does.
    if (options.format != ReportFormat::kJson) {
      throw InvalidArgument("--shard gives a part of a report, for merge: give --json too");
    }
  }
  options.merge_inputs.assign(values.merge_inputs.begin(), values.merge_inputs.end());
}

// Called for review only, since its checks would reject every other command for having neither ids
// nor --init. The ids are split first, so that "review ," counts as having none.
void add_review_values(const Values& values, const CLI::App& used, Options& options) {
  options.review_ids = split_ids(values.review_ids);
  options.review_init = values.review_init;
  if (options.review_init && !options.review_ids.empty()) {
    throw InvalidArgument(fmt::format(
        "review --init stamps every link and takes no ID; give one or the other; {}", kUsageHint));
  }
  if (!options.review_init && options.review_ids.empty()) {
    throw InvalidArgument(fmt::format(
        "review needs the ids of the requirements reviewed, as in quillmark review REQ-A-001, "
        "or --init; {}",
        kUsageHint));
  }
  if (given(used, "--stage")) {
    options.review_stage = values.review_stage;
  }
  if (given(used, "--path")) {
    options.review_path = values.review_path;
  }
  options.dry_run = values.dry_run;
  options.assume_yes = values.assume_yes;
}

// export's --format names a file for another tool, not a report's form.
ExportFormat export_format(const Values& values) {
  if (values.json) {
    throw InvalidArgument(
        "export writes a file for another tool, not a report: give --format "
        "FORM instead of --json");
  }
  if (values.format.empty()) {
    throw InvalidArgument(
        fmt::format("export needs --format FORM (forms: {}), as in export --format reqif --output "
                    "system.reqif",
                    export_format_names()));
  }
  if (const auto format = parse_export_format(values.format)) {
    return *format;
  }
  std::vector<std::string> names;
  for (const auto& row : kExportFormats) {
    names.emplace_back(row.name);
  }
  const std::string nearest = nearest_name(values.format, names);
  throw InvalidArgument(
      fmt::format("unknown --format \"{}\" for export{} (forms: {})", values.format,
                  nearest.empty() ? "" : fmt::format(" (did you mean \"{}\"?)", nearest),
                  export_format_names()));
}

// Needs options.results and options.format, so to_options calls it after both are set. It leaves
// one revision, or two with REV2; run_diff reads the first and takes a missing second one as the
// work tree.
void add_diff_values(const Values& values, const CLI::App& used, Options& options) {
  if (options.command != Command::kDiff) {
    return;
  }
  options.revisions = {values.diff_from};
  if (given(used, "REV2")) {
    options.revisions.push_back(values.diff_to);
    // Test results are the work tree's; a revision has only those committed in it.
    if (!options.results.empty()) {
      throw InvalidArgument(fmt::format(
          "--results judges the work tree, and diff {} {} compares two revisions; give one "
          "revision to compare with the work tree",
          values.diff_from, values.diff_to));
    }
  }
  // The format was accepted as a report form in to_options, but not every report form can show a
  // diff. Refusing here ends the run before any revision is read.
  if (!has_diff_form(options.format)) {
    throw InvalidArgument(fmt::format("diff has no {} form (forms: text, json, markdown, html)",
                                      format_name(options.format)));
  }
}

// Converts and checks everything that can be judged without the manifest, and throws
// InvalidArgument at the first problem. The order of steps matters: format and results come first,
// because the helpers called further down test them.
Options to_options(const Values& values, const CLI::App& used, Command command) {
  Options options;
  options.command = command;
  options.directory = values.directory;
  // Any other word means auto. That hides no typing error, since the parser has already refused
  // words outside the three it lists.
  options.color_choice = values.color == "always"  ? ColorChoice::kAlways
                         : values.color == "never" ? ColorChoice::kNever
                                                   : ColorChoice::kAuto;
  // export reads --format against its own list of forms, so it must branch off before
  // parse_format, which knows only those of reports. options.format keeps its default.
  if (command == Command::kExport) {
    options.export_format = export_format(values);
  } else if (!values.format.empty()) {
    const auto format = parse_format(values.format);
    if (!format) {
      throw InvalidArgument(
          fmt::format("unknown --format \"{}\" (forms: {})", values.format, format_names()));
    }
    // --json together with --format json agree and pass; only a different form is a contradiction.
    if (values.json && *format != ReportFormat::kJson) {
      throw InvalidArgument(
          fmt::format("--json and --format {} ask for two forms; give one", values.format));
    }
    options.format = *format;
  } else if (values.json) {
    options.format = ReportFormat::kJson;
  }
  options.output = values.output;
  // Also runs when no --link-base was typed, so is_allowed_link_base has to accept the empty
  // string or every ordinary run would fail here.
  if (!is_allowed_link_base(values.link_base)) {
    throw InvalidArgument(fmt::format(
        "--link-base \"{}\" is neither an http or https address nor a relative path (as in "
        "--link-base https://host/org/repo/blob/COMMIT/ or --link-base ../src/)",
        values.link_base));
  }
  options.link_base = values.link_base;
  options.results = values.results;
  options.scope = scope_request(values, used);
  if (given(used, "--missing")) {
    options.missing = values.missing;
  }
  if (command == Command::kTrace) {
    // Replaces the ids from scope_request, which are empty because trace registers no --ids. The
    // id is taken whole, not split at commas. A --depth given to trace stays in the scope.
    options.scope.ids = {values.trace_id};
  }
  add_gate_values(values, used, options);
  if (command == Command::kReview) {
    add_review_values(values, used, options);
  }
  add_diff_values(values, used, options);
  // Without a size, or with an empty one, the default held in Options stands.
  if (!values.max_file_size.empty()) {
    const auto size = parse_byte_size(values.max_file_size);
    if (!size) {
      throw InvalidArgument(
          fmt::format("--max-file-size \"{}\" is not a size, as in 4096, 64KiB, 256MiB or 1GiB",
                      values.max_file_size));
    }
    options.max_file_size = *size;
  }
  return options;
}

}  // namespace

std::string version_text() {
  return fmt::format("quillmark {}", tool_version());
}

// A plain scan that never fails: an unknown form leaves the one found so far, and among several
// the last wins. So "--format html --json" gives JSON here, and the error to_options raises for
// that pair can be reported as JSON.
ReportFormat requested_format(int argc, const char* const* argv) {
  ReportFormat format = ReportFormat::kText;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--json") {
      format = ReportFormat::kJson;
    } else if (argument == "--format" && i + 1 < argc) {
      format = parse_format(argv[i + 1]).value_or(format);
    } else if (argument.starts_with("--format=")) {
      // 9 is the length of "--format=", so "--format=html" leaves "html".
      format = parse_format(argument.substr(9)).value_or(format);
    }
  }
  return format;
}

// Declares the options common to all commands, adds the commands, parses, then converts the values
// of the one command used. values is declared before app, so the references the parser holds stay
// valid as long as it does.
CommandLine parse_command_line(int argc, const char* const* argv) {
  Values values;
  CLI::App app(
      "Traces the requirements declared in quillmark.toml to [stage->ID] tags in the "
      "project's docs, code, scripts and tests.",
      "quillmark");
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", std::string(version_text()), "print the version and exit");
  // Exactly one command, neither none nor two; the loop after the parse relies on this when it
  // stops at the first parsed row.
  app.require_subcommand(1);
  // Also before the command ("quillmark --json check"), where scripts tend to put it.
  add_json_flag(app, values);
  app.add_option("-C", values.directory, "run as if started in DIR")->type_name("DIR");
  app.add_option("--format", values.format,
                 fmt::format("the form of the report: text (the default), json, sarif, html, "
                             "markdown; for export, the file: {}",
                             export_format_names()))
      ->type_name("FORM");
  app.add_option("--output", values.output,
                 "write the report to FILE, whole or not at all, instead of standard output")
      ->type_name("FILE");
  app.add_option("--link-base", values.link_base,
                 "HTML evidence links lead to URL + path + #Lline (e.g. a repository browser)")
      ->type_name("URL");
  app.add_option("--color", values.color,
                 "colour the text report: auto (on a terminal), always, never")
      ->type_name("WHEN")
      ->check(CLI::IsMember({"auto", "always", "never"}));
  app.add_option("--cache-dir", values.cache_directory,
                 "keep the cache of files read in DIR (default: .quillmark/cache in the project)")
      ->type_name("DIR");
  app.add_flag("--no-cache", values.no_cache, "read every file; use and write no cache");
  app.add_option("--max-file-size", values.max_file_size,
                 "hold no file of the project larger than SIZE in memory, as in 64MiB "
                 "(default: 256MiB)")
      ->type_name("SIZE");
  app.footer(std::string(kFooter));
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  // -C and --color after the command too: "quillmark check --color never".
  app.fallthrough();
  // Must follow the settings above: a CLI11 subcommand copies the help flag and the fallthrough
  // setting from its parent when it is created, and later changes to the app would not reach it.
  add_commands(app, values);

  // CLI11 reports help and version requests as exceptions derived from ParseError, so their
  // handlers must come before the general one, or "--help" would end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CLI11 passes the call on to a parsed subcommand, so "quillmark check --help" yields the help
    // of check, not the list of commands.
    return HelpText{app.help()};
  } catch (const CLI::CallForAllHelp&) {
    return HelpText{app.help("", CLI::AppFormatMode::All)};
  } catch (const CLI::CallForVersion& version) {
    return HelpText{std::string(version.what()) + "\n"};
  } catch (const CLI::ParseError& error) {
    throw usage_error(app, error, argc, argv, command_words());
  }
  for (const CommandRow& row : kCommands) {
    const CLI::App* command = app.get_subcommand(std::string(row.name));
    // to_options receives the subcommand, not the app, because given() has to look up the options
    // registered on that command.
    if (command->parsed()) {
      return to_options(values, *command, row.command);
    }
  }
  throw InvalidArgument(
      fmt::format("no command given (commands: {}); {}", command_words().list, kUsageHint));
}

}  // namespace tool
