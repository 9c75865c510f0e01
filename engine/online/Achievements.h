#pragma once

// The achievements the game defines, as the game-network service keeps them:
// CAchievementCollection holds one entry per achievement with its texts,
// points and whether the player has earned it; CAchievementCache holds the
// names of awards sent to the network and not yet confirmed.
//
// The collection owns its entries and allocates one per Add, besides its
// array and two indexes; the cache allocates through its array and names.
// Main thread only.

#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// An achievement's definition, as the game or the network describes it.
struct SAchievementDef {
  u32 m_uiPoints = 0;
  bool m_bSecret = false;
  StringW m_sTitle;
  StringW m_sDescription;
  StringW m_sHowTo;
  i32 m_iXblID = -1;
  /// The identifier on the game network; the name stands for it when empty.
  String m_sPlatformID;
  String m_sAndroidID;
};

/// One achievement of the collection.
struct SAchievementInfo {
  bool m_bAwarded = false;
  String m_sName;
  /// The identifier the network knows it by.
  String m_sPlatformID;
  i32 m_iXblID = -1;
  bool m_bSecret = false;
  u32 m_uiPoints = 0;
  StringW m_sTitle;
  StringW m_sDescription;
  StringW m_sHowTo;
};

class CAchievementCollection {
 public:
  CAchievementCollection() = default;
  CAchievementCollection(const CAchievementCollection&) = delete;
  CAchievementCollection& operator=(const CAchievementCollection&) = delete;
  virtual ~CAchievementCollection();

  /// Adds a not-yet-awarded entry. False when the name is present, or when
  /// the entry cannot be stored (nothing is added then).
  bool Add(const char* name, const SAchievementDef& def);
  /// Replaces the texts, secrecy and points of a known entry; its name,
  /// platform ID and xbl ID stay. False for an unknown name.
  bool SetDescription(const char* name, const SAchievementDef& def);
  /// Null for an unknown name. Valid until the collection is destroyed.
  SAchievementInfo* Find(const char* name) const;
  SAchievementInfo* FindByAndroidID(const char* androidID) const;
  /// False for an unknown name.
  bool SetAwarded(const char* name, bool awarded);
  bool IsAwarded(const char* name) const;
  bool Has(const char* name) const { return Find(name) != nullptr; }

  u32 GetCount() const { return m_aEntries.GetCount(); }
  SAchievementInfo* GetAt(u32 index) const { return index < m_aEntries.GetCount() ? m_aEntries[index] : nullptr; }

 private:
  using TIndex = TMap<String, u32, TStdHashString<6>>;

  SAchievementInfo* Lookup(const TIndex& index, const char* key) const;

  TArray<SAchievementInfo*> m_aEntries;
  TIndex m_NameIndex;
  /// The first entry of each android ID (the empty one included).
  TIndex m_AndroidIndex;
};

/// Names in the order added, each once.
class CAchievementCache {
 public:
  /// Nothing when the name is present. False when it cannot be stored.
  bool Add(const char* name);
  /// Removes the name; false when it was not there.
  bool Remove(const char* name);
  void Clear() { m_aNames.Clear(); }
  u32 GetCount() const { return m_aNames.GetCount(); }
  /// Null past the end.
  const char* Get(u32 index) const { return index < m_aNames.GetCount() ? m_aNames[index].GetCStr() : nullptr; }

 private:
  TArray<String> m_aNames;
};

}  // namespace vost
