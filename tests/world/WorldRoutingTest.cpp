// World message routing: local delivery by flags and target kind, spawn
// messages, the scope rules of a networked world, and two worlds on the
// loopback network exchanging a stream message while a spoofed sender and an
// oversized record are dropped.

#include "../net/NetTestSupport.h"
#include "WorldFixtures.h"
#include "world/WorldEntity.h"
#include "world/WorldMsg.h"

#include <cstring>

namespace vost::test {
namespace {

/// "msgobject": remembers every message it receives.
class CMessageObject : public CTestObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void OnMessage(CWorldMsg* message) override {
    Note("message", m_uiId);
    // The cast yields null for any other message kind, so m_uLastPayload then keeps its earlier
    // value.
    if (const WMsg_Stream* stream = KindCast<WMsg_Stream>(message)) m_uLastPayload = stream->GetPayload().GetLength();
    m_uLastSender = message->GetSender();
    // The base class still gets the message after it is recorded; without this call its own
    // handling would be cut off for this type.
    CTestObject::OnMessage(message);
  }
  u32 m_uLastPayload = 0;
  u32 m_uLastSender = 0;
};
VOST_DEFINE_RTTI(CMessageObject, "CMessageObject", CTestObject);
VOST_DEFINE_CLASS_RECORD(CMessageObject, "WOTM", "msgobject");

// A target that is an entity and not a world object. Its id is fixed at 77, so the log entry can
// be a constant.
class CMessageEntity : public CWorldEntity {
 public:
  u32 GetId() const override { return 77; }
  void OnMessage(CWorldMsg*) override { Note("entity", 77); }
};

/// A test world that also has the message registry.
class CRoutingWorld : public CTestWorld {
 public:
  explicit CRoutingWorld(CDBManager& db, CNetManager* net = nullptr) : CTestWorld(db, net) {
    m_pMessageRegistry = CDBFactory::GetRegistry(db, "worldmsg");
  }
};

struct WorldRoutingTest : SWorldFixture {
  // Asks for the "worldmsg" registry before a test body builds its world.
  WorldRoutingTest() { CDBFactory::GetRegistry(db, "worldmsg"); }

  // Puts the class record into the "worldobject" registry before creating anything, so that the
  // "msgobject" type can be found. The caller picks the id, and a failed creation comes back as
  // null.
  CMessageObject* SpawnTarget(CWorld& world, u32 id) {
    CDBFactory::GetRegistry(db, "worldobject")->Insert(&CMessageObject::ms_ClassRecord);
    CDBNodePtr def = Def("msgobject");
    return static_cast<CMessageObject*>(world.CreateObject(def, nullptr, id, 0));
  }
};

TEST_F(WorldRoutingTest, LocalDeliveryFollowsTheFlagsAndTheTargetKind) {
  CRoutingWorld world(db);
  CMessageObject* target = SpawnTarget(world, 5);
  ASSERT_NE(target, nullptr);
  WMsg_Stream deliver(CWorldMsg::kDeliver);
  deliver.SetTarget(5);
  world.DispatchMessage(&deliver);
  // With flags 0 neither kDeliver nor kSend is set, so object 5 must not hear of this message
  // although it exists.
  WMsg_Stream nowhere(0);
  nowhere.SetTarget(5);
  world.DispatchMessage(&nowhere);
  // No object has id 6, so the log must still hold only the entry of the first message.
  WMsg_Stream unknown;
  unknown.SetTarget(6);
  world.DispatchMessage(&unknown);
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"message:5"}));

  TSmartPtr<CMessageEntity> entity(new CMessageEntity());
  world.AddEntity(entity.Get());
  CWorldMsg toEntity;
  toEntity.SetTarget(77);
  world.DispatchMessage(&toEntity);
  world.RemoveEntity(entity.Get());
  EXPECT_EQ(HookLog().back(), "entity:77");
}

// The test sets neither sender nor target on the message: SendMessage fills in the sender's id 1
// and takes the target id 2 as an argument.
TEST_F(WorldRoutingTest, SpawnMessageAppliesItsInstanceThroughSendMessage) {
  CRoutingWorld world(db);
  CMessageObject* sender = SpawnTarget(world, 1);
  CMessageObject* target = SpawnTarget(world, 2);
  WMsg_Spawn spawn;
  spawn.GetInstance().m_strName = "renamed";
  sender->SendMessage(&spawn, 2);
  EXPECT_EQ(spawn.GetSender(), 1u);
  EXPECT_STREQ(target->m_strName.GetCStr(), "renamed");
}

// The bits from 16 up in a sender id name its peer: 0x020001 is number 1 of peer 2. Host scope is
// handled on the host alone. Owner scope is handled by the peer in the sender id, so peer 2 takes
// 0x020001 and leaves 0x030001, and with no peer bits, as in 0x000001, by the host. Any scope is
// handled regardless of the sender's peer.
TEST_F(WorldRoutingTest, ScopeDecidesWhichPeerHandlesAMessage) {
  struct Case {
    bool host;
    u32 peer;
    u32 scope;
    u32 sender;
    bool handled;
  } cases[] = {
      {false, 2, CWorldMsg::kScopeHost, 0x020001, false},  {true, 1, CWorldMsg::kScopeHost, 0x020001, true},
      {false, 2, CWorldMsg::kScopeOwner, 0x020001, true},  {false, 2, CWorldMsg::kScopeOwner, 0x030001, false},
      {false, 2, CWorldMsg::kScopeOwner, 0x000001, false}, {true, 1, CWorldMsg::kScopeOwner, 0x000001, true},
      {false, 2, CWorldMsg::kScopeAny, 0x030001, true},
  };
  for (const Case& c : cases) {
    // The log is shared by all cases, so an entry left from the previous one would spoil the
    // count.
    HookLog().clear();
    CRoutingWorld world(db);
    SpawnTarget(world, 9);
    world.SetNetworked(true, c.host, c.peer);
    // Without kSend the outcome depends on the scope rule alone; this world has no net manager
    // either.
    WMsg_Stream message(CWorldMsg::kDeliver | c.scope);
    message.SetSender(c.sender);
    message.SetTarget(9);
    world.DispatchMessage(&message);
    EXPECT_EQ(HookLog().size(), c.handled ? 1u : 0u) << c.host << " " << c.scope << " " << std::hex << c.sender;
  }
}

/// Two worlds, each on its own side of a loopback room.
struct TwoWorlds {
  explicit TwoWorlds(CDBManager& db) : m_Host(db, &m_Room.m_Host.m_Manager), m_Client(db, &m_Room.m_Client.m_Manager) {
    m_Host.SetNetworked(true, true, m_Room.m_Host.Id() & 0xFF);
    m_Client.SetNetworked(true, false, m_Room.m_Client.Id() & 0xFF);
  }
  // Must stay declared before the worlds: they take the addresses of its managers when
  // constructed, and members are destroyed in reverse, so the room outlives both.
  SNetRoomFixture m_Room;
  CRoutingWorld m_Host;
  CRoutingWorld m_Client;
};

TEST_F(WorldRoutingTest, TwoWorldsExchangeAStreamMessage) {
  TwoWorlds worlds(db);
  ASSERT_NE(worlds.m_Room.m_Host.Id(), worlds.m_Room.m_Client.Id());
  const u32 clientPeer = worlds.m_Client.GetPeerNumber();
  // Both targets have id 40 and write the same log text, so the log only counts deliveries; the
  // fields of local and remote tell which side received.
  CMessageObject* local = SpawnTarget(worlds.m_Client, 40);
  CMessageObject* remote = SpawnTarget(worlds.m_Host, 40);
  ASSERT_TRUE(local && remote);

  WMsg_Stream message(CWorldMsg::kSend | CWorldMsg::kDeliver);
  const char text[] = "over the wire";
  message.GetWriter().Write(text, sizeof text);
  // No object 3 exists in either world. What counts here is the peer part, which matches the
  // sending client.
  message.SetSender((clientPeer << 16) | 3);
  message.SetTarget(40);
  worlds.m_Client.DispatchMessage(&message);
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"message:40"}));  // sent first, then delivered here
  // Nothing reaches the host until the network is pumped; the second log entry is the host's.
  worlds.m_Room.m_Network.Pump();
  ASSERT_EQ(HookLog().size(), 2u);
  // The payload is 14 bytes: 13 characters and the closing zero.
  EXPECT_EQ(remote->m_uLastPayload, sizeof text);
  EXPECT_EQ(remote->m_uLastSender, (clientPeer << 16) | 3);

  // A sender id that belongs to the host, sent by the client: dropped.
  WMsg_Stream spoofed(CWorldMsg::kSend);
  spoofed.SetSender((worlds.m_Host.GetPeerNumber() << 16) | 3);
  spoofed.SetTarget(40);
  worlds.m_Client.DispatchMessage(&spoofed);
  worlds.m_Room.m_Network.Pump();
  EXPECT_EQ(HookLog().size(), 2u);

  // The host may send for anyone.
  WMsg_Stream fromHost(CWorldMsg::kSend);
  fromHost.SetSender((clientPeer << 16) | 8);
  fromHost.SetTarget(40);
  worlds.m_Host.DispatchMessage(&fromHost);
  worlds.m_Room.m_Network.Pump();
  EXPECT_EQ(HookLog().size(), 3u);
  EXPECT_EQ(local->m_uLastSender, (clientPeer << 16) | 8);

  // A record past 1024 bytes goes nowhere, not even here.
  WMsg_Stream large(CWorldMsg::kSend | CWorldMsg::kDeliver);
  // The payload alone is one byte past the limit, so the size of any header does not matter.
  std::vector<u8> bytes(1025, 1);
  large.GetWriter().Write(bytes.data(), 1025);
  large.SetSender((clientPeer << 16) | 3);
  large.SetTarget(40);
  worlds.m_Client.DispatchMessage(&large);
  worlds.m_Room.m_Network.Pump();
  EXPECT_EQ(HookLog().size(), 3u);
}

TEST_F(WorldRoutingTest, ReceivedBytesOfUnknownKindsOrFromAnUnnetworkedWorldAreDropped) {
  TwoWorlds worlds(db);
  SpawnTarget(worlds.m_Host, 40);
  worlds.m_Host.SetNetworked(false, false, 0);
  WMsg_Stream message(CWorldMsg::kSend);
  // The sender carries the client's own peer number, so it is not a spoofed one; the host world
  // being off the network is what drops the record.
  message.SetSender(worlds.m_Client.GetPeerNumber() << 16);
  message.SetTarget(40);
  worlds.m_Client.DispatchMessage(&message);
  worlds.m_Room.m_Network.Pump();
  EXPECT_TRUE(HookLog().empty());

  // The host is networked again, so that the next drop can only come from the bytes themselves.
  worlds.m_Host.SetNetworked(true, true, worlds.m_Room.m_Host.Id() & 0xFF);
  const u8 junk[] = {'X', 'X', 'X', 'X', 8, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0};
  // Goes straight to the mailbox, past DispatchMessage and its checks on the sending side, so the
  // receiver has to reject it.
  worlds.m_Client.GetMailbox().Send(junk, sizeof junk);
  worlds.m_Room.m_Network.Pump();
  EXPECT_TRUE(HookLog().empty());
}

}  // namespace
}  // namespace vost::test
