/*
 * Serves cloud files from a plain folder: the file work runs inside the call that asks for it,
 * while its result waits in a queue that Update empties to fire the events. Setup must succeed
 * before a file can be addressed, since CanAddress refuses until m_bReady is set. Which of the two
 * folders serves a call is decided at that moment by m_bAvailable, which Setup and
 * AnswerPermission set from the user's permission. The listing state is separate: Setup arms it,
 * losing availability ends it, and Update compares the folder's names with those last reported.
 */
#include "platform/linux/LinuxCloudStorage.h"

#include "files/ReplaceFile.h"
#include "foundation/File.h"
#include "foundation/Stream.h"
#include "platform/linux/LinuxPreferences.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

namespace vost {

namespace {

// Compares position by position, so two lists match only when their order matches as well.
bool SameNames(const TArray<String>& a, const TArray<String>& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (u32 i = 0; i < a.GetCount(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

}  // namespace

CLinuxCloudStorage::CLinuxCloudStorage(const String& folder, const String& localFolder, CLinuxPreferences& preferences)
    : m_sFolder(folder),
      m_Device(folder.GetCStr(), folder.GetCStr()),
      m_LocalDevice(localFolder.GetCStr(), localFolder.GetCStr()),
      m_Preferences(preferences) {
  m_Device.SetRootKind(CFileDevice::kRootDocuments);
  m_LocalDevice.SetRootKind(CFileDevice::kRootDocuments);
}

// Completions still queued die with their bytes; their events never fire.
CLinuxCloudStorage::~CLinuxCloudStorage() { StopWatching(); }

bool CLinuxCloudStorage::Setup() {
  std::error_code error;
  // The error is not looked at: a folder that already exists is fine too, and the directory check
  // below decides whether the storage can run.
  std::filesystem::create_directories(m_sFolder.GetCStr(), error);
  if (m_sFolder.IsEmpty() || !std::filesystem::is_directory(m_sFolder.GetCStr(), error)) {
    m_bDisabled = true;
    return false;
  }
  m_bReady = true;
  SetAvailable(IsAllowed());
  // The m_bAsking test keeps a second Setup from raising the busy count again, since
  // AnswerPermission lowers it once for an open question.
  if (NeedToAsk() && !m_bAsking) {
    Event_CloudStatus status;
    status.m_iKind = Event_CloudStatus::kAskingPermission;
    GetStatusEvent().Fire(status);
    IncBusy("PermissionPopup");
    m_bAsking = true;
  }
  if (m_bAvailable) StartListing();
  return true;
}

bool CLinuxCloudStorage::NeedToAsk() {
  bool ask = true;
  // Anything but a stored "false" leaves the question to be asked.
  return !m_Preferences.GetBool(kKeyAskUser, &ask) || ask;
}

bool CLinuxCloudStorage::IsAllowed() {
  bool allowed = false;
  return m_Preferences.GetBool(kKeyUserAllowed, &allowed) && allowed;
}

void CLinuxCloudStorage::AnswerPermission(bool allowed) {
  m_Preferences.SetBool(kKeyUserAllowed, allowed);
  m_Preferences.SetBool(kKeyAskUser, false);
  m_Preferences.Save();
  // DecBusy only balances the IncBusy of Setup, so an answer given with no question open must
  // leave the count alone.
  if (m_bAsking) {
    m_bAsking = false;
    DecBusy("PermissionPopup");
  }
  SetAvailable(allowed);
}

void CLinuxCloudStorage::SetAvailable(bool available) {
  if (available == m_bAvailable) return;
  m_bAvailable = available;
  // The cloud's names say nothing about the local folder.
  if (!available) {
    m_bListing = false;
    StopWatching();
  }
  Event_CloudStatus status;
  status.m_iKind = Event_CloudStatus::kAvailabilityChanged;
  GetStatusEvent().Fire(status);
}

bool CLinuxCloudStorage::IsPlainFileName(const String& name) {
  if (name.IsEmpty() || name == ".") return false;
  const char* text = name.GetCStr();
  for (i32 i = 0; i < name.GetLength(); ++i) {
    const char c = text[i];
    if (c == '/' || c == '\\' || c == '\0') return false;
    // Looks at each pair of neighbours: "a..b" is refused at its first dot, while "a.b" and "a."
    // pass. A lone "." was refused above.
    if (c == '.' && i + 1 < name.GetLength() && text[i + 1] == '.') return false;
  }
  return true;
}

bool CLinuxCloudStorage::CanAddress(const String& fileName) {
  return m_bReady && !m_bDisabled && IsPlainFileName(fileName);
}

u32 CLinuxCloudStorage::ToModTime(i64 unixSeconds) {
  // Clamped at both ends: the base itself or anything earlier gives 0, one day after it
  // (1388620800) gives 86400, and a distance beyond 32 bits stays at 0xFFFFFFFF instead of
  // wrapping.
  if (unixSeconds <= kModTimeBase) return 0;
  const i64 seconds = unixSeconds - kModTimeBase;
  return seconds > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<u32>(seconds);
}

String CLinuxCloudStorage::DateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  char text[64] = {};
  if (!localtime_r(&now, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local) == 0) {
    return String();
  }
  return String(text);
}

void CLinuxCloudStorage::Queue(SCompletion&& completion) {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  m_aQueue.push_back(std::move(completion));
}

bool CLinuxCloudStorage::Write(const String& fileName, u32 userTag, CStream& data) {
  // False means refused: nothing is queued and no event will come. Past this line the answer is
  // true even when the write fails, and the failure travels in the event's result.
  if (!CanAddress(fileName) || !data.GetData() || data.GetLength() == 0) return false;
  IncBusy("WritingCloud");
  const bool written = ReplaceFile(Device(), fileName, data.GetData(), data.GetLength()) == EReplaceResult::kReplaced;
  Queue({EKind::kWrite, written ? 0 : Event_CloudFileWritten::kSaveFailed, userTag, 0, String(), {}});
  return true;
}

void CLinuxCloudStorage::ReadFile(const String& fileName, SCompletion& completion) {
  // Set first, so the early returns below report a failed open, including a read that breaks off
  // partway; only an empty file gets a result of its own.
  completion.m_iResult = Event_CloudFileRead::kOpenFailed;
  CFileDevice& device = Device();
  const std::string path = device.ResolvePath(fileName.GetCStr()).GetCStr();
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxReadSize) return;
  TSmartPtr<IFile> file = device.DeviceOpenRead(fileName.GetCStr(), false);
  if (!file) return;
  // The file may have changed since stat: the size it has now counts.
  const u32 size = file->GetSize();
  if (size > kMaxReadSize) return;
  if (size == 0) {
    completion.m_iResult = Event_CloudFileRead::kEmpty;
    return;
  }
  std::vector<u8> bytes(size);
  if (!file->GetStream()->ReadAll(bytes.data(), size)) return;
  completion.m_iResult = 0;
  completion.m_aData = std::move(bytes);
  completion.m_sFileName = fileName;
  completion.m_uiModTime = ToModTime(static_cast<i64>(info.st_mtime));
}

bool CLinuxCloudStorage::Read(const String& fileName, u32 userTag) {
  if (!CanAddress(fileName)) return false;
  IncBusy("ReadingCloud");
  SCompletion completion{EKind::kRead, 0, userTag, 0, String(), {}};
  ReadFile(fileName, completion);
  // A failed read carries neither a name nor the tag.
  if (completion.m_iResult != 0) completion.m_uiUserTag = 0;
  Queue(std::move(completion));
  return true;
}

bool CLinuxCloudStorage::Delete(const String& fileName, u32 userTag) {
  if (!CanAddress(fileName)) return false;
  std::error_code error;
  const std::string path = Device().ResolvePath(fileName.GetCStr()).GetCStr();
  // Only files: a folder of that name is not the cloud's to remove.
  const bool removed = std::filesystem::is_regular_file(path, error) && std::filesystem::remove(path, error);
  Queue({EKind::kDelete, removed ? 0 : Event_CloudFileDeleted::kRemoveFailed, userTag, 0, String(), {}});
  return true;
}

bool CLinuxCloudStorage::QueryFile(const String& fileName, u32 userTag, u64 userValue) {
  // False here comes without an event, while a missing file also returns false but fires one with
  // kMissing.
  if (!CanAddress(fileName)) return false;
  std::error_code error;
  const bool exists = std::filesystem::is_regular_file(Device().ResolvePath(fileName.GetCStr()).GetCStr(), error);
  Event_CloudFileQueried event;
  event.m_iResult = exists ? 0 : Event_CloudFileQueried::kMissing;
  event.m_sFileName = fileName;
  event.m_uiUserTag = userTag;
  event.m_uiUserValue = userValue;
  event.m_uiExists = exists ? 1 : 0;
  GetQueryEvent().Fire(event);
  return exists;
}

void CLinuxCloudStorage::SetSyncInfo(const String& deviceModel, const StringW& deviceName) {
  m_Preferences.Set(kKeyLastSync, DateNow());
  String device;
  device.AssignUtf8FromWide(deviceName);
  m_Preferences.Set(kKeyLastDevice, device);
  m_Preferences.Set(kKeyLastModel, deviceModel);
  m_Preferences.Save();
}

void CLinuxCloudStorage::FireRead(SCompletion& completion) {
  Event_CloudFileRead event;
  event.m_iResult = completion.m_iResult;
  event.m_uiUserTag = completion.m_uiUserTag;
  if (completion.m_iResult == 0) {
    event.m_sFileName = completion.m_sFileName;
    // Points into the completion's own bytes, which are freed right after Fire, so a listener that
    // needs them later must copy them.
    event.m_pData = completion.m_aData.data();
    event.m_uiSize = static_cast<u32>(completion.m_aData.size());
    event.m_uiModTime = completion.m_uiModTime;
  }
  // A read-done listener already sees the read ended.
  DecBusy("ReadingCloud");
  GetReadEvent().Fire(event);
  // The bytes belong to the event alone.
  std::vector<u8>().swap(completion.m_aData);
}

void CLinuxCloudStorage::FireWritten(const SCompletion& completion) {
  // The save date is stored when the completion is handled, not when the bytes were written, and
  // before the event so that listeners find it up to date.
  if (completion.m_iResult == 0) {
    m_Preferences.Set(kKeyLastSave, DateNow());
    m_Preferences.Save();
  }
  Event_CloudFileWritten event;
  event.m_iResult = completion.m_iResult;
  event.m_uiUserTag = completion.m_uiUserTag;
  GetWriteEvent().Fire(event);
  DecBusy("WritingCloud");
}

void CLinuxCloudStorage::Update() {
  std::vector<SCompletion> done;
  {
    // Held only for the swap. The events fire without the lock, so a listener may start another
    // write or read, which locks the queue itself; that completion waits for the next Update.
    std::lock_guard<std::mutex> lock(m_QueueLock);
    done.swap(m_aQueue);
  }
  bool ownChange = false;
  for (SCompletion& completion : done) {
    switch (completion.m_eKind) {
      case EKind::kWrite:
        FireWritten(completion);
        ownChange = true;
        break;
      case EKind::kRead:
        FireRead(completion);
        break;
      case EKind::kDelete: {
        Event_CloudFileDeleted event;
        event.m_iResult = completion.m_iResult;
        event.m_uiUserTag = completion.m_uiUserTag;
        GetDeleteEvent().Fire(event);
        ownChange = true;
        break;
      }
    }
  }
  UpdateFileList(ownChange);
}

void CLinuxCloudStorage::StartListing() {
  m_bListing = true;
  m_bListDue = true;
  if (m_iWatch >= 0) return;
  // IN_NONBLOCK is what lets the loop in FolderChanged end: once the events are drained, read
  // fails at once instead of holding up the frame.
  m_iWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_iWatch < 0) return;
  // Names only: a file's new contents leave the list as it is.
  constexpr u32 kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
  if (inotify_add_watch(m_iWatch, m_sFolder.GetCStr(), kNameChanges) < 0) StopWatching();
}

void CLinuxCloudStorage::StopWatching() {
  if (m_iWatch >= 0) close(m_iWatch);
  // Back to -1 so that a repeated call, as from SetAvailable and then the destructor, closes no
  // descriptor twice.
  m_iWatch = -1;
}

bool CLinuxCloudStorage::FolderChanged() {
  if (m_iWatch < 0) return false;
  // Big enough for one event with the longest name.
  alignas(inotify_event) char buffer[4096];
  // The events themselves are not examined, since the folder is listed afresh anyway; the loop
  // drains them so that old ones cause no further listing.
  bool changed = false;
  while (read(m_iWatch, buffer, sizeof buffer) > 0) changed = true;
  return changed;
}

void CLinuxCloudStorage::UpdateFileList(bool ownChange) {
  if (!m_bListing) return;
  // Drained first, so a change made during the listing is seen next time.
  const bool changed = FolderChanged();
  if (!m_bListDue && !ownChange && !changed) return;
  TArray<String> names;
  m_Device.FindFiles("*.*", names);
  // The first listing skips the comparison: an empty folder equals the empty m_aListed and would
  // otherwise not be reported.
  if (!m_bListDue && SameNames(names, m_aListed)) return;
  m_bListDue = false;
  m_aListed = names;
  Event_CloudStatus status;
  status.m_iKind = Event_CloudStatus::kFileListChanged;
  status.m_aNames = std::move(names);
  GetStatusEvent().Fire(status);
}

}  // namespace vost
