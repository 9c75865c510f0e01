/*
 * Exercises the network manager's message handling between a host and one or more clients over a
 * loopback network that delivers queued sends only when pumped. Each test sets the fake timers,
 * sends a message through a manager or as raw words, pumps, and then checks the text logged, the
 * bytes sent and the nodes stored in each side's database. Log text is taken after each step, so a
 * leftover line would show up in the next comparison. The cases cover clock synchronisation, who
 * may send what, the info lock, package reading and test payloads.
 */
#include "NetTestSupport.h"

#include "database/DBNodeKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

using namespace vost;
using namespace vost::test;

namespace {

// The array reference takes exactly four characters plus the terminator, so an id of the wrong
// length does not compile.
SNetMailboxKey Netm(const char (&id)[5]) { return SNetMailboxKey{kNetTagManager, FourCC(id)}; }

// Lays out each word with its lowest byte first, whatever the byte order of the machine running
// the test: 250 becomes FA 00 00 00. Expected messages and raw payloads are both built this way.
std::vector<u8> Words(std::initializer_list<u32> words) {
  std::vector<u8> bytes;
  for (const u32 w : words) {
    for (u32 shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<u8>(w >> shift));
  }
  return bytes;
}

// Copies into a std::vector so that a logged send can be compared with Words directly and printed
// by gtest on a mismatch.
std::vector<u8> Bytes(const TArray<u8>& bytes) { return std::vector<u8>(bytes.begin(), bytes.end()); }

// The first argument is taken by value, so the caller's header bytes are not changed when the body
// is appended.
std::vector<u8> Cat(std::vector<u8> a, const std::vector<u8>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// A player info as a game would fill it: a parameter and a child.
CDBNodePtr MedicInfo() {
  CDBNodePtr info(new CDBNode());
  info.GetNode()->SetName("playerinfo");
  info->SetString("class", "medic");
  CDBNodePtr gear(new CDBNode());
  gear.GetNode()->SetName("gear");
  gear->SetI32("level", 3);
  // The child makes a package carry nested data, so a reader that took only the top node's
  // parameters would fail the checks on "gear".
  info.GetNode()->AttachChild(gear);
  return info;
}

CDBNodePtr NetChild(SNetSide& side, const char* name) {
  return CDBNodePtr(&side.m_Database).ResolveChild("net").ResolveChild(name);
}

// Players are stored under their id as eight hex digits, so id 2 is looked up as "0x00000002".
// That takes ten characters and a terminator, which fits the buffer of 16.
CDBNodePtr InfoOf(SNetSide& side, u32 id) {
  char name[16];
  SNPrintf(name, sizeof name, "0x%08x", id);
  return NetChild(side, "player_list").ResolveChild(name).ResolveChild("info");
}

// The request carries the client's request timer, 250, and the reply repeats that stamp before the
// host's room clock. Nothing moves the timer in between, so the roundtrip is 0 ms, and the first
// reply sets the client's clock to the full 7000.
TEST(NetMessages, HostAnswersAClockRequestWithA20ByteCloc) {
  SNetRoomFixture f;
  f.m_Host.RoomClock()->SetElapsedMs(7000);
  f.m_Client.RequestTimer()->SetElapsedMs(250);
  ASSERT_TRUE(f.m_Client.m_Manager.RequestClockSync());
  EXPECT_FALSE(f.m_Host.m_Manager.RequestClockSync());  // the host keeps the clock

  // The send is logged as soon as it is made; the host sees it only at the pump below.
  const auto& asked = f.m_Client.m_Device.GetSendLog();
  ASSERT_EQ(asked.GetCount(), 1u);
  EXPECT_EQ(asked[0].m_uTarget, CLoopbackNetDevice::kSendHost);
  // The first word is the length of the whole message including itself: four words make 16 bytes,
  // and the reply's extra word makes 20.
  EXPECT_EQ(Bytes(asked[0].m_aBytes), Words({16, FourCC("netm"), FourCC("clrq"), 250}));

  f.m_Network.Pump();
  const auto& answered = f.m_Host.m_Device.GetSendLog();
  ASSERT_EQ(answered.GetCount(), 1u);
  EXPECT_EQ(answered[0].m_uTarget, CLoopbackNetDevice::kSendPlayer);
  EXPECT_EQ(answered[0].m_uPlayer, f.m_Client.Id());
  EXPECT_EQ(Bytes(answered[0].m_aBytes), Words({20, FourCC("netm"), FourCC("cloc"), 250, 7000}));
  EXPECT_EQ(f.m_Client.m_Log.Take(), "netman : clock : Clock=7.00 | Roundtrip 0ms.\r\n");
  EXPECT_EQ(f.m_Client.RoomClock()->GetElapsedMs(), 7000u);
}

// The nth reply replaces one nth of the client's room clock with the host's time plus half the
// roundtrip. Early replies therefore move the clock a lot and later ones only refine it.
TEST(NetMessages, EachClockReplyWeighsOneNthOfTheRoomClock) {
  SNetRoomFixture f;
  // Two completed exchanges make the reply under test the third, which gives it the weight of one
  // third.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(f.m_Client.m_Manager.RequestClockSync());
    f.m_Network.Pump();
  }
  f.m_Client.m_Log.Take();
  // Third reply: room clock 1000, host clock 4000, request-to-reply 100 ms.
  f.m_Client.RequestTimer()->SetElapsedMs(500);
  ASSERT_TRUE(f.m_Client.m_Manager.RequestClockSync());
  // The request already left with stamp 500, so a timer reading 600 when the reply arrives gives a
  // roundtrip of 100 ms, and half of it, 50, is added to the host's 4000.
  f.m_Client.RequestTimer()->SetElapsedMs(600);
  f.m_Client.RoomClock()->SetElapsedMs(1000);
  f.m_Host.RoomClock()->SetElapsedMs(4000);
  f.m_Network.Pump();
  // In whole numbers: 1000 / 3 is 333, which leaves 667; 4050 / 3 is 1350; together they give
  // 2017.
  EXPECT_EQ(f.m_Client.RoomClock()->GetElapsedMs(), 2017u);  // 1000 - 333 + (4000 + 50) / 3
  EXPECT_EQ(f.m_Client.m_Log.Take(), "netman : clock : Clock=2.02 | Roundtrip 100ms.\r\n");
}

// A reply is applied only if its stamp belongs to a request still waiting. The three parts send a
// reply with no request open, one with the wrong stamp, and one whose stamp lies ahead of the
// timer.
TEST(NetMessages, ClockRepliesThatMatchNoOpenRequestAreNotApplied) {
  SNetRoomFixture f;
  CNetManager& host = f.m_Host.m_Manager;
  // No request has been made yet, so even stamp 0, which equals a fresh timer, must not count as a
  // match.
  host.SendRaw(Netm("cloc"), Words({0, 9000}).data(), 8);
  f.m_Network.Pump();
  EXPECT_EQ(f.m_Client.m_Log.Take(), "netman : Mismatch clock msg from host.\r\n");

  // A reply to another stamp arrives first; the real one is taken.
  f.m_Client.RequestTimer()->SetElapsedMs(10);
  ASSERT_TRUE(f.m_Client.m_Manager.RequestClockSync());
  // Stamp 11 does not match the open request's 10. It is skipped without closing that request, so
  // the host's real answer, delivered later in the same pump, is still applied.
  host.SendRaw(Netm("cloc"), Words({11, 9000}).data(), 8);
  f.m_Network.Pump();
  EXPECT_EQ(f.m_Client.m_Log.Take(),
            "netman : Ignoring mismatch clock msg from host. (Due to reset?)\r\n"
            "netman : clock : Clock=0.00 | Roundtrip 0ms.\r\n");

  // A reply stamped later than the request timer reads.
  f.m_Client.RequestTimer()->SetElapsedMs(500);
  // The request leaves with stamp 500 and the timer is then turned back to 400, so the reply would
  // have a roundtrip of -100 ms. The room clock must keep its 123.
  ASSERT_TRUE(f.m_Client.m_Manager.RequestClockSync());
  f.m_Client.RequestTimer()->SetElapsedMs(400);
  f.m_Client.RoomClock()->SetElapsedMs(123);
  f.m_Network.Pump();
  EXPECT_EQ(f.m_Client.m_Log.Take(), "netman : Temporal disorder, RUN!! Clock synch recieved from the future.\r\n");
  EXPECT_EQ(f.m_Client.RoomClock()->GetElapsedMs(), 123u);
}

TEST(NetMessages, ClockOffsetsShiftTheRoomClockOrResetIt) {
  // The request timer starts at 33 to tell a clamp from a reset. An offset of -150 takes 50 to
  // -100, which only clamps the room clock to 0, while -151 reaches -101 and zeroes both timers. A
  // clock of 0x80000000 is reset even by a small offset.
  const struct {
    u32 clock;
    i32 offset;
    u32 after;
    u32 requestTimer;
    const char* line;
  } cases[] = {
      {50, 25, 75, 33, "netman : clock : Offset clock by 25ms\r\n"},
      {50, -150, 0, 33, "netman : clock : Offset clock by -150ms\r\n"},
      {50, -151, 0, 0, "netman : Problematic time offset (2) - resynching.\r\n"},
      {0x80000000u, 5, 0, 0, "netman : Problematic time offset (1) - resynching.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    SNetRoomFixture f;
    f.m_Client.RoomClock()->SetElapsedMs(c.clock);
    f.m_Client.RequestTimer()->SetElapsedMs(33);
    // A negative offset travels as its two's complement word, which the receiver reads back as
    // signed.
    f.m_Host.m_Manager.SendRaw(Netm("clof"), Words({static_cast<u32>(c.offset)}).data(), 4);
    f.m_Network.Pump();
    EXPECT_EQ(f.m_Client.m_Log.Take(), c.line);
    EXPECT_EQ(f.m_Client.RoomClock()->GetElapsedMs(), c.after);
    EXPECT_EQ(f.m_Client.RequestTimer()->GetElapsedMs(), c.requestTimer);
  }
}

// After a reset the answer to an earlier request finds nothing open and is reported as a mismatch.
// Applying it would bring back a stamp taken before the reset.
TEST(NetMessages, ClockResetForgetsTheOpenRequests) {
  SNetRoomFixture f;
  ASSERT_TRUE(f.m_Client.m_Manager.RequestClockSync());
  const float five = 5.0f;
  u32 bits;
  // The reset message carries a float, so its bit pattern is copied into a word; a cast would send
  // the integer 5 instead.
  std::memcpy(&bits, &five, 4);
  // Arrives before the host's answer to the request.
  f.m_Host.m_Manager.SendRaw(Netm("clrs"), Words({bits}).data(), 4);
  f.m_Network.Pump();
  EXPECT_EQ(f.m_Client.m_Log.Take(), "netman : Mismatch clock msg from host.\r\n");
}

// Messages that only a host may send are refused when they reach the host from a client, each with
// its own log line, while "keal" passes silently. The last part proves that the refused "lock" had
// no effect.
TEST(NetMessages, HostTurnsAwayTheHostsOwnMessages) {
  SNetRoomFixture f;
  const struct {
    u32 id;
    const char* line;
  } cases[] = {
      {FourCC("lock"), "netman : Rogue \"netm\"-msg from 0x00000002.\r\n"},
      {FourCC("rinf"), "netman : Rogue \"netm\"-msg from 0x00000002.\r\n"},
      {FourCC("cloc"), "netman : Rogue set clock msg from 0x00000002.\r\n"},
      {FourCC("clof"), "netman : Rogue set clock offset msg from 0x00000002.\r\n"},
      {FourCC("clrs"), "netman : Rogue set clock reset msg from 0x00000002.\r\n"},
      {FourCC("keal"), ""},
  };
  // The expected log lines spell out the id 2, so a different numbering should fail here first.
  ASSERT_EQ(f.m_Client.Id(), 2u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    f.m_Client.m_Manager.SendRaw(SNetMailboxKey{kNetTagManager, c.id}, Words({1, 2}).data(), 8);
    f.m_Network.Pump();
    EXPECT_EQ(f.m_Host.m_Log.Take(), c.line);
  }
  // Still unlocked: the client's own info is taken.
  const std::vector<u8> info = Package(f.m_Client.m_Database, MedicInfo());
  // The second word of the key is the id of the player the info is about, here the sender's own.
  f.m_Client.m_Manager.SendRaw(SNetMailboxKey{kNetTagPlayerInfo, 2}, info.data(), static_cast<u32>(info.size()));
  f.m_Network.Pump();
  EXPECT_EQ(InfoOf(f.m_Host, 2)->GetString("class", String()), "medic");
}

TEST(NetMessages, PlayersTakeManagerMessagesOnlyFromTheHost) {
  SNetRoomFixture f;
  // Declared after the fixture, so it is destroyed before the network it is attached to.
  SNetSide third(f.m_Network, 1024);
  third.m_Manager.Open("lan");
  f.m_Network.Pump();
  f.Enter(third, "third", [](CNetManager& manager) { manager.JoinRoom("duel"); });
  // Drops whatever the third player's arrival logged, so that only the rogue message is compared
  // below.
  f.m_Client.m_Log.Take();
  f.m_Host.m_Log.Take();

  const std::vector<u8> info = Package(third.m_Database, MedicInfo());
  third.m_Manager.SendRaw(Netm("rinf"), info.data(), static_cast<u32>(info.size()));
  f.m_Network.Pump();
  EXPECT_EQ(f.m_Client.m_Log.Take(), "netman : Rogue 'netm:rinf:' msg from 0x00000003. (host=0x00000001)\r\n");
  // The refused package must leave no trace in the client's room info.
  EXPECT_EQ(NetChild(f.m_Client, "roominfo").GetParamCount(), 0u);
  EXPECT_EQ(f.m_Host.m_Log.Take(), "netman : Rogue \"netm\"-msg from 0x00000003.\r\n");

  // The host's requests are no host's business either way.
  f.m_Host.m_Manager.SendRaw(Netm("clrq"), Words({0}).data(), 4);
  f.m_Host.m_Manager.SendRaw(Netm("zzzz"), nullptr, 0);
  // Two bytes are sent where the offset needs four, so the message must be rejected by length
  // before its value is read.
  f.m_Host.m_Manager.SendRaw(Netm("clof"), Words({0}).data(), 2);
  f.m_Network.Pump();
  EXPECT_EQ(f.m_Client.m_Log.Take(),
            "netman : Rogue clock request msg from 0x00000001.\r\n"
            "netman : Unknown \"netm\"-msg (0x7a7a7a7a) from 0x00000001.\r\n"
            "netman : Short 'netm:clof:' msg from 0x00000001.\r\n");
}

// Info about the sender is stored by the host and relayed to everyone, the sender included. Info
// about another player is logged and neither stored nor relayed.
TEST(NetMessages, HostRelaysAPlayersOwnInfoAndRefusesSpoofedInfo) {
  SNetRoomFixture f;
  const std::vector<u8> info = Package(f.m_Client.m_Database, MedicInfo());
  const u32 size = static_cast<u32>(info.size());

  f.m_Client.m_Manager.SendRaw(SNetMailboxKey{kNetTagPlayerInfo, 2}, info.data(), size);
  f.m_Network.Pump();
  const CDBNodePtr stored = InfoOf(f.m_Host, 2);
  EXPECT_EQ(stored.GetName(), "info");
  EXPECT_EQ(stored->GetString("class", String()), "medic");
  EXPECT_EQ(stored.ResolveChild("gear")->GetInt("level", 0), 3);
  // Nodes read from a package belong to the receiving side's database, children included.
  EXPECT_EQ(stored.ResolveChild("gear").GetDatabase(), &f.m_Host.m_Database);
  const auto& relays = f.m_Host.m_Device.GetSendLog();
  ASSERT_EQ(relays.GetCount(), 1u);
  EXPECT_EQ(relays[0].m_uTarget, CLoopbackNetDevice::kSendAll);
  // The relay repeats the package byte for byte behind a 12-byte header: the total length, the tag
  // and the player id.
  EXPECT_EQ(Bytes(relays[0].m_aBytes), Cat(Words({12 + size, kNetTagPlayerInfo, 2}), info));
  EXPECT_EQ(InfoOf(f.m_Client, 2)->GetString("class", String()), "medic");  // the relay came back
  EXPECT_EQ(f.m_Host.m_Log.Take(), "");

  // The client speaking for the host.
  f.m_Client.m_Manager.SendRaw(SNetMailboxKey{kNetTagPlayerInfo, 1}, info.data(), size);
  f.m_Network.Pump();
  EXPECT_EQ(f.m_Host.m_Log.Take(), "netman : Rogue \"netp\"-msg about 0x00000001 from 0x00000002.\r\n");
  EXPECT_EQ(InfoOf(f.m_Host, 1).GetParamCount(), 0u);
  EXPECT_EQ(relays.GetCount(), 1u);
}

// Six messages go out before one pump and are handled in order. The lock refuses both kinds of
// info, the unlock lets the second "rinf" through without a log line, and id 9 fails because no
// such player is in the room.
TEST(NetMessages, TheInfoLockHoldsOffPackages) {
  SNetRoomFixture f;
  CNetManager& host = f.m_Host.m_Manager;
  const std::vector<u8> info = Package(f.m_Host.m_Database, MedicInfo());
  const u32 size = static_cast<u32>(info.size());

  host.SendRaw(Netm("lock"), nullptr, 0);
  host.SendRaw(SNetMailboxKey{kNetTagPlayerInfo, 1}, info.data(), size);
  host.SendRaw(Netm("rinf"), info.data(), size);
  host.SendRaw(Netm("unlo"), nullptr, 0);
  host.SendRaw(Netm("rinf"), info.data(), size);
  host.SendRaw(SNetMailboxKey{kNetTagPlayerInfo, 9}, info.data(), size);
  f.m_Network.Pump();
  EXPECT_EQ(f.m_Client.m_Log.Take(),
            "netman : Info locked.\r\n"
            "netman : \"netp\"-msg from 0x00000001 when locked.\r\n"
            "netman : \"rinf\"-msg when locked.\r\n"
            "netman : Info unlocked.\r\n"
            "netman : Unknown player info 0x00000009.\r\n");
  // A package refused during the lock is dropped, not kept and applied after the unlock.
  EXPECT_EQ(InfoOf(f.m_Client, 1).GetParamCount(), 0u);
  const CDBNodePtr room = NetChild(f.m_Client, "roominfo");
  EXPECT_EQ(room.GetName(), "roominfo");
  EXPECT_EQ(room->GetString("class", String()), "medic");
}

// A package whose root is another kind of node, or which is cut short, is refused as a whole. A
// plain root is read even when a child has to be left out.
TEST(NetMessages, PackagesAreReadAsPlainNodesOnly) {
  SNetRoomFixture f;
  CDBNodePtr greater(new CDBGreaterNode());
  greater->SetI32("score", 9);
  CDBNodePtr plain(new CDBNode());
  plain->SetI32("score", 4);
  plain.GetNode()->AttachChild(greater);
  const std::vector<u8> mixed = Package(f.m_Host.m_Database, plain);
  const std::vector<u8> greaterRoot = Package(f.m_Host.m_Database, greater);
  CDBNodePtr leaf(new CDBNode());
  leaf->SetI32("score", 4);
  const std::vector<u8> whole = Package(f.m_Host.m_Database, leaf);
  const std::vector<u8> cut(whole.begin(), whole.end() - 6);
  // Marks the old room info: the value must survive the refused packages and vanish once a good
  // one arrives.
  NetChild(f.m_Client, "roominfo")->SetI32("kept", 1);

  for (const std::vector<u8>* bad : {&greaterRoot, &cut}) {
    f.m_Host.m_Manager.SendRaw(Netm("rinf"), bad->data(), static_cast<u32>(bad->size()));
    f.m_Network.Pump();
    EXPECT_EQ(f.m_Client.m_Log.Take(), "netman : Unreadable room info from 0x00000001.\r\n");
    EXPECT_EQ(NetChild(f.m_Client, "roominfo")->GetInt("kept", 0), 1);
  }

  // The plain root is read; the node of another kind inside it is left out.
  f.m_Host.m_Manager.SendRaw(Netm("rinf"), mixed.data(), static_cast<u32>(mixed.size()));
  f.m_Network.Pump();
  const CDBNodePtr room = NetChild(f.m_Client, "roominfo");
  EXPECT_EQ(room->GetInt("score", 0), 4);
  // An accepted package replaces the room info; parameters it does not name are not merged in from
  // before.
  EXPECT_EQ(room->GetInt("kept", 0), 0);
  EXPECT_EQ(room.GetChildCount(), 0u);
}

// The largest payload is 4096 bytes, and one byte more is refused before anything is sent. The
// target depends on the sender: a client's goes to the host, the host's to the whole room.
TEST(NetMessages, TestPayloadGoesToTheHostOrFromItToTheRoom) {
  SNetRoomFixture f;
  EXPECT_FALSE(f.m_Client.m_Manager.SendPayload(4097));
  EXPECT_TRUE(f.m_Client.m_Manager.SendPayload(4096));
  EXPECT_TRUE(f.m_Host.m_Manager.SendPayload(5));
  const auto& clientSends = f.m_Client.m_Device.GetSendLog();
  const auto& hostSends = f.m_Host.m_Device.GetSendLog();
  // With the 12-byte header the message is 4108 bytes: four pieces of 1024 and a last one of 12.
  ASSERT_EQ(clientSends.GetCount(), 5u);  // 4108 bytes in pieces of 1024
  EXPECT_EQ(clientSends[0].m_uTarget, CLoopbackNetDevice::kSendHost);
  ASSERT_EQ(hostSends.GetCount(), 1u);
  EXPECT_EQ(hostSends[0].m_uTarget, CLoopbackNetDevice::kSendAll);
  EXPECT_EQ(hostSends[0].m_aBytes.GetCount(), 17u);
  f.m_Network.Pump();
  // The five pieces are put back together before handling, so a single line reports the payload
  // without its header.
  EXPECT_EQ(f.m_Host.m_Log.Take(), "netman : Payload recieved : 4096 bytes.\r\n");
  EXPECT_EQ(f.m_Client.m_Log.Take(), "netman : Payload recieved : 5 bytes.\r\n");
}

}  // namespace
