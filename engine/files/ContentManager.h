#pragma once

// CContentManager: the platform's registry of content items known by name and
// by id, saved as "content.sav" on the documents file system.
//
// The platform context embeds one for the whole process. On this platform it
// is the default registry: progress complete, always ready, no content
// available. Items are counted objects held by the registry; callers that fill
// it (none in the game itself) add items and mark the registry changed. The
// documents file system is not owned. Main thread only.

#include "foundation/Array.h"
#include "foundation/FileSystem.h"
#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// One content item. The two values have no meaning to the engine beyond
/// being saved.
class CContentItem : public CRefObject {
 public:
  String m_sName;
  u32 m_uFirst = 0;
  u32 m_uSecond = 0;
  u32 m_uId = 0;
  u8 m_uFlag = 0;
};

class CContentManager {
 public:
  static constexpr const char* kFileName = "content.sav";
  static constexpr u32 kFileVersion = 2;

  /// `documents` receives "content.sav"; without it Save writes nothing.
  explicit CContentManager(IFileSystem* documents = nullptr);
  CContentManager(const CContentManager&) = delete;
  CContentManager& operator=(const CContentManager&) = delete;
  virtual ~CContentManager();

  /// Sets `progress` to 1.0 and answers 0: nothing is ever pending here.
  virtual u32 GetProgress(float& progress);
  virtual bool IsReady() { return true; }
  /// The name and flag of the first listed item with `id`, when HasContent
  /// says the content exists.
  virtual bool GetContentInfo(u32 id, String& name, u8& flag);
  /// Writes "content.sav" when the registry changed, replacing the old file
  /// only once the new one is whole on the device (IFileSystem::DeviceReplace).
  /// True when it was; false when nothing changed or the replacement failed,
  /// which leaves the old file as it was. The changed flag is left as it was.
  virtual bool Save();
  virtual bool IsAvailable(const String& name);
  virtual bool HasContent(u32 id, String& name, u8& flag);
  virtual bool IsItemAvailable(const CContentItem& item) { return IsAvailable(item.m_sName); }

  /// Lists a new item and enters it in the table under its name (a second item
  /// of the same name shadows the first in lookups). Null when it cannot be
  /// stored.
  CContentItem* AddItem(const String& name, u32 first, u32 second, u32 id, u8 flag);
  u32 GetItemCount() const { return m_aItems.GetCount(); }

  void SetChanged(bool changed) { m_uChanged = changed ? 1 : 0; }
  bool IsChanged() const { return m_uChanged != 0; }

 private:
  IFileSystem* m_pDocuments;
  TArray<TSmartPtr<CContentItem>> m_aItems;
  TMap<String, TSmartPtr<CContentItem>> m_Items;
  u8 m_uChanged = 0;
};

}  // namespace vost
