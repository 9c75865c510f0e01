#pragma once

// IOnlineHost: what the online services need of the platform, which sits
// above this library: the engine context that the service passes with the
// events it builds itself, and the process's game-network service that a
// page reader asks for the next page. The platform library installs the one
// host as it becomes the process's platform; until then (and in tests that
// install none) the context is null and readers ask nobody.
//
// Not owned here: the installer keeps the host alive. Main thread only.

namespace vost {

class CContext;
class CLeaderboards;

class IOnlineHost {
 public:
  virtual ~IOnlineHost() = default;

  /// May be null.
  virtual CContext* GetEngineContext() = 0;
  /// Null while there is no platform.
  virtual CLeaderboards* GetLeaderboards() = 0;

  /// The installed host, or null.
  static IOnlineHost* Get() { return ms_pHost; }
  /// Null uninstalls.
  static void Set(IOnlineHost* host) { ms_pHost = host; }

 private:
  inline static IOnlineHost* ms_pHost = nullptr;
};

}  // namespace vost
