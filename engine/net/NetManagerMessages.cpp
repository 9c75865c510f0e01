// CNetManager: the manager's own messages ("netm" and "netp") as they arrive,
// and the test payload.

#include "net/NetManager.h"

#include "database/DBNode.h"
#include "database/ObjectStream.h"
#include "foundation/Stream.h"

namespace vost {

// Anyone but the host listens to the host alone. The host takes messages from every sender, so the
// cases below must themselves turn away the kinds that only a host may send.
void CNetManager::HandleManagerMessage(const SNetMessage& message) {
  const u32 host = GetHostPlayerId();
  const bool isHost = IsHost();
  if (!isHost && message.m_uSender != host) {
    Print("netman : Rogue '%s' msg from 0x%08x. (host=0x%08x)\r\n",
          KeyToText(SNetMailboxKey{message.m_uTag, message.m_uId}), message.m_uSender, host);
    return;
  }
  // Under this tag the id field holds a player id rather than a message kind, so it must not reach
  // the switch.
  if (message.m_uTag == kNetTagPlayerInfo) {
    OnPlayerInfo(message, isHost);
    return;
  }

  switch (message.m_uId) {
    case kNetIdClock:
      if (isHost) {
        Print("netman : Rogue set clock msg from 0x%08x.\r\n", message.m_uSender);
      } else {
        OnClockReply(message);
      }
      break;
    case kNetIdClockOffset:
      if (isHost) {
        Print("netman : Rogue set clock offset msg from 0x%08x.\r\n", message.m_uSender);
      } else {
        OnClockOffset(message);
      }
      break;
    case kNetIdClockReset:
      if (isHost) {
        Print("netman : Rogue set clock reset msg from 0x%08x.\r\n", message.m_uSender);
      } else {
        OnClockReset(message);
      }
      break;
    case kNetIdClockRequest:
      if (isHost) {
        AnswerClockRequest(message);
      } else {
        Print("netman : Rogue clock request msg from 0x%08x.\r\n", message.m_uSender);
      }
      break;
    // Needs no action, but without its own case the host would log it as rogue.
    case kNetIdKeepAlive:
      break;
    case kNetIdPayload:
      Print("netman : Payload recieved : %d bytes.\r\n", static_cast<i32>(message.m_uSize));
      break;
    default:
      if (isHost) {
        Print("netman : Rogue \"netm\"-msg from 0x%08x.\r\n", message.m_uSender);
      } else {
        OnHostOnlyMessage(message);
      }
      break;
  }
}

void CNetManager::OnPlayerInfo(const SNetMessage& message, bool isHost) {
  const u32 player = message.m_uId;
  // Every player speaks for itself; only the host's relays carry others' info.
  if (isHost && player != message.m_uSender) {
    Print("netman : Rogue \"netp\"-msg about 0x%08x from 0x%08x.\r\n", player, message.m_uSender);
    return;
  }
  // Info that arrives during a lock is dropped, not kept for later; this also holds for the host's
  // own info, which SyncRoomState dispatches through here.
  if (m_bLocked) {
    Print("netman : \"netp\"-msg from 0x%08x when locked.\r\n", player);
    return;
  }
  // Works only for players already in the player list; info that arrives before UpdatePlayerList
  // has added its sender is dropped.
  const CDBNodePtr info = GetPlayerInfoNode(player);
  if (!info) {
    Print("netman : Unknown player info 0x%08x.\r\n", player);
    return;
  }
  if (!ReadPackage(message, info)) {
    Print("netman : Unreadable player info 0x%08x from 0x%08x.\r\n", player, message.m_uSender);
    return;
  }
  // The host passes on the received bytes unchanged, and only after they could be read. Its own
  // info is left out because SyncRoomState has already sent it to the room.
  if (isHost && message.m_uSender != m_spRoom->GetMyPlayerId()) {
    SendRaw(SNetMailboxKey{message.m_uTag, player}, message.m_pData, message.m_uSize);
  }
}

void CNetManager::OnHostOnlyMessage(const SNetMessage& message) {
  switch (message.m_uId) {
    case kNetIdLock:
      Print("netman : Info locked.\r\n");
      m_bLocked = 1;
      // Makes the local info due again, so the next SyncRoomState sends it even if nothing was
      // written since the last one.
      m_bPlayerInfoChanged = 1;
      break;
    case kNetIdUnlock:
      Print("netman : Info unlocked.\r\n");
      m_bLocked = 0;
      break;
    case kNetIdRoomInfo:
      if (m_bLocked) {
        Print("netman : \"rinf\"-msg when locked.\r\n");
      } else if (!ReadPackage(message, m_RoomInfo)) {
        Print("netman : Unreadable room info from 0x%08x.\r\n", message.m_uSender);
      }
      break;
    default:
      Print("netman : Unknown \"netm\"-msg (0x%08x) from 0x%08x.\r\n", message.m_uId, message.m_uSender);
      break;
  }
}

// Callers read fixed offsets right after this check. Longer messages pass and their extra bytes
// are ignored; a size without data is refused.
bool CNetManager::HasPayload(const SNetMessage& message, u32 size) {
  if (message.m_uSize >= size && message.m_pData) return true;
  Print("netman : Short '%s' msg from 0x%08x.\r\n", KeyToText(SNetMailboxKey{message.m_uTag, message.m_uId}),
        message.m_uSender);
  return false;
}

// Reads the package into a separate tree first, so one that is too large, unreadable or not a node
// leaves the target as it was. On success the target's old content is replaced, while the node
// itself stays, which keeps references such as m_RoomInfo valid.
bool CNetManager::ReadPackage(const SNetMessage& message, const CDBNodePtr& target) {
  CDBNode* node = target.GetNode();
  if (!node || !message.m_pData || message.m_uSize > kNetMaxPayload) return false;
  // Only read from: the view never writes.
  CStream view(const_cast<void*>(message.m_pData), message.m_uSize, false);
  const TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&m_PayloadRegistry, &view));
  const TSmartPtr<CDBNode> read(KindCast<CDBNode>(object.Get()));
  if (!read) return false;
  // The new tree joins the target's database before its content is moved over.
  read->SetDatabase(node->GetDatabase());
  node->Clear();
  node->TakeOver(read.Get(), false);
  return true;
}

bool CNetManager::SendPayload(u32 size) {
  if (!m_spRoom || size > kNetMaxPayload) return false;
  const SNetMailboxKey key{kNetTagManager, kNetIdPayload};
  // The host sends to everyone, the others only to the host; receivers just log the size. True
  // means that the room and size were accepted, not that the packet went out.
  SendPacket(IsHost() ? ETarget::All : ETarget::Host, 0, key, nullptr, size);
  return true;
}

}  // namespace vost
