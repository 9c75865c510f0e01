/*
 * Checks the network manager's core: opening and closing devices, building and counting packets,
 * handing messages to mailboxes, and reacting to device events. A recording device shows what the
 * manager asks of a device, while pairs of managers in a loopback room show what travels between
 * them. Sends are queued and reach the other side only when the network is pumped, so the tests
 * look at the send log first and at the receiver after the pump. Expected texts rely on the log
 * being emptied with each take.
 */
#include "NetTestSupport.h"

#include "foundation/QuickRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace vost;
using namespace vost::test;

namespace {

// Two four-character codes. They follow the length in a packet's header, and together they select
// the mailbox that gets the payload.
constexpr SNetMailboxKey kChatKey{FourCC("VOST"), FourCC("CHAT")};

/// Records what the manager asks of it.
class CRecordingDevice : public CNetDevice {
 public:
  explicit CRecordingDevice(const char* name) : CNetDevice(nullptr) { SetName(String(name)); }
  void Open(i32 gameId, INetDeviceListener* listener) override {
    m_iGameId = gameId;
    m_pListener = listener;
    ++m_nOpens;
  }
  void Close() override { ++m_nCloses; }
  i32 GetState() override { return 1; }

  // Starts at a value other than the 77 that is expected, so a game id that was never passed on is
  // noticed.
  i32 m_iGameId = -1;
  INetDeviceListener* m_pListener = nullptr;
  u32 m_nOpens = 0;
  u32 m_nCloses = 0;
};

/// Keeps every message a mailbox event hands it.
struct SMessageSink {
  explicit SMessageSink(TEventHandler<SNetMessage>& source) {
    m_Listener.Bind(this, &SMessageSink::OnMessage);
    source.Connect(m_Listener);
  }
  void OnMessage(const SNetMessage& message, CContext*) {
    m_aSenders.push_back(message.m_uSender);
    const u8* bytes = static_cast<const u8*>(message.m_pData);
    // Copies the bytes out during the event, so the tests need not rely on the message's data
    // pointer later.
    m_aPayloads.emplace_back(bytes, bytes + message.m_uSize);
  }
  std::vector<u32> m_aSenders;
  std::vector<std::vector<u8>> m_aPayloads;
  TEventListener<SNetMessage> m_Listener;
};

// Compares the raw bytes, which works only as long as the structure has no padding. The values
// written out in the tests are packets, bytes and largest size, first for incoming and then for
// outgoing traffic.
bool StatsEqual(const SNetStats& a, const SNetStats& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<u8> Pattern(u32 size) {
  std::vector<u8> bytes(size);
  // The values run 3, 10, 17 and so on, cut to a byte. They repeat only after 256 bytes, so
  // swapped or shifted 1000-byte pieces would show up in a comparison.
  for (u32 i = 0; i < size; ++i) bytes[i] = static_cast<u8>(i * 7 + 3);
  return bytes;
}

/// The names of the children of `node`, each with its child and parameter
/// counts ("name:children:params"), sorted.
std::vector<std::string> Describe(const CDBNodePtr& node) {
  std::vector<std::string> out;
  for (u32 i = 0; i < node.GetChildCount(); ++i) {
    const CDBNodePtr child = node.GetChild(i);
    out.push_back(std::string(child.GetName().GetCStr()) + ":" + std::to_string(child.GetChildCount()) + ":" +
                  std::to_string(child.GetParamCount()));
  }
  // Sorting makes the result independent of the order in which the nodes were created.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(NetManager, FreshManagerIsClosedWithoutRoom) {
  CDBManager db;
  CRecordingLog log;
  CFakeClock clock;
  CNetManager manager(&db, &clock, &log);

  EXPECT_EQ(manager.GetNetworkStatus(), -1);
  EXPECT_STREQ(manager.GetNetworkName(), "");
  EXPECT_STREQ(manager.GetLastErrorText(), "OK");
  EXPECT_TRUE(StatsEqual(*manager.GetStats(), SNetStats{}));
  EXPECT_EQ(manager.GetMyPlayerId(), kNetNoPlayer);
  EXPECT_EQ(manager.GetHostPlayerId(), kNetNoPlayer);
  // Only the two id queries print a line. Asking for the status, the name, the error or the counts
  // is silent.
  EXPECT_EQ(log.Take(),
            "netman : get my playerid : not connected to a room.\r\n"
            "netman : get host playerid : not connected to a room.\r\n");
  // Closing a manager that is not open does nothing, and the two requests after it fail without a
  // line.
  manager.Close();
  EXPECT_FALSE(manager.SendPayload(0));
  EXPECT_FALSE(manager.RequestClockSync());
  EXPECT_EQ(log.Take(), "");
}

TEST(NetManager, OpenRebuildsTheNetNodesAndOpensTheNamedDevice) {
  CDBManager db;
  CRecordingLog log;
  CFakeClock clock;
  clock.m_uNow = 12345;
  const CDBNodePtr root(&db);
  CDBNodePtr platform(new CDBNode());
  platform.GetNode()->SetName("platform");
  // Must be in the database before the open, which reads it and passes it to the device as the
  // game id.
  platform->SetI32("game_uid", 77);
  root.GetNode()->AttachChild(platform);
  CNetDevice stub(nullptr);  // the platform's device: no name, never opens
  CRecordingDevice first("inet");
  CRecordingDevice inet("inet");
  CNetManager manager(&db, &clock, &log);
  manager.RegisterDevice(&stub);
  manager.RegisterDevice(&first);
  manager.RegisterDevice(&inet);  // replaces the first of that name
  manager.RegisterDevice(nullptr);

  // The empty name is looked up like any other and finds the stub, whose name is empty too.
  manager.Open("");
  EXPECT_EQ(log.Take(), "netman : Opening ... done.\r\n");
  EXPECT_EQ(manager.GetNetworkStatus(), 0);
  // The manager lends its log to the open device and takes it back on closing; the check after the
  // next open finds a null pointer.
  EXPECT_EQ(stub.GetLog(), &log);
  // Opening seeds the generator with the clock reading.
  EXPECT_EQ(QuickRand::GetSeed(), 12345u);
  const CDBNodePtr net = root.ResolveChild("net");
  const std::vector<std::string> fresh = {"lobby_list:0:0", "player_list:0:0", "playerinfo:0:0", "room_list:0:0",
                                          "roominfo:0:0"};
  // Each entry reads name, children, parameters, so the zeros show that the five nodes are there
  // and empty.
  EXPECT_EQ(Describe(net), fresh);

  // Old content goes at the next Open; a second Open closes the first device.
  net.ResolveChild("lobby_list").GetNode()->AttachChild(CDBNodePtr(new CDBNode()));
  net.ResolveChild("roominfo")->SetI32("seed", 1);
  manager.Open("inet");
  EXPECT_EQ(log.Take(), "netman : Closing ... done.\r\nnetman : Opening inet... done.\r\n");
  EXPECT_EQ(stub.GetLog(), nullptr);
  EXPECT_EQ(first.m_nOpens, 0u);
  EXPECT_EQ(inet.m_nOpens, 1u);
  EXPECT_EQ(inet.m_iGameId, 77);
  EXPECT_EQ(inet.m_pListener, &manager);
  EXPECT_STREQ(manager.GetNetworkName(), "inet");
  EXPECT_EQ(Describe(net), fresh);

  // Names compare with case; an unknown name still rebuilds the nodes.
  net.ResolveChild("room_list").GetNode()->AttachChild(CDBNodePtr(new CDBNode()));
  manager.Open("INET");
  // The old device is closed before the new name is looked up, so a failed open leaves the manager
  // closed.
  EXPECT_EQ(log.Take(), "netman : Closing inet... done.\r\nnetman : no network device named INET.\r\n");
  EXPECT_EQ(inet.m_nCloses, 1u);
  EXPECT_EQ(manager.GetNetworkStatus(), -1);
  EXPECT_EQ(Describe(net), fresh);
}

TEST(NetManager, DestructionClosesTheOpenDevice) {
  CLoopbackNetwork network;
  network.AddLobby("main");
  // Lives outside the block, so its state can be read after the manager has gone.
  CLoopbackNetDevice device(&network, "lan", 1024);
  {
    CDBManager db;
    CRecordingLog log;
    CNetManager manager(&db, nullptr, &log);
    manager.RegisterDevice(&device);
    manager.Open("lan");
    // The event is still waiting when the manager is destroyed at the end of the block.
    network.AddLobby("spare");  // queues an event for the manager
  }
  // Nothing may reach the freed manager.
  EXPECT_EQ(device.GetState(), 2);
  // Nothing was delivered, so closing the device also discarded the event that was waiting for the
  // manager.
  EXPECT_EQ(network.Pump(), 0u);
}

TEST(NetManager, PayloadOf4096IsOnePacketOf4108And4097IsDropped) {
  // The chunk size is larger than the packet, so the packet goes out in a single send.
  SNetRoomFixture f(8192);
  CNetMailbox inbox(kChatKey);
  f.m_Host.m_Manager.RegisterMailbox(&inbox);
  SMessageSink received(inbox.GetReceiveEvent());
  const std::vector<u8> payload = Pattern(4097);
  // What the joining already counted (the host's room and player infos).
  const SNetStats client = *f.m_Client.m_Manager.GetStats();
  const SNetStats host = *f.m_Host.m_Manager.GetStats();
  ASSERT_EQ(client.m_uPacketsOut, 0u);
  ASSERT_LT(host.m_uLargestOut, 4108u);

  f.m_Client.m_Manager.SendRaw(kChatKey, payload.data(), 4096);
  // A reference, so the count read after the second send is the current one.
  const auto& sends = f.m_Client.m_Device.GetSendLog();
  ASSERT_EQ(sends.GetCount(), 1u);
  EXPECT_EQ(sends[0].m_uTarget, CLoopbackNetDevice::kSendAll);
  const std::vector<u8> packet(sends[0].m_aBytes.begin(), sends[0].m_aBytes.end());
  ASSERT_EQ(packet.size(), 4108u);
  // The length comes first, lowest byte first, and includes the 12 bytes of the header: 4096 + 12
  // = 4108 = 0x100c. The two codes of the key follow as characters.
  const std::vector<u8> header = {0x0c, 0x10, 0x00, 0x00, 'V', 'O', 'S', 'T', 'C', 'H', 'A', 'T'};
  EXPECT_EQ(std::vector<u8>(packet.begin(), packet.begin() + 12), header);
  EXPECT_TRUE(std::equal(packet.begin() + 12, packet.end(), payload.begin()));
  const SNetStats out{client.m_uPacketsIn, client.m_uBytesIn, client.m_uLargestIn, 1, 4108, 4108};
  EXPECT_TRUE(StatsEqual(*f.m_Client.m_Manager.GetStats(), out));

  // One byte over the limit: the payload is neither sent nor cut short, and the counts stay as
  // they were.
  f.m_Client.m_Manager.SendRaw(kChatKey, payload.data(), 4097);
  EXPECT_EQ(sends.GetCount(), 1u);
  EXPECT_TRUE(StatsEqual(*f.m_Client.m_Manager.GetStats(), out));

  f.m_Network.Pump();
  ASSERT_EQ(received.m_aPayloads.size(), 1u);
  EXPECT_EQ(received.m_aSenders[0], f.m_Client.Id());
  EXPECT_EQ(received.m_aPayloads[0], std::vector<u8>(payload.begin(), payload.begin() + 4096));
  const SNetStats in{1, 4108, 4108, host.m_uPacketsOut, host.m_uBytesOut, host.m_uLargestOut};
  EXPECT_TRUE(StatsEqual(*f.m_Host.m_Manager.GetStats(), in));
  // A mailbox counts the payload alone, while the manager counts the whole packet: 4096 against
  // 4108.
  const SNetStats boxIn{1, 4096, 4096, 0, 0, 0};
  EXPECT_TRUE(StatsEqual(inbox.GetStats(), boxIn));
}

TEST(NetManager, PacketsAreHandedOverInPiecesOfTheChunkSize) {
  struct SCase {
    u32 chunk;
    std::vector<u32> pieces;
  };
  // 0 means no limit.
  const SCase cases[] = {{1000, {1000, 1000, 500}}, {0, {2500}}, {2500, {2500}}, {4096, {2500}}, {1, {}}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.chunk);
    SNetRoomFixture f(c.chunk);
    CNetMailbox inbox(kChatKey);
    f.m_Host.m_Manager.RegisterMailbox(&inbox);
    SMessageSink received(inbox.GetReceiveEvent());
    const std::vector<u8> payload = Pattern(2488);

    f.m_Client.m_Manager.SendRaw(kChatKey, payload.data(), 2488);
    std::vector<u32> pieces;
    for (const auto& send : f.m_Client.m_Device.GetSendLog()) pieces.push_back(send.m_aBytes.GetCount());
    if (c.chunk == 1) {
      EXPECT_EQ(pieces, std::vector<u32>(2500, 1));
    } else {
      EXPECT_EQ(pieces, c.pieces);
    }
    f.m_Network.Pump();
    // However the packet was cut, even inside its header, the receiver puts it together and hands
    // over one message.
    ASSERT_EQ(received.m_aPayloads.size(), 1u);
    EXPECT_EQ(received.m_aPayloads[0], payload);
  }
}

TEST(NetManager, MailboxesHearOthersAndEchoTheirOwn) {
  SNetRoomFixture f;
  CNetMailbox hostBox(kChatKey);
  CNetMailbox clientBox(kChatKey);
  f.m_Host.m_Manager.RegisterMailbox(&hostBox);
  f.m_Client.m_Manager.RegisterMailbox(&clientBox);
  SMessageSink hostHeard(hostBox.GetReceiveEvent());
  SMessageSink clientHeard(clientBox.GetReceiveEvent());
  SMessageSink clientEcho(clientBox.GetEchoEvent());

  // The size 3 includes the closing zero byte.
  clientBox.Send("hi", 3);
  f.m_Network.Pump();
  ASSERT_EQ(hostHeard.m_aPayloads.size(), 1u);
  EXPECT_EQ(hostHeard.m_aPayloads[0], (std::vector<u8>{'h', 'i', 0}));
  // A mailbox does not receive its own message. The sender hears it through the separate echo
  // event, with its own id.
  EXPECT_TRUE(clientHeard.m_aPayloads.empty());
  EXPECT_EQ(clientEcho.m_aSenders, std::vector<u32>{f.m_Client.Id()});
  EXPECT_TRUE(StatsEqual(clientBox.GetStats(), SNetStats{0, 0, 0, 1, 3, 3}));
  EXPECT_TRUE(StatsEqual(hostBox.GetStats(), SNetStats{1, 3, 3, 0, 0, 0}));

  // A message for no registered mailbox is dropped silently.
  f.m_Client.m_Manager.SendRaw(SNetMailboxKey{FourCC("WRLD"), FourCC("wmsg")}, "x", 1);
  f.m_Network.Pump();
  EXPECT_EQ(hostHeard.m_aPayloads.size(), 1u);
  EXPECT_EQ(f.m_Host.m_Log.Take(), "");
}

TEST(NetManager, MailboxSendWithoutRoomCountsAndEchoesOnly) {
  CDBManager db;
  CRecordingLog log;
  CNetManager manager(&db, nullptr, &log);
  CNetMailbox box(kChatKey);
  box.Send("lost", 5);  // unregistered: nothing at all
  EXPECT_TRUE(StatsEqual(box.GetStats(), SNetStats{}));

  manager.RegisterMailbox(&box);
  SMessageSink echo(box.GetEchoEvent());
  box.Send("lost", 5);
  EXPECT_TRUE(StatsEqual(box.GetStats(), SNetStats{0, 0, 0, 1, 5, 5}));
  // The echo needs a sender id, so the manager is asked for its own. Without a room it prints its
  // line and gives the value for no player.
  EXPECT_EQ(echo.m_aSenders, std::vector<u32>{kNetNoPlayer});
  EXPECT_EQ(log.Take(), "netman : get my playerid : not connected to a room.\r\n");
  // The mailbox counted its message, but no packet was built, so the manager's counts stay at
  // zero.
  EXPECT_TRUE(StatsEqual(*manager.GetStats(), SNetStats{}));
}

TEST(NetManager, RegisteringMailboxesTwiceAndUnderTakenKeys) {
  CDBManager db;
  CRecordingLog log;
  CNetManager manager(&db, nullptr, &log);
  // Held by pointer so that it can be destroyed in the middle of the test.
  auto first = std::make_unique<CNetMailbox>(kChatKey);
  manager.RegisterMailbox(first.get());
  manager.RegisterMailbox(first.get());
  // The numbers are the two codes of the key as decimal values with the first character in the
  // lowest byte: "VOST" is 0x54534f56, which is 1414745942.
  EXPECT_EQ(log.Take(), "netman : RegisterMailbox: Mailbox 1414745942 1413564483 already registered!\r\n");

  CNetMailbox second(kChatKey);
  // A different mailbox under a taken key replaces the old one, which loses its manager. The line
  // says "MailboxID", unlike the one for registering the same mailbox twice.
  manager.RegisterMailbox(&second);
  EXPECT_EQ(log.Take(), "netman : RegisterMailbox: MailboxID 1414745942 1413564483 already registered!\r\n");
  EXPECT_EQ(first->GetManager(), nullptr);
  first.reset();  // leaves the key to the newer mailbox
  ASSERT_EQ(manager.GetMailboxTable().GetCount(), 1u);
  // Destroying the replaced mailbox must not remove the entry, because the key now belongs to the
  // second one.
  EXPECT_EQ(manager.GetMailboxTable().Find(kChatKey, nullptr), &second);

  // A mailbox that leaves frees its key: the next takes it without a word.
  second.Unregister();
  EXPECT_EQ(second.GetManager(), nullptr);
  EXPECT_EQ(manager.GetMailboxTable().GetCount(), 0u);
  CNetMailbox third(kChatKey);
  manager.RegisterMailbox(&third);
  // Takes the key back from the third mailbox, so one line is expected.
  manager.RegisterMailbox(&second);
  EXPECT_EQ(log.Take(), "netman : RegisterMailbox: MailboxID 1414745942 1413564483 already registered!\r\n")
      << "only the retaking mailbox complains, not a stale manager pointer";
}

TEST(NetManager, MailboxOutlivingItsManagerIsUnregistered) {
  CNetMailbox box(kChatKey);
  {
    // The manager is created inside the block and ends before the mailbox, so it has to clear the
    // mailbox's pointer to it. A pointer left behind would make the send below reach a destroyed
    // object.
    CDBManager db;
    CNetManager manager(&db, nullptr, nullptr);
    manager.RegisterMailbox(&box);
    EXPECT_EQ(box.GetManager(), &manager);
  }
  EXPECT_EQ(box.GetManager(), nullptr);
  box.Send("x", 1);  // touches no manager
}

TEST(NetManager, KeyToTextWritesCharactersOrHex) {
  const struct {
    SNetMailboxKey key;
    const char* text;
  } cases[] = {
      {kChatKey, "VOST:CHAT:"},
      {{FourCC("netm"), FourCC("rinf")}, "netm:rinf:"},
      {{FourCC("ab1c"), FourCC("WRLD")}, "63316261:WRLD:"},
      {{kNetTagPlayerInfo, 0x31}, "netp:00000031:"},  // a player id with a digit byte
      {{kNetTagPlayerInfo, 0x2a}, "netp:*"},          // one without: its zero bytes end the text
  };
  for (const auto& c : cases) EXPECT_STREQ(CNetManager::KeyToText(c.key), c.text);
}

TEST(NetManager, DeviceEventsSetTheStatusReactAndReachListeners) {
  struct SEventSink {
    void OnEvent(const SNetEvent& event, CContext*) { m_aEvents.push_back(event); }
    std::vector<SNetEvent> m_aEvents;
  } sink;
  CDBManager db;
  CNetManager manager(&db, nullptr, nullptr);
  TEventListener<SNetEvent> listener;
  listener.Bind(&sink, &SEventSink::OnEvent);
  manager.GetNetEvent().Connect(listener);
  // No device has this name, but the open still creates the nodes, which is enough to test the
  // reaction to events.
  manager.Open("none");
  const CDBNodePtr net = CDBNodePtr(&db).ResolveChild("net");
  // This and the attached player give the kick something to clear.
  net.ResolveChild("roominfo")->SetI32("mode", 2);
  net.ResolveChild("player_list").GetNode()->AttachChild(CDBNodePtr(new CDBNode()));

  int data = 0;
  // A kick sets the error text, empties the room info and the player list, and passes the event on
  // with the data pointer unchanged.
  manager.OnNetEvent(ROOM_DISCONNECT_KICKED, &data);
  EXPECT_STREQ(manager.GetLastErrorText(), "ROOM_DISCONNECT_KICKED");
  EXPECT_EQ(net.ResolveChild("roominfo").GetParamCount(), 0u);
  EXPECT_EQ(net.ResolveChild("player_list").GetChildCount(), 0u);
  ASSERT_EQ(sink.m_aEvents.size(), 1u);
  EXPECT_EQ(sink.m_aEvents[0].m_iCode, ROOM_DISCONNECT_KICKED);
  EXPECT_EQ(sink.m_aEvents[0].m_pData, &data);

  // A code without a known text still reaches the listeners, as the final count of three shows.
  manager.OnNetEvent(static_cast<i32>(0x80990000u), nullptr);
  EXPECT_STREQ(manager.GetLastErrorText(), "Unknown");
  // A successful join resets the error text.
  manager.OnNetEvent(ROOM_JOIN, nullptr);
  EXPECT_STREQ(manager.GetLastErrorText(), "OK");
  EXPECT_EQ(sink.m_aEvents.size(), 3u);
}

}  // namespace
