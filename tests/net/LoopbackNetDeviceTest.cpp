/*
 * Checks how a byte stream is cut into packets and how devices on one in-memory network meet in
 * lobbies and rooms and exchange bytes. Requests return at once and take effect in
 * CLoopbackNetwork::Pump, which also calls the listeners, so most steps are a request, a Pump and
 * a look at what SListener recorded. Bytes sent to a room pass through the receiving device, which
 * joins the pieces of each sender into whole packets. The last two tests close and reopen a device
 * from inside its own callback, where whatever was queued or half received must be dropped.
 */
#include "net/LoopbackNetDevice.h"
#include "net/NetEvents.h"
#include "net/NetPacketAssembler.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace vost;

namespace {

// Writes each word with its low byte first, whatever the host's byte order: 12 becomes 0C 00 00
// 00.
std::vector<u8> Words(std::initializer_list<u32> words) {
  std::vector<u8> bytes;
  for (const u32 w : words) {
    for (u32 shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<u8>(w >> shift));
  }
  return bytes;
}

// Records what a device reports so that it can be compared after Pump returns. Packet bytes are
// copied, so the record does not depend on the pointer after the callback.
struct SListener : INetDeviceListener {
  void OnNetEvent(i32 code, void*) override { m_aEvents.push_back(code); }
  void OnNetPacket(u32 sender, const void* packet, u32 length) override {
    m_aSenders.push_back(sender);
    m_aPackets.emplace_back(static_cast<const u8*>(packet), static_cast<const u8*>(packet) + length);
  }
  // Empties the event list, so the next check sees just what came since. Packets and senders keep
  // accumulating.
  std::vector<i32> Take() { return std::exchange(m_aEvents, {}); }

  std::vector<i32> m_aEvents;
  std::vector<u32> m_aSenders;
  std::vector<std::vector<u8>> m_aPackets;
};

TEST(NetPacketAssembler, CutsAStreamIntoPacketsWhateverThePieces) {
  // The first word of a packet is its whole length in bytes, itself included: four words make 16,
  // three make 12.
  std::vector<u8> first = Words({16, FourCC("netm"), FourCC("clrq"), 250});
  std::vector<u8> second = Words({12, FourCC("netm"), FourCC("keal")});
  std::vector<u8> stream = first;
  stream.insert(stream.end(), second.begin(), second.end());

  // The 28 bytes arrive in different cuts. Pieces of 1 split even the length word, 13 ends inside
  // the first packet and lets the next piece span both, and the full size brings two packets in
  // one call.
  for (const size_t piece : {size_t(1), size_t(5), size_t(13), stream.size()}) {
    SCOPED_TRACE(piece);
    CNetPacketAssembler assembler;
    std::vector<std::vector<u8>> packets;
    for (size_t at = 0; at < stream.size(); at += piece) {
      // The last piece may be shorter: 28 bytes in pieces of 13 are 13, 13 and 2.
      const u32 n = static_cast<u32>(std::min(piece, stream.size() - at));
      EXPECT_TRUE(
          assembler.Feed(stream.data() + at, n, [&](const u8* p, u32 length) { packets.emplace_back(p, p + length); }));
    }
    EXPECT_EQ(packets, (std::vector<std::vector<u8>>{first, second}));
    EXPECT_EQ(assembler.GetPending(), 0u);
  }
}

TEST(NetPacketAssembler, DropsAStreamWhoseLengthWordCannotBeAPacket) {
  // 0 and 11 are below the 12 bytes of the smallest packet used here, and 4109 is over the upper
  // limit.
  for (const u32 length : {0u, 11u, 4109u}) {
    SCOPED_TRACE(length);
    CNetPacketAssembler assembler;
    u32 delivered = 0;
    auto count = [&](const u8*, u32) { ++delivered; };
    const std::vector<u8> bad = Words({length, 1, 2, 3});
    EXPECT_FALSE(assembler.Feed(bad.data(), static_cast<u32>(bad.size()), count));
    EXPECT_EQ(assembler.GetPending(), 0u);
    // The whole bad piece was thrown away, including the words after its length, so the next Feed
    // has to begin at a length word. The count of 1 below is this packet alone.
    const std::vector<u8> good = Words({12, 1, 2});
    EXPECT_TRUE(assembler.Feed(good.data(), static_cast<u32>(good.size()), count));
    EXPECT_EQ(delivered, 1u);
  }
}

TEST(LoopbackNetDevice, ConnectsLobbiesRoomsAndBytesBetweenDevices) {
  // Declared before the devices, which hold its address, and so destroyed after them.
  CLoopbackNetwork network;
  network.AddLobby("main");
  CLoopbackNetDevice a(&network, "lan", 5);
  CLoopbackNetDevice b(&network, "lan", 5);
  CLoopbackNetDevice c(&network, "lan", 5);
  SListener la, lb, lc;
  a.Open(0, &la);
  b.Open(0, &lb);
  c.Open(0, &lc);
  EXPECT_EQ(a.GetState(), 0);
  EXPECT_FALSE(a.JoinLobby("main", "ann"));  // not open yet
  network.Pump();
  EXPECT_EQ(a.GetState(), 1);
  EXPECT_EQ(la.Take(), (std::vector<i32>{NET_CONNECT, NET_LOBBYLIST_UPDATE}));
  lb.Take();
  lc.Take();
  ASSERT_EQ(a.GetLobbyCount(), 1);
  EXPECT_EQ(a.GetLobbyName(0), "main");
  EXPECT_FALSE(a.JoinLobby("elsewhere", "ann"));

  // The lobby object comes back before the join is decided: status 0 means pending, 1 joined and 2
  // refused. The caller learns the outcome from the status or the event after the next Pump.
  TSmartPtr<INetLobby> lobbyA = a.JoinLobby("main", "ann@1");
  EXPECT_EQ(lobbyA->GetStatus(), 0);
  network.Pump();
  EXPECT_EQ(lobbyA->GetStatus(), 1);
  EXPECT_EQ(la.Take(), (std::vector<i32>{LOBBY_CONNECT, LOBBY_ROOMLIST_UPDATE}));
  // The name is already used by a, so b gets an object whose status turns to 2. Another attempt
  // needs a new JoinLobby call.
  TSmartPtr<INetLobby> lobbyB = b.JoinLobby("main", "ann@1");
  network.Pump();
  EXPECT_EQ(lb.Take(), std::vector<i32>{LOBBY_CONNECT_FAIL_NAMETAKEN});
  EXPECT_EQ(lobbyB->GetStatus(), 2);
  lobbyB = b.JoinLobby("main", "bob@2");
  network.Pump();
  EXPECT_EQ(lobbyB->GetStatus(), 1);
  lb.Take();

  TSmartPtr<INetRoom> roomA = lobbyA->CreateRoom("duel|0", 2);
  network.Pump();
  // The creator is told of its room, then of the players in it, then of the lobby's changed list.
  // Another lobby member hears just the last of these.
  EXPECT_EQ(la.Take(), (std::vector<i32>{ROOM_CREATE, ROOM_PLAYERLIST_UPDATE, LOBBY_ROOMLIST_UPDATE}));
  EXPECT_EQ(lb.Take(), std::vector<i32>{LOBBY_ROOMLIST_UPDATE});
  ASSERT_EQ(lobbyB->GetRoomCount(), 1);
  EXPECT_EQ(lobbyB->GetRoomName(0), "duel|0");
  EXPECT_EQ(lobbyB->GetRoomPlayerCount(0), 1);
  EXPECT_EQ(lobbyB->GetRoomMaxPlayers(0), 2);
  // A refused creation still returns an object, so success shows in IsValid and not in the
  // pointer. The unchanged room list raises no LOBBY_ROOMLIST_UPDATE.
  TSmartPtr<INetRoom> roomB = lobbyB->CreateRoom("duel|0", 2);
  network.Pump();
  EXPECT_EQ(lb.Take(), std::vector<i32>{ROOM_CREATE_FAIL_NAMETAKEN});
  EXPECT_FALSE(roomB->IsValid());

  roomB = lobbyB->JoinRoom(0);
  network.Pump();
  EXPECT_EQ(lb.Take(), (std::vector<i32>{ROOM_JOIN, ROOM_PLAYERLIST_UPDATE, LOBBY_ROOMLIST_UPDATE}));
  EXPECT_EQ(roomB->GetStatus(), 1);
  ASSERT_EQ(roomB->GetPlayerCount(), 2);
  // Players are listed in order of joining, so the host a is at index 0 and b at 1.
  EXPECT_EQ(roomB->GetPlayerId(1), b.GetPlayerId());
  EXPECT_EQ(roomB->GetPlayerName(0), "ann@1");
  EXPECT_EQ(roomB->GetHostPlayerId(), a.GetPlayerId());
  EXPECT_EQ(roomB->GetMyPlayerId(), b.GetPlayerId());

  TSmartPtr<INetLobby> lobbyC = c.JoinLobby("main", "cat@3");
  network.Pump();
  TSmartPtr<INetRoom> roomC = lobbyC->JoinRoom(0);
  network.Pump();
  // The lobby events from c's own join were not taken, so just the last event is compared. The
  // room holds 2 of 2 players, a and b.
  EXPECT_EQ(lc.Take().back(), ROOM_JOIN_FAIL_FULL);
  EXPECT_EQ(roomC->GetStatus(), 2);

  // Bytes go to the others in the room, in pieces, and come out as packets.
  const std::vector<u8> packet = Words({12, FourCC("VOST"), FourCC("CHAT")});
  // The cut falls one byte into the second word. The receiver joins 5 + 7 bytes into one packet
  // and reports one sender, while the send log counts the two calls.
  roomB->SendToAll(packet.data(), 5);
  roomB->SendToAll(packet.data() + 5, 7);
  network.Pump();
  EXPECT_EQ(la.m_aPackets, std::vector<std::vector<u8>>{packet});
  EXPECT_EQ(la.m_aSenders, std::vector<u32>{b.GetPlayerId()});
  EXPECT_TRUE(lb.m_aPackets.empty());
  EXPECT_TRUE(lc.m_aPackets.empty());
  EXPECT_EQ(b.GetSendLog().GetCount(), 2u);

  // The host letting go of its room closes it for the others.
  la.Take();
  lb.Take();
  // Releasing the last reference is how the host leaves. The host gets no disconnect event itself,
  // just the list update.
  roomA.Reset();
  network.Pump();
  EXPECT_EQ(lb.Take(), (std::vector<i32>{ROOM_DISCONNECT_CLOSED, LOBBY_ROOMLIST_UPDATE}));
  EXPECT_EQ(la.Take(), std::vector<i32>{LOBBY_ROOMLIST_UPDATE});
  EXPECT_FALSE(roomB->IsValid());
  EXPECT_EQ(lobbyB->GetRoomCount(), 0);

  // A closed device hears nothing more.
  b.Close();
  network.AddLobby("spare");
  network.Pump();
  EXPECT_TRUE(lb.m_aEvents.empty());
  EXPECT_EQ(la.Take(), std::vector<i32>{NET_LOBBYLIST_UPDATE});
}

}  // namespace

TEST(LoopbackNetDevice, AListenerThatReopensHearsNothingQueuedBeforeIt) {
  CLoopbackNetwork network;
  network.AddLobby("main");
  CLoopbackNetDevice a(&network, "lan", 0);
  CLoopbackNetDevice b(&network, "lan", 0);
  SListener la;
  // Reopens on the first lobby list update, as a manager's Open does.
  struct SReopener : SListener {
    void OnNetEvent(i32 code, void* data) override {
      SListener::OnNetEvent(code, data);
      // Opening again queues another lobby list update, so without the flag each reopening would
      // lead to the next.
      if (code == NET_LOBBYLIST_UPDATE && !m_bReopened) {
        m_bReopened = true;
        m_pDevice->Close();
        m_pDevice->Open(0, this);
      }
    }
    CLoopbackNetDevice* m_pDevice = nullptr;
    bool m_bReopened = false;
  } lb;
  lb.m_pDevice = &b;
  a.Open(0, &la);
  b.Open(0, &lb);
  network.Pump();
  TSmartPtr<INetLobby> lobbyA = a.JoinLobby("main", "ann");
  TSmartPtr<INetLobby> lobbyB = b.JoinLobby("main", "bob");
  network.Pump();
  TSmartPtr<INetRoom> roomA = lobbyA->CreateRoom("duel|0", 2);
  network.Pump();
  TSmartPtr<INetRoom> roomB = lobbyB->JoinRoom(0);
  network.Pump();
  lb.Take();
  // The first Pump has already used up the flag. Clearing it arms one more reopening for the queue
  // built below.
  lb.m_bReopened = false;

  // b's inbox: a lobby list update, then a packet and an event of the room
  // it is about to lose.
  network.AddLobby("spare");
  const std::vector<u8> packet = Words({12, FourCC("VOST"), FourCC("CHAT")});
  roomA->SendToAll(packet.data(), static_cast<u32>(packet.size()));
  roomA.Reset();
  network.Pump();
  EXPECT_TRUE(lb.m_aPackets.empty());
  // The first update triggers the reopening, which discards the packet and the room's closing
  // event behind it. The other two events come from the new Open and arrive within the same Pump.
  EXPECT_EQ(lb.Take(), (std::vector<i32>{NET_LOBBYLIST_UPDATE, NET_CONNECT, NET_LOBBYLIST_UPDATE}));
}

TEST(LoopbackNetDevice, AReopenedDeviceStartsEverySendersStreamAfresh) {
  CLoopbackNetwork network;
  CLoopbackNetDevice device(&network, "lan", 0);
  // Reopens on the first packet, in the middle of a piece that goes on with
  // half of another packet.
  struct SReopener : SListener {
    void OnNetPacket(u32 sender, const void* packet, u32 length) override {
      SListener::OnNetPacket(sender, packet, length);
      // Reopens for the first packet alone, so the later one is recorded without another restart.
      if (m_aPackets.size() == 1) {
        m_pDevice->Close();
        m_pDevice->Open(0, this);
      }
    }
    CLoopbackNetDevice* m_pDevice = nullptr;
  } listener;
  listener.m_pDevice = &device;
  device.Open(0, &listener);
  network.Pump();

  const std::vector<u8> first = Words({12, FourCC("VOST"), FourCC("CHAT")});
  std::vector<u8> piece = first;
  // These are 12 bytes of a packet that claims 16, so the assembler would wait for 4 more.
  const std::vector<u8> cut = Words({16, FourCC("netm"), FourCC("clrq")});
  piece.insert(piece.end(), cut.begin(), cut.end());
  // Hands bytes to the device as if sender 7 had sent them, with no lobby or room involved.
  device.Receive(7, piece.data(), static_cast<u32>(piece.size()));
  network.Pump();
  const std::vector<u8> fresh = Words({12, FourCC("netm"), FourCC("keal")});
  // The same sender is used on purpose. Had the 12 old bytes survived, the first 4 of these would
  // complete the 16-byte packet, and the following word would be read as a length.
  device.Receive(7, fresh.data(), static_cast<u32>(fresh.size()));
  network.Pump();
  EXPECT_EQ(listener.m_aPackets, (std::vector<std::vector<u8>>{first, fresh}));
}
