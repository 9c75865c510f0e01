#pragma once

// Helpers for the network tests: a log that keeps its text, a clock whose
// time the test sets, and one player's side (database, log, clock, loopback
// device, manager).

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "foundation/Clock.h"
#include "foundation/MemoryStream.h"
#include "foundation/Runtime.h"
#include "net/LoopbackNetDevice.h"
#include "net/NetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vost::test {

class CRecordingLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[512];
    VSNPrintf(buffer, sizeof(buffer), format, args);
    m_sText += buffer;
  }
  /// The text so far; the log starts over.
  std::string Take() { return std::exchange(m_sText, std::string()); }
  std::string m_sText;
};

/// A clock at m_uNow milliseconds; the timers it makes read the same time and
/// stay reachable for the test (the manager makes the request timer first,
/// then the room clock).
class CFakeClock : public IClock {
 public:
  class CFakeTimer : public ITimer {
   public:
    explicit CFakeTimer(const u64* now) : m_pNow(now) {}

   protected:
    u64 ReadClockMs() override { return *m_pNow; }

   private:
    const u64* m_pNow;
  };

  TSmartPtr<ITimer> CreateTimer() override {
    TSmartPtr<ITimer> timer(new CFakeTimer(&m_uNow));
    m_aTimers.push_back(timer);
    return timer;
  }
  u32 GetElapsedMs() override { return static_cast<u32>(m_uNow); }

  u64 m_uNow = 0;
  std::vector<TSmartPtr<ITimer>> m_aTimers;
};

/// One player: a loopback device named "lan" registered with its manager.
struct SNetSide {
  SNetSide(CLoopbackNetwork& network, u32 chunkSize)
      : m_Device(&network, "lan", chunkSize), m_Manager(&m_Database, &m_Clock, &m_Log) {
    m_Manager.RegisterDevice(&m_Device);
  }

  ITimer* RequestTimer() { return m_Clock.m_aTimers.at(0).Get(); }
  ITimer* RoomClock() { return m_Clock.m_aTimers.at(1).Get(); }
  u32 Id() const { return m_Device.GetPlayerId(); }

  CDBManager m_Database;
  CRecordingLog m_Log;
  CFakeClock m_Clock;
  CLoopbackNetDevice m_Device;
  CNetManager m_Manager;
};

/// A host and a client opened on one network, in the room "duel" of the
/// lobby "main", which the host made: each side's "player_list" holds both.
struct SNetRoomFixture {
  explicit SNetRoomFixture(u32 chunkSize = 1024) : m_Host(m_Network, chunkSize), m_Client(m_Network, chunkSize) {
    m_Network.AddLobby("main");
    m_Host.m_Manager.Open("lan");
    m_Client.m_Manager.Open("lan");
    m_Network.Pump();
    Enter(m_Host, "hosty", [](CNetManager& manager) { manager.HostRoom("duel", 4); });
    Enter(m_Client, "visitor", [](CNetManager& manager) { manager.JoinRoom("duel"); });
    for (SNetSide* side : {&m_Host, &m_Client}) {
      side->m_Log.Take();
      side->m_Device.ClearSendLog();
    }
  }

  /// Joins the lobby "main" as `player`, then lets `start` take a room.
  template <typename Start>
  void Enter(SNetSide& side, const char* player, Start start) {
    side.m_Manager.JoinLobby("main", player);
    m_Network.Pump();
    start(side.m_Manager);
    m_Network.Pump();
  }

  CLoopbackNetwork m_Network;  // outlives the sides
  SNetSide m_Host;
  SNetSide m_Client;
};

/// `node` written as an object file of `database`.
inline std::vector<u8> Package(CDBManager& database, const CDBNodePtr& node) {
  CMemoryStream stream;
  EXPECT_TRUE(database.WriteNode(&stream, node));
  return std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetLength());
}

}  // namespace vost::test
