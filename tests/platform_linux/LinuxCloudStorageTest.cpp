/*
 * Runs the Linux cloud storage and its preferences file over real scratch folders and checks the
 * files, events and stored text that result. A CloudWorld joins a storage to a user folder and a
 * cloud folder and copies the events it fires into plain records. The usual path is to prepare
 * files and preferences, call Setup, ask for reads, writes or deletes, and then call Update, which
 * fires their events; a query answers at once. The later tests build their own objects to cover a
 * folder that cannot be made, the platform's choice of storage, and how preference lines are
 * escaped, skipped and limited in size.
 */
#include "../files/FileTestSupport.h"
#include "../foundation/ExternalTool.h"
#include "files/FileDevice.h"
#include "foundation/MemoryStream.h"
#include "platform/linux/LinuxCloudStorage.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxPreferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace vost;
using vost::test::Bytes;
using vost::test::ReadFile;
using vost::test::ScratchDir;
using vost::test::ToBytes;
using vost::test::WriteFile;

namespace {

/// What one fired event carried, with the busy state and thread seen then.
struct SSeen {
  std::string kind;
  i32 result = 0;
  u32 tag = 0;
  std::string name;
  Bytes data;
  bool dataPointer = false;
  u32 modTime = 0;
  // Sampled inside the listener, so it tells whether the storage lowers its count before or after
  // firing the event.
  bool busy = false;
  std::thread::id thread;
};

/// A file list the storage reported, and how many file events came before.
struct SListed {
  std::vector<std::string> names;
  size_t after = 0;
};

/// A user folder with its preferences and a cloud folder beside it, the
/// storage over them (the user folder as its local one), and listeners on
/// every event source.
struct CloudWorld {
  // Built in this order and destroyed in reverse: the folder paths come from dir, the preferences
  // take the device's address, and the storage uses the preferences. The listeners come last, so
  // they end before the storage.
  ScratchDir dir;
  CFileDevice userDevice;
  CLinuxPreferences preferences;
  CLinuxCloudStorage cloud;
  std::vector<SSeen> seen;
  std::vector<i32> statuses;
  std::vector<SListed> lists;

  TEventListener<Event_CloudFileRead> readListener;
  TEventListener<Event_CloudFileWritten> writeListener;
  TEventListener<Event_CloudFileDeleted> deleteListener;
  TEventListener<Event_CloudFileQueried> queryListener;
  TEventListener<Event_CloudStatus> statusListener;

  // Leaves Setup to the test, so that files and stored answers can be put in place first. The
  // listeners are connected here already, which is how the statuses fired during Setup reach the
  // records.
  CloudWorld()
      : userDevice(UserFolder().c_str(), UserFolder().c_str()),
        preferences(&userDevice),
        cloud(String(CloudFolder().c_str()), String(UserFolder().c_str()), preferences) {
    std::filesystem::create_directories(UserFolder());
    userDevice.SetRootKind(CFileDevice::kRootDocuments);
    readListener.Bind(this, &CloudWorld::OnRead);
    writeListener.Bind(this, &CloudWorld::OnWrite);
    deleteListener.Bind(this, &CloudWorld::OnDelete);
    queryListener.Bind(this, &CloudWorld::OnQuery);
    statusListener.Bind(this, &CloudWorld::OnStatus);
    cloud.GetReadEvent().Connect(readListener);
    cloud.GetWriteEvent().Connect(writeListener);
    cloud.GetDeleteEvent().Connect(deleteListener);
    cloud.GetQueryEvent().Connect(queryListener);
    cloud.GetStatusEvent().Connect(statusListener);
  }

  std::filesystem::path UserFolder() const { return dir.GetPath() / "user"; }
  std::filesystem::path CloudFolder() const { return dir.GetPath() / "cloud"; }
  std::filesystem::path CloudPath(const std::string& name) const { return CloudFolder() / name; }
  std::filesystem::path UserPath(const std::string& name) const { return UserFolder() / name; }

  /// Set up with the user's permission already given.
  void Allow() {
    // Both keys have to be in place before Setup, which otherwise opens the permission question
    // and leaves the storage unavailable.
    preferences.SetBool(CLinuxCloudStorage::kKeyUserAllowed, true);
    preferences.SetBool(CLinuxCloudStorage::kKeyAskUser, false);
    ASSERT_TRUE(cloud.Setup());
  }

  SSeen Head(const char* kind, const SCloudFileEvent& event) {
    SSeen s;
    s.kind = kind;
    s.result = event.m_iResult;
    s.tag = event.m_uiUserTag;
    s.name = event.m_sFileName.GetCStr();
    s.busy = cloud.IsBusy();
    s.thread = std::this_thread::get_id();
    return s;
  }
  void OnRead(const Event_CloudFileRead& event, CContext*) {
    SSeen s = Head("read", event);
    // The bytes go once the event has fired: copied here.
    if (event.m_pData) s.data.assign(event.m_pData, event.m_pData + event.m_uiSize);
    s.dataPointer = event.m_pData != nullptr;
    s.modTime = event.m_uiModTime;
    seen.push_back(s);
  }
  void OnWrite(const Event_CloudFileWritten& event, CContext*) { seen.push_back(Head("written", event)); }
  void OnDelete(const Event_CloudFileDeleted& event, CContext*) { seen.push_back(Head("deleted", event)); }
  void OnQuery(const Event_CloudFileQueried& event, CContext*) {
    SSeen s = Head("queried", event);
    // The exists flag goes into data as one byte: Bytes{1} for a file found, Bytes{0} for a
    // missing one.
    s.data = {event.m_uiExists};
    seen.push_back(s);
  }
  void OnStatus(const Event_CloudStatus& event, CContext*) {
    statuses.push_back(event.m_iKind);
    if (event.m_iKind != Event_CloudStatus::kFileListChanged) {
      EXPECT_TRUE(event.m_aNames.IsEmpty());
      return;
    }
    SListed listed;
    for (const String& name : event.m_aNames) listed.names.push_back(name.GetCStr());
    listed.after = seen.size();
    lists.push_back(listed);
  }

  // Returns whether the storage accepted the write. The stream ends with this call, before Update
  // runs, so the storage has to have what it needs by then. Empty bytes leave the stream empty, a
  // case the storage refuses.
  bool Write(const std::string& name, const Bytes& bytes, u32 tag = 0) {
    CMemoryStream stream(u32(bytes.size()));
    if (!bytes.empty()) {
      EXPECT_TRUE(stream.WriteAll(bytes.data(), u32(bytes.size())));
    }
    return cloud.Write(String(name.c_str()), tag, stream);
  }
  std::string Preference(const char* key) const {
    const String* value = preferences.Get(key);
    return value ? value->GetCStr() : "<missing>";
  }
};

// The length is given because the text holds zero bytes: 4 letters, the byte 1, 3 zeros and 4
// letters make 12, where a plain C string would end after 5.
const Bytes kPayload = ToBytes(std::string("GORR\x01\0\0\0node", 12));

}  // namespace

TEST(LinuxCloudStorage, ThePermissionQuestionHoldsStartUpUntilAnswered) {
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    CloudWorld world;
    EXPECT_FALSE(world.cloud.IsReady());
    EXPECT_TRUE(world.cloud.NeedToAsk());
    EXPECT_FALSE(world.cloud.IsAllowed());

    // Setup succeeds and the storage is ready while the question is still open; it is IsBusy that
    // stays true until the answer, so a caller waiting for idle waits for the user too.
    ASSERT_TRUE(world.cloud.Setup());
    EXPECT_TRUE(world.cloud.IsReady());
    EXPECT_EQ(world.statuses, std::vector<i32>{Event_CloudStatus::kAskingPermission});
    EXPECT_TRUE(world.cloud.IsAsking());
    EXPECT_TRUE(world.cloud.IsBusy());
    EXPECT_FALSE(world.cloud.IsAvailable());

    world.cloud.AnswerPermission(answer);
    EXPECT_FALSE(world.cloud.IsBusy());
    EXPECT_FALSE(world.cloud.NeedToAsk());
    EXPECT_EQ(world.cloud.IsAllowed(), answer);
    EXPECT_EQ(world.cloud.IsAvailable(), answer);
    std::vector<i32> statuses{Event_CloudStatus::kAskingPermission};
    // Availability is false while the question is open. A yes turns it true and fires a status; a
    // no leaves it as it was, so nothing more is fired.
    if (answer) statuses.push_back(Event_CloudStatus::kAvailabilityChanged);
    EXPECT_EQ(world.statuses, statuses);

    // The answer is kept for the next run, which asks nothing.
    const Bytes stored = ReadFile(world.UserFolder() / CLinuxPreferences::kFileName);
    const std::string text(stored.begin(), stored.end());
    // The test calls no Save: AnswerPermission has written the file by itself. The line break in
    // the searched text makes sure that the value ends there.
    EXPECT_NE(text.find(std::string("ostrel.icloud.userallowed=") + (answer ? "true" : "false") + "\n"),
              std::string::npos);
    EXPECT_NE(text.find("ostrel.icloud.askuser=false\n"), std::string::npos);
    // Fresh preferences loaded from the same folder stand for the next run, so the answer can come
    // from the file alone and not from what world holds in memory.
    CLinuxPreferences again(&world.userDevice);
    again.Load();
    CLinuxCloudStorage next(String(world.CloudFolder().c_str()), String(world.UserFolder().c_str()), again);
    ASSERT_TRUE(next.Setup());
    EXPECT_FALSE(next.IsBusy());
    EXPECT_EQ(next.IsAllowed(), answer);
  }
}

TEST(LinuxCloudStorage, WithoutTheCloudTheLocalFolderHoldsTheFiles) {
  // The question still open, and the answer for local storage only.
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered);
    CloudWorld world;
    WriteFile(world.CloudFolder(), "gorranc.dat", ToBytes("cloud copy"));
    ASSERT_TRUE(world.cloud.Setup());
    if (answered) world.cloud.AnswerPermission(false);
    EXPECT_FALSE(world.cloud.IsAvailable());
    EXPECT_TRUE(world.cloud.IsReady());

    EXPECT_FALSE(world.cloud.QueryFile(String("gorranc.dat"), 1, 0)) << "the cloud's file is not seen";
    ASSERT_TRUE(world.Write("gorranc.dat", kPayload, 2));
    world.cloud.Update();
    EXPECT_EQ(ReadFile(world.UserPath("gorranc.dat")), kPayload);
    EXPECT_TRUE(world.cloud.QueryFile(String("gorranc.dat"), 3, 0));
    // The read and the delete are asked for before one Update, and the read still delivers the
    // payload although the file is gone afterwards, so the order of the requests counts.
    ASSERT_TRUE(world.cloud.Read(String("gorranc.dat"), 4));
    ASSERT_TRUE(world.cloud.Delete(String("gorranc.dat"), 5));
    world.cloud.Update();
    // The queries fire at once, the rest on Update: a query that finds nothing, the write, a query
    // that finds the file, the read and the delete make 5, so the read is at index 3 and the
    // delete at 4.
    ASSERT_EQ(world.seen.size(), 5u);
    EXPECT_EQ(world.seen[3].kind, "read");
    EXPECT_EQ(world.seen[3].data, kPayload);
    EXPECT_EQ(world.seen[4].kind, "deleted");
    EXPECT_EQ(world.seen[4].result, 0);
    EXPECT_FALSE(std::filesystem::exists(world.UserPath("gorranc.dat")));
    EXPECT_EQ(ReadFile(world.CloudPath("gorranc.dat")), ToBytes("cloud copy"));

    // Allowed later, the same name is the cloud's file again.
    world.cloud.AnswerPermission(true);
    // In the first pass this is the first answer, in the second it reverses an earlier no; both
    // make the cloud available without another Setup.
    EXPECT_TRUE(world.cloud.IsAvailable());
    ASSERT_TRUE(world.cloud.Read(String("gorranc.dat"), 6));
    world.cloud.Update();
    EXPECT_EQ(world.seen.back().data, ToBytes("cloud copy"));
    EXPECT_TRUE(world.lists.empty()) << "neither folder is listed in this run";
  }
}

TEST(LinuxCloudStorage, TheCloudInUseAtSetUpReportsItsFileListOnUpdates) {
  CloudWorld world;
  // Two of these names are to be listed. The name without an extension, the one starting with a
  // dot, the folder despite its extension, and the file in the user folder are left out.
  WriteFile(world.CloudFolder(), "b.dat", kPayload);
  WriteFile(world.CloudFolder(), "A.sav", kPayload);
  WriteFile(world.CloudFolder(), "noext", kPayload);
  WriteFile(world.CloudFolder(), ".hidden.dat", kPayload);
  std::filesystem::create_directories(world.CloudFolder() / "folder.dat");
  WriteFile(world.UserFolder(), "gorran1.0.0.bin", kPayload);
  world.Allow();
  EXPECT_EQ(world.statuses, std::vector<i32>{Event_CloudStatus::kAvailabilityChanged});
  EXPECT_TRUE(world.lists.empty()) << "the list comes with the next update";

  world.cloud.Update();
  ASSERT_EQ(world.lists.size(), 1u);
  EXPECT_EQ(world.lists[0].names, (std::vector<std::string>{"A.sav", "b.dat"}));
  world.cloud.Update();
  EXPECT_EQ(world.lists.size(), 1u) << "nothing changed";

  // Its own write: reported after the write's event.
  ASSERT_TRUE(world.Write("c.dat", kPayload));
  world.cloud.Update();
  ASSERT_EQ(world.lists.size(), 2u);
  EXPECT_EQ(world.lists[1].names, (std::vector<std::string>{"A.sav", "b.dat", "c.dat"}));
  EXPECT_EQ(world.lists[1].after, 1u);
  // The same names again are no change.
  ASSERT_TRUE(world.Write("c.dat", ToBytes("again")));
  world.cloud.Update();
  EXPECT_EQ(world.lists.size(), 2u);

  // Changes made by whatever syncs the folder, and a delete of its own.
  WriteFile(world.CloudFolder(), "d.dat", kPayload);
  // The rename changes a letter's case and nothing else, and the list has to show the new
  // spelling. It is reported together with the new d.dat, as one list for one Update.
  std::filesystem::rename(world.CloudPath("A.sav"), world.CloudPath("a.sav"));
  world.cloud.Update();
  ASSERT_EQ(world.lists.size(), 3u);
  EXPECT_EQ(world.lists[2].names, (std::vector<std::string>{"a.sav", "b.dat", "c.dat", "d.dat"}));
  ASSERT_TRUE(world.cloud.Delete(String("b.dat"), 0));
  world.cloud.Update();
  ASSERT_EQ(world.lists.size(), 4u);
  EXPECT_EQ(world.lists[3].names, (std::vector<std::string>{"a.sav", "c.dat", "d.dat"}));

  // Local only from now: the cloud's names no longer concern the storage.
  world.cloud.AnswerPermission(false);
  WriteFile(world.CloudFolder(), "e.dat", kPayload);
  world.cloud.Update();
  EXPECT_EQ(world.lists.size(), 4u);
}

TEST(LinuxCloudStorage, AnEmptyCloudFolderIsReportedOnce) {
  CloudWorld world;
  world.Allow();
  // The first list is reported even without names, as nothing has been reported before it; the
  // second Update finds the same empty list and stays silent.
  world.cloud.Update();
  world.cloud.Update();
  ASSERT_EQ(world.lists.size(), 1u);
  EXPECT_TRUE(world.lists[0].names.empty());
}

TEST(LinuxCloudStorage, WritesReplaceTheFileAndReportOnUpdate) {
  CloudWorld world;
  world.Allow();
  EXPECT_TRUE(world.Write("gorranc.dat", ToBytes("first"), 7));
  EXPECT_TRUE(world.Write("gorranc.dat", kPayload, 8));
  EXPECT_EQ(world.cloud.GetBusyCount(), 2);
  EXPECT_TRUE(world.seen.empty()) << "events wait for the main loop";
  // This key is set during Update, when the write is reported, and not when it is asked for.
  EXPECT_EQ(world.Preference(CLinuxCloudStorage::kKeyLastSave), "<missing>");

  world.cloud.Update();
  ASSERT_EQ(world.seen.size(), 2u);
  for (u32 i = 0; i < 2; ++i) {
    EXPECT_EQ(world.seen[i].kind, "written");
    EXPECT_EQ(world.seen[i].result, 0);
    // Events come in the order of the requests: tag 7 for the first write, 8 for the second.
    EXPECT_EQ(world.seen[i].tag, 7 + i);
    EXPECT_EQ(world.seen[i].name, "");
    // A write-done listener does not yet see its own write ended.
    EXPECT_TRUE(world.seen[i].busy);
  }
  EXPECT_FALSE(world.cloud.IsBusy());
  EXPECT_EQ(ReadFile(world.CloudPath("gorranc.dat")), kPayload);
  EXPECT_FALSE(std::filesystem::exists(world.CloudPath("gorranc.dat.tmp")));
  EXPECT_NE(world.Preference(CLinuxCloudStorage::kKeyLastSave), "<missing>");

  // An empty stream starts nothing.
  EXPECT_FALSE(world.Write("gorranc.dat", Bytes{}));
  // A refused write must not raise the count, or the storage would stay busy with no event to end
  // it.
  EXPECT_EQ(world.cloud.GetBusyCount(), 0);
  world.cloud.Update();
  EXPECT_EQ(world.seen.size(), 2u);
}

TEST(LinuxCloudStorage, ReadsDeliverTheBytesOrAFailureCode) {
  CloudWorld world;
  world.Allow();
  std::filesystem::create_directories(world.CloudFolder() / "folder.dat");
  world.dir.Write("cloud/empty.dat", {});
  world.dir.Write("cloud/gorranc.dat", kPayload);
  // Modified at 2014-01-01 00:01:40 GMT.
  const timeval times[2] = {{CLinuxCloudStorage::kModTimeBase + 100, 0}, {CLinuxCloudStorage::kModTimeBase + 100, 0}};
  ASSERT_EQ(utimes(world.CloudPath("gorranc.dat").c_str(), times), 0);
  world.dir.Write("cloud/huge.dat", {});
  // One byte over the limit: size alone makes the read fail, with the code used for a file that
  // cannot be opened.
  std::filesystem::resize_file(world.CloudPath("huge.dat"), CLinuxCloudStorage::kMaxReadSize + 1);

  struct Case {
    const char* name;
    i32 result;
  } cases[] = {
      {"gorranc.dat", 0},
      {"missing.dat", Event_CloudFileRead::kOpenFailed},
      {"folder.dat", Event_CloudFileRead::kOpenFailed},
      {"huge.dat", Event_CloudFileRead::kOpenFailed},
      {"empty.dat", Event_CloudFileRead::kEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.seen.clear();
    // The request is accepted even for a name that does not exist; the caller learns of the
    // failure from the event.
    ASSERT_TRUE(world.cloud.Read(String(c.name), 9));
    EXPECT_TRUE(world.cloud.IsBusy());
    EXPECT_TRUE(world.seen.empty());
    world.cloud.Update();
    ASSERT_EQ(world.seen.size(), 1u);
    const SSeen& s = world.seen[0];
    EXPECT_EQ(s.result, c.result);
    // A read-done listener already sees the read ended.
    EXPECT_FALSE(s.busy);
    EXPECT_EQ(s.dataPointer, c.result == 0);
    if (c.result == 0) {
      EXPECT_EQ(s.data, kPayload);
      EXPECT_EQ(s.name, c.name);
      EXPECT_EQ(s.tag, 9u);
      // The time is given in seconds from kModTimeBase: the file was set to the base plus 100, so
      // the event says 100.
      EXPECT_EQ(s.modTime, 100u);
    } else {
      // A failed read carries neither name nor tag, so a listener cannot tell from the event which
      // request it answers.
      EXPECT_EQ(s.name, "");
      EXPECT_EQ(s.tag, 0u);
    }
  }
}

TEST(LinuxCloudStorage, DeletesAndQueriesDoNotCountAsBusy) {
  CloudWorld world;
  world.Allow();
  world.dir.Write("cloud/gorranc.dat", kPayload);

  EXPECT_TRUE(world.cloud.QueryFile(String("gorranc.dat"), 3, 0x123456789ull));
  ASSERT_EQ(world.seen.size(), 1u) << "a query answers before it returns";
  EXPECT_EQ(world.seen[0].result, 0);
  EXPECT_EQ(world.seen[0].name, "gorranc.dat");
  EXPECT_EQ(world.seen[0].data, Bytes{1});
  // A missing file makes the query return false, yet its event is fired as well, with a failure
  // code and an exists flag of 0.
  EXPECT_FALSE(world.cloud.QueryFile(String("other.dat"), 3, 0));
  EXPECT_EQ(world.seen[1].result, Event_CloudFileQueried::kMissing);
  EXPECT_EQ(world.seen[1].data, Bytes{0});

  world.seen.clear();
  EXPECT_TRUE(world.cloud.Delete(String("gorranc.dat"), 4));
  // The second delete is accepted too, though the first leaves it nothing to remove; that shows in
  // its event's result, not in the return value.
  EXPECT_TRUE(world.cloud.Delete(String("gorranc.dat"), 5));
  EXPECT_FALSE(world.cloud.IsBusy());
  world.cloud.Update();
  ASSERT_EQ(world.seen.size(), 2u);
  EXPECT_EQ(world.seen[0].result, 0);
  EXPECT_EQ(world.seen[0].tag, 4u);
  EXPECT_EQ(world.seen[1].result, Event_CloudFileDeleted::kRemoveFailed);
  EXPECT_EQ(world.seen[1].tag, 5u);
  EXPECT_FALSE(std::filesystem::exists(world.CloudPath("gorranc.dat")));
}

TEST(LinuxCloudStorage, OnlyPlainFileNamesAreAddressed) {
  CloudWorld world;
  world.Allow();
  // Lies beside the cloud folder, where ../outside.dat would lead from inside it; its bytes are
  // compared at the end.
  world.dir.Write("outside.dat", kPayload);
  // Besides the separators and the dot names, a name with two dots in the middle is refused,
  // though it would stay inside the folder.
  const char* names[] = {"", ".", "..", "../outside.dat", "..\\outside.dat", "sub/file.dat", "/tmp/x.dat", "a..b"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(CLinuxCloudStorage::IsPlainFileName(String(name)));
    EXPECT_FALSE(world.Write(name, ToBytes("overwritten")));
    EXPECT_FALSE(world.cloud.Read(String(name), 0));
    EXPECT_FALSE(world.cloud.Delete(String(name), 0));
    EXPECT_FALSE(world.cloud.QueryFile(String(name), 0, 0));
  }
  world.cloud.Update();
  // A query for a plain name fires before it returns, so an empty record shows that the refused
  // names give no event at all, not merely a late one.
  EXPECT_TRUE(world.seen.empty());
  EXPECT_EQ(world.cloud.GetBusyCount(), 0);
  EXPECT_EQ(ReadFile(world.dir.GetPath() / "outside.dat"), kPayload);
  EXPECT_TRUE(CLinuxCloudStorage::IsPlainFileName(String("gorranc.dat")));
}

TEST(LinuxCloudStorage, WorkAskedForOnAWorkerIsReportedOnTheMainThread) {
  CloudWorld world;
  world.Allow();
  world.dir.Write("cloud/gorranc.dat", kPayload);
  // The join makes sure that both requests are in before Update, which then fires their events on
  // the thread that calls it.
  std::thread worker([&] {
    EXPECT_TRUE(world.Write("written.dat", kPayload));
    EXPECT_TRUE(world.cloud.Read(String("gorranc.dat"), 0));
  });
  worker.join();
  EXPECT_TRUE(world.seen.empty());
  world.cloud.Update();
  ASSERT_EQ(world.seen.size(), 2u);
  for (const SSeen& s : world.seen) {
    EXPECT_EQ(s.thread, std::this_thread::get_id()) << s.kind;
    EXPECT_EQ(s.result, 0) << s.kind;
  }
  EXPECT_EQ(world.cloud.GetBusyCount(), 0);
}

TEST(LinuxCloudStorage, SyncInfoIsRecordedInThePreferences) {
  CloudWorld world;
  world.Allow();
  world.cloud.SetSyncInfo(String("iPad3,4"), StringW(u"K\u00FCche \u2603"));
  CLinuxPreferences stored(&world.userDevice);
  stored.Load();
  EXPECT_NE(stored.Get(CLinuxCloudStorage::kKeyLastSync), nullptr);
  ASSERT_NE(stored.Get(CLinuxCloudStorage::kKeyLastDevice), nullptr);
  // The wide text is stored as UTF-8: U+00FC becomes C3 BC and U+2603 becomes E2 98 83. The letter
  // c is written as \x63, because a plain c after \xBC would be taken as a further digit of that
  // escape.
  EXPECT_EQ(*stored.Get(CLinuxCloudStorage::kKeyLastDevice), "K\xC3\xBC\x63he \xE2\x98\x83");
  ASSERT_NE(stored.Get(CLinuxCloudStorage::kKeyLastModel), nullptr);
  EXPECT_EQ(*stored.Get(CLinuxCloudStorage::kKeyLastModel), "iPad3,4");
}

TEST(LinuxCloudStorage, AFolderThatCannotBeMadeDisablesTheStorage) {
  ScratchDir dir;
  // A plain file stands where the cloud folder's parent would be, so creating the folder below it
  // has to fail.
  dir.Write("file", {});
  CLinuxPreferences preferences(nullptr);
  preferences.SetBool(CLinuxCloudStorage::kKeyUserAllowed, true);
  // The question is set as still open, so the idle state checked below comes from the storage
  // being disabled and not from an answer already given.
  preferences.SetBool(CLinuxCloudStorage::kKeyAskUser, true);
  CLinuxCloudStorage cloud(String((dir.GetPath() / "file" / "cloud").c_str()), String(dir.GetPath().c_str()),
                           preferences);
  EXPECT_FALSE(cloud.Setup());
  EXPECT_TRUE(cloud.IsDisabled());
  EXPECT_FALSE(cloud.IsReady());
  // Disabled: never asks and is never waited for.
  EXPECT_FALSE(cloud.IsBusy());
  EXPECT_FALSE(cloud.Read(String("gorranc.dat"), 0));
}

TEST(LinuxCloudStorage, ThePlatformHasOneOnlyWithACloudFolder) {
  ScratchDir dir;
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
  settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
  {
    // Without a cloud folder in the settings the Linux getter returns null, while the general
    // getter still returns an object, one that refuses the read.
    CLinuxPlatform platform(settings);
    EXPECT_EQ(platform.GetLinuxCloudStorage(), nullptr);
    ASSERT_NE(platform.GetCloudStorage(), nullptr);
    EXPECT_FALSE(platform.GetCloudStorage()->Read(String("gorranc.dat"), 0));
  }
  settings.m_sCloudFolder = (dir.GetPath() / "cloud").c_str();
  CLinuxPlatform platform(settings);
  ASSERT_NE(platform.GetLinuxCloudStorage(), nullptr);
  EXPECT_EQ(platform.GetCloudStorage(), platform.GetLinuxCloudStorage());
  CCloudStorage& cloud = *platform.GetCloudStorage();
  ASSERT_TRUE(cloud.Setup());
  platform.GetLinuxCloudStorage()->AnswerPermission(true);
  EXPECT_TRUE(std::filesystem::is_directory(dir.GetPath() / "cloud"));

  CMemoryStream data(4);
  ASSERT_TRUE(data.WriteAll("GORR", 4));
  ASSERT_TRUE(cloud.Write(String("gorranc.dat"), 0, data));
  EXPECT_TRUE(cloud.IsBusy());
  // UpdateServices is what runs the storage's Update here: the write is reported and the storage
  // is idle again.
  platform.UpdateServices();
  EXPECT_FALSE(cloud.IsBusy());
  EXPECT_EQ(ReadFile(dir.GetPath() / "cloud" / "gorranc.dat"), ToBytes("GORR"));
}

TEST(LinuxPreferences, ValuesSurviveTheFileAndBadLinesAreSkipped) {
  ScratchDir dir;
  CFileDevice device(dir.GetPath().c_str(), dir.GetPath().c_str());
  device.SetRootKind(CFileDevice::kRootDocuments);
  {
    CLinuxPreferences preferences(&device);
    preferences.Set("text", String("a=b\\c\nd\re"));
    preferences.SetBool("flag", true);
    preferences.Set("gone", String("x"));
    preferences.Remove("gone");
    ASSERT_TRUE(preferences.Save());
  }
  CLinuxPreferences read(&device);
  read.Load();
  EXPECT_EQ(read.GetCount(), 2u);
  ASSERT_NE(read.Get("text"), nullptr);
  EXPECT_EQ(*read.Get("text"), "a=b\\c\nd\re");
  bool flag = false;
  EXPECT_TRUE(read.GetBool("flag", &flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(read.GetBool("text", &flag));

  // Lines of someone else's making (a carriage return in a key among them):
  // only the sound ones count.
  const char lines[] = "no equals sign\n=no key\nbad=escape\\q\nzero=a\0b\ncr\rkey=1\r\n\r=2\nkept=yes\nkept=twice";
  // The size is passed because the text holds a zero byte; the 1 taken off is the literal's own
  // end. Lines without an equals sign or key, with an unknown escape, a zero byte or a carriage
  // return in the key are passed over. The two kept lines make one key: the later value wins, even
  // with no line break after it.
  dir.Write(CLinuxPreferences::kFileName, ToBytes(std::string(lines, sizeof lines - 1)));
  // Load replaces what was held: text and flag from the earlier file are gone, which leaves a
  // count of 1.
  read.Load();
  EXPECT_EQ(read.GetCount(), 1u);
  ASSERT_NE(read.Get("kept"), nullptr);
  EXPECT_EQ(*read.Get("kept"), "twice");

  // A file larger than any the game writes is not read at all.
  dir.Write(CLinuxPreferences::kFileName, Bytes(CLinuxPreferences::kMaxFileSize + 1, 'x'));
  read.Load();
  EXPECT_EQ(read.GetCount(), 0u);
}

TEST(LinuxPreferences, LongValuesAreWrittenWholeOrNotAtAll) {
  ScratchDir dir;
  CFileDevice device(dir.GetPath().c_str(), dir.GetPath().c_str());
  device.SetRootKind(CFileDevice::kRootDocuments);
  // Two values that each fit an engine string but together do not, as a
  // cloud copy's device texts may be.
  const String longA(std::string(20000, 'a').c_str());
  const String longB(std::string(20000, 'b').c_str());
  {
    CLinuxPreferences preferences(&device);
    preferences.SetBool(CLinuxCloudStorage::kKeyUserAllowed, true);
    preferences.Set(CLinuxCloudStorage::kKeyLastModel, longA);
    preferences.Set(CLinuxCloudStorage::kKeyLastSave, longB);
    ASSERT_TRUE(preferences.Save());
  }
  CLinuxPreferences read(&device);
  read.Load();
  ASSERT_NE(read.Get(CLinuxCloudStorage::kKeyLastModel), nullptr);
  EXPECT_EQ(*read.Get(CLinuxCloudStorage::kKeyLastModel), longA);
  ASSERT_NE(read.Get(CLinuxCloudStorage::kKeyLastSave), nullptr);
  EXPECT_EQ(*read.Get(CLinuxCloudStorage::kKeyLastSave), longB);

  // A file Load would pass over whole (every key lost) is not written: the
  // previous one stays and Save says so.
  const Bytes before = ReadFile(dir.GetPath() / CLinuxPreferences::kFileName);
  // A line break takes at least 2 characters once escaped, so 30000 of them add 60000 or more to
  // the 40000 already held.
  read.Set(CLinuxCloudStorage::kKeyLastDevice, String(std::string(30000, '\n').c_str()));
  EXPECT_FALSE(read.Save());
  EXPECT_EQ(ReadFile(dir.GetPath() / CLinuxPreferences::kFileName), before);
  EXPECT_FALSE(std::filesystem::exists(dir.GetPath() / (std::string(CLinuxPreferences::kFileName) + ".tmp")));
}
