// The files real tools wrote, read as a user's would be: what each holds, a few values checked
// by hand against the file, and the faults of the file that the reader names.
#include <algorithm>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/tool/interchange/interchange_files.h"
#include "tool/interchange/read_reqif.h"

namespace {

tool::ReqifDocument read_sample(std::string_view name) {
  const std::string file = std::string("reqif/samples/") + std::string(name);
  return tool::read_reqif(tool_test::read_interchange_file(file), std::string(name));
}

const tool::ReqifObject* object_of(const tool::ReqifDocument& document, std::string_view id) {
  const auto found = std::ranges::find(document.objects, id, &tool::ReqifObject::identifier);
  return found == document.objects.end() ? nullptr : &*found;
}

// The value an object sets for an attribute, by its definition's long name, or by the
// definition's identifier where the file lacks the definitions.
const tool::ReqifValue* value_of(const tool::ReqifObject& object, std::string_view attribute) {
  if (const tool::ReqifValue* named = object.named(attribute)) {
    return named;
  }
  const auto found = std::ranges::find(object.values, attribute, &tool::ReqifValue::definition);
  return found == object.values.end() ? nullptr : &*found;
}

TEST(ReqifSamples, EachFileGivesItsObjectsRelationsAndTrees) {
  SKIP_WITHOUT_INTERCHANGE_FILES();

  struct Row {
    std::string_view file;
    std::size_t objects, relations, specifications, warnings;
    // An object checked by hand: its identifier, the line of its SPEC-OBJECT, one attribute
    // and that attribute's text.
    std::string_view object;
    std::size_t line;
    std::string_view attribute;
    std::string_view text;
  };

  const Row rows[] = {
      {"Doors-01_anonimized_example_date_data_type.reqif", 1, 0, 1, 2,
       "_1_173759ff-cc02-4b85-8c95-457b785181b9", 31, "ReqIF.ForeignCreatedOn",
       "2010-05-21T00:00:00"},
      {"Doors-02_example_from_a_user.reqif", 3, 0, 1, 0, "_2_7e1c200d-5c01-4b93-941d-95fadf8feb0c",
       3818, "ReqIF.ChapterName", "CRC and CCA"},
      {"Doors-03_example_from_a_user.reqif", 1, 0, 0, 13,
       "_39_53a1474b-8977-4ce1-8690-92ede741d39d", 6, "_1130028d-48cd-4e82-a8d5-a12991a94241",
       "some data\nSubtitle\nsome data\nMore data\nusing even more data"},
      {"Doors-04_example_from_a_user.reqif", 1, 0, 0, 13, "_f05294de-d4cf-455d-9307-c130376dfd44",
       16, "_3ca983d9-5ec5-4752-898f-37ab52beafd0", "<FOOOOO> BAR"},
      {"Polarion-01_anonimized_example.reqif", 101, 0, 1, 101,
       "rmf-85c7695b-a2d1-45ec-bdf3-f17e4ded59ac", 872, "ReqIF.Text", "aaa"},
      {"ReqIF_Studio-01_anonimized_example.reqif", 137, 14, 1, 29, "_gFhrY2ojEeuExICsU7Acmg", 61,
       "ReqIF.ChapterName", "...Anonymized..."},
      {"SparxSystems_Enterprise_Architect_8.0-01_example.reqif", 3, 1, 1, 4, "R001", 133,
       "FUNC-REQ-TXT", "The system shall observe the earths surface."},
      {"ci.eclipse.org-TC1000.reqif", 1, 0, 1, 0, "ID_TC1000_SpecObject", 88,
       "TC1000 Enum MultiValue", "TC1000 Yellow, TC1000 Red, TC1000 Green"},
      {"ci.eclipse.org-TC1100.reqif", 5, 0, 1, 0, "ID_TC1100_SpecObject11", 110, "ReqIF.Name",
       "Obj1.1"},
      {"ci.eclipse.org-TC1200.reqif", 44, 0, 1, 0, "ID_TC1200_SpecObject_xhtml.ul.type", 1098,
       "TC1200 AttributeDefinitionXHTML", "XhtmlDivType\nXhtmlLiType"},
      {"org.eclipse.rmf-01_specRelationTest.reqif", 2, 1, 1, 2,
       "2c84e85a-59d1-11da-8ef5-afdbd01c7a71", 58, "Author", "Hugo"},
  };
  std::size_t files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(tool_test::interchange_dir() / "reqif/samples")) {
    files += entry.path().extension() == ".reqif" ? 1U : 0U;
  }
  EXPECT_EQ(std::size(rows), files) << "every sample has a row";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const tool::ReqifDocument document = read_sample(row.file);
    EXPECT_EQ(row.objects, document.objects.size());
    EXPECT_EQ(row.relations, document.relations.size());
    EXPECT_EQ(row.specifications, document.specifications.size());
    EXPECT_EQ(row.warnings, document.warnings.size());
    const tool::ReqifObject* object = object_of(document, row.object);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(row.line, object->line);
    const tool::ReqifValue* value = value_of(*object, row.attribute);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(row.text, value->text);
  }
}

// The warnings name faults the files really have; each line points at the element at fault.
TEST(ReqifSamples, WarningsNameTheFaultsOfTheFiles) {
  SKIP_WITHOUT_INTERCHANGE_FILES();

  struct Row {
    std::string_view file;
    std::string_view warning;
  };

  const Row rows[] = {
      // A partial export: the module's specification type and its attribute were left out.
      {"Doors-01_anonimized_example_date_data_type.reqif",
       "Doors-01_anonimized_example_date_data_type.reqif:47: "
       "\"_2dbf1d4f-fd3e-4a66-87f3-5e1b5aed8fb9\": no specification type is identified as "
       "\"_9e869d18-b121-4f58-a3b0-3a3aba2ccfe6\""},
      // Only the objects, without the types that define their attributes.
      {"Doors-04_example_from_a_user.reqif",
       "Doors-04_example_from_a_user.reqif:21: \"_f05294de-d4cf-455d-9307-c130376dfd44\": no "
       "attribute definition is identified as \"_3ca983d9-5ec5-4752-898f-37ab52beafd0\""},
      // Anonymised: every date was replaced by "aaa".
      {"Polarion-01_anonimized_example.reqif",
       "Polarion-01_anonimized_example.reqif:187: \"rmf-5ce70afc-c8b0-4db3-8428-032702653c74\": "
       "the date \"aaa\" is not of the form 2012-04-07T01:51:37.112+02:00"},
      // A relation type left out, and a node that shows an object the file lacks.
      {"ReqIF_Studio-01_anonimized_example.reqif",
       "ReqIF_Studio-01_anonimized_example.reqif:3913: \"_B92p0WunEeuNUYnTveUm8Q\": no "
       "spec-object is identified as \"_B9RbAGunEeuNUYnTveUm8Q\""},
      // The relation and the tree name the objects' type ids, not the objects'.
      {"SparxSystems_Enterprise_Architect_8.0-01_example.reqif",
       "SparxSystems_Enterprise_Architect_8.0-01_example.reqif:196: "
       "\"ADB3C6E4-8014-4167-9D21-A8E13D98C6CA\": no spec-object is identified as "
       "\"FUNC-REQ-1\""},
      // Written for the 2010 draft of ReqIF, and its specification has no type.
      {"org.eclipse.rmf-01_specRelationTest.reqif",
       "org.eclipse.rmf-01_specRelationTest.reqif:2: the older ReqIF namespace "
       "\"http://www.omg.org/spec/ReqIF/20101201\"; read as ReqIF 1.2 "
       "(\"http://www.omg.org/spec/ReqIF/20110401/reqif.xsd\")"},
      {"org.eclipse.rmf-01_specRelationTest.reqif",
       "org.eclipse.rmf-01_specRelationTest.reqif:90: \"spec-12345\": names no specification "
       "type"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const tool::ReqifDocument document = read_sample(row.file);
    std::vector<std::string> described;
    for (const tool::InterchangeWarning& warning : document.warnings) {
      described.push_back(tool::describe(warning));
    }
    EXPECT_NE(described.end(), std::ranges::find(described, row.warning))
        << "among:\n"
        << ::testing::PrintToString(described);
  }
}

// The values of each kind as TC1000 sets them, and the ReqIF.ForeignID, title and XHTML
// statement of the tools that write those.
TEST(ReqifSamples, ValuesOfEveryKindReadAsWritten) {
  SKIP_WITHOUT_INTERCHANGE_FILES();
  const tool::ReqifDocument tc1000 = read_sample("ci.eclipse.org-TC1000.reqif");
  const tool::ReqifObject& object = tc1000.objects.at(0);

  struct Row {
    std::string_view attribute;
    tool::ReqifKind kind;
    std::string_view text;
  };

  const Row rows[] = {
      {"TC1000T", tool::ReqifKind::kBoolean, "true"},
      {"TC1000F", tool::ReqifKind::kBoolean, "false"},
      {"TC1000 Integer", tool::ReqifKind::kInteger, "5000"},
      {"TC1000 String", tool::ReqifKind::kString, "Plain"},
      {"TC1000 Real", tool::ReqifKind::kReal, "1234.5"},
      {"TC1000 Date", tool::ReqifKind::kDate, "2002-05-30T09:30:10.000+06:00"},
      {"TC1000 Enum", tool::ReqifKind::kEnumeration, "TC1000 Yellow"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attribute);
    const tool::ReqifValue* value = object.named(row.attribute);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(row.kind, value->kind);
    EXPECT_EQ(row.text, value->text);
  }
  const auto& enumeration = tc1000.datatypes.back();
  EXPECT_EQ(tool::ReqifKind::kEnumeration, enumeration.kind);
  ASSERT_EQ(3U, enumeration.values.size());
  EXPECT_EQ("TC1000 Green", enumeration.values[1].long_name);
  EXPECT_EQ("1", enumeration.values[1].key);

  // DOORS: the id a person uses is an integer, the title XHTML.
  const tool::ReqifDocument doors = read_sample("Doors-02_example_from_a_user.reqif");
  const tool::ReqifObject& heading = doors.objects.at(1);
  EXPECT_EQ("2", heading.named("ReqIF.ForeignID")->text);
  EXPECT_EQ(tool::ReqifKind::kInteger, heading.named("ReqIF.ForeignID")->kind);
  EXPECT_EQ("<reqif-xhtml:div>CRC and CCA</reqif-xhtml:div>",
            heading.named("ReqIF.ChapterName")->xhtml);

  // Enterprise Architect names enumeration values by their identifiers alone, and gives an
  // object's title as the object's own LONG-NAME.
  const tool::ReqifDocument ea =
      read_sample("SparxSystems_Enterprise_Architect_8.0-01_example.reqif");
  EXPECT_EQ(std::vector<std::string>{"Proposed"},
            ea.objects.at(0).named("FUNC-REQ-STATUS")->enum_values);
  EXPECT_EQ("Observe earths surface.", ea.objects.at(0).long_name);
}

// TC1100's tree and rmf's relation, as the files nest and link them.
TEST(ReqifSamples, HierarchiesAndRelationsKeepTheirOrderAndEnds) {
  SKIP_WITHOUT_INTERCHANGE_FILES();
  const tool::ReqifDocument tc1100 = read_sample("ci.eclipse.org-TC1100.reqif");
  ASSERT_EQ(1U, tc1100.specifications.size());

  struct Node {
    std::string_view object;
    std::size_t depth;
    std::size_t parent;
  };

  constexpr std::size_t kTop = tool::ReqifHierarchyNode::kNoParent;
  const Node expected[] = {{"ID_TC1100_SpecObject1", 0, kTop},
                           {"ID_TC1100_SpecObject11", 1, 0},
                           {"ID_TC1100_SpecObject111", 2, 1},
                           {"ID_TC1100_SpecObject12", 1, 0},
                           {"ID_TC1100_SpecObject2", 0, kTop}};
  const auto& nodes = tc1100.specifications[0].nodes;
  ASSERT_EQ(std::size(expected), nodes.size());
  for (std::size_t at = 0; at < nodes.size(); ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(expected[at].object, nodes[at].object);
    EXPECT_EQ(expected[at].depth, nodes[at].depth);
    EXPECT_EQ(expected[at].parent, nodes[at].parent);
  }

  const tool::ReqifDocument rmf = read_sample("org.eclipse.rmf-01_specRelationTest.reqif");
  ASSERT_EQ(1U, rmf.relations.size());
  EXPECT_EQ("2c84e85a-59d1-11da-8ef5-afdbd01c7a79", rmf.relations[0].source);
  EXPECT_EQ("2c84e85a-59d1-11da-8ef5-afdbd01c7a71", rmf.relations[0].target);
  EXPECT_EQ("_WYTuPdaVEeCyV-qeruTLwA", rmf.relations[0].type);
  ASSERT_EQ(1U, rmf.relation_types.size());
  EXPECT_EQ("SpecRelationType1", rmf.relation_types[0].long_name);
}

}  // namespace
