#pragma once

// CNetManager ("netman"): the engine's multiplayer layer. It keeps the named
// network devices the platform supplies, opens one at a time, mirrors what the
// device reports into database nodes under "net" ("lobby_list", "room_list",
// "player_list", "playerinfo", "roominfo"), and carries small typed messages
// between the players of the current room through mailboxes keyed by
// {tag, id}. The tags "netm" and "netp" carry its own traffic: the room and
// player info packages, the info lock, the clock synchronisation, keep-alives
// and a test payload.
//
// Every message travels as one packet [u32 length, u32 tag, u32 id, payload of
// at most 4096 bytes] (NetTypes.h), handed to the room's send operations in
// pieces of at most the device's chunk size (0 means no limit). Packets come
// back through OnNetPacket, from the device, already reassembled.
//
// Lobbies, rooms and players (NetManagerLobby.cpp, NetManagerPlayers.cpp):
// the manager joins a lobby under a login name (the player name, '@' and a
// random number below 9999 drawn from the shared generator that Open seeds
// from the clock), lists its rooms whose version lies in the accepted range
// (a room's full name is "name|version"), joins or hosts one, and keeps the
// room's players in "player_list" under display names ("bob", "bob(2)") in
// the order they were first seen. The host sends a joining player the room
// info, its own info, the other players' infos and the lock state. A lobby
// join that the device turns away because the login name is taken is retried
// at once with a new suffix, four times; the fifth refusal is reported.
//
// Trust: the host takes the manager's messages from every player, every other
// player only from the host; the host takes a player's info package only from
// that player. Info packages from peers are read as plain nodes with the
// basic value kinds only, never as resources, templates or game kinds.
//
// Everything it reports goes to the console log as one line that begins
// "netman : " and ends "\r\n"; nothing fails in any other way.
//
// What its owner passes in: the database (for the "net" nodes, the game id in
// the integer "game_uid" of the node "platform", and the info packages), the
// platform clock (its millisecond timers and the random seed) and the console
// log. All three must outlive the manager; any may be null (no nodes, timers
// reading 0, no output).
//
// Allocation: the two tables, the "net" nodes, the events' links and the
// packages read; one send buffer of 12 + 4096 bytes inside the manager serves
// every packet. Main thread only, no locks: a device must call OnNetEvent and
// OnNetPacket on the main thread. Devices and mailboxes are not owned; the
// destructor closes the open device and unregisters every mailbox.

#include "database/DBNodePtr.h"
#include "database/ObjectRegistry.h"
#include "foundation/Clock.h"
#include "foundation/Event.h"
#include "foundation/Log.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Timer.h"
#include "foundation/Types.h"
#include "net/NetDevice.h"
#include "net/NetEvents.h"
#include "net/NetMailbox.h"
#include "net/NetTypes.h"

namespace vost {

class CDBManager;

/// Mailbox keys spread over 256 buckets.
struct SNetMailboxKeyHash {
  static constexpr u32 kBucketCount = 256;
  template <typename KeyCompare>
  static u32 GetBucket(const SNetMailboxKey& key) {
    return FoldHash(key.m_uTag * 31u + key.m_uId) & (kBucketCount - 1);
  }
};

class CNetManager : public INetDeviceListener {
 public:
  using DeviceTable = TMap<String, CNetDevice*, TStdHash<8, String>>;
  using MailboxTable = TMap<SNetMailboxKey, CNetMailbox*, SNetMailboxKeyHash>;

  CNetManager(CDBManager* database, IClock* clock, ILog* log);
  ~CNetManager() override;
  CNetManager(const CNetManager&) = delete;
  CNetManager& operator=(const CNetManager&) = delete;

  // --- Devices ---------------------------------------------------------------

  /// Files `device` under its name (with case), replacing a device of that
  /// name. Null is ignored.
  void RegisterDevice(CNetDevice* device);
  /// Closes the open device, then opens the one named `name` (none: a line
  /// and no device), and rebuilds the "net" nodes either way.
  void Open(const String& name);
  /// Closes the open device; nothing without one. The lobby and room
  /// references stay until they are next found invalid or replaced.
  void Close();
  /// kNetStatusNone without an open device, else its state (an ENetStatus).
  i32 GetNetworkStatus();
  /// The open device's name, "" without one.
  const char* GetNetworkName() const;
  /// The name of the last error code, "OK" when the last event was none.
  const char* GetLastErrorText() const { return GetNetStatusName(m_iLastStatus); }
  const SNetStats* GetStats() const { return &m_Stats; }

  // --- Lobbies (NetManagerLobby.cpp) -------------------------------------------
  // The operations that cannot proceed print their line and change nothing.

  /// The version rooms hosted here carry, and the range of room versions the
  /// room list accepts (bounds included). All 0 at first.
  void SetVersion(i32 own, i32 lowest, i32 highest);
  i32 GetOwnVersion() const { return m_iOwnVersion; }
  i32 GetLowestVersion() const { return m_iLowestVersion; }
  i32 GetHighestVersion() const { return m_iHighestVersion; }
  /// Starts joining the lobby named `lobby` as `player` plus a fresh suffix;
  /// the previous lobby is let go. A device that declines leaves no lobby.
  void JoinLobby(const char* lobby, const char* player);
  /// JoinLobby of the lobby at position `index` of "lobby_list".
  void JoinLobbyByIndex(i32 index, const char* player);
  /// Lets the lobby go; the room stays.
  void LeaveLobby();
  /// "lobby_list"; null without an open device.
  CDBNodePtr GetLobbyList() const { return m_pDevice ? m_LobbyList : nullptr; }
  /// kNetStatusNone without a lobby (a lobby that reports itself invalid is
  /// dropped); else the lobby's status (an ENetStatus).
  i32 GetLobbyStatus();
  /// The current lobby's name, "" without one.
  const char* GetLobbyName() const;
  /// "" without a lobby; else the player name asked for, or, once the room
  /// has named the local player, its display name.
  const char* GetPlayerName() const;
  /// The player name asked for, and the login name: that name, '@' and a
  /// new random number below 9999.
  void SetPlayerName(const char* name);

  // --- Rooms ---------------------------------------------------------------------

  /// "room_list"; null and a line without a lobby.
  CDBNodePtr GetRoomList();
  /// Joins the first listed room whose "name" is `name` (with case).
  void JoinRoom(const char* name);
  /// Joins the room at position `index` of "room_list".
  void JoinRoomByIndex(i32 index);
  /// Creates the room "name|own version" with this player as its host.
  void HostRoom(const char* name, u32 maxPlayers);
  /// Lets the room go; its nodes keep their content until the device
  /// reports the disconnection.
  void LeaveRoom();
  /// As GetLobbyStatus, for the room.
  i32 GetRoomStatus();
  /// The current room's name up to its first '|'; "" without a room.
  String GetRoomName() const;

  // --- Players and infos (NetManagerPlayers.cpp) -----------------------------

  /// The current room's ids; 0xffffffff and a line without a room.
  u32 GetMyPlayerId();
  u32 GetHostPlayerId();
  /// "player_list"; null and a line without a room.
  CDBNodePtr GetPlayerList();
  /// The display name of the player in "player_list"; "" when not listed.
  String GetPlayerNameById(u32 id) const;
  /// The child "info" of the player's node in "player_list" (made when
  /// missing); null when the player is not listed.
  CDBNodePtr GetPlayerInfoNode(u32 id);
  /// "playerinfo", for the game to fill; marks it to be announced.
  CDBNodePtr WritePlayerInfo();
  /// On the host "roominfo", marked to be announced; elsewhere null and a
  /// line.
  CDBNodePtr WriteRoomInfo();
  /// On the host, holds off (or lets through) the players' info packages;
  /// elsewhere nothing.
  void LockRoom();
  void UnlockRoom();
  /// Sends the room info, the own info and, with `full`, the other players'
  /// infos, then the lock state, to `target` or with `wholeRoom` to the whole
  /// room (nothing to the local player itself). Without `full` only what
  /// changed since the last announcement to the whole room goes. The room
  /// info and the lock go only from the host.
  void SyncRoomState(bool full, bool wholeRoom, u32 target);

  /// The list updates the device's events run.
  void UpdateLobbyList();
  void UpdateRoomList();
  void UpdatePlayerList();

  // --- Mailboxes and packets -------------------------------------------------

  /// Registers `mailbox` under its key; a mailbox already holding the key is
  /// unregistered (the newer takes it over).
  void RegisterMailbox(CNetMailbox* mailbox);
  /// Sends a packet to the whole room (not to this side). Nothing without a
  /// room or for more than 4096 bytes; the bytes are copied into the send
  /// buffer even when no device is open. `data` may be null to send the
  /// payload area as it stands.
  void SendRaw(const SNetMailboxKey& key, const void* data, u32 size);
  /// Delivers an arrived message: the manager's own tags to its handling,
  /// anything else to the receive event of the mailbox with its key (none:
  /// dropped silently).
  void Dispatch(const SNetMessage& message);
  /// The registered mailboxes, in table order.
  const MailboxTable& GetMailboxTable() const { return m_Mailboxes; }

  /// Sends a "payl" test packet of the first `size` bytes of the payload area
  /// as they stand, to the host or, on the host, to the room. False without a
  /// room or for more than 4096 bytes; true also when no device was open.
  bool SendPayload(u32 size);
  /// Asks the host for its room clock ("clrq" with the request timer's
  /// milliseconds). False, asking nothing, without a room, on the host or
  /// without an open device.
  bool RequestClockSync();

  // --- Device callbacks ------------------------------------------------------

  /// Records the status, reacts to the code and tells the listeners (a
  /// name clash that is retried is not told).
  void OnNetEvent(i32 code, void* data) override;
  /// Counts the packet in and dispatches it; a packet whose length word does
  /// not match is dropped with a line.
  void OnNetPacket(u32 sender, const void* packet, u32 length) override;

  /// Device events and the manager's own player events.
  TEventHandler<SNetEvent>& GetNetEvent() { return m_NetEvent; }
  ILog* GetLog() const { return m_pLog; }

  /// The tag and then the id, each as its four characters and ':' or, when a
  /// decimal digit is among them, as "%08x:". A static buffer that the next
  /// call overwrites.
  static const char* KeyToText(const SNetMailboxKey& key);

 private:
  friend class CNetMailbox;

  enum class ETarget { All, Player, Host };

  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// Removes every entry of `mailbox` (key and mailbox both matching).
  void UnregisterMailbox(CNetMailbox* mailbox);
  /// Builds the packet in the send buffer and hands it over; false when
  /// nothing was handed over.
  bool SendPacket(ETarget target, u32 player, const SNetMailboxKey& key, const void* data, u32 size);
  /// A room is current and the local player is its host.
  bool IsHost() const;
  void RebuildNodes();

  // Lobbies and players (NetManagerLobby.cpp, NetManagerPlayers.cpp).
  void StartLobbyJoin(const char* lobby, const char* player, i32 index);
  /// Asks the open device to join the lobby under the login name; the lobby
  /// it gives becomes the current one unless a later join started meanwhile.
  void ConnectLobby();
  void StartRoomJoin(const CDBNodePtr& room, i32 index);
  /// True when the clash was retried and the event is to be kept from the
  /// listeners.
  bool OnLoginNameTaken();
  /// The room's node named "0x%08x" of `id` in "player_list", or null.
  CDBNode* FindPlayerNode(u32 id) const;
  void GiveDisplayNames(u32 myId);
  /// Writes `node` into the payload area; the size, or 0 when it does not fit.
  u32 WritePackage(const CDBNodePtr& node);

  // Manager messages (NetManagerMessages.cpp).
  void HandleManagerMessage(const SNetMessage& message);
  void OnPlayerInfo(const SNetMessage& message, bool isHost);
  void OnHostOnlyMessage(const SNetMessage& message);
  bool HasPayload(const SNetMessage& message, u32 size);
  /// Replaces the content of `target` with the package; false when it is
  /// unreadable.
  bool ReadPackage(const SNetMessage& message, const CDBNodePtr& target);

  // Clock synchronisation (NetManagerClock.cpp).
  void AnswerClockRequest(const SNetMessage& message);
  void OnClockReply(const SNetMessage& message);
  void OnClockOffset(const SNetMessage& message);
  void OnClockReset(const SNetMessage& message);
  void ResetClockState();
  void ResetRoomFlags();
  void ResetRoomState();

  TEventHandler<SNetEvent> m_NetEvent;
  // Set once a lobby join has been retried under a new name; the count of
  // retries of the current join.
  u8 m_bNameRetry = 0;
  u32 m_uNameRetries = 0;
  // Counts the device's lobby joins, so that a join started inside another
  // (a retry the device's answer set off) is not overwritten by it.
  u32 m_uLobbyJoins = 0;
  String m_sLobbyName;
  String m_sRequestedName;
  String m_sLoginName;
  CDBManager* m_pDatabase;
  IClock* m_pClock;
  ILog* m_pLog;
  CNetDevice* m_pDevice = nullptr;
  DeviceTable m_Devices;
  MailboxTable m_Mailboxes;
  CDBNodePtr m_NetNode;
  CDBNodePtr m_LobbyList;
  CDBNodePtr m_RoomList;
  CDBNodePtr m_PlayerList;
  TSmartPtr<INetLobby> m_spLobby;
  TSmartPtr<INetRoom> m_spRoom;
  i32 m_iLastStatus = 0;
  u8 m_bLocked = 0;
  u8 m_bLockAnnounced = 0;
  u8 m_bPlayerInfoChanged = 1;
  u8 m_bRoomInfoChanged = 1;
  CDBNodePtr m_PlayerInfo;
  CDBNodePtr m_RoomInfo;
  SNetStats m_Stats;
  TSmartPtr<ITimer> m_spRequestTimer;
  TSmartPtr<ITimer> m_spRoomClock;
  u32 m_uClockReplies = 0;
  u32 m_uClockRequests = 0;
  u32 m_uLastRequestStamp = 0;
  u8 m_bAnswerClock = 1;
  float m_fClockReset = 0.0f;
  i32 m_iOwnVersion = 0;
  i32 m_iLowestVersion = 0;
  i32 m_iHighestVersion = 0;
  // Plain nodes and the basic value kinds: all a peer's package may hold.
  CObjectRegistry m_PayloadRegistry;
  u8 m_aSendBuffer[kNetMaxPacket] = {};
};

}  // namespace vost
