// A refused slot file is kept aside before a save goes over it: whatever the
// reason it was refused, once, under a name of its own that no later copy
// takes, and a slot whose copy cannot be made is not written.

#include "SaveTestSupport.h"
#include "foundation/ChunkWriter.h"
#include "foundation/ZStream.h"

#include <gtest/gtest.h>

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
  const size_t copied = CallIndex(calls, "open " + kBin + ".refused-1");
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
      {"no copy can be made", {.open = true, .only = ".refused-"}},
      {"the copy comes up short", {.write = true, .only = ".refused-"}},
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
