/*
 * Streams world messages and registers their kinds with the database, so that a peer can rebuild
 * them from their tags. The base's ids and the spawn message's locator travel as auto members, the
 * locator through the two overloads below. The stream message lets the base handle the ids and
 * then moves its payload itself, so Read and Write must keep the same order.
 */
#include "world/WorldMsg.h"

#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectRegistry.h"
#include "foundation/Stream.h"

namespace vost {

VOST_DEFINE_RTTI(CWorldMsg, "CWorldMsg", CAutoSerializable);
VOST_DEFINE_RTTI(WMsg_Spawn, "WMsg_Spawn", CWorldMsg);
VOST_DEFINE_RTTI(WMsg_Stream, "WMsg_Stream", CWorldMsg);

// The tags are most-significant-first words: "WMSG" is 0x574D5347.
::vost::CClassRecord CWorldMsg::ms_ClassRecord = {
    &TClassCreators<CWorldMsg>::kTable, 0, 0, FourCCMsbFirst("WMSG"), nullptr, 0};
::vost::CClassRecord WMsg_Spawn::ms_ClassRecord = {
    &TClassCreators<WMsg_Spawn>::kTable, 0, 0, FourCCMsbFirst("WSpa"), nullptr, 0};
::vost::CClassRecord WMsg_Stream::ms_ClassRecord = {
    &TClassCreators<WMsg_Stream>::kTable, 0, 0, FourCCMsbFirst("WStr"), nullptr, 0};

// Forwards to the locator's own stream form, so a received spawn instance has its name, transform
// and flags but no definition or source.
bool ReadAutoMember(CChunkReader& reader, CWorldLocator& locator) { return locator.Read(reader); }

bool WriteAutoMember(CChunkWriter& writer, const CWorldLocator& locator) { return locator.Write(writer); }

// --- WMsg_Stream -----------------------------------------------------------------------

WMsg_Stream::WMsg_Stream(u32 flags) : m_uFlags(flags) {}

CChunkWriter& WMsg_Stream::GetWriter() {
  // Attaches only while the writer has no stream, so repeated calls continue with the same writer.
  if (!m_Writer.GetStream()) m_Writer.Attach(&m_Payload);
  return m_Writer;
}

CChunkReader& WMsg_Stream::GetReader() {
  if (!m_bReaderAttached) {
    m_Reader.Begin(&m_Payload, true);
    m_bReaderAttached = true;
  }
  return m_Reader;
}

bool WMsg_Stream::Read(CChunkReader& reader) {
  if (!CWorldMsg::Read(reader)) return false;
  u16 count;
  if (!reader.Read(&count, 2) || count > kMaxPayload) return false;
  m_Payload.Clear();
  m_Payload.Seek(0, IStream::kSeekStart);
  if (!m_Payload.Advance(count) || !reader.Read(m_Payload.GetData(), count)) return false;
  // Rewinds so that a reader attached afterwards starts at the first payload byte.
  m_Payload.Seek(0, IStream::kSeekStart);
  // Its flags are the sender's and do not travel; one read from a stream
  // came from a peer that sent it.
  m_uFlags |= kSend;
  return true;
}

bool WMsg_Stream::Write(CChunkWriter& writer) const {
  const u32 length = m_Payload.GetLength();
  // Checked before the ids are written, so an oversized payload leaves nothing in the stream. The
  // limit of 1024 also keeps the narrowing to u16 exact.
  if (length > kMaxPayload) return false;
  if (!CWorldMsg::Write(writer)) return false;
  const u16 count = static_cast<u16>(length);
  return writer.Write(&count, 2) && writer.Write(m_Payload.GetData(), length);
}

// --- Registration ----------------------------------------------------------------------

void RegisterWorldMessages(CDBManager* database) {
  // Without a database or a "worldmsg" registry, nothing is registered and the caller is not told.
  if (!database) return;
  CObjectRegistry* registry = CDBFactory::GetRegistry(*database, "worldmsg");
  if (!registry) return;
  registry->Insert(&CWorldMsg::ms_ClassRecord);
  registry->Insert(&WMsg_Spawn::ms_ClassRecord);
  registry->Insert(&WMsg_Stream::ms_ClassRecord);
}

}  // namespace vost
