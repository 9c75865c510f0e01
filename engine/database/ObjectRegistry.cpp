/*
 * Keeps class records findable by tag and by kind name, and creates objects from them. Insert and
 * Remove update both indexes and advance a change count. CRecordCache answers repeated tag lookups
 * from its own slots and comes to Fill only on a miss, where that count, the registry's address
 * and the hook decide whether its earlier answers still hold. CreateByName goes through the name
 * index and lets the hook reject the new object.
 */
#include "database/ObjectRegistry.h"

#include "foundation/Variant.h"

namespace vost {

namespace {
constexpr u32 kIndexStore = 256;
}  // namespace

CObjectRegistry::CObjectRegistry(u32 fileTag, u32 maxVersion, u32 minVersion)
    : m_uFileTag(fileTag), m_uMaxVersion(maxVersion), m_uMinVersion(minVersion) {
  m_tagIndex.Reserve(kIndexStore);
  m_nameIndex.Reserve(kIndexStore);
}

// The change count is not copied; it starts at 0 for the new registry.
CObjectRegistry::CObjectRegistry(const CObjectRegistry& other)
    : m_tagIndex(other.m_tagIndex),
      m_nameIndex(other.m_nameIndex),
      m_uFileTag(other.m_uFileTag),
      m_uMaxVersion(other.m_uMaxVersion),
      m_uMinVersion(other.m_uMinVersion),
      m_pContext(other.m_pContext),
      m_pHook(other.m_pHook) {}

CObjectRegistry& CObjectRegistry::operator=(const CObjectRegistry& other) {
  if (&other == this) return *this;
  m_tagIndex = other.m_tagIndex;
  m_nameIndex = other.m_nameIndex;
  m_uFileTag = other.m_uFileTag;
  m_uMaxVersion = other.m_uMaxVersion;
  m_uMinVersion = other.m_uMinVersion;
  m_pContext = other.m_pContext;
  m_pHook = other.m_pHook;
  // Advances this registry's own count instead of taking the other's: with both at 5, a copied 5
  // would make a cache filled earlier look current.
  ++m_uChanges;
  return *this;
}

void CObjectRegistry::SetFileInfo(u32 fileTag, u32 maxVersion, u32 minVersion) {
  m_uFileTag = fileTag;
  m_uMaxVersion = maxVersion;
  m_uMinVersion = minVersion;
}

void CObjectRegistry::Insert(const CClassRecord* record) {
  VOST_ASSERT(record);
  if (!record) return;
  // Counted even if an index cannot grow; the cost is one needless refill of a cache.
  ++m_uChanges;
  if (record->m_uTag != 0) m_tagIndex.Add(record->m_uTag, record);
  if (record->m_pszKindName) m_nameIndex.Add(String(record->m_pszKindName), record);
}

void CObjectRegistry::Remove(const CClassRecord* record) {
  if (!record) return;
  ++m_uChanges;
  // Needs no test for tag 0: Insert never indexes it, so nothing is found.
  m_tagIndex.Remove(record->m_uTag, record);
  if (record->m_pszKindName) m_nameIndex.Remove(String(record->m_pszKindName), record);
}

const CClassRecord* CObjectRegistry::FindByTag(u32 tag) const { return m_tagIndex.Find(tag, nullptr); }

const CClassRecord* CRecordCache::Fill(const CObjectRegistry& registry, u32 tag, SSlot& slot, bool& hookPasses) {
  const IRegistryHook* hook = registry.GetPostLoadHook();
  if (m_pRegistry != &registry || m_uChanges != registry.GetChangeCount() || m_pHook != hook) {
    // Another registry, or this one or its hook changed: nothing remembered
    // holds.
    for (SSlot& each : m_aSlots) each = SSlot{};
    // Clearing the tags is enough, as FindValueRecordAt reads a place's record only after a
    // nonzero tag matches.
    for (u32& each : m_aPlaceTags) each = 0;
    m_pRegistry = &registry;
    m_uChanges = registry.GetChangeCount();
    m_pHook = hook;
  }
  const CClassRecord* record = registry.FindByTag(tag);
  const CRTTI* type = record ? record->GetType() : nullptr;
  hookPasses = hook && type && hook->PassesOver(type);
  // Without a hook, `hookPasses` is false yet a CVariant kind still counts as a plain value.
  const bool plainValue = type && IsTypeKindOf(type, &CVariant::ms_RTTI) && (!hook || hookPasses);
  // Written after the clearing above, which would wipe it, as `slot` is one of m_aSlots. An
  // unknown tag is remembered too, with a null record, until the next change. Tag 0 marks an empty
  // slot and is not kept.
  if (tag != 0) slot = SSlot{tag, hookPasses, plainValue, record};
  return record;
}

const CClassRecord* CObjectRegistry::FindByName(const char* kindName) const {
  return m_nameIndex.Find(String(kindName ? kindName : ""), nullptr);
}

TSmartPtr<CSerializable> CObjectRegistry::CreateByName(const char* kindName) const {
  const CClassRecord* record = FindByName(kindName);
  if (!record) return TSmartPtr<CSerializable>();
  TSmartPtr<CSerializable> object(record->Create());
  // The held reference makes a rejecting hook's release destroy the object.
  if (object && m_pHook && !m_pHook->Adopt(object.Get())) object.Reset();
  return object;
}

}  // namespace vost
