// Damaged, refused and unwritable saves: each refused slot file is named in
// one line with its reason, a slot that is no regular file is skipped
// without waiting on it, the profile's fresh start and a failed write are
// said, a stale temporary slot file stops no save, no verified copy is lost
// to the run's first save, and no save writes a revision below one it read.

#include "SaveTestSupport.h"
#include "foundation/ChunkWriter.h"
#include "foundation/ZStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace vost;
using vost::test::Bytes;
using vost::test::SaveWorld;

namespace {

const char* kOtherDevice = "00000000-1111-4222-8333-444444444444";

size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

/// A slot file signed with this device's key whose payload carries `tag`.
void WriteForeignPayload(SaveWorld& world, const std::string& name, u32 tag) {
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("foreign");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  CMemoryStream payload;
  CChunkWriter writer;
  ASSERT_TRUE(writer.Begin(&payload, tag, CAppSave::kVersion));
  ASSERT_TRUE(db->WriteNode(&payload, SaveWorld::SaveNode(*db)));
  writer.End();
  CMemoryStream compressed;
  CZStream zip(&compressed, true, 0, 0);
  ASSERT_TRUE(zip.WriteAll(payload.GetData(), payload.GetLength()));
  ASSERT_TRUE(zip.Close());
  CMemoryStream file;
  ASSERT_TRUE(CAppSave::WriteSignedFile(file, compressed, save->GetIntegrityKey()));
  vost::test::WriteFile(world.UserFolder(), name, Bytes(file.GetData(), file.GetData() + file.GetLength()));
}

u64 RevisionOf(CDBManager& db) { return SaveWorld::SaveNode(db)->GetUI64("revision", 0); }

}  // namespace

TEST(SaveRefusal, EachRefusedSlotIsNamedOnceWithItsReason) {
  const std::string bin = "gorran1.2.3.bin";
  struct Case {
    const char* what;
    std::function<void(SaveWorld&)> damage;
    const char* applied;
    std::string named;
  } cases[] = {
      {"no save at all", [](SaveWorld&) {}, "fresh", "game: no save was found or taken: the profile starts fresh\n"},
      // Opening it waited for a writer for ever; the file layer names it.
      {"a FIFO as the slot",
       [&bin](SaveWorld& world) {
         std::filesystem::remove(world.Path(bin));
         ASSERT_EQ(mkfifo(world.Path(bin).c_str(), 0600), 0);
       },
       "bam", ""},
      {"empty", [&bin](SaveWorld& world) { std::filesystem::resize_file(world.Path(bin), 0); }, "bam",
       "game: the save slot 'gorran1.2.3.bin': refused: its size is not 1 to 40959 bytes\n"},
      {"cut", [&bin](SaveWorld& world) { std::filesystem::resize_file(world.Path(bin), 100); }, "bam",
       "game: the save slot 'gorran1.2.3.bin': refused: its digest frame is malformed\n"},
      {"another kind of payload", [&bin](SaveWorld& world) { WriteForeignPayload(world, bin, FourCC("XXXX")); }, "bam",
       "game: the save slot 'gorran1.2.3.bin': refused: its tag or version is not a save's\n"},
      {"from a newer client", [&bin](SaveWorld& world) { world.WriteSlot(bin, "1.2.4", 9, "bin"); }, "bam",
       "game: the save slot 'gorran1.2.3.bin': it is passed over: a newer client version wrote it\n"},
      {"another device's", [&bin](SaveWorld& world) { world.WriteSlot(bin, "1.2.3", 9, "bin", 5, kOtherDevice); },
       "bin",
       "game: the save slot 'gorran1.2.3.bin': its digest does not match this device: its protected values are "
       "dropped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorld world;
    if (std::string(c.applied) != "fresh") {
      world.WriteSlot(bin, "1.2.3", 3, "bin");
      world.WriteSlot("gorran1.2.3.bam", "1.2.3", 2, "bam");
    }
    c.damage(world);
    world.platform->m_Log.clear();
    vost::test::CRecordLog files;
    world.platform->m_Device.SetLog(&files);
    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    save->LoadLocal();
    save->Resolve();
    EXPECT_EQ(SaveWorld::SaveNode(*db)->GetString("marker", String()), c.applied);
    const std::string& log = world.platform->m_Log;
    if (!c.named.empty()) {
      EXPECT_EQ(CountOf(log, c.named), 1u) << log;
    }
    // A slot refused is the one line said of the load.
    EXPECT_EQ(CountOf(log, "game: "), c.named.empty() ? 0u : 1u) << log;
    const bool fifo = std::string(c.what) == "a FIFO as the slot";
    EXPECT_EQ(CountOf(files.m_Text, bin + "' is not a regular file"), fifo ? 1u : 0u) << files.m_Text;
  }
}

TEST(SaveRefusal, AFailedSlotWriteIsSaid) {
  SaveWorld world;
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  save->Resolve();
  world.platform->m_Log.clear();
  world.platform->m_Device.m_Faults.open = true;
  EXPECT_EQ(save->Save(0), CSaveManagerBase::kResultNoFile);
  EXPECT_EQ(world.platform->m_Log,
            "game: the save slot 'gorran1.2.3.bin' cannot be written: its temporary file cannot be made; it keeps "
            "what it held\n");
}

TEST(SaveRefusal, AStaleTemporarySlotThatIsAFolderOrAFIFOStopsNoSave) {
  // Every save of a slot went through "<slot>.tmp": a folder or a FIFO of
  // that name, left behind or put there, made each of them fail for good.
  for (const char* kind : {"folder", "fifo"}) {
    SCOPED_TRACE(kind);
    SaveWorld world;
    std::filesystem::create_directories(world.UserFolder());
    for (const char* slot : {"gorran1.2.3.bin.tmp", "gorran1.2.3.bam.tmp"}) {
      if (std::string(kind) == "folder") {
        std::filesystem::create_directory(world.Path(slot));
      } else {
        ASSERT_EQ(mkfifo(world.Path(slot).c_str(), 0600), 0);
      }
    }
    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    save->LoadLocal();
    save->Resolve();
    EXPECT_EQ(save->Save(0), 0u);
    EXPECT_EQ(save->Save(0), 0u);
    EXPECT_EQ(RevisionOf(*db), 2u);
    TSmartPtr<CDBManager> next = SaveWorld::MakeDatabase("next");
    TSmartPtr<CAppSave> reader = world.NewSave(*next);
    ASSERT_EQ(reader->LoadLocal(), 0u);
    EXPECT_EQ(reader->GetLocalDocument()->m_spNode->GetUI64("revision", 0), 2u);
    // What holds the old name is not the save's to remove.
    EXPECT_TRUE(std::filesystem::exists(world.Path("gorran1.2.3.bin.tmp")));
  }
}

TEST(SaveRefusal, AVerifiedCopySurvivesTheFirstSaveOverAnUnverifiedNewerOne) {
  // Saves move between devices, so another device's newer ".bam" is applied;
  // the run's first save, always ".bin" before, wrote over this device's
  // verified ".bin": the verified progress was in neither slot any more.
  SaveWorld world;
  world.WriteSlot("gorran1.2.3.bin", "1.2.3", 5, "mine", 42);
  world.WriteSlot("gorran1.2.3.bam", "1.2.3", 6, "theirs", 7, kOtherDevice);
  const Bytes verified = world.Read("gorran1.2.3.bin");

  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  ASSERT_EQ(save->LoadLocal(), 0u);
  save->Resolve();
  EXPECT_EQ(SaveWorld::SaveNode(*db)->GetString("marker", String()), "theirs");
  ASSERT_EQ(save->Save(0), 0u);
  EXPECT_EQ(world.Read("gorran1.2.3.bin"), verified);
  // The next save alternates as ever.
  EXPECT_EQ(save->GetSlot(), 0u);
}

TEST(SaveRefusal, NoSaveWritesARevisionBelowOneItReadOrWrapsRound) {
  struct Case {
    const char* what;
    const char* binVersion;
    u64 binRevision;
    u64 bamRevision;
    u64 written;
  } cases[] = {
      {"the top revision stays", "1.2.3", ~u64{0}, 3, ~u64{0}},
      {"a newer client's higher revision is passed", "1.2.4", 10, 3, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorld world;
    world.WriteSlot("gorran1.2.3.bin", c.binVersion, c.binRevision, "bin");
    world.WriteSlot("gorran1.2.3.bam", "1.2.3", c.bamRevision, "bam");
    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    ASSERT_EQ(save->LoadLocal(), 0u);
    save->Resolve();
    ASSERT_EQ(save->Save(0), 0u);
    EXPECT_EQ(RevisionOf(*db), c.written);
    EXPECT_EQ(save->GetRevision(), c.written);
  }
}
