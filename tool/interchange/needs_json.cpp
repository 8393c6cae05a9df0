/*
 * Turns one version of a needs.json into Need records. The text is parsed into a JSON tree for the
 * values, and scanned a second time by ObjectKeyLines for the line numbers, which the tree does
 * not keep. A wrong shape of the document ends the reading with an error, while a fault inside one
 * need is added to the warnings and the rest goes on. NeedReading carries the file name, the line
 * lookup and the warnings list from need to need.
 */
#include "tool/interchange/needs_json.h"

#include <unordered_map>

#include <fmt/format.h>

#include "tool/base/json_text.h"
#include "tool/interchange/line_index.h"

namespace tool {

namespace {

using nlohmann::json;

// Where each key that opens an object stands, as written between its quotes, by one pass over
// the text: the needs are such keys. A key written twice has no one line.
class ObjectKeyLines {
 public:
  // The map's keys are views into `text`, so the text must outlive this object. The scan checks no
  // syntax: it relies on the text having been parsed before.
  explicit ObjectKeyLines(std::string_view text) {
    const LineIndex lines(text);
    std::size_t at = 0;
    while ((at = text.find('"', at)) != std::string_view::npos) {
      const std::size_t start = at + 1;
      std::size_t end = start;
      while (end < text.size() && text[end] != '"') {
        // A backslash takes the next character with it, so the inner quote of "a\"b" does not end
        // the string. This step can carry `end` past the text, which the check after the loop
        // covers.
        end += text[end] == '\\' ? 2U : 1U;
      }
      if (end >= text.size()) {
        return;
      }
      std::size_t next = text.find_first_not_of(" \t\r\n", end + 1);
      // Only a string followed by a colon is a key, and only one whose value opens with a brace is
      // kept. Such keys count at any depth, not just among the needs.
      if (next != std::string_view::npos && text[next] == ':') {
        next = text.find_first_not_of(" \t\r\n", next + 1);
        if (next != std::string_view::npos && text[next] == '{') {
          const auto [entry, added] = lines_.try_emplace(
              text.substr(start, end - start), lines.line_of(static_cast<std::ptrdiff_t>(at)));
          if (!added) {
            // A need of this name could be either place, so the line becomes unknown; a third
            // sighting leaves it at 0.
            entry->second = 0;
          }
        }
      }
      at = end + 1;
    }
  }

  std::size_t line_of(const std::string& key) const {
    const std::string quoted = json(key).dump();
    const auto found = lines_.find(std::string_view(quoted).substr(1, quoted.size() - 2));
    return found == lines_.end() ? 0 : found->second;
  }

 private:
  std::unordered_map<std::string_view, std::size_t> lines_;
};

// Reads the members of a need and warns where one has the wrong type, leaving that field empty. It
// holds references only, so the file name, the lines and the warnings list must outlive it.
struct NeedReading {
  const std::string& file;
  const ObjectKeyLines& lines;
  std::vector<InterchangeWarning>& warnings;

  void warn(const Need& need, std::string message) {
    warnings.push_back({file, need.line, need.id, std::move(message)});
  }

  std::string text(const json& object, const char* key, Need& need) {
    const auto found = object.find(key);
    // Missing and null are the same here and give no warning.
    if (found == object.end() || found->is_null()) {
      return {};
    }
    if (!found->is_string()) {
      warn(need, fmt::format("{:?} is {}, not a string", key, found->type_name()));
      return {};
    }
    return found->get<std::string>();
  }

  std::vector<std::string> texts(const json& object, const char* key, Need& need) {
    std::vector<std::string> read;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
      return read;
    }
    if (!found->is_array()) {
      warn(need, fmt::format("{:?} is {}, not a list", key, found->type_name()));
      return read;
    }
    for (const json& item : *found) {
      if (!item.is_string()) {
        warn(need, fmt::format("{:?} holds {}, not a string", key, item.type_name()));
        // Only the faulty item is dropped; the strings around it are kept in order.
        continue;
      }
      read.push_back(item.get<std::string>());
    }
    return read;
  }

  Need read(const std::string& key, const json& object) {
    Need need;
    // The id and line come first because warn copies them into each warning about this need.
    need.id = key;
    need.line = lines.line_of(key);
    const std::string id = text(object, "id", need);
    if (!id.empty() && id != key) {
      warn(need,
           fmt::format("is listed as {:?} but its id is {:?}; the list's name is used", key, id));
    }
    need.title = text(object, "title", need);
    need.content = text(object, "content", need);
    need.type = text(object, "type", need);
    need.status = text(object, "status", need);
    need.links = texts(object, "links", need);
    need.tags = texts(object, "tags", need);
    for (const auto& [name, value] : object.items()) {
      // Every member is visited, so a title or status that is a string stands here as well as in
      // its own field. Empty strings are left out.
      if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
        need.fields.emplace(name, value.get<std::string>());
      }
    }
    const std::string docname = text(object, "docname", need);
    if (!docname.empty()) {
      // The docname "guidelines/types" and the doctype ".rst" join to "guidelines/types.rst";
      // without a doctype the bare name stays.
      need.source_file = docname + text(object, "doctype", need);
    }
    const auto lineno = object.find("lineno");
    // A line number of another kind or below zero is passed over without a warning and leaves 0.
    if (lineno != object.end() && lineno->is_number_unsigned()) {
      need.source_line = lineno->get<std::size_t>();
    }
    return need;
  }
};

std::string listed_versions(const json& versions) {
  std::string listed;
  for (const auto& [name, value] : versions.items()) {
    listed += listed.empty() ? "" : ", ";
    listed += json(name).dump();
  }
  return listed;
}

json parse(std::string_view text, const std::string& file) {
  try {
    return parse_json_text(text);
  } catch (const JsonTextError& error) {
    fail_interchange(file, 0, fmt::format("not a needs.json: {}", error.what()));
  }
}

}  // namespace

NeedsFile read_needs_json(std::string_view text, const std::string& file,
                          const std::optional<std::string>& version) {
  const json document = parse(text, file);
  // On a document that is no object both iterators are its end, so one check below covers a wrong
  // root, a missing member and a wrong type.
  const auto current = document.is_object() ? document.find("current_version") : document.end();
  const auto versions = document.is_object() ? document.find("versions") : document.end();
  if (current == document.end() || !current->is_string() || versions == document.end() ||
      !versions->is_object()) {
    fail_interchange(file, 0,
                     "not a needs.json: it is no object with a \"current_version\" string and a "
                     "\"versions\" object");
  }
  NeedsFile read;
  // A version the caller gives wins, yet current_version must still be present for the file to
  // pass as a needs.json.
  read.version = version.value_or(current->get<std::string>());
  const auto chosen = versions->find(read.version);
  if (chosen == versions->end()) {
    fail_interchange(file, 0,
                     fmt::format("no version {:?} (versions: {})", read.version,
                                 versions->empty() ? "none" : listed_versions(*versions)));
  }
  if (const auto project = document.find("project");
      project != document.end() && project->is_string()) {
    read.project = project->get<std::string>();
  }
  const auto needs = chosen->is_object() ? chosen->find("needs") : chosen->end();
  if (needs == chosen->end() || !needs->is_object()) {
    fail_interchange(file, 0, fmt::format("version {:?} holds no \"needs\" object", read.version));
  }
  // Built only once the shape is accepted, since it costs another pass over the whole text.
  const ObjectKeyLines lines(text);
  NeedReading reading{file, lines, read.warnings};
  for (const auto& [key, value] : needs->items()) {
    if (!value.is_object()) {
      // Written without NeedReading's warn, as there is no Need to take the id and line from.
      read.warnings.push_back({file, lines.line_of(key), key,
                               fmt::format("is {}, not a need's object", value.type_name())});
      continue;
    }
    read.needs.push_back(reading.read(key, value));
  }
  return read;
}

}  // namespace tool
