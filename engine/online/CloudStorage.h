#pragma once

// CCloudStorage: the engine's interface to a cloud document store. Files are
// written, read and deleted asynchronously, each answered by an event on the
// main thread; readiness and permission are asked synchronously; a busy count
// lets start-up wait until reads and permission questions in flight are done.
//
// This base is a complete do-nothing store: it is ready and allowed, starts
// nothing and fires nothing, so a platform without cloud storage hands out a
// plain CCloudStorage. The platform owns the one instance.
//
// Allocation: the sources' listener arrays. Main thread only; nothing locked.

#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CStream;

/// The fields every file event begins with. The fillers keep the record free
/// of unset bytes.
struct SCloudFileEvent {
  /// 0 on success, else the event's failure code (constants below).
  i32 m_iResult = 0;
  u32 m_uiFiller0 = 0;
  /// The file's name where the event carries it, else empty.
  String m_sFileName;
  u64 m_uiWord = 0;
  u32 m_uiUserTag = 0;
  u32 m_uiFiller1 = 0;
  /// The value given to QueryFile; meaningful in Event_CloudFileQueried only.
  u64 m_uiUserValue = 0;
};

/// A read has ended. The bytes belong to the event and are freed right after
/// it has been fired: a listener that keeps them copies them.
struct Event_CloudFileRead : SCloudFileEvent {
  static constexpr i32 kOpenFailed = 2;
  static constexpr i32 kEmpty = 5;

  const u8* m_pData = nullptr;  // null unless the result is 0
  u32 m_uiSize = 0;
  u32 m_uiFiller2 = 0;
  String m_sText;
  StringW m_sTextW;
  /// Whole seconds since 2014-01-01 00:00:00 GMT; 0 for earlier times.
  u32 m_uiModTime = 0;
  u32 m_uiFiller3 = 0;
};

struct Event_CloudFileWritten : SCloudFileEvent {
  static constexpr i32 kSaveFailed = 1;
};

struct Event_CloudFileDeleted : SCloudFileEvent {
  static constexpr i32 kRemoveFailed = 4;
};

struct Event_CloudFileQueried : SCloudFileEvent {
  static constexpr i32 kMissing = 7;

  u8 m_uiExists = 0;
  u8 m_auiFiller[7] = {};
};

/// Availability, file-list and permission changes.
struct Event_CloudStatus {
  static constexpr i32 kFileListChanged = 0;
  static constexpr i32 kAvailabilityChanged = 1;
  static constexpr i32 kAskingPermission = 2;

  i32 m_iKind = 0;
  u32 m_uiFiller = 0;
  /// The cloud documents' names; filled for kFileListChanged only.
  TArray<String> m_aNames;
};

class CCloudStorage {
 public:
  CCloudStorage() = default;
  CCloudStorage(const CCloudStorage&) = delete;
  CCloudStorage& operator=(const CCloudStorage&) = delete;
  /// The sources unlink their listeners, last source first.
  virtual ~CCloudStorage() = default;

  /// Connects to the platform's cloud service; called once, first of all.
  virtual bool Setup() { return true; }
  /// Whether files can be addressed (a storage folder is known).
  virtual bool IsReady() { return true; }
  /// Whether the user has yet to answer the permission question.
  virtual bool NeedToAsk() { return false; }
  /// Whether the storage is switched off as a whole: then it is never busy.
  virtual bool IsDisabled() { return false; }
  /// Whether the user allows cloud storage; asked before every read and write.
  virtual bool IsAllowed() { return true; }
  /// Starts writing the whole of `data` as `fileName`. True when started;
  /// Event_CloudFileWritten follows. False when nothing started (no event).
  virtual bool Write(const String& fileName, u32 userTag, CStream& data);
  /// Starts reading `fileName`; true when started (Event_CloudFileRead follows).
  virtual bool Read(const String& fileName, u32 userTag);
  /// Starts removing `fileName`; true when started (Event_CloudFileDeleted
  /// follows).
  virtual bool Delete(const String& fileName, u32 userTag);
  /// Answers at once whether the file is known, firing Event_CloudFileQueried
  /// before it returns (an implementation that knows no files fires nothing).
  virtual bool QueryFile(const String& fileName, u32 userTag, u64 userValue);
  /// Records that the cloud copy has just been taken over, written by the
  /// device of this model and name.
  virtual void SetSyncInfo(const String& deviceModel, const StringW& deviceName);

  /// False when disabled; otherwise whether the busy count is above 0.
  bool IsBusy() { return !IsDisabled() && m_iBusyCount > 0; }
  /// `reason` is a label for the reader of the code; the count keeps none.
  void IncBusy(const char* reason);
  /// Never below 0.
  void DecBusy(const char* reason);
  i32 GetBusyCount() const { return m_iBusyCount; }

  TEventHandler<Event_CloudFileRead>& GetReadEvent() { return m_ReadEvent; }
  TEventHandler<Event_CloudFileWritten>& GetWriteEvent() { return m_WriteEvent; }
  TEventHandler<Event_CloudFileDeleted>& GetDeleteEvent() { return m_DeleteEvent; }
  TEventHandler<Event_CloudFileQueried>& GetQueryEvent() { return m_QueryEvent; }
  TEventHandler<Event_CloudStatus>& GetStatusEvent() { return m_StatusEvent; }

 private:
  TEventHandler<Event_CloudFileRead> m_ReadEvent;
  TEventHandler<Event_CloudFileWritten> m_WriteEvent;
  TEventHandler<Event_CloudFileDeleted> m_DeleteEvent;
  TEventHandler<Event_CloudFileQueried> m_QueryEvent;
  TEventHandler<Event_CloudStatus> m_StatusEvent;
  i32 m_iBusyCount = 0;
};

}  // namespace vost
