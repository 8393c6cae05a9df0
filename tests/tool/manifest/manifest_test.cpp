#include "tool/manifest/manifest.h"

#include <string_view>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/roots.h"

namespace tool {
namespace {

std::string error_of(std::string_view text) {
  try {
    parse_manifest(text);
  } catch (const ManifestError& error) {
    return error.what();
  }
  return "no error";
}

TEST(Manifest, ReadsEverySection) {
  const Manifest manifest = parse_manifest(
      "[scan]\n"
      "roots = [\"docs\", \"src\"]\n"
      "exclude = [\"docs/plans/*\"]\n"
      "[scan.extensions]\n"
      "\".dot\" = \"c_like\"\n"
      "[types]\n"
      "FR = { description = \"Functional\" }\n"
      "[[requirements]]\n"
      "id = \"REQ-A-001\"\n"
      "title = \"Login\"\n"
      "type = \"FR\"\n"
      "required_stages = [\"unit\", \"doc\", \"unit\"]\n"
      "[[groups]]\n"
      "name = \"phase-1\"\n"
      "requirements = [\"REQ-A-001\"]\n");
  ASSERT_EQ(2U, manifest.roots.size());
  EXPECT_EQ("src", manifest.roots[1].path);
  EXPECT_EQ(2U, manifest.roots[1].where.line);
  EXPECT_EQ(18U, manifest.roots[1].where.column);
  EXPECT_EQ(std::vector<std::string>{"docs/plans/*"}, manifest.exclude);
  EXPECT_EQ(Language::kCLike, manifest.extensions.language_for("preflight.dot"));
  EXPECT_EQ(Language::kPowerShell, manifest.extensions.language_for("install.PS1"));
  EXPECT_EQ(std::nullopt, manifest.extensions.language_for("notes.txt"));
  ASSERT_TRUE(manifest.types.has_value());
  EXPECT_EQ("Functional", manifest.types->at(0).description);
  ASSERT_EQ(1U, manifest.requirements.size());
  const Requirement& requirement = manifest.requirements[0];
  EXPECT_EQ("REQ-A-001", requirement.id);
  EXPECT_EQ("Login", requirement.title);
  EXPECT_EQ("FR", requirement.type);
  EXPECT_EQ((std::vector<Stage>{Stage::kDoc, Stage::kUnit}), requirement.required_stages);
  EXPECT_EQ(9U, requirement.line);
  ASSERT_NE(nullptr, manifest.find_group("phase-1"));
  EXPECT_EQ(std::vector<std::string>{"REQ-A-001"}, manifest.find_group("phase-1")->requirements);
}

TEST(Manifest, SomeFilesAreKnownByTheirWholeName) {
  const Manifest manifest = parse_manifest("[scan.extensions]\n\".txt\" = \"hash\"\n");

  const struct {
    std::string_view name;
    std::optional<Language> language;
  } kRows[] = {
      {"Makefile", Language::kMake},
      {"GNUmakefile", Language::kMake},
      {"rules.mk", Language::kMake},
      {"Dockerfile", Language::kDockerfile},
      {"Containerfile", Language::kDockerfile},
      {"app.dockerfile", Language::kDockerfile},
      {"CMakeLists.txt", Language::kCMake},
      {"notes.txt", Language::kHash},
      {"Makefile.am", std::nullopt},
      {"Makefile.in", Language::kMake},
      {"notes.txt.in", Language::kHash},
      {"Dockerfile.dev", std::nullopt},
  };

  for (const auto& row : kRows) {
    EXPECT_EQ(row.language, manifest.extensions.language_for(row.name)) << row.name;
  }
}

// Endings of several parts and whole names map what one extension cannot tell: the longest
// ending wins, and a build's template is read as the file it makes.
TEST(Manifest, LongestEndingOrWholeNameDecidesTheLanguage) {
  const Manifest manifest = parse_manifest(
      "[scan.extensions]\n"
      "\".map.in\" = \"hash\"\n"
      "\".test.ts\" = \"python\"\n"
      "\".TPL.IN\" = \"markdown\"\n"
      "\"config.h.in\" = \"hash\"\n"
      "\"Jenkinsfile\" = \"c_like\"\n"
      "\"Makefile\" = \"c_like\"\n"
      "\".in.in\" = \"tla\"\n");

  const struct {
    std::string_view name;
    std::optional<Language> language;
  } kRows[] = {
      {"foo.map.in", Language::kHash},
      {"FOO.MAP.IN", Language::kHash},
      {"foo.map", std::nullopt},
      {"a.test.ts", Language::kPython},
      {"a.unit.ts", Language::kJavaScript},
      {"page.tpl.in", Language::kMarkdown},
      {"config.h.in", Language::kHash},
      {"other.h.in", Language::kC},
      {"setup.py.in", Language::kPython},
      {"Makefile", Language::kCLike},
      {"Makefile.in", Language::kCLike},
      {"CMakeLists.txt.in", Language::kCMake},
      {"x.in.in", Language::kTla},
      {"foo.in", std::nullopt},
      {".in", std::nullopt},
      {"Jenkinsfile", Language::kCLike},
      {"jenkinsfile", Language::kCLike},
      {"Jenkinsfile.groovy", Language::kGroovy},
      {"my.Jenkinsfile", std::nullopt},
      {".eslintrc.js", Language::kJavaScript},
      {".bashrc", std::nullopt},
  };

  for (const auto& row : kRows) {
    EXPECT_EQ(row.language, manifest.extensions.language_for(row.name)) << row.name;
  }
  EXPECT_EQ(std::nullopt, ExtensionMap().language_for("foo.map.in"));
  // A template is read as the file it makes only where ".in" itself is not mapped.
  const Manifest mapped = parse_manifest("[scan.extensions]\n\".IN\" = \"hash\"\n");
  EXPECT_EQ(Language::kHash, mapped.extensions.language_for("config.h.in"));
  EXPECT_EQ(Language::kHash, mapped.extensions.language_for("foo.in"));
  EXPECT_EQ(Language::kHash, mapped.extensions.language_for("Makefile.in"));
}

TEST(Manifest, EachFaultIsNamedWithItsPlace) {
  struct Row {
    std::string_view text, message;
  };

  const Row kRows[] = {
      {"[scan\n",
       "quillmark.toml:1:6: invalid TOML: unclosed table header: end it with \"]\" on its line"},
      {"[[requirements]]\ntitle = \"Users can log in\nid = \"A\"\n",
       "quillmark.toml:2:26: invalid TOML: unterminated string: close its quote on the same "
       "line, or use \"\"\" for text of several lines"},
      {"[[requirements]]\ntitle = 'é\r\n",
       "quillmark.toml:2:11: invalid TOML: unterminated string: close its quote on the same "
       "line, or use \"\"\" for text of several lines"},
      {"[[requirements]]\ntitle = \"\"\"Users\ncan log in",
       "quillmark.toml:3:11: invalid TOML: unterminated string: close its quote on the same "
       "line, or use \"\"\" for text of several lines"},
      {"[[requirements]]\ntitle = \"a\x01b\"\n",
       "quillmark.toml:2:11: invalid TOML: a control character in a string: write it as an "
       "escape, as in \"\\u0007\""},
      {"[scan]\nroots = [\"src\"]\n[scan]\n",
       "quillmark.toml:3:1: invalid TOML: table [scan] is defined twice: merge the two into one"},
      {"[[requirements]]\nid = \"A\"\nid = \"B\"\n",
       "quillmark.toml:3:6: invalid TOML: \"id\" is defined twice: keep one"},
      {"[[requirements]]\ntype = feature\n",
       "quillmark.toml:2:9: invalid TOML: a value TOML does not know: quote text, as in type = "
       "\"feature\""},
      {"[[requirements]]\ntype = login\n",
       "quillmark.toml:2:8: invalid TOML: a value TOML does not know: quote text, as in type = "
       "\"feature\""},
      {"[[requirements]]\nid =\n",
       "quillmark.toml:2:5: invalid TOML: a value is missing after \"=\""},
      {"[[requirements]]\nid \"A\"\n",
       "quillmark.toml:2:4: invalid TOML: a key needs \"=\" and a value, as in title = \"Login\""},
      {"[[requirements]]\nid = \"A\" title = \"B\"\n",
       "quillmark.toml:2:10: invalid TOML: more text after a value: write one key = value a "
       "line, and # before a comment"},
      {"[scan]\nroots = [\"src\" \"docs\"]\n",
       "quillmark.toml:2:16: invalid TOML: unclosed array, or its values not one comma apart: "
       "write [\"a\", \"b\"]"},
      {"[scan]\nexclude = {a = 1\n",
       "quillmark.toml:2:17: invalid TOML: unclosed inline table: write { key = \"value\" } on "
       "one line"},
      {"[[requirements]]\ntitle = \"C:\\docs\"\n",
       "quillmark.toml:2:13: invalid TOML: unknown escape \"\\d\" in a string: write \\\\ for a "
       "backslash, or use a 'literal string'"},
      {"[[requirements]]\nid = 01\n",
       "quillmark.toml:2:8: invalid TOML: Error while parsing decimal integer: leading zeroes are "
       "prohibited"},
      {"[scan]\nroots = \"src\"\n",
       "quillmark.toml:2:9: \"roots\" in [scan] must be an array, not a string"},
      {"[scan]\nroots = [1]\n",
       "quillmark.toml:2:10: each entry of \"roots\" in [scan] must be a string, not an integer"},
      {"[scan.extensions]\n\".lua\" = \"shell_like\"\n",
       "quillmark.toml:2:10: unknown family \"shell_like\" for extension \".lua\" (known "
       "families: c_like, hash, markdown, python, roff, tla)"},
      {"[scan.extensions]\nJenkinsfile = \"shell\"\n",
       "quillmark.toml:2:15: unknown family \"shell\" for file name \"Jenkinsfile\" (known "
       "families: c_like, hash, markdown, python, roff, tla)"},
      {"[scan.extensions]\n\"\" = \"hash\"\n",
       "quillmark.toml:2:1: key \"\" in [scan.extensions] names no file: write an ending with "
       "its dot, as in \".lua\" or \".h.in\", or a whole file name, as in \"Jenkinsfile\""},
      {"[scan.extensions]\n\"..\" = \"hash\"\n",
       "quillmark.toml:2:1: key \"..\" in [scan.extensions] names no file: write an ending with "
       "its dot, as in \".lua\" or \".h.in\", or a whole file name, as in \"Jenkinsfile\""},
      {"[scan.extensions]\n\".a/b\" = \"hash\"\n",
       "quillmark.toml:2:1: extension \".a/b\" in [scan.extensions] can never match: a file "
       "name holds no \"/\" (exclude or root a directory instead)"},
      {"[scan.extensions]\n\"gen/config.h.in\" = \"c_like\"\n",
       "quillmark.toml:2:1: file name \"gen/config.h.in\" in [scan.extensions] can never "
       "match: a file name holds no \"/\" (exclude or root a directory instead)"},
      {"[scan]\nexclude = [\"/src\"]\n",
       "quillmark.toml:2:12: exclude pattern \"/src\" starts with \"/\", but patterns are "
       "relative to the project root: write \"src\""},
      {"[scan]\nexclude = [\"docs\", \"\"]\n",
       "quillmark.toml:2:20: an empty exclude pattern matches nothing (remove it)"},
      {"[scan]\nexclude = [\"src/*.[ch]\"]\n",
       "quillmark.toml:2:12: exclude pattern \"src/*.[ch]\" holds \"[\", which exclude globs "
       "do not have: only \"*\", \"?\" and \"**\" are special (write one pattern per "
       "alternative, and \"?\" for any one character)"},
      {"[scan]\nexclude = [\"{a,b}/x\"]\n",
       "quillmark.toml:2:12: exclude pattern \"{a,b}/x\" holds \"{\", which exclude globs do "
       "not have: only \"*\", \"?\" and \"**\" are special (write one pattern per "
       "alternative, and \"?\" for any one character)"},
      {"[scan]\nroot = [\"src\"]\n",
       "quillmark.toml:2:1: unknown key \"root\" in [scan] (known keys: roots, exclude, "
       "extensions)"},
      {"[[requirements]]\ntitle = \"x\"\nrequired_stages = []\n",
       "quillmark.toml:1:1: a [[requirements]] entry has no \"id\""},
      {"[[requirements]]\nid = \"REQ A\"\nrequired_stages = []\n",
       "quillmark.toml:2:6: requirement id \"REQ A\" may only hold letters, digits, '-', '_' "
       "and '.'"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\n"
       "[[requirements]]\nid = \"R-1\"\nrequired_stages = []\n",
       "quillmark.toml:5:6: duplicate requirement id \"R-1\" (first declared on line 2)"},
      {"[[requirements]]\nid = \"R-1\"\n",
       "quillmark.toml:2:6: requirement \"R-1\" has no \"required_stages\" (write "
       "required_stages = [] when it needs none)"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = [\"test\"]\n",
       "quillmark.toml:3:20: unknown stage \"test\" in required_stages of \"R-1\" (known "
       "stages: doc, impl, unit, int)"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stage = [\"impl\"]\n",
       "quillmark.toml:3:1: unknown key \"required_stage\" in a [[requirements]] entry (known "
       "keys: id, title, type, required_stages)"},
      {"[types]\nFR = {}\n[[requirements]]\nid = \"R-1\"\ntype = \"NFR\"\nrequired_stages = []\n",
       "quillmark.toml:5:8: requirement \"R-1\" has undeclared type \"NFR\" (declared types: "
       "FR)"},
      {"[[requirements]]\nid = \"REQ-A-001\"\nrequired_stages = []\n[[groups]]\nname = \"x\"\n"
       "requirements = [\"REQ-MISSING\"]\n",
       "quillmark.toml:6:17: group \"x\" lists undeclared requirement \"REQ-MISSING\""},
      {"[[groups]]\nrequirements = []\n", "quillmark.toml:1:1: a [[groups]] entry has no \"name\""},
      {"requirements = [\"R-1\"]\n",
       "quillmark.toml:1:17: each entry of \"requirements\" must be a table, not a string"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.message, error_of(row.text));
  }
}

TEST(Manifest, DeclaredStagesFollowTheBuiltInsInTheOrderWritten) {
  const Manifest manifest = parse_manifest(
      "[stages]\n"
      "review = { description = \"A peer read it\" }\n"
      "manual = { judged_by_results = true }\n"
      "[stages.a11y_audit]\n"
      "judged_by_results = false\n"
      "[[requirements]]\n"
      "id = \"R-1\"\n"
      "required_stages = [\"a11y_audit\", \"manual\", \"unit\", \"review\", \"manual\"]\n");
  const StageTable& stages = manifest.stages;
  EXPECT_EQ("doc, impl, unit, int, review, manual, a11y_audit", stages.names());
  const Stage review = *stages.find("review");
  const Stage manual = *stages.find("manual");
  const Stage audit = *stages.find("a11y_audit");
  EXPECT_EQ(4U, stage_index(review));
  EXPECT_EQ("A peer read it", stages.definition(review).description);
  EXPECT_FALSE(stages.judged_by_results(review));
  EXPECT_TRUE(stages.judged_by_results(manual));
  EXPECT_FALSE(stages.judged_by_results(audit));
  EXPECT_TRUE(stages.judged_by_results(Stage::kUnit));
  EXPECT_EQ((std::vector<Stage>{Stage::kUnit, review, manual, audit}),
            manifest.requirements[0].required_stages);
  EXPECT_TRUE(manifest.uses_model);
  EXPECT_FALSE(parse_manifest("").uses_model);
  EXPECT_EQ("doc, impl, unit, int", parse_manifest("").stages.names());
}

TEST(Manifest, DeclaredStageErrorsPointAtTheirKey) {
  struct Row {
    std::string text, message;
  };

  const std::string too_long(33, 'a');
  const std::string too_long_stage = "[stages]\n" + too_long + " = {}\n";
  const Row kRows[] = {
      {"[stages]\nreview = {}\nunit = {}\n",
       "quillmark.toml:3:1: stage \"unit\" is built in; [stages] declares only the project's "
       "own stages besides doc, impl, unit, int (give it another name, or drop it)"},
      {"[stages]\nReview = {}\n",
       "quillmark.toml:2:1: stage name \"Review\" in [stages] must start with a lowercase letter "
       "and hold only lowercase letters, digits and '_', at most 32 of them"},
      {"[stages]\n2nd_look = {}\n",
       "quillmark.toml:2:1: stage name \"2nd_look\" in [stages] must start with a lowercase "
       "letter and hold only lowercase letters, digits and '_', at most 32 of them"},
      {"[stages]\n\"peer-review\" = {}\n",
       "quillmark.toml:2:1: stage name \"peer-review\" in [stages] must start with a lowercase "
       "letter and hold only lowercase letters, digits and '_', at most 32 of them"},
      {too_long_stage,
       "quillmark.toml:2:1: stage name \"" + too_long +
           "\" in [stages] must start with a lowercase letter and hold only lowercase letters, "
           "digits and '_', at most 32 of them"},
      {"[stages]\nreview = \"yes\"\n",
       "quillmark.toml:2:10: stage \"review\" in [stages] must be a table, not a string"},
      {"[stages]\nreview = { judged_by_results = \"yes\" }\n",
       "quillmark.toml:2:32: \"judged_by_results\" of stage \"review\" in [stages] must be a "
       "boolean, not a string"},
      {"[stages]\nreview = { judged = true }\n",
       "quillmark.toml:2:12: unknown key \"judged\" in stage \"review\" in [stages] (known "
       "keys: description, judged_by_results)"},
      {"[stages]\nreview = {}\n[[requirements]]\nid = \"R-1\"\nrequired_stages = [\"reviw\"]\n",
       "quillmark.toml:5:20: unknown stage \"reviw\" in required_stages of \"R-1\"; did you mean "
       "\"review\"? (known stages: doc, impl, unit, int, review)"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = [\"review\"]\n",
       "quillmark.toml:3:20: unknown stage \"review\" in required_stages of \"R-1\" (known "
       "stages: doc, impl, unit, int)"},
      {"stages = []\n", "quillmark.toml:1:10: \"stages\" must be a table, not an array"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.message, error_of(row.text));
  }
}

TEST(Manifest, MissingManifestSaysWhereToRun) {
  const tool_test::ScratchDir project;
  try {
    read_manifest(tool::ProjectFiles(project.path()));
    FAIL() << "no error";
  } catch (const ManifestError& error) {
    EXPECT_STREQ(
        "quillmark.toml: no manifest in this directory; run quillmark in the project "
        "root, next to its quillmark.toml",
        error.what());
  }
}

TEST(Manifest, RootsMustExistInsideTheProject) {
  const tool_test::ScratchDir project;
  project.make_dir("src");
  std::filesystem::create_directory_symlink("/", project.path() / "escape");

  struct Row {
    std::string_view roots, message;
  };

  constexpr Row kRows[] = {
      {"[\"src\", \"missing\"]",
       "quillmark.toml:2:17: scan root \"missing\" does not exist (create it or remove it from "
       "roots)"},
      {"[\"../other\"]",
       "quillmark.toml:2:10: scan root \"../other\" leaves the project (roots are relative to "
       "the project root)"},
      {"[\"/etc\"]",
       "quillmark.toml:2:10: scan root \"/etc\" leaves the project (roots are relative to the "
       "project root)"},
      {"[\"escape\"]",
       "quillmark.toml:2:10: scan root \"escape\" leaves the project (it links to /)"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.roots);
    const Manifest manifest =
        parse_manifest(std::string("[scan]\nroots = ") + std::string(row.roots) + "\n");
    try {
      resolve_roots(project.path(), manifest);
      ADD_FAILURE() << "no error";
    } catch (const ManifestError& error) {
      EXPECT_EQ(row.message, error.what());
    }
  }
  const Manifest fine = parse_manifest("[scan]\nroots = [\"./src/\", \".\"]\n");
  EXPECT_EQ((std::vector<std::string>{"src", ""}), resolve_roots(project.path(), fine));
  EXPECT_EQ(std::vector<std::string>{""}, resolve_roots(project.path(), parse_manifest("")));
}

}  // namespace
}  // namespace tool
