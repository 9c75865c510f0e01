#pragma once

// CMetaData: an ordered bag of named parameters, each a counted CVariant. It is
// the base of every database node and the property block of scene and world
// objects.
//
// Entries keep the order they were added in; every lookup scans from the first
// and takes the first match. Names match when they have the same length and
// the same bytes with only "A" to "Z" folded to lower case. A name occurs at
// most once, except names beginning with "?", which are appended without a
// lookup and may repeat. Names are never empty: every path that adds entries
// ignores an empty name.
//
// Typed getters never fail: a missing entry, an entry without a value or a
// value of another kind gives the caller's default. Typed setters may bind a
// new entry to a field of the caller (the variant's m_pValue points at it), so
// that later assignments and merges write straight into that field; the field
// must outlive the entry.
//
// Variants are shared, not copied, unless a deep copy is asked for: a merge
// without the deep flag leaves both bags holding the same variant object.
//
// Allocates the entry storage (grown by 8 entries, never shrunk while the bag
// lives), the names' text blocks (shared by copies of a name, CMetaName) and
// new variants. Not locked: one thread at a time.

#include "database/MetaName.h"
#include "foundation/Array.h"
#include "foundation/Color.h"
#include "foundation/Rect.h"
#include "foundation/Serializable.h"
#include "foundation/String.h"
#include "foundation/Variant.h"
#include "foundation/Vector.h"

namespace vost {

class CChunkReader;
class CChunkWriter;

/// An entry: its name and one counted reference to its value (may be null).
/// Sixteen bytes: a bag of a loaded database holds hundreds of thousands.
struct SMetaEntry {
  SMetaEntry() = default;
  SMetaEntry(const String& name, TSmartPtr<CVariant> variant)
      : m_Name(name.GetCStr(), name.GetLength()), m_spVariant(std::move(variant)) {}
  SMetaEntry(CMetaName name, TSmartPtr<CVariant> variant) : m_Name(std::move(name)), m_spVariant(std::move(variant)) {}

  CMetaName m_Name;
  TSmartPtr<CVariant> m_spVariant;
};

class CMetaData : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Merge rules: always replace, keep the greater value, keep the lesser.
  static constexpr u32 kRuleReplace = CVariant::kRelationAny;
  static constexpr u32 kRuleKeepGreater = CVariant::kRelationLess;
  static constexpr u32 kRuleKeepLesser = CVariant::kRelationGreater;
  /// The most entries a stored block may announce.
  static constexpr u32 kMaxStoredEntries = 2048;

  CMetaData() = default;
  CMetaData(const CMetaData&) = delete;
  CMetaData& operator=(const CMetaData&) = delete;
  ~CMetaData() override;

  // --- The serialisable slots and the tree interface -------------------------
  // A bare bag stores nothing through the serialisable slots (its owners call
  // ReadEntries and WriteEntries) and answers the tree interface as an empty
  // leaf.

  bool Read(CChunkReader&) override { return true; }
  bool Write(CChunkWriter&) const override { return true; }
  /// Called by the merges and by ReadEntries whenever they may change the bag.
  virtual void Touch() {}
  /// Called by the typed setters after every value they store (they never
  /// Touch), so that an owner that keeps what it worked out from its bound
  /// fields hears of a write into them.
  virtual void NoteValueSet() {}
  virtual const String& GetName() const { return String::GetEmpty(); }
  /// The "type" entry's text when it holds a narrow string, else empty.
  virtual const String& GetTypeName() const;
  virtual CMetaData* GetParent() const { return nullptr; }
  virtual u32 GetChildCount() const { return 0; }
  virtual CMetaData* GetChild(u32) const { return nullptr; }
  virtual CMetaData* FindChild(const char*) const { return nullptr; }

  // --- Index access ----------------------------------------------------------

  u32 Count() const { return m_Entries.GetCount(); }
  /// The name of entry `index`, which must be below Count().
  const char* GetNameAt(u32 index) const { return m_Entries[index].m_Name.GetCStr(); }
  /// The variant of entry `index`; null past the end or for an entry without one.
  CVariant* GetValueAt(u32 index) const { return index < Count() ? m_Entries[index].m_spVariant.Get() : nullptr; }
  /// The variant of the first entry named `name` (null text: the empty name),
  /// or null.
  CVariant* Find(const char* name);
  const CVariant* Find(const char* name) const;

  // --- Typed getters (MetaDataAccess.cpp) ------------------------------------

  /// The stored string (valid while the entry keeps its variant), else `def`.
  const String& GetString(const char* name, const String& def) const;
  const StringW& GetStringW(const char* name, const StringW& def) const;
  /// Real32, or Fixed (its 16.16 word / 65536).
  float GetReal(const char* name, float def) const;
  /// The 32-bit integer kinds as they are; 8- and 16-bit ones widened by their
  /// own sign.
  i32 GetInt(const char* name, i32 def) const;
  u32 GetUI32(const char* name, u32 def) const;
  /// Every integer kind, signed kinds sign-extended, unsigned ones zero-extended.
  u64 GetUI64(const char* name, u64 def) const;
  i64 GetI64(const char* name, i64 def) const;
  /// Vec3f, or Vec3x (each word / 65536).
  Vec3 GetVec3(const char* name, const Vec3& def) const;
  Vec2 GetVec2(const char* name, const Vec2& def) const;
  Color4 GetColor4(const char* name, const Color4& def) const;
  bool GetBool(const char* name, bool def) const;

  // --- Typed setters (MetaDataAccess.cpp) ------------------------------------
  // An existing entry of the setter's kind is assigned through (into whatever
  // it is bound to; `bound` is then ignored). An entry of another kind gets a
  // new variant, and a missing name a new entry. A new variant is bound to
  // `bound` when it is given (the value is copied there), else owns its value.
  // With `replace` clear an existing entry is left alone. Setters never Touch;
  // each value they store is followed by NoteValueSet.
  // The C-text forms set with `replace`.

  void SetString(const char* name, const char* value, String* bound = nullptr);
  void SetString(const String& name, const String& value, String* bound, bool replace);
  void SetStringW(const char* name, const char16_t* value, StringW* bound = nullptr);
  void SetStringW(const String& name, const StringW& value, StringW* bound, bool replace);
  void SetReal(const char* name, float value, float* bound = nullptr);
  void SetReal(const String& name, float value, float* bound, bool replace);
  void SetUI32(const char* name, u32 value, u32* bound = nullptr);
  void SetUI32(const String& name, u32 value, u32* bound, bool replace);
  void SetI32(const char* name, i32 value, i32* bound = nullptr);
  void SetI32(const String& name, i32 value, i32* bound, bool replace);
  void SetUI64(const char* name, u64 value, u64* bound = nullptr);
  void SetUI64(const String& name, u64 value, u64* bound, bool replace);
  void SetI64(const char* name, i64 value, i64* bound = nullptr);
  void SetI64(const String& name, i64 value, i64* bound, bool replace);
  void SetVec3(const char* name, const Vec3& value, Vec3* bound = nullptr);
  void SetVec3(const String& name, const Vec3& value, Vec3* bound, bool replace);
  void SetVec2(const char* name, const Vec2& value, Vec2* bound = nullptr);
  void SetVec2(const String& name, const Vec2& value, Vec2* bound, bool replace);
  void SetColor4(const char* name, const Color4& value, Color4* bound = nullptr);
  void SetColor4(const String& name, const Color4& value, Color4* bound, bool replace);
  void SetRect(const char* name, const Rect& value, Rect* bound = nullptr);
  void SetRect(const String& name, const Rect& value, Rect* bound, bool replace);
  void SetBool(const char* name, bool value, bool* bound = nullptr);
  void SetBool(const String& name, bool value, bool* bound, bool replace);

  // --- Merging and removal ---------------------------------------------------

  /// Adds `entry` or merges it into the entry of the same name. With `deep`
  /// the incoming variant is copied first (the copy is never bound). A present
  /// entry is changed only with `replace`, and then only when its value stands
  /// in relation `rule` to the incoming one: the value is assigned into the
  /// present variant (and any field bound to it), or, when the kinds differ,
  /// the incoming variant takes the entry's place.
  void MergeEntry(const SMetaEntry& entry, bool replace, bool deep, u32 rule);
  /// Merges every entry of `other` with replace set and rule 0; with `deep`
  /// the values are copied instead of shared.
  void CopyEntries(const CMetaData& other, bool deep);
  /// The database merge under `rule`. An incoming entry named "~" and a name
  /// removes the entry of that name instead. Always true.
  bool CopyFrom(const CMetaData& other, u32 rule);
  /// Keeps only the entries whose name `other` has with a value of exactly the
  /// same class, then adds copies of the names this bag lacks.
  void ConformTo(const CMetaData& other);
  /// Removes the first entry named `name`, if any.
  void Remove(const char* name);
  /// Removes up to `n` entries from `index`; what lies past the end is ignored.
  void RemoveAt(u32 index, u32 n);
  /// Removes every entry; the storage is kept.
  void Clear() { RemoveAt(0, Count()); }
  /// Inserts a copy of `entry` (its name copied, its variant shared) at
  /// min(index, Count()). Null when the storage cannot grow or the name is
  /// empty.
  SMetaEntry* InsertValue(u32 index, const SMetaEntry& entry);

  // --- Stored form -----------------------------------------------------------
  // The block: u32 count (at most 2048), then per entry the name as a counted
  // string and the value as a tagged object (tag 0 and size 0 for none).
  // Both need the registry attached to the reader or writer.

  /// Reads a block and merges each entry that has a value (rule 0, `replace`
  /// as given, values shared), so entries bound before are filled. False
  /// without a registry, when the count cannot be read or is above 2048;
  /// entries merged before a later failure stay. Never sets the reader's
  /// failure flag.
  bool ReadEntries(CChunkReader& reader, bool replace);
  /// Writes the block; false without a registry, for more than 2048 entries
  /// (no reader would take them) or at the first failed write.
  bool WriteEntries(CChunkWriter& writer) const;

 private:
  static constexpr u32 kNotFound = 0xFFFFFFFFu;

  /// The fewest bytes an entry of a stored block takes: an empty name (2 + 1
  /// bytes) and a null value (8 bytes).
  static constexpr u32 kLeastStoredEntry = 11;

  /// Makes room for the `n` entries a stored block announces.
  void ReserveForRead(CChunkReader& reader, u32 n);
  /// Index of the first entry named `name` (`length` bytes), or kNotFound.
  u32 IndexOf(const char* name, i32 length) const;
  u32 IndexOf(const CMetaName& name) const;
  /// One entry of a stored block: appended as it is when its name is new to
  /// the bag (nearly every name of a file), else merged (rule 0, `replace`).
  /// With `surelyNew` the caller knows that no entry has the name.
  void TakeStoredEntry(CMetaName&& name, CVariant* variant, bool replace, bool surelyNew);
  /// TakeStoredEntry's rare case, a merge: kept out of the read's loop.
  void MergeStoredEntry(CMetaName&& name, CVariant* variant, bool replace);

  /// The setters' common steps; `Kind` is the variant class a new entry gets.
  template <typename Kind, typename T>
  void SetTyped(const char* name, i32 length, const T& value, T* bound, bool replace);

 protected:
  /// The node's change counter (CDBNode::Touch), kept here, declared before
  /// the entry list: it fills the 4 bytes after the counted header that the
  /// list's alignment would leave empty, and a node is 8 bytes smaller for
  /// it. A bare bag leaves it at 0.
  u32 m_uChangeCounter = 0;

 private:
  // From object slots: a loaded database holds one short list per node.
  TArray<SMetaEntry, 0, 8, SSlotStorage> m_Entries;
};

}  // namespace vost
