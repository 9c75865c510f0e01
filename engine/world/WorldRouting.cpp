// World message routing: dispatch by the message's flags, local delivery
// through the id map, messages arriving through the mailbox, and the base
// object's handling of spawn messages.
//
// A received message is trusted only as far as its sender: the world must be
// networked, the sending player must own the message's sender id (bits 16-23
// are its player number) or be the host, the scope bits are applied again
// here, and only kinds of the "worldmsg" registry are rebuilt.

#include "database/ObjectStream.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Stream.h"
#include "net/NetDevice.h"
#include "net/NetManager.h"
#include "world/World.h"
#include "world/WorldEntity.h"
#include "world/WorldMsg.h"

namespace vost {

namespace {

/// The most bytes one message record may take on the network.
constexpr u32 kMessageBuffer = 1024;

}  // namespace

bool CWorld::IsInScope(const CWorldMsg& message) const {
  if (!m_bNetworked) return true;
  const u32 scope = message.GetFlags() & CWorldMsg::kScopeMask;
  if (scope == CWorldMsg::kScopeHost) return m_bHost != 0;
  if (scope == CWorldMsg::kScopeOwner) {
    const u32 owner = message.GetSender() & 0xFF0000;
    if (owner == 0) return m_bHost != 0;
    return owner == ((m_uiPeerNumber & 0xFF) << 16);
  }
  return true;
}

void CWorld::DispatchMessage(CWorldMsg* message) {
  if (!message) return;
  const u32 flags = message->GetFlags();
  if (m_bNetworked) {
    if (!IsInScope(*message)) return;
    CNetManager* manager = m_Mailbox.GetManager();
    if ((flags & CWorldMsg::kSend) && manager && manager->GetRoomStatus() == kNetStatusConnected) {
      u8 buffer[kMessageBuffer];
      CStream stream(buffer, kMessageBuffer, true);
      CChunkWriter writer;
      writer.Attach(&stream);
      // A message that does not fit is dropped everywhere, not only abroad.
      if (!CObjectStream::WriteObject(m_pMessageRegistry, message, writer)) return;
      writer.End();
      m_Mailbox.Send(buffer, stream.GetLength());
    }
  }
  if (flags & CWorldMsg::kDeliver) DeliverMessage(message);
}

void CWorld::DeliverMessage(CWorldMsg* message) {
  if (!message) return;
  // Held for the call: a handler may remove its own target.
  TSmartPtr<CRefObject> target(FindObjectById(message->GetTarget()));
  if (!target) return;
  if (CWorldEntity* entity = KindCast<CWorldEntity>(target.Get())) {
    entity->OnMessage(message);
  } else if (CWorldObject* object = KindCast<CWorldObject>(target.Get())) {
    object->OnMessage(message);
  } else if (CWorldPlayer* player = KindCast<CWorldPlayer>(target.Get())) {
    player->OnMessage(message);
  }
}

bool CWorld::MayDeliverReceived(const SNetMessage& record, const CWorldMsg& message) {
  if (!m_bNetworked) return false;
  // Only a kind that is sent may arrive: one that is delivered here only
  // (such as a hit) is never taken from a peer.
  if (!(message.GetFlags() & CWorldMsg::kSend)) return false;
  CNetManager* manager = m_Mailbox.GetManager();
  const bool fromHost = manager && record.m_uSender == manager->GetHostPlayerId();
  const bool owner = ((message.GetSender() >> 16) & 0xFF) == (record.m_uSender & 0xFF);
  return (owner || fromHost) && IsInScope(message);
}

void CWorld::OnNetMessage(const SNetMessage& record, CContext* /*extra*/) {
  if (!m_bNetworked || !record.m_pData || !m_pMessageRegistry) return;
  CStream stream(const_cast<void*>(record.m_pData), record.m_uSize, false);
  CChunkReader reader;
  reader.Begin(&stream, true);
  TSmartPtr<CSerializable> object(CObjectStream::ReadObject(m_pMessageRegistry, reader));
  reader.End();
  CWorldMsg* message = KindCast<CWorldMsg>(object.Get());
  if (message && MayDeliverReceived(record, *message)) DeliverMessage(message);
}

// --- The base object's side ------------------------------------------------------------

void CWorldObject::SendMessage(CWorldMsg* message, u32 target) {
  if (!message || !m_pWorld) return;
  message->SetSender(m_uiId);
  message->SetTarget(target);
  m_pWorld->DispatchMessage(message);
}

void CWorldObject::OnMessage(CWorldMsg* message) {
  if (const WMsg_Spawn* spawn = KindCast<WMsg_Spawn>(message)) ApplyInstance(&spawn->GetInstance());
}

}  // namespace vost
