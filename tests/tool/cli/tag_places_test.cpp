// Which test case a unit tag belongs to, as each runner names its test cases: a tag above a
// definition, in a body, in a test class before its first test, and between two tests. Each
// row fails one test case, as a flipped assertion would, and names the requirements that
// must fail with it; every other tagged requirement must stay verified. tests/results runs
// the real runners.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

using nlohmann::json;

// Each requirement needs the unit stage alone, so its state follows directly from the test cases
// its unit tag is linked to. ABOVE must stay first, because a later test reads it as
// requirements[0].
constexpr std::string_view kManifest =
    "[scan]\n"
    "roots = [\"tests\"]\n"
    "[[requirements]]\nid = \"ABOVE\"\nrequired_stages = [\"unit\"]\n"
    "[[requirements]]\nid = \"BODY\"\nrequired_stages = [\"unit\"]\n"
    "[[requirements]]\nid = \"CLASS\"\nrequired_stages = [\"unit\"]\n"
    "[[requirements]]\nid = \"BETWEEN\"\nrequired_stages = [\"unit\"]\n"
    "[[requirements]]\nid = \"SECTION\"\nrequired_stages = [\"unit\"]\n";

// GoogleTest: a fixture's tag, a tag above TEST_F, one in a body, one between two tests.
constexpr std::string_view kGoogleTest =
    "#include <gtest/gtest.h>\n"
    "\n"
    "class StackTest : public testing::Test {\n"
    " protected:\n"
    "  // [unit->CLASS]\n"
    "  int size_ = 0;\n"
    "};\n"
    "\n"
    "// [unit->ABOVE]\n"
    "TEST_F(StackTest, StartsEmpty) { EXPECT_EQ(size_, 0); }\n"
    "\n"
    "TEST(Calc, Adds) {\n"
    "  // [unit->BODY]\n"
    "  EXPECT_EQ(2 + 2, 4);\n"
    "}\n"
    "// [unit->BETWEEN]\n"
    "TEST(Calc, Subtracts) { EXPECT_EQ(2 - 2, 0); }\n";

// What CTest's gtest_discover_tests names: value-parameterized and typed test cases.
constexpr std::string_view kGoogleTestKinds =
    "#include <gtest/gtest.h>\n"
    "\n"
    "class Even : public testing::TestWithParam<int> {};\n"
    "// [unit->ABOVE]\n"
    "TEST_P(Even, IsEven) { EXPECT_EQ(GetParam() % 2, 0); }\n"
    "INSTANTIATE_TEST_SUITE_P(Small, Even, testing::Values(2, 4));\n"
    "\n"
    "template <class T>\n"
    "class Typed : public testing::Test {\n"
    "  // [unit->CLASS]\n"
    "};\n"
    "TYPED_TEST_SUITE(Typed, testing::Types<int, long>);\n"
    "TYPED_TEST(Typed, Zero) {\n"
    "  // [unit->BODY]\n"
    "  EXPECT_EQ(TypeParam(0), 0);\n"
    "}\n"
    "\n"
    "// [unit->BETWEEN]\n"
    "TEST(Calc, Subtracts) { EXPECT_EQ(2 - 2, 0); }\n";

// These sources are only scanned, never compiled, which is why Stack can go undeclared. BODY
// stands in the test case but outside both sections, so it belongs to "push" and "pop" alike;
// ABOVE stands directly over the "push" section and belongs to that one alone.
constexpr std::string_view kCatch2 =
    "#include <catch2/catch.hpp>\n"
    "\n"
    "TEST_CASE(\"a stack\") {\n"
    "  // [unit->BODY]\n"
    "  Stack stack;\n"
    "  // [unit->ABOVE]\n"
    "  SECTION(\"push\") { REQUIRE(stack.push(1)); }\n"
    "  SECTION(\"pop\") {\n"
    "    // [unit->SECTION]\n"
    "    REQUIRE_FALSE(stack.pop());\n"
    "  }\n"
    "}\n"
    "\n"
    "// [unit->BETWEEN]\n"
    "TEST_CASE(\"a queue\") { REQUIRE(true); }\n";

// The last two cases sit inside a TEST_SUITE block, yet the report names them without the suite.
// BETWEEN follows the closing brace of "subtracts" and belongs to the case below it, "multiplies".
constexpr std::string_view kDoctest =
    "#include <doctest/doctest.h>\n"
    "\n"
    "// [unit->ABOVE]\n"
    "TEST_CASE(\"adds\") { CHECK(1 + 1 == 2); }\n"
    "TEST_SUITE(\"arithmetic\") {\n"
    "TEST_CASE(\"subtracts\") {\n"
    "  // [unit->BODY]\n"
    "  CHECK(1 - 1 == 0);\n"
    "}\n"
    "// [unit->BETWEEN]\n"
    "TEST_CASE(\"multiplies\") { CHECK(2 * 2 == 4); }\n"
    "}\n";

constexpr std::string_view kPytest =
    "import pytest\n"
    "\n"
    "\n"
    "class TestOps:\n"
    "    \"\"\"[unit->CLASS]\"\"\"\n"
    "\n"
    "    # [unit->ABOVE]\n"
    "    @pytest.mark.parametrize(\"n\", [1, 2])\n"
    "    def test_doubles(self, n):\n"
    "        assert n * 2 == n + n\n"
    "\n"
    "    def test_halves(self):\n"
    "        # [unit->BODY]\n"
    "        assert 4 / 2 == 2\n"
    "\n"
    "\n"
    "# [unit->BETWEEN]\n"
    "def test_negates():\n"
    "    assert -(-1) == 1\n";

// Both methods are called test_same, so only the class at the end of the reported classname can
// tell which tag a result belongs to.
constexpr std::string_view kPytestClasses =
    "class TestOne:\n"
    "    # [unit->ABOVE]\n"
    "    def test_same(self):\n"
    "        assert True\n"
    "\n"
    "\n"
    "class TestTwo:\n"
    "    def test_same(self):\n"
    "        # [unit->BODY]\n"
    "        assert True\n";

// One <testcase> as the runner writes it; `line` is as written (pytest's counts from 0).
struct Case {
  // Its form differs by runner: a suite, the full test name again, a source path for doctest, or a
  // dotted module with an optional class for pytest.
  std::string_view classname;
  std::string_view name;
  // When this is empty, report() leaves out both the file and the line attribute, so the test case
  // has to be found by its names alone.
  std::string_view file = {};
  std::string_view line = {};
};

// One flipped assertion: the test case that fails ("name" or "classname.name"), and the
// requirements that fail with it.
struct Flip {
  // It must equal one of the runner's cases in either spelling. If it matched none, the report
  // would hold only passing cases and the expected failures would not appear.
  std::string_view test;
  std::set<std::string> failed;
};

struct Runner {
  std::string_view name;
  // Relative to the scratch project, and below "tests" because that is the only scan root in
  // kManifest.
  std::string_view path;
  std::string_view source;
  // The name of the report's root suite: "pytest" makes lines count from 0.
  std::string_view suite;
  // The test cases the report lists, in this order; those sharing a definition, such as two
  // parameter values, have an entry each.
  std::vector<Case> cases;
  // The requirements this source carries a tag for. The others in kManifest are skipped when
  // results are compared, as CLASS is for doctest, whose source has no such tag.
  std::set<std::string> tagged;
  std::vector<Flip> flips;
};

const std::vector<Runner>& runners() {
  // The views in these rows point at literals and constants that live as long as the program, so
  // the static table can hold them. Rows with a /ci/checkout path need it matched to the project's
  // file by its trailing part. "Small/Even.IsEven/4" has to lead back to TEST_P(Even, IsEven), and
  // both "Typed/0.Zero" and "Typed.Zero<long>" to TYPED_TEST(Typed, Zero).
  static const std::vector<Runner> kRunners = {
      {"googletest xml",
       "tests/calc_test.cpp",
       kGoogleTest,
       "calc_tests",
       {{"StackTest", "StartsEmpty", "/ci/checkout/tests/calc_test.cpp", "10"},
        {"Calc", "Adds", "/ci/checkout/tests/calc_test.cpp", "12"},
        {"Calc", "Subtracts", "/ci/checkout/tests/calc_test.cpp", "17"}},
       {"ABOVE", "BODY", "CLASS", "BETWEEN"},
       {{"StartsEmpty", {"ABOVE", "CLASS"}}, {"Adds", {"BODY"}}, {"Subtracts", {"BETWEEN"}}}},
      {"ctest over gtest_discover_tests",
       "tests/calc_test.cpp",
       kGoogleTest,
       "(empty)",
       {{"StackTest.StartsEmpty", "StackTest.StartsEmpty"},
        {"Calc.Adds", "Calc.Adds"},
        {"Calc.Subtracts", "Calc.Subtracts"}},
       {"ABOVE", "BODY", "CLASS", "BETWEEN"},
       {{"StackTest.StartsEmpty", {"ABOVE", "CLASS"}},
        {"Calc.Adds", {"BODY"}},
        {"Calc.Subtracts", {"BETWEEN"}}}},
      {"ctest: parameterized and typed",
       "tests/kinds_test.cpp",
       kGoogleTestKinds,
       "(empty)",
       {{"Small/Even.IsEven/2", "Small/Even.IsEven/2"},
        {"Small/Even.IsEven/4", "Small/Even.IsEven/4"},
        {"Typed/0.Zero", "Typed/0.Zero"},
        {"Typed.Zero<long>", "Typed.Zero<long>"},
        {"Calc.Subtracts", "Calc.Subtracts"}},
       {"ABOVE", "BODY", "CLASS", "BETWEEN"},
       {{"Small/Even.IsEven/4", {"ABOVE"}},
        {"Typed/0.Zero", {"BODY", "CLASS"}},
        {"Typed.Zero<long>", {"BODY", "CLASS"}},
        {"Calc.Subtracts", {"BETWEEN"}}}},
      {"catch2 sections",
       "tests/stack_test.cpp",
       kCatch2,
       "stack_tests",
       {{"stack_tests.global", "a stack/push"},
        {"stack_tests.global", "a stack/pop"},
        {"stack_tests.global", "a queue"}},
       {"ABOVE", "BODY", "SECTION", "BETWEEN"},
       {{"a stack/push", {"BODY", "ABOVE"}},
        {"a stack/pop", {"BODY", "SECTION"}},
        {"a queue", {"BETWEEN"}}}},
      {"doctest",
       "tests/calc_test.cpp",
       kDoctest,
       "calc_tests",
       {{"/ci/checkout/tests/calc_test.cpp", "adds"},
        {"/ci/checkout/tests/calc_test.cpp", "subtracts"},
        {"/ci/checkout/tests/calc_test.cpp", "multiplies"}},
       {"ABOVE", "BODY", "BETWEEN"},
       {{"adds", {"ABOVE"}}, {"subtracts", {"BODY"}}, {"multiplies", {"BETWEEN"}}}},
      {"pytest xunit1",
       "tests/test_ops.py",
       kPytest,
       "pytest",
       {{"tests.test_ops.TestOps", "test_doubles[1]", "tests/test_ops.py", "7"},
        {"tests.test_ops.TestOps", "test_doubles[2]", "tests/test_ops.py", "7"},
        {"tests.test_ops.TestOps", "test_halves", "tests/test_ops.py", "11"},
        {"tests.test_ops", "test_negates", "tests/test_ops.py", "17"}},
       {"ABOVE", "BODY", "CLASS", "BETWEEN"},
       {{"test_doubles[2]", {"ABOVE", "CLASS"}},
        {"test_halves", {"BODY", "CLASS"}},
        {"test_negates", {"BETWEEN"}}}},
      {"pytest xunit2",
       "tests/test_ops.py",
       kPytest,
       "pytest",
       {{"tests.test_ops.TestOps", "test_doubles[1]"},
        {"tests.test_ops.TestOps", "test_doubles[2]"},
        {"tests.test_ops.TestOps", "test_halves"},
        {"tests.test_ops", "test_negates"}},
       {"ABOVE", "BODY", "CLASS", "BETWEEN"},
       {{"test_doubles[2]", {"ABOVE", "CLASS"}},
        {"test_halves", {"BODY", "CLASS"}},
        {"test_negates", {"BETWEEN"}}}},
      {"pytest xunit2: one method name in two classes",
       "tests/test_same.py",
       kPytestClasses,
       "pytest",
       {{"tests.test_same.TestOne", "test_same"}, {"tests.test_same.TestTwo", "test_same"}},
       {"ABOVE", "BODY"},
       {{"tests.test_same.TestOne.test_same", {"ABOVE"}},
        {"tests.test_same.TestTwo.test_same", {"BODY"}}}},
  };
  return kRunners;
}

// Builds a JUnit-style report in which the cases matching `failing` carry a failure element and
// the rest are empty, meaning passed.
std::string report(const Runner& runner, std::string_view failing) {
  std::string xml = "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"" +
                    std::string(runner.suite) + "\">\n";
  for (const Case& test : runner.cases) {
    xml += "<testcase classname=\"" + std::string(test.classname) + "\" name=\"" +
           std::string(test.name) + "\"";
    if (!test.file.empty()) {
      xml += " file=\"" + std::string(test.file) + "\" line=\"" + std::string(test.line) + "\"";
    }
    // The joined form is needed where a bare name is not unique: "test_same" would fail both
    // classes, while "tests.test_same.TestOne.test_same" fails one. For CTest rows the bare name
    // already holds suite and test.
    const bool fails = test.name == failing ||
                       std::string(test.classname) + "." + std::string(test.name) == failing;
    xml += fails ? "><failure message=\"flipped\"/></testcase>\n" : "/>\n";
  }
  return xml + "</testsuite></testsuites>\n";
}

class TagPlaces : public testing::Test {
 protected:
  // Runs the tool inside the project directory, so relative paths such as results.xml resolve
  // there. The error output must be empty; a mismatch is recorded but does not stop the call, and
  // output that isn't JSON then throws and fails the test. Arguments must therefore include
  // --json.
  json check(const std::vector<std::string>& arguments) const {
    const auto output = tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
    EXPECT_EQ("", output.err);
    return json::parse(output.out);
  }

  // GoogleTest builds a new fixture object for each test, so files written by one test are not
  // seen by another.
  tool_test::ScratchDir project_;
};

TEST_F(TagPlaces, AFlippedAssertionFailsTheRequirementsOfItsOwnTest) {
  project_.write("quillmark.toml", kManifest);
  for (const Runner& runner : runners()) {
    SCOPED_TRACE(runner.name);
    project_.write(runner.path, runner.source);
    // One source is checked against several reports, each with a different failing case. For
    // parameterized tests a single bad value is enough: "test_doubles[1]" passes, yet ABOVE fails
    // because "test_doubles[2]" does.
    for (const Flip& flip : runner.flips) {
      SCOPED_TRACE(flip.test);
      project_.write("results.xml", report(runner, flip.test));
      // The same results.xml name is rewritten for every flip, so the run is told not to use its
      // cache.
      const json result = check({"check", "--json", "--no-cache", "--results", "results.xml"});
      std::set<std::string> failed;
      for (const json& requirement : result["requirements"]) {
        const std::string id = requirement["id"];
        if (!runner.tagged.contains(id)) {
          continue;
        }
        // Without this check, a tag linked to no test case would go unnoticed whenever its
        // requirement is not expected to fail: it would simply be missing from the set below.
        EXPECT_TRUE(requirement["state"] == "failed" || requirement["state"] == "verified")
            << id << " is " << requirement["state"];
        if (requirement["state"] == "failed") {
          failed.insert(id);
        }
      }
      // Comparing whole sets catches a failure that spreads to a neighbouring test's tag as well
      // as one that never reaches its own.
      EXPECT_EQ(flip.failed, failed);
      // Each reported test case must have been traced to a definition in the source, including
      // those whose names carry parameters, types or sections.
      EXPECT_EQ(0, result["summary"]["results"]["unlinkedTestCases"]) << result["unlinkedTests"];
      EXPECT_EQ(json::array(), result["ambiguousTags"]);
    }
    // The next runner's source reuses the same requirement names, often under another path. Left
    // in place, this file's tags would be scanned along with it and mix into its results.
    std::filesystem::remove(project_.path() / runner.path);
  }
}

// A tag that two rules give to two test cases is linked to neither and said, never guessed:
// a comment indented into a body that also stands directly before the next definition, and
// a comment between two definitions that open no block.
TEST_F(TagPlaces, ATagOfTwoTestCasesIsLinkedToNeither) {
  project_.write("quillmark.toml", kManifest);
  project_.write("tests/test_a.py",
                 "def test_first():\n"
                 "    assert True\n"
                 "    # [unit->ABOVE]\n"
                 "def test_second():\n"
                 "    assert True\n");
  project_.write("tests/CMakeLists.txt",
                 "add_test(NAME first COMMAND true)\n"
                 "# [unit->BODY]\n"
                 "add_test(NAME second COMMAND true)\n");
  // All four cases pass, so a tag linked to either of its candidates would not be left as "not
  // run".
  project_.write("results.xml",
                 "<testsuite name=\"t\"><testcase classname=\"tests.test_a\" name=\"test_first\"/>"
                 "<testcase classname=\"tests.test_a\" name=\"test_second\"/>"
                 "<testcase classname=\"first\" name=\"first\"/>"
                 "<testcase classname=\"second\" name=\"second\"/></testsuite>");
  const json result = check({"check", "--json", "--no-cache", "--results", "results.xml"});
  // Array order counts in this comparison: tests/CMakeLists.txt comes before tests/test_a.py, and
  // the candidates follow the order of their definitions. A CTest case is named once, as "first",
  // while a pytest case gets its classname in front.
  EXPECT_EQ(json::parse(R"([
    {"path": "tests/CMakeLists.txt", "line": 2, "tag": "[unit->BODY]",
     "tests": ["first", "second"]},
    {"path": "tests/test_a.py", "line": 3, "tag": "[unit->ABOVE]",
     "tests": ["tests.test_a.test_first", "tests.test_a.test_second"]}])"),
            result["ambiguousTags"]);
  // Index 0 is ABOVE, the first requirement in kManifest. Its tag is still listed as evidence, but
  // with no result behind it, which leaves the requirement unverified.
  EXPECT_EQ("not run", result["requirements"][0]["stages"]["unit"]["evidence"][0]["state"]);
  EXPECT_EQ("unverified", result["requirements"][0]["state"]);
  // This run leaves out --json to get the text for people, so it can't go through check(), which
  // parses JSON.
  const auto text = tool_test::run_child(
      QUILLMARK_PATH, {"check", "--no-cache", "--results", "results.xml"}, project_.path());
  EXPECT_NE(std::string::npos,
            text.out.find("tests/test_a.py:3: warning: tag [unit->ABOVE] may belong to any of "
                          "tests.test_a.test_first, tests.test_a.test_second; linked to none (put "
                          "it in one test's body, or in the comment directly above its "
                          "definition)\n"))
      << text.out;
}

// Code between a test's block and a tag ends the comment block: a helper's tag, and a tag
// in a class after its first test, belong to no test case.
TEST_F(TagPlaces, ATagAfterCodeOutsideEveryBlockBelongsToNoTest) {
  project_.write("quillmark.toml", kManifest);
  // CLASS stands inside TestB but after test_one and directly above helper, so neither the class
  // nor a test next to it may claim it. BETWEEN follows test_three but introduces an assignment.
  project_.write("tests/test_b.py",
                 "class TestB:\n"
                 "    def test_one(self):\n"
                 "        assert True\n"
                 "\n"
                 "    # [unit->CLASS]\n"
                 "    def helper(self):\n"
                 "        return 1\n"
                 "\n"
                 "    def test_two(self):\n"
                 "        assert True\n"
                 "\n"
                 "\n"
                 "def test_three():\n"
                 "    assert True\n"
                 "\n"
                 "\n"
                 "# [unit->BETWEEN]\n"
                 "HELPER = 1\n");
  // Every case here passes, so a tag wrongly linked to one would show up as evidence with a state
  // other than "not run".
  project_.write("results.xml",
                 "<testsuite name=\"t\">"
                 "<testcase classname=\"tests.test_b.TestB\" name=\"test_one\"/>"
                 "<testcase classname=\"tests.test_b.TestB\" name=\"test_two\"/>"
                 "<testcase classname=\"tests.test_b\" name=\"test_three\"/></testsuite>");
  const json result = check({"check", "--json", "--no-cache", "--results", "results.xml"});
  for (const json& requirement : result["requirements"]) {
    for (const json& evidence : requirement["stages"]["unit"]["evidence"]) {
      EXPECT_EQ("not run", evidence["state"]) << requirement["id"];
    }
  }
}

}  // namespace
