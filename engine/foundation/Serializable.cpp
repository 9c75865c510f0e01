/*
 * Gives stored objects a base that reads and writes nothing, and a variant that walks its linked
 * list of members. Each TAutoMember calls the ReadAutoMember or WriteAutoMember overload for its
 * value type. No member name or tag is written here, so adding, removing, reordering or retyping
 * members changes the stored layout.
 */
#include "foundation/Serializable.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"

namespace vost {

VOST_DEFINE_RTTI(CSerializable, "CSerializable", IObject);
VOST_DEFINE_CLASS_RECORD(CSerializable, "BASE", nullptr);

VOST_DEFINE_RTTI(CAutoSerializable, "CAutoSerializable", CSerializable);

bool CSerializable::Read(CChunkReader&) { return true; }

bool CSerializable::Write(CChunkWriter&) const { return true; }

bool CAutoSerializable::Read(CChunkReader& reader) {
  // Members read before a failure keep their new values; nothing is rolled back.
  for (CAutoMember* member = m_pMembers; member; member = member->m_pNext) {
    if (!member->Read(reader)) return false;
  }
  return true;
}

bool CAutoSerializable::Write(CChunkWriter& writer) const {
  for (const CAutoMember* member = m_pMembers; member; member = member->m_pNext) {
    if (!member->Write(writer)) return false;
  }
  return true;
}

bool ReadAutoMember(CChunkReader& reader, u32& value) { return reader.ReadU32(value); }

bool WriteAutoMember(CChunkWriter& writer, const u32& value) { return writer.WriteU32(value); }

bool ReadAutoMember(CChunkReader& reader, float& value) { return reader.ReadReal(value); }

bool WriteAutoMember(CChunkWriter& writer, const float& value) { return writer.WriteReal(value); }

bool ReadAutoMember(CChunkReader& reader, Vec3& value) { return reader.ReadVec3(value); }

bool WriteAutoMember(CChunkWriter& writer, const Vec3& value) { return writer.WriteVec3(value); }

bool ReadAutoMember(CChunkReader& reader, i32& value) {
  // Read into a local so that a failed read leaves value untouched. The bits carry over unchanged:
  // 0xFFFFFFFF becomes -1.
  u32 word;
  if (!reader.ReadU32(word)) return false;
  value = static_cast<i32>(word);
  return true;
}

bool WriteAutoMember(CChunkWriter& writer, const i32& value) { return writer.WriteU32(static_cast<u32>(value)); }

bool ReadAutoMember(CChunkReader& reader, bool& value) {
  u8 byte;
  if (!reader.Read(&byte, 1)) return false;
  value = byte != 0;
  return true;
}

bool WriteAutoMember(CChunkWriter& writer, const bool& value) {
  const u8 byte = value ? 1 : 0;
  return writer.Write(&byte, 1);
}

}  // namespace vost
