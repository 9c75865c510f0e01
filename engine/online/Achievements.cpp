/*
 * Keeps achievements in an array of owned pointers, with two maps from name and android ID to
 * array positions. Lookups turn the key into a position and fetch the entry through GetAt; the
 * setters and queries by name build on that. Positions stay right because entries are only
 * appended, and the one removal takes back the entry just added. The cache is a plain list of
 * names, searched from one end to the other.
 */
#include "online/Achievements.h"

#include <new>

namespace vost {

// --- CAchievementCollection ---------------------------------------------------

CAchievementCollection::~CAchievementCollection() {
  for (SAchievementInfo* entry : m_aEntries) delete entry;
}

bool CAchievementCollection::Add(const char* name, const SAchievementDef& def) {
  const String key(name);
  u32 position = 0;
  if (m_NameIndex.Find(key, position)) return false;

  SAchievementInfo* entry = new (std::nothrow) SAchievementInfo;
  if (!entry) return false;
  entry->m_sName = key;
  entry->m_sPlatformID = def.m_sPlatformID.IsEmpty() ? key : def.m_sPlatformID;
  entry->m_iXblID = def.m_iXblID;
  entry->m_bSecret = def.m_bSecret;
  entry->m_uiPoints = def.m_uiPoints;
  entry->m_sTitle = def.m_sTitle;
  entry->m_sDescription = def.m_sDescription;
  entry->m_sHowTo = def.m_sHowTo;

  // Taken before the append, the count is the new entry's position: with 3 entries held, the new
  // one lands at 3.
  position = m_aEntries.GetCount();
  if (!m_aEntries.Append(entry)) {
    delete entry;
    return false;
  }
  // On failure the entry removed is the last one, so no indexed position shifts.
  if (!m_NameIndex.Insert(key, position)) {
    m_aEntries.RemoveAt(position);
    delete entry;
    return false;
  }
  // An android ID already indexed keeps its first entry.
  m_AndroidIndex.Insert(def.m_sAndroidID, position);
  // Also reached when the android ID was taken: the new entry is then found by name or position
  // only.
  return true;
}

// The awarded flag survives too, and the android ID in the definition is not read.
bool CAchievementCollection::SetDescription(const char* name, const SAchievementDef& def) {
  SAchievementInfo* entry = Find(name);
  if (!entry) return false;
  entry->m_sTitle = def.m_sTitle;
  entry->m_sDescription = def.m_sDescription;
  entry->m_sHowTo = def.m_sHowTo;
  entry->m_bSecret = def.m_bSecret;
  entry->m_uiPoints = def.m_uiPoints;
  return true;
}

SAchievementInfo* CAchievementCollection::Lookup(const TIndex& index, const char* key) const {
  u32 position = 0;
  if (!index.Find(String(key), position)) return nullptr;
  return GetAt(position);
}

SAchievementInfo* CAchievementCollection::Find(const char* name) const { return Lookup(m_NameIndex, name); }

SAchievementInfo* CAchievementCollection::FindByAndroidID(const char* androidID) const {
  return Lookup(m_AndroidIndex, androidID);
}

bool CAchievementCollection::SetAwarded(const char* name, bool awarded) {
  SAchievementInfo* entry = Find(name);
  if (!entry) return false;
  entry->m_bAwarded = awarded;
  return true;
}

bool CAchievementCollection::IsAwarded(const char* name) const {
  const SAchievementInfo* entry = Find(name);
  return entry && entry->m_bAwarded;
}

// --- CAchievementCache --------------------------------------------------------

bool CAchievementCache::Add(const char* name) {
  const String key(name);
  // A repeated name counts as success, so one Remove is enough however often it was added.
  if (m_aNames.Find(key) != TArray<String>::kNotFound) return true;
  return m_aNames.Append(key) != nullptr;
}

bool CAchievementCache::Remove(const char* name) {
  const u32 index = m_aNames.Find(String(name));
  if (index == TArray<String>::kNotFound) return false;
  m_aNames.RemoveAt(index);
  return true;
}

}  // namespace vost
