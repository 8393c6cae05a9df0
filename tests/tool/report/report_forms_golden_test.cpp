// Every form of the report of one small project, byte for byte, against the files in
// tests/tool/report/golden/. Nothing is masked: the same tree gives the same bytes, and the
// page names a time only when SOURCE_DATE_EPOCH gives one.
//
// After a change to a form, UPDATE_GOLDEN=1 writes the files anew from the tool's output
// instead of comparing (build/tests/tool/tool_tests --gtest_filter='ReportForms.*'); the
// diff of the files is then the change as users see it.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/golden_files.h"

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"
#include "tool/report/version.h"

namespace {

struct ProjectFile {
  std::string_view path;
  std::string_view text;
};

// One requirement covered, one missing a stage, a tag of an undeclared id and a malformed
// one; a type, a group, and a title that the markup forms must escape.
constexpr ProjectFile kProject[] = {
    {"quillmark.toml",
     "[scan]\n"
     "roots = [\"src\", \"docs\"]\n"
     "\n"
     "[types]\n"
     "FR = { description = \"Functional\" }\n"
     "\n"
     "[[requirements]]\n"
     "id = \"REQ-A-001\"\n"
     "title = \"Read the input\"\n"
     "type = \"FR\"\n"
     "required_stages = [\"doc\", \"impl\"]\n"
     "\n"
     "[[requirements]]\n"
     "id = \"REQ-A-002\"\n"
     "title = \"Report <errors> & \\\"warnings\\\"\"\n"
     "required_stages = [\"impl\", \"unit\"]\n"
     "\n"
     "[[groups]]\n"
     "name = \"core\"\n"
     "requirements = [\"REQ-A-001\", \"REQ-A-002\"]\n"},
    {"docs/guide.md", "# Guide\n\n<!-- [doc->REQ-A-001] -->\n"},
    {"src/lib.rs",
     "// [impl->REQ-A-001]\nfn read() {}\n\n// [impl->REQ-A-002]\n// [impl->REQ-Z-009]\n"
     "fn report() {}\n"},
    {"src/run.sh", "# [impl->REQ-A-001\necho hi\n"},
};

struct Form {
  std::string_view format;
  std::string_view golden;
};

constexpr Form kForms[] = {{"text", "check.txt"},
                           {"json", "check.json"},
                           {"sarif", "check.sarif"},
                           {"html", "check.html"},
                           {"markdown", "check.md"}};

class ReportForms : public testing::Test {
 protected:
  void SetUp() override {
    for (const ProjectFile& file : kProject) {
      scratch_.write(std::string(kProjectName) + "/" + std::string(file.path), file.text);
    }
  }

  // Standard output and standard error of `check --format FORMAT` in the project, with
  // `environment` added to this process's.
  tool_test::ChildOutput check(std::string_view format,
                               const std::vector<std::string>& environment = {}) const {
    const int out = ::memfd_create("report", 0);
    EXPECT_NE(-1, out) << "memfd_create failed";
    auto output =
        tool_test::run_child_to(QUILLMARK_PATH, {"check", "--format", std::string(format)},
                                scratch_.path() / kProjectName, out, environment);
    output.out.resize(static_cast<std::size_t>(::lseek(out, 0, SEEK_END)));
    EXPECT_EQ(static_cast<ssize_t>(output.out.size()),
              ::pread(out, output.out.data(), output.out.size(), 0));
    ::close(out);
    return output;
  }

  // The report in `format`, from a run that finds what the project holds. SOURCE_DATE_EPOCH
  // is emptied, which counts as unset: a package build, say, sets it for its tests too.
  std::string report(std::string_view format) const {
    const auto output = check(format, {"SOURCE_DATE_EPOCH="});
    EXPECT_EQ(1, output.exit_code) << output.err;
    return output.out;
  }

  // The titles name the project's directory.
  static constexpr std::string_view kProjectName = "demo";
  tool_test::ScratchDir scratch_;
};

TEST_F(ReportForms, EachFormIsItsGoldenFileByteForByte) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.golden);
    tool_test::expect_golden(REPORT_GOLDEN_DIR, form.golden, report(form.format));
  }
}

TEST_F(ReportForms, TwoRunsOfOneTreeGiveTheSameBytes) {
  std::vector<std::string> first;
  for (const Form& form : kForms) {
    first.push_back(report(form.format));
  }
  // The second runs start in a later second of the clock, so that a form stamped with the
  // time cannot pass.
  const auto began = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  while (std::chrono::system_clock::now() < began + std::chrono::seconds(1)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (std::size_t i = 0; i < std::size(kForms); ++i) {
    SCOPED_TRACE(kForms[i].format);
    EXPECT_EQ(first[i], report(kForms[i].format));
  }
}

TEST_F(ReportForms, ThePageNamesTheTimeOfSourceDateEpochAndNoOther) {
  struct Row {
    std::string_view value;
    std::string_view written;
  };

  constexpr Row kRows[] = {{"1700000000", " on 2023-11-14 22:13:20 UTC"},
                           {"0", " on 1970-01-01 00:00:00 UTC"},
                           {"253402300799", " on 9999-12-31 23:59:59 UTC"},
                           {"", ""}};
  const std::string unset = report("html");
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.value);
    const auto output = check("html", {"SOURCE_DATE_EPOCH=" + std::string(row.value)});
    EXPECT_EQ(1, output.exit_code) << output.err;
    // The page is the one without the variable but for the words of its time.
    std::string expected = unset;
    const std::string line = "<p>Written by quillmark " + std::string(tool::tool_version());
    expected.insert(expected.find(line) + line.size(), row.written);
    EXPECT_EQ(expected, output.out);
  }
}

TEST_F(ReportForms, AMalformedSourceDateEpochIsAnInvalidArgumentOfThePageAlone) {
  for (const std::string_view value : {"-1", "1e9", " 1", "253402300800", "99999999999999999999"}) {
    SCOPED_TRACE(value);
    const std::vector<std::string> environment = {"SOURCE_DATE_EPOCH=" + std::string(value)};
    const auto page = check("html", environment);
    EXPECT_EQ(2, page.exit_code);
    EXPECT_EQ("", page.out);
    EXPECT_EQ("error: invalid argument: SOURCE_DATE_EPOCH \"" + std::string(value) +
                  "\" is not a count of seconds since 1970-01-01 UTC up to the year 9999, as in "
                  "SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)\n",
              page.err);
    // The other forms carry no time, so the variable is nothing to them.
    const auto json = check("json", environment);
    EXPECT_EQ(1, json.exit_code) << json.err;
    EXPECT_EQ(report("json"), json.out);
  }
}

}  // namespace
