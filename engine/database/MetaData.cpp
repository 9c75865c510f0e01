#include "database/MetaData.h"

#include "database/ObjectStream.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/KindAnswers.h"
#include "foundation/Memory.h"

#include <cstring>
#include <utility>

namespace vost {

VOST_DEFINE_RTTI(CMetaData, "CMetaData", CSerializable);
// Never handed to a registry: bags are read as parts of their owners.
VOST_DEFINE_CLASS_RECORD(CMetaData, "META", nullptr);

namespace {

/// The bit of a 64-bit set that stands for names with this name's key.
u64 KeyBit(const CMetaName& name) { return u64{1} << ((name.GetKey() >> 16) & 63); }

bool IsRemoval(const CMetaName& name) { return name.GetLength() >= 2 && name[0] == '~'; }

/// `length` bytes equal with "A" to "Z" folded (and nothing else).
bool NameBytesEqual(const char* a, const char* b, i32 length) {
  for (i32 i = 0; i < length; ++i) {
    if (detail::FoldUnit(a[i], true) != detail::FoldUnit(b[i], true)) return false;
  }
  return true;
}

/// A counted string, as CChunkReader::ReadString reads it, into `name`
/// (through `names` when given, for entry `place` of its block). False, the name left empty, when the count
/// or the bytes cannot be read or the count is too large.
bool ReadName(CChunkReader& reader, CMetaNameTable* names, u32 place, CMetaName& name) {
  u16 count = 0;
  if (!reader.Read(&count, 2)) return false;
  if (count == 0) return true;
  if (count >= CChunkReader::kStringCountLimit) return false;
  const i32 length = count - 1;  // the last byte ends the text, whatever it holds
  auto make = [names, length, place](const char* text) {
    return names ? names->Get(text, length, place) : CMetaName(text, length);
  };
  if (const u8* bytes = reader.TakeFromView(count)) {
    name = make(reinterpret_cast<const char*>(bytes));
    return true;
  }
  // Not a memory view, or short: through a buffer, as a string is read.
  char local[64];
  char* buffer = count <= sizeof local ? local : static_cast<char*>(Alloc(count));
  if (!buffer) return false;
  const bool read = reader.Read(buffer, count);
  if (read) name = make(buffer);
  if (buffer != local) Free(buffer);
  return read;
}

/// The name of an entry and the head of its value's record, taken in one
/// step where the memory view holds all of them (nearly every entry of a
/// file): one bounds check instead of three. False, nothing taken, when the
/// view does not hold them or the name is empty or too long; ReadName and
/// the object stream then take them one by one.
bool TakeNameAndHead(CChunkReader& reader, CMetaNameTable* names, u32 place, CMetaName& name, u32& tag, u32& size) {
  u32 left;
  const u8* at = reader.PeekView(left);
  if (left < 2) return false;
  u16 count;
  std::memcpy(&count, at, 2);
  if (count == 0 || count >= CChunkReader::kStringCountLimit || left - 2 < count + 8u) return false;
  const char* text = reinterpret_cast<const char*>(at + 2);
  const i32 length = count - 1;  // the last byte ends the text, whatever it holds
  name = names ? names->Get(text, length, place) : CMetaName(text, length);
  std::memcpy(&tag, at + 2 + count, 4);
  std::memcpy(&size, at + 2 + count + 4, 4);
  reader.SkipInView(2 + count + 8);
  return true;
}

/// Objects of `type` are values.
bool IsValueType(const CRTTI* type) {
  thread_local CKindAnswers t_values(&CVariant::ms_RTTI);
  return t_values.Ask(type);
}

/// Destroys an object that the object stream handed over uncounted, unless
/// something else counts it.
void DestroyUncounted(CSerializable* object) {
  object->AddRef();
  object->Release();
}

/// The name as a counted string, as CChunkWriter::WriteString writes one.
bool WriteName(CChunkWriter& writer, const CMetaName& name) {
  const u16 count = static_cast<u16>(name.GetLength() + 1);
  return writer.Write(&count, 2) && writer.Write(name.GetCStr(), count);
}

}  // namespace

CMetaData::~CMetaData() { RemoveAt(0, Count()); }

u32 CMetaData::IndexOf(const char* name, i32 length) const {
  // No entry's name is longer, and the key holds only 16 bits of a length.
  if (Count() == 0 || length > CMetaName::kMaxLength) return kNotFound;
  const u32 key = CMetaName::KeyOf(name, length);
  for (u32 i = 0; i < Count(); ++i) {
    const CMetaName& entryName = m_Entries[i].m_Name;
    if (entryName.GetKey() == key && NameBytesEqual(entryName.GetCStr(), name, length)) return i;
  }
  return kNotFound;
}

u32 CMetaData::IndexOf(const CMetaName& name) const {
  const u32 key = name.GetKey();
  for (u32 i = 0; i < Count(); ++i) {
    const CMetaName& entryName = m_Entries[i].m_Name;
    if (entryName.GetKey() != key) continue;
    if (entryName.SharesText(name) || NameBytesEqual(entryName.GetCStr(), name.GetCStr(), name.GetLength())) return i;
  }
  return kNotFound;
}

const CVariant* CMetaData::Find(const char* name) const {
  if (!name) return nullptr;  // the empty name, which no entry has
  const u32 index = IndexOf(name, String::UnitLength(name));
  return index == kNotFound ? nullptr : m_Entries[index].m_spVariant.Get();
}

CVariant* CMetaData::Find(const char* name) { return const_cast<CVariant*>(std::as_const(*this).Find(name)); }

const String& CMetaData::GetTypeName() const { return GetString("type", String::GetEmpty()); }

void CMetaData::MergeEntry(const SMetaEntry& entry, bool replace, bool deep, u32 rule) {
  if (entry.m_Name.IsEmpty()) return;
  // Own copies first: `entry` may lie in this bag's storage, which an append
  // moves.
  const CMetaName name(entry.m_Name);
  TSmartPtr<CVariant> incoming(entry.m_spVariant);
  if (deep && incoming) {
    TSmartPtr<CVariant> copy = incoming->Clone();
    if (!copy) return;  // a shared value would not be a copy; leave the bag as it was
    copy->Assign(incoming.Get());
    incoming = copy;
  }

  const u32 index = name[0] == '?' ? kNotFound : IndexOf(name);
  if (index != kNotFound) {
    if (!replace) return;
    Touch();
    TSmartPtr<CVariant>& present = m_Entries[index].m_spVariant;
    if (!present) {
      present = incoming;
      return;
    }
    if (!present->Compare(incoming.Get(), rule)) return;
    if (present->TryAssign(incoming.Get())) return;
    present = incoming;  // another kind: the entry changes kind, a binding is lost
    return;
  }

  if (!m_Entries.Append(SMetaEntry{name, incoming})) return;
  Touch();
}

void CMetaData::CopyEntries(const CMetaData& other, bool deep) {
  // Counted once: merging a bag into itself appends its "?" entries again.
  const u32 n = other.Count();
  for (u32 i = 0; i < n && i < other.Count(); ++i) {
    const SMetaEntry& entry = other.m_Entries[i];
    MergeEntry(entry, true, deep && entry.m_spVariant, kRuleReplace);
  }
}

bool CMetaData::CopyFrom(const CMetaData& other, u32 rule) {
  const u32 n = other.Count();
  for (u32 i = 0; i < n && i < other.Count(); ++i) {
    const SMetaEntry& entry = other.m_Entries[i];
    if (IsRemoval(entry.m_Name)) {
      Remove(entry.m_Name.GetCStr() + 1);
    } else {
      MergeEntry(entry, true, false, rule);
    }
  }
  Touch();
  return true;
}

void CMetaData::ConformTo(const CMetaData& other) {
  Touch();
  for (u32 i = 0; i < Count();) {
    const SMetaEntry& entry = m_Entries[i];
    const CVariant* counterpart = other.Find(entry.m_Name.GetCStr());
    // Exactly the same class: a kind descending from the other's does not do.
    if (counterpart && entry.m_spVariant && counterpart->GetRTTI() == entry.m_spVariant->GetRTTI()) {
      ++i;
    } else {
      RemoveAt(i, 1);
    }
  }
  const u32 n = other.Count();
  for (u32 i = 0; i < n && i < other.Count(); ++i) MergeEntry(other.m_Entries[i], false, true, kRuleReplace);
}

void CMetaData::Remove(const char* name) {
  if (!name) return;
  const u32 index = IndexOf(name, String::UnitLength(name));
  if (index != kNotFound) RemoveAt(index, 1);
}

void CMetaData::RemoveAt(u32 index, u32 n) { m_Entries.RemoveAt(index, n); }

SMetaEntry* CMetaData::InsertValue(u32 index, const SMetaEntry& entry) {
  if (entry.m_Name.IsEmpty()) return nullptr;
  return m_Entries.InsertAt(index, entry);
}

// `variant` comes uncounted, as the object stream made it: it is destroyed
// when the bag does not keep it.
inline void CMetaData::TakeStoredEntry(CMetaName&& name, CVariant* variant, bool replace, bool surelyNew) {
  if (!name.IsEmpty() && name[0] != '?' && (surelyNew || IndexOf(name) == kNotFound)) {
    if (SMetaEntry* slot = m_Entries.AppendNew()) {
      slot->m_Name = std::move(name);
      slot->m_spVariant = variant;
      Touch();
    } else {
      DestroyUncounted(variant);
    }
    return;
  }
  MergeStoredEntry(std::move(name), variant, replace);
}

bool CMetaData::ReadEntries(CChunkReader& reader, bool replace) {
  CObjectRegistry* registry = reader.GetRegistry();
  if (!registry) return false;
  u32 n = 0;
  if (!reader.ReadU32(n) || n > kMaxStoredEntries) return false;
  Touch();
  ReserveForRead(reader, n);
  CMetaNameTable* names = reader.GetNameTable();
  // A value's record, when the read remembers records and its objects carry
  // no versions, is all that making the value needs: the object record's
  // other steps (the version, the hook, the kind test) have nothing to do.
  // Making values changes no registry: while only values are read, the
  // cache stays current for it (`current`).
  CRecordCache* records = reader.IsVersioned() ? nullptr : reader.GetRecordCache();
  bool current = records && records->IsCurrent(*registry);
  // One bit per name held, picked by its key: a name whose bit is clear is
  // new to the bag without a search (nearly every name of a file).
  u64 held = 0;
  for (const SMetaEntry& entry : m_Entries) held |= KeyBit(entry.m_Name);
  auto take = [this, replace, &held](CMetaName&& name, CVariant* variant) {
    const u64 bit = KeyBit(name);
    TakeStoredEntry(std::move(name), variant, replace, (held & bit) == 0);
    held |= bit;
  };
  for (u32 i = 0; i < n; ++i) {
    CMetaName name;
    CSerializable* read;
    u32 tag;
    u32 size;
    if (TakeNameAndHead(reader, names, i, name, tag, size)) {
      const CClassRecord* value = nullptr;
      if (current) {
        value = records->FindValueRecordAt(*registry, tag, i);
      } else if (records) {
        value = records->FindValueRecord(*registry, tag);
        current = records->IsCurrent(*registry);
      }
      if (value) {
        read = value->CreateFromStream(reader);
        if (!read) continue;
        take(std::move(name), static_cast<CVariant*>(read));
        continue;
      }
      read = CObjectStream::ReadObjectAfterHead(registry, reader, tag, size);
    } else {
      ReadName(reader, names, i, name);  // a failed read leaves the name empty: the entry is dropped
      read = CObjectStream::ReadObject(registry, reader);
    }
    // Another object's read (a node's hook, say) may change the registry.
    current = records && records->IsCurrent(*registry);
    if (!read) continue;
    if (!IsValueType(read->GetRTTI())) {
      DestroyUncounted(read);
      continue;
    }
    take(std::move(name), static_cast<CVariant*>(read));
  }
  return true;
}

[[gnu::noinline]] void CMetaData::MergeStoredEntry(CMetaName&& name, CVariant* variant, bool replace) {
  MergeEntry(SMetaEntry(std::move(name), TSmartPtr<CVariant>(variant)), replace, false, kRuleReplace);
}

void CMetaData::ReserveForRead(CChunkReader& reader, u32 n) {
  // Room for exactly the entries announced, as far as the bytes left can
  // hold them (each takes at least kLeastStoredEntry): a bag grown by 8 kept
  // a third of its room empty, and a count the input does not back takes
  // none. Without a known length the bag grows as it goes.
  if (n == 0) return;
  if (static_cast<u64>(n) * kLeastStoredEntry <= reader.GetViewLeft()) {
    // Backed by the bytes read ahead: the stream need not be asked.
    m_Entries.Reserve(Count() + n);
    return;
  }
  const u32 length = reader.GetLength();
  const u32 at = reader.Tell();
  if (n == 0 || length == IStream::kUnknownLength || length <= at) return;
  const u32 backed = (length - at) / kLeastStoredEntry;
  m_Entries.Reserve(Count() + (n < backed ? n : backed));
}

bool CMetaData::WriteEntries(CChunkWriter& writer) const {
  CObjectRegistry* registry = writer.GetRegistry();
  // A block no reader takes would turn a good write into a file that cannot
  // be loaded.
  if (!registry || Count() > kMaxStoredEntries) return false;
  if (!writer.WriteU32(Count())) return false;
  for (const SMetaEntry& entry : m_Entries) {
    if (!WriteName(writer, entry.m_Name)) return false;
    if (!CObjectStream::WriteObject(registry, entry.m_spVariant.Get(), writer)) return false;
  }
  return true;
}

}  // namespace vost
