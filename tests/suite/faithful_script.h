#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace suite::test {

using Json = nlohmann::json;

// The files by which the scripted fake tells the cases' projects apart.
namespace marker {
inline constexpr std::string_view kDocstring = "src/code.py";
inline constexpr std::string_view kDiagram = "docs/pipeline.md";
inline constexpr std::string_view kTla = "specs/Handoff.tla";
inline constexpr std::string_view kShell = "installer/install.sh";
inline constexpr std::string_view kTypeScript = "apps/server/src/foo.ts";
inline constexpr std::string_view kMapped = "workflows/preflight.dot";
inline constexpr std::string_view kExcluded = "docs/plans/OLD-PLAN.md";
inline constexpr std::string_view kGroup = "src/done.rs";
inline constexpr std::string_view kType = "src/login.rs";
}  // namespace marker

// One answer of the scripted fake: to `args`, in a project that holds `when_file`,
// print `stdout_report` (kept as JSON under "report" until fake_script() turns it
// into text), write `stderr_text` and exit with `exit`. Further members of the
// fake's script format may be merged in.
Json answer(std::string_view when_file, Json args, const Json& stdout_report, int exit,
            std::string_view stderr_text = "");

// Reports of the tool as the cases see them.
Json evidence(std::string_view path, int line);
Json report(Json requirements, Json findings = Json::array());
Json requirement_with_stages(std::string_view id, Json stages);

// The answer of `script` to `args` in the project marked by `project` (a marker
// file, or the text that tells the manifest-only projects apart), for a test to
// make faulty.
Json& answer_to(Json& script, std::string_view project, const Json& args);

// The script in the fake's own format, reports turned into standard output.
Json fake_script(Json script);

// A script under which the fake answers every run of every case as a tool that
// keeps the contract does; an unscripted run ends the fake with exit code 99.
Json faithful_script();

}  // namespace suite::test
