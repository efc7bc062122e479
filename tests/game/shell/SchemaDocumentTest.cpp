// SchemaDocument: the merge of the schema files, white space kept, and the failures that end start-up.
#include "game/shell/SchemaDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/platform/Stopwatch.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/LogCapture.h"

using testsupport::LogCapture;

namespace {

// Four small data files go into a scratch folder that also serves as the current folder, and one
// SchemaDocument loads and merges them there. A test starts from the complete set of WriteAll and
// may rename, replace or remove a file before it calls Load. What comes back is judged by walking
// the merged tree, or, after a failure, by the captured log line together with the text meant for
// the player.
class SchemaDocumentTest : public testing::Test {
 protected:
  SchemaDocumentTest() : current(folder.Path()) {}

  void Write(const std::string& name, const std::string& xml) {
    filetest::WriteFile(folder.Path() / name, filetest::TextBytes(xml));
  }
  // The files overlap on purpose: configs stands in both schema.xml and gui.xml, credits in both
  // gui.xml and terrain.xml, and the other elements occur once. A single load therefore shows
  // children being joined as well as whole elements being added. The failure test calls this again
  // for each case, to undo the damage of the case before.
  void WriteAll() {
    Write("schema.xml", R"(<?xml version="1.0"?>
<configs><config Resolution="800 600"/></configs>
<sounds><group Name="UnitFire" Num="3"/></sounds>
<text>two  blanks
and a line</text>)");
    Write("gui.xml", R"(<?xml version="1.0"?>
<!-- dropped -->
<configs Extra="dropped">
  <!-- dropped too --> loose text
  <config Resolution="640 480"/>
  <config Resolution="1024 768"><font Name="f16"/></config>
</configs>
<credits><line Name="1"/></credits>)");
    Write("terrain.xml", R"(<credits><line Name="2"/></credits><terrainlayout Name="islands"/>)");
    Write("terrainobjects.xml", R"(<terrainobjects><object Name="tree"/></terrainobjects>)");
  }

  // A node that is no element is listed as "#other", so a comment or loose text carried over by
  // the merge would show up in the comparison.
  static std::vector<std::string> Names(const TiXmlNode* parent) {
    std::vector<std::string> names;
    for (const TiXmlNode* child = parent->FirstChild(); child; child = child->NextSibling()) {
      names.push_back(child->ToElement() ? child->Value() : "#other");
    }
    return names;
  }

  filetest::ScratchFolder folder;
  // Built from the path of the folder, so it has to be declared after it; it is then also
  // destroyed before it.
  filetest::CurrentFolder current;
  SchemaDocument schema;
};

TEST_F(SchemaDocumentTest, MergedFilesJoinTheSchemaElementByElement) {
  WriteAll();
  LogCapture log;
  Stopwatch section;
  ASSERT_EQ(schema.Load(&section), S_OK);
  EXPECT_TRUE(LogCapture::StartsWith("Loaded schema in "));

  std::vector<std::string> topLevel;
  for (const TiXmlElement* e = schema.Document().FirstChildElement(); e; e = e->NextSiblingElement())
    topLevel.push_back(e->Value());
  EXPECT_EQ(topLevel,
            (std::vector<std::string>{"configs", "sounds", "text", "credits", "terrainlayout", "terrainobjects"}));

  // The configs of gui.xml become the last children of the schema's configs; their comment, text and
  // attribute stay behind.
  TiXmlElement* configs = schema.FindTopLevel("configs");
  ASSERT_NE(configs, nullptr);
  EXPECT_EQ(Names(configs), (std::vector<std::string>{"config", "config", "config"}));
  EXPECT_STREQ(configs->LastChild()->ToElement()->Attribute("Resolution"), "1024 768");
  EXPECT_NE(configs->LastChild()->FirstChildElement("font"), nullptr);
  EXPECT_EQ(configs->Attribute("Extra"), nullptr);
  // An element added by one file receives the children of a later one.
  EXPECT_EQ(Names(schema.FindTopLevel("credits")), (std::vector<std::string>{"line", "line"}));
  // Text keeps its blanks and line breaks.
  EXPECT_STREQ(schema.FindTopLevel("text")->GetText(), "two  blanks\nand a line");
}

TEST_F(SchemaDocumentTest, NamesAreFoundInAnyLetterCaseOnDisk) {
  WriteAll();
  // The lower-case name is gone after this, so on a file system that tells letter case apart the
  // load has to search for the file.
  std::filesystem::rename(folder.Path() / "gui.xml", folder.Path() / "GUI.XML");
  EXPECT_EQ(schema.Load(), S_OK);
  EXPECT_NE(schema.FindTopLevel("credits"), nullptr);
}

TEST_F(SchemaDocumentTest, AMissingOrBrokenFileFailsWithItsLine) {
  // A null replacement removes the file, unless the expected line contains "nested" or
  // "attributes"; those two words select the generated texts below. The lines ending in "(" are
  // only beginnings, since the parser's own reason follows.
  struct Case {
    const char* file;
    const char* replacement;  // null: removed
    const char* line;
  } cases[] = {
      {"schema.xml", nullptr, "FAILED to load schema.xml: it is missing\n"},
      {"schema.xml", "<configs>", "FAILED to load schema.xml: not readable XML ("},
      {"gui.xml", "<configs><config></configs>", "FAILED to merge gui.xml: not readable XML ("},
      {"terrain.xml", nullptr, "FAILED to merge terrain.xml: it is missing\n"},
      {"terrainobjects.xml", "", "FAILED to merge terrainobjects.xml: not readable XML ("},
      // Nested past the parser's stack or crowded past its patience, a data file is refused before parsing.
      {"schema.xml", nullptr, "FAILED to load schema.xml: nested deeper than 64 elements\n"},
      {"gui.xml", nullptr, "FAILED to merge gui.xml: an element has more than 256 attributes\n"},
  };
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string crowded = "<configs";
  // The names count up from a0, so the element has no repeated attribute that could be refused
  // instead of their number.
  for (int i = 0; i < 80000; ++i) crowded += " a" + std::to_string(i) + "=\"\"";
  crowded += "/>";
  for (const Case& c : cases) {
    WriteAll();
    const std::string line = c.line;
    if (c.replacement) {
      Write(c.file, c.replacement);
    } else if (line.find("nested") != std::string::npos) {
      Write(c.file, deep.c_str());
    } else if (line.find("attributes") != std::string::npos) {
      Write(c.file, crowded.c_str());
    } else {
      std::filesystem::remove(folder.Path() / c.file);
    }
    LogCapture log;
    // One schema object serves all cases, so a failed load must replace the failure text left by
    // the previous one.
    EXPECT_EQ(schema.Load(), E_FAIL) << c.file;
    EXPECT_TRUE(LogCapture::StartsWith(c.line)) << c.file << "\n" << LogCapture::Text();
    // The player's message names the file and the reason.
    const std::string message = schema.FailureText().Text() ? schema.FailureText().Text() : "";
    EXPECT_NE(message.find(std::string("The data file ") + c.file), std::string::npos) << message;
    // Ten characters after the first ": " are compared, for instance "it is miss" from the line
    // about a missing file.
    EXPECT_NE(message.find(line.substr(line.find(": ") + 2, 10)), std::string::npos) << message;
  }
}

}  // namespace
