/*
 * Drives the network manager through lobby, room and player changes and checks what it leaves in
 * its database nodes, its log and its events. Most tests use scripted objects: the device hands
 * out a lobby, the lobby hands out a room, and the test rewrites their public tables, then raises
 * a network event or calls an update so that the manager reads them again. The others run several
 * managers over a loopback network, where what was queued arrives only with the next pump. Taking
 * the log empties it, so each expected text covers just what happened since the last take. Login
 * suffixes come from a generator seeded when a device is opened, which makes the order of opens
 * and joins part of the expected results.
 */
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

/// A room whose player table the test writes.
class CScriptedRoom : public INetRoom {
 public:
  // Holds only a pointer to the login, so the text must outlive the table. The tests pass string
  // literals.
  struct SPlayer {
    u32 id;
    const char* login;
  };

  explicit CScriptedRoom(const char* fullName) { Rename(fullName); }
  // Takes the full name, with the version after a bar. The lobby calls this when a room is
  // created, so that the manager reads back the name it asked for.
  void Rename(const char* fullName) { m_sName = fullName; }
  bool IsValid() override { return true; }
  i32 GetStatus() override { return 1; }
  i32 GetPlayerCount() override { return static_cast<i32>(m_aPlayers.size()); }
  u32 GetMyPlayerId() override { return m_uMe; }
  // The checked access throws on an index outside the table, a negative one included, so a manager
  // that walks too far fails the test and reads no stray memory.
  u32 GetPlayerId(i32 index) override { return m_aPlayers.at(index).id; }
  String GetPlayerName(i32 index) override { return String(m_aPlayers.at(index).login); }
  u32 GetHostPlayerId() override { return m_uHost; }
  // The three sends drop their data. Tests that look at packets use the loopback device, which
  // keeps a send log.
  void SendTo(u32, const void*, u32) override {}
  void SendToHost(const void*, u32) override {}
  void SendToAll(const void*, u32) override {}

  std::vector<SPlayer> m_aPlayers;
  u32 m_uMe = 0;
  u32 m_uHost = 0;
};

/// A lobby listing the rooms the test gives it; it records the joins and
/// creations and answers them with one scripted room.
class CScriptedLobby : public INetLobby {
 public:
  struct SRoom {
    const char* name;
    i32 players;
    i32 maxPlayers;
  };

  explicit CScriptedLobby(const char* name) { m_sName = name; }
  bool IsValid() override { return true; }
  i32 GetStatus() override { return 1; }
  i32 GetRoomCount() override { return static_cast<i32>(m_aRooms.size()); }
  String GetRoomName(i32 index) override { return String(m_aRooms.at(index).name); }
  i32 GetRoomPlayerCount(i32 index) override { return m_aRooms.at(index).players; }
  i32 GetRoomMaxPlayers(i32 index) override { return m_aRooms.at(index).maxPlayers; }
  // The index is only recorded and not checked, since the same room answers whichever one is asked
  // for. Tests learn from the recorded text which listed room the manager picked.
  TSmartPtr<INetRoom> JoinRoom(i32 index) override {
    m_aCalls.push_back("join " + std::to_string(index));
    return m_spRoom;
  }
  TSmartPtr<INetRoom> CreateRoom(const char* fullName, u32 maxPlayers) override {
    m_aCalls.push_back(std::string("create ") + fullName + " " + std::to_string(maxPlayers));
    // Renaming before the return lets the manager see the created name: "duel|2" here becomes the
    // room name "duel" when the hosting test asks for it.
    m_spRoom->Rename(fullName);
    return m_spRoom;
  }

  std::vector<SRoom> m_aRooms;
  std::vector<std::string> m_aCalls;
  // Exists from the start, so a test can fill the player table before the manager enters the room.
  TSmartPtr<CScriptedRoom> m_spRoom{new CScriptedRoom("scripted|0")};
};

/// An open device listing the lobbies the test gives it; every join gets a
/// new scripted lobby of the asked name.
class CScriptedDevice : public CNetDevice {
 public:
  // The name set here is the one the tests pass when they open the device.
  CScriptedDevice() : CNetDevice(nullptr) { SetName(String("inet")); }
  i32 GetState() override { return 1; }
  i32 GetLobbyCount() override { return static_cast<i32>(m_aLobbies.size()); }
  String GetLobbyName(i32 index) override { return String(m_aLobbies.at(index).c_str()); }
  TSmartPtr<INetLobby> JoinLobby(const char* lobby, const char* login) override {
    m_aLogins.push_back(login);
    // Replaces the lobby of the previous join. A test that wants to script rooms must therefore
    // fetch the lobby after its last join.
    m_spLobby = new CScriptedLobby(lobby);
    return m_spLobby;
  }

  std::vector<std::string> m_aLobbies;
  std::vector<std::string> m_aLogins;
  TSmartPtr<CScriptedLobby> m_spLobby;
};

// Records the events a manager passes on to its listeners. The constructor binds the listener to
// this object's address, so a sink must stay where it was built.
struct SEventSink {
  SEventSink(CNetManager& manager) {
    m_Listener.Bind(this, &SEventSink::OnEvent);
    manager.GetNetEvent().Connect(m_Listener);
  }
  void OnEvent(const SNetEvent& event, CContext*) {
    m_aCodes.push_back(event.m_iCode);
    // Only for these two codes is the data read as a pointer to a player's node. The name is
    // copied out at once, because a listener may rebuild the nodes before the test gets to look.
    if (event.m_iCode == ROOM_PLAYER_JOINED || event.m_iCode == ROOM_PLAYER_LEFT) {
      m_aNodes.push_back(static_cast<CDBNodePtr*>(event.m_pData)->GetName().GetCStr());
    }
    // Runs after the recording, so the code and node are kept even when the callback reopens the
    // device.
    if (m_fnOnEvent) m_fnOnEvent(event);
  }
  std::vector<i32> m_aCodes;
  std::vector<std::string> m_aNodes;
  std::function<void(const SNetEvent&)> m_fnOnEvent;
  TEventListener<SNetEvent> m_Listener;
};

/// A manager with the scripted device opened, the clock at 1000 ms.
struct SScripted {
  SScripted() : m_Manager(&m_Database, &m_Clock, &m_Log) {
    // The clock must be set before the open, which seeds the suffix generator from it. The
    // suffixes expected in the tests below follow from the value 1000.
    m_Clock.m_uNow = 1000;
    m_Manager.RegisterDevice(&m_Device);
    m_Manager.Open("inet");
    m_Log.Take();
  }

  // Walks down from the root on each call, so it finds the node in place now, also after an open
  // has replaced the children of "net".
  CDBNodePtr Net(const char* child) { return CDBNodePtr(&m_Database).ResolveChild("net").ResolveChild(child); }

  CDBManager m_Database;
  CRecordingLog m_Log;
  CFakeClock m_Clock;
  CScriptedDevice m_Device;
  // Declared last because it is given the addresses of the members above. It is thus destroyed
  // first, while the device it closes and the log it writes to still exist.
  CNetManager m_Manager;
};

std::vector<std::string> ChildNames(const CDBNodePtr& node) {
  std::vector<std::string> names;
  for (u32 i = 0; i < node.GetChildCount(); ++i) names.push_back(node.GetChild(i).GetName().GetCStr());
  return names;
}

std::vector<std::string> Param(const CDBNodePtr& node, const char* name) {
  std::vector<std::string> values;
  for (u32 i = 0; i < node.GetChildCount(); ++i) {
    // A child without the parameter gives "-", which keeps the values lined up with the children.
    values.push_back(node.GetChild(i)->GetString(name, String("-")).GetCStr());
  }
  return values;
}

/// The tag and id of every recorded send ("rinf", "netp 1"), each send being
/// one whole packet.
std::vector<std::string> Messages(const CLoopbackNetDevice& device, u32 to) {
  std::vector<std::string> out;
  for (const auto& send : device.GetSendLog()) {
    EXPECT_EQ(send.m_uTarget, CLoopbackNetDevice::kSendPlayer);
    EXPECT_EQ(send.m_uPlayer, to);
    const u8* bytes = send.m_aBytes.GetData();
    // A packet starts with its length in four bytes, followed by the two halves of the mailbox
    // key. For a player info the second half is the player's id; in the other messages it is four
    // readable characters such as "rinf". This reading holds only if the chunk size is large
    // enough for a packet to go out in one send.
    const u32 tag = LoadNetU32(bytes + 4);
    const u32 id = LoadNetU32(bytes + 8);
    out.push_back(tag == kNetTagPlayerInfo ? "netp " + std::to_string(id)
                                           : std::string(reinterpret_cast<const char*>(bytes + 8), 4));
  }
  return out;
}

TEST(NetLobby, LobbyListKeepsListedLobbiesAndDropsTheRest) {
  SScripted s;
  s.m_Device.m_aLobbies = {"A", "B"};
  s.m_Manager.OnNetEvent(NET_LOBBYLIST_UPDATE, nullptr);
  const CDBNodePtr list = s.m_Manager.GetLobbyList();
  ASSERT_EQ(ChildNames(list), (std::vector<std::string>{"A", "B"}));
  const CDBNodePtr b = list.GetChild(1);
  // A mark the device knows nothing of. If the update built a new node for "B", the value would be
  // lost.
  b->SetI32("ping", 40);

  s.m_Device.m_aLobbies = {"B", "C"};
  s.m_Manager.OnNetEvent(NET_LOBBYLIST_UPDATE, nullptr);
  // "A" is gone and "C" is added at the end, so "B" moves from position 1 to 0. The next checks
  // show that it is still the same node with its mark.
  EXPECT_EQ(ChildNames(list), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(list.GetChild(0), b);
  EXPECT_EQ(b->GetInt("ping", 0), 40);
  EXPECT_TRUE(list.GetChild(1)->GetBool("active", false));

  // A closed manager neither lists nor updates.
  s.m_Manager.Close();
  EXPECT_FALSE(s.m_Manager.GetLobbyList());
  s.m_Device.m_aLobbies = {};
  // The device now lists no lobbies, so an update that ran in spite of the close would empty the
  // list.
  s.m_Manager.UpdateLobbyList();
  EXPECT_EQ(ChildNames(list), (std::vector<std::string>{"B", "C"}));
}

TEST(NetLobby, RoomListHoldsTheRoomsOfAnAcceptedVersion) {
  SScripted s;
  s.m_Manager.JoinLobby("main", "bob");
  s.m_Log.Take();
  CScriptedLobby& lobby = *s.m_Device.m_spLobby;
  // The rows cover how a version is read from a name. "Arena" without one counts as 0, "0x4" is
  // read as hexadecimal 4, and in "Far|5|beta" the text after the second bar is ignored. The empty
  // name is left out. The rows starting with "x" also push "Far" to index 10.
  lobby.m_aRooms = {{"Arena|3", 2, 8},  {"Arena", 1, 4}, {"Arena|9", 0, 2},   {"Arena|0x4", 3, 3},
                    {"Arena|-1", 0, 2}, {"", 0, 2},      {"x|6", 0, 2},       {"x|7", 0, 2},
                    {"x|8", 0, 2},      {"x|10", 0, 2},  {"Far|5|beta", 1, 2}};
  // With these values the versions 0 to 5 are accepted: 3, 0, 4 and 5 are listed, while 9, -1, 6,
  // 7, 8 and 10 are not.
  s.m_Manager.SetVersion(0, 0, 5);
  s.m_Manager.OnNetEvent(LOBBY_ROOMLIST_UPDATE, nullptr);
  const CDBNodePtr list = s.m_Manager.GetRoomList();
  // A node is named after the room's index at the lobby, in four hexadecimal digits, not after its
  // place in this list. The index 10 gives "000a", and the rejected index 2 leaves a gap.
  EXPECT_EQ(ChildNames(list), (std::vector<std::string>{"0000", "0001", "0003", "000a"}));
  EXPECT_EQ(Param(list, "name"), (std::vector<std::string>{"Arena", "Arena", "Arena", "Far"}));
  const struct {
    u32 roomidx;
    i32 version, players, maxPlayers;
  } expected[] = {{0, 3, 2, 8}, {1, 0, 1, 4}, {3, 4, 3, 3}, {10, 5, 1, 2}};
  for (u32 i = 0; i < 4; ++i) {
    const CDBNodePtr room = list.GetChild(i);
    // The default 99 is no expected value, so a missing parameter fails the check.
    EXPECT_EQ(room->GetUI32("roomidx", 99), expected[i].roomidx);
    EXPECT_EQ(room->GetInt("version", 99), expected[i].version);
    EXPECT_EQ(room->GetInt("players", 99), expected[i].players);
    EXPECT_EQ(room->GetInt("max_players", 99), expected[i].maxPlayers);
  }

  // A shared name joins the first listed; the line shows node name and version.
  s.m_Manager.JoinRoom("Arena");
  // The manager takes a position in its own filtered list and turns it into the lobby's index:
  // position 2 is node "0003", so the lobby is asked for room 3.
  s.m_Manager.JoinRoomByIndex(2);
  // Four rooms are listed, so 4 is the first position past the end. The lobby itself has a room 4,
  // which shows that the check is made against the filtered list.
  s.m_Manager.JoinRoomByIndex(4);
  s.m_Manager.JoinRoomByIndex(-1);
  // Names compare with case, so this finds no room.
  s.m_Manager.JoinRoom("arena");
  s.m_Manager.JoinRoom(nullptr);
  EXPECT_EQ(lobby.m_aCalls, (std::vector<std::string>{"join 0", "join 3"}));
  EXPECT_EQ(s.m_Log.Take(),
            "netman : Joining room \"0000|3\".\r\n"
            "netman : Joining room 2 (\"0003|4\").\r\n"
            "netman : join room : invalid room index 4.\r\n"
            "netman : join room : invalid room index -1.\r\n"
            "netman : join room : invalid room.\r\n"
            "netman : join room : Null room name.\r\n");

  // With every version 0, only rooms of version 0 are listed.
  s.m_Manager.SetVersion(0, 0, 0);
  s.m_Manager.UpdateRoomList();
  // Node "0001" is the room whose name carries no version, which counts as 0.
  EXPECT_EQ(ChildNames(list), std::vector<std::string>{"0001"});
}

TEST(NetLobby, HostingAsksForTheNameWithTheOwnVersion) {
  SScripted s;
  s.m_Manager.JoinLobby("main", "bob");
  s.m_Log.Take();
  // Must come before hosting: the first value, 2, is the version that ends up behind the bar in
  // the name sent to the lobby.
  s.m_Manager.SetVersion(2, 0, 0);
  s.m_Manager.HostRoom("duel", 4);
  EXPECT_EQ(s.m_Device.m_spLobby->m_aCalls, std::vector<std::string>{"create duel|2 4"});
  EXPECT_EQ(s.m_Log.Take(), "netman : hosting room \"duel\" with max 4 players.\r\n");
  // The room itself is called "duel|2"; the manager gives the name without the version.
  EXPECT_EQ(s.m_Manager.GetRoomName(), "duel");
  EXPECT_EQ(s.m_Manager.GetRoomStatus(), 1);
  s.m_Manager.LeaveRoom();
  EXPECT_EQ(s.m_Manager.GetRoomName(), "");
  EXPECT_EQ(s.m_Manager.GetRoomStatus(), -1);
}

TEST(NetLobby, LoginNamesDrawTheirSuffixFromTheClockSeededGenerator) {
  SScripted s;  // seeded with 1000: draws 3304, 8221, 26849 (6851 below 9999)
  s.m_Device.m_aLobbies = {"A", "B"};
  s.m_Manager.UpdateLobbyList();
  // Each join draws a fresh number, even for the same lobby and name. A draw is reduced modulo
  // 9999: 3304 and 8221 stay as they are, and 26849 - 2 * 9999 gives 6851.
  s.m_Manager.JoinLobby("main", "bob");
  s.m_Manager.JoinLobby("main", "bob");
  EXPECT_EQ(s.m_Manager.GetLobbyName(), std::string("main"));
  // The manager reports the plain name; only the login sent to the device has the suffix.
  EXPECT_EQ(s.m_Manager.GetPlayerName(), std::string("bob"));
  // The index refers to the manager's own lobby list, which the update above filled; position 1 is
  // "B".
  s.m_Manager.JoinLobbyByIndex(1, "ann");
  EXPECT_EQ(s.m_Device.m_aLogins, (std::vector<std::string>{"bob@3304", "bob@8221", "ann@6851"}));
  EXPECT_EQ(s.m_Log.Take(),
            "netman : Joining lobby \"main\" as \"bob@3304\".\r\n"
            "netman : Joining lobby \"main\" as \"bob@8221\".\r\n"
            "netman : Joining lobby #1 \"B\" as \"ann@6851\".\r\n");
  EXPECT_EQ(s.m_Manager.GetLobbyName(), std::string("B"));
  EXPECT_EQ(s.m_Manager.GetLobbyStatus(), 1);
  s.m_Manager.LeaveLobby();
  EXPECT_EQ(s.m_Manager.GetLobbyStatus(), -1);
  EXPECT_EQ(s.m_Manager.GetPlayerName(), std::string(""));
}

TEST(NetLobby, CallsThatCannotProceedPrintTheirLine) {
  CDBManager db;
  CRecordingLog log;
  CNetDevice stub(nullptr);  // the platform's device: open for ever, no lobby
  CNetManager manager(&db, nullptr, &log);
  manager.RegisterDevice(&stub);
  // The rows that need a closed manager come first, because the loop opens the manager at the
  // first row that needs it and does not close it again.
  const struct {
    bool open;
    std::function<void()> call;
    const char* line;
  } cases[] = {
      {false, [&] { manager.JoinLobby("main", "bob"); }, "netman : join lobby : network device not open.\r\n"},
      {false, [&] { manager.JoinLobbyByIndex(0, "bob"); }, "netman : join lobby : network device not open.\r\n"},
      {false, [&] { manager.LeaveLobby(); }, "netman : leave lobby : network device not open.\r\n"},
      {false, [&] { manager.LeaveRoom(); }, "netman : leave room : network device not open.\r\n"},
      {true, [&] { manager.JoinLobby(nullptr, "bob"); }, "netman : join lobby : lobby name is NULL.\r\n"},
      {true, [&] { manager.JoinLobby("main", nullptr); }, "netman : join lobby : player name is NULL.\r\n"},
      {true, [&] { manager.JoinLobbyByIndex(0, "bob"); }, "netman : join lobby : invalid lobby index 0.\r\n"},
      {true, [&] { manager.LeaveLobby(); }, "netman : leave lobby : not in a lobby.\r\n"},
      {true, [&] { manager.LeaveRoom(); }, "netman : leave room : not in a room.\r\n"},
      {true, [&] { manager.GetRoomList(); }, "netman : list room : not connected to a lobby.\r\n"},
      {true, [&] { manager.JoinRoom("duel"); }, "netman : join room : not connected to a lobby.\r\n"},
      {true, [&] { manager.JoinRoomByIndex(0); }, "netman : join room : not connected to a lobby.\r\n"},
      {true, [&] { manager.HostRoom("duel", 4); }, "netman : host room : not connected to a lobby.\r\n"},
      {true, [&] { manager.UpdateRoomList(); }, "netman : update room list : not connected to a lobby.\r\n"},
      {true, [&] { manager.GetPlayerList(); }, "netman : list players : not connected to a room.\r\n"},
      {true, [&] { manager.UpdatePlayerList(); }, "netman : update player list : not connected to a room.\r\n"},
      {true, [&] { manager.WriteRoomInfo(); }, "netman : WriteRoomInfo: ERROR: only host can write roominfo.\r\n"},
  };
  for (const auto& c : cases) {
    // The status is -1 only while no device is open, so this opens once. The line printed by the
    // open is taken off, leaving only the call's own line to compare.
    if (c.open && manager.GetNetworkStatus() == -1) {
      manager.Open("");
      log.Take();
    }
    c.call();
    EXPECT_EQ(log.Take(), c.line);
  }
  // The stub lists nothing and joins nothing.
  const CDBNodePtr lobbies = manager.GetLobbyList();
  ASSERT_TRUE(lobbies);
  EXPECT_EQ(lobbies.GetChildCount(), 0u);
  manager.JoinLobby("main", "bob");
  // The device gave no lobby for the join, so the manager stays outside one.
  EXPECT_EQ(manager.GetLobbyStatus(), -1);
  // A player's own info can be written without a room, whereas the last row of the table shows
  // that the room info cannot.
  EXPECT_EQ(manager.WritePlayerInfo().GetName(), "playerinfo");
}

TEST(NetLobby, FourNameClashesAreRetriedAndTheFifthIsReported) {
  SScripted s;
  SEventSink sink(s.m_Manager);
  s.m_Manager.JoinLobby("main", "bob");
  s.m_Log.Take();
  // The first join used up the draw 3304, so the retries go on with the next numbers of the same
  // sequence.
  const char* suffixes[] = {"8221", "6851", "4039", "1509"};
  for (const char* suffix : suffixes) {
    // Puts a stray room into the list. The count of 0 checked further down shows that a retry
    // clears the rooms of the failed attempt.
    s.m_Manager.GetRoomList().GetNode()->AttachChild(CDBNodePtr(new CDBNode()));
    s.m_Manager.OnNetEvent(LOBBY_CONNECT_FAIL_NAMETAKEN, nullptr);
    EXPECT_EQ(s.m_Log.Take(),
              "netman : LOBBY_CONNECT_FAIL_NAMETAKEN - retrying with new random index suffix.\r\n"
              "netman : Joining lobby \"main\" as \"bob@" +
                  std::string(suffix) + "\".\r\n");
    // While retries remain, the clash is hidden: the error text stays "OK" and listeners hear
    // nothing.
    EXPECT_STREQ(s.m_Manager.GetLastErrorText(), "OK");
    EXPECT_EQ(s.m_Manager.GetRoomList().GetChildCount(), 0u);
  }
  EXPECT_TRUE(sink.m_aCodes.empty());
  // One login from the join and four from the retries.
  EXPECT_EQ(s.m_Device.m_aLogins.size(), 5u);

  // The fifth clash draws no new name. It sets the error text and goes to the listeners, and the
  // number of logins stays at five.
  s.m_Manager.OnNetEvent(LOBBY_CONNECT_FAIL_NAMETAKEN, nullptr);
  EXPECT_EQ(s.m_Log.Take(), "");
  EXPECT_STREQ(s.m_Manager.GetLastErrorText(), "LOBBY_CONNECT_FAIL_NAMETAKEN");
  EXPECT_EQ(sink.m_aCodes, std::vector<i32>{LOBBY_CONNECT_FAIL_NAMETAKEN});
  EXPECT_EQ(s.m_Device.m_aLogins.size(), 5u);
}

TEST(NetLobby, ANameClashReportedInsideTheJoinKeepsTheRetriedLobby) {
  // A device that answers a join at once: the first login clashes, the
  // retry inside that answer is taken. Each lobby is named after its login.
  class CHastyDevice : public CScriptedDevice {
   public:
    // Keeps the listener, which here is the manager, so that a join can report the clash before it
    // returns.
    void Open(i32, INetDeviceListener* listener) override { m_pListener = listener; }
    TSmartPtr<INetLobby> JoinLobby(const char* lobby, const char* login) override {
      (void)lobby;
      m_aLogins.push_back(login);
      TSmartPtr<INetLobby> joined(new CScriptedLobby(login));
      // Only the first login clashes. The manager joins again from inside this call, the second
      // login is then in the list, and the inner join returns its lobby without another event. The
      // outer join returns last with the lobby of the first login, which must not replace the
      // newer one.
      if (m_aLogins.size() == 1) m_pListener->OnNetEvent(LOBBY_CONNECT_FAIL_NAMETAKEN, nullptr);
      return joined;
    }
    INetDeviceListener* m_pListener = nullptr;
  } device;
  CDBManager db;
  CRecordingLog log;
  CNetManager manager(&db, nullptr, &log);
  manager.RegisterDevice(&device);
  manager.Open("inet");
  manager.JoinLobby("main", "bob");
  ASSERT_EQ(device.m_aLogins.size(), 2u);
  // Compares with the recorded login because the suffix is not fixed here: the manager has no
  // clock.
  EXPECT_EQ(manager.GetLobbyName(), device.m_aLogins[1]);
  EXPECT_EQ(manager.GetLobbyStatus(), 1);
}

TEST(NetLobby, ALoginNameTakenAtTheLobbyIsRetriedWithANewSuffix) {
  CLoopbackNetwork network;
  network.AddLobby("main");
  SNetSide first(network, 1024);
  SNetSide second(network, 1024);
  first.m_Manager.Open("lan");
  network.Pump();
  first.m_Manager.JoinLobby("main", "bob");
  // The generator is shared by both managers, and this open seeds it anew after the first one has
  // drawn 38. Opened before that join, the second manager would draw the next number, 7719, and no
  // clash would occur.
  second.m_Manager.Open("lan");  // the same clock reading: the same suffix comes again
  network.Pump();
  second.m_Manager.JoinLobby("main", "bob");
  network.Pump();
  EXPECT_EQ(first.m_Log.Take(), "netman : Opening lan... done.\r\nnetman : Joining lobby \"main\" as \"bob@38\".\r\n");
  EXPECT_EQ(second.m_Log.Take(),
            "netman : Opening lan... done.\r\n"
            "netman : Joining lobby \"main\" as \"bob@38\".\r\n"
            "netman : LOBBY_CONNECT_FAIL_NAMETAKEN - retrying with new random index suffix.\r\n"
            "netman : Joining lobby \"main\" as \"bob@7719\".\r\n");
  EXPECT_EQ(first.m_Manager.GetLobbyStatus(), 1);
  EXPECT_EQ(second.m_Manager.GetLobbyStatus(), 1);
  EXPECT_EQ(second.m_Device.GetLogin(), "bob@7719");
}

TEST(NetLobby, DisplayNamesFollowTheOrderPlayersWereFirstSeen) {
  SScripted s;
  SEventSink sink(s.m_Manager);
  s.m_Manager.JoinLobby("main", "bob");
  CScriptedRoom& room = *s.m_Device.m_spLobby->m_spRoom;
  // The entry with no player's id is an empty slot and gets no node. The part of a login from "@"
  // on is cut off, which leaves two players called "bob".
  room.m_aPlayers = {{0x2a, "bob@12"}, {kNetNoPlayer, "empty"}, {7, "bob@345"}, {9, "ann@7"}};
  // This player is not the host, so the joins found by the update are neither logged nor sent as
  // events.
  room.m_uMe = 7;
  room.m_uHost = 0x2a;
  s.m_Manager.HostRoom("any", 4);  // the scripted lobby hands out its scripted room
  s.m_Log.Take();
  sink.m_aCodes.clear();

  s.m_Manager.OnNetEvent(ROOM_PLAYERLIST_UPDATE, nullptr);
  const CDBNodePtr list = s.m_Manager.GetPlayerList();
  EXPECT_EQ(ChildNames(list), (std::vector<std::string>{"0x0000002a", "0x00000007", "0x00000009"}));
  // A repeated name is numbered in the order the players were first seen; the base name stays
  // without the number.
  EXPECT_EQ(Param(list, "name"), (std::vector<std::string>{"bob", "bob(2)", "ann"}));
  EXPECT_EQ(Param(list, "base_name"), (std::vector<std::string>{"bob", "bob", "ann"}));
  EXPECT_EQ(list.GetChild(1)->GetUI32("id", 0), 7u);
  EXPECT_EQ(s.m_Manager.GetPlayerName(), std::string("bob(2)"));
  EXPECT_EQ(s.m_Manager.GetPlayerNameById(9), "ann");
  // An id that is not in the room gives an empty name.
  EXPECT_EQ(s.m_Manager.GetPlayerNameById(8), "");
  EXPECT_EQ(s.m_Log.Take(), "");  // joins are the host's to report
  EXPECT_EQ(sink.m_aCodes, std::vector<i32>{ROOM_PLAYERLIST_UPDATE});

  room.m_aPlayers.push_back({3, "bob@6"});
  s.m_Manager.UpdatePlayerList();
  EXPECT_EQ(Param(list, "name"), (std::vector<std::string>{"bob", "bob(2)", "ann", "bob(3)"}));

  // The first bob leaves: everyone hears it and the others move up.
  room.m_aPlayers.erase(room.m_aPlayers.begin());
  // Clears the earlier codes so that the order can be checked: the leave is sent before the
  // general list update.
  sink.m_aCodes.clear();
  s.m_Manager.OnNetEvent(ROOM_PLAYERLIST_UPDATE, nullptr);
  EXPECT_EQ(s.m_Log.Take(), "netman : Player \"bob\" left.\r\n");
  EXPECT_EQ(sink.m_aCodes, (std::vector<i32>{ROOM_PLAYER_LEFT, ROOM_PLAYERLIST_UPDATE}));
  // The leave event still carries the node of the player who has gone.
  EXPECT_EQ(sink.m_aNodes, std::vector<std::string>{"0x0000002a"});
  EXPECT_EQ(Param(list, "name"), (std::vector<std::string>{"bob", "ann", "bob(2)"}));
  // The player's own display name moves up too, from "bob(2)" to "bob", because the numbers are
  // worked out again after a leave.
  EXPECT_EQ(s.m_Manager.GetPlayerName(), std::string("bob"));
}

TEST(NetLobby, HostBringsAJoiningPlayerUpToDateInOrder) {
  SNetRoomFixture f;  // host 1, client 2
  CNetManager& host = f.m_Host.m_Manager;
  CNetManager& client = f.m_Client.m_Manager;
  host.WriteRoomInfo()->SetString("map", "crypt");
  client.WritePlayerInfo()->SetString("class", "medic");
  EXPECT_FALSE(client.WriteRoomInfo());
  EXPECT_EQ(f.m_Client.m_Log.Take(), "netman : WriteRoomInfo: ERROR: only host can write roominfo.\r\n");
  // The host must have this info before the third player joins, since it is the host that passes
  // it on to the newcomer.
  client.SyncRoomState(false, true, 0);  // a player announces only its own info
  f.m_Network.Pump();
  ASSERT_EQ(f.m_Client.m_Device.GetSendLog().GetCount(), 1u);
  EXPECT_EQ(f.m_Host.m_Log.Take(), "");
  client.LockRoom();  // not the host: changes nothing
  host.LockRoom();
  // Leaves only what the joining player causes in the send log.
  f.m_Host.m_Device.ClearSendLog();

  SNetSide third(f.m_Network, 1024);
  third.m_Manager.Open("lan");
  f.m_Network.Pump();
  third.m_Manager.JoinLobby("main", "cat");
  f.m_Network.Pump();
  SEventSink sink(host);
  std::string logAtJoin;
  // Starts at a value that differs from the expected 0, so the check also fails if the join event
  // never comes.
  size_t sendsAtJoin = 99;
  // Looks at the host while the join event is being handled. The log line must already be there
  // and no packet may have gone out yet, so a listener can still act before the newcomer is
  // informed. The text is read without emptying the log.
  sink.m_fnOnEvent = [&](const SNetEvent& event) {
    if (event.m_iCode != ROOM_PLAYER_JOINED) return;
    logAtJoin = f.m_Host.m_Log.m_sText;
    sendsAtJoin = f.m_Host.m_Device.GetSendLog().GetCount();
  };
  f.m_Host.m_Log.Take();
  third.m_Log.Take();
  third.m_Manager.JoinRoom("duel");
  f.m_Network.Pump();

  const std::string joined = "netman : Player \"" + std::string(third.m_Device.GetLogin().GetCStr()) + "\" joined.\r\n";
  EXPECT_EQ(logAtJoin, joined);
  EXPECT_EQ(sendsAtJoin, 0u);
  EXPECT_EQ(sink.m_aNodes, std::vector<std::string>{"0x00000003"});
  // The newcomer gets the room info, then the host's own info, then the other player's, and the
  // lock state last.
  EXPECT_EQ(Messages(f.m_Host.m_Device, 3), (std::vector<std::string>{"rinf", "netp 1", "netp 2", "lock"}));
  EXPECT_EQ(third.m_Log.Take(), "netman : Joining room \"0000|0\".\r\nnetman : Info locked.\r\n");
  const CDBNodePtr net = CDBNodePtr(&third.m_Database).ResolveChild("net");
  EXPECT_EQ(net.ResolveChild("roominfo")->GetString("map", String()), "crypt");
  const CDBNodePtr players = net.ResolveChild("player_list");
  EXPECT_EQ(Param(players, "name"), (std::vector<std::string>{"hosty", "visitor", "cat"}));
  // "medic" was set by the client and reaches the newcomer through the host.
  EXPECT_EQ(players.GetChild(1).ResolveChild("info")->GetString("class", String()), "medic");
  EXPECT_EQ(f.m_Client.m_Log.Take(), "");  // players do not report joins
}

TEST(NetLobby, InfosThatDoNotFitInAPacketAreNotSent) {
  SNetRoomFixture f;
  CNetManager& host = f.m_Host.m_Manager;
  // More than the 4096 bytes a payload may hold, so none of the three infos can be packed.
  const std::string big(5000, 'z');
  host.WriteRoomInfo()->SetString("text", big.c_str());
  host.WritePlayerInfo()->SetString("text", big.c_str());
  // Writes to the host's copy of the client's info, which is the one the host would pass on.
  host.GetPlayerInfoNode(2)->SetString("text", big.c_str());

  SNetSide third(f.m_Network, 1024);
  third.m_Manager.Open("lan");
  f.m_Network.Pump();
  f.Enter(third, "cat", [](CNetManager& manager) { manager.JoinRoom("duel"); });
  // Each info fails on its own and the next is still tried. The 1 in the last line is not the id
  // of the client, which is 2.
  EXPECT_EQ(f.m_Host.m_Log.Take(), "netman : Player \"" + std::string(third.m_Device.GetLogin().GetCStr()) +
                                       "\" joined.\r\n"
                                       "netman : Unable to create binary package for room info.\r\n"
                                       "netman : Unable to create binary package for player info.\r\n"
                                       "netman : Unable to create binary package for player info 1.\r\n");
  // Only the lock state, here unlocked, still goes out; an info that cannot be packed does not
  // hold it back.
  EXPECT_EQ(Messages(f.m_Host.m_Device, 3), std::vector<std::string>{"unlo"});
}

TEST(NetLobby, ALeaveListenerMayRebuildTheNetNodes) {
  SScripted s;
  SEventSink sink(s.m_Manager);
  s.m_Manager.JoinLobby("main", "bob");
  CScriptedRoom& room = *s.m_Device.m_spLobby->m_spRoom;
  room.m_aPlayers = {{1, "ann@1"}, {2, "bob@2"}, {3, "cat@3"}};
  room.m_uMe = 2;
  room.m_uHost = 1;
  s.m_Manager.HostRoom("any", 4);
  // Fills the list before the callback is set, so that the second update has a player to miss.
  s.m_Manager.UpdatePlayerList();
  // A listener hearing that a player left reopens the device, which replaces
  // "player_list" while the update is still walking it.
  sink.m_fnOnEvent = [&](const SNetEvent& event) {
    // Runs inside the update, so the manager has to cope with losing the list it is comparing.
    if (event.m_iCode == ROOM_PLAYER_LEFT) s.m_Manager.Open("inet");
  };
  room.m_aPlayers.erase(room.m_aPlayers.begin());
  s.m_Manager.UpdatePlayerList();
  EXPECT_EQ(sink.m_aNodes, std::vector<std::string>{"0x00000001"});
  // Looks the node up again because the old list was replaced. It must stay empty: the interrupted
  // update may not put the remaining players into the new list.
  EXPECT_EQ(s.Net("player_list").GetChildCount(), 0u);
}

}  // namespace
