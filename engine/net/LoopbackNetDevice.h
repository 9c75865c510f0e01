#pragma once

// CLoopbackNetDevice: a network device that connects network managers inside
// one process, for tests and development. CLoopbackNetwork plays the lobby
// service: it lists lobbies, keeps their rooms and players, and carries the
// bytes of the room sends from device to device. Every device attached to the
// same network sees the same lobbies and rooms; each device is one player,
// whose player id is fixed when the device is made (1, 2, 3, ...).
//
// Nothing is delivered at once: events and sent bytes wait in the receiving
// device's inbox until CLoopbackNetwork::Pump hands them to its listener on
// the caller's thread, the way a real device queues what its transport brings
// and delivers it on the main thread. Bytes are handed over in the pieces they
// were sent in and cut back into packets by their length word. Statuses move
// when their event is delivered: a lobby is "logging in" until its
// LOBBY_CONNECT arrives. Closing the device drops whatever waits, also when a
// listener closes (and reopens) it in the middle of a delivery.
//
// Rules of the service: a lobby join needs an open device and a listed lobby;
// a login name already connected in that lobby fails with
// LOBBY_CONNECT_FAIL_NAMETAKEN; a room name already used in the lobby fails
// with ROOM_CREATE_FAIL_NAMETAKEN; a full room with ROOM_JOIN_FAIL_FULL.
// Releasing the last reference to a lobby or room object leaves it; a host
// leaving closes its room (ROOM_DISCONNECT_CLOSED for the others).
//
// Every send is recorded, bytes included, in the sending device's send log.
//
// The network must outlive its devices and every lobby and room object they
// handed out; a device must not be destroyed inside its listener's calls.
// Allocation: inboxes, send logs, one packet assembler per sender, the room
// table. Main thread only.

#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "net/NetDevice.h"
#include "net/NetPacketAssembler.h"

namespace vost {

class CLoopbackNetDevice;

class CLoopbackNetwork {
 public:
  /// The rooms of every lobby, in creation order.
  struct SRoom {
    u32 m_uId = 0;
    String m_sLobby;
    String m_sName;
    u32 m_uMaxPlayers = 0;
    u32 m_uHost = 0;
    TArray<u32> m_aPlayers;  // in joining order
  };

  CLoopbackNetwork() = default;
  ~CLoopbackNetwork();
  CLoopbackNetwork(const CLoopbackNetwork&) = delete;
  CLoopbackNetwork& operator=(const CLoopbackNetwork&) = delete;

  /// Lists a lobby; open devices hear NET_LOBBYLIST_UPDATE.
  void AddLobby(const char* name);
  u32 GetLobbyCount() const { return m_aLobbies.GetCount(); }
  const String& GetLobbyName(u32 index) const { return m_aLobbies[index]; }

  /// Delivers what waits in the inboxes, round after round, until nothing is
  /// left (or 1000 rounds passed: two sides answering each other for ever).
  /// Returns the number of events and byte pieces delivered.
  u32 Pump();

  // The devices' side of the service.
  u32 Attach(CLoopbackNetDevice* device);
  void Detach(CLoopbackNetDevice* device);
  CLoopbackNetDevice* FindDevice(u32 playerId) const;
  SRoom* FindRoom(u32 roomId);
  /// The room at `index` among the rooms of `lobby`, or null.
  SRoom* FindRoomAt(const String& lobby, i32 index);
  i32 CountRooms(const String& lobby) const;
  SRoom* AddRoom(const String& lobby, const char* name, u32 maxPlayers, u32 host);
  void RemoveRoom(u32 roomId);
  /// Queues `code` for every device in `lobby`.
  void NotifyLobby(const String& lobby, i32 code);
  /// Queues `code` for every player of the room but `except`.
  void NotifyRoom(const SRoom& room, i32 code, u32 except);
  bool IsLoginTaken(const String& lobby, const String& login, const CLoopbackNetDevice* asker) const;
  bool IsRoomNameTaken(const String& lobby, const char* name) const;

 private:
  TArray<CLoopbackNetDevice*> m_aDevices;
  TArray<String> m_aLobbies;
  TArray<SRoom> m_aRooms;
  u32 m_uNextPlayerId = 1;
  u32 m_uNextRoomId = 1;
};

class CLoopbackNetDevice : public CNetDevice {
 public:
  enum ESendTarget : u32 { kSendAll = 0, kSendPlayer = 1, kSendHost = 2 };

  /// One call of a room's send operations.
  struct SSend {
    u32 m_uTarget = kSendAll;
    u32 m_uPlayer = 0;  // for kSendPlayer
    TArray<u8> m_aBytes;
  };

  /// Attaches to `network` under `name`; `maxChunkSize` is what
  /// GetMaxChunkSize answers (0 too, which no real device with rooms may).
  CLoopbackNetDevice(CLoopbackNetwork* network, const char* name, u32 maxChunkSize, ILog* log = nullptr);
  ~CLoopbackNetDevice() override;

  void Open(i32 gameId, INetDeviceListener* listener) override;
  void Close() override;
  i32 GetState() override { return m_eState; }
  i32 GetLobbyCount() override;
  String GetLobbyName(i32 index) override;
  TSmartPtr<INetLobby> JoinLobby(const char* lobby, const char* login) override;
  u32 GetMaxChunkSize() override { return m_uMaxChunkSize; }

  void SetMaxChunkSize(u32 size) { m_uMaxChunkSize = size; }
  u32 GetPlayerId() const { return m_uPlayerId; }
  const TArray<SSend>& GetSendLog() const { return m_aSendLog; }
  void ClearSendLog() { m_aSendLog.Clear(); }

  // --- The service's side ------------------------------------------------------
  // Lobby and room objects and the network reach the device through these.

  /// The lobby membership: name, login, serial of the current lobby object
  /// (0: none) and its status.
  const String& GetLobby() const { return m_sLobby; }
  const String& GetLogin() const { return m_sLogin; }
  u32 GetLobbySerial() const { return m_uLobbySerial; }
  ENetStatus GetLobbyStatus() const { return m_eLobbyStatus; }
  /// The room membership: room id (0: none), serial of the current room
  /// object (0: none) and its status.
  u32 GetRoomId() const { return m_uRoomId; }
  u32 GetRoomSerial() const { return m_uRoomSerial; }
  ENetStatus GetRoomStatus() const { return m_eRoomStatus; }

  void LeaveLobby();
  void LeaveRoom();
  /// Starts a room object for a room entered (roomId) or refused (0, with
  /// the failure code queued).
  TSmartPtr<INetRoom> StartRoom(u32 roomId, const char* fullName, i32 code);
  /// Queues an event; `serial` names the membership it concerns (0: the
  /// device itself).
  void Notify(i32 code, u32 serial);
  /// Queues bytes from `sender`.
  void Receive(u32 sender, const void* data, u32 size);
  /// Records a send of this device's player and hands the bytes on.
  void Send(u32 target, u32 player, const void* data, u32 size);
  /// Delivers the inbox as it stands; returns the items delivered.
  u32 Deliver();

 private:
  struct SInbound {
    i32 m_iCode = 0;
    u32 m_uSerial = 0;
    u32 m_uSender = 0;
    u8 m_bBytes = 0;
    TArray<u8> m_aBytes;
  };
  struct SStream {
    u32 m_uSender = 0;
    CNetPacketAssembler* m_pAssembler = nullptr;
  };

  void DeliverEvent(const SInbound& item);
  void DeliverBytes(const SInbound& item);
  void ClearStreams();

  CLoopbackNetwork* m_pNetwork;
  INetDeviceListener* m_pListener = nullptr;
  u32 m_uPlayerId = 0;
  u32 m_uMaxChunkSize;
  ENetStatus m_eState = kNetStatusClosed;
  String m_sLobby;
  String m_sLogin;
  u32 m_uLobbySerial = 0;
  ENetStatus m_eLobbyStatus = kNetStatusClosed;
  u32 m_uRoomId = 0;
  u32 m_uRoomSerial = 0;
  ENetStatus m_eRoomStatus = kNetStatusClosed;
  u32 m_uNextSerial = 1;
  // Counts the closes: a delivery stops once its session is over.
  u32 m_uSession = 0;
  TArray<SInbound> m_aInbox;
  TArray<SStream> m_aStreams;
  TArray<SSend> m_aSendLog;
};

}  // namespace vost
