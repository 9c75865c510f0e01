#include "database/ObjectStream.h"

#include "database/MetaName.h"
#include "foundation/Assert.h"
#include "foundation/MemoryStream.h"

#include <cstring>

namespace vost {

namespace {

/// What a buffered write hands its stream at a time.
constexpr u32 kWritePiece = 1u << 24;

/// Moves the reader over the `n` bytes left in a record; when they are not all
/// there, to the end of the stream.
void SkipRest(CChunkReader& reader, u32 n) {
  if (reader.Skip(n)) return;
  const u32 length = reader.GetLength();
  if (length != IStream::kUnknownLength) {
    const u32 at = reader.Tell();
    if (length > at) reader.Skip(length - at);
    return;
  }
  // Bare compressed data has no length until its end was read, so the rest
  // cannot be counted out: the stream reads on to its end instead.
  if (IStream* stream = reader.GetStream()) stream->Seek(0, IStream::kSeekEnd);
}

/// A record's tag and size words.
bool ReadRecordHead(CChunkReader& reader, u32& tag, u32& size) {
  // Both at once where a memory view holds them.
  if (const u8* bytes = reader.TakeFromView(8)) {
    std::memcpy(&tag, bytes, 4);
    std::memcpy(&size, bytes + 4, 4);
    return true;
  }
  return reader.ReadU32(tag) && reader.ReadU32(size);
}

// The rare steps of a record's read, out of the way of the values read by
// the hundred thousand: the function that reads them recurses through every
// node, and what it keeps in registers it saves at each call.

/// A versioned record's version word; false, the record skipped, when it
/// cannot be read or `record` does not take it.
[[gnu::noinline]] bool ReadRecordVersion(CChunkReader& reader, const CClassRecord& record, u32 size, u32& version) {
  if (!reader.ReadU32(version)) return false;
  if (version < record.m_uMinVersion || version > record.m_uMaxVersion) {
    // Skipped whole, so that the reader stays on the record boundaries.
    SkipRest(reader, size >= 4 ? size - 4 : 0);
    return false;
  }
  return true;
}

/// Hands a new object to the registry's hook: the object, uncounted, or null
/// when the hook rejects it (it is then destroyed).
[[gnu::noinline]] CSerializable* OfferToHook(IRegistryHook* hook, CSerializable* object) {
  object->AddRef();
  if (!hook->Adopt(object)) {
    object->Release();
    return nullptr;
  }
  // Handed back uncounted: the caller takes the object over.
  --object->m_uiRefCnt;
  return object;
}

/// Returns the writer to the start of a record it could not finish.
bool Abandon(CChunkWriter& writer, u32 recordStart) {
  writer.Seek(static_cast<i32>(recordStart), IStream::kSeekStart);
  return false;
}

}  // namespace

CSerializable* CObjectStream::ReadRoot(CObjectRegistry* registry, IStream* stream, const char** why, bool* cutShort) {
  if (cutShort) *cutShort = false;
  VOST_ASSERT(registry);
  if (!registry) return nullptr;
  CChunkReader reader;
  reader.SetRegistry(registry);
  // The bags of one file mostly repeat a few parameter names: they share them.
  CMetaNameTable names;
  reader.SetNameTable(&names);
  CRecordCache records;
  reader.SetRecordCache(&records);
  reader.Begin(stream, false);
  const u32 version = reader.GetVersion();
  CSerializable* object = nullptr;
  const char* refusal = nullptr;
  if (reader.GetTag() != registry->GetFileTag()) {
    refusal = "its header's tag is not this kind of file's";
  } else if (version < registry->GetMinVersion() || version > registry->GetMaxVersion()) {
    refusal = "its header's version is not one this reader takes";
  } else {
    object = ReadObject(registry, reader);
    if (!object) refusal = "its root record cannot be read (a kind not known here, or damage)";
  }
  // A record that set the failure flag (a node past the depth or child-count
  // limit) may have left its parents whole-looking; the file is not.
  if (object && reader.HasFailed()) {
    object->AddRef();
    object->Release();
    object = nullptr;
    refusal = "a record in it is damaged or passes a limit";
  }
  if (cutShort) *cutShort = reader.IsCutShort();
  reader.End();
  if (why && refusal) *why = refusal;
  return object;
}

CSerializable* CObjectStream::ReadObject(CObjectRegistry* registry, CChunkReader& reader) {
  u32 tag;
  u32 size;
  if (!ReadRecordHead(reader, tag, size)) return nullptr;
  return ReadObjectAfterHead(registry, reader, tag, size);
}

CSerializable* CObjectStream::ReadObjectAfterHead(CObjectRegistry* registry, CChunkReader& reader, u32 tag, u32 size) {
  while (tag == kVersionMarker && size == 0) {
    reader.SetVersioned();
    if (!ReadRecordHead(reader, tag, size)) return nullptr;
  }

  CRecordCache* records = reader.GetRecordCache();
  const CClassRecord* record = nullptr;
  bool hookPasses = false;
  if (registry) record = records ? records->FindByTag(*registry, tag, hookPasses) : registry->FindByTag(tag);
  if (!record) {
    SkipRest(reader, size);
    return nullptr;
  }

  u32 version = 0;
  if (reader.IsVersioned() && !ReadRecordVersion(reader, *record, size, version)) return nullptr;

  const u32 outerVersion = reader.GetObjectVersion();
  reader.SetObjectVersion(version);
  CSerializable* object = record->CreateFromStream(reader);
  reader.SetObjectVersion(outerVersion);
  if (!object) return nullptr;

  if (!hookPasses && registry->GetPostLoadHook()) return OfferToHook(registry->GetPostLoadHook(), object);
  return object;
}

bool CObjectStream::WriteRoot(CObjectRegistry* registry, const CSerializable* object, IStream* stream) {
  VOST_ASSERT(registry);
  if (!registry) return false;
  if (stream && !stream->GetMemoryView()) {
    // A file would take a write and a seek of its own for every size word.
    CMemoryStream buffer;
    if (!WriteRoot(registry, object, &buffer)) return false;
    const u8* bytes = buffer.GetData();
    for (u32 left = buffer.GetLength(); left > 0;) {
      const u32 piece = left < kWritePiece ? left : kWritePiece;
      if (!stream->WriteAll(bytes, piece)) return false;
      bytes += piece;
      left -= piece;
    }
    return true;
  }
  CChunkWriter writer;
  writer.SetRegistry(registry);
  writer.Begin(stream, registry->GetFileTag(), registry->GetMaxVersion());
  const bool written = WriteObject(registry, object, writer);
  writer.End();
  return written;
}

bool CObjectStream::WriteObject(CObjectRegistry*, const CSerializable* object, CChunkWriter& writer) {
  const u32 start = writer.Tell();
  if (!object) {
    const u32 nullRecord[2] = {0, 0};
    return writer.Write(nullRecord, sizeof nullRecord) || Abandon(writer, start);
  }

  const CClassRecord* record = object->GetClassRecord();
  if (record->m_uMaxVersion != 0 && !writer.IsVersioned()) {
    const u32 marker[2] = {kVersionMarker, 0};
    if (!writer.Write(marker, sizeof marker)) return Abandon(writer, start);
    writer.SetVersioned();
  }

  const u32 recordStart = writer.Tell();
  u32 sizeAt = 0;
  if (!writer.WriteU32(record->m_uTag) || !writer.Reserve(4, &sizeAt)) return Abandon(writer, recordStart);
  const u32 bodyStart = writer.Tell();
  if (writer.IsVersioned() && !writer.WriteU32(record->m_uMaxVersion)) return Abandon(writer, recordStart);
  if (!object->Write(writer)) return Abandon(writer, recordStart);
  const u32 size = writer.Tell() - bodyStart;
  if (!writer.WriteAt(sizeAt, &size, 4)) return Abandon(writer, recordStart);
  return true;
}

}  // namespace vost
