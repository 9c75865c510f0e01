#include "../../database/DBFixtures.h"
#include "SaveTestSupport.h"
#include "foundation/ZStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace vost;
using vost::test::Bytes;
using vost::test::Quote;
using vost::test::SaveWorld;
using vost::test::SFaults;

namespace {

const char* kOtherDevice = "00000000-1111-4222-8333-444444444444";

String MarkerOf(CDBManager& db) { return SaveWorld::SaveNode(db)->GetString("marker", String("none")); }
u64 RevisionOf(CDBManager& db) { return SaveWorld::SaveNode(db)->GetUI64("revision", 0); }

/// The revision stored in a slot file, read with a save of this device.
u64 RevisionInFile(SaveWorld& world, const std::string& name) {
  TSmartPtr<CDBManager> db(new CDBManager());
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  CSaveDocument document("probe");
  CFileSystem* device = world.platform->GetSaveFileDevice();
  TSmartPtr<IFile> file = device->Open(name.c_str(), false);
  EXPECT_EQ(save->LoadFile(file.Get(), true, true, document), 0u) << name;
  return document.m_spNode ? document.m_spNode->GetUI64("revision", 0) : 0;
}

}  // namespace

TEST(AppSave, FirstRunWritesAFileThatAnIndependentReaderAccepts) {
  SaveWorld world;
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("first");
  TSmartPtr<CAppSave> save = world.NewSave(*db);

  EXPECT_EQ(save->LoadLocal(), 1u);
  EXPECT_EQ(save->Resolve(), 1u);
  ASSERT_EQ(save->Save(0), 0u);
  EXPECT_TRUE(world.Exists("gorran1.2.3.bin"));
  EXPECT_FALSE(world.HasTempFile());

  const std::string out = SaveWorld::SlotTool("verify " + Quote(world.Path("gorran1.2.3.bin").string()) + " " +
                                              world.KeyArguments() + " " + Quote(SaveWorld::kDeviceName));
  EXPECT_EQ(out, "ok\n");

  // Read back by the next run: revision 1, this device's name and model.
  TSmartPtr<CDBManager> next = SaveWorld::MakeDatabase("next");
  TSmartPtr<CAppSave> reader = world.NewSave(*next);
  ASSERT_EQ(reader->LoadLocal(), 0u);
  const CSaveDocument& document = *reader->GetLocalDocument();
  EXPECT_TRUE(document.m_bDigestValid);
  EXPECT_EQ(document.m_spNode->GetUI64("revision", 0), 1u);
  EXPECT_EQ(document.m_spNode->GetUI32("client_version", 0), 123u);
  EXPECT_EQ(document.m_spNode->GetString("device_model", String()), world.platform->GetMachineName());
  EXPECT_EQ(CAppSave::ReadDeviceName(document), world.platform->GetDeviceName());
}

TEST(AppSave, AnEmptyIdentifierKeepsTheKey) {
  SaveWorld world;
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("key");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  const CByteBuffer& key = save->GetIntegrityKey();
  ASSERT_EQ(key.GetSize(), 36u);
  const Bytes before(key.GetData(), key.GetData() + key.GetSize());
  save->SetIntegrityKey(String());
  EXPECT_EQ(Bytes(key.GetData(), key.GetData() + key.GetSize()), before);
}

TEST(AppSave, TheNewestAcceptableSlotIsAppliedAndTheNextSaveGoesToBin) {
  struct Case {
    const char* what;
    u64 binRevision;
    u64 bamRevision;
    const char* binVersion;  // the client that wrote the ".bin" file
    bool truncateBin;
    const char* applied;
    u64 next;
  } cases[] = {
      {"bin 7, bam 8", 7, 8, "1.2.3", false, "bam", 9},
      {"bin 8, bam 7", 8, 7, "1.2.3", false, "bin", 9},
      {"equal revisions", 5, 5, "1.2.3", false, "bin", 6},
      {"bin truncated", 9, 4, "1.2.3", true, "bam", 5},
  };
  // A newer client's slot is kept from the saves: SaveRefusal tests it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorld world;
    world.WriteSlot("gorran1.2.3.bin", c.binVersion, c.binRevision, "bin");
    world.WriteSlot("gorran1.2.3.bam", "1.2.3", c.bamRevision, "bam");
    if (c.truncateBin) std::filesystem::resize_file(world.Path("gorran1.2.3.bin"), 100);
    const Bytes bam = world.Read("gorran1.2.3.bam");

    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    EXPECT_EQ(save->Save(0), CSaveManagerBase::kResultNotLoaded);
    ASSERT_EQ(save->LoadLocal(), 0u);
    save->Resolve();
    EXPECT_EQ(MarkerOf(*db), c.applied);
    // Applying stamps this device's client version over the file's.
    EXPECT_EQ(SaveWorld::SaveNode(*db)->GetUI32("client_version", 0), 123u);

    ASSERT_EQ(save->Save(0), 0u);
    EXPECT_EQ(RevisionInFile(world, "gorran1.2.3.bin"), c.next);
    EXPECT_EQ(world.Read("gorran1.2.3.bam"), bam);
    // And the one after it goes to ".bam".
    ASSERT_EQ(save->Save(0), 0u);
    EXPECT_EQ(RevisionInFile(world, "gorran1.2.3.bam"), c.next + 1);
    EXPECT_FALSE(world.HasTempFile());
  }
}

TEST(AppSave, TheSearchStepsDownThroughOlderVersions) {
  struct Case {
    const char* what;
    const char* file;  // written, by a client of `version`
    const char* version;
    bool found;  // FindSaveFiles(0) lists the file itself
    const char* applied;
  } cases[] = {
      {"1.1.9 below 1.2.3", "gorran1.1.9.bin", "1.1.9", true, "old"},
      {"only the older single file", "gorran.dat", "1.0.0", false, "old"},
      {"a newer version's file is not looked at", "gorran1.2.4.bin", "1.2.4", false, "fresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorld world;
    world.WriteSlot(c.file, c.version, 3, "old");

    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    TArray<String> names;
    EXPECT_EQ(save->FindSaveFiles(0, names), c.found);
    ASSERT_EQ(names.GetCount(), 1u);
    EXPECT_EQ(names[0], c.found ? c.file : CAppSave::kLegacyFileName);

    const bool applies = std::string(c.applied) == "old";
    EXPECT_EQ(save->LoadLocal(), applies ? 0u : 1u);
    save->Resolve();
    EXPECT_EQ(MarkerOf(*db), c.applied);
    ASSERT_EQ(save->Save(0), 0u);
    EXPECT_EQ(RevisionInFile(world, "gorran1.2.3.bin"), applies ? 4u : 1u);
    // The older file stays where it was.
    EXPECT_TRUE(world.Exists(c.file));
  }
}

TEST(AppSave, OnlyAFileOfThisDeviceChangesProtected) {
  struct Case {
    const char* what;
    const char* writer;  // identifier that keyed the file; null: this device
    const char* extraChild;
    i32 gems;
  } cases[] = {
      {"this device", nullptr, nullptr, 99},
      {"another device", kOtherDevice, nullptr, 5},
      {"another device removing protected", kOtherDevice, "~protected", 5},
      {"another device with a second protected", kOtherDevice, "PROTECTED", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorld world;
    {
      TSmartPtr<CDBManager> source = SaveWorld::MakeDatabase("copied", 99, 80);
      if (c.extraChild) {
        CDBNodePtr extra(new CDBNode());
        extra.GetNode()->SetName(c.extraChild);
        extra->SetI32("gems", 99);
        SaveWorld::SaveNode(*source).GetNode()->AttachChild(extra);
      }
      TSmartPtr<CAppSave> writer = world.NewSave(*source, c.writer);
      writer->Resolve();
      ASSERT_EQ(writer->Save(0), 0u);
    }

    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh", 5, 50);
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    ASSERT_EQ(save->LoadLocal(), 0u);
    EXPECT_EQ(save->GetLocalDocument()->m_bDigestValid, c.writer == nullptr);
    save->Resolve();
    EXPECT_EQ(MarkerOf(*db), "copied");
    EXPECT_EQ(SaveWorld::Child(*db, "settings")->GetInt("volume", 0), 80);
    CDBNodePtr guarded = SaveWorld::Child(*db, "protected");
    EXPECT_EQ(guarded.IsValid() ? guarded->GetInt("gems", 0) : -1, c.gems);
    EXPECT_EQ(RevisionOf(*db), 1u);
  }
}

TEST(AppSave, SaveBeforeTheResolutionWritesNothing) {
  SaveWorld world;
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("early");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  EXPECT_EQ(save->Save(0), CSaveManagerBase::kResultNotLoaded);
  save->LoadLocal();
  EXPECT_EQ(save->Save(0), CSaveManagerBase::kResultNotLoaded);
  for (const auto& entry : std::filesystem::directory_iterator(world.UserFolder())) {
    EXPECT_EQ(entry.path().filename(), vost::kDeviceIdFileName);
  }
}

TEST(AppSave, AFailedSaveKeepsTheSlotFile) {
  struct Case {
    const char* what;
    SFaults faults;
    u32 result;
  } cases[] = {
      {"temporary file not opened", {.open = true}, CSaveManagerBase::kResultNoFile},
      {"short write", {.write = true}, CSaveManagerBase::kResultWriteFailed},
      {"close", {.close = true}, CSaveManagerBase::kResultWriteFailed},
      {"rename", {.rename = true}, CSaveManagerBase::kResultWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveWorld world;
    world.WriteSlot("gorran1.2.3.bin", "1.2.3", 3, "kept");
    const Bytes before = world.Read("gorran1.2.3.bin");

    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    ASSERT_EQ(save->LoadLocal(), 0u);
    save->Resolve();
    world.platform->m_Device.m_Faults = c.faults;
    EXPECT_EQ(save->Save(0), c.result);
    EXPECT_EQ(world.Read("gorran1.2.3.bin"), before);
    EXPECT_FALSE(world.HasTempFile());
    // The revision and the slot moved on all the same.
    EXPECT_EQ(save->GetRevision(), 4u);
    EXPECT_EQ(save->GetSlot(), 1u);
  }
}

TEST(AppSave, ASaveTooLargeToLoadIsRefused) {
  SaveWorld world;
  world.WriteSlot("gorran1.2.3.bin", "1.2.3", 3, "kept");
  const Bytes before = world.Read("gorran1.2.3.bin");

  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
  TSmartPtr<CAppSave> save = world.NewSave(*db);
  ASSERT_EQ(save->LoadLocal(), 0u);
  save->Resolve();
  // Text that hardly compresses, 60000 characters in two parameters.
  u32 state = 12345;
  for (const char* name : {"noise1", "noise2"}) {
    String noise;
    for (i32 i = 0; i < 30000; ++i) {
      state = state * 1103515245u + 12345u;
      noise.AppendChar(static_cast<char>('!' + (state >> 16) % 90));
    }
    SaveWorld::SaveNode(*db)->SetString(name, noise.GetCStr());
  }
  EXPECT_EQ(save->Save(0), CSaveManagerBase::kResultWriteFailed);
  EXPECT_EQ(world.Read("gorran1.2.3.bin"), before);
  EXPECT_FALSE(world.HasTempFile());
}

TEST(AppSave, TheLoaderTakesFilesBelow40960Bytes) {
  SaveWorld world;
  world.WriteSlot("gorran1.2.3.bin", "1.2.3", 3, "sized");
  struct Case {
    u32 size;
    u32 result;
  } cases[] = {{40959, 0}, {40960, CSaveManagerBase::kResultBadData}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string name = "sized" + std::to_string(c.size);
    EXPECT_EQ(SaveWorld::SlotTool("resize " + Quote(world.Path("gorran1.2.3.bin").string()) + " " +
                                  Quote(world.Path(name).string()) + " " + std::to_string(c.size) + " " +
                                  world.KeyArguments()),
              "ok\n");
    ASSERT_EQ(std::filesystem::file_size(world.Path(name)), c.size);

    TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
    TSmartPtr<CAppSave> save = world.NewSave(*db);
    CSaveDocument document("sized");
    TSmartPtr<IFile> file = world.platform->GetSaveFileDevice()->Open(name.c_str(), false);
    EXPECT_EQ(save->LoadFile(file.Get(), true, true, document), c.result);
    if (c.result == 0) {
      EXPECT_TRUE(document.m_bDigestValid);
      EXPECT_EQ(document.m_spNode->GetString("marker", String()), "sized");
    }
  }
}

TEST(AppSave, ParseFileNamesWhatIsWrongWithAPayload) {
  SaveWorld world;
  world.WriteSlot("gorran1.2.3.bin", "1.2.3", 3, "parsed");
  TSmartPtr<CDBManager> db = SaveWorld::MakeDatabase("fresh");
  TSmartPtr<CAppSave> save = world.NewSave(*db);

  // The payload of a good file, taken out the way the loader does.
  const Bytes good = world.Payload("gorran1.2.3.bin", *save);

  auto patched = [&](u32 offset, u32 word) {
    Bytes b = good;
    std::memcpy(b.data() + offset, &word, 4);
    return b;
  };
  Bytes cut = good;
  cut.resize(8 + 20);
  // A node chain deeper than a read takes: it used to load cut short, with
  // what followed it gone, and be applied as a good save.
  Bytes deep(good.begin(), good.begin() + 8);
  for (const Bytes& part : {vost::test::DatabaseHeader(), vost::test::DeepChainRoot(300)}) {
    deep.insert(deep.end(), part.begin(), part.end());
  }
  struct Case {
    const char* what;
    Bytes payload;
    u32 result;
  } cases[] = {
      {"good", good, 0},
      {"another tag", patched(0, FourCC("GORX")), CSaveManagerBase::kResultBadVersion},
      {"version 2", patched(4, 2), CSaveManagerBase::kResultBadVersion},
      {"no readable node", cut, CSaveManagerBase::kResultBadData},
      {"a chain past the read limit", deep, CSaveManagerBase::kResultBadData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // As a slot file: compressed and signed.
    CStream raw(const_cast<u8*>(c.payload.data()), u32(c.payload.size()), false);
    CMemoryStream zipped;
    CZStream zip(&zipped, true, 0, 0);
    ASSERT_TRUE(zip.WriteAll(c.payload.data(), u32(c.payload.size())));
    ASSERT_TRUE(zip.Close());
    CMemoryStream slot;
    ASSERT_TRUE(CAppSave::WriteSignedFile(slot, zipped, save->GetIntegrityKey()));
    slot.Seek(0, CStream::kSeekStart);
    CSaveDocument fromSlot("slot");
    EXPECT_EQ(save->ParseFile(slot, true, true, fromSlot), c.result);
    EXPECT_EQ(fromSlot.m_bLoaded, c.result == 0);
    EXPECT_TRUE(fromSlot.m_bDigestValid);

    // As bare bytes, neither signed nor compressed.
    CSaveDocument bare("bare");
    EXPECT_EQ(save->ParseFile(raw, false, false, bare), c.result);
    EXPECT_FALSE(bare.m_bDigestValid);
    if (c.result == 0) {
      EXPECT_EQ(bare.m_spNode->GetString("marker", String()), "parsed");
    }
  }
}
