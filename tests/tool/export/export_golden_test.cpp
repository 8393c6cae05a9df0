// Every form of export of one small project, byte for byte, against the files in
// tests/tool/export/golden/: what a requirements tool imports changes only on purpose, its
// identifiers above all, by which an import finds what the last one made.
//
// After a change to a form, UPDATE_GOLDEN=1 writes the files anew from the tool's output
// (build/tests/tool/tool_tests --gtest_filter='ExportForms.*'); their diff is the change.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/golden_files.h"
#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

struct ProjectFile {
  std::string_view path;
  std::string_view text;
};

// Two levels and a requirement of two parents, an enumeration, free text and the status,
// tags of every stage, and a test that passed and one that failed.
constexpr ProjectFile kProject[] = {
    {"quillmark.toml",
     "[scan]\n"
     "roots = [\"src\", \"tests\"]\n"
     "[attributes]\n"
     "asil = { description = \"safety level\", values = [\"QM\", \"B\", \"D\"] }\n"
     "owner = { description = \"who answers for it\" }\n"
     "[types]\n"
     "SYS = { description = \"system\", refined_by = [\"SW\"] }\n"
     "SW = { description = \"software\", refines = [\"SYS\"] }\n"
     "[[requirements]]\n"
     "id = \"SYS-001\"\n"
     "title = \"Brake on demand\"\n"
     "type = \"SYS\"\n"
     "text = \"\"\"The car shall brake\n"
     "within 2 s.\"\"\"\n"
     "rationale = \"safety\"\n"
     "asil = \"D\"\n"
     "status = \"approved\"\n"
     "required_stages = [\"doc\"]\n"
     "[[requirements]]\n"
     "id = \"SYS-002\"\n"
     "title = \"Stop lamps\"\n"
     "type = \"SYS\"\n"
     "required_stages = [\"doc\"]\n"
     "[[requirements]]\n"
     "id = \"SW-001\"\n"
     "title = \"Read the pedal\"\n"
     "type = \"SW\"\n"
     "refines = [\"SYS-001\", \"SYS-002\"]\n"
     "owner = \"anne\"\n"
     "required_stages = [\"impl\", \"unit\"]\n"
     "[[groups]]\n"
     "name = \"brakes\"\n"
     "requirements = [\"SYS-001\", \"SW-001\"]\n"},
    {"src/docs.c", "// [doc->SYS-001] [doc->SYS-002]\n"},
    {"src/pedal.c", "int pedal; // [impl->SW-001]\n"},
    {"tests/pedal_test.cpp",
     "TEST_CASE(\"reads\") {\n  // [unit->SW-001]\n}\n"
     "TEST_CASE(\"reads twice\") {\n  // [unit->SW-001] [int->SW-001]\n}\n"},
    {"results.xml",
     "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"t\">\n"
     "<testcase classname=\"t.global\" name=\"reads\"/>\n"
     "<testcase classname=\"t.global\" name=\"reads twice\"><failure message=\"no\"/>"
     "</testcase>\n</testsuite></testsuites>\n"},
};

struct Form {
  std::string_view format;
  std::string_view golden;
};

constexpr Form kForms[] = {{"reqif", "demo.reqif"},
                           {"needs-json", "demo.needs.json"},
                           {"lobster-req", "demo.lobster-req"},
                           {"lobster-imp", "demo.lobster-imp"},
                           {"lobster-act", "demo.lobster-act"}};

TEST(ExportForms, EachFormIsItsGoldenFileByteForByte) {
  tool_test::ScratchDir scratch;
  // The identifiers derive from the project's directory name.
  for (const ProjectFile& file : kProject) {
    scratch.write("demo/" + std::string(file.path), file.text);
  }
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.golden);
    // SOURCE_DATE_EPOCH emptied counts as unset: a package build, say, sets it for its tests.
    const int out = ::memfd_create("export", 0);
    ASSERT_NE(-1, out) << "memfd_create failed";
    auto output = tool_test::run_child_to(
        QUILLMARK_PATH,
        {"export", "--format", std::string(form.format), "--results", "results.xml"},
        scratch.path() / "demo", out, {"SOURCE_DATE_EPOCH="});
    output.out.resize(static_cast<std::size_t>(::lseek(out, 0, SEEK_END)));
    EXPECT_EQ(static_cast<ssize_t>(output.out.size()),
              ::pread(out, output.out.data(), output.out.size(), 0));
    ::close(out);
    ASSERT_EQ(0, output.exit_code) << output.err;
    tool_test::expect_golden(EXPORT_GOLDEN_DIR, form.golden, output.out);
  }
}

}  // namespace
