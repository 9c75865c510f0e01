#pragma once

// A room of three players on a loopback network, for the network target and
// its seeds: each player is a network manager on a loopback device with a
// database of its own; player 1 hosts the room "duel", players 2 and 3
// joined it. Every player has the game mailbox kGameKey open, whose listener
// reads every byte it is handed (and aborts on a payload over 4096 bytes).

#include "database/DBManager.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Runtime.h"
#include "foundation/Timer.h"
#include "net/LoopbackNetDevice.h"
#include "net/NetMailbox.h"
#include "net/NetManager.h"

#include <cstdarg>
#include <cstdlib>

namespace vost::fuzz {

inline constexpr SNetMailboxKey kGameKey{FourCC("game"), FourCC("move")};

/// Formats every line, as the console would, and keeps nothing.
class CFormattingLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[512];
    VSNPrintf(buffer, sizeof buffer, format, args);
  }
};

/// A clock standing still at 1000 ms.
class CStillClock : public IClock {
 public:
  class CStillTimer : public ITimer {
   protected:
    u64 ReadClockMs() override { return 1000; }
  };
  TSmartPtr<ITimer> CreateTimer() override { return TSmartPtr<ITimer>(new CStillTimer()); }
  u32 GetElapsedMs() override { return 1000; }
};

/// One player: its database, device, manager and game mailbox, whose
/// listener reads every byte it is handed.
struct SNetPlayer {
  explicit SNetPlayer(CLoopbackNetwork& network)
      : m_Device(&network, "lan", 1024, &m_Log), m_Manager(&m_Database, &m_Clock, &m_Log), m_Mailbox(kGameKey) {
    m_Manager.RegisterDevice(&m_Device);
    m_Manager.RegisterMailbox(&m_Mailbox);
    m_Listener.Bind(this, &SNetPlayer::OnMessage);
    m_Mailbox.GetReceiveEvent().Connect(m_Listener);
  }

  void OnMessage(const SNetMessage& message, CContext*) {
    if (message.m_uSize > kNetMaxPayload || (message.m_uSize > 0 && !message.m_pData)) std::abort();
    const u8* bytes = static_cast<const u8*>(message.m_pData);
    for (u32 i = 0; i < message.m_uSize; ++i) m_uSum += bytes[i];
  }

  CDBManager m_Database;
  CFormattingLog m_Log;
  CStillClock m_Clock;
  CLoopbackNetDevice m_Device;
  CNetManager m_Manager;
  CNetMailbox m_Mailbox;
  TEventListener<SNetMessage> m_Listener;
  u32 m_uSum = 0;
};

struct SNetRoom {
  SNetRoom() {
    m_Network.AddLobby("main");
    for (SNetPlayer* player : m_aPlayers) player->m_Manager.Open("lan");
    m_Network.Pump();
    Enter(m_Host, "hosty", [](CNetManager& manager) { manager.HostRoom("duel", 4); });
    Enter(m_Second, "second", [](CNetManager& manager) { manager.JoinRoom("duel"); });
    Enter(m_Third, "third", [](CNetManager& manager) { manager.JoinRoom("duel"); });
  }

  template <typename Start>
  void Enter(SNetPlayer& player, const char* name, Start start) {
    player.m_Manager.JoinLobby("main", name);
    m_Network.Pump();
    start(player.m_Manager);
    m_Network.Pump();
  }

  CLoopbackNetwork m_Network;  // outlives the players
  SNetPlayer m_Host{m_Network};
  SNetPlayer m_Second{m_Network};
  SNetPlayer m_Third{m_Network};
  SNetPlayer* m_aPlayers[3] = {&m_Host, &m_Second, &m_Third};
};

}  // namespace vost::fuzz
