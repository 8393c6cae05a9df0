// What the HTML page shows of fingerprints, reviews and suspect links, from a manifest and a
// scan traced as check traces them.
#include <sstream>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tool/manifest/fingerprint.h"
#include "tool/manifest/manifest.h"
#include "tool/report/report.h"
#include "tool/scan/scan.h"
#include "tool/trace/scope.h"
#include "tool/trace/trace.h"

namespace tool {
namespace {

// SW-1 refines SYS-1 at an older version and was reviewed at one; SYS-1 was never reviewed.
constexpr std::string_view kManifest = R"([review]
stamps = "optional"

[[requirements]]
id = "SYS-1"
text = "Keep the water below the rim"
required_stages = ["impl"]

[[requirements]]
id = "SW-1"
refines = ["SYS-1@abcdef"]
reviewed = "012345"
required_stages = []
)";

struct Page {
  Manifest manifest = parse_manifest(kManifest);
  ScanResult scan;
  Trace trace;
  std::string html;

  explicit Page(const ScopeRequest& request) {
    // A file name holds what markup would read.
    scan.files = {{"src/<a>.c", {{Stage::kImpl, "SYS-1", 3, 4, "abcdef", 0}}, {}, {}}};
    const Scope scope = resolve_scope(manifest, request);
    trace = build_trace(manifest, scope, scan);
    const Report report{ReportRequest{}, manifest, scope, trace, "demo", nullptr};
    std::ostringstream out;
    write_report(out, report, ReportFormat::kHtml);
    html = out.str();
  }

  std::string stamp(std::size_t position) const {
    return ProjectFingerprints(manifest).stamp(position);
  }
};

std::string row_of(const std::string& page, std::string_view id) {
  const std::size_t from = page.find(fmt::format("<tr data-id=\"{}\"", id));
  return from == std::string::npos ? "" : page.substr(from, page.find("</tr>", from) - from);
}

TEST(ReviewPage, EachRowShowsItsShortFingerprintAndReview) {
  const Page page{ScopeRequest{}};
  EXPECT_NE(std::string::npos,
            page.html.find("<th scope=\"col\">Version</th><th scope=\"col\">Reviewed</th>"));
  const std::string sys = row_of(page.html, "SYS-1");
  EXPECT_NE(std::string::npos,
            sys.find(fmt::format("<code>{}</code></td><td>never</td>", page.stamp(0))))
      << sys;
  const std::string sw = row_of(page.html, "SW-1");
  EXPECT_NE(
      std::string::npos,
      sw.find(fmt::format("<code>{}</code></td><td>not current (012345)</td>", page.stamp(1))))
      << sw;
}

TEST(ReviewPage, SuspectLinksAreListedEscapedForTheRequirementsInScope) {
  const Page page{ScopeRequest{}};
  EXPECT_NE(std::string::npos,
            page.html.find("<tr><th scope=\"row\">SYS-1</th><td>refined by SW-1</td>"
                           "<td><code>abcdef</code></td><td>quillmark.toml:11</td></tr>\n"
                           "<tr><th scope=\"row\">SYS-1</th><td>impl tag</td>"
                           "<td><code>abcdef</code></td><td>src/&lt;a&gt;.c:3</td></tr>\n"))
      << page.html;
  EXPECT_EQ(std::string::npos, page.html.find("<a>"));

  // SW-1's own entry is about it; the tag is about SYS-1 alone, out of scope.
  ScopeRequest sw;
  sw.ids = {"SW-1"};
  const Page scoped{sw};
  EXPECT_NE(std::string::npos, scoped.html.find("<td>refined by SW-1</td>"));
  EXPECT_EQ(std::string::npos, scoped.html.find("impl tag"));
}

}  // namespace
}  // namespace tool
