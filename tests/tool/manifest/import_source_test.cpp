// How a ReqIF document becomes requirements by a source's mapping, on documents built in the
// test: which objects are taken, which relations mean refines, what attributes are named.
#include "tool/manifest/import_source.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tool {
namespace {

TEST(ImportedAttributeName, ReadsLikeAKeyOfTheManifest) {
  struct Row {
    std::string_view long_name;
    std::optional<std::string> name;
  };

  // Letters are lowered, "-" stays, and a space, a dot and each byte outside ASCII become "_": ö
  // and ß are two bytes each in UTF-8, which gives the four in gr____e. A name that does not start
  // with a letter gives none.
  const Row rows[] = {
      {"Safety Level", "safety_level"},
      {"ReqIF.ForeignCreatedOn", "reqif_foreigncreatedon"},
      {"FUNC-REQ-STATUS", "func-req-status"},
      {"Gr\u00f6\u00dfe", "gr____e"},
      {"1st review", std::nullopt},
      {"_hidden", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.long_name);
    EXPECT_EQ(row.name, imported_attribute_name(row.long_name));
  }
}

ReqifValue string_value(std::string long_name, std::string text) {
  ReqifValue value;
  // The copy has to come before the move on the next line, which leaves long_name unspecified;
  // definition and name are thus the same text.
  value.definition = long_name;
  value.long_name = std::move(long_name);
  value.text = std::move(text);
  return value;
}

ReqifObject object(std::string identifier, std::string type, std::string id, std::size_t line) {
  ReqifObject made;
  made.identifier = std::move(identifier);
  made.type = std::move(type);
  made.line = line;
  // The requirement id is not a field of the object: the import takes it from the value named
  // ReqIF.ForeignID.
  made.values.push_back(string_value("ReqIF.ForeignID", std::move(id)));
  return made;
}

ReqifRelation relation(std::string type, std::string source, std::string target) {
  ReqifRelation made;
  // Built first, since source and target are moved from below.
  made.identifier = "rel-" + source + "-" + target;
  made.type = std::move(type);
  made.source = std::move(source);
  made.target = std::move(target);
  made.line = 90;
  return made;
}

// Two requirements and a heading; HLR-2 is linked to HLR-1 by every relation type.
ReqifDocument document() {
  ReqifDocument doc;
  ReqifAttributeDefinition id;
  id.identifier = "d-id";
  id.long_name = "ReqIF.ForeignID";
  doc.object_types = {{"t-req", "Requirement", {id}}, {"t-head", "Heading", {}}};
  doc.relation_types = {{"rt-1", "Is Derived From", {}},
                        {"rt-2", "PARENT", {}},
                        {"rt-3", "Satisfies", {}},
                        {"rt-4", "refinement", {}}};
  doc.objects = {object("o-1", "t-req", "HLR-1", 10), object("o-2", "t-req", "HLR-2", 20),
                 object("o-3", "t-head", "H-1", 30)};
  // Four relations join the same two objects and differ in type only, so what becomes of each
  // depends on the name of its type.
  for (const char* type : {"rt-1", "rt-2", "rt-3", "rt-4"}) {
    doc.relations.push_back(relation(type, "o-2", "o-1"));
  }
  doc.relations.push_back(relation("rt-3", "o-2", "o-3"));
  return doc;
}

std::vector<std::string> ids(const ImportedSource& imported) {
  std::vector<std::string> found;
  for (const Requirement& requirement : imported.requirements) {
    found.push_back(requirement.id);
  }
  return found;
}

TEST(ImportReqif, TheDefaultRefinesRelationsAreNamedSoInAnyCase) {
  const ImportedSource imported =
      import_reqif(SourceDeclaration{}, "sys.reqif", document(), "sys.reqif");
  ASSERT_EQ((std::vector<std::string>{"HLR-1", "HLR-2", "H-1"}), ids(imported));
  const Requirement& child = imported.requirements[1];
  // Three of the five relations count as refining by default, namely Is Derived From, PARENT and
  // refinement; they share a target and leave one entry. The two of type Satisfies become related.
  ASSERT_EQ(1U, child.refines.size());
  EXPECT_EQ("HLR-1", child.refines[0].id);
  // The entry carries the line of the relation, 90, and the requirement that of its object, 20.
  EXPECT_EQ(90U, child.refines[0].line);
  ASSERT_EQ(2U, child.related.size());
  EXPECT_EQ("Satisfies", child.related[0].relation);
  EXPECT_EQ("HLR-1", child.related[0].id);
  EXPECT_EQ("H-1", child.related[1].id);
  EXPECT_EQ("sys.reqif", child.file);
  EXPECT_EQ(20U, child.line);
}

TEST(ImportReqif, ASourceNamesItsObjectTypesAndRefinesRelations) {
  SourceDeclaration source;
  source.object_types = std::vector<std::string>{"Requirement"};
  source.refines_relations = std::vector<std::string>{"Satisfies"};
  source.type = "HLR";
  source.status = "approved";
  const ImportedSource imported = import_reqif(source, "sys.reqif", document(), "sys.reqif");
  ASSERT_EQ((std::vector<std::string>{"HLR-1", "HLR-2"}), ids(imported));
  const Requirement& child = imported.requirements[1];
  // Naming the relations replaces the default list: Satisfies now refines, and the three that did
  // so before become related. With the one to H-1 dropped, all five are accounted for.
  ASSERT_EQ(1U, child.refines.size());
  EXPECT_EQ("HLR-1", child.refines[0].id);
  // The relation to the heading, which is not taken, goes with it.
  EXPECT_EQ(3U, child.related.size());
  EXPECT_EQ(std::optional<std::string>("HLR"), child.type);
  ASSERT_NE(nullptr, child.attribute("status"));
  EXPECT_EQ("approved", *child.attribute("status"));
}

}  // namespace
}  // namespace tool
