/*
 * Stores a database node followed by a counted run of bytes. Read and Write mirror each other
 * (base node, count, bytes), so a change to one needs the same change in the other.
 */
#include "files/DBBlob.h"

#include "database/DBManager.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBBlob, "CDBBlob", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBBlob, "DBLB", "blob");

void RegisterDBBlob(CDBManager& database) { database.RegisterClass(&CDBBlob::ms_ClassRecord); }

namespace {

constexpr u32 kPayloadGrowStep = 64;

}  // namespace

CDBBlob::CDBBlob() : m_Payload(0, true, kPayloadGrowStep) {}

TSmartPtr<CDBNode> CDBBlob::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBBlob()); }

bool CDBBlob::Read(CChunkReader& reader) {
  if (!CDBNode::Read(reader)) return false;
  u32 count = 0;
  // Checked before the payload grows, so a corrupt count cannot ask for a huge buffer; 0x200000
  // itself still passes.
  if (!reader.ReadU32(count) || count > kMaxBytes) return false;
  m_Payload.Seek(0, IStream::kSeekStart);
  if (!m_Payload.Advance(count)) return false;
  const bool read = reader.Read(m_Payload.GetData(), count);
  m_Payload.Seek(0, IStream::kSeekStart);
  return read;
}

bool CDBBlob::Write(CChunkWriter& writer) const {
  if (!CDBNode::Write(writer)) return false;
  const u32 count = m_Payload.GetLength();
  return writer.WriteU32(count) && writer.Write(m_Payload.GetData(), count);
}

void CDBBlob::Assign(const CDBNode* other) {
  CDBNode::Assign(other);
  // A source of another kind leaves the payload as it is, and a blob never copies its stream onto
  // itself.
  if (const CDBBlob* blob = KindCast<CDBBlob>(other); blob && blob != this) m_Payload.CopyFrom(blob->m_Payload);
}

}  // namespace vost
