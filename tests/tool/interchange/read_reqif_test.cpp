/*
 * Checks the ReqIF reader on XML built in memory, so no test here needs the interchange folder.
 * Most tests fill one of the gaps that small_file() leaves in an otherwise complete file, pass the
 * result to read_reqif and compare objects, values and the warnings as described() words them. A
 * fault in one element leaves a warning and the rest is read; a file that cannot be read as ReqIF
 * throws, and error_of() returns the message. Expected messages quote line numbers, so a line
 * added to or taken from small_file()'s text moves them.
 */
#include "tool/interchange/read_reqif.h"

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tool/interchange/reqif_reading.h"

namespace {

// The types and one object of a small file, its datatypes and definitions as real tools write
// them; `values` goes into the object's VALUES, `objects` after it (from line 22) and `more`
// after the objects (from line 24).
std::string small_file(std::string_view values, std::string_view objects = "",
                       std::string_view more = "") {
  return fmt::format(
      R"(<?xml version="1.0" encoding="UTF-8"?>
<REQ-IF xmlns="http://www.omg.org/spec/ReqIF/20110401/reqif.xsd" xmlns:xhtml="http://www.w3.org/1999/xhtml">
<CORE-CONTENT><REQ-IF-CONTENT>
<DATATYPES>
<DATATYPE-DEFINITION-XHTML IDENTIFIER="dt-xhtml" LONG-NAME="XHTML"/>
<DATATYPE-DEFINITION-DATE IDENTIFIER="dt-date" LONG-NAME="Date"/>
<DATATYPE-DEFINITION-ENUMERATION IDENTIFIER="dt-enum" LONG-NAME="ASIL"><SPECIFIED-VALUES>
<ENUM-VALUE IDENTIFIER="asil-b" LONG-NAME="B"><PROPERTIES><EMBEDDED-VALUE KEY="2" OTHER-CONTENT=""/></PROPERTIES></ENUM-VALUE>
</SPECIFIED-VALUES></DATATYPE-DEFINITION-ENUMERATION>
</DATATYPES>
<SPEC-TYPES><SPEC-RELATION-TYPE IDENTIFIER="type-link"/><SPECIFICATION-TYPE IDENTIFIER="type-doc"/>
<SPEC-OBJECT-TYPE IDENTIFIER="type-req" LONG-NAME="Requirement"><SPEC-ATTRIBUTES>
<ATTRIBUTE-DEFINITION-XHTML IDENTIFIER="def-text" LONG-NAME="ReqIF.Text"><TYPE><DATATYPE-DEFINITION-XHTML-REF>dt-xhtml</DATATYPE-DEFINITION-XHTML-REF></TYPE></ATTRIBUTE-DEFINITION-XHTML>
<ATTRIBUTE-DEFINITION-DATE IDENTIFIER="def-date" LONG-NAME="ReqIF.ForeignCreatedOn"><TYPE><DATATYPE-DEFINITION-DATE-REF>dt-date</DATATYPE-DEFINITION-DATE-REF></TYPE></ATTRIBUTE-DEFINITION-DATE>
<ATTRIBUTE-DEFINITION-ENUMERATION IDENTIFIER="def-asil" LONG-NAME="ASIL"><TYPE><DATATYPE-DEFINITION-ENUMERATION-REF>dt-enum</DATATYPE-DEFINITION-ENUMERATION-REF></TYPE></ATTRIBUTE-DEFINITION-ENUMERATION>
</SPEC-ATTRIBUTES></SPEC-OBJECT-TYPE>
</SPEC-TYPES>
<SPEC-OBJECTS>
<SPEC-OBJECT IDENTIFIER="obj-1"><TYPE><SPEC-OBJECT-TYPE-REF>type-req</SPEC-OBJECT-TYPE-REF></TYPE>
<VALUES>{}</VALUES>
</SPEC-OBJECT>
{}
</SPEC-OBJECTS>
{}
</REQ-IF-CONTENT></CORE-CONTENT></REQ-IF>
)",
      values, objects, more);
}

// Sets the attribute "def-text", whose long name is "ReqIF.Text"; the tests look the value up by
// that name. The fragment may use the prefix "xhtml" undeclared, because small_file() binds it on
// the root element.
std::string xhtml_value(std::string_view fragment) {
  return fmt::format(
      "<ATTRIBUTE-VALUE-XHTML><DEFINITION><ATTRIBUTE-DEFINITION-XHTML-REF>def-text"
      "</ATTRIBUTE-DEFINITION-XHTML-REF></DEFINITION><THE-VALUE>{}</THE-VALUE>"
      "</ATTRIBUTE-VALUE-XHTML>",
      fragment);
}

// Gives the warnings as text in the reader's order, so that comparing with an empty list proves
// there were none and a failure prints them all.
std::vector<std::string> described(const tool::ReqifDocument& document) {
  std::vector<std::string> lines;
  for (const tool::InterchangeWarning& warning : document.warnings) {
    lines.push_back(tool::describe(warning));
  }
  return lines;
}

// The message read_reqif throws for `bytes`, or "" when it throws none.
std::string error_of(std::string_view bytes) {
  // Other exception types are not caught and fail the calling test. The name passed here is what
  // the expected messages begin with.
  try {
    tool::read_reqif(bytes, "system.reqif");
  } catch (const tool::InterchangeError& error) {
    return error.what();
  }
  return "";
}

// Covers how blocks, breaks, blanks, table cells and escapes turn into characters of the plain
// text.
TEST(ReadReqif, XhtmlBecomesLinesOfPlainText) {
  struct Row {
    std::string_view fragment;
    std::string_view text;
  };

  const Row rows[] = {
      {"<xhtml:p>one</xhtml:p><xhtml:p>two</xhtml:p>", "one\ntwo"},
      {"<xhtml:div>a<xhtml:br/>b</xhtml:div>", "a\nb"},
      {"<xhtml:div>a<xhtml:br/><xhtml:br/>b<xhtml:br/></xhtml:div>", "a\n\nb"},
      {"<xhtml:div>\n   many \t  blanks\n   here  </xhtml:div>", "many blanks here"},
      {"<xhtml:div>&lt;tag&gt; &amp; &#233;&#x2264;</xhtml:div>", "<tag> & \u00e9\u2264"},
      {"<xhtml:div><xhtml:b>bold</xhtml:b> <xhtml:i>italic</xhtml:i></xhtml:div>", "bold italic"},
      {"<xhtml:div>x<xhtml:span>y</xhtml:span>z</xhtml:div>", "xyz"},
      {"<xhtml:div>list<xhtml:ul><xhtml:li>one</xhtml:li><xhtml:li>two</xhtml:li></xhtml:ul>"
       "after</xhtml:div>",
       "list\none\ntwo\nafter"},
      {"<xhtml:table><xhtml:tr><xhtml:td>a</xhtml:td><xhtml:td>b</xhtml:td></xhtml:tr>"
       "<xhtml:tr><xhtml:th>c</xhtml:th></xhtml:tr></xhtml:table>",
       "a b\nc"},
      {"<xhtml:h1>Title</xhtml:h1>text", "Title\ntext"},
      {R"(<div xmlns="http://www.w3.org/1999/xhtml">default namespace</div>)", "default namespace"},
      {"<xhtml:div><![CDATA[a <raw> b]]></xhtml:div>", "a <raw> b"},
      {"<xhtml:div> </xhtml:div>", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fragment);
    // Each fragment gets a file of its own, so one row's result cannot hide another's.
    const tool::ReqifDocument document =
        tool::read_reqif(small_file(xhtml_value(row.fragment)), "system.reqif");
    ASSERT_EQ(1U, document.objects.size());
    const tool::ReqifValue* text = document.objects[0].named("ReqIF.Text");
    // A fragment of nothing but a blank still has to give a value, with empty text, so a missing
    // value fails here.
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(row.text, text->text);
    // Plain text is made without complaint: none of these fragments may cause a warning, not even
    // the one that leaves no text.
    EXPECT_EQ(std::vector<std::string>{}, described(document));
  }
}

// The value keeps the markup beside the plain text, since the text alone has lost the tags and
// attributes.
TEST(ReadReqif, KeepsTheXhtmlFragmentForExport) {
  const tool::ReqifDocument document = tool::read_reqif(
      small_file(xhtml_value("\n  <xhtml:p class=\"x\">a &lt; b<xhtml:br/>c</xhtml:p>\n  ")),
      "system.reqif");
  // The blanks around the fragment are gone, but inside it nothing is changed: the class attribute
  // stays and &lt; is still escaped, where the plain text would hold "<".
  EXPECT_EQ("<xhtml:p class=\"x\">a &lt; b<xhtml:br/>c</xhtml:p>",
            document.objects.at(0).named("ReqIF.Text")->xhtml);
}

// Every tool's way of binding ReqIF's namespace reads the same.
TEST(ReadReqif, ReadsReqifElementsUnderAnyPrefix) {
  // The same file three times: ReqIF as the default namespace, under a prefix, and with both bound
  // at once and mixed from element to element.
  const std::string_view rows[] = {
      R"(<REQ-IF xmlns="http://www.omg.org/spec/ReqIF/20110401/reqif.xsd"><CORE-CONTENT><REQ-IF-CONTENT><SPEC-OBJECTS><SPEC-OBJECT IDENTIFIER="a"/></SPEC-OBJECTS></REQ-IF-CONTENT></CORE-CONTENT></REQ-IF>)",
      R"(<reqif:REQ-IF xmlns:reqif="http://www.omg.org/spec/ReqIF/20110401/reqif.xsd"><reqif:CORE-CONTENT><reqif:REQ-IF-CONTENT><reqif:SPEC-OBJECTS><reqif:SPEC-OBJECT IDENTIFIER="a"/></reqif:SPEC-OBJECTS></reqif:REQ-IF-CONTENT></reqif:CORE-CONTENT></reqif:REQ-IF>)",
      R"(<REQ-IF xmlns="http://www.omg.org/spec/ReqIF/20110401/reqif.xsd" xmlns:reqif="http://www.omg.org/spec/ReqIF/20110401/reqif.xsd"><CORE-CONTENT><reqif:REQ-IF-CONTENT><SPEC-OBJECTS><reqif:SPEC-OBJECT IDENTIFIER="a"/></SPEC-OBJECTS></reqif:REQ-IF-CONTENT></CORE-CONTENT></REQ-IF>)",
  };
  for (const std::string_view row : rows) {
    SCOPED_TRACE(row);
    const tool::ReqifDocument document = tool::read_reqif(row, "system.reqif");
    ASSERT_EQ(1U, document.objects.size());
    // Only the object's number and identifier are compared, as these short files give their object
    // no type.
    EXPECT_EQ("a", document.objects[0].identifier);
  }
  // An element of another namespace is no ReqIF element, whatever its local name.
  const tool::ReqifDocument other = tool::read_reqif(
      R"(<REQ-IF xmlns="http://www.omg.org/spec/ReqIF/20110401/reqif.xsd" xmlns:x="urn:other"><CORE-CONTENT><REQ-IF-CONTENT><SPEC-OBJECTS><x:SPEC-OBJECT IDENTIFIER="a"/></SPEC-OBJECTS></REQ-IF-CONTENT></CORE-CONTENT></REQ-IF>)",
      "system.reqif");
  // The surrounding elements are ReqIF's and are read as such; just the object is under
  // "urn:other", so a match on local names would find 1 here.
  EXPECT_EQ(0U, other.objects.size());
}

// What cannot be used is said, file and line and element first, and the rest is read.
TEST(ReadReqif, WarnsAboutWhatItCannotUseAndReadsTheRest) {
  // A row fills one of small_file()'s three gaps, `values`, `objects` or `more`, and leaves the
  // others empty, so the fault is the only one in the file.
  struct Row {
    std::string_view fault;
    std::string values;
    std::string objects;
    std::string more;
    std::string_view warning;
  };

  // The source, obj-1, exists in small_file(); the target, obj-9, does not, so one end alone is at
  // fault.
  const std::string relation_to_nothing =
      "<SPEC-RELATIONS><SPEC-RELATION IDENTIFIER=\"rel-1\"><TYPE><SPEC-RELATION-TYPE-REF>type-link"
      "</SPEC-RELATION-TYPE-REF></TYPE><SOURCE><SPEC-OBJECT-REF>obj-1"
      "</SPEC-OBJECT-REF></SOURCE><TARGET><SPEC-OBJECT-REF>obj-9</SPEC-OBJECT-REF></TARGET>"
      "</SPEC-RELATION></SPEC-RELATIONS>";
  const Row rows[] = {
      {"a date in a wrong form",
       "<ATTRIBUTE-VALUE-DATE THE-VALUE=\"21.05.2010\"><DEFINITION><ATTRIBUTE-DEFINITION-DATE-REF>"
       "def-date</ATTRIBUTE-DEFINITION-DATE-REF></DEFINITION></ATTRIBUTE-VALUE-DATE>",
       "", "",
       "system.reqif:20: \"obj-1\": the date \"21.05.2010\" is not of the form "
       "2012-04-07T01:51:37.112+02:00"},
      {"a definition the file lacks",
       "<ATTRIBUTE-VALUE-STRING THE-VALUE=\"x\"><DEFINITION><ATTRIBUTE-DEFINITION-STRING-REF>"
       "def-gone</ATTRIBUTE-DEFINITION-STRING-REF></DEFINITION></ATTRIBUTE-VALUE-STRING>",
       "", "", "system.reqif:20: \"obj-1\": no attribute definition is identified as \"def-gone\""},
      {"an enumeration value the file lacks",
       "<ATTRIBUTE-VALUE-ENUMERATION><DEFINITION><ATTRIBUTE-DEFINITION-ENUMERATION-REF>def-asil"
       "</ATTRIBUTE-DEFINITION-ENUMERATION-REF></DEFINITION><VALUES>\n<ENUM-VALUE-REF>asil-x"
       "</ENUM-VALUE-REF></VALUES></ATTRIBUTE-VALUE-ENUMERATION>",
       "", "", "system.reqif:21: \"obj-1\": no enumeration value is identified as \"asil-x\""},
      {"an unknown kind of value", "<ATTRIBUTE-VALUE-COLOUR THE-VALUE=\"red\"/>", "", "",
       "system.reqif:20: \"obj-1\": unknown attribute value \"ATTRIBUTE-VALUE-COLOUR\""},
      {"a relation to nothing", "", "", relation_to_nothing,
       "system.reqif:24: \"rel-1\": no spec-object is identified as \"obj-9\""},
      {"a tree node that shows nothing", "", "",
       "<SPECIFICATIONS><SPECIFICATION IDENTIFIER=\"spec-1\"><TYPE><SPECIFICATION-TYPE-REF>type-doc"
       "</SPECIFICATION-TYPE-REF></TYPE><CHILDREN>\n<SPEC-HIERARCHY "
       "IDENTIFIER=\"node-1\"><OBJECT><SPEC-OBJECT-REF>obj-9</SPEC-OBJECT-REF></OBJECT>"
       "</SPEC-HIERARCHY></CHILDREN></SPECIFICATION></SPECIFICATIONS>",
       "system.reqif:25: \"node-1\": no spec-object is identified as \"obj-9\""},
      {"an object without identifier", "",
       "<SPEC-OBJECT><TYPE><SPEC-OBJECT-TYPE-REF>type-req</SPEC-OBJECT-TYPE-REF></TYPE>"
       "</SPEC-OBJECT>",
       "", "system.reqif:22: <SPEC-OBJECT> has no IDENTIFIER"},
      {"two objects of one identifier", "",
       "<SPEC-OBJECT IDENTIFIER=\"obj-1\"><TYPE><SPEC-OBJECT-TYPE-REF>type-req"
       "</SPEC-OBJECT-TYPE-REF></TYPE></SPEC-OBJECT>",
       "",
       "system.reqif:22: \"obj-1\": a second spec-object has this identifier; references lead to "
       "the first"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    const tool::ReqifDocument document =
        tool::read_reqif(small_file(row.values, row.objects, row.more), "system.reqif");
    // The whole list is compared, so one fault must give exactly one warning and no others that
    // follow from it.
    EXPECT_EQ(std::vector<std::string>{std::string(row.warning)}, described(document));
    // The object ahead of or around the fault is still there. With two objects of one identifier
    // it is the first that references lead to.
    EXPECT_EQ("obj-1", document.objects.at(0).identifier);
  }
}

// These faults lie in parts that small_file() has fixed, the datatypes, definitions and root
// element, so each row brings a whole file.
TEST(ReadReqif, WarnsAboutUnknownDatatypesAndNamespaces) {
  struct Row {
    std::string_view fault;
    std::string_view file;
    std::string_view warning;
  };

  const Row rows[] = {
      {"an unknown datatype",
       "<REQ-IF xmlns=\"http://www.omg.org/spec/ReqIF/20110401/reqif.xsd\"><CORE-CONTENT>"
       "<REQ-IF-CONTENT><DATATYPES>\n<DATATYPE-DEFINITION-COLOUR IDENTIFIER=\"dt-1\"/>"
       "</DATATYPES></REQ-IF-CONTENT></CORE-CONTENT></REQ-IF>",
       "system.reqif:2: \"dt-1\": unknown datatype \"DATATYPE-DEFINITION-COLOUR\"; its attributes "
       "are read as strings"},
      {"a definition of a datatype the file lacks",
       "<REQ-IF xmlns=\"http://www.omg.org/spec/ReqIF/20110401/reqif.xsd\"><CORE-CONTENT>"
       "<REQ-IF-CONTENT><SPEC-TYPES><SPEC-OBJECT-TYPE IDENTIFIER=\"t\"><SPEC-ATTRIBUTES>\n"
       "<ATTRIBUTE-DEFINITION-STRING IDENTIFIER=\"d\"><TYPE><DATATYPE-DEFINITION-STRING-REF>gone"
       "</DATATYPE-DEFINITION-STRING-REF></TYPE></ATTRIBUTE-DEFINITION-STRING></SPEC-ATTRIBUTES>"
       "</SPEC-OBJECT-TYPE></SPEC-TYPES></REQ-IF-CONTENT></CORE-CONTENT></REQ-IF>",
       "system.reqif:2: \"d\": no datatype is identified as \"gone\""},
      {"no namespace", "<REQ-IF/>",
       "system.reqif:1: no namespace is declared; read as ReqIF 1.2 "
       "(\"http://www.omg.org/spec/ReqIF/20110401/reqif.xsd\")"},
      {"another namespace", "<REQ-IF xmlns=\"urn:mine\"/>",
       "system.reqif:1: the namespace \"urn:mine\" is not ReqIF's "
       "(\"http://www.omg.org/spec/ReqIF/20110401/reqif.xsd\"); read as ReqIF 1.2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    // The document is a temporary that lives until this expression ends; described() returns
    // strings of its own, so nothing refers to it afterwards.
    EXPECT_EQ(std::vector<std::string>{std::string(row.warning)},
              described(tool::read_reqif(row.file, "system.reqif")));
  }
}

// Calls the check itself, without a file around it, to pin down which texts count as a date.
TEST(ReadReqif, TellsDatesOfTheSchemasForm) {
  struct Row {
    std::string_view text;
    bool date;
  };

  // Date and time must both be there, joined by "T". The fraction of a second and the zone may be
  // left out, but a point needs digits after it and an offset needs its colon: "+02:00" passes,
  // "+0200" does not. The whole text must match, so "Zjunk" fails although it begins well.
  constexpr Row kRows[] = {
      {"2012-04-07T01:51:37.112+02:00", true},
      {"2010-05-21T00:00:00", true},
      {"2021-01-22T12:56:38.364Z", true},
      {"2005-05-23T12:00:00-05:30", true},
      {"2010-05-21", false},
      {"21.05.2010", false},
      {"2010-05-21 00:00:00", false},
      {"2010-05-21T00:00:00.", false},
      {"2010-05-21T00:00:00+0200", false},
      {"2010-05-21T00:00:00Zjunk", false},
      {"aaa", false},
      {"", false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.date, tool::is_date_time(row.text));
  }
}

// Here nothing is read at all: each input has to end in an InterchangeError instead of a document
// with warnings.
TEST(ReadReqif, RefusesWhatIsNoReqifFile) {
  struct Row {
    std::string_view fault;
    std::string_view bytes;
    std::string_view error;
  };

  const Row rows[] = {
      {"not XML", "{\"json\": true}", "system.reqif:1: invalid XML: No document element found"},
      {"cut short", "<REQ-IF>\n<CORE-CONTENT>",
       "system.reqif:2: invalid XML: Start-end tags mismatch"},
      {"empty", "", "system.reqif:1: invalid XML: No document element found"},
      {"a billion laughs",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
       " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
       " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
       "<REQ-IF>&lol3;</REQ-IF>",
       "system.reqif:2: a DOCTYPE is not read: ReqIF declares no DTD, and a DTD's entities could "
       "expand without bound"},
      {"an external entity",
       "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><REQ-IF>&x;</REQ-IF>",
       "system.reqif:1: a DOCTYPE is not read: ReqIF declares no DTD, and a DTD's entities could "
       "expand without bound"},
      {"another root", "<?xml version=\"1.0\"?>\n<testsuites/>",
       "system.reqif:2: the root element is <testsuites>, not the <REQ-IF> of a ReqIF file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    // No row expects an empty message, so an input that is read without an exception fails here
    // too.
    EXPECT_EQ(row.error, error_of(row.bytes));
  }
}

// A hundred thousand levels of SPEC-HIERARCHY, and as many of XHTML in a value: read without
// recursion, and the document they were parsed into let go without recursion either.
TEST(ReadReqif, ReadsTreesOfAnyDepthWithoutRecursion) {
  // Deep enough that one call per level would be likely to exhaust a usual stack, which would end
  // the test program instead of failing one assertion.
  constexpr std::size_t kDepth = 100'000;
  std::string nested;
  for (std::size_t level = 0; level < kDepth; ++level) {
    // The number makes each node's identifier unique, from n0 to n99999. All of them show obj-1,
    // which small_file() defines, so no reference is left open.
    nested += fmt::format(
        "<SPEC-HIERARCHY IDENTIFIER=\"n{}\"><OBJECT><SPEC-OBJECT-REF>obj-1"
        "</SPEC-OBJECT-REF></OBJECT><CHILDREN>",
        level);
  }
  for (std::size_t level = 0; level < kDepth; ++level) {
    // Closes in the reverse order of opening: a level's CHILDREN lies inside its SPEC-HIERARCHY.
    nested += "</CHILDREN></SPEC-HIERARCHY>";
  }
  std::string divs;
  for (std::size_t level = 0; level < kDepth; ++level) {
    divs += "<xhtml:div>";
  }
  // The only text sits in the innermost div, so the reader has to go all the way down to find it
  // and all the way back up.
  divs += "deep";
  for (std::size_t level = 0; level < kDepth; ++level) {
    divs += "</xhtml:div>";
  }
  // Both deep trees go into one file, the divs as obj-1's value and the hierarchy as a
  // specification after the objects. The joined strings are temporaries that small_file() views;
  // they last until this statement ends.
  const tool::ReqifDocument document = tool::read_reqif(
      small_file(xhtml_value(divs), "",
                 "<SPECIFICATIONS><SPECIFICATION IDENTIFIER=\"s\"><TYPE><SPECIFICATION-TYPE-REF>"
                 "type-doc</SPECIFICATION-TYPE-REF></TYPE><CHILDREN>" +
                     nested + "</CHILDREN></SPECIFICATION></SPECIFICATIONS>"),
      "system.reqif");
  ASSERT_EQ(1U, document.specifications.size());
  const auto& nodes = document.specifications[0].nodes;
  // The tree is kept as a flat list, parents before their children, so its size is the number of
  // levels. Stopping here when it differs keeps back() below from being called on an empty list.
  ASSERT_EQ(kDepth, nodes.size());
  EXPECT_EQ("n99999", nodes.back().identifier);
  // Depth counts from 0 at the top, so the last of 100,000 nested nodes is at 99,999.
  EXPECT_EQ(kDepth - 1, nodes.back().depth);
  // The parent is an index into the same list. In a single chain the node at index i has its
  // parent at i - 1, which gives 99,998 for the last one.
  EXPECT_EQ(kDepth - 2, nodes.back().parent);
  // The 100,000 blocks around the word hold no text of their own and add no empty lines.
  EXPECT_EQ("deep", document.objects.at(0).named("ReqIF.Text")->text);
  EXPECT_EQ(std::vector<std::string>{}, described(document));
}

}  // namespace
