// The damage message against the bytes data/damage_bytes.py works out from
// its field table, its class record and registration, a short stream, and a
// 'wDMG' that arrives from a peer; SendDamage's ids, damage boost and
// delivery; and the projectile list's walk.

#include "../../foundation/ExternalTool.h"
#include "../../net/NetTestSupport.h"
#include "characters/GameCharacter.h"
#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "database/ObjectStream.h"
#include "effects/DamageMessage.h"
#include "effects/GameProjectiles.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "gameapp/GameKinds.h"
#include "gameworld/GameWorld.h"
#include "items/GameProjectile.h"
#include "kinds/EngineDBKinds.h"
#include "world/WorldEntity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Each byte becomes two lowercase digits, so byte n of a message starts at character 2 * n. The
// tests below rely on this: substr(2 * 54, 8) is the four-byte field at byte 54.
std::string Hex(const CMemoryStream& stream) {
  std::string text;
  char pair[3];
  for (u32 i = 0; i < stream.GetLength(); ++i) {
    std::snprintf(pair, sizeof pair, "%02x", stream.GetData()[i]);
    text += pair;
  }
  return text;
}

// Runs the message's own Write over a fresh stream. 128 leaves room for the 66 bytes a message
// takes.
std::string Written(const WMsg_Damage& message) {
  CMemoryStream stream(128);
  CChunkWriter writer;
  writer.Attach(&stream);
  EXPECT_TRUE(message.Write(writer));
  return Hex(stream);
}

std::string Reference(const std::string& arguments) {
  // The two paths are quoted, but the arguments are not, so the shell splits them into one value
  // per field. Their order is sender, target, amount, type, context, hit grade, ambush, attacker,
  // direction, position, shield pierce, affliction, affliction time, splash.
  std::string out = RunTool(std::string("'") + VOST_REFERENCE_PYTHON + "' '" + VOST_SOURCE_DIR +
                            "/tests/game/effects/data/damage_bytes.py' " + arguments);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

/// A message read from `bytes` by the class record; null when it fails.
TSmartPtr<CSerializable> ReadBack(const std::vector<u8>& bytes) {
  // One more than the input, so the requested size is not zero when `bytes` is empty.
  CMemoryStream stream(static_cast<u32>(bytes.size()) + 1);
  CChunkWriter writer;
  writer.Attach(&stream);
  if (!bytes.empty()) writer.Write(bytes.data(), static_cast<u32>(bytes.size()));
  // Writing leaves the stream's position at its end; without the rewind the reader would start
  // past the data.
  stream.Seek(0, IStream::kSeekStart);
  CChunkReader reader;
  reader.Begin(&stream, true);
  return TSmartPtr<CSerializable>(WMsg_Damage::ms_ClassRecord.CreateFromStream(reader));
}

// The same bytes as Written, left raw for the tests that cut or alter them before reading them
// back.
std::vector<u8> Bytes(const WMsg_Damage& message) {
  CMemoryStream stream(128);
  CChunkWriter writer;
  writer.Attach(&stream);
  EXPECT_TRUE(message.Write(writer));
  return std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetLength());
}

TEST(DamageMessageTest, TheDefaultMessageIsTheTablesSixtySixBytes) {
  WMsg_Damage message;
  const std::string bytes = Written(message);
  EXPECT_EQ(bytes, Reference("0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0"));
  // 66 bytes at two digits each.
  ASSERT_EQ(bytes.size(), 132u);
  EXPECT_EQ(bytes.substr(0, 2), "00");
  // A 32-bit 1, low byte first. It is the only default that is not zero, which is why the sixth
  // reference argument above is 1.
  EXPECT_EQ(bytes.substr(2 * 42, 8), "01000000");  // the hit grade
  EXPECT_EQ(message.GetFlags(), 0x20000u);
}

TEST(DamageMessageTest, EveryFieldLandsWhereTheTablePutsIt) {
  WMsg_Damage message;
  // Four different bytes, so the order they are stored in shows: the sender comes out as 04030201.
  message.SetSender(0x01020304);
  message.SetTarget(77);
  message.SetAmount(-1.7f);
  message.SetDamageType(WMsg_Damage::kTypeHeal);
  message.SetContext(-3);
  message.SetHitGrade(WMsg_Damage::kGradeCritical);
  message.SetAmbush(true);
  // Above the signed range, so the id has to stay unsigned to match 4294967280 in the reference.
  message.SetAttacker(0xFFFFFFF0u);
  message.SetDirection(Vec3{0, 1, 0});
  message.SetPosition(Vec3{1.5f, -2, 3});
  message.SetShieldPierce(0.5f);
  message.SetAffliction(4);
  message.SetAfflictionTime(2.25f);
  message.SetSplash(true);
  const std::string bytes = Written(message);
  EXPECT_EQ(bytes, Reference("16909060 77 -1.7 10 -3 2 1 4294967280 0 1 0 1.5 -2 3 0.5 4 2.25 1"));
  // -1.7 * 65536 is -111411.2, cut to -111411, which is 0xFFFE4CCD and is stored low byte first.
  // Amount, target and sender are the last three words, ending at byte 66.
  EXPECT_EQ(bytes.substr(2 * 54, 8), "cd4cfeff");  // amount
  EXPECT_EQ(bytes.substr(2 * 58, 8), "4d000000");  // target
  EXPECT_EQ(bytes.substr(2 * 62, 8), "04030201");  // sender
}

// An amount is stored as a signed word with 16 fraction bits. 12.5 * 65536 is 819200, or
// 0x000C8000, written 00800c00. Halves and whole numbers come back exact; other fractions lose
// what lies below 1/65536.
TEST(DamageMessageTest, AmountsAreSixteenSixteenWords) {
  const struct {
    float amount;
    const char* bytes;
    float back;
  } cases[] = {// -111411 / 65536: cut toward zero, so a little above -1.7.
               {12.5f, "00800c00", 12.5f},
               {-1.7f, "cd4cfeff", -1.69999695f},
               {10000.0f, "00001027", 10000.0f}};
  for (const auto& c : cases) {
    WMsg_Damage message;
    message.SetAmount(c.amount);
    const std::vector<u8> bytes = Bytes(message);
    const std::string hex = Written(message);
    EXPECT_EQ(hex.substr(2 * 54, 8), c.bytes) << c.amount;
    TSmartPtr<CSerializable> read = ReadBack(bytes);
    // `copy` points into the object `read` holds, so `read` has to stay in scope while it is used.
    const WMsg_Damage* copy = KindCast<WMsg_Damage>(read.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->GetAmount(), c.back) << c.amount;
    // The grade was never set here, so this is the default of 1 surviving the round trip.
    EXPECT_EQ(copy->GetHitGrade(), 1);
  }
}

TEST(DamageMessageTest, AShortStreamGivesNullAndAnyNonZeroFlagByteReadsTrue) {
  std::vector<u8> bytes = Bytes(WMsg_Damage());
  ASSERT_EQ(bytes.size(), 66u);
  // One byte short cuts into the sender, the last field. The reader must refuse the whole message
  // and not return one that is partly filled.
  EXPECT_EQ(ReadBack(std::vector<u8>(bytes.begin(), bytes.end() - 1)).Get(), nullptr);
  EXPECT_EQ(ReadBack({}).Get(), nullptr);

  bytes[0] = 2;   // splash
  bytes[41] = 7;  // ambush
  TSmartPtr<CSerializable> read = ReadBack(bytes);
  const WMsg_Damage* copy = KindCast<WMsg_Damage>(read.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsSplash());
  EXPECT_TRUE(copy->IsAmbush());
  // Writing the copy again turns the 2 and the 7 into 1, so a flag read from odd input does not
  // pass its raw byte on.
  const std::vector<u8> again = Bytes(*copy);
  EXPECT_EQ(again[0], 1);
  EXPECT_EQ(again[41], 1);
}

TEST(DamageMessageTest, TheRecordIsInTheWorldMessageRegistryByTagOnly) {
  const CClassRecord& record = WMsg_Damage::ms_ClassRecord;
  EXPECT_EQ(record.m_uTag, 0x77444D47u);
  EXPECT_EQ(record.m_uMinVersion, 0u);
  EXPECT_EQ(record.m_uMaxVersion, 0u);
  // With no kind name, the tag is the only key the lookup below can use.
  EXPECT_EQ(record.m_pszKindName, nullptr);
  EXPECT_EQ(record.GetType(), &WMsg_Damage::ms_RTTI);
  EXPECT_STREQ(WMsg_Damage::ms_RTTI.m_pszName, "WMsg_Damage");
  EXPECT_EQ(WMsg_Damage::ms_RTTI.m_pParent, &CWorldMsg::ms_RTTI);

  RegisterEngineDBKinds();
  CDBManager database;
  RegisterGameKinds(database);
  CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldmsg");
  ASSERT_NE(registry, nullptr);
  // Compares addresses: the registry hands back the static record itself.
  EXPECT_EQ(registry->FindByTag(0x77444D47u), &record);
  WMsg_Damage::Register(nullptr);  // nothing happens
}

/// Notes the damage messages it receives.
class CDamageEntity : public CWorldEntity {
 public:
  explicit CDamageEntity(u32 id) : m_uId(id) {}
  u32 GetId() const override { return m_uId; }
  void OnMessage(CWorldMsg* message) override {
    if (const WMsg_Damage* damage = KindCast<WMsg_Damage>(message)) m_aAmounts.push_back(damage->GetAmount());
    // Counts messages of every kind, while m_aAmounts grows for damage only. The peer test needs
    // both to tell a message that was dropped from one of another kind that arrived.
    ++m_uMessages;
  }
  u32 m_uId;
  u32 m_uMessages = 0;
  std::vector<float> m_aAmounts;
};

/// A world on one side of the loopback room, with the message registry.
class CNetWorld : public CWorld {
 public:
  CNetWorld(CDBManager& database, CNetManager* net) : CWorld(net) {
    // The registry comes from the database, so the test declares the database before the worlds
    // and it is destroyed after them.
    m_pMessageRegistry = CDBFactory::GetRegistry(database, "worldmsg");
  }
};

TEST(DamageMessageTest, ADamageMessageFromAPeerIsDropped) {
  RegisterEngineDBKinds();
  CDBManager database;
  RegisterGameKinds(database);
  SNetRoomFixture room;
  CNetWorld host(database, &room.m_Host.m_Manager);
  CNetWorld client(database, &room.m_Client.m_Manager);
  host.SetNetworked(true, true, room.m_Host.Id() & 0xFF);
  client.SetNetworked(true, false, room.m_Client.Id() & 0xFF);
  TSmartPtr<CDamageEntity> target(new CDamageEntity(40));
  host.AddEntity(target.Get());

  // Sent by hand, as a peer that sends it anyway would: the host drops it.
  const u32 sender = (client.GetPeerNumber() << 16) | 3;
  WMsg_Damage damage;
  damage.SetAmount(5);
  damage.SetSender(sender);
  // The id of an entity the host does have, so a missing target cannot be the reason nothing
  // arrives.
  damage.SetTarget(40);
  u8 buffer[256];
  CStream stream(buffer, sizeof buffer, true);
  CChunkWriter writer;
  writer.Attach(&stream);
  ASSERT_TRUE(CObjectStream::WriteObject(CDBFactory::GetRegistry(database, "worldmsg"), &damage, writer));
  writer.End();
  client.GetMailbox().Send(buffer, stream.GetLength());
  room.m_Network.Pump();
  EXPECT_EQ(target->m_uMessages, 0u);

  // Dispatching it sends nothing either; a message that is sent arrives.
  client.DispatchMessage(&damage);
  // Same sender and target as the damage message, so its arrival shows that the route works and
  // that the kind of message made the difference.
  WMsg_Stream sent(CWorldMsg::kSend);
  sent.SetSender(sender);
  sent.SetTarget(40);
  client.DispatchMessage(&sent);
  room.m_Network.Pump();
  // One in total: had the dispatched damage message gone out as well, this would be two.
  EXPECT_EQ(target->m_uMessages, 1u);
  EXPECT_TRUE(target->m_aAmounts.empty());
  host.RemoveEntity(target.Get());
}

/// A game world whose objects are given ids by the test.
class CDamageWorld : public CGameWorld {
 public:
  CDamageWorld() { m_Projectiles.SetWorld(this); }
  ~CDamageWorld() override {
    // The ids are read from the objects, so the map entries go before the list lets the objects
    // go.
    for (const TSmartPtr<CWorldObject>& object : m_aObjects)
      m_IdMap.Remove(object->GetId(), TSmartPtr<CRefObject>(object.Get()));
    m_aObjects.clear();
  }
  template <typename T>
  T* Add(T* object, u32 id) {
    // The list takes its reference first, so a temporary handle made during Setup or for the id
    // map cannot be the last one and free the object.
    m_aObjects.emplace_back(object);
    object->Setup(CDBNodePtr(), id, this);
    m_IdMap.Add(id, TSmartPtr<CRefObject>(object));
    return object;
  }
  std::vector<TSmartPtr<CWorldObject>> m_aObjects;
};

/// A world object that notes the damage it receives.
class CVictim : public CWorldObject {
 public:
  void OnMessage(CWorldMsg* message) override {
    if (const WMsg_Damage* damage = KindCast<WMsg_Damage>(message)) {
      // Copies the values out, because the test reuses one message for several sends.
      m_aHits.push_back({damage->GetAmount(), damage->GetAttacker(), damage->GetSender()});
    }
  }
  struct SHit {
    float amount;
    u32 attacker;
    u32 sender;
  };
  std::vector<SHit> m_aHits;
};

TEST(SendDamageTest, StampsTheIdsDoublesABoostedAmountAndDeliversAtOnce) {
  TSmartPtr<CDamageWorld> world(new CDamageWorld());
  CGameCharacter* attacker = world->Add(new CGameCharacter(), 5);
  CWorldObject* sender = world->Add(new CVictim(), 6);
  CVictim* victim = world->Add(new CVictim(), 7);

  WMsg_Damage message;
  message.SetAmount(10);
  world->m_Projectiles.SendDamage(attacker, sender, victim, message, nullptr, CGameProjectiles::kNoSurface);
  // Nothing is updated between the send and this check, so delivery happens inside SendDamage.
  ASSERT_EQ(victim->m_aHits.size(), 1u);
  EXPECT_EQ(victim->m_aHits[0].amount, 10.0f);
  EXPECT_EQ(victim->m_aHits[0].attacker, 5u);
  EXPECT_EQ(victim->m_aHits[0].sender, 6u);
  // SendDamage stamps the ids into the caller's message, not into a private copy.
  EXPECT_EQ(message.GetTarget(), 7u);

  attacker->GetVitals().SetStatusTimer(CGameCharacter::kStatusDamageBoost, 1.0f);
  // Set again before each send because SendDamage works on this same message; every case then
  // starts from 10, and the boost gives 20.
  message.SetAmount(10);
  world->m_Projectiles.SendDamage(attacker, nullptr, victim, message, nullptr, 0);
  ASSERT_EQ(victim->m_aHits.size(), 2u);
  EXPECT_EQ(victim->m_aHits[1].amount, 20.0f);
  // The message still carried sender 6 from the first send, so a null sender must overwrite the
  // old id with 0.
  EXPECT_EQ(victim->m_aHits[1].sender, 0u);

  // Other status effects do nothing; no attacker gives id 0.
  attacker->GetVitals().SetStatusTimer(CGameCharacter::kStatusDamageBoost, 0.0f);
  attacker->GetVitals().SetStatusTimer(3, 1.0f);
  message.SetAmount(10);
  world->m_Projectiles.SendDamage(nullptr, sender, victim, message, nullptr, 0);
  ASSERT_EQ(victim->m_aHits.size(), 3u);
  EXPECT_EQ(victim->m_aHits[2].amount, 10.0f);
  EXPECT_EQ(victim->m_aHits[2].attacker, 0u);
  EXPECT_FALSE(attacker->HasStatusEffect(7));
}

/// Reports finished after `life` updates and notes its updates.
class CTestProjectile : public CGameProjectile {
 public:
  // The log is held by reference and has to outlive the projectile; the test declares it ahead of
  // the list.
  CTestProjectile(std::vector<int>& log, int name, int life) : m_Log(log), m_iName(name), m_iLife(life) {}
  void Update(float) override {
    // Logged before the life is counted down, so a projectile with life 1 appears once and is
    // finished after that same update.
    m_Log.push_back(m_iName);
    --m_iLife;
  }
  bool IsFinished() const override { return m_iLife <= 0; }
  std::vector<int>& m_Log;
  int m_iName;
  int m_iLife;
};

TEST(GameProjectilesTest, AFinishedProjectileLeavesAtOnceAndTheNextStillUpdates) {
  std::vector<int> log;
  CGameProjectiles list;
  // This extra handle keeps the projectile alive after the list drops it, so its reference count
  // can still be read.
  TSmartPtr<CGameProjectile> first(new CTestProjectile(log, 1, 1));
  list.Add(first.Get());
  list.Add(new CTestProjectile(log, 2, 1));
  list.Add(new CTestProjectile(log, 3, 2));
  list.Update(0.1f);
  // Lives 1, 1 and 2 become 0, 0 and 1. The first two leave during the walk, yet 2 and 3 each
  // update exactly once, so a removal neither skips nor repeats a neighbour.
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(first->m_uiRefCnt, 1u);  // the list let it go
  list.Update(0.1f);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 3}));
  EXPECT_EQ(list.GetCount(), 0u);

  // The plain projectile lives its five seconds.
  TSmartPtr<CGameProjectile> plain(new CGameProjectile());
  list.Add(plain.Get());
  list.Update(4.9f);
  EXPECT_EQ(list.GetCount(), 1u);
  // 4.9 + 0.2 is 5.1 seconds, just past the limit, where 4.9 alone was still inside it.
  list.Update(0.2f);
  EXPECT_EQ(list.GetCount(), 0u);
}

}  // namespace
}  // namespace vost::test
