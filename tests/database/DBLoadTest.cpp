// Loading database files through a disk device: compiled files (plain and
// compressed), merging into a target, the choice of the text path by name, and
// LoadDatabase's order of tries.

#include "../foundation/ExternalTool.h"
#include "DBFixtures.h"
#include "database/DBManager.h"
#include "files/FileDevice.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

std::string Str(const String& s) { return s.GetCStr(); }

std::vector<std::string> ChildNames(const CDBNodePtr& node) {
  std::vector<std::string> names;
  for (u32 i = 0; i < node.GetChildCount(); ++i) names.push_back(Str(node.GetChild(i).GetName()));
  return names;
}

/// A database reading from a scratch data folder, and a writer that puts
/// object files into that folder.
struct SDataFolder {
  ScratchDir dir;
  CFileDevice device{dir.GetPath().c_str(), nullptr};
  CFileDevice writer{nullptr, dir.GetPath().c_str()};
  CDBManager db;

  SDataFolder() {
    writer.SetRootKind(CFileDevice::kRootDocuments);
    db.SetFileSystem(&device);
  }

  /// Writes `node` as the object file `name` (compressed when it contains
  /// ".qvc"), making the folders on the way.
  void Put(const std::string& name, const CDBNodePtr& node) {
    std::filesystem::create_directories((dir.GetPath() / name).parent_path());
    TSmartPtr<IFile> file = writer.DeviceOpenDBWrite(name.c_str());
    ASSERT_TRUE(file);
    ASSERT_TRUE(db.WriteNode(file->GetStream(), node));
  }

  /// A file whose root carries "from" = `from`.
  void PutMarked(const std::string& name, const char* from) {
    CDBNodePtr node(new CDBNode());
    node->SetString("from", from);
    Put(name, node);
  }

  void PutBytes(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((dir.GetPath() / name).parent_path());
    std::ofstream(dir.GetPath() / name, std::ios::binary) << bytes;
  }

  std::string From() { return Str(db.GetRoot()->GetString("from", String("none"))); }
};

}  // namespace

TEST(DBLoadTest, LoadDatabasePrefersCompressedThenPlainAndNeverTheBareFolderName) {
  {
    SDataFolder f;
    f.PutMarked("data/db.qvc", "qvc");
    f.PutMarked("data/db.qvb", "qvb");
    EXPECT_TRUE(f.db.LoadDatabase("data/db"));
    EXPECT_EQ(f.From(), "qvc");
  }
  {
    SDataFolder f;
    f.PutMarked("data/db.qvb", "qvb");
    EXPECT_TRUE(f.db.LoadDatabase("data/db"));
    EXPECT_EQ(f.From(), "qvb");
  }
  {
    // A name without "." is never tried as a file itself; one with a "." is,
    // after both endings.
    SDataFolder f;
    f.PutMarked("solo", "solo");
    f.PutMarked("solo.bin", "solo.bin");
    EXPECT_FALSE(f.db.LoadDatabase("solo"));
    EXPECT_EQ(f.From(), "none");
    EXPECT_TRUE(f.db.LoadDatabase("solo.bin"));
    EXPECT_EQ(f.From(), "solo.bin");
  }
  {
    // A compressed name holding plain bytes, and plain bytes of another
    // format, do not load; the next try still runs.
    SDataFolder f;
    f.PutBytes("data/db.qvc", "not compressed");
    f.PutMarked("data/db.qvb", "qvb");
    EXPECT_TRUE(f.db.LoadDatabase("data/db"));
    EXPECT_EQ(f.From(), "qvb");
    f.PutBytes("data/other.qvb", std::string(64, '\x5E'));
    EXPECT_FALSE(f.db.LoadDatabase("data/other"));
  }
}

TEST(DBLoadTest, LoadDatabaseTakesTheTextPathWhenTheFolderHasSources) {
  // With "*.hxx" sources in the folder the compiled file is not read: a built
  // data folder must not hold any.
  SDataFolder f;
  f.PutBytes("data/db/a.hxx", "");
  f.PutMarked("data/db.qvb", "qvb");
  EXPECT_TRUE(f.db.LoadDatabase("data/db"));
  EXPECT_EQ(f.From(), "none");

  // A pattern that finds nothing falls back to compiled files named after it.
  f.PutMarked("data/db/fx*.hxx.qvb", "pattern");
  EXPECT_TRUE(f.db.LoadDatabase("data\\db\\fx*.hxx"));
  EXPECT_EQ(f.From(), "pattern");
}

TEST(DBLoadTest, LoadFileMergesACompiledFileIntoTheTarget) {
  SDataFolder f;
  CDBNodePtr target = AddChild(f.db.GetRoot(), "level");
  target->SetI32("a", 1);
  target->SetI32("b", 2);
  AddChild(target, "keep");
  AddChild(target, "gone");
  AddChild(target, "both")->SetI32("p", 1);

  CDBNodePtr file(new CDBNode());
  file->SetI32("a", 10);
  AddChild(file, "both")->SetI32("q", 2);
  AddChild(file, "~gone");
  AddChild(file, "new");
  f.Put("m.qvc", file);

  EXPECT_TRUE(f.db.LoadFile("m.qvc", target));
  EXPECT_EQ(target->GetInt("a", 0), 10);
  EXPECT_EQ(target->GetInt("b", 0), 2);
  EXPECT_EQ(ChildNames(target), (std::vector<std::string>{"keep", "both", "new"}));
  EXPECT_EQ(target.GetChild(1)->GetInt("p", 0), 1);
  EXPECT_EQ(target.GetChild(1)->GetInt("q", 0), 2);
  EXPECT_EQ(target.GetChild(2).GetDatabase(), &f.db);

  // Load merges into the root.
  EXPECT_TRUE(f.db.Load("m.qvc"));
  EXPECT_EQ(f.db.GetRoot()->GetInt("a", 0), 10);
  EXPECT_EQ(ChildNames(f.db.GetRoot()), (std::vector<std::string>{"level", "both", "new"}));
}

TEST(DBLoadTest, LoadFileRefusesWhatIsNoNodeFile) {
  SDataFolder f;
  f.PutMarked("ok.qvb", "ok");
  CMemoryStream valueFile;
  TSmartPtr<CVariantI32> value(new CVariantI32());
  CObjectStream::WriteRoot(&f.db.GetRegistry(), value.Get(), &valueFile);
  const Bytes valueBytes = Contents(valueFile);
  f.PutBytes("value.qvb", std::string(valueBytes.begin(), valueBytes.end()));
  f.PutBytes("junk.qvb", "junk");

  for (const char* name : {"missing.qvb", "value.qvb", "junk.qvb"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(f.db.LoadBinary(name));
    EXPECT_FALSE(f.db.Load(name));
  }
  EXPECT_FALSE(f.db.LoadBinary(nullptr));
  EXPECT_FALSE(f.db.LoadFile("ok.qvb", CDBNodePtr()));
  EXPECT_FALSE(f.db.LoadFile("ok.qvb", CDBNodePtr(new CMetaData())));
  EXPECT_EQ(f.From(), "none");

  // Without a file system nothing loads.
  f.db.SetFileSystem(nullptr);
  EXPECT_FALSE(f.db.Load("ok.qvb"));
  EXPECT_FALSE(f.db.LoadDatabase("ok"));
}

TEST(DBLoadTest, LoadFileChoosesTheTextPathByTheNamesEnding) {
  // No file exists: the text path answers true whatever happens, the object
  // file path false.
  struct Case {
    const char* name;
    bool text;
  };
  const Case cases[] = {
      {"data/db/a.hxx", true}, {"A.HXX", true}, {"x.Inl", true},      {".hxx", true},
      {"a.hx", false},         {"hxx", false},  {"a.hxx.qvb", false},
  };
  SDataFolder f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.db.LoadFile(c.name, f.db.GetRoot()), c.text);
  }
}

TEST(DBLoadTest, AFileCutShortInsideItsLastChildStillGivesTheChildrenBefore) {
  // The file is taken into memory before it is read: what came before the
  // cut is read as it would be from the file itself.
  for (const char* name : {"cut.qvb", "cut.qvc"}) {
    SCOPED_TRACE(name);
    SDataFolder f;
    CDBNodePtr file(new CDBNode());
    AddChild(file, "a")->SetI32("x", 1);
    AddChild(file, "b")->SetI32("x", 2);
    const CDBNodePtr last = AddChild(file, "c");
    for (int i = 0; i < 400; ++i) last->SetString(("p" + std::to_string(i)).c_str(), "a text that takes room");
    f.Put(name, file);
    std::ifstream in(f.dir.GetPath() / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    f.PutBytes(name, bytes.substr(0, bytes.size() / 2));

    const TSmartPtr<CDBNode> loaded = f.db.LoadBinary(name);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ChildNames(CDBNodePtr(loaded)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(CDBNodePtr(loaded).GetChild(1)->GetInt("x", 0), 2);
  }
}

TEST(DBLoadTest, AChainDeeperThanTheReadLimitFailsTheWholeFile) {
  // 300 levels: the read stops at 256, and a file that loaded would show
  // "BEFORE" and a cut chain, with "AFTER" silently gone.
  for (const u32 depth : {200u, 300u}) {
    SCOPED_TRACE(depth);
    SDataFolder f;
    const Bytes bytes = Cat({DatabaseHeader(), DeepChainRoot(depth)});
    f.PutBytes("deep.qvb", std::string(bytes.begin(), bytes.end()));
    const TSmartPtr<CDBNode> loaded = f.db.LoadBinary("deep.qvb");
    EXPECT_EQ(loaded.Get() != nullptr, depth == 200u);
    EXPECT_EQ(f.db.Load("deep.qvb"), depth == 200u);
    EXPECT_EQ(f.db.GetRoot().GetChildCount(), depth == 200u ? 3u : 0u);
    EXPECT_EQ(CDBNode::ms_iRecursionCounter, 0);
  }
}
