// CNetManager: the room's players and the info packages. "player_list" keeps
// one node per player in the order they were first seen, named by the player
// id, with the display name that takes the login suffix off again; the host
// brings every player it sees join up to date.

#include "net/NetManager.h"

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "foundation/Runtime.h"
#include "foundation/Stream.h"
#include "net/NetManagerNodes.h"

namespace vost {

namespace {

/// A login name without its suffix: up to the first '@'.
String BaseName(const String& login) {
  for (i32 i = 0; i < login.GetLength(); ++i) {
    if (login[i] == '@') return login.Mid(0, i);
  }
  return login;
}

}  // namespace

u32 CNetManager::GetMyPlayerId() {
  if (m_spRoom) return m_spRoom->GetMyPlayerId();
  Print("netman : get my playerid : not connected to a room.\r\n");
  return kNetNoPlayer;
}

u32 CNetManager::GetHostPlayerId() {
  if (m_spRoom) return m_spRoom->GetHostPlayerId();
  Print("netman : get host playerid : not connected to a room.\r\n");
  return kNetNoPlayer;
}

bool CNetManager::IsHost() const { return m_spRoom && m_spRoom->GetMyPlayerId() == m_spRoom->GetHostPlayerId(); }

CDBNodePtr CNetManager::GetPlayerList() {
  if (m_spRoom) return m_PlayerList;
  Print("netman : list players : not connected to a room.\r\n");
  return nullptr;
}

CDBNode* CNetManager::FindPlayerNode(u32 id) const {
  CDBNode* list = m_PlayerList.GetNode();
  if (!list) return nullptr;
  char name[16];
  SNPrintf(name, sizeof name, "0x%08x", id);
  return list->FindChildByName(name);
}

String CNetManager::GetPlayerNameById(u32 id) const {
  const CDBNode* player = FindPlayerNode(id);
  return player ? player->GetString("name", String()) : String();
}

CDBNodePtr CNetManager::GetPlayerInfoNode(u32 id) {
  CDBNode* player = FindPlayerNode(id);
  if (!player) return nullptr;
  return NetNodes::FindOrAdd(CDBNodePtr(player), "info");
}

CDBNodePtr CNetManager::WritePlayerInfo() {
  m_bPlayerInfoChanged = 1;
  return m_PlayerInfo;
}

CDBNodePtr CNetManager::WriteRoomInfo() {
  if (!IsHost()) {
    Print("netman : WriteRoomInfo: ERROR: only host can write roominfo.\r\n");
    return nullptr;
  }
  m_bRoomInfoChanged = 1;
  return m_RoomInfo;
}

void CNetManager::LockRoom() {
  if (IsHost()) m_bLocked = 1;
}

void CNetManager::UnlockRoom() {
  if (IsHost()) m_bLocked = 0;
}

void CNetManager::UpdatePlayerList() {
  if (!m_spRoom) {
    Print("netman : update player list : not connected to a room.\r\n");
    return;
  }
  CDBNode* list = m_PlayerList.GetNode();
  if (!list) return;
  // Held for the update: a listener may let the room go meanwhile.
  const TSmartPtr<INetRoom> room = m_spRoom;
  for (u32 i = 0; i < list->ChildCount(); ++i) list->ChildAt(i)->SetBool("active", false);

  const i32 count = room->GetPlayerCount();
  for (i32 i = 0; i < count; ++i) {
    const u32 id = room->GetPlayerId(i);
    if (id == kNetNoPlayer) continue;
    CDBNodePtr player(FindPlayerNode(id));
    const bool isNew = !player;
    if (isNew) {
      char name[16];
      SNPrintf(name, sizeof name, "0x%08x", id);
      player = NetNodes::FindOrAdd(m_PlayerList, name);
      if (!player) continue;
    }
    player->SetUI32("id", id);
    player->SetBool("active", true);
    if (!isNew) continue;
    const String login = room->GetPlayerName(i);
    player->SetString("base_name", BaseName(login).GetCStr());
    if (IsHost()) {
      Print("netman : Player \"%s\" joined.\r\n", login.GetCStr());
      m_NetEvent.Fire(SNetEvent{ROOM_PLAYER_JOINED, &player}, nullptr);
      SyncRoomState(true, false, id);
    }
  }
  GiveDisplayNames(room->GetMyPlayerId());
}

void CNetManager::GiveDisplayNames(u32 myId) {
  // Held for the walk: a listener told of a leave may rebuild the "net" nodes,
  // which lets go of this list.
  const CDBNodePtr heldList = m_PlayerList;
  CDBNode* list = heldList.GetNode();
  for (u32 p = 0; list && p < list->ChildCount();) {
    const CDBNodePtr held(list->ChildAt(p));
    if (!held->GetBool("active", false)) {
      Print("netman : Player \"%s\" left.\r\n", held->GetString("name", String()).GetCStr());
      CDBNodePtr told = held;
      m_NetEvent.Fire(SNetEvent{ROOM_PLAYER_LEFT, &told}, nullptr);
      // By identity: a listener may have changed the list meanwhile.
      list->RemoveChild(held);
      continue;
    }
    const CDBNodePtr& player = held;
    const String base = player->GetString("base_name", String());
    u32 same = 0;
    for (u32 q = 0; q < p; ++q) same += list->ChildAt(q)->GetString("base_name", String()) == base ? 1 : 0;
    String display = base;
    if (same > 0) {
      display.AppendChar('(');
      display.AppendInt(same + 1, false);
      display.AppendChar(')');
    }
    if (player->GetUI32("id", kNetNoPlayer) == myId) {
      m_sLoginName = display;
      m_sRequestedName.Clear();
    }
    player->SetString("name", display.GetCStr());
    ++p;
  }
}

// --- Info packages ---------------------------------------------------------------

u32 CNetManager::WritePackage(const CDBNodePtr& node) {
  if (!m_pDatabase || !node) return 0;
  CStream stream(m_aSendBuffer + kNetHeaderSize, kNetMaxPayload, true);
  if (!m_pDatabase->WriteNode(&stream, node)) return 0;
  return stream.GetLength();
}

void CNetManager::SyncRoomState(bool full, bool wholeRoom, u32 target) {
  if (!m_spRoom) return;
  const u32 myId = m_spRoom->GetMyPlayerId();
  if (!wholeRoom && target == myId) return;
  const ETarget to = wholeRoom ? ETarget::All : ETarget::Player;
  const u8* payload = m_aSendBuffer + kNetHeaderSize;
  // The room info and the lock are the host's to announce: from anyone else
  // every receiver would turn them away.
  const bool isHost = IsHost();

  if (isHost && (full || m_bRoomInfoChanged)) {
    if (const u32 size = WritePackage(m_RoomInfo)) {
      SendPacket(to, target, SNetMailboxKey{kNetTagManager, kNetIdRoomInfo}, payload, size);
    } else {
      Print("netman : Unable to create binary package for room info.\r\n");
    }
    if (wholeRoom) m_bRoomInfoChanged = 0;
  }

  if (full || m_bPlayerInfoChanged) {
    if (const u32 size = WritePackage(m_PlayerInfo)) {
      const SNetMailboxKey key{kNetTagPlayerInfo, myId};
      SendPacket(to, target, key, payload, size);
      // The host keeps its own info under its node as the others do. A player
      // gets its own back from the host's relay.
      if (wholeRoom && isHost) Dispatch(SNetMessage{key.m_uTag, key.m_uId, myId, size, payload});
    } else {
      Print("netman : Unable to create binary package for player info.\r\n");
    }
    if (wholeRoom) m_bPlayerInfoChanged = 0;
  }

  if (full) {
    for (u32 i = 0; i < m_PlayerList.GetChildCount(); ++i) {
      const CDBNodePtr player = m_PlayerList.GetChild(i);
      const u32 id = player->GetUI32("id", kNetNoPlayer);
      const CDBNodePtr info = player.ResolveChild("info");
      if (id == target || id == myId || !info) continue;
      if (const u32 size = WritePackage(info)) {
        SendPacket(to, target, SNetMailboxKey{kNetTagPlayerInfo, id}, payload, size);
      } else {
        Print("netman : Unable to create binary package for player info %d.\r\n", static_cast<i32>(i));
      }
    }
  }

  if (!isHost || (!full && m_bLocked == m_bLockAnnounced)) return;
  SendPacket(to, target, SNetMailboxKey{kNetTagManager, m_bLocked ? kNetIdLock : kNetIdUnlock}, nullptr, 0);
  if (wholeRoom) m_bLockAnnounced = m_bLocked;
}

}  // namespace vost
