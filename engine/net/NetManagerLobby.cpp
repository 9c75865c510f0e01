// CNetManager: lobbies and rooms. The lobby list mirrors the device's
// lobbies, the room list the current lobby's rooms of an accepted version;
// the joins hand the device a login name and full room names ("name|version").

#include "net/NetManager.h"

#include "database/DBNode.h"
#include "foundation/QuickRand.h"
#include "foundation/Runtime.h"
#include "net/NetManagerNodes.h"

namespace vost {

namespace {

/// Names that only the login suffix keeps apart stay below this.
constexpr u32 kLoginSuffixRange = 9999;
/// Name clashes a lobby join survives; the next one is reported.
constexpr u32 kMaxNameRetries = 4;

/// `text` up to its first '|' (all of it without one).
String NameBeforeBar(const String& text) {
  for (i32 i = 0; i < text.GetLength(); ++i) {
    if (text[i] == '|') return text.Mid(0, i);
  }
  return text;
}

}  // namespace

// The own version goes into the names of rooms hosted from now on, while the two bounds, both
// inclusive, filter the room list. Rooms already listed are not filtered again until the next
// UpdateRoomList.
void CNetManager::SetVersion(i32 own, i32 lowest, i32 highest) {
  m_iOwnVersion = own;
  m_iLowestVersion = lowest;
  m_iHighestVersion = highest;
}

// --- Lobbies -------------------------------------------------------------------

void CNetManager::SetPlayerName(const char* name) {
  // Null keeps the requested name and only draws a new suffix, which is how a retry after a name
  // clash asks for the same player again. "Ann" may become "Ann@4711"; the suffix runs from 0 to
  // 9998.
  if (name) m_sRequestedName = String(name);
  m_sLoginName = m_sRequestedName;
  m_sLoginName.AppendChar('@');
  m_sLoginName.AppendInt(QuickRand::Next() % kLoginSuffixRange, false);
}

void CNetManager::JoinLobby(const char* lobby, const char* player) {
  if (!m_pDevice) {
    Print("netman : join lobby : network device not open.\r\n");
    return;
  }
  if (!lobby) {
    Print("netman : join lobby : lobby name is NULL.\r\n");
    return;
  }
  StartLobbyJoin(lobby, player, -1);
}

// The index is a position in the lobby list as UpdateLobbyList left it, which can differ from the
// device's own numbering, so the join goes on by name.
void CNetManager::JoinLobbyByIndex(i32 index, const char* player) {
  if (!m_pDevice) {
    Print("netman : join lobby : network device not open.\r\n");
    return;
  }
  const CDBNodePtr lobby = index < 0 ? nullptr : m_LobbyList.GetChild(static_cast<u32>(index));
  if (!lobby) {
    Print("netman : join lobby : invalid lobby index %d.\r\n", index);
    return;
  }
  StartLobbyJoin(lobby.GetName().GetCStr(), player, index);
}

// Starts a join afresh with the full number of retries. A negative index means the lobby was
// picked by name and changes only the log line. A null player name returns before any state of an
// earlier join is touched.
void CNetManager::StartLobbyJoin(const char* lobby, const char* player, i32 index) {
  if (!player) {
    Print("netman : join lobby : player name is NULL.\r\n");
    return;
  }
  m_sLobbyName = String(lobby);
  m_uNameRetries = 0;
  m_bNameRetry = 0;
  SetPlayerName(player);
  if (index < 0) {
    Print("netman : Joining lobby \"%s\" as \"%s\".\r\n", m_sLobbyName.GetCStr(), m_sLoginName.GetCStr());
  } else {
    Print("netman : Joining lobby #%d \"%s\" as \"%s\".\r\n", index, m_sLobbyName.GetCStr(), m_sLoginName.GetCStr());
  }
  ConnectLobby();
}

void CNetManager::ConnectLobby() {
  // A device may answer inside the call: a name clash then starts the retry
  // at once, and the retry's lobby is the one to keep. The device gets texts
  // that such a retry cannot change under it.
  const u32 join = ++m_uLobbyJoins;
  const String lobbyName = m_sLobbyName;
  const String login = m_sLoginName;
  TSmartPtr<INetLobby> lobby = m_pDevice->JoinLobby(lobbyName.GetCStr(), login.GetCStr());
  // If the first call is join 7 and a clash inside it starts join 8, the inner call has already
  // stored its lobby; back here 7 no longer equals 8 and the older result is dropped.
  if (join == m_uLobbyJoins) m_spLobby = lobby;
}

// Returns true when the clash is absorbed by a retry and false when the caller has to report it.
// Giving up also forgets the lobby name and the retry count.
bool CNetManager::OnLoginNameTaken() {
  // LeaveLobby clears the lobby name, so a clash that arrives after leaving ends here instead of
  // joining again.
  if (m_uNameRetries >= kMaxNameRetries || m_sLobbyName.IsEmpty()) {
    m_bNameRetry = 0;
    m_sLobbyName.Clear();
    m_uNameRetries = 0;
    return false;
  }
  Print("netman : LOBBY_CONNECT_FAIL_NAMETAKEN - retrying with new random index suffix.\r\n");
  m_bNameRetry = 1;
  NetNodes::RemoveChildren(m_RoomList);
  ++m_uNameRetries;
  m_iLastStatus = NET_OK;
  if (m_pDevice) {
    // The same lobby under a new suffix; the device's answer arrives as the
    // next event.
    SetPlayerName(nullptr);
    Print("netman : Joining lobby \"%s\" as \"%s\".\r\n", m_sLobbyName.GetCStr(), m_sLoginName.GetCStr());
    ConnectLobby();
  }
  return true;
}

void CNetManager::LeaveLobby() {
  if (!m_pDevice) {
    Print("netman : leave lobby : network device not open.\r\n");
    return;
  }
  if (!m_spLobby) {
    Print("netman : leave lobby : not in a lobby.\r\n");
    return;
  }
  m_sLobbyName.Clear();
  m_uNameRetries = 0;
  m_spLobby.Reset();
}

// Asking also tidies up: a lobby that has become invalid is released here, so the functions that
// test m_spLobby report no connection from then on.
i32 CNetManager::GetLobbyStatus() {
  if (!m_spLobby) return kNetStatusNone;
  if (!m_spLobby->IsValid()) {
    m_spLobby.Reset();
    return kNetStatusNone;
  }
  return m_spLobby->GetStatus();
}

const char* CNetManager::GetLobbyName() const { return m_spLobby ? m_spLobby->GetName().GetCStr() : ""; }

const char* CNetManager::GetPlayerName() const {
  if (!m_spLobby) return "";
  // The requested name is shown without its suffix. Once GiveDisplayNames has found the local
  // player in a room it clears that name and puts the display name into m_sLoginName, which is
  // then returned.
  return m_sRequestedName.IsEmpty() ? m_sLoginName.GetCStr() : m_sRequestedName.GetCStr();
}

// Marks every node inactive, marks the ones the device still reports and removes the rest, so
// surviving lobbies keep their nodes. With A and B listed and B and C reported, A goes, B stays
// and C is added at the end.
void CNetManager::UpdateLobbyList() {
  if (!m_pDevice || !m_LobbyList) return;
  for (u32 i = 0; i < m_LobbyList.GetChildCount(); ++i) m_LobbyList.GetChild(i)->SetBool("active", false);
  const i32 count = m_pDevice->GetLobbyCount();
  for (i32 i = 0; i < count; ++i) {
    const String name = m_pDevice->GetLobbyName(i);
    const CDBNodePtr lobby = NetNodes::FindOrAdd(m_LobbyList, name.GetCStr());
    if (lobby) lobby->SetBool("active", true);
  }
  CDBNode* list = m_LobbyList.GetNode();
  // The index advances only past a node that stays, because a removal moves the next child into
  // the same position.
  for (u32 i = 0; i < list->ChildCount();) {
    if (list->ChildAt(i)->GetBool("active", false)) {
      ++i;
    } else {
      list->RemoveChildAt(i);
    }
  }
}

// --- Rooms -----------------------------------------------------------------------

CDBNodePtr CNetManager::GetRoomList() {
  if (m_spLobby) return m_RoomList;
  Print("netman : list room : not connected to a lobby.\r\n");
  return nullptr;
}

void CNetManager::UpdateRoomList() {
  if (!m_spLobby) {
    Print("netman : update room list : not connected to a lobby.\r\n");
    return;
  }
  if (!m_RoomList) return;
  // Unlike the lobby list, this one is rebuilt from nothing, so room nodes fetched before the
  // update are no longer in it.
  NetNodes::RemoveChildren(m_RoomList);
  // Held for the walk: a device may drop its side of the lobby meanwhile.
  const TSmartPtr<INetLobby> lobby = m_spLobby;
  const i32 count = lobby->GetRoomCount();
  for (i32 i = 0; i < count; ++i) {
    const String fullName = lobby->GetRoomName(i);
    if (fullName.IsEmpty()) continue;
    const TArray<String> parts = SplitString(fullName, '|', false);
    // "Arena|12" gives the name "Arena" and version 12. A name without a bar counts as version 0
    // and is listed only if the accepted range includes 0.
    const i32 version = parts.GetCount() > 1 ? parts[1].ToInt() : 0;
    if (version < m_iLowestVersion || version > m_iHighestVersion) continue;
    char nodeName[16];
    // Named by the device's index, so two rooms with the same name still get separate nodes; index
    // 26 becomes "001a".
    SNPrintf(nodeName, sizeof nodeName, "%04x", static_cast<u32>(i));
    const CDBNodePtr room = NetNodes::FindOrAdd(m_RoomList, nodeName);
    if (!room) continue;
    // Skipped rooms make list positions and device indexes drift apart: if room 1 of 0, 1 and 2 is
    // filtered out, the second child carries index 2. StartRoomJoin needs the device's number.
    room->SetUI32("roomidx", static_cast<u32>(i));
    room->SetString("name", parts[0].GetCStr());
    room->SetI32("version", version);
    room->SetI32("players", lobby->GetRoomPlayerCount(i));
    room->SetI32("max_players", lobby->GetRoomMaxPlayers(i));
  }
}

void CNetManager::JoinRoom(const char* name) {
  if (!m_spLobby) {
    Print("netman : join room : not connected to a lobby.\r\n");
    return;
  }
  if (!name) {
    Print("netman : join room : Null room name.\r\n");
    return;
  }
  // Searches the list as last updated, by the name without its version; among rooms sharing a name
  // the first in the list wins.
  for (u32 i = 0; i < m_RoomList.GetChildCount(); ++i) {
    const CDBNodePtr room = m_RoomList.GetChild(i);
    if (room->GetString("name", String()) == name) {
      StartRoomJoin(room, -1);
      return;
    }
  }
  Print("netman : join room : invalid room.\r\n");
}

void CNetManager::JoinRoomByIndex(i32 index) {
  if (!m_spLobby) {
    Print("netman : join room : not connected to a lobby.\r\n");
    return;
  }
  const CDBNodePtr room = index < 0 ? nullptr : m_RoomList.GetChild(static_cast<u32>(index));
  if (!room) {
    Print("netman : join room : invalid room index %d.\r\n", index);
    return;
  }
  StartRoomJoin(room, index);
}

void CNetManager::StartRoomJoin(const CDBNodePtr& room, i32 index) {
  String shown;
  shown.Format("%s|%d", room.GetName().GetCStr(), room->GetInt("version", 0));
  if (index < 0) {
    Print("netman : Joining room \"%s\".\r\n", shown.GetCStr());
  } else {
    Print("netman : Joining room %d (\"%s\").\r\n", index, shown.GetCStr());
  }
  // Both callers have checked m_spLobby. The stored index is the one the device gave at the last
  // UpdateRoomList, so the list should be fresh when a join is made.
  m_spRoom = m_spLobby->JoinRoom(static_cast<i32>(room->GetUI32("roomidx", 0)));
}

void CNetManager::HostRoom(const char* name, u32 maxPlayers) {
  if (!m_spLobby) {
    Print("netman : host room : not connected to a lobby.\r\n");
    return;
  }
  if (!name) name = "";
  Print("netman : hosting room \"%s\" with max %d players.\r\n", name, static_cast<i32>(maxPlayers));
  String fullName;
  // The version travels inside the room name, so that UpdateRoomList on other machines can filter
  // by it: "Arena" hosted at version 12 is created as "Arena|12".
  fullName.Format("%s|%d", name, m_iOwnVersion);
  m_spRoom = m_spLobby->CreateRoom(fullName.GetCStr(), maxPlayers);
}

void CNetManager::LeaveRoom() {
  if (!m_pDevice) {
    Print("netman : leave room : network device not open.\r\n");
    return;
  }
  if (!m_spRoom) {
    Print("netman : leave room : not in a room.\r\n");
    return;
  }
  // Gives up only the manager's own reference; UpdatePlayerList holds another during its walk, so
  // a listener may leave the room from inside an event.
  m_spRoom.Reset();
}

// Like GetLobbyStatus, this releases a room that has become invalid, after which IsHost is false
// and room calls report no connection.
i32 CNetManager::GetRoomStatus() {
  if (!m_spRoom) return kNetStatusNone;
  if (!m_spRoom->IsValid()) {
    m_spRoom.Reset();
    return kNetStatusNone;
  }
  return m_spRoom->GetStatus();
}

String CNetManager::GetRoomName() const { return m_spRoom ? NameBeforeBar(m_spRoom->GetName()) : String(); }

}  // namespace vost
