// A refused slot file is kept aside before a save goes over it: whatever the
// reason it was refused, once, under a name of its own that no later copy
// takes, and a slot whose copy cannot be made is not written.

#include "SaveTestSupport.h"
#include "foundation/ChunkWriter.h"
#include "foundation/ZStream.h"
#include "saves/SaveRetry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace vost;
using vost::test::Bytes;
using vost::test::CountOf;
using vost::test::SaveWorld;

namespace {

const char* kAnotherDevice = "00000000-1111-4222-8333-444444444444";
const std::string kBin = "gorran1.2.3.bin";
const std::string kBam = "gorran1.2.3.bam";

/// Signs `payload` with `save`'s key, compressed, into the slot file `name`.
void WriteSignedPayload(SaveWorld& world, const std::string& name, const Bytes& payload, const CAppSave& save) {
  CMemoryStream compressed;
  CZStream zip(&compressed, true, 0, 0);
  ASSERT_TRUE(zip.WriteAll(payload.data(), u32(payload.size())));
  ASSERT_TRUE(zip.Close());
  CMemoryStream file;
  ASSERT_TRUE(CAppSave::WriteSignedFile(file, compressed, save.GetIntegrityKey()));
  vost::test::WriteFile(world.UserFolder(), name, Bytes(file.GetData(), file.GetData() + file.GetLength()));
}

/// The slot file `name` with its payload's last byte cut off and signed
/// again, as an edit leaves it.
void CutLastByte(SaveWorld& world, const std::string& name) {
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("cutter");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  Bytes payload = world.Payload(name, *save);
  payload.pop_back();
  WriteSignedPayload(world, name, payload, *save);
}

/// The slot file `name` signed with this device's key around a payload of
/// another kind.
void WriteOtherKind(SaveWorld& world, const std::string& name) {
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("other kind");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  CMemoryStream payload;
  CChunkWriter writer;
  ASSERT_TRUE(writer.Begin(&payload, FourCC("XXXX"), CAppSave::kVersion));
  ASSERT_TRUE(db->WriteNode(&payload, SaveWorld::SaveNode(*db)));
  writer.End();
  WriteSignedPayload(world, name, Bytes(payload.GetData(), payload.GetData() + payload.GetLength()), *save);
}

/// A start-up of a fresh profile on the world's folder.
struct SaveRun {
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
  TSmartPtr<CAppSave> save;

  explicit SaveRun(SaveWorld& world) : save(world.NewSave(*db)) {
    save->LoadLocal();
    save->Resolve();
  }
  std::string Marker() const { return SaveWorld::SaveNode(*db)->GetString("marker", String()).GetCStr(); }
};

/// The line that names the copy of `slot`.
std::string KeptLine(const std::string& slot, int copy) {
  return "game: the save slot '" + slot + "' was refused: what it held is kept as '" + slot + ".refused-" +
         std::to_string(copy) + "'\n";
}

/// The names in the world's folder that are copies of a slot.
std::vector<std::string> CopiesOfSlots(const SaveWorld& world) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(world.UserFolder())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".refused") != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// Where `call` is in the device's calls; their count when it is not.
size_t CallIndex(const vost::test::CallLog& calls, const std::string& call) {
  return size_t(std::find(calls.begin(), calls.end(), call) - calls.begin());
}

}  // namespace

TEST(RefusedSlotAside, BothRefusedSlotsAreKeptAsideBeforeTheFreshProfileIsSavedOverThem) {
  // Each slot cut by its payload's last byte and signed again: both were
  // refused, the profile started fresh, and its first two saves went over
  // both; nothing of what they held was left.
  SaveWorld world;
  world.WriteSlot(kBin, "1.2.3", 3, "bin");
  world.WriteSlot(kBam, "1.2.3", 2, "bam");
  CutLastByte(world, kBin);
  CutLastByte(world, kBam);
  const Bytes bin = world.Read(kBin);
  const Bytes bam = world.Read(kBam);
  world.platform->m_Log.clear();

  SaveRun run(world);
  EXPECT_EQ(run.Marker(), "fresh");
  EXPECT_TRUE(run.save->IsSlotRefused(0) && run.save->IsSlotRefused(1));
  world.platform->m_Device.m_Calls.clear();
  ASSERT_EQ(run.save->Save(0), 0u);
  ASSERT_EQ(run.save->Save(0), 0u);
  EXPECT_EQ(CopiesOfSlots(world), (std::vector<std::string>{kBam + ".refused-1", kBin + ".refused-1"}));
  EXPECT_EQ(world.Read(kBin + ".refused-1"), bin);
  EXPECT_EQ(world.Read(kBam + ".refused-1"), bam);
  const std::string& log = world.platform->m_Log;
  EXPECT_EQ(CountOf(log, KeptLine(kBin, 1)), 1u) << log;
  EXPECT_EQ(CountOf(log, KeptLine(kBam, 1)), 1u) << log;
  // The copy reaches the device, its name included, before the slot is
  // written over.
  const vost::test::CallLog& calls = world.platform->m_Device.m_Calls;
  size_t copied = calls.size();
  for (size_t i = 0; i < calls.size() && copied == calls.size(); ++i) {
    if (calls[i].rfind("rename ", 0) == 0 && calls[i].ends_with(" " + kBin + ".refused-1")) copied = i;
  }
  const size_t synced = CallIndex(calls, "sync ");
  size_t replaced = calls.size();
  for (size_t i = 0; i < calls.size() && replaced == calls.size(); ++i) {
    if (calls[i].rfind("rename ", 0) == 0 && calls[i].ends_with(" " + kBin)) replaced = i;
  }
  EXPECT_LT(copied, synced);
  EXPECT_LT(synced, replaced);
  EXPECT_LT(replaced, calls.size());

  // Kept once: the run's later saves go over the slots as ever.
  ASSERT_EQ(run.save->Save(0), 0u);
  ASSERT_EQ(run.save->Save(0), 0u);
  EXPECT_EQ(CopiesOfSlots(world).size(), 2u);
  EXPECT_FALSE(run.save->IsSlotRefused(0) || run.save->IsSlotRefused(1));
  SaveRun next(world);
  EXPECT_EQ(next.Marker(), "fresh");
  EXPECT_EQ(next.save->GetRevision(), 4u);
}

TEST(RefusedSlotAside, ASlotRefusedAgainInALaterRunIsKeptBesideTheEarlierCopy) {
  SaveWorld world;
  world.WriteSlot(kBin, "1.2.3", 3, "bin");
  CutLastByte(world, kBin);
  const Bytes first = world.Read(kBin);
  {
    SaveRun run(world);
    ASSERT_EQ(run.save->Save(0), 0u);
  }
  CutLastByte(world, kBin);
  const Bytes second = world.Read(kBin);
  ASSERT_NE(second, first);
  world.platform->m_Log.clear();
  SaveRun run(world);
  ASSERT_EQ(run.save->Save(0), 0u);
  EXPECT_EQ(world.Read(kBin + ".refused-1"), first);
  EXPECT_EQ(world.Read(kBin + ".refused-2"), second);
  EXPECT_EQ(CountOf(world.platform->m_Log, KeptLine(kBin, 2)), 1u) << world.platform->m_Log;
}

TEST(RefusedSlotAside, ASingleRefusedSlotIsKeptAsideWhateverTheReasonWhenItsTurnComes) {
  // The other slot loads; the refused one was written over by the run's
  // first save (".bin") or its second (".bam").
  struct Case {
    const char* what;
    std::function<void(SaveWorld&, const std::string&)> refuse;
  } cases[] = {
      {"its payload cut by its last byte", [](SaveWorld& world, const std::string& slot) { CutLastByte(world, slot); }},
      {"its digest frame cut",
       [](SaveWorld& world, const std::string& slot) { std::filesystem::resize_file(world.Path(slot), 100); }},
      {"a payload of another kind", [](SaveWorld& world, const std::string& slot) { WriteOtherKind(world, slot); }},
      {"another device's, of a newer client",
       [](SaveWorld& world, const std::string& slot) {
         world.WriteSlot(slot, "1.2.4", 9, "newer", 5, kAnotherDevice);
       }},
  };
  for (const Case& c : cases) {
    for (const std::string& refused : {kBin, kBam}) {
      SCOPED_TRACE(std::string(c.what) + ", " + refused);
      SaveWorld world;
      const std::string& good = refused == kBin ? kBam : kBin;
      world.WriteSlot(good, "1.2.3", 3, "good");
      world.WriteSlot(refused, "1.2.3", 2, "refused");
      c.refuse(world, refused);
      const Bytes held = world.Read(refused);
      world.platform->m_Log.clear();

      SaveRun run(world);
      EXPECT_EQ(run.Marker(), "good");
      for (int i = 0; i < 3; ++i) ASSERT_EQ(run.save->Save(0), 0u);
      EXPECT_EQ(CopiesOfSlots(world), std::vector<std::string>{refused + ".refused-1"});
      EXPECT_EQ(world.Read(refused + ".refused-1"), held);
      EXPECT_EQ(CountOf(world.platform->m_Log, KeptLine(refused, 1)), 1u) << world.platform->m_Log;
      EXPECT_NE(world.Read(refused), held) << "the slot itself is saved over";
    }
  }
}

TEST(RefusedSlotAside, ARefusedSlotWhoseCopyCannotBeMadeIsNotWritten) {
  struct Case {
    const char* what;
    vost::test::SFaults faults;
  } cases[] = {
      {"no copy can be made", {.open = true, .only = ".refused"}},
      {"the copy comes up short", {.write = true, .only = ".refused"}},
      // The slot's own write gets through, but not the sync that makes the
      // copy last.
      {"the copy's folder cannot be synced", {.sync = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorld world;
    world.WriteSlot(kBin, "1.2.3", 2, "bin");
    world.WriteSlot(kBam, "1.2.3", 3, "bam");
    CutLastByte(world, kBin);
    const Bytes held = world.Read(kBin);
    SaveRun run(world);
    EXPECT_EQ(run.Marker(), "bam");
    world.platform->m_Log.clear();
    world.platform->m_Device.m_Faults = c.faults;
    EXPECT_EQ(run.save->Save(0), CSaveManagerBase::kResultWriteFailed);
    EXPECT_EQ(world.Read(kBin), held);
    EXPECT_EQ(CopiesOfSlots(world), std::vector<std::string>{});
    EXPECT_EQ(world.platform->m_Log, "game: the save slot '" + kBin +
                                         "' cannot be written: the refused file it holds cannot be kept aside; it "
                                         "keeps what it held\n");
    EXPECT_TRUE(run.save->IsSavePending());

    // Once the copy can be made, the slot's next turn makes it.
    world.platform->m_Device.m_Faults = {};
    ASSERT_EQ(run.save->Save(0), 0u);
    ASSERT_EQ(run.save->Save(0), 0u);
    EXPECT_EQ(world.Read(kBin + ".refused-1"), held);
  }
}

namespace {

/// The line that names a slot that does not open, and why.
std::string UnreadableLine(const std::string& slot, const std::string& why) {
  return "game: the save slot '" + slot + "': refused: it cannot be read (" + why +
         "); no save of this run goes over it\n";
}

ino_t InodeOf(const std::filesystem::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

TEST(RefusedSlotAside, ASlotThatCannotBeReadIsNamedAndNeverSavedOver) {
  // A slot the game may not read (another user's, mode 0600) counted as
  // missing: the profile started fresh without a word, and the next save
  // replaced it; with only the newer slot unreadable, the older save went
  // over it. The test runs as any user: the device refuses the reads as the
  // system refuses another user's file, or a folder stands in the slot.
  const std::string bothKept =
      "game: the save slots '" + kBin + "' and '" + kBam + "' are both kept as they are: this run saves nothing\n";
  {
    SCOPED_TRACE("both slots unreadable");
    SaveWorld world;
    world.WriteSlot(kBin, "1.2.3", 3, "bin");
    world.WriteSlot(kBam, "1.2.3", 2, "bam");
    const Bytes bin = world.Read(kBin);
    const Bytes bam = world.Read(kBam);
    world.platform->m_Log.clear();
    world.platform->m_Device.m_Faults.unreadable = "gorran1.2.3.b";
    SaveRun run(world);
    EXPECT_EQ(run.Marker(), "fresh");
    EXPECT_EQ(world.platform->m_Log, UnreadableLine(kBin, "Permission denied") +
                                         UnreadableLine(kBam, "Permission denied") +
                                         "game: no save was found or taken: the profile starts fresh\n" + bothKept);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run.save->Save(0), CSaveManagerBase::kResultWriteFailed);
    EXPECT_FALSE(run.save->IsSavePending()) << "another try changes nothing";
    EXPECT_EQ(world.Read(kBin), bin);
    EXPECT_EQ(world.Read(kBam), bam);
    EXPECT_EQ(CopiesOfSlots(world), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("the newer slot unreadable");
    SaveWorld world;
    world.WriteSlot(kBin, "1.2.3", 10, "newer");
    world.WriteSlot(kBam, "1.2.3", 3, "older");
    const Bytes newer = world.Read(kBin);
    world.platform->m_Log.clear();
    world.platform->m_Device.m_Faults.unreadable = kBin;
    {
      SaveRun run(world);
      EXPECT_EQ(run.Marker(), "older");
      EXPECT_EQ(world.platform->m_Log, UnreadableLine(kBin, "Permission denied"));
      for (int i = 0; i < 3; ++i) ASSERT_EQ(run.save->Save(0), 0u);
      EXPECT_EQ(world.Read(kBin), newer);
    }
    // Once it can be read again, it is the save the game takes.
    world.platform->m_Device.m_Faults = {};
    SaveRun next(world);
    EXPECT_EQ(next.Marker(), "newer");
  }
  {
    SCOPED_TRACE("a folder in the slot's place");
    SaveWorld world;
    world.WriteSlot(kBam, "1.2.3", 3, "bam");
    vost::test::WriteFile(world.Path(kBin), "kept.txt", vost::test::ToBytes("the player's"));
    world.platform->m_Log.clear();
    SaveRun run(world);
    EXPECT_EQ(run.Marker(), "bam");
    EXPECT_EQ(world.platform->m_Log, UnreadableLine(kBin, "it is a folder"));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run.save->Save(0), 0u);
    EXPECT_EQ(world.Read(kBin + "/kept.txt"), vost::test::ToBytes("the player's"));
    EXPECT_EQ(CopiesOfSlots(world), std::vector<std::string>{});
  }
}

TEST(RefusedSlotAside, NoCopyIsLargerThanASlotCanBe) {
  // A slot of any size was copied in full at each try (a sparse 8 GiB file
  // until the disk was full). A slot file of 40,960 bytes or more is refused
  // by its size alone: it is moved aside whole, not copied.
  struct Case {
    const char* what;
    u64 size;
    bool moved;
  } cases[] = {
      {"the largest a slot can be", 40959, false},
      {"one byte larger", 40960, true},
      {"4 GiB and 100 bytes, sparse", (u64{1} << 32) + 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorld world;
    world.WriteSlot(kBin, "1.2.3", 2, "bin");
    world.WriteSlot(kBam, "1.2.3", 3, "bam");
    std::filesystem::resize_file(world.Path(kBin), c.size);
    const ino_t inode = InodeOf(world.Path(kBin));
    const Bytes head = c.size < (1u << 20) ? world.Read(kBin) : Bytes();
    world.platform->m_Log.clear();
    SaveRun run(world);
    EXPECT_EQ(run.Marker(), "bam");
    ASSERT_EQ(run.save->Save(0), 0u);
    const std::filesystem::path kept = world.Path(kBin + ".refused-1");
    EXPECT_EQ(CopiesOfSlots(world), std::vector<std::string>{kBin + ".refused-1"});
    EXPECT_EQ(std::filesystem::file_size(kept), c.size);
    EXPECT_EQ(InodeOf(kept) == inode, c.moved);
    if (!c.moved) {
      EXPECT_EQ(world.Read(kBin + ".refused-1"), head);
    }
    EXPECT_EQ(CountOf(world.platform->m_Log, KeptLine(kBin, 1)), 1u) << world.platform->m_Log;
    EXPECT_LT(std::filesystem::file_size(world.Path(kBin)), 40960u) << "the slot holds the save";
  }
}

TEST(RefusedSlotAside, WithEveryCopyNameTakenNothingSaysTheDiskMayBeFull) {
  // With the sixteen names above the copies taken, every save of the slot
  // failed and the alert said the disk might be full.
  const std::string diskAlert = std::string(CSaveRetry::kTitle) + ": " + CSaveRetry::kMessage + "\n";
  {
    SCOPED_TRACE("folders in the first sixteen names");
    SaveWorld world;
    world.WriteSlot(kBin, "1.2.3", 2, "bin");
    world.WriteSlot(kBam, "1.2.3", 3, "bam");
    CutLastByte(world, kBin);
    for (int n = 1; n <= 16; ++n) std::filesystem::create_directory(world.Path(kBin + ".refused-" + std::to_string(n)));
    SaveRun run(world);
    CSaveRetry retry;
    ASSERT_EQ(run.save->Save(0), 0u);
    retry.Update(*run.save, world.platform.get(), CSaveRetry::kRetrySeconds);
    EXPECT_EQ(world.platform->m_Alerts, "");
    EXPECT_TRUE(world.Exists(kBin + ".refused-17"));
  }
  {
    SCOPED_TRACE("each name taken as it is tried");
    SaveWorld world;
    world.WriteSlot(kBin, "1.2.3", 2, "bin");
    world.WriteSlot(kBam, "1.2.3", 3, "bam");
    CutLastByte(world, kBin);
    const Bytes held = world.Read(kBin);
    const Bytes bam = world.Read(kBam);
    SaveRun run(world);
    world.platform->m_Log.clear();
    world.platform->m_Device.m_Faults.taken = true;
    CSaveRetry retry;
    // The slot is not written, and this save goes to the other one at once.
    ASSERT_EQ(run.save->Save(0), 0u);
    retry.Update(*run.save, world.platform.get(), CSaveRetry::kRetrySeconds);
    EXPECT_EQ(world.platform->m_Alerts, "");
    EXPECT_EQ(world.platform->m_Log, "game: the save slot '" + kBin +
                                         "' cannot be written: the refused file it holds cannot be kept aside, as "
                                         "every name tried for its copy is taken, and no save of this run goes over "
                                         "it; it keeps what it held\n");
    EXPECT_EQ(world.Read(kBin), held);
    EXPECT_NE(world.Read(kBam), bam);
    world.platform->m_Device.m_Faults = {};
    for (int i = 0; i < 2; ++i) ASSERT_EQ(run.save->Save(0), 0u);
    EXPECT_EQ(world.Read(kBin), held) << "kept for the run";
    EXPECT_EQ(CopiesOfSlots(world), std::vector<std::string>{});
    EXPECT_EQ(world.platform->m_Alerts.find(diskAlert), std::string::npos);
  }
}

TEST(RefusedSlotAside, ACopyCutShortByAKillIsTakenAwayAtTheNextStart) {
  SaveWorld world;
  world.WriteSlot(kBin, "1.2.3", 2, "bin");
  world.WriteSlot(kBam, "1.2.3", 3, "bam");
  CutLastByte(world, kBin);
  const Bytes held = world.Read(kBin);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SaveRun run(world);
    world.platform->m_Device.m_Faults.killed = true;
    run.save->Save(0);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "killed at the copy's rename";
  EXPECT_EQ(CopiesOfSlots(world).size(), 1u);
  EXPECT_FALSE(world.Exists(kBin + ".refused-1")) << "no name of a whole copy";
  world.platform->m_Log.clear();
  SaveRun run(world);
  EXPECT_EQ(CountOf(world.platform->m_Log, "1 temporary save file left by a run that ended while saving was removed"),
            1u)
      << world.platform->m_Log;
  EXPECT_EQ(CopiesOfSlots(world), std::vector<std::string>{});
  ASSERT_EQ(run.save->Save(0), 0u);
  EXPECT_EQ(world.Read(kBin + ".refused-1"), held);
}
