/*
 * Checks how a save object combines the local slot file with the cloud copy, what a refused copy
 * leaves alone and what is written back. The usual course is to write the files, set up the cloud,
 * call Init and StartLoad, pump the cloud until its answer is in, and let Resolve merge into the
 * database; only then does Save work. Tests with nothing to check between these steps call StartUp
 * instead. The values "marker", "volume" and "gems" differ between a fresh database, the local
 * file and the cloud copy, so each tells where it came from.
 */
#include "SaveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace vost;
using vost::test::Bytes;
using vost::test::Quote;
using vost::test::SaveWorld;

namespace {

String MarkerOf(CDBManager& db) { return SaveWorld::SaveNode(db)->GetString("marker", String("none")); }
// Answers -1 both for a missing child and for a missing value, which none of the expected numbers
// uses.
i32 ChildValue(CDBManager& db, const char* child, const char* name) {
  CDBNodePtr node = SaveWorld::Child(db, child);
  return node.IsValid() ? node->GetInt(name, -1) : -1;
}

/// The revision in the cloud copy, read as the save object reads it; 0 when
/// there is none or it does not read.
u64 RevisionInCloud(SaveWorld& world) {
  Bytes bytes = vost::test::ReadFile(world.CloudPath());
  if (bytes.empty()) return 0;
  // Parses into a database and save object of its own, so looking at the cloud copy never changes
  // the ones under test.
  TSmartPtr<CDBManager> db(new CDBManager());
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  CStream stream(bytes.data(), u32(bytes.size()), false);
  CSaveDocument document("probe");
  // ParseFile returns 0 on success.
  if (save->ParseFile(stream, false, false, document) != 0) return 0;
  return document.m_spNode->GetUI64("revision", 0);
}

std::string LastModel(SaveWorld& world) {
  const String* model = world.platform->GetPreferences().Get(CLinuxCloudStorage::kKeyLastModel);
  return model ? model->GetCStr() : "<none>";
}

}  // namespace

TEST(AppSaveCloud, TheHigherRevisionIsAppliedLastAndRejectedCopiesChangeNothing) {
  struct Case {
    const char* what;
    u64 localRevision;  // 0: no local file
    u64 cloudRevision;
    u32 cloudClient;
    u32 cloudTag;
    u32 cloudVersion;
    const char* marker;
    // The cloud's settings count only when there is no local file. With revisions 3 and 7 the
    // marker comes from the cloud, but the volume stays at the local 50.
    i32 volume;  // "settings": 10 fresh, 50 local, 80 cloud
    i32 gems;    // "protected": 5 fresh, 42 local; the cloud's 99 never
    u64 revision;
    // Off only for a copy from a newer client, which must survive this client's saves. A copy with
    // a wrong tag or version is refused too, but the next save replaces it.
    bool cloudWrites;
    bool synced;
  } cases[] = {
      {"cloud copy alone", 0, 7, 123, CAppSave::kTag, 1, "cloud", 80, 5, 7, true, true},
      {"cloud newer than local", 3, 7, 123, CAppSave::kTag, 1, "cloud", 50, 42, 7, true, true},
      {"local newer than cloud", 9, 7, 123, CAppSave::kTag, 1, "local", 50, 42, 9, true, true},
      {"equal revisions: cloud last", 7, 7, 123, CAppSave::kTag, 1, "cloud", 50, 42, 7, true, true},
      {"cloud from a newer client", 3, 20, 124, CAppSave::kTag, 1, "local", 50, 42, 3, false, false},
      {"wrong tag", 3, 20, 123, FourCC("GORX"), 1, "local", 50, 42, 3, true, false},
      {"version 2", 3, 20, 123, CAppSave::kTag, 2, "local", 50, 42, 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorld world;
    if (c.localRevision) world.WriteSlot("gorran1.2.3.bin", "1.2.3", c.localRevision, "local", 42);
    world.WriteCloudCopy(c.cloudRevision, "cloud", c.cloudClient, 0, c.cloudTag, c.cloudVersion);
    world.SetUpCloud(true);
    const Bytes copy = vost::test::ReadFile(world.CloudPath());

    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh", 5, 10);
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    save->Init();
    // One cloud read is under way. Without permission the same call returns 0.
    EXPECT_EQ(save->StartLoad(), 1u);
    EXPECT_TRUE(save->IsCloudBusy());
    // Until Resolve has run, a save would write a database that lacks the loaded progress, so it
    // is refused.
    EXPECT_EQ(save->Save(0), CSaveManagerBase::kResultNotLoaded);
    world.PumpCloud(*save);
    EXPECT_EQ(save->Resolve(), 1u);

    EXPECT_EQ(MarkerOf(*db), c.marker);
    EXPECT_EQ(ChildValue(*db, "settings", "volume"), c.volume);
    EXPECT_EQ(ChildValue(*db, "protected", "gems"), c.gems);
    EXPECT_EQ(save->GetRevision(), c.revision);
    EXPECT_EQ(save->IsCloudWriteEnabled(), c.cloudWrites);
    // The writer's device is noted when its copy was accepted, even if the local revision was
    // higher, and not when the copy was refused.
    EXPECT_EQ(LastModel(world), c.synced ? "otherbox" : "<none>");
    // The applied copy stamps this device over the writer's.
    EXPECT_EQ(SaveWorld::SaveNode(*db)->GetString("device_model", String()), world.platform->GetMachineName());

    ASSERT_EQ(save->Save(0), 0u);
    world.PumpCloud(*save);
    if (c.cloudWrites) {
      // A save raises the revision by one above the higher of the two: local 3 and cloud 7 give 7
      // after loading and 8 in the cloud.
      EXPECT_EQ(RevisionInCloud(world), c.revision + 1);
    } else {
      EXPECT_EQ(vost::test::ReadFile(world.CloudPath()), copy);
    }
  }
}

TEST(AppSaveCloud, CloudDataBelow40960BytesIsTaken) {
  // The limit itself is already too large: 40959 bytes are taken, 40960 are ignored and the
  // database stays fresh at revision 0.
  struct Case {
    u32 size;
    const char* marker;
  } cases[] = {{40959, "cloud"}, {40960, "fresh"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    SaveWorld world;
    world.WriteCloudCopy(7, "cloud", 123, c.size);
    // Makes sure the padded file has exactly the size under test, since one byte decides the
    // outcome.
    ASSERT_EQ(std::filesystem::file_size(world.CloudPath()), c.size);
    world.SetUpCloud(true);

    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh", 5, 10);
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    world.StartUp(*save);
    EXPECT_EQ(MarkerOf(*db), c.marker);
    EXPECT_EQ(save->GetRevision(), std::string(c.marker) == "cloud" ? 7u : 0u);
  }
}

TEST(AppSaveCloud, WithoutPermissionNothingIsReadOrWritten) {
  SaveWorld world;
  world.WriteSlot("gorran1.2.3.bin", "1.2.3", 3, "local", 42);
  // Its revision is above the local 3, so it would win if it were read. Only the refused
  // permission explains the "local" marker.
  world.WriteCloudCopy(7, "cloud");
  world.SetUpCloud(false);
  const Bytes copy = vost::test::ReadFile(world.CloudPath());

  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh", 5, 10);
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  save->Init();
  EXPECT_EQ(save->StartLoad(), 0u);
  EXPECT_FALSE(save->IsCloudBusy());
  save->Resolve();
  EXPECT_EQ(MarkerOf(*db), "local");
  EXPECT_EQ(save->GetCloudDocument(), nullptr);

  ASSERT_EQ(save->Save(0), 0u);
  // The local save succeeds, yet no cloud write is started for it.
  EXPECT_FALSE(save->IsCloudBusy());
  EXPECT_EQ(vost::test::ReadFile(world.CloudPath()), copy);
}

TEST(AppSaveCloud, TheCloudCopyIsExactlyTheSlotPayload) {
  SaveWorld world;
  world.SetUpCloud(true);
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("first");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  save->Init();
  // Repeated on purpose: a second Init must not connect again, or one cloud answer would be
  // handled twice.
  save->Init();
  EXPECT_EQ(world.Cloud().GetReadEvent().GetListenerCount(), 1u);
  EXPECT_EQ(world.Cloud().GetWriteEvent().GetListenerCount(), 1u);
  EXPECT_EQ(save->StartLoad(), 1u);
  world.PumpCloud(*save);
  save->Resolve();
  EXPECT_EQ(save->GetCloudDocument(), nullptr) << "there was no cloud copy";

  ASSERT_EQ(save->Save(0), 0u);
  EXPECT_TRUE(save->IsCloudBusy());
  world.PumpCloud(*save);
  EXPECT_EQ(SaveWorld::SlotTool("cloud " + Quote(world.Path("gorran1.2.3.bin").string()) + " " +
                                Quote(world.CloudPath().string()) + " " + world.KeyArguments()),
            "ok\n");
  // A failed local save copies nothing.
  const Bytes copy = vost::test::ReadFile(world.CloudPath());
  // Makes the slot file's write fail. The cloud write may start only after a successful local
  // save, or the cloud would hold a revision that the device does not.
  world.platform->m_Device.m_Faults = {.write = true};
  EXPECT_EQ(save->Save(0), CSaveManagerBase::kResultWriteFailed);
  EXPECT_FALSE(save->IsCloudBusy());
  EXPECT_EQ(vost::test::ReadFile(world.CloudPath()), copy);
}

TEST(AppSaveCloud, ACloudCopyIsReadAsOutsideInput) {
  SaveWorld world;
  // A copy whose child "node" is a template record with a serial: taken as
  // the game's own data it would become a kind of the database.
  TSmartPtr<CDBManager> source = SaveWorld::MakeDatabase("cloud");
  CDBNodePtr evil(new CDBNode());
  evil.GetNode()->SetName("node");
  evil->SetString("serial_id", "EvL1");
  SaveWorld::SaveNode(*source).GetNode()->AttachChild(evil);
  CMemoryStream payload;
  CChunkWriter writer;
  ASSERT_TRUE(writer.Begin(&payload, CAppSave::kTag, CAppSave::kVersion));
  ASSERT_TRUE(source->WriteNode(&payload, SaveWorld::SaveNode(*source)));
  writer.End();
  Bytes bytes(payload.GetData(), payload.GetData() + payload.GetLength());
  // The name as it is stored: a two-byte length of 5, low byte first, that counts the closing
  // zero, then the four letters and the zero.
  const Bytes name = {5, 0, 'n', 'o', 'd', 'e', 0};
  const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(at, bytes.end());
  // The record's tag begins 8 bytes before the name's length. The check below confirms this before
  // any byte is changed.
  const size_t tagAt = size_t(at - bytes.begin()) - 8;
  ASSERT_EQ(Bytes(bytes.begin() + tagAt, bytes.begin() + tagAt + 4), (Bytes{'D', 'B', 'N', 'O'}));
  // Turns "DBNO" into "DBTE". The tag keeps its size, so the lengths stored around it still fit.
  bytes[tagAt + 2] = 'T';
  bytes[tagAt + 3] = 'E';
  vost::test::WriteFile(world.CloudFolder(), CAppSave::kCloudFileName, bytes);
  world.SetUpCloud(true);

  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh", 5, 10);
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  world.StartUp(*save);
  // Neither effect may remain: no kind registered under the serial, and no child merged into the
  // save.
  EXPECT_FALSE(db->GetRegistry().FindByTag(FourCC("EvL1")));
  EXPECT_FALSE(SaveWorld::Child(*db, "node").IsValid());
}

TEST(AppSaveCloud, ANameThatReadsAsProtectedUpToAZeroByteNeverReachesProtected) {
  // The merge finds children by their names as text up to the first zero; a
  // stored name may go on after one. Found by the cloud copy fuzz target.
  SaveWorld world;
  TSmartPtr<CDBManager> source = SaveWorld::MakeDatabase("cloud", 99, 80);
  const CDBNodePtr node = SaveWorld::SaveNode(*source);
  // The '#' holds the place of the zero byte, because a C string given to SetName would end at a
  // real one.
  for (const char* name : {"protected#x", "~protected#y"}) {
    CDBNodePtr extra(new CDBNode());
    extra.GetNode()->SetName(name);
    extra->SetI32("gems", 99);
    node.GetNode()->AttachChild(extra);
  }
  CMemoryStream payload;
  CChunkWriter writer;
  ASSERT_TRUE(writer.Begin(&payload, CAppSave::kTag, CAppSave::kVersion));
  ASSERT_TRUE(source->WriteNode(&payload, node));
  Bytes bytes(payload.GetData(), payload.GetData() + payload.GetLength());
  // Replaces every byte of value 35 in the payload, not just those in the two names, so nothing
  // else added to this save may contain one.
  std::replace(bytes.begin(), bytes.end(), u8('#'), u8(0));

  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh", 5, 50);
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  // Handed to the save object directly, without a cloud file. The event points into bytes, which
  // outlives the call.
  Event_CloudFileRead event;
  event.m_pData = bytes.data();
  event.m_uiSize = u32(bytes.size());
  save->OnCloudRead(event, nullptr);
  ASSERT_TRUE(save->GetCloudDocument());
  save->Resolve();
  // Shows that the copy as a whole was accepted, so the 5 gems below are not simply the result of
  // a refused copy.
  EXPECT_EQ(MarkerOf(*db), "cloud");
  EXPECT_EQ(ChildValue(*db, "protected", "gems"), 5);
  EXPECT_EQ(SaveWorld::SaveNode(*db)->GetChildCount(), 2u);  // "protected" and "settings"
}

TEST(AppSaveCloud, APayloadTheCloudReadWouldIgnoreKeepsThePreviousCopy) {
  SaveWorld world;
  world.SetUpCloud(true);
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("small");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  world.StartUp(*save);
  ASSERT_EQ(save->Save(0), 0u);
  world.PumpCloud(*save);
  const Bytes copy = vost::test::ReadFile(world.CloudPath());
  ASSERT_EQ(RevisionInCloud(world), 1u);

  // Text that compresses well: the slot file stays small while the payload
  // the cloud would hold reaches the size the cloud read ignores.
  String filler;
  // 2500 times 9 characters make 22500. Stored twice that is 45000, above the 40960 at which the
  // cloud read ignores a copy.
  for (i32 i = 0; i < 2500; ++i) filler.Append("progress ");
  ASSERT_EQ(filler.GetLength(), 22500);
  SaveWorld::SaveNode(*db)->SetString("filler1", filler.GetCStr());
  SaveWorld::SaveNode(*db)->SetString("filler2", filler.GetCStr());
  ASSERT_EQ(save->Save(0), 0u);
  // The second save goes to the ".bam" slot. Its file is below the limit, so a check of the slot
  // file's size would let the payload through; the uncompressed size has to decide.
  EXPECT_LT(std::filesystem::file_size(world.Path("gorran1.2.3.bam")), 40960u);
  world.PumpCloud(*save);
  // The local save succeeded, but the cloud keeps the copy from revision 1, which can still be
  // read.
  EXPECT_EQ(vost::test::ReadFile(world.CloudPath()), copy);
}
