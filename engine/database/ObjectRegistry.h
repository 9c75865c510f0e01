#pragma once

// CObjectRegistry: the table of stored classes. It finds a class record by its
// four-character tag (how object files name a class) and by its kind name (how
// text sources and code name it; "A" to "Z" match their lower-case forms, every
// other byte must be equal). It also carries the identity of the object files
// it reads and writes (file tag and accepted versions), an optional adopt hook
// that sees every object the registry makes, and a context pointer for the
// resource readers of other subsystems.
//
// Neither index tests for duplicates: of two records with the same tag or kind
// name the later one is found until it is removed. The registry keeps pointers
// to class records, which are static and outlive it; it never copies, frees or
// changes them. Hook and context are not owned. Each index allocates one store
// of 256 entries up front and grows it by 64. Main thread only.

#include "foundation/ClassRecord.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/Object.h"
#include "foundation/RefObject.h"
#include "foundation/Serializable.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// Sees every object a registry makes, by kind name or from a file.
class IRegistryHook {
 public:
  /// Takes the new object (counted once by the caller while this runs).
  /// False rejects it: the object is destroyed and the creation gives null.
  virtual bool Adopt(CSerializable* object) = 0;
  /// True when Adopt takes every object of exactly this type as it is and
  /// does nothing with it: a reader that knows an object's type before it
  /// makes it may then leave the call out (a file holds values by the
  /// hundred thousand). False by default.
  virtual bool PassesOver(const CRTTI* /*type*/) const { return false; }
  virtual ~IRegistryHook() = default;
};

class CObjectRegistry {
 public:
  CObjectRegistry(u32 fileTag, u32 maxVersion, u32 minVersion);
  CObjectRegistry(const CObjectRegistry& other);
  virtual ~CObjectRegistry() = default;

  /// Copies the file words, hook, context and both indexes (the entries, not
  /// the records).
  CObjectRegistry& operator=(const CObjectRegistry& other);

  void SetFileInfo(u32 fileTag, u32 maxVersion, u32 minVersion);
  u32 GetFileTag() const { return m_uFileTag; }
  /// The version written into a file's header and the highest accepted.
  u32 GetMaxVersion() const { return m_uMaxVersion; }
  u32 GetMinVersion() const { return m_uMinVersion; }

  /// Adds `record` by its tag (unless 0) and by its kind name (unless null).
  /// An index whose store cannot grow does not receive it.
  void Insert(const CClassRecord* record);
  /// Removes this record's entries; other records with the same tag or name
  /// stay. A record that is not here changes nothing.
  void Remove(const CClassRecord* record);

  /// The newest record with this tag, or null.
  const CClassRecord* FindByTag(u32 tag) const;
  /// Counts the changes to the indexes, so that what was found in them can
  /// be known to hold still.
  u32 GetChangeCount() const { return m_uChanges; }
  /// The newest record with this kind name (null text: the empty name), or
  /// null.
  const CClassRecord* FindByName(const char* kindName) const;

  /// Calls `visit(record)` for each entry of the tag index in store order;
  /// `visit` must not change the registry.
  template <typename F>
  void ForEachByTag(F&& visit) const {
    for (const auto& link : m_tagIndex) visit(link.m_value);
  }

  /// A new empty object of the named kind, offered to the hook; null when the
  /// name is unknown, the allocation fails or the hook rejects the object.
  TSmartPtr<CSerializable> CreateByName(const char* kindName) const;

  void SetPostLoadHook(IRegistryHook* hook) { m_pHook = hook; }
  IRegistryHook* GetPostLoadHook() const { return m_pHook; }
  /// The object that readers of this registry's files reach (the resource
  /// factory for resource files); readers type-test it before use.
  void SetContext(IObject* context) { m_pContext = context; }
  IObject* GetContext() const { return m_pContext; }

 private:
  using TagIndex = TMap<u32, const CClassRecord*, TStdHash<8, u32>, TStdAllocator<256, 64>>;
  using NameIndex =
      TMap<String, const CClassRecord*, TStdHash<8, String>, TStdAllocator<256, 64>, TCaseBlindCompare<String>>;

  TagIndex m_tagIndex;
  NameIndex m_nameIndex;
  u32 m_uFileTag;
  u32 m_uMaxVersion;
  u32 m_uMinVersion;
  IObject* m_pContext = nullptr;
  IRegistryHook* m_pHook = nullptr;
  u32 m_uChanges = 0;
};

/// The records one read of an object file finds by tag, remembered in a
/// small table indexed by the tag: a file names a handful of classes
/// hundreds of thousands of times, and each lookup in the registry's index
/// follows a chain. Answers as the registry does, a change to the registry
/// included. With each record it remembers whether the registry's hook passes
/// over the objects the record makes (IRegistryHook::PassesOver). Belongs to
/// one read; not locked.
class CRecordCache {
 public:
  /// The registry's FindByTag.
  const CClassRecord* FindByTag(const CObjectRegistry& registry, u32 tag) {
    bool hookPasses;
    return FindByTag(registry, tag, hookPasses);
  }
  /// The registry's FindByTag; `hookPasses` is set when the registry has a
  /// hook and it passes over every object of the record's type.
  const CClassRecord* FindByTag(const CObjectRegistry& registry, u32 tag, bool& hookPasses) {
    SSlot& slot = SlotOf(tag);
    if (Holds(slot, registry, tag)) {
      hookPasses = slot.m_bHookPasses;
      return slot.m_pRecord;
    }
    return Fill(registry, tag, slot, hookPasses);
  }
  /// The registry's record for `tag` when the objects it makes are values
  /// (CVariant kinds) that the registry's hook, if it has one, passes over:
  /// such an object needs nothing from the read but its creation. Null for
  /// any other tag.
  const CClassRecord* FindValueRecord(const CObjectRegistry& registry, u32 tag) {
    SSlot& slot = SlotOf(tag);
    if (!Holds(slot, registry, tag)) {
      bool hookPasses;
      Fill(registry, tag, slot, hookPasses);
      if (slot.m_uTag != tag) return nullptr;  // tag 0, which is never kept
    }
    return slot.m_bPlainValue ? slot.m_pRecord : nullptr;
  }
  /// True when what the cache remembers answers for `registry` as it is
  /// now: until the registry or its hook changes, FindValueRecordNow may
  /// then be asked in place of FindValueRecord.
  bool IsCurrent(const CObjectRegistry& registry) const {
    return m_pRegistry == &registry && m_uChanges == registry.GetChangeCount() && m_pHook == registry.GetPostLoadHook();
  }
  /// FindValueRecord while the cache is current for `registry` (a bag's
  /// values, one after the other): a remembered tag is answered without
  /// the registry's checks.
  const CClassRecord* FindValueRecordNow(const CObjectRegistry& registry, u32 tag) {
    const SSlot& slot = SlotOf(tag);
    if (slot.m_uTag == tag && tag != 0) return slot.m_bPlainValue ? slot.m_pRecord : nullptr;
    return FindValueRecord(registry, tag);
  }
  /// FindValueRecordNow for the value at `place` of a bag: the bags of a
  /// file mostly list the same kinds in the same order, so the answer given
  /// last for the place is tried first, without the tag's slot.
  const CClassRecord* FindValueRecordAt(const CObjectRegistry& registry, u32 tag, u32 place) {
    if (place >= kPlaces) return FindValueRecordNow(registry, tag);
    if (m_aPlaceTags[place] == tag && tag != 0) return m_aPlaceRecords[place];
    const CClassRecord* record = FindValueRecordNow(registry, tag);
    m_aPlaceTags[place] = tag;
    m_aPlaceRecords[place] = record;
    return record;
  }

 private:
  static constexpr u32 kSlotBits = 5;
  /// The places of a bag that FindValueRecordAt remembers.
  static constexpr u32 kPlaces = 16;
  struct SSlot {
    u32 m_uTag = 0;  // 0: empty
    bool m_bHookPasses = false;
    /// The record makes values and the hook, if any, passes over them.
    bool m_bPlainValue = false;
    const CClassRecord* m_pRecord = nullptr;
  };

  SSlot& SlotOf(u32 tag) { return m_aSlots[(tag * 0x9E3779B1u) >> (32 - kSlotBits)]; }
  /// What `slot` remembers answers for `tag` in `registry` as it is now.
  bool Holds(const SSlot& slot, const CObjectRegistry& registry, u32 tag) const {
    return slot.m_uTag == tag && tag != 0 && IsCurrent(registry);
  }
  const CClassRecord* Fill(const CObjectRegistry& registry, u32 tag, SSlot& slot, bool& hookPasses);

  const CObjectRegistry* m_pRegistry = nullptr;
  const IRegistryHook* m_pHook = nullptr;
  u32 m_uChanges = 0;
  SSlot m_aSlots[1u << kSlotBits];
  /// FindValueRecordAt's answers, cleared with the slots (0: none).
  u32 m_aPlaceTags[kPlaces] = {};
  const CClassRecord* m_aPlaceRecords[kPlaces] = {};
};

}  // namespace vost
