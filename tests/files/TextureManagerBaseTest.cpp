// The texture manager's path part: search paths, their resolution against the
// folders of the resource files being loaded, the file search, and the
// load-time state that resource nodes set.

#include "FileTestSupport.h"
#include "files/FileDevice.h"
#include "files/ResourceList.h"
#include "files/TextureManagerBase.h"
#include "foundation/RefObject.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

using test::ScratchDir;
using test::WriteFile;

// Turns success and path into one string for the tables of cases. The output starts as "junk", so
// a call that reports success without writing a path would show up in the comparison.
std::string Resolve(const CTextureManagerBase& manager, u32 index, bool* ok = nullptr) {
  String out("junk");
  const bool resolved = manager.ResolveSearchPath(index, out);
  if (ok) *ok = resolved;
  return resolved ? out.GetCStr() : "<fails>";
}

TEST(TextureManagerBase, SearchPathsAreNormalisedAndKeptOnce) {
  CTextureManagerBase manager(0);
  EXPECT_FALSE(manager.HasSearchPaths());
  manager.AddSearchPath("textures");
  manager.AddSearchPath("textures\\");
  manager.AddSearchPath("TEXTURES/");
  // The three spellings are one path: backslashes become slashes, a missing end slash is added,
  // and letter case is ignored when comparing. The spelling added first is the one kept.
  ASSERT_EQ(manager.GetSearchPathCount(), 1u);
  EXPECT_STREQ(manager.GetSearchPath(0).GetCStr(), "textures/");
  EXPECT_TRUE(manager.HasSearchPath("Textures"));
  EXPECT_FALSE(manager.HasSearchPath(""));

  // An explicit index inserts even a path already present, clamped to the end.
  manager.AddSearchPath("a\\b", 0);
  manager.AddSearchPath("textures", 99);
  // The list is now "a/b/", "textures/", "textures/": 99 was cut down to the end, and the repeat
  // was allowed because an index was given.
  ASSERT_EQ(manager.GetSearchPathCount(), 3u);
  EXPECT_STREQ(manager.GetSearchPath(0).GetCStr(), "a/b/");
  EXPECT_STREQ(manager.GetSearchPath(2).GetCStr(), "textures/");
}

TEST(TextureManagerBase, EmptySearchPathOnlyMarksThePathsSet) {
  CTextureManagerBase manager(0);
  manager.AddSearchPath("");
  // Being set and having entries are separate states: the empty path turns on the first without
  // adding to the list.
  EXPECT_TRUE(manager.HasSearchPaths());
  EXPECT_EQ(manager.GetSearchPathCount(), 0u);
}

TEST(TextureManagerBase, RelativeSearchPathsClimbFromTheFileFolder) {
  struct Case {
    const char* top;  // null: nothing pushed
    const char* path;
    const char* expected;
  };
  // Each leading ".." takes one folder off the current one: "../../common/" from data/levels/l1
  // leaves data, so data/common/. Paths without it stay as they are, whatever folder is current,
  // and ".x/" is a plain name. Climbing fails when it uses up the whole folder, as two steps from
  // data/a do, or when no folder was pushed.
  const Case cases[] = {
      {"data/levels/l1", "../common/", "data/levels/common/"},
      {"data/levels/l1", "../../common/", "data/common/"},
      {"data/levels/l1", "..", "data/levels/"},
      {"data/levels/l1", "shared/", "shared/"},
      {"data/levels/l1", ".x/", ".x/"},
      {"data/a", "../../x/", "<fails>"},
      {nullptr, "../x/", "<fails>"},
      {nullptr, "x/", "x/"},
  };
  for (const Case& c : cases) {
    CTextureManagerBase manager(0);
    // PushDirectory expects the path of a file and keeps its folder, so a file name is added for
    // it to cut off.
    if (c.top) manager.PushDirectory((std::string(c.top) + "/file.scn").c_str());
    manager.AddSearchPath(c.path);
    EXPECT_EQ(Resolve(manager, 0), c.expected) << (c.top ? c.top : "(no folder)") << " + " << c.path;
  }
}

TEST(TextureManagerBase, DirectoryStackTakesTheFolderOfEachFile) {
  CTextureManagerBase manager(0);
  manager.PopDirectory();  // nothing to pop: no harm
  manager.PushDirectory("data\\levels\\l1\\floor.scn");
  manager.PushDirectory("bare.scn");
  // A file name without a folder still pushes an entry, an empty one, so that each push has its
  // own pop.
  EXPECT_EQ(manager.GetDirectoryDepth(), 2u);
  EXPECT_STREQ(manager.GetCurrentDirectory().GetCStr(), "");
  manager.PopDirectory();
  EXPECT_STREQ(manager.GetCurrentDirectory().GetCStr(), "data/levels/l1");
  manager.PopDirectory();
  EXPECT_EQ(manager.GetDirectoryDepth(), 0u);
}

class TextureManagerFindFile : public ::testing::Test {
 protected:
  // Only the presence of these files matters. One is reached through a climbing path, one through
  // a plain search path and one by its name as given.
  void SetUp() override {
    WriteFile(m_Dir.GetPath(), "data/levels/common/wall.png", {1});
    WriteFile(m_Dir.GetPath(), "textures/floor.png", {2});
    WriteFile(m_Dir.GetPath(), "loose.png", {3});
    m_Device.SetResourceRoot(m_Dir.GetPath().string().c_str());
  }

  // Returns the output even when nothing was found, because a failed search leaves the last path
  // it tried there.
  std::string Find(const CTextureManagerBase& manager, const char* name, bool expectFound) {
    String out;
    EXPECT_EQ(manager.FindFile(m_Device, name, out), expectFound) << name;
    return out.GetCStr();
  }

  ScratchDir m_Dir;
  CFileDevice m_Device;
};

TEST_F(TextureManagerFindFile, WithoutSearchPathsTheNameIsTakenAsItIs) {
  CTextureManagerBase manager(0);
  // With no search paths there is no check that the file exists, and the backslashes stay.
  EXPECT_EQ(Find(manager, "missing\\nowhere.png", true), "missing\\nowhere.png");
}

TEST_F(TextureManagerFindFile, SearchesThePathsInOrder) {
  CTextureManagerBase manager(0);
  manager.AddSearchPath("../common/");  // skipped while no file is loading
  manager.AddSearchPath("textures");
  EXPECT_EQ(Find(manager, "loose.png", true), "loose.png");  // exists as given
  // Only the file name is joined to the search path; the folder "art" is dropped.
  EXPECT_EQ(Find(manager, "art\\floor.png", true), "textures/floor.png");
  EXPECT_EQ(Find(manager, "art/wall.png", false), "textures/wall.png");  // the last candidate

  // The folder becomes data/levels/l1, so "../common/" now resolves to data/levels/common/. The
  // name that failed above is found with the search paths unchanged.
  manager.PushDirectory("data/levels/l1/floor.scn");
  EXPECT_EQ(Find(manager, "art/wall.png", true), "data/levels/common/wall.png");
  String none;
  EXPECT_FALSE(manager.FindFile(m_Device, nullptr, none));
}

TEST(TextureManagerBase, ModeFlagMarksEtc1OnlyDevices) {
  // Adding 16 makes no difference (18 is 2 + 16), but other low bits do: 3 and 0xA both contain
  // the 2 and are still false.
  const std::pair<u32, bool> cases[] = {{2, true}, {18, true}, {0, false}, {3, false}, {16, false}, {0xA, false}};
  for (const auto& [mode, etc1Only] : cases) {
    CTextureManagerBase manager(mode);
    EXPECT_EQ(manager.IsEtc1Only(), etc1Only) << mode;
    EXPECT_EQ(manager.GetMode(), mode);
  }
}

TEST(TextureManagerBase, LoadFlagAndResourceList) {
  CTextureManagerBase manager(0);
  EXPECT_TRUE(manager.UsesLoadFlag(0x400));
  EXPECT_FALSE(manager.UsesLoadFlag(0));
  // Either source is enough: 0x400 in the argument, or the flag set on the manager, which then
  // holds even for an argument of 0.
  manager.SetLoadFlag(1);
  EXPECT_TRUE(manager.UsesLoadFlag(0));

  class CThing : public CRefObject {};
  TSmartPtr<CThing> first(new CThing), second(new CThing);
  CResourceList::Add(manager, first.Get());  // no current list: dropped

  CResourceList list;
  manager.SetResourceList(&list);
  CResourceList::Add(manager, first.Get());
  CResourceList::Add(manager, second.Get());
  manager.ClearResourceList();
  // Dropped again now that the list is cleared from the manager, which is why the count below is 2
  // and not 3.
  CResourceList::Add(manager, first.Get());
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list.Get(0), first.Get());
  EXPECT_EQ(list.Get(1), second.Get());
  EXPECT_EQ(first->m_uiRefCnt, 1u);  // weak: no count taken
  // Releases the only reference, which destroys the object; the list's entry turns null instead of
  // dangling.
  second.Reset();
  EXPECT_EQ(list.Get(1), nullptr);
}

TEST(TextureManagerBase, DropReferenceTellsTheLastOne) {
  class CThing : public CRefObject {};
  // Lives on the stack with a count set by hand, so DropReference may only count: it reports that
  // the last reference went and leaves the deleting to its caller.
  CThing thing;
  EXPECT_FALSE(CTextureManagerBase::DropReference(nullptr));
  thing.m_uiRefCnt = 2;
  EXPECT_FALSE(CTextureManagerBase::DropReference(&thing));
  EXPECT_EQ(thing.m_uiRefCnt, 1u);
  EXPECT_TRUE(CTextureManagerBase::DropReference(&thing));
  EXPECT_EQ(thing.m_uiRefCnt, 0u);
  EXPECT_TRUE(CTextureManagerBase::DropReference(&thing));
  EXPECT_EQ(thing.m_uiRefCnt, 0u);  // never wraps
}

}  // namespace
}  // namespace vost
