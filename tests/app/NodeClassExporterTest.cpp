// The node class exporter and the "dbdef" export around it: a golden class
// file for a node with every expressible kind (and some that are left out),
// the names an export derives, and its failures.

#include "../foundation/ExternalTool.h"
#include "app/NodeClassExporter.h"
#include "app/NodeDefinitionExport.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/FileDevice.h"
#include "foundation/Runtime.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace vost;
using namespace vost::test;

namespace {

// Appends every message to one string, so a test can compare the whole output, order included, and
// an empty string proves that nothing was printed.
class CRecordingLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[512];
    VSNPrintf(buffer, sizeof(buffer), format, args);
    m_sText += buffer;
  }
  std::string m_sText;
};

// Reads in binary mode so that "\r\n" and "\n" stay distinct in comparisons. A file that can't be
// opened gives an empty string, not an error, so callers that need the file must check for that.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the new child, so that a path is built by passing each result on as the next parent.
CDBNodePtr AddNode(const CDBNodePtr& parent, const char* name) {
  CDBNodePtr child(new CDBNode());
  child.GetNode()->SetName(name);
  parent.GetNode()->AttachChild(child);
  return child;
}

/// A database with "/game.weapon" (parameters of every kind the exporter
/// knows, mixed with kinds it leaves out) and an empty "/game.ui"; exports go
/// to a writable device over a scratch folder.
struct SExportFixture {
  // Must stay declared before the output device, whose initializer takes this folder's path.
  ScratchDir dir;
  CFileDevice output{nullptr, dir.GetPath().c_str()};
  CDBManager db;
  CDBNodePtr weapon;
  CRecordingLog log;

  SExportFixture() {
    output.SetRootKind(CFileDevice::kRootDocuments);
    CDBNodePtr game = AddNode(db.GetRoot(), "game");
    AddNode(game, "ui");
    weapon = AddNode(game, "weapon");
    // The quotes and the backslash would end or alter a C++ string literal if they were copied
    // into the generated source as they stand.
    weapon->SetString("label", "Blaster \"Mk2\" C:\\x");
    weapon->SetStringW("title", u"Laser Mk2");
    weapon->SetI64("seed", -5);
    weapon->SetReal("damage", 0.5f);
    weapon->SetVec2("offset", Vec2{1.5f, -2.0f});
    weapon->SetVec3("muzzle", Vec3{0.0f, 1.25f, -3.5f});
    weapon->SetRect("bounds", Rect{});
    weapon->SetBool("automatic", true);
    weapon->SetBool("visible", false);
    weapon->SetI32("ammo", -1);
    // Same bits as the -1 of "ammo", so the pair shows whether signed and unsigned values are told
    // apart.
    weapon->SetUI32("flags", 0xFFFFFFFFu);
    // Inserting at Count() appends the entry, which keeps the parameters in the order written
    // here.
    weapon->InsertValue(weapon->Count(),
                        SMetaEntry{String("scale"), TSmartPtr<CVariant>(new CVariantR32(2.0f, nullptr))});
    weapon->SetColor4("tint", Color4{0.5f, 1.0f, 0.25f, 0.125f});
    weapon->SetReal("maximum_reload_duration", 0.1f);  // 23 characters: no room left after the comma
  }

  std::string Read(const char* name) const { return ReadFile(dir.GetPath() / name); }
};

}  // namespace

TEST(NodeClassExporterTest, WeaponNodeMatchesTheGoldenClassFile) {
  SExportFixture f;
  EXPECT_TRUE(ExportNodeDefinition(f.db.GetRoot(), "/game.weapon", "", &f.output, &f.log));
  EXPECT_EQ(f.log.m_sText, "");
  const std::string golden = ReadFile(VOST_TEST_DATA_DIR "/DBNODE_weapon.txt");
  // Without this check a missing golden file would read as empty and match an export that wrote
  // nothing.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(f.Read("DBNODE_weapon.txt"), golden);
}

TEST(NodeClassExporterTest, NodeWithoutParametersGivesEmptyMemberListAndConstructor) {
  SExportFixture f;
  // The filler is longer than the expected text, so leftovers would show at the end. The stream is
  // a temporary and closes with this statement, before the export opens the file.
  std::ofstream(f.dir.GetPath() / "DBNODE_ui.txt") << std::string(1000, 'x');  // emptied, not overwritten
  // Relative from the root, and a class name of the caller's.
  EXPECT_TRUE(ExportNodeDefinition(f.db.GetRoot(), "game.ui", "MyUi", &f.output, &f.log));
  EXPECT_EQ(f.log.m_sText, "");
  // Line ends are compared byte for byte and are mixed on purpose of the format: "\r\n" in most
  // places, bare "\n" in others.
  EXPECT_EQ(f.Read("DBNODE_ui.txt"),
            "class MyUi : public CDBNode\r\n{\r\npublic:\r\n"
            "\tDBNODE_DECLARE( MyUi, CDBNode );\r\n"
            "\tCDBNodePtr Allocate() const { return new MyUi(); }\r\n"
            "\tMyUi();\n\r\n"
            "\t// parameters\r\n"
            "};\r\n\n\n"
            "DBNODE_IMPLEMENT( MyUi, SERIALIZE_ID(\"ui\"), \"dbdef_ui\" );\r\n\n"
            "MyUi::MyUi()\r\n{\r\n}\r\n");
}

TEST(NodeClassExporterTest, NamesComeFromTheNodeName) {
  // An empty or null class name falls back to "CDB_" plus the node name. The serial id is cut to
  // four characters, "weapon" to "weap", while "ui" stays as it is. A caller's class name changes
  // neither file nor kind name: "MyUi" still goes to DBNODE_ui.txt.
  const struct {
    const char* name;
    const char* className;
    const char* file;
    const char* expectedClass;
    const char* serial;
    const char* kind;
  } cases[] = {
      {"weapon", "", "DBNODE_weapon.txt", "CDB_weapon", "weap", "dbdef_weapon"},
      {"ui", "MyUi", "DBNODE_ui.txt", "MyUi", "ui", "dbdef_ui"},
      {"abcd", nullptr, "DBNODE_abcd.txt", "CDB_abcd", "abcd", "dbdef_abcd"},
      {"", "", "DBNODE_.txt", "CDB_", "", "dbdef_"},
  };
  for (const auto& c : cases) {
    const SNodeDefinitionNames names = MakeNodeDefinitionNames(String(c.name), c.className);
    EXPECT_STREQ(names.m_sFileName.GetCStr(), c.file);
    EXPECT_STREQ(names.m_sClassName.GetCStr(), c.expectedClass);
    EXPECT_STREQ(names.m_sSerialId.GetCStr(), c.serial);
    EXPECT_STREQ(names.m_sKindName.GetCStr(), c.kind);
  }
}

TEST(NodeClassExporterTest, FailuresArePrintedAndWriteNothing) {
  SExportFixture f;
  for (const char* url : {"/no.such.node", ""}) {
    f.log.m_sText.clear();
    EXPECT_FALSE(ExportNodeDefinition(f.db.GetRoot(), url, "", &f.output, &f.log));
    EXPECT_EQ(f.log.m_sText, "Failed to export db-node, invalid url.\r\n") << url;
  }
  // The url is checked before a file is created, so not even an empty one remains.
  EXPECT_TRUE(std::filesystem::is_empty(f.dir.GetPath()));

  f.log.m_sText.clear();
  f.output.SetRootKind(CFileDevice::kRootResource);  // the read-only data tree
  EXPECT_FALSE(ExportNodeDefinition(f.db.GetRoot(), "/game.ui", "", &f.output, &f.log));
  // A null device is reported like a failed creation. The log isn't cleared between the two calls,
  // hence the doubled message below.
  EXPECT_FALSE(ExportNodeDefinition(f.db.GetRoot(), "/game.ui", "MyUi", nullptr, &f.log));
  EXPECT_EQ(f.log.m_sText, "Failed to create file 'DBNODE_ui.txt'.\r\nFailed to create file 'DBNODE_ui.txt'.\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(f.dir.GetPath()));
}
