// Damaged, refused and unwritable saves: each refused slot file is named in
// one line with its reason, a slot that is no regular file is skipped
// without waiting on it, the profile's fresh start and a failed write are
// said, no better copy is lost to a save of the run, and no save writes
// a revision below one it read.

#include "SaveTestSupport.h"
#include "foundation/ChunkWriter.h"
#include "foundation/ZStream.h"
#include "saves/SaveRetry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace vost;
using vost::test::Bytes;
using vost::test::CountOf;
using vost::test::SaveWorld;

namespace {

const char* kOtherDevice = "00000000-1111-4222-8333-444444444444";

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
      // Opening it waited for a writer for ever; the file layer names it
      // too. It cannot be read, so no save goes over it.
      {"a FIFO as the slot",
       [&bin](SaveWorld& world) {
         std::filesystem::remove(world.Path(bin));
         ASSERT_EQ(mkfifo(world.Path(bin).c_str(), 0600), 0);
       },
       "bam",
       "game: the save slot 'gorran1.2.3.bin': refused: it cannot be read (it is not a regular file); no save of "
       "this run goes over it\n"},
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
       "dropped\n"
       "game: the save slot 'gorran1.2.3.bam': it is kept as it is for this run: the save applied beside it did not "
       "verify\n"},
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
    // The lines above are all the load says.
    EXPECT_EQ(CountOf(log, "game: "), CountOf(c.named, "\n")) << log;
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

TEST(SaveRefusal, ABetterCopyIsKeptFromEverySaveOfTheRun) {
  // Saves move between devices, so another device's newer slot is applied;
  // the run's first save went over it and the second over this device's
  // verified copy beside it (credits 4242 became the other file's 1 in both
  // slots). A slot a newer client of this device wrote was passed over, then
  // saved over all the same.
  struct Slot {
    const char* version;  // of the client that wrote it
    u64 revision;
    const char* marker;
    const char* identifier;  // null: this device
  };
  struct Case {
    const char* what;
    Slot bin;
    Slot bam;
    const char* applied;
    const char* kept;     // "bin", "bam", "both" or "none"
    const char* written;  // the slots the run's three saves wrote, in order
    const char* said;     // a line of the log, or ""
  } cases[] = {
      {"a verified bin beside an unverified newer bam",
       {"1.2.3", 5, "mine", nullptr},
       {"1.2.3", 6, "theirs", kOtherDevice},
       "theirs",
       "bin",
       "bam bam bam",
       "the save slot 'gorran1.2.3.bin': it is kept as it is for this run: the save applied beside it did not verify"},
      {"a verified bam beside an unverified newer bin",
       {"1.2.3", 6, "theirs", kOtherDevice},
       {"1.2.3", 5, "mine", nullptr},
       "theirs",
       "bam",
       "bin bin bin",
       "the save slot 'gorran1.2.3.bam': it is kept as it is for this run: the save applied beside it did not verify"},
      {"a verified bin of a newer client",
       {"1.2.4", 9, "newer", nullptr},
       {"1.2.3", 4, "mine", nullptr},
       "mine",
       "bin",
       "bam bam bam",
       "the save slot 'gorran1.2.3.bin': it is passed over: a newer client version wrote it"},
      // Another device's file from a newer client is no copy of this one's.
      {"an unverified bin of a newer client",
       {"1.2.4", 9, "newer", kOtherDevice},
       {"1.2.3", 4, "mine", nullptr},
       "mine",
       "none",
       "bin bam bin",
       "the save slot 'gorran1.2.3.bin': it is passed over: a newer client version wrote it"},
      {"both slots a newer client's",
       {"1.2.4", 9, "newer", nullptr},
       {"1.2.4", 8, "newer", nullptr},
       "fresh",
       "both",
       "",
       "the save slots 'gorran1.2.3.bin' and 'gorran1.2.3.bam' are both kept as they are: this run saves nothing"},
      // An unverified older slot is not the better copy: the slots alternate.
      {"an unverified older bam",
       {"1.2.3", 6, "mine", nullptr},
       {"1.2.3", 5, "theirs", kOtherDevice},
       "mine",
       "none",
       "bin bam bin",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorld world;
    world.WriteSlot("gorran1.2.3.bin", c.bin.version, c.bin.revision, c.bin.marker, 5, c.bin.identifier);
    world.WriteSlot("gorran1.2.3.bam", c.bam.version, c.bam.revision, c.bam.marker, 5, c.bam.identifier);
    world.platform->m_Log.clear();

    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    save->LoadLocal();
    save->Resolve();
    EXPECT_EQ(SaveWorld::SaveNode(*db)->GetString("marker", String()), c.applied);
    const std::string kept = c.kept;
    EXPECT_EQ(save->IsSlotKept(0), kept == "bin" || kept == "both");
    EXPECT_EQ(save->IsSlotKept(1), kept == "bam" || kept == "both");
    std::string written;
    for (int i = 0; i < 3; ++i) {
      const Bytes bin = world.Read("gorran1.2.3.bin");
      const Bytes bam = world.Read("gorran1.2.3.bam");
      EXPECT_EQ(save->Save(0), kept == "both" ? CSaveManagerBase::kResultWriteFailed : CSaveManagerBase::kResultOk);
      if (world.Read("gorran1.2.3.bin") != bin) written += " bin";
      if (world.Read("gorran1.2.3.bam") != bam) written += " bam";
    }
    EXPECT_EQ(written, c.written[0] ? std::string(" ") + c.written : "");
    // Why a slot is kept is said once.
    if (*c.said) {
      EXPECT_EQ(CountOf(world.platform->m_Log, std::string("game: ") + c.said + "\n"), 1u) << world.platform->m_Log;
    }
  }
}

TEST(SaveRefusal, AKeptCopyGoesBackIntoTheAlternationOnceASaveOfThisDeviceStandsBesideIt) {
  SaveWorld world;
  world.WriteSlot("gorran1.2.3.bin", "1.2.3", 5, "mine");
  world.WriteSlot("gorran1.2.3.bam", "1.2.3", 6, "theirs", 5, kOtherDevice);
  {
    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    save->LoadLocal();
    save->Resolve();
    ASSERT_EQ(save->Save(0), 0u);
  }
  // The next run finds two verified slots: the newer, its own, is applied
  // and the slots alternate as ever.
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  save->LoadLocal();
  save->Resolve();
  EXPECT_EQ(SaveWorld::SaveNode(*db)->GetString("marker", String()), "theirs");
  EXPECT_TRUE(save->GetLocalDocument()->m_bDigestValid);
  EXPECT_FALSE(save->IsSlotKept(0));
  EXPECT_FALSE(save->IsSlotKept(1));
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
      // Never wrapped round to 0: both slots are numbered again, the other
      // slot 1 and this one 2.
      {"at the top the slots are numbered again", "1.2.3", ~u64{0}, 3, 2},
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

TEST(SaveRefusal, AtTheTopRevisionTheLastSaveOfTheRunIsTheOneTheNextStartUpTakes) {
  // A slot at the top revision kept it for every later save, so the two
  // slots tied and ".bin" won: a run that saved an even number of times
  // lost its last save.
  constexpr u64 kTop = ~u64{0};
  struct Case {
    const char* what;
    u64 bin;
    u64 bam;
    const char* binDevice;  // null: this device
    const char* bamDevice;
  } cases[] = {
      {"bin at the top", kTop, 3, nullptr, nullptr},
      {"bam at the top", 3, kTop, nullptr, nullptr},
      {"bin one below the top", kTop - 1, 3, nullptr, nullptr},
      // Saves go to the applied slot only; the kept one is never written.
      {"another device's bam at the top beside a kept bin", 5, kTop, nullptr, kOtherDevice},
      {"another device's bin at the top beside a kept bam at the top", kTop, kTop, kOtherDevice, nullptr},
  };
  for (const Case& c : cases) {
    for (int saves = 1; saves <= 4; ++saves) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(saves) + " saves");
      SaveWorld world;
      world.WriteSlot("gorran1.2.3.bin", "1.2.3", c.bin, "bin", 5, c.binDevice);
      world.WriteSlot("gorran1.2.3.bam", "1.2.3", c.bam, "bam", 5, c.bamDevice);
      {
        TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
        TSmartPtr<CAppSave> save = world.NewSave(*db);
        save->LoadLocal();
        save->Resolve();
        for (int i = 1; i <= saves; ++i) {
          SaveWorld::SaveNode(*db)->SetString("marker", ("save " + std::to_string(i)).c_str());
          ASSERT_EQ(save->Save(0), 0u);
        }
      }
      TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
      TSmartPtr<CAppSave> save = world.NewSave(*db);
      ASSERT_EQ(save->LoadLocal(), 0u);
      save->Resolve();
      EXPECT_EQ(SaveWorld::SaveNode(*db)->GetString("marker", String()), ("save " + std::to_string(saves)).c_str());
    }
  }
}

TEST(SaveRefusal, ACompressedPayloadCutShortOrShortOfItsClaimIsRefused) {
  // zlib's own stream of a good payload behind the compressed stream's
  // header: the node ends before the stream's checksum does, so a stream cut
  // there, or one that inflates short of the header's size, read as whole.
  SaveWorld world;
  world.WriteSlot("gorran1.2.3.bin", "1.2.3", 3, "whole");
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  const Bytes payload = world.Payload("gorran1.2.3.bin", *save);
  const u32 size = u32(payload.size());

  Bytes zlibStream(compressBound(size));
  uLongf zlibSize = zlibStream.size();
  ASSERT_EQ(compress2(zlibStream.data(), &zlibSize, payload.data(), size, 9), Z_OK);
  zlibStream.resize(zlibSize);
  struct Case {
    const char* what;
    u32 cut;    // bytes taken off the end of zlib's stream
    u32 extra;  // added to the size the header claims
    bool loads;
  } cases[] = {
      {"whole", 0, 0, true},
      {"its checksum cut off", 4, 0, false},
      {"its last byte cut off", 1, 0, false},
      {"a claim one byte above what it inflates to", 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMemoryStream data;
    const u32 n = u32(zlibStream.size()) - c.cut;
    const u32 header[3] = {FourCC("QvZP"), size + c.extra, n};
    ASSERT_TRUE(data.WriteAll(header, sizeof header) && data.WriteAll(zlibStream.data(), n));
    CMemoryStream slot;
    ASSERT_TRUE(CAppSave::WriteSignedFile(slot, data, save->GetIntegrityKey()));
    slot.Seek(0, CStream::kSeekStart);
    CSaveDocument document("slot");
    EXPECT_EQ(save->ParseFile(slot, true, true, document),
              c.loads ? CSaveManagerBase::kResultOk : CSaveManagerBase::kResultBadData);
    EXPECT_EQ(document.m_bLoaded, c.loads);
    EXPECT_EQ(document.m_spNode.IsValid(), c.loads);
    if (!c.loads) {
      EXPECT_STREQ(document.m_pszRefusal, "refused: its compressed data is cut short or damaged");
    }
  }
}

TEST(SaveRefusal, ASlotCutInsideItsLastChildIsRefusedAndNoSaveWritesTheLoss) {
  // Its document cut inside its last child and signed again read as whole
  // with the children before the cut, said nothing, and the next save wrote
  // the loss into both slots.
  SaveWorld world;
  world.WriteSlot("gorran1.2.3.bin", "1.2.3", 3, "bin");
  world.WriteSlot("gorran1.2.3.bam", "1.2.3", 2, "bam");
  // This run's own settings differ from the saved ones: a loss shows.
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh", 5, 77);
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  const Bytes payload = world.Payload("gorran1.2.3.bin", *save);
  const std::string last = "settings";
  const auto at = std::search(payload.begin(), payload.end(), last.begin(), last.end());
  ASSERT_NE(at, payload.end());
  ASSERT_EQ(std::search(at + 1, payload.end(), last.begin(), last.end()), payload.end()) << "the last child";
  const Bytes cut(payload.begin(), at + std::ptrdiff_t(last.size()) + 6);
  CMemoryStream compressed;
  CZStream zip(&compressed, true, 0, 0);
  ASSERT_TRUE(zip.WriteAll(cut.data(), u32(cut.size())));
  ASSERT_TRUE(zip.Close());
  CMemoryStream file;
  ASSERT_TRUE(CAppSave::WriteSignedFile(file, compressed, save->GetIntegrityKey()));
  vost::test::WriteFile(world.UserFolder(), "gorran1.2.3.bin",
                        Bytes(file.GetData(), file.GetData() + file.GetLength()));

  world.platform->m_Log.clear();
  ASSERT_EQ(save->LoadLocal(), 0u);
  save->Resolve();
  EXPECT_EQ(world.platform->m_Log,
            "game: the save slot 'gorran1.2.3.bin': refused: its data ends inside the save: the rest is cut off\n");
  EXPECT_EQ(SaveWorld::SaveNode(*db)->GetString("marker", String()), "bam");
  EXPECT_EQ(SaveWorld::Child(*db, "settings")->GetInt("volume", 0), 50);

  // The next save goes over the damaged slot; both slots hold the settings.
  ASSERT_EQ(save->Save(0), 0u);
  for (const char* name : {"gorran1.2.3.bin", "gorran1.2.3.bam"}) {
    SCOPED_TRACE(name);
    TSmartPtr<CDBManager> reader = SaveWorld::MakeDatabase("reader");
    TSmartPtr<CAppSave> check = world.NewSave(*reader);
    Bytes bytes = world.Read(name);
    CStream stream(bytes.data(), u32(bytes.size()), false);
    CSaveDocument document("slot");
    ASSERT_EQ(check->ParseFile(stream, true, true, document), CSaveManagerBase::kResultOk);
    const CDBNode* settings = document.m_spNode.GetNode()->FindChildByName("settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetInt("volume", 0), 50);
  }
}

namespace {

/// A fresh save resolved, with its retry, on a world whose device faults
/// the tests set.
struct RetryWorld {
  SaveWorld world;
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  CSaveRetry retry;

  RetryWorld() { save->Resolve(); }
  /// The retry's updates for `seconds`, a quarter second each.
  void Run(float seconds) {
    for (float t = 0.0f; t < seconds; t += 0.25f) retry.Update(*save, world.platform.get(), 0.25f);
  }
};

}  // namespace

TEST(SaveRefusal, TheFirstSaveThatGetsThroughAfterAFailureSaysSoWhicheverItIs) {
  // Only a retry's success was said; an ordinary save that got through
  // first left the failure standing in the log.
  RetryWorld retrying;
  SaveWorld& world = retrying.world;
  const TSmartPtr<CAppSave>& save = retrying.save;
  const auto run = [&](float seconds) { retrying.Run(seconds); };
  world.platform->m_Log.clear();
  EXPECT_EQ(save->Save(0), 0u);
  EXPECT_EQ(world.platform->m_Log, "") << "no failure before it";

  world.platform->m_Device.m_Faults.write = true;
  EXPECT_NE(save->Save(0), 0u);
  run(1.0f);
  world.platform->m_Device.m_Faults.write = false;
  world.platform->m_Log.clear();
  EXPECT_EQ(save->Save(0), 0u) << "an ordinary save, before the retry's turn";
  EXPECT_EQ(world.platform->m_Log, "game: the game is saved again\n");
  run(25.0f);
  EXPECT_EQ(save->Save(0), 0u);
  EXPECT_EQ(world.platform->m_Log, "game: the game is saved again\n") << "said once";
}

TEST(SaveRefusal, TheTemporarySlotsOfRunsThatEndedWhileSavingAreRemovedAtStartUp) {
  // A run killed in the middle of a save left its temporary slot file, and
  // they piled up for good.
  SaveWorld world;
  world.WriteSlot("gorran1.2.3.bin", "1.2.3", 3, "bin");
  // No process ever has the system's largest identifier.
  std::ifstream limit("/proc/sys/kernel/pid_max");
  long ended = 0;
  ASSERT_TRUE(limit >> ended);
  const std::string own = "gorran1.2.3.bin." + std::to_string(getpid()) + ".7.tmp";
  for (const std::string& name : {"gorran1.2.3.bin." + std::to_string(ended) + ".2.tmp",
                                  "gorran1.1.9.bam." + std::to_string(ended) + ".5.tmp", own}) {
    vost::test::WriteFile(world.UserFolder(), name, Bytes{1, 2, 3});
  }
  world.platform->m_Log.clear();
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  ASSERT_EQ(save->LoadLocal(), 0u);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(world.UserFolder())) {
    if (entry.path().extension() == ".tmp") left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{own});
  EXPECT_EQ(CountOf(world.platform->m_Log,
                    "game: 2 temporary save files left by a run that ended while saving were removed\n"),
            1u)
      << world.platform->m_Log;
}

TEST(SaveRefusal, ASaveThatCannotBeWrittenIsToldOnceOnScreenAndTriedAgainUntilItIs) {
  // On a full disk every save failed with a line in the log alone, and
  // nothing tried again.
  RetryWorld retrying;
  SaveWorld& world = retrying.world;
  const TSmartPtr<CAppSave>& save = retrying.save;
  const auto run = [&](float seconds) { retrying.Run(seconds); };
  const std::string alert = std::string(CSaveRetry::kTitle) + ": " + CSaveRetry::kMessage + "\n";

  world.platform->m_Device.m_Faults.write = true;  // writes come up short, as on a full disk
  run(1.0f);
  EXPECT_FALSE(save->IsSavePending());
  EXPECT_EQ(world.platform->m_Alerts, "");
  EXPECT_EQ(save->Save(0), CSaveManagerBase::kResultWriteFailed);
  EXPECT_TRUE(save->IsSavePending());
  run(25.0f);  // told once; tried again twice, every ten seconds
  EXPECT_EQ(world.platform->m_Alerts, alert);
  EXPECT_EQ(CountOf(world.platform->m_Log, "' cannot be written: writing it failed"), 3u) << world.platform->m_Log;
  EXPECT_FALSE(world.Exists("gorran1.2.3.bin") || world.Exists("gorran1.2.3.bam"));

  world.platform->m_Device.m_Faults.write = false;  // room made
  world.platform->m_Log.clear();
  run(10.0f);
  EXPECT_FALSE(save->IsSavePending());
  EXPECT_EQ(world.platform->m_Log, "game: the game is saved again\n");
  EXPECT_TRUE(world.Exists("gorran1.2.3.bin") || world.Exists("gorran1.2.3.bam"));
  EXPECT_EQ(world.platform->m_Alerts, alert);

  // A later failure is told again.
  world.platform->m_Device.m_Faults.write = true;
  EXPECT_NE(save->Save(0), 0u);
  run(1.0f);
  EXPECT_EQ(world.platform->m_Alerts, alert + alert);
}
