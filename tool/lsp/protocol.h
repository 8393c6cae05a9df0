#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tool/lsp/positions.h"

namespace tool::lsp {

using nlohmann::json;

// The JSON-RPC and protocol error codes the server answers with.
enum class ErrorCode {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
  kRequestCancelled = -32800,
};

// A request that cannot be answered, with the code and message of its error response.
class RequestError : public std::runtime_error {
 public:
  RequestError(ErrorCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}

  ErrorCode code() const { return code_; }

 private:
  ErrorCode code_;
};

inline json to_json(const TextPosition& position) {
  return {{"line", position.line}, {"character", position.character}};
}

inline json to_json(const TextRange& range) {
  return {{"start", to_json(range.start)}, {"end", to_json(range.end)}};
}

// Throws nlohmann's type_error or out_of_range for a malformed position, which the
// dispatch answers as invalid params.
inline TextPosition position_from_json(const json& position) {
  return {position.at("line").get<std::size_t>(), position.at("character").get<std::size_t>()};
}

inline TextRange range_from_json(const json& range) {
  return {position_from_json(range.at("start")), position_from_json(range.at("end"))};
}

}  // namespace tool::lsp
