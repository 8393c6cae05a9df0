/*
 * Checks how the text of a manifest becomes a Manifest, and what a user reads when it cannot. The
 * reading tests parse a literal and look at the fields; the fault tests on text go through
 * error_of(), which turns the exception into its message, so that place and wording are compared
 * as a whole. chain_manifest() builds hierarchies for the tests on cycles and depth. Lines and
 * columns count from 1, so an edit to a literal can shift the numbers expected of it. The last two
 * tests need a real directory, as finding the manifest and resolving its roots touch the disk.
 */
#include "tool/manifest/manifest.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/roots.h"

namespace tool {
namespace {

// Exceptions of another type pass through and fail the test. Text that parses gives "no error",
// which equals none of the expected messages, so a missing fault shows up in the comparison.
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
  // Column 18 is the opening quote of "src": the text up to "[" fills 1 to 9, "docs" with its
  // quotes 10 to 15, and a comma and a space follow.
  EXPECT_EQ(18U, manifest.roots[1].where.column);
  EXPECT_EQ(std::vector<std::string>{"docs/plans/*"}, manifest.exclude);
  EXPECT_EQ(Language::kCLike, manifest.extensions.language_for("preflight.dot"));
  // A built-in extension, still known beside the one the manifest adds, and matched without regard
  // to case.
  EXPECT_EQ(Language::kPowerShell, manifest.extensions.language_for("install.PS1"));
  EXPECT_EQ(std::nullopt, manifest.extensions.language_for("notes.txt"));
  ASSERT_TRUE(manifest.types.has_value());
  EXPECT_EQ("Functional", manifest.types->at(0).description);
  ASSERT_EQ(1U, manifest.requirements.size());
  const Requirement& requirement = manifest.requirements[0];
  EXPECT_EQ("REQ-A-001", requirement.id);
  EXPECT_EQ("Login", requirement.title);
  EXPECT_EQ("FR", requirement.type);
  // Written as unit, doc, unit: the stages come back in the order of the built-in list, and the
  // repeated one once.
  EXPECT_EQ((std::vector<Stage>{Stage::kDoc, Stage::kUnit}), requirement.required_stages);
  EXPECT_EQ(9U, requirement.line);
  ASSERT_NE(nullptr, manifest.find_group("phase-1"));
  EXPECT_EQ(std::vector<std::string>{"REQ-A-001"}, manifest.find_group("phase-1")->requirements);
}

TEST(Manifest, SomeFilesAreKnownByTheirWholeName) {
  // Mapping ".txt" puts the whole name CMakeLists.txt in competition with an ending it also has;
  // the name has to win, while notes.txt follows the mapping.
  const Manifest manifest = parse_manifest("[scan.extensions]\n\".txt\" = \"hash\"\n");

  // A name with ".in" is read without it, so Makefile.in is a makefile and notes.txt.in follows
  // ".txt". Makefile.am and Dockerfile.dev only start with a known name, and that is not enough;
  // app.dockerfile ends in a known extension.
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
  // The keys overlap with other rules: ".map.in" with the one for templates, ".test.ts" with
  // ".ts", config.h.in with ".h", and Makefile with the built-in name. ".TPL.IN" shows that case
  // does not count in keys either.
  const Manifest manifest = parse_manifest(
      "[scan.extensions]\n"
      "\".map.in\" = \"hash\"\n"
      "\".test.ts\" = \"python\"\n"
      "\".TPL.IN\" = \"markdown\"\n"
      "\"config.h.in\" = \"hash\"\n"
      "\"Jenkinsfile\" = \"c_like\"\n"
      "\"Makefile\" = \"c_like\"\n"
      "\".in.in\" = \"tla\"\n");

  // config.h.in has an entry of its own and is hash, while other.h.in loses its ".in" and is C by
  // ".h". Makefile.in does the same and then meets the project's entry for Makefile, not the
  // built-in one. A whole name is no ending, so my.Jenkinsfile has no language; foo.map has none
  // because ".map.in" says nothing about ".map".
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
  // The built-in map has no ".map.in": taking ".in" off leaves foo.map, which it does not know
  // either.
  EXPECT_EQ(std::nullopt, ExtensionMap().language_for("foo.map.in"));
  // A template is read as the file it makes only where ".in" itself is not mapped.
  const Manifest mapped = parse_manifest("[scan.extensions]\n\".IN\" = \"hash\"\n");
  // All three give hash, even config.h.in and Makefile.in, whose names without ".in" would be
  // known: a mapped ending goes before the template rule.
  EXPECT_EQ(Language::kHash, mapped.extensions.language_for("config.h.in"));
  EXPECT_EQ(Language::kHash, mapped.extensions.language_for("foo.in"));
  EXPECT_EQ(Language::kHash, mapped.extensions.language_for("Makefile.in"));
}

TEST(Manifest, EachFaultIsNamedWithItsPlace) {
  struct Row {
    // The message is the complete text, place included, so a change of wording anywhere in the
    // reader breaks its row.
    std::string_view text, message;
  };

  // Columns count characters, not bytes: in the row with é the string opens at 9, é is 10 and the
  // fault is at 11, though é takes two bytes; the carriage return is not counted. An unclosed
  // string is reported where its text ends, on the last line for text in triple quotes. An entry
  // without an id is reported at its header, as there is no id to point at, and one without
  // required_stages at the value of its id.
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
       "quillmark.toml:3:1: unknown key \"required_stage\" in a [[requirements]] entry; did "
       "you mean \"required_stages\"? (known keys: id, title, type, required_stages, text, "
       "rationale, refines, derived, reviewed, status)"},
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
    // The trace puts the manifest text beside a failure; the message alone would not say which
    // input gave it.
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.message, error_of(row.text));
  }
}

// The faults of the requirement model: its attributes, its parents, its type rules, and a
// TOML value of the wrong kind for each of its keys.
TEST(Manifest, EachFaultOfTheModelIsNamedWithItsPlace) {
  constexpr std::string_view kAsil = "[attributes]\nasil = { values = [\"QM\", \"A\", \"B\"] }\n";
  const auto with_asil = [&](std::string_view rest) {
    return std::string(kAsil) + std::string(rest);
  };
  // Pairs of text and message. An unknown key is reported at the key, a wrong value at the value:
  // what precedes the value of reviewed is 11 characters long, so the column is 12. The form of a
  // stamp and the existence of the parent are separate faults: P@3f2a is refused for its four
  // digits although P is declared, while P@3f2a9c is well formed and fails on the undeclared P,
  // named without its stamp. Attribute values are compared with case, so "qm" is refused but draws
  // "QM" as a suggestion.
  const std::string kRows[][2] = {
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nasil = \"B\"\n",
       "quillmark.toml:4:1: unknown key \"asil\" in a [[requirements]] entry (known keys: id, "
       "title, type, required_stages, text, rationale, refines, derived, reviewed, status)"},
      {with_asil("[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nasl = \"B\"\n"),
       "quillmark.toml:6:1: unknown key \"asl\" in a [[requirements]] entry; did you mean "
       "\"asil\"? (known keys: id, title, type, required_stages, text, rationale, refines, "
       "derived, reviewed, status, asil)"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nfingerprint = \"1:ab\"\n",
       "quillmark.toml:4:1: key \"fingerprint\" of a [[requirements]] entry is kept for a "
       "later version of quillmark (remove it)"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nreviewed = true\n",
       "quillmark.toml:4:12: \"reviewed\" must be a string, not a boolean"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nreviewed = \"3F2A9C\"\n",
       "quillmark.toml:4:12: \"reviewed\" of requirement \"R-1\" is \"3F2A9C\"; it must be 6 "
       "to 32 lowercase hex digits (run quillmark review R-1 to write it)"},
      {"[[requirements]]\nid = \"P\"\nrequired_stages = []\n[[requirements]]\nid = \"R-1\"\n"
       "required_stages = []\nrefines = [\"P@3f2a\"]\n",
       "quillmark.toml:7:12: the stamp \"3f2a\" of refines entry \"P@3f2a\" must be 6 to 32 "
       "lowercase hex digits (run quillmark review to write it)"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nrefines = [\"P@3f2a9c\"]\n",
       "quillmark.toml:4:12: requirement \"R-1\" refines undeclared requirement \"P\""},
      {"[review]\nstamps = \"always\"\n",
       "quillmark.toml:2:10: \"stamps\" of [review] is \"always\"; write \"optional\" or "
       "\"required\""},
      {"[review]\nstamp = \"required\"\n",
       "quillmark.toml:2:1: unknown key \"stamp\" in [review] (known keys: stamps, "
       "requirements)"},
      {"[attributes]\nowner = { fingerprint = \"no\" }\n",
       "quillmark.toml:2:25: \"fingerprint\" of attribute \"owner\" in [attributes] must be a "
       "boolean (true or false), not a string"},
      {with_asil("[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nasil = \"qm\"\n"),
       "quillmark.toml:6:8: requirement \"R-1\" sets \"asil\" to \"qm\", which it does not "
       "allow; did you mean \"QM\"? (allowed values: QM, A, B)"},
      {with_asil("[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nasil = \"E\"\n"),
       "quillmark.toml:6:8: requirement \"R-1\" sets \"asil\" to \"E\", which it does not "
       "allow (allowed values: QM, A, B)"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nstatus = \"aproved\"\n",
       "quillmark.toml:4:10: requirement \"R-1\" sets \"status\" to \"aproved\", which it "
       "does not allow; did you mean \"approved\"? (allowed values: draft, approved, obsolete)"},
      {"[attributes]\nstatus = { values = [\"open\", \"closed\"] }\n[[requirements]]\n"
       "id = \"R-1\"\nrequired_stages = []\nstatus = \"draft\"\n",
       "quillmark.toml:6:10: requirement \"R-1\" sets \"status\" to \"draft\", which it does "
       "not allow (allowed values: open, closed)"},
      {"[attributes]\ntitle = {}\n",
       "quillmark.toml:2:1: attribute \"title\" in [attributes] takes the name of a "
       "requirement's own key: give it another name"},
      {"[attributes]\nfingerprint = {}\n",
       "quillmark.toml:2:1: attribute \"fingerprint\" in [attributes] takes the name of a "
       "requirement's own key: give it another name"},
      {"[attributes]\n\"1st\" = {}\n",
       "quillmark.toml:2:1: attribute name \"1st\" may only hold letters, digits, '_' and '-', "
       "and starts with a letter"},
      {"[attributes]\n\"to do\" = {}\n",
       "quillmark.toml:2:1: attribute name \"to do\" may only hold letters, digits, '_' and "
       "'-', and starts with a letter"},
      {"[[requirements]]\nid = \"SW-1\"\nrequired_stages = []\nrefines = [\"SYS-01\"]\n"
       "[[requirements]]\nid = \"SYS-001\"\nrequired_stages = []\n",
       "quillmark.toml:4:12: requirement \"SW-1\" refines undeclared requirement \"SYS-01\"; "
       "did you mean \"SYS-001\"?"},
      {"[[requirements]]\nid = \"SW-1\"\nrequired_stages = []\nrefines = [\"NOPE\"]\n",
       "quillmark.toml:4:12: requirement \"SW-1\" refines undeclared requirement \"NOPE\""},
      {"[[requirements]]\nid = \"A\"\nrequired_stages = []\n[[requirements]]\nid = \"B\"\n"
       "required_stages = []\nrefines = [\"A\", \"A\"]\n",
       "quillmark.toml:7:17: requirement \"B\" refines \"A\" twice (keep one)"},
      {"[[requirements]]\nid = \"A\"\nrequired_stages = []\nrefines = [\"A\"]\n",
       "quillmark.toml:4:12: requirement \"A\" refines itself (name its parents)"},
      {"[types]\nSW = { refines = [\"SYSS\"] }\nSYS = {}\n",
       "quillmark.toml:2:19: \"refines\" of type \"SW\" names undeclared type \"SYSS\"; did you "
       "mean \"SYS\"?"},
      {"[types]\nSYS = { refined_by = [\"X\"] }\n",
       "quillmark.toml:2:23: \"refined_by\" of type \"SYS\" names undeclared type \"X\" "
       "(declared types: SYS)"},
      {"[types]\nSW = { refines = \"SYS\" }\n",
       "quillmark.toml:2:18: \"refines\" of type \"SW\" must be an array, not a string"},
      {"[types]\nSW = { refined_by = [1] }\n",
       "quillmark.toml:2:22: each entry of \"refined_by\" of type \"SW\" must be a string, not "
       "an integer"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\ntext = 1\n",
       "quillmark.toml:4:8: \"text\" must be a string, not an integer"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nrationale = []\n",
       "quillmark.toml:4:13: \"rationale\" must be a string, not an array"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nrefines = \"A\"\n",
       "quillmark.toml:4:11: \"refines\" must be an array, not a string"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nrefines = [1]\n",
       "quillmark.toml:4:12: each entry of \"refines\" must be a string, not an integer"},
      {"[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nderived = \"yes\"\n",
       "quillmark.toml:4:11: \"derived\" must be a boolean (true or false), not a string"},
      {with_asil("[[requirements]]\nid = \"R-1\"\nrequired_stages = []\nasil = 2\n"),
       "quillmark.toml:6:8: \"asil\" must be a string, not an integer"},
      {"attributes = 1\n", "quillmark.toml:1:14: \"attributes\" must be a table, not an integer"},
      {"[attributes]\nasil = \"B\"\n",
       "quillmark.toml:2:8: attribute \"asil\" in [attributes] must be a table, not a string"},
      {"[attributes]\nasil = { description = 1 }\n",
       "quillmark.toml:2:24: the description of attribute \"asil\" in [attributes] must be a "
       "string, not an integer"},
      {"[attributes]\nasil = { value = [] }\n",
       "quillmark.toml:2:10: unknown key \"value\" in attribute \"asil\" in [attributes] (known "
       "keys: description, values, fingerprint)"},
      {"[attributes]\nasil = { values = \"B\" }\n",
       "quillmark.toml:2:19: \"values\" of attribute \"asil\" must be an array, not a string"},
      {"[attributes]\nasil = { values = [1] }\n",
       "quillmark.toml:2:20: each entry of \"values\" of attribute \"asil\" must be a string, "
       "not an integer"},
      {"[attributes]\nasil = { values = [] }\n",
       "quillmark.toml:2:19: \"values\" of attribute \"asil\" lists no value (leave \"values\" "
       "out for an attribute of free text)"},
      {"[attributes]\nasil = { values = [\"\"] }\n",
       "quillmark.toml:2:20: an empty value in \"values\" of attribute \"asil\""},
      {"[attributes]\nasil = { values = [\"A\", \"A\"] }\n",
       "quillmark.toml:2:25: \"values\" of attribute \"asil\" lists \"A\" twice (keep one)"},
  };
  for (const auto& [text, message] : kRows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(message, error_of(text));
  }
}

TEST(Manifest, ReadsTheRequirementModel) {
  // SW-1 refines SYS-1, which is declared after it, so parents can only be resolved once all
  // requirements are read. SW-2 refines nothing and says so with derived.
  const Manifest manifest = parse_manifest(
      "[attributes]\n"
      "owner = { description = \"who answers for it\" }\n"
      "asil = { description = \"safety level\", values = [\"QM\", \"A\", \"B\"] }\n"
      "[types]\n"
      "SYS = { description = \"System\", refined_by = [\"SW\"] }\n"
      "SW = { refines = [\"SYS\"] }\n"
      "[[requirements]]\n"
      "id = \"SW-1\"\n"
      "type = \"SW\"\n"
      "required_stages = [\"impl\"]\n"
      "text = \"\"\"\n"
      "The parser shall\n"
      "reject bad input.\"\"\"\n"
      "rationale = '''C:\\ is kept'''\n"
      "refines = [\"SYS-1\"]\n"
      "asil = \"B\"\n"
      "status = \"approved\"\n"
      "owner = \"ana\"\n"
      "[[requirements]]\n"
      "id = \"SYS-1\"\n"
      "type = \"SYS\"\n"
      "required_stages = []\n"
      "[[requirements]]\n"
      "id = \"SW-2\"\n"
      "type = \"SW\"\n"
      "required_stages = []\n"
      "derived = true\n"
      "status = \"obsolete\"\n");
  EXPECT_TRUE(manifest.uses_model);
  // The built-in status first, then the others in the order written, not by name.
  ASSERT_EQ(3U, manifest.attributes.size());
  EXPECT_EQ("status", manifest.attributes[0].name);
  EXPECT_EQ("the requirement's status", manifest.attributes[0].description);
  EXPECT_EQ((std::vector<std::string>{"draft", "approved", "obsolete"}),
            manifest.attributes[0].values);
  EXPECT_EQ("owner", manifest.attributes[1].name);
  // owner lists no values, and an attribute without a list takes free text; that is told apart
  // from an empty list, which is a fault.
  EXPECT_EQ(std::nullopt, manifest.attributes[1].values);
  EXPECT_EQ("safety level", manifest.find_attribute("asil")->description);
  EXPECT_EQ((std::vector<std::string>{"QM", "A", "B"}), manifest.find_attribute("asil")->values);

  const Requirement& sw1 = manifest.requirements[0];
  // TOML drops the line break right after the opening quotes, so the text starts with its first
  // word; the break inside it stays.
  EXPECT_EQ("The parser shall\nreject bad input.", sw1.text);
  // In a literal string the backslash is an ordinary character.
  EXPECT_EQ("C:\\ is kept", sw1.rationale);
  ASSERT_EQ(1U, sw1.refines.size());
  EXPECT_EQ("SYS-1", sw1.refines[0].id);
  // The text in triple quotes spans three lines of the manifest, and the count has to go on
  // through them to reach 15.
  EXPECT_EQ(15U, sw1.refines[0].line);
  EXPECT_EQ(12U, sw1.refines[0].column);
  // In the order [attributes] declares them, not the order the requirement sets them.
  ASSERT_EQ(3U, sw1.attributes.size());
  EXPECT_EQ("status", sw1.attributes[0].name);
  EXPECT_EQ("owner", sw1.attributes[1].name);
  EXPECT_EQ("B", *sw1.attribute("asil"));
  EXPECT_FALSE(sw1.derived);
  EXPECT_FALSE(sw1.obsolete());
  EXPECT_TRUE(manifest.requirements[2].derived);
  EXPECT_TRUE(manifest.requirements[2].obsolete());
  // SYS-1 sets no status and gets none: the built-in attribute has values but no default.
  EXPECT_EQ(nullptr, manifest.requirements[1].attribute("status"));

  const auto& types = *manifest.types;
  // Types come sorted by name, SW before SYS, though the manifest writes SYS first; attributes, in
  // contrast, keep the order written.
  EXPECT_EQ("SW", types[0].name);
  EXPECT_EQ(std::vector<std::string>{"SYS"}, types[0].refines);
  EXPECT_EQ(std::vector<std::string>{"SW"}, types[1].refined_by);
  // One list per requirement, in the order declared, holding the indexes of those that refine it:
  // only SYS-1, at 1, has a child, which is SW-1 at 0.
  EXPECT_EQ((std::vector<std::vector<std::size_t>>{{}, {0}, {}}), manifest.children);
  ASSERT_EQ(1U, manifest.children_of(manifest.requirements[1]).size());
  EXPECT_EQ("SW-1", manifest.children_of(manifest.requirements[1])[0]->id);
}

TEST(Manifest, StatusRedeclaredReplacesTheBuiltInOne) {
  // status is declared after asil here, and R-1 sets it last, yet it comes first in both lists: a
  // redeclared status takes the place of the built-in one instead of being added.
  const Manifest manifest = parse_manifest(
      "[attributes]\n"
      "asil = {}\n"
      "status = { description = \"review state\", values = [\"open\", \"obsolete\"] }\n"
      "[[requirements]]\n"
      "id = \"R-1\"\n"
      "required_stages = []\n"
      "asil = \"any text\"\n"
      "status = \"obsolete\"\n");
  ASSERT_EQ(2U, manifest.attributes.size());
  EXPECT_EQ("status", manifest.attributes[0].name);
  EXPECT_EQ("review state", manifest.attributes[0].description);
  // The new list replaces the old one whole: draft and approved are gone. obsolete is in both, so
  // a requirement can still be marked with it.
  EXPECT_EQ((std::vector<std::string>{"open", "obsolete"}), manifest.attributes[0].values);
  EXPECT_EQ("asil", manifest.attributes[1].name);
  EXPECT_EQ("status", manifest.requirements[0].attributes[0].name);
  EXPECT_TRUE(manifest.requirements[0].obsolete());
}

// A manifest without a key of the model reads as it always did; any one key of it is enough
// for the reports to carry the model.
TEST(Manifest, AnyKeyOfTheModelMarksTheManifestAsUsingIt) {
  // A bare [types] table and a type are no part of the model. Without it there is still the
  // built-in status among the attributes and an empty list of children for each requirement.
  const Manifest plain = parse_manifest(
      "[types]\nFR = {}\n[[requirements]]\nid = \"A\"\ntype = \"FR\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"B\"\nrequired_stages = []\n");
  EXPECT_FALSE(plain.uses_model);
  ASSERT_EQ(1U, plain.attributes.size());
  EXPECT_EQ("status", plain.attributes[0].name);
  EXPECT_EQ((std::vector<std::vector<std::size_t>>{{}, {}}), plain.children);
  EXPECT_FALSE(parse_manifest("").uses_model);

  constexpr std::string_view kRequirement = "[[requirements]]\nid = \"A\"\nrequired_stages = []\n";
  // Some of these say no more than leaving the key out would, such as derived = false or an empty
  // refines: writing the key is what counts, not its value.
  const std::string_view kKeys[] = {
      "text = \"x\"\n",    "rationale = \"x\"\n",  "refines = []\n",
      "derived = false\n", "status = \"draft\"\n",
  };
  for (std::string_view key : kKeys) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(parse_manifest(std::string(kRequirement) + std::string(key)).uses_model);
  }
  // The same holds for an [attributes] table with no entry and for the empty lists of a type.
  const std::string_view kManifests[] = {
      "[attributes]\n",
      "[types]\nSW = { refines = [] }\n",
      "[types]\nSW = { refined_by = [] }\n",
  };
  for (std::string_view text : kManifests) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse_manifest(text).uses_model);
  }
}

// Requirements with ids `ids`, in that order, each refining the one `parent_of` names.
std::string chain_manifest(const std::vector<std::string>& ids,
                           const std::function<std::string(std::size_t)>& parent_of) {
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    text += "[[requirements]]\nid = \"" + ids[i] + "\"\nrequired_stages = []\n";
    // An empty name stands for no parent and writes no refines line, so the entries after it move
    // up by one.
    const std::string parent = parent_of(i);
    if (!parent.empty()) {
      text += "refines = [\"" + parent + "\"]\n";
    }
  }
  return text;
}

// The message lists the ids from the start of the cycle back to the same id, and its place is the
// entry that leads back. In the last case A is a parent of both B and C but refines nothing, so
// the cycle is named from B, and the fault is the second value in C's list, at column 17, not the
// first at 12.
TEST(Manifest, ACycleInRefinesIsNamedAtTheEntryThatClosesIt) {
  // A refines B and B refines A: the walk starts at A, and B's entry closes the cycle.
  EXPECT_EQ("quillmark.toml:8:12: refines forms a cycle: A -> B -> A",
            error_of(chain_manifest({"A", "B"}, [](std::size_t i) { return i == 0 ? "B" : "A"; })));
  // A -> B -> C -> D -> E -> A, declared C, A, E, B, D: the walk starts at C, the first
  // declared, and B's entry, on line 16, closes the cycle.
  const std::vector<std::string> declared = {"C", "A", "E", "B", "D"};
  // The lookup with at() throws for an id that is missing, so each declared id needs its parent
  // here.
  const std::map<std::string, std::string> parent = {
      {"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "E"}, {"E", "A"}};
  EXPECT_EQ(
      "quillmark.toml:16:12: refines forms a cycle: C -> D -> E -> A -> B -> C",
      error_of(chain_manifest(declared, [&](std::size_t i) { return parent.at(declared[i]); })));
  // Parents declared beside a cycle are no part of it.
  EXPECT_EQ(
      "quillmark.toml:11:17: refines forms a cycle: B -> C -> B",
      error_of("[[requirements]]\nid = \"A\"\nrequired_stages = []\n"
               "[[requirements]]\nid = \"B\"\nrequired_stages = []\nrefines = [\"A\", \"C\"]\n"
               "[[requirements]]\nid = \"C\"\nrequired_stages = []\nrefines = [\"A\", \"B\"]\n"));
}

// The hierarchy is walked without recursion, so a deep one cannot overflow the stack.
TEST(Manifest, AChainOfAHundredThousandRequirementsIsRead) {
  constexpr std::size_t kLength = 100'000;
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < kLength; ++i) {
    ids.push_back("R-" + std::to_string(i));
  }
  // R-0 has no parent and each of the others refines the one before it, so the last stands 99,999
  // levels below the first.
  const auto previous = [&](std::size_t i) { return i == 0 ? std::string() : ids[i - 1]; };
  const Manifest manifest = parse_manifest(chain_manifest(ids, previous));
  // The lists of children are indexed like the requirements: R-0 has R-1 as its only child, and
  // the last has none.
  ASSERT_EQ(kLength, manifest.children.size());
  EXPECT_EQ(std::vector<std::size_t>{1}, manifest.children[0]);
  EXPECT_TRUE(manifest.children[kLength - 1].empty());

  // R-0 refining the last closes a cycle through all of them, at R-1's entry.
  const std::string error = error_of(
      chain_manifest(ids, [&](std::size_t i) { return i == 0 ? ids[kLength - 1] : previous(i); }));
  EXPECT_TRUE(
      error.starts_with("quillmark.toml:8:12: refines forms a cycle: R-0 -> R-99999 -> "
                        "R-99998 -> "))
      << error.substr(0, 200);
  EXPECT_TRUE(error.ends_with(" -> R-2 -> R-1 -> R-0")) << error.substr(error.size() - 200);
}

TEST(Manifest, DeclaredStagesFollowTheBuiltInsInTheOrderWritten) {
  // Stages can be inline tables or have a table header of their own, and both kinds share one
  // order. review leaves judged_by_results out and a11y_audit writes it as false; both are
  // expected to come out alike.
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
  // The built-in stages have the indexes 0 to 3, in the order doc, impl, unit, int, so the first
  // one declared gets 4.
  EXPECT_EQ(4U, stage_index(review));
  EXPECT_EQ("A peer read it", stages.definition(review).description);
  EXPECT_FALSE(stages.judged_by_results(review));
  EXPECT_TRUE(stages.judged_by_results(manual));
  EXPECT_FALSE(stages.judged_by_results(audit));
  EXPECT_TRUE(stages.judged_by_results(Stage::kUnit));
  // Written as a11y_audit, manual, unit, review, manual: the list is put in the order of the stage
  // table, by index 2, 4, 5, 6, and the second manual is dropped.
  EXPECT_EQ((std::vector<Stage>{Stage::kUnit, review, manual, audit}),
            manifest.requirements[0].required_stages);
  // Declaring a stage counts as use of the model, like the keys tested above.
  EXPECT_TRUE(manifest.uses_model);
  EXPECT_FALSE(parse_manifest("").uses_model);
  EXPECT_EQ("doc, impl, unit, int", parse_manifest("").stages.names());
}

TEST(Manifest, DeclaredStageErrorsPointAtTheirKey) {
  struct Row {
    std::string text, message;
  };

  // One letter more than the 32 a stage name may have; the letters themselves are allowed, so only
  // the length is at fault.
  const std::string too_long(33, 'a');
  const std::string too_long_stage = "[stages]\n" + too_long + " = {}\n";
  // The rules for names are stricter than TOML's, which accepts all the refused names as keys. The
  // list of known stages follows the manifest: reviw is held against the declared review, which
  // then stands in the list, while without [stages] review itself is unknown and only the four
  // built in are listed. An unknown stage is reported at its own opening quote, column 20, as the
  // key and "[" fill 1 to 19.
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
       "boolean (true or false), not a string"},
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
    // A manifest that is missing has no line to point at, so the message starts with the file's
    // name alone and says instead where the command has to be run.
    EXPECT_STREQ(
        "quillmark.toml: no manifest in this directory; run quillmark in the project "
        "root, next to its quillmark.toml",
        error.what());
  }
}

TEST(Manifest, RootsMustExistInsideTheProject) {
  const tool_test::ScratchDir project;
  project.make_dir("src");
  // A link whose name lies in the project and whose target does not: a check of the written path
  // alone would let it pass.
  std::filesystem::create_directory_symlink("/", project.path() / "escape");

  struct Row {
    std::string_view roots, message;
  };

  // src exists, so in the first row the fault has to be that of the second entry, whose quote is
  // at column 17 after "src", a comma and a space. The next two leave the project by their text,
  // escape only once the link is followed, and its message names the target.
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
    // Parsing accepts every one of these roots; the faults come from resolve_roots. The call stays
    // outside the try block, so a ManifestError from the parser cannot pass for the expected one.
    const Manifest manifest =
        parse_manifest(std::string("[scan]\nroots = ") + std::string(row.roots) + "\n");
    try {
      resolve_roots(project.path(), manifest);
      // Records the failure and goes on to the next row, where FAIL would end the test.
      ADD_FAILURE() << "no error";
    } catch (const ManifestError& error) {
      EXPECT_EQ(row.message, error.what());
    }
  }
  const Manifest fine = parse_manifest("[scan]\nroots = [\"./src/\", \".\"]\n");
  // Roots come back without "./" and the trailing slash, and the project directory itself is the
  // empty string.
  EXPECT_EQ((std::vector<std::string>{"src", ""}), resolve_roots(project.path(), fine));
  // A manifest that names no root gets one, the whole project.
  EXPECT_EQ(std::vector<std::string>{""}, resolve_roots(project.path(), parse_manifest("")));
}

}  // namespace
}  // namespace tool
