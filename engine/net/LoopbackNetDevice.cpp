/*
 * Connects net devices within one process through a shared table of lobbies and rooms. Joining,
 * leaving and sending act on that table at once, but their events and bytes wait in the receiving
 * device's inbox until Deliver, which Pump calls in rounds, hands them to the listener. A
 * connection status therefore turns connected only on delivery. Lobby and room handles carry a
 * player id and a serial, and a handle whose serial is no longer the device's current one has no
 * effect. Devices and handles keep plain pointers to the network, so it must outlive them.
 */
#include "net/LoopbackNetDevice.h"

#include "foundation/Assert.h"
#include "net/NetEvents.h"
#include "net/NetTypes.h"

#include <new>
#include <utility>

namespace vost {

namespace {

// Expects an empty array, since the bytes are appended. With size 0 the pointer is not read.
void CopyBytes(TArray<u8>& to, const void* data, u32 size) {
  to.Reserve(size);
  const u8* bytes = static_cast<const u8*>(data);
  for (u32 i = 0; i < size; ++i) to.Append(bytes[i]);
}

/// A device's handle on its current lobby; stale once the device joins
/// another or leaves.
class CLoopbackLobby final : public INetLobby {
 public:
  CLoopbackLobby(CLoopbackNetwork* network, u32 player, u32 serial, const String& name)
      : m_pNetwork(network), m_uPlayer(player), m_uSerial(serial) {
    m_sName = name;
  }
  ~CLoopbackLobby() override {
    // Dropping the current handle leaves the lobby. An older handle's serial no longer matches, so
    // its destruction cannot end a newer membership.
    if (CLoopbackNetDevice* device = Device()) device->LeaveLobby();
  }

  bool IsValid() override { return Device() != nullptr; }
  i32 GetStatus() override {
    CLoopbackNetDevice* device = Device();
    return device ? device->GetLobbyStatus() : kNetStatusClosed;
  }
  i32 GetRoomCount() override { return Device() ? m_pNetwork->CountRooms(m_sName) : 0; }
  String GetRoomName(i32 index) override {
    const CLoopbackNetwork::SRoom* room = Room(index);
    return room ? room->m_sName : String();
  }
  i32 GetRoomPlayerCount(i32 index) override {
    const CLoopbackNetwork::SRoom* room = Room(index);
    return room ? static_cast<i32>(room->m_aPlayers.GetCount()) : 0;
  }
  i32 GetRoomMaxPlayers(i32 index) override {
    const CLoopbackNetwork::SRoom* room = Room(index);
    return room ? static_cast<i32>(room->m_uMaxPlayers) : 0;
  }

  TSmartPtr<INetRoom> JoinRoom(i32 index) override {
    CLoopbackNetDevice* device = Connected();
    const CLoopbackNetwork::SRoom* listed = device ? Room(index) : nullptr;
    if (!listed) return nullptr;
    // Copied out because LeaveRoom can shift or remove the listed entry; the room is then found
    // again by id. A player who hosts the very room it asks for closes it here and gets null.
    const u32 roomId = listed->m_uId;
    const String name = listed->m_sName;
    // Leaving may close a room this player hosts, which moves the table.
    device->LeaveRoom();
    CLoopbackNetwork::SRoom* room = m_pNetwork->FindRoom(roomId);
    if (!room) return nullptr;
    // The leave above has already given back this player's own place, so a guest can rejoin the
    // room it was in. With a maximum of 2 and two others inside, 2 >= 2 refuses the join, and the
    // handle gets room id 0.
    if (room->m_aPlayers.GetCount() >= room->m_uMaxPlayers)
      return device->StartRoom(0, name.GetCStr(), ROOM_JOIN_FAIL_FULL);
    room->m_aPlayers.Append(m_uPlayer);
    // Sets the device's room id before NotifyRoom checks it, so the joining player also gets the
    // player list update, queued behind its own ROOM_JOIN.
    TSmartPtr<INetRoom> joined = device->StartRoom(roomId, name.GetCStr(), ROOM_JOIN);
    m_pNetwork->NotifyRoom(*room, ROOM_PLAYERLIST_UPDATE, 0);
    m_pNetwork->NotifyLobby(m_sName, LOBBY_ROOMLIST_UPDATE);
    return joined;
  }

  TSmartPtr<INetRoom> CreateRoom(const char* fullName, u32 maxPlayers) override {
    CLoopbackNetDevice* device = Connected();
    if (!device || !fullName) return nullptr;
    // Comes before the name check so that a host can create a room again under the name its old
    // room just freed. It also means a refused name leaves the player in no room.
    device->LeaveRoom();
    if (m_pNetwork->IsRoomNameTaken(m_sName, fullName)) {
      return device->StartRoom(0, fullName, ROOM_CREATE_FAIL_NAMETAKEN);
    }
    CLoopbackNetwork::SRoom* room = m_pNetwork->AddRoom(m_sName, fullName, maxPlayers, m_uPlayer);
    if (!room) return nullptr;
    // AddRoom records the host but does not list it as a player; the creator enters here, at index
    // 0.
    room->m_aPlayers.Append(m_uPlayer);
    TSmartPtr<INetRoom> created = device->StartRoom(room->m_uId, fullName, ROOM_CREATE);
    m_pNetwork->NotifyRoom(*room, ROOM_PLAYERLIST_UPDATE, 0);
    m_pNetwork->NotifyLobby(m_sName, LOBBY_ROOMLIST_UPDATE);
    return created;
  }

 private:
  CLoopbackNetDevice* Device() const {
    // Looked up by id on each call instead of kept as a pointer, so the handle may outlive its
    // device.
    CLoopbackNetDevice* device = m_pNetwork->FindDevice(m_uPlayer);
    return device && device->GetLobbySerial() == m_uSerial ? device : nullptr;
  }
  CLoopbackNetDevice* Connected() const {
    // Joining and creating rooms need a delivered LOBBY_CONNECT, while listing rooms goes through
    // Device and works before that.
    CLoopbackNetDevice* device = Device();
    return device && device->GetLobbyStatus() == kNetStatusConnected ? device : nullptr;
  }
  const CLoopbackNetwork::SRoom* Room(i32 index) const {
    return Device() ? m_pNetwork->FindRoomAt(m_sName, index) : nullptr;
  }

  CLoopbackNetwork* m_pNetwork;
  u32 m_uPlayer;
  u32 m_uSerial;
};

/// A device's handle on its current room; stale once the device enters
/// another or leaves.
class CLoopbackRoom final : public INetRoom {
 public:
  CLoopbackRoom(CLoopbackNetwork* network, u32 player, u32 serial, const char* name)
      : m_pNetwork(network), m_uPlayer(player), m_uSerial(serial) {
    m_sName = name;
  }
  ~CLoopbackRoom() override {
    if (CLoopbackNetDevice* device = Device()) device->LeaveRoom();
  }

  bool IsValid() override {
    CLoopbackNetDevice* device = Device();
    // A refused join or create has room id 0 and stays valid until its failure event closes the
    // status. When a host closes the room, a connected member's id drops to 0 at once, so its
    // handle turns invalid before the event arrives, while GetStatus still reports connected.
    return device && (device->GetRoomId() != 0 || device->GetRoomStatus() == kNetStatusConnecting);
  }
  i32 GetStatus() override {
    CLoopbackNetDevice* device = Device();
    return device ? device->GetRoomStatus() : kNetStatusClosed;
  }
  i32 GetPlayerCount() override {
    const CLoopbackNetwork::SRoom* room = Room();
    return room ? static_cast<i32>(room->m_aPlayers.GetCount()) : 0;
  }
  u32 GetMyPlayerId() override { return m_uPlayer; }
  u32 GetPlayerId(i32 index) override {
    const CLoopbackNetwork::SRoom* room = Room();
    if (!room || index < 0 || static_cast<u32>(index) >= room->m_aPlayers.GetCount()) return kNetNoPlayer;
    return room->m_aPlayers[static_cast<u32>(index)];
  }
  String GetPlayerName(i32 index) override {
    // The name is the player's lobby login, so it becomes empty when that player leaves the lobby,
    // even if it stays in the room.
    const CLoopbackNetDevice* device = m_pNetwork->FindDevice(GetPlayerId(index));
    return device ? device->GetLogin() : String();
  }
  u32 GetHostPlayerId() override {
    const CLoopbackNetwork::SRoom* room = Room();
    return room ? room->m_uHost : kNetNoPlayer;
  }
  void SendTo(u32 player, const void* data, u32 size) override {
    Send(CLoopbackNetDevice::kSendPlayer, player, data, size);
  }
  void SendToHost(const void* data, u32 size) override { Send(CLoopbackNetDevice::kSendHost, 0, data, size); }
  void SendToAll(const void* data, u32 size) override { Send(CLoopbackNetDevice::kSendAll, 0, data, size); }

 private:
  CLoopbackNetDevice* Device() const {
    CLoopbackNetDevice* device = m_pNetwork->FindDevice(m_uPlayer);
    return device && device->GetRoomSerial() == m_uSerial ? device : nullptr;
  }
  CLoopbackNetwork::SRoom* Room() const {
    CLoopbackNetDevice* device = Device();
    return device ? m_pNetwork->FindRoom(device->GetRoomId()) : nullptr;
  }
  void Send(u32 target, u32 player, const void* data, u32 size) {
    if (CLoopbackNetDevice* device = Device()) device->Send(target, player, data, size);
  }

  CLoopbackNetwork* m_pNetwork;
  u32 m_uPlayer;
  u32 m_uSerial;
};

}  // namespace

// --- The network ---------------------------------------------------------------

CLoopbackNetwork::~CLoopbackNetwork() { VOST_ASSERT(m_aDevices.IsEmpty()); }

void CLoopbackNetwork::AddLobby(const char* name) {
  m_aLobbies.Append(String(name));
  for (CLoopbackNetDevice* device : m_aDevices) {
    // Closed devices are passed over, as Open queues the same event for them.
    if (device->GetState() != kNetStatusClosed) device->Notify(NET_LOBBYLIST_UPDATE, 0);
  }
}

u32 CLoopbackNetwork::Pump() {
  u32 delivered = 0;
  // Listeners may send or join while being served, so rounds repeat until one delivers nothing.
  // The limit of 1000 rounds ends the call even when two listeners keep answering each other.
  // Within a round, a device later in the list already gets what an earlier one has just sent.
  for (u32 round = 0; round < 1000; ++round) {
    u32 now = 0;
    for (u32 i = 0; i < m_aDevices.GetCount(); ++i) now += m_aDevices[i]->Deliver();
    if (now == 0) break;
    delivered += now;
  }
  return delivered;
}

u32 CLoopbackNetwork::Attach(CLoopbackNetDevice* device) {
  m_aDevices.Append(device);
  return m_uNextPlayerId++;
}

void CLoopbackNetwork::Detach(CLoopbackNetDevice* device) {
  const u32 index = m_aDevices.Find(device);
  if (index != TArray<CLoopbackNetDevice*>::kNotFound) m_aDevices.RemoveAt(index);
}

CLoopbackNetDevice* CLoopbackNetwork::FindDevice(u32 playerId) const {
  for (CLoopbackNetDevice* device : m_aDevices) {
    if (device->GetPlayerId() == playerId) return device;
  }
  return nullptr;
}

CLoopbackNetwork::SRoom* CLoopbackNetwork::FindRoom(u32 roomId) {
  for (SRoom& room : m_aRooms) {
    // Id 0 stands for no room, as carried by devices outside a room or refused one, so it must not
    // match an entry.
    if (roomId != 0 && room.m_uId == roomId) return &room;
  }
  return nullptr;
}

CLoopbackNetwork::SRoom* CLoopbackNetwork::FindRoomAt(const String& lobby, i32 index) {
  for (SRoom& room : m_aRooms) {
    // The index counts down only on rooms of this lobby, because the comparison before it
    // short-circuits. With rooms in lobbies A, B, A and index 1 for A, the first room lowers it to
    // 0, the second is skipped and the third is returned.
    if (room.m_sLobby == lobby && index-- == 0) return &room;
  }
  return nullptr;
}

i32 CLoopbackNetwork::CountRooms(const String& lobby) const {
  i32 count = 0;
  for (const SRoom& room : m_aRooms) count += room.m_sLobby == lobby ? 1 : 0;
  return count;
}

CLoopbackNetwork::SRoom* CLoopbackNetwork::AddRoom(const String& lobby, const char* name, u32 maxPlayers, u32 host) {
  // The returned pointer refers into the room table, so use it only until a room is next added or
  // removed.
  SRoom* room = m_aRooms.AppendNew();
  if (!room) return nullptr;
  room->m_uId = m_uNextRoomId++;
  room->m_sLobby = lobby;
  room->m_sName = name;
  room->m_uMaxPlayers = maxPlayers;
  room->m_uHost = host;
  return room;
}

void CLoopbackNetwork::RemoveRoom(u32 roomId) {
  for (u32 i = 0; i < m_aRooms.GetCount(); ++i) {
    if (m_aRooms[i].m_uId == roomId) {
      m_aRooms.RemoveAt(i);
      return;
    }
  }
}

void CLoopbackNetwork::NotifyLobby(const String& lobby, i32 code) {
  for (CLoopbackNetDevice* device : m_aDevices) {
    // The event carries the receiver's own serial, since each device numbers its memberships
    // itself.
    if (device->GetLobbySerial() != 0 && device->GetLobby() == lobby) device->Notify(code, device->GetLobbySerial());
  }
}

void CLoopbackNetwork::NotifyRoom(const SRoom& room, i32 code, u32 except) {
  for (const u32 player : room.m_aPlayers) {
    CLoopbackNetDevice* device = player != except ? FindDevice(player) : nullptr;
    // A listed member whose device no longer has this room's id is skipped, so it hears nothing
    // about a room it is out of.
    if (device && device->GetRoomId() == room.m_uId) device->Notify(code, device->GetRoomSerial());
  }
}

bool CLoopbackNetwork::IsLoginTaken(const String& lobby, const String& login, const CLoopbackNetDevice* asker) const {
  for (const CLoopbackNetDevice* device : m_aDevices) {
    // The asker is left out because JoinLobby has already entered it in the lobby by the time it
    // asks.
    if (device != asker && device->GetLobbySerial() != 0 && device->GetLobby() == lobby &&
        device->GetLogin() == login) {
      return true;
    }
  }
  return false;
}

bool CLoopbackNetwork::IsRoomNameTaken(const String& lobby, const char* name) const {
  for (const SRoom& room : m_aRooms) {
    if (room.m_sLobby == lobby && room.m_sName == name) return true;
  }
  return false;
}

// --- The device ----------------------------------------------------------------

CLoopbackNetDevice::CLoopbackNetDevice(CLoopbackNetwork* network, const char* name, u32 maxChunkSize, ILog* log)
    : CNetDevice(log), m_pNetwork(network), m_uMaxChunkSize(maxChunkSize) {
  VOST_ASSERT(network);
  SetName(String(name));
  m_uPlayerId = m_pNetwork->Attach(this);
}

CLoopbackNetDevice::~CLoopbackNetDevice() {
  // Close runs while the device is still attached and tells the other players it is gone. The
  // assemblers it only resets are freed next, when no delivery can need them.
  Close();
  ClearStreams();
  m_pNetwork->Detach(this);
}

void CLoopbackNetDevice::Open(i32, INetDeviceListener* listener) {
  if (m_eState != kNetStatusClosed) Close();
  // Must be set before the two Notify calls, which drop events when there is no listener. The
  // state stays connecting until NET_CONNECT is delivered.
  m_pListener = listener;
  m_eState = kNetStatusConnecting;
  Notify(NET_CONNECT, 0);
  Notify(NET_LOBBYLIST_UPDATE, 0);
}

void CLoopbackNetDevice::Close() {
  LeaveRoom();
  LeaveLobby();
  // Cleared after leaving the room, because that can queue a room list update to this device while
  // it is still in the lobby.
  m_aInbox.Clear();
  // Kept, not freed: a listener may close the device while a packet of one
  // of these assemblers is being delivered.
  for (SStream& stream : m_aStreams) stream.m_pAssembler->Reset();
  m_pListener = nullptr;
  m_eState = kNetStatusClosed;
  // Deliver and DeliverBytes compare this number to notice a close made from inside a listener
  // call, even if the device was opened again at once.
  ++m_uSession;
}

i32 CLoopbackNetDevice::GetLobbyCount() {
  return m_eState == kNetStatusConnected ? static_cast<i32>(m_pNetwork->GetLobbyCount()) : 0;
}

String CLoopbackNetDevice::GetLobbyName(i32 index) {
  if (m_eState != kNetStatusConnected || index < 0 || static_cast<u32>(index) >= m_pNetwork->GetLobbyCount()) {
    return String();
  }
  return m_pNetwork->GetLobbyName(static_cast<u32>(index));
}

TSmartPtr<INetLobby> CLoopbackNetDevice::JoinLobby(const char* lobby, const char* login) {
  if (m_eState != kNetStatusConnected || !lobby || !login) return nullptr;
  bool listed = false;
  for (u32 i = 0; i < m_pNetwork->GetLobbyCount(); ++i) listed = listed || m_pNetwork->GetLobbyName(i) == lobby;
  if (!listed) return nullptr;

  LeaveLobby();
  m_sLobby = lobby;
  // Lobbies and rooms draw from the same counter, so an event's serial cannot match both the
  // current lobby and the current room.
  m_uLobbySerial = m_uNextSerial++;
  m_eLobbyStatus = kNetStatusConnecting;
  // On a clash m_sLogin stays empty, as LeaveLobby left it, so the refused login is not held by
  // this device. The caller still gets a handle and learns of the refusal from the event.
  if (m_pNetwork->IsLoginTaken(m_sLobby, String(login), this)) {
    Notify(LOBBY_CONNECT_FAIL_NAMETAKEN, m_uLobbySerial);
  } else {
    m_sLogin = login;
    Notify(LOBBY_CONNECT, m_uLobbySerial);
    Notify(LOBBY_ROOMLIST_UPDATE, m_uLobbySerial);
  }
  return TSmartPtr<INetLobby>(new (std::nothrow) CLoopbackLobby(m_pNetwork, m_uPlayerId, m_uLobbySerial, m_sLobby));
}

void CLoopbackNetDevice::LeaveLobby() {
  m_sLobby.Clear();
  m_sLogin.Clear();
  // Events already queued keep the old serial: the listener still hears them, but they no longer
  // change the lobby status.
  m_uLobbySerial = 0;
  m_eLobbyStatus = kNetStatusClosed;
}

void CLoopbackNetDevice::LeaveRoom() {
  // Found before the id is cleared. The device's own room state is then reset first, so even a
  // call outside a room makes old room handles stale.
  CLoopbackNetwork::SRoom* room = m_pNetwork->FindRoom(m_uRoomId);
  m_uRoomId = 0;
  m_uRoomSerial = 0;
  m_eRoomStatus = kNetStatusClosed;
  if (!room) return;

  const u32 index = room->m_aPlayers.Find(m_uPlayerId);
  if (index != TArray<u32>::kNotFound) room->m_aPlayers.RemoveAt(index);
  // Copied because the room entry may be gone by the last line, which still needs the lobby's
  // name.
  const String lobby = room->m_sLobby;
  if (room->m_uHost == m_uPlayerId) {
    // The host takes its room with it.
    for (const u32 player : room->m_aPlayers) {
      CLoopbackNetDevice* other = m_pNetwork->FindDevice(player);
      if (!other || other->m_uRoomId != room->m_uId) continue;
      // The id is cleared at once so that the member no longer refers to the removed room, but its
      // serial stays, letting the queued event match and close its status.
      other->m_uRoomId = 0;
      other->Notify(ROOM_DISCONNECT_CLOSED, other->m_uRoomSerial);
    }
    m_pNetwork->RemoveRoom(room->m_uId);
  } else {
    m_pNetwork->NotifyRoom(*room, ROOM_PLAYERLIST_UPDATE, 0);
  }
  m_pNetwork->NotifyLobby(lobby, LOBBY_ROOMLIST_UPDATE);
}

TSmartPtr<INetRoom> CLoopbackNetDevice::StartRoom(u32 roomId, const char* fullName, i32 code) {
  // Id 0 marks a refused attempt. It gets a serial and the connecting status like a successful
  // one, and the queued code decides on delivery how it ends.
  m_uRoomId = roomId;
  m_uRoomSerial = m_uNextSerial++;
  m_eRoomStatus = kNetStatusConnecting;
  Notify(code, m_uRoomSerial);
  return TSmartPtr<INetRoom>(new (std::nothrow) CLoopbackRoom(m_pNetwork, m_uPlayerId, m_uRoomSerial, fullName));
}

void CLoopbackNetDevice::Notify(i32 code, u32 serial) {
  if (!m_pListener) return;
  SInbound* item = m_aInbox.AppendNew();
  if (!item) return;
  item->m_iCode = code;
  item->m_uSerial = serial;
}

void CLoopbackNetDevice::Receive(u32 sender, const void* data, u32 size) {
  if (!m_pListener) return;
  SInbound* item = m_aInbox.AppendNew();
  if (!item) return;
  item->m_bBytes = 1;
  item->m_uSender = sender;
  // Copied, so the sender may reuse its buffer as soon as the send returns.
  CopyBytes(item->m_aBytes, data, size);
}

void CLoopbackNetDevice::Send(u32 target, u32 player, const void* data, u32 size) {
  // Logged before the room lookup, so a send made outside a room is recorded too, although it
  // reaches nobody.
  if (SSend* record = m_aSendLog.AppendNew()) {
    record->m_uTarget = target;
    record->m_uPlayer = player;
    CopyBytes(record->m_aBytes, data, size);
  }
  const CLoopbackNetwork::SRoom* room = m_pNetwork->FindRoom(m_uRoomId);
  if (!room) return;
  for (const u32 member : room->m_aPlayers) {
    // Sending to all leaves out the sender, but the other two targets do not: a host that sends to
    // the host receives its own bytes. Receive only queues, so no listener can change the player
    // list during this loop.
    const bool wanted = target == kSendAll      ? member != m_uPlayerId
                        : target == kSendPlayer ? member == player
                                                : member == room->m_uHost;
    CLoopbackNetDevice* receiver = wanted ? m_pNetwork->FindDevice(member) : nullptr;
    if (receiver) receiver->Receive(m_uPlayerId, data, size);
  }
}

u32 CLoopbackNetDevice::Deliver() {
  if (m_aInbox.IsEmpty()) return 0;
  // Taken out first: what the listener sends meanwhile waits for the next round.
  const TArray<SInbound> items(std::move(m_aInbox));
  // A listener that closes the device (and perhaps opens it again) hears
  // nothing more of what arrived before.
  const u32 session = m_uSession;
  for (const SInbound& item : items) {
    if (!m_pListener || m_uSession != session) break;
    if (item.m_bBytes) {
      DeliverBytes(item);
    } else {
      DeliverEvent(item);
    }
  }
  // Counts the whole batch even if a close cut it short.
  return items.GetCount();
}

void CLoopbackNetDevice::DeliverEvent(const SInbound& item) {
  // An event from an earlier lobby or room fails these tests: its code still reaches the listener,
  // but the present status is left alone. Serial 0, used for device-wide events, matches neither.
  const bool lobbyNow = item.m_uSerial != 0 && item.m_uSerial == m_uLobbySerial;
  const bool roomNow = item.m_uSerial != 0 && item.m_uSerial == m_uRoomSerial;
  switch (item.m_iCode) {
    case NET_CONNECT:
      m_eState = kNetStatusConnected;
      break;
    case LOBBY_CONNECT:
      if (lobbyNow) m_eLobbyStatus = kNetStatusConnected;
      break;
    case LOBBY_CONNECT_FAIL_NAMETAKEN:
      if (lobbyNow) m_eLobbyStatus = kNetStatusClosed;
      break;
    case ROOM_JOIN:
    case ROOM_CREATE:
      if (roomNow) m_eRoomStatus = kNetStatusConnected;
      break;
    case ROOM_JOIN_FAIL_FULL:
    case ROOM_CREATE_FAIL_NAMETAKEN:
    case ROOM_DISCONNECT_CLOSED:
      if (roomNow) m_eRoomStatus = kNetStatusClosed;
      break;
    default:
      break;
  }
  // Called after the status change, so a listener that asks for the status sees the new one.
  // Deliver has checked that the listener is set.
  m_pListener->OnNetEvent(item.m_iCode, nullptr);
}

void CLoopbackNetDevice::DeliverBytes(const SInbound& item) {
  // Each sender has its own assembler, created with its first bytes, so that partial packets from
  // different players do not mix. If it cannot be stored, this chunk is dropped.
  CNetPacketAssembler* assembler = nullptr;
  for (const SStream& stream : m_aStreams) {
    if (stream.m_uSender == item.m_uSender) assembler = stream.m_pAssembler;
  }
  if (!assembler) {
    assembler = new (std::nothrow) CNetPacketAssembler();
    if (!assembler || !m_aStreams.Append(SStream{item.m_uSender, assembler})) {
      delete assembler;
      return;
    }
  }
  const u32 sender = item.m_uSender;
  const u32 session = m_uSession;
  const bool framed =
      assembler->Feed(item.m_aBytes.GetData(), item.m_aBytes.GetCount(), [&](const u8* packet, u32 length) {
        // One chunk can complete several packets, and the listener may close the device on the
        // first; the rest are then swallowed here.
        if (m_pListener && m_uSession == session) m_pListener->OnNetPacket(sender, packet, length);
      });
  // The feed went on past a close: what it left in the assembler belongs to
  // the old session and must not start the new one's stream.
  if (m_uSession != session) assembler->Reset();
  if (!framed && GetLog()) GetLog()->Log("loopback : broken packet stream from 0x%08x.\r\n", sender);
}

void CLoopbackNetDevice::ClearStreams() {
  // The stream entries hold plain pointers, so the assemblers must be deleted before the array is
  // cleared.
  for (SStream& stream : m_aStreams) delete stream.m_pAssembler;
  m_aStreams.Clear();
}

}  // namespace vost
