#pragma once

// Internal to the scenegraph library: the small stream helpers that the
// scene graph's stored kinds share. 16-bit words, the bytes a reader has left,
// and references to other stored objects written inline as tagged records
// through the stream's registry (null as an empty record, tag 0 and size 0).
// Stateless; main thread only like the readers they serve.

#include "database/ObjectStream.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Object.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost::sgstream {

inline bool ReadU16(CChunkReader& reader, u16& value) {
  u16 read;
  if (!reader.Read(&read, 2)) return false;
  value = read;
  return true;
}

inline bool WriteU16(CChunkWriter& writer, u16 value) { return writer.Write(&value, 2); }

/// A u16 when `wide` is false, else a u32, widened into `value`.
inline bool ReadWord(CChunkReader& reader, bool wide, u32& value) {
  if (wide) return reader.ReadU32(value);
  u16 narrow;
  if (!ReadU16(reader, narrow)) return false;
  value = narrow;
  return true;
}

/// Bytes between the reader's position and the end of its stream.
inline u32 BytesLeft(const CChunkReader& reader) {
  const u32 length = reader.GetLength();
  const u32 at = reader.Tell();
  return at < length ? length - at : 0;
}

/// Reads one tagged record through the reader's registry; `reference` keeps
/// it when it is a T and is left null otherwise (the record is dropped).
/// False only when not even the record's header could be read.
template <typename T>
bool ReadObjectRef(CChunkReader& reader, TSmartPtr<T>& reference) {
  const u32 start = reader.Tell();
  // Counted at once, so that a record of another class goes with `object`.
  TSmartPtr<CSerializable> object(CObjectStream::ReadObject(reader.GetRegistry(), reader));
  reference = KindCast<T>(object.Get());
  return object || reader.Tell() >= start + 8;
}

/// Writes `object` as a tagged record, or the empty record for null.
inline bool WriteObjectRef(CChunkWriter& writer, const CSerializable* object) {
  return CObjectStream::WriteObject(writer.GetRegistry(), object, writer);
}

}  // namespace vost::sgstream
