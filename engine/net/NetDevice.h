#pragma once

// CNetDevice: a network device that the network manager talks through. A
// device connects to a lobby service, lists its lobbies and joins one under a
// login name; the lobby (INetLobby) lists rooms and joins or creates one; the
// room (INetRoom) knows its players, the local one and the host, and carries
// bytes to one player, to the host or to the whole room. Progress and failures
// come back through INetDeviceListener as the codes of NetEvents.h.
//
// This class is also the stub of a platform without a network: it opens
// nothing, lists no lobby and joins none, raises no event and reports
// kNetStatusConnecting ("opening") for good, so the game runs as without a
// network.
//
// What a device with rooms must do besides: deliver each sender's bytes to
// each receiver in order, cut back into packets by their length word
// (CNetPacketAssembler does that), and hand every complete packet to its
// listener's OnNetPacket on the main thread with the sender's player id. Its
// GetMaxChunkSize must not be 0.
//
// No allocation beyond the name. Main thread only: a device calls its
// listener on the main thread. The platform owns its device for the whole
// process; the manager only points to it. Lobby and room objects live while
// someone holds a counted reference; what releasing the last one does to the
// connection is the device's business. The log is not owned.

#include "foundation/Log.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// The state of a device and the status of a lobby or a room, as GetState
/// and GetStatus answer them (an i32 on the interface); the network manager
/// answers kNetStatusNone when it has no device, lobby or room. The values
/// are fixed: scripts and the console read them as numbers.
enum ENetStatus : i32 {
  kNetStatusNone = -1,
  kNetStatusConnecting = 0,  // a device opening, a lobby logging in, a room connecting
  kNetStatusConnected = 1,   // open, logged in, in the room
  kNetStatusClosed = 2,      // any other value means the same: closed, logged out, not in a room
};

/// A joined (or joining) room. Counted.
class INetRoom : public CRefObject {
  VOST_DECLARE_RTTI()
 public:
  const String& GetName() const { return m_sName; }

  /// False once the room is gone; its holder then drops it.
  virtual bool IsValid() = 0;
  /// An ENetStatus: connecting, connected, anything else not connected.
  virtual i32 GetStatus() = 0;
  /// Places of the player table.
  virtual i32 GetPlayerCount() = 0;
  virtual u32 GetMyPlayerId() = 0;
  /// The id of the player at `index`; 0xffffffff for an empty place.
  virtual u32 GetPlayerId(i32 index) = 0;
  /// The login name of the player at `index`.
  virtual String GetPlayerName(i32 index) = 0;
  virtual u32 GetHostPlayerId() = 0;
  // The sends take at most the device's GetMaxChunkSize bytes per call; the
  // bytes are only read during the call.
  virtual void SendTo(u32 player, const void* data, u32 size) = 0;
  virtual void SendToHost(const void* data, u32 size) = 0;
  /// Every other player of the room: the sender does not hear its own bytes.
  virtual void SendToAll(const void* data, u32 size) = 0;

 protected:
  String m_sName;
};

/// A joined (or joining) lobby. Counted.
class INetLobby : public CRefObject {
  VOST_DECLARE_RTTI()
 public:
  const String& GetName() const { return m_sName; }

  /// False once the lobby is gone; its holder then drops it.
  virtual bool IsValid() = 0;
  /// An ENetStatus: logging in, connected, anything else logged out.
  virtual i32 GetStatus() = 0;
  /// The rooms listed now, in a fixed order that the indices below follow.
  virtual i32 GetRoomCount() = 0;
  /// The room's full name: its name, '|' and its version.
  virtual String GetRoomName(i32 index) = 0;
  virtual i32 GetRoomPlayerCount(i32 index) = 0;
  virtual i32 GetRoomMaxPlayers(i32 index) = 0;
  /// Starts joining the room at `index`; null when that cannot start.
  virtual TSmartPtr<INetRoom> JoinRoom(i32 index) = 0;
  /// Starts creating a room with the local player as host; null when that
  /// cannot start.
  virtual TSmartPtr<INetRoom> CreateRoom(const char* fullName, u32 maxPlayers) = 0;

 protected:
  String m_sName;
};

/// Implemented by the network manager.
class INetDeviceListener {
 public:
  /// A code of NetEvents.h; `data` goes to the manager's listeners unchanged.
  virtual void OnNetEvent(i32 code, void* data) = 0;
  /// One complete packet [u32 length, u32 tag, u32 id, payload] as the device
  /// reassembled it from `sender`'s bytes; `length` is the bytes at `packet`,
  /// valid during the call. A listener that takes no packets drops them.
  virtual void OnNetPacket(u32 sender, const void* packet, u32 length) {
    (void)sender;
    (void)packet;
    (void)length;
  }

 protected:
  virtual ~INetDeviceListener() = default;
};

class CNetDevice {
 public:
  /// The name stays empty until the device is given one.
  explicit CNetDevice(ILog* log) : m_pLog(log) {}
  CNetDevice(const CNetDevice&) = delete;
  CNetDevice& operator=(const CNetDevice&) = delete;
  virtual ~CNetDevice();

  /// Starts connecting; progress and failures go to `listener`.
  virtual void Open(i32 gameId, INetDeviceListener* listener);
  /// Disconnects; the listener is not called afterwards.
  virtual void Close() {}
  /// An ENetStatus: opening, open, anything else closed.
  virtual i32 GetState() { return kNetStatusConnecting; }
  virtual i32 GetLobbyCount() { return 0; }
  virtual String GetLobbyName(i32 index);
  /// Starts joining `lobby` as `login`; null when that cannot even start.
  virtual TSmartPtr<INetLobby> JoinLobby(const char* lobby, const char* login);
  /// The most bytes a room's send operations take in one call; 0 only for a
  /// device without rooms.
  virtual u32 GetMaxChunkSize() { return 0; }

  const String& GetName() const { return m_sName; }
  void SetName(const String& name) { m_sName = name; }
  ILog* GetLog() const { return m_pLog; }
  void SetLog(ILog* log) { m_pLog = log; }

 private:
  ILog* m_pLog;
  String m_sName;
};

}  // namespace vost
