// Any bytes as the one shard's report that merge reads. Each ends in one of two ways:
// - a merged run, which every report form writes, the JSON one as JSON this tool reads back;
// - one InvalidArgument that names the file, or, when it is about the set of shards (one
//   missing), the shard.
// Anything else thrown, a crash or a sanitizer's report ends the run.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tests/fuzz/scratch_file.h"
#include "tests/fuzz/violated.h"
#include "tool/base/json_text.h"
#include "tool/manifest/errors.h"
#include "tool/merge/merge_shards.h"
#include "tool/report/report.h"
#include "tool/report/version.h"

namespace {

constexpr tool::ReportFormat kFormats[] = {tool::ReportFormat::kText, tool::ReportFormat::kJson,
                                           tool::ReportFormat::kSarif, tool::ReportFormat::kHtml,
                                           tool::ReportFormat::kMarkdown};

void check_reports(const tool::MergedRun& run) {
  const tool::ReportRequest request;
  const tool::Report report{request, *run.manifest, run.scope, run.trace, "merged", nullptr};
  for (const tool::ReportFormat format : kFormats) {
    std::ostringstream out;
    tool::write_report(out, report, format);
    if (format == tool::ReportFormat::kJson) {
      try {
        tool::parse_json_text(out.str());
      } catch (const tool::JsonTextError& error) {
        fuzz::violated(fmt::format("the merged JSON report does not read back: {}", error.what()));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile shard("1.json");
  shard.write(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    check_reports(tool::merge_shards({shard.path()}, tool::tool_version()));
  } catch (const tool::InvalidArgument& error) {
    const std::string_view message = error.what();
    const bool named = message.find(fmt::format("\"{}\"", shard.path())) != std::string::npos;
    if (!named && !message.starts_with("shard ")) {
      fuzz::violated(fmt::format("the error names neither the file nor a shard: {}", message));
    }
  }
  return 0;
}
