/*
 * Checks the content registry's answers when it has no device, and the file it saves when it has
 * one. A save needs the changed flag set first, and the tests then compare content.sav byte for
 * byte or make the write fail. DocumentsDevice supplies separate scratch folders, so a file in the
 * documents folder shows that the device's root kind was followed.
 */
#include "FailingFileDevice.h"
#include "FileTestSupport.h"
#include "files/ContentManager.h"
#include "files/FileDevice.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vost;
using vost::test::Bytes;
using vost::test::ReadFile;
using vost::test::ScratchDir;

namespace {

// The folders come before the device because its constructor reads their paths. Choosing the
// documents root makes saves land where SavePath looks.
struct DocumentsDevice {
  ScratchDir resourceDir;
  ScratchDir documentsDir;
  CFileDevice device;

  DocumentsDevice() : device(resourceDir.GetPath().c_str(), documentsDir.GetPath().c_str()) {
    device.SetRootKind(CFileDevice::kRootDocuments);
  }
  std::filesystem::path SavePath() const { return documentsDir.GetPath() / "content.sav"; }
};

}  // namespace

TEST(ContentManager, TheDefaultRegistryIsCompleteReadyAndEmpty) {
  CContentManager registry;
  float progress = 0.0f;
  EXPECT_EQ(registry.GetProgress(progress), 0u);
  EXPECT_EQ(progress, 1.0f);
  EXPECT_TRUE(registry.IsReady());

  registry.AddItem(String("abc"), 5, 7, 9, 1);
  String name;
  u8 flag = 0;
  // Nothing is available on this platform, listed or not.
  EXPECT_FALSE(registry.GetContentInfo(9, name, flag));
  EXPECT_FALSE(registry.GetContentInfo(10, name, flag));
  CContentItem item;
  item.m_sName = "abc";
  EXPECT_FALSE(registry.IsItemAvailable(item));
}

TEST(ContentManager, SavesOnlyWhenChanged) {
  DocumentsDevice docs;
  CContentManager registry(&docs.device);
  // False here means there was nothing to write, not that a write failed.
  EXPECT_FALSE(registry.Save());
  EXPECT_FALSE(std::filesystem::exists(docs.SavePath()));
}

// Numbers are little-endian. An item is a 16-bit name length that counts the terminating zero (4
// for "abc"), the name, then two 32-bit values. The last two AddItem arguments do not reach the
// file.
TEST(ContentManager, FileBytes) {
  struct Case {
    const char* name;
    bool withItem;
    Bytes expected;
  } cases[] = {
      {"empty", false, {0x54, 0x4E, 0x4F, 0x43, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"one item", true, {0x54, 0x4E, 0x4F, 0x43, 2,    0,    0, 0, 1, 0, 0, 0,          // header, count
                          0x04, 0x00, 0x61, 0x62, 0x63, 0x00, 5, 0, 0, 0, 7, 0, 0, 0}},  // "abc", 5, 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentsDevice docs;
    CContentManager registry(&docs.device);
    if (c.withItem) registry.AddItem(String("abc"), 5, 7, 1, 0);
    // Without this the empty registry would write nothing.
    registry.SetChanged(true);
    EXPECT_TRUE(registry.Save());
    EXPECT_TRUE(registry.IsChanged());  // saving does not clear it
    EXPECT_EQ(ReadFile(docs.SavePath()), c.expected);
  }
}

TEST(ContentManager, ASaveThatCannotCreateItsFileReportsIt) {
  DocumentsDevice docs;
  std::filesystem::create_directory(docs.SavePath());  // a folder where the file should go
  CContentManager registry(&docs.device);
  // Marked as changed, so that false can only come from the failed file creation.
  registry.SetChanged(true);
  EXPECT_FALSE(registry.Save());
}

TEST(ContentManager, AFailedSaveKeepsThePreviousFileWhole) {
  // It used to be truncated and written in place: a write that failed left
  // it empty or cut short.
  ScratchDir dir;
  vost::test::WriteFile(dir.GetPath(), "content.sav", vost::test::ToBytes("the previous registry"));
  vost::test::CFailingFileDevice device(dir.GetPath().string());
  // Only writing fails.
  device.m_Faults = {.write = true};
  CContentManager registry(&device);
  registry.AddItem(String("abc"), 5, 7, 1, 0);
  registry.SetChanged(true);
  EXPECT_FALSE(registry.Save());
  EXPECT_EQ(ReadFile(dir.GetPath() / "content.sav"), vost::test::ToBytes("the previous registry"));
  // The unfinished temporary file must not be left behind either.
  EXPECT_FALSE(std::filesystem::exists(dir.GetPath() / "content.sav.tmp"));
}
