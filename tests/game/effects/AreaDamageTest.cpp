// Area damage over the query tests' grid: the falloff a crate takes at half
// and at the whole radius, a character at the centre, the creature factor
// of context 2, what shields a candidate, the relation rules of attackers
// and friendly fire, the multiple kills of context 1, and a radius too
// small to deal anything.

#include "../gameworld/QueryFixtures.h"
#include "EffectTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/NoiseMessage.h"
#include "effects/DBGameFXSequence.h"
#include "effects/GameProjectiles.h"
#include "gameapp/App.h"
#include "gameworld/GameCollisionWorld.h"
#include "objects/DBGameObjectDef.h"
#include "objects/GameObject.h"
#include "progress/AchievementManager.h"
#include "progress/Profile.h"
#include "world/PhysicsNode.h"
#include "world/WorldLocator.h"

#include <map>
#include <memory>
#include <string>

namespace vost::test {
namespace {

/// A living character whose eyes are 1.3 above its feet; it notes its hits
/// and dies once they add up to its health.
class CFxCreature : public CGameCharacter {
 public:
  CFxCreature(i32 faction, float health) : m_fHealthLeft(health) {
    SetFaction(faction);
    GetMotion().m_fFixedEyes = 1.3f;
    SetPuppet(new CGamePuppet());
  }
  void OnMessage(CWorldMsg* message) override {
    if (const WMsg_Noise* noise = KindCast<WMsg_Noise>(message)) m_afHeard.push_back(noise->GetLoudness());
    const WMsg_Damage* damage = KindCast<WMsg_Damage>(message);
    if (!damage) return;
    m_aHits.push_back(HitOf(*damage));
    m_fHealthLeft -= damage->GetAmount();
    if (m_fHealthLeft <= 0) GetPuppet()->m_bDead = true;
  }
  std::vector<SFxHit> m_aHits;
  std::vector<float> m_afHeard;
  float m_fHealthLeft;
};

struct DestroyNode {
  void operator()(CPhysicsNode* node) const { node->Destroy(); }
};

class AreaDamageTest : public ::testing::Test, public STileDatabase {
 protected:
  AreaDamageTest() {
    m_World->m_Grid.ReadTiles(MakeTiles(TileFixture("queries.tiles")), Key(0, 0), 20, {1, 0}, {0, 1});
    m_World->MakeCollisionWorld();
  }
  ~AreaDamageTest() override {
    m_World->m_LocalPlayer.Reset();
    for (CFxCrate* crate : m_Crates) crate->OnDestroy();
    m_Nodes.clear();
    m_World->DropObjects();
  }

  /// An object `ext` in size standing at `at`; it breaks unless `health`
  /// is 0.
  CFxCrate* Crate(const Vec3& at, float health = 1000, const Vec3& ext = Vec3{1, 1, 1}) {
    const std::string name = "d" + std::to_string(m_uNext);
    CDBNodePtr node = Root().FindOrCreateChild("node", "objects").FindOrCreateChild("game_obj_def", name.c_str());
    node->SetVec3("ext", ext);
    node->SetReal("health", health);
    CFxCrate* crate = MakeCrate(*m_World, node, m_uNext++, at);
    m_Crates.push_back(crate);
    return crate;
  }
  /// A character of `faction` at `at` with a hearing node of the blast's
  /// mask.
  CFxCreature* Creature(const Vec3& at, i32 faction = kFactionBandit, float health = 1000) {
    CFxCreature* creature = m_World->Add(new CFxCreature(faction, health), m_uNext++, at);
    m_Nodes.emplace_back(new CPhysicsSphere(0.4f));
    CPhysicsSphere* node = m_Nodes.back().get();
    node->m_pOwner = creature;
    node->m_uCollisionMask = 6;
    node->SetTransform(Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, at + Vec3{0, 0.5f, 0}}});
    m_World->GetCollisionWorld()->AddNode(node, true);
    return creature;
  }
  void Blast(CWorldObject* attacker, const Vec3& centre, float radius, float damage, u32 context = 0,
             bool friendlyFire = true, bool ignoreCollision = false) {
    m_World->m_Projectiles.SendAreaDamage(attacker, centre, 4, context, ignoreCollision, 0, friendlyFire, radius,
                                          damage, 0.0f);
  }

  CDBNodePtr Root() { return m_App.GetDBManager()->GetRoot(); }

  CFxPlatform m_Platform;
  CApp m_App{&m_Platform};
  TSmartPtr<CFxWorld> m_World{new CFxWorld(*IGameServices::Of(&m_App))};
  std::vector<CFxCrate*> m_Crates;
  std::vector<std::unique_ptr<CPhysicsSphere, DestroyNode>> m_Nodes;
  u32 m_uNext = 1;
};

// The open ground east of the room.
const Vec3 kOpen{15.5f, 0, 8.5f};

TEST_F(AreaDamageTest, CratesTakeTheFalloffOfTheirDistance) {
  for (float radius : {1.0f, 2.0f, 4.0f}) {
    SCOPED_TRACE(radius);
    CFxCrate* half = Crate(kOpen + Vec3{0, 0, radius * 0.5f});
    CFxCrate* edge = Crate(kOpen + Vec3{radius, 0, 0});
    Blast(nullptr, kOpen, radius, 100);
    ASSERT_EQ(half->m_aHits.size(), 1u);
    EXPECT_NEAR(half->m_aHits[0].amount, 75.08f, 0.01f);
    EXPECT_NEAR(half->m_aHits[0].direction.z, 1.0f, 0.002f);
    EXPECT_TRUE(half->m_aHits[0].splash);
    EXPECT_EQ(half->m_aHits[0].type, 4);
    ASSERT_EQ(edge->m_aHits.size(), 1u);
    EXPECT_NEAR(edge->m_aHits[0].amount, 0.34f, 0.01f);
    // Half a unit back toward the centre from its position.
    EXPECT_NEAR(edge->m_aHits[0].position.x, kOpen.x + radius - 0.5f, 0.002f);
    for (CFxCrate* crate : {half, edge}) {
      crate->OnDestroy();
      crate->m_aHits.clear();
    }
    m_Crates.clear();
  }
  // Too small a radius deals nothing.
  CFxCrate* near = Crate(kOpen + Vec3{0, 0, 1});
  Blast(nullptr, kOpen, 0.0001f, 100);
  EXPECT_TRUE(near->m_aHits.empty());
}

TEST_F(AreaDamageTest, AtTheCentreTheWholeDamageComesFromNoDirection) {
  CFxCreature* creature = Creature(kOpen);
  CFxCreature* player = Creature(kOpen + Vec3{1, 0, 0}, kFactionArtemis);
  CFxCrate* crate = Crate(kOpen + Vec3{0, 0, 1});
  m_World->m_LocalPlayer = player;
  Blast(nullptr, kOpen, 4, 10, 2);
  ASSERT_EQ(creature->m_aHits.size(), 1u);
  EXPECT_EQ(creature->m_aHits[0].amount, 50.0f);  // five times, undiminished
  EXPECT_EQ(creature->m_aHits[0].direction, (Vec3{}));
  EXPECT_EQ(creature->m_aHits[0].position, kOpen);
  // The player and objects take the plain damage.
  ASSERT_EQ(player->m_aHits.size(), 1u);
  EXPECT_NEAR(player->m_aHits[0].amount, 10.0f * (1 - 1 / 16.0f), 0.02f);
  ASSERT_EQ(crate->m_aHits.size(), 1u);
  EXPECT_NEAR(crate->m_aHits[0].amount, 10.0f * (1 - 1 / 16.0f), 0.02f);
}

TEST_F(AreaDamageTest, WallsAndObjectsThatDoNotBreakShield) {
  const struct {
    const char* name;
    float obstacleHealth;  // < 0: none
    bool ignoreCollision;
    size_t hits;
  } cases[] = {{"open", -1, false, 1},
               {"breakable", 100, false, 1},
               {"unbreakable", 0, false, 0},
               {"unbreakable, ignored", 0, true, 1}};
  CFxCreature* behind = Creature(kOpen + Vec3{2, 0, 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    behind->m_aHits.clear();
    CFxCrate* obstacle = c.obstacleHealth < 0 ? nullptr : Crate(kOpen + Vec3{1, 0, 0}, c.obstacleHealth, {1, 2, 1});
    Blast(nullptr, kOpen, 4, 10, 0, true, c.ignoreCollision);
    EXPECT_EQ(behind->m_aHits.size(), c.hits);
    if (obstacle) obstacle->OnDestroy();
    m_Crates.clear();
  }
  // The room's edge wall, two high, stands at x 7 beside (6, 4).
  const Vec3 room{6.5f, 0, 4.5f};
  CFxCreature* walled = Creature(room + Vec3{1, 0, 0});
  CFxCreature* open = Creature(room + Vec3{0, 0, 1});
  Blast(nullptr, room, 3, 10);
  EXPECT_TRUE(walled->m_aHits.empty());
  EXPECT_EQ(open->m_aHits.size(), 1u);
  Blast(nullptr, room, 3, 10, 0, true, true);
  EXPECT_EQ(walled->m_aHits.size(), 1u);
}

TEST_F(AreaDamageTest, AttackersAndFriendlyFireDecideWhoIsHit) {
  std::map<std::string, CWorldObject*> who;
  std::map<std::string, size_t> seen;
  who["A"] = Creature(kOpen + Vec3{1, 0, 0}, kFactionBandit);
  who["B"] = Creature(kOpen + Vec3{-1, 0, 0}, kFactionBandit);
  who["E"] = Creature(kOpen + Vec3{0, 0, 1}, kFactionGraywater);
  who["P"] = Creature(kOpen + Vec3{0, 0, -1}, kFactionArtemis);
  who["Q"] = Creature(kOpen + Vec3{1, 0, 1}, kFactionArtemis);
  who["C"] = Crate(kOpen + Vec3{-1, 0, -1});
  m_World->m_LocalPlayer = static_cast<CGameCharacter*>(who["P"]);
  auto hits = [&](CWorldObject* object) {
    if (CFxCrate* crate = KindCast<CFxCrate>(object)) return crate->m_aHits.size();
    return static_cast<CFxCreature*>(object)->m_aHits.size();
  };
  // A: a creature; B its ally; E an enemy of both sides; P the player; Q
  // the player's ally; C a crate.
  const struct {
    const char* attacker;
    bool friendlyFire;
    const char* hit;
  } cases[] = {{"", true, "ABCEPQ"}, {"", false, "ABCEPQ"}, {"A", true, "ABCEPQ"},
               {"A", false, "CEPQ"}, {"P", true, "ABCEP"},  {"P", false, "ABCE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attacker << " " << c.friendlyFire);
    for (auto& [name, object] : who) seen[name] = hits(object);
    Blast(*c.attacker ? who[c.attacker] : nullptr, kOpen, 4, 1, 0, c.friendlyFire);
    std::string hit;
    for (auto& [name, object] : who) hit += hits(object) > seen[name] ? name : "";
    EXPECT_EQ(hit, c.hit);
  }
}

TEST_F(AreaDamageTest, ABlastOfThePlayerReportsItsKillsOfOthers) {
  // Achievements for 2, 3 and 4 kills in one blast.
  const CDBNodePtr definitions = Root().FindOrCreateChild("node", "ach");
  const CDBNodePtr group = definitions.FindOrCreateChild("node", "multi_kill");
  for (i32 need : {2, 3, 4})
    group.FindOrCreateChild("node", ("k" + std::to_string(need)).c_str())->SetI32("requirement", need);
  Root().FindOrCreateChild("node", "savegame");
  ASSERT_NE(m_App.GetAchievements(), nullptr);
  m_App.GetAchievements()->Init(definitions);
  auto queued = [] {
    std::string names;
    const CDBNodePtr queue = GetAchievementQueue();
    for (u32 i = 0; i < queue.GetChildCount(); ++i) names += std::string(queue.GetChild(i).GetName().GetCStr()) + " ";
    return names;
  };

  CFxCreature* player = Creature(kOpen, kFactionArtemis, 5);
  m_World->m_LocalPlayer = player;
  for (float x : {1.0f, -1.0f}) Creature(kOpen + Vec3{x, 0, 0.5f}, kFactionBandit, 5);
  Creature(kOpen + Vec3{0, 0, 1}, kFactionGraywater, 5);
  CFxCreature* dead = Creature(kOpen + Vec3{0, 0, -1}, kFactionGraywater, 5);
  dead->GetPuppet()->m_bDead = true;
  CFxCreature* tough = Creature(kOpen + Vec3{1, 0, -1}, kFactionGraywater, 1000);
  // Another context, or a creature's blast, counts nothing.
  Blast(tough, kOpen, 4, 1, 1);
  Blast(player, kOpen, 4, 1, 0);
  EXPECT_EQ(queued(), "");
  // The player dies of its own blast too: three kills count.
  Blast(player, kOpen, 4, 100, 1);
  EXPECT_TRUE(player->IsDead());
  EXPECT_FALSE(tough->IsDead());
  EXPECT_EQ(queued(), "multi_killk2 multi_killk3 ");
}

// Here rather than with the other sequence tests: hearing needs the
// collision world and the grid.
TEST_F(AreaDamageTest, AKeyFramesNoiseIsHeardOnceAtTheNextWorldUpdate) {
  const CDBNodePtr def = Root().FindOrCreateChild("node", "loud");
  def.FindOrCreateChild("gFX_key", "bang")->SetReal("noise_r", 10);
  CFxCreature* maker = Creature(kOpen + Vec3{0, 0, 1});
  CFxCreature* listener = Creature(kOpen);
  TSmartPtr<CDBGameFX_Sequence> seq(new CDBGameFX_Sequence());
  seq->SetDefinition(def);
  seq->SetWorld(m_World.Get());
  seq->SetPosition(kOpen);
  seq->SetSource(maker);
  seq->Update(0.1f);
  EXPECT_TRUE(listener->m_afHeard.empty());
  for (int update = 0; update < 3; ++update) m_World->m_NoiseList.Propagate(0.1f, 0.0f);
  ASSERT_EQ(listener->m_afHeard.size(), 1u);
  EXPECT_NEAR(listener->m_afHeard[0], 0.9f, 1e-5f);
  EXPECT_TRUE(maker->m_afHeard.empty());
}

}  // namespace
}  // namespace vost::test
