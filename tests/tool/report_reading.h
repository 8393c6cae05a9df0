#pragma once

// How the tool's tests read what a run printed.

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tool_test {

// "code path:line" of each finding of a JSON report, in order.
inline std::vector<std::string> places(const nlohmann::json& findings) {
  std::vector<std::string> places;
  for (const auto& finding : findings) {
    places.push_back(finding.at("code").get<std::string>() + " " +
                     finding.value("path", std::string()) + ":" +
                     std::to_string(finding.value("line", 0)));
  }
  return places;
}

// The words of `text` split at blanks: a command line written as one text, no quoting.
inline std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

}  // namespace tool_test
