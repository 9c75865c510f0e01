#pragma once

// CNetDevice: a network device that the network manager talks through. A
// device connects to a lobby service, lists its lobbies and joins one under a
// login name; the lobby (INetLobby) lists rooms and joins or creates one; the
// room (INetRoom) carries bytes between players. Progress and failures come
// back through INetDeviceListener.
//
// This class is also the stub of a platform without a network: it opens
// nothing, lists no lobby and joins none, so the game runs as without a
// network. The lobby interface here carries only its name; its operations
// and the rooms come with the first device that has lobbies.
//
// No allocation beyond the name. Main thread only. The platform owns its
// device; the manager only points to it. The log is not owned.

#include "foundation/Log.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// A joined lobby. Counted: it lives while someone holds it.
class INetLobby : public CRefObject {
 public:
  const String& GetName() const { return m_sName; }

 protected:
  String m_sName;
};

/// Implemented by the network manager. `data` goes to the manager's listeners
/// unchanged.
class INetDeviceListener {
 public:
  virtual void OnNetEvent(i32 code, void* data) = 0;

 protected:
  ~INetDeviceListener() = default;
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
  /// 0 while opening, 1 when open, anything else closed.
  virtual i32 GetState() { return 0; }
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
