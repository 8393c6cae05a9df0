/*
 * Renders the traced requirements as one of three JSON traces: the requirements themselves, the
 * lines tagged as implementation, or the lines tagged for the stages that test results judge.
 * write_lobster picks a builder by format, wraps the array it returns with a generator, schema and
 * version, and prints the whole at once. The two evidence traces first turn the input around, from
 * requirements that list evidence to source lines that list requirements, through evidence_lines.
 * Requirement items and the refs of all three traces get their tags from requirement_tag, so the
 * same requirement reads the same in each file.
 */
#include "tool/export/write_lobster.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tool/export/export_fingerprint.h"
#include "tool/lex/language.h"

namespace tool {

namespace {

using Json = nlohmann::ordered_json;

// The name part of a tag, with the characters LOBSTER reads as syntax escaped.
std::string tag_name(std::string_view name) {
  // '%' is escaped as well as '@' so that two names cannot end up alike: "a@b" becomes "a%40b",
  // while a name that already reads "a%40b" becomes "a%2540b".
  std::string escaped;
  for (const char c : name) {
    if (c == '%') {
      escaped += "%25";
    } else if (c == '@') {
      escaped += "%40";
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

// The '@' before the fingerprint is left bare while those in the id are escaped, so the first '@'
// in a tag starts the version. A ref must be built here from the requirement it points at, not
// from the one that holds the ref, or it would not equal the tag of the item it names.
std::string requirement_tag(const Manifest& manifest, const Requirement& requirement) {
  std::string tag = fmt::format("req {}", tag_name(requirement.id));
  if (const auto fingerprint = export_fingerprint(manifest, requirement)) {
    tag += fmt::format("@{}", *fingerprint);
  }
  return tag;
}

Json location(std::string_view file, std::size_t line, std::optional<std::size_t> column) {
  return Json{{"kind", "file"},
              {"file", file},
              {"line", line},
              {"column", column ? Json(*column) : Json(nullptr)}};
}

// The members every item has, in the order LOBSTER writes them.
Json item(std::string tag, Json where, std::string_view name, Json refs) {
  return Json{
      {"tag", std::move(tag)},    {"location", std::move(where)}, {"name", name},
      {"just_up", Json::array()}, {"just_down", Json::array()},   {"just_global", Json::array()},
      {"refs", std::move(refs)}};
}

Json requirement_items(const ExportInput& input) {
  // Filled in a pass of its own, because a requirement may refine one that comes later in the
  // trace. The keys and pointers borrow from the input.
  std::map<std::string_view, const Requirement*> exported;
  for (const RequirementTrace& traced : input.trace.requirements) {
    exported[traced.requirement->id] = traced.requirement;
  }
  Json data = Json::array();
  for (const RequirementTrace& traced : input.trace.requirements) {
    const Requirement& requirement = *traced.requirement;
    Json refs = Json::array();
    for (const ParentLink& parent : requirement.refines) {
      // A parent outside the trace has no item here, so a ref to it would lead nowhere and is
      // dropped.
      if (const auto found = exported.find(parent.id); found != exported.end()) {
        refs.push_back(requirement_tag(input.manifest, *found->second));
      }
    }
    // A column of 0 counts as unknown and is written as null.
    const std::optional<std::size_t> column =
        requirement.column > 0 ? std::optional(requirement.column) : std::nullopt;
    Json entry =
        item(requirement_tag(input.manifest, requirement),
             location(kManifestName, requirement.line, column), requirement.id, std::move(refs));
    const std::string* status = requirement.attribute("status");
    entry["framework"] = "quillmark";
    entry["kind"] = requirement.type.value_or("requirement");
    entry["text"] = requirement.text ? Json(*requirement.text) : Json(nullptr);
    entry["status"] = status != nullptr ? Json(*status) : Json(nullptr);
    data.push_back(std::move(entry));
  }
  return data;
}

// One line of evidence: the requirements its tags of one stage name, with what the results
// say of it.
struct EvidenceLine {
  // The leftmost known column among the tags merged into the line; empty while none is known.
  std::optional<std::size_t> column;
  std::vector<std::string> refs;
  std::optional<EvidenceState> state;
  // Positions in the results' list of tests.
  std::vector<std::size_t> tests;
};

using EvidenceLines = std::map<std::pair<std::string, std::size_t>, EvidenceLine>;

EvidenceLines evidence_lines(const ExportInput& input, Stage stage) {
  const TagColumns columns(input.scan);
  EvidenceLines lines;
  for (const RequirementTrace& traced : input.trace.requirements) {
    const Requirement& requirement = *traced.requirement;
    for (const Evidence& evidence : traced.stage(stage).evidence) {
      EvidenceLine& line = lines[{evidence.path, evidence.line}];
      const auto column = columns.column(evidence, stage, requirement.id);
      if (column && (!line.column || *column < *line.column)) {
        line.column = column;
      }
      line.refs.push_back(requirement_tag(input.manifest, requirement));
      // Unlike the column and refs, these two are overwritten: the line keeps the state and tests
      // of the last evidence merged into it.
      line.state = evidence.state;
      line.tests = evidence.tests;
    }
  }
  return lines;
}

std::string_view language_of(const ExportInput& input, std::string_view path) {
  // The lookup takes the bare file name: "src/core/a.cpp" is asked about as "a.cpp", and a path
  // without a slash is passed whole.
  const auto slash = path.rfind('/');
  const auto language = input.manifest.extensions.language_for(
      path.substr(slash == std::string_view::npos ? 0 : slash + 1));
  return language ? language_name(*language) : "unknown";
}

Json implementation_items(const ExportInput& input) {
  Json data = Json::array();
  // The map is a temporary that lives as long as the loop, so the refs can be moved out of its
  // entries.
  for (auto& [place, line] : evidence_lines(input, Stage::kImpl)) {
    const std::string name = fmt::format("{}:{}", place.first, place.second);
    Json entry =
        item(fmt::format("impl {}", tag_name(name)),
             location(place.first, place.second, line.column), name, Json(std::move(line.refs)));
    entry["language"] = language_of(input, place.first);
    entry["kind"] = "line";
    data.push_back(std::move(entry));
  }
  return data;
}

// LOBSTER's words for a test's outcome; null when no results were given.
Json activity_status(const std::optional<EvidenceState>& state) {
  if (!state) {
    return nullptr;
  }
  switch (*state) {
    case EvidenceState::kPassed:
      return "ok";
    case EvidenceState::kFailed:
      return "fail";
    case EvidenceState::kSkipped:
    case EvidenceState::kNotRun:
      break;
  }
  return "not run";
}

Json activity_items(const ExportInput& input) {
  Json data = Json::array();
  const StageTable& stages = input.manifest.stages;
  for (const Stage stage : stages.all()) {
    // The stages test results judge: unit, int and those [stages] declares so.
    if (!stages.judged_by_results(stage)) {
      continue;
    }
    // Grouping is per stage: a line that holds tags of two judged stages gives one item for each,
    // told apart by the stage name at the front of the tag.
    for (auto& [place, line] : evidence_lines(input, stage)) {
      const std::string where = fmt::format("{}:{}", place.first, place.second);
      // A line that one test case holds is named for it; else by its place.
      const std::string name = input.trace.results && line.tests.size() == 1
                                   ? input.trace.results->tests[line.tests.front()].display_name()
                                   : where;
      // The tag keeps the place even when the item is named for its test, so it does not change
      // with the results supplied.
      Json entry =
          item(fmt::format("{} {}", stages.name(stage), tag_name(where)),
               location(place.first, place.second, line.column), name, Json(std::move(line.refs)));
      entry["framework"] = "quillmark";
      entry["kind"] = stages.name(stage);
      entry["status"] = activity_status(line.state);
      data.push_back(std::move(entry));
    }
  }
  return data;
}

}  // namespace

void write_lobster(std::ostream& out, ExportFormat format, const ExportInput& input) {
  Json data;
  std::string_view schema;
  int version = 3;
  switch (format) {
    case ExportFormat::kLobsterImp:
      data = implementation_items(input);
      schema = "lobster-imp-trace";
      break;
    case ExportFormat::kLobsterAct:
      data = activity_items(input);
      schema = "lobster-act-trace";
      break;
    case ExportFormat::kLobsterReq:
    case ExportFormat::kReqif:
    case ExportFormat::kNeedsJson:
      data = requirement_items(input);
      schema = "lobster-req-trace";
      version = 4;
      break;
  }
  const Json file{{"data", std::move(data)},
                  {"generator", "quillmark"},
                  {"schema", schema},
                  {"version", version}};
  // Non-ASCII text is written as it is, and invalid UTF-8 becomes U+FFFD; the default handler
  // would throw instead.
  out << file.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace tool
