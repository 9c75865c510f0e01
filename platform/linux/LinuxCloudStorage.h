#pragma once

// CLinuxCloudStorage: cloud storage on the desktop. A folder (a setting)
// stands in for the cloud container: each cloud file is one plain file there
// holding exactly the bytes written. The user's permission and the records of
// the last save and take-over are kept under the "ostrel.icloud.*" keys of
// the preferences (CLinuxPreferences).
//
// Permission: until the user has answered ("ostrel.icloud.askuser" missing or
// true), Setup opens the question: it fires Event_CloudStatus with
// kAskingPermission and counts the storage busy until AnswerPermission, which
// is what the desktop's question calls with the user's answer.
//
// Availability: the cloud folder is in use while the user allows it
// ("ostrel.icloud.userallowed" true); it starts unavailable, and Setup and
// AnswerPermission fire kAvailabilityChanged when that changes. While it is
// unavailable (the question still open, or the answer was local only) the
// local folder, the player's own, is used instead: Write, Read, Delete and
// QueryFile address files of the same names there, as the phone uses its
// Documents folder. The save code asks IsAllowed first, so it addresses no
// file then. Nothing is ever moved between the two folders.
//
// File list: when the cloud is in use at Setup, the cloud folder is listed
// on the next Update and reported as kFileListChanged with the names of its
// files that match "*.*" (CFileDevice::FindFiles: sorted, hidden files and
// folders left out). From then on the folder is watched (inotify) for names
// that come and go: an Update lists it again when the watch has seen one or
// a write or delete of its own has ended (all it can go by when the system
// gives no watch), and reports the names when they differ from those
// reported last. The cloud becoming available later (the first answer)
// starts no listing until the next start; its going ends the listing; the
// local folder is never reported. QueryFile looks at the folder in use
// itself, so it never answers from a list that is out of date.
//
// File names are plain names: empty names, "." and names containing ".." or a
// separator ("/", "\\") are refused. A write goes through "<name>.tmp" and a
// rename. A read takes at most kMaxReadSize bytes; a larger file reads as one
// that could not be opened.
//
// Threads: the file work is done at once by the call that asks for it, which
// may run on a worker while the frame loop is stopped (a save made on
// deactivation); its completion is queued under a lock. The events are fired
// only by Update, which the main loop calls once per frame, so listeners run
// on the main thread only. QueryFile fires before it returns, on the caller's
// thread. Busy counting: +1 from the start of a write until its event has
// been fired; +1 from the start of a read until just before its event; +1
// while the permission question is open; deletes and queries do not count.
//
// Owns its two folder devices, the queued completions (with the bytes of
// reads until their event has fired), the names last reported and the
// watch's descriptor; the preferences are the platform's and are not owned.

#include "files/FileDevice.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/CloudStorage.h"

#include <mutex>
#include <vector>

namespace vost {

class CLinuxPreferences;

class CLinuxCloudStorage : public CCloudStorage {
 public:
  static constexpr const char* kKeyAskUser = "ostrel.icloud.askuser";
  static constexpr const char* kKeyUserAllowed = "ostrel.icloud.userallowed";
  static constexpr const char* kKeyLastSave = "ostrel.icloud.lastsave";
  static constexpr const char* kKeyLastSync = "ostrel.icloud.lastsync";
  static constexpr const char* kKeyLastDevice = "ostrel.icloud.lastdevice";
  static constexpr const char* kKeyLastModel = "ostrel.icloud.lastmodel";
  /// 2014-01-01 00:00:00 GMT in seconds since 1970: the origin of modTime.
  static constexpr i64 kModTimeBase = 1388534400;
  static constexpr u32 kMaxReadSize = 16 * 1024 * 1024;

  /// `folder` stands in for the cloud container; it is created by Setup.
  /// `localFolder` is used while the cloud is unavailable; it is not created.
  CLinuxCloudStorage(const String& folder, const String& localFolder, CLinuxPreferences& preferences);
  ~CLinuxCloudStorage() override;

  /// Creates the folder. When it cannot be made, the storage is disabled and
  /// Setup answers false. Otherwise answers true: the cloud becomes available
  /// when the user allows it, the permission question opens when the user
  /// has not answered it yet, and the cloud folder's listing starts when it
  /// is available.
  bool Setup() override;
  /// After a successful Setup.
  bool IsReady() override { return m_bReady; }
  bool NeedToAsk() override;
  /// The folder could not be made.
  bool IsDisabled() override { return m_bDisabled; }
  bool IsAllowed() override;

  bool Write(const String& fileName, u32 userTag, CStream& data) override;
  bool Read(const String& fileName, u32 userTag) override;
  bool Delete(const String& fileName, u32 userTag) override;
  bool QueryFile(const String& fileName, u32 userTag, u64 userValue) override;
  /// Records now as "ostrel.icloud.lastsync", and the device model and name
  /// (as UTF-8) that wrote the copy taken over.
  void SetSyncInfo(const String& deviceModel, const StringW& deviceName) override;

  /// The user's answer to the permission question: stored, the question
  /// (when open) closed, and the cloud made available or not by it.
  void AnswerPermission(bool allowed);
  bool IsAsking() const { return m_bAsking; }
  /// Whether the cloud folder is in use, rather than the local one.
  bool IsAvailable() const { return m_bAvailable; }

  /// Fires the events of the operations completed since the last call, in
  /// the order they were asked for, then the file list when it is due.
  /// Main thread only.
  void Update();

  const String& GetFolder() const { return m_sFolder; }
  /// Whether `name` is a plain file name this storage addresses.
  static bool IsPlainFileName(const String& name);
  /// modTime of a file last modified `unixSeconds` after 1970.
  static u32 ToModTime(i64 unixSeconds);

 private:
  enum class EKind { kWrite, kRead, kDelete };
  struct SCompletion {
    EKind m_eKind;
    i32 m_iResult;
    u32 m_uiUserTag;
    u32 m_uiModTime;
    String m_sFileName;
    std::vector<u8> m_aData;
  };

  /// Whether a file of this name may be addressed now.
  bool CanAddress(const String& fileName);
  /// The folder in use: the cloud's while it is available, else the local.
  CFileDevice& Device() { return m_bAvailable ? m_Device : m_LocalDevice; }
  /// Fires kAvailabilityChanged when `available` differs; stops the listing
  /// when the cloud goes.
  void SetAvailable(bool available);
  /// The first listing becomes due and the watch on the cloud folder starts.
  void StartListing();
  void StopWatching();
  /// Whether the watch has seen names change since the last call.
  bool FolderChanged();
  /// Lists the cloud folder when it may have changed and reports the names
  /// when they are due. `ownChange`: a write or delete has just ended.
  void UpdateFileList(bool ownChange);
  void Queue(SCompletion&& completion);
  /// Reads the file into the completion: result 0, 2 or 5.
  void ReadFile(const String& fileName, SCompletion& completion);
  void FireRead(SCompletion& completion);
  void FireWritten(const SCompletion& completion);
  /// The local date and time now, as stored under the date keys.
  static String DateNow();

  String m_sFolder;
  CFileDevice m_Device;
  CFileDevice m_LocalDevice;
  CLinuxPreferences& m_Preferences;
  bool m_bReady = false;
  bool m_bDisabled = false;
  bool m_bAsking = false;
  bool m_bAvailable = false;
  /// The cloud folder is being listed: set by Setup with the cloud in use.
  bool m_bListing = false;
  /// The next listing is reported whatever it finds (the first one).
  bool m_bListDue = false;
  /// The inotify descriptor watching the cloud folder; -1 without one.
  int m_iWatch = -1;
  TArray<String> m_aListed;
  std::mutex m_QueueLock;
  std::vector<SCompletion> m_aQueue;
};

}  // namespace vost
