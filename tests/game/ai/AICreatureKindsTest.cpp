// Every creature the level generator's creature mix can place, on any
// floor of any chapter, hurts the player: set down on the headless floor
// (HeadlessFloor.h, without its guards) five units from the standing,
// immortal player and facing it, it notices, closes in and strikes within
// 20 s. A nest is no creature of its own: it releases creatures of kind A,
// which are among those tested. And a creature shot from behind turns on
// its shooter at once.

#include "HeadlessFloor.h"
#include "floors/LevelGenerator.h"
#include "services/RunObserver.h"

#include <map>
#include <set>
#include <string>

namespace vost::test {
namespace {

/// The strikes the local player takes, counted by the striker's id.
class CStrikesTaken final : public IRunObserver {
 public:
  explicit CStrikesTaken(u32 player) : m_uPlayer(player) { IRunObserver::Set(this); }
  ~CStrikesTaken() { IRunObserver::Set(nullptr); }
  void OnPopupShown(const CMetaData&) override {}
  void OnScorePosted(const String&, i64, u64) override {}
  void OnSpecialChosen(i32, const String&, bool) override {}
  void OnCharacterHurt(const SRunHurt& hurt) override {
    if (hurt.m_uTargetId == m_uPlayer && hurt.m_fDamage > 0.0f) ++m_Strikes[hurt.m_uAttackerId];
  }
  void OnAIMode(const String&, u32, const char*, const char*) override {}

  std::map<u32, u32> m_Strikes;

 private:
  const u32 m_uPlayer;
};

/// The names of the creatures the mix can place on the floors of the
/// chapters of data/db/progress.hxx: the actors of kinds A to D that have a
/// chance on some floor (whether the floor's kind weights or its objective
/// and exit rules choose the kind). A nest with a chance needs a kind-A
/// creature on its floor.
std::set<std::string> PlaceableCreatures(CFloorApp& app) {
  app.Load(VOST_SOURCE_DIR "/data/db", "progress.hxx");
  const CDBNodePtr chapters = app.Node("/game.chapters");
  EXPECT_GT(chapters.GetChildCount(), 1u) << "the chapters of progress.hxx";
  TSmartPtr<CLevelGenerator> generator = CLevelGenerator::Create(app.GetDBManager());
  std::set<std::string> names;
  for (u32 c = 0; c < chapters.GetChildCount(); ++c) {
    const CDBNodePtr chapter = chapters.GetChild(c);
    for (i32 floor = 0; floor < chapter->GetInt("stage_count", 0); ++floor) {
      generator->ChooseCreatureMixFor(chapter->GetInt("difficulty", 0) + floor);
      bool kindA = false;
      for (i32 kind = CLevelGenerator::KindA; kind < CLevelGenerator::KindCount; ++kind) {
        for (const SWeightedActor& actor : generator->GetActors(kind)) {
          if (actor.m_fWeight <= 0.0f) continue;
          if (kind == CLevelGenerator::KindNest) {
            EXPECT_TRUE(kindA) << actor.m_Actor.GetName().GetCStr() << " releases no creature";
            continue;
          }
          names.insert(actor.m_Actor.GetName().GetCStr());
          kindA = kindA || kind == CLevelGenerator::KindA;
        }
      }
    }
  }
  return names;
}

TEST(AICreatureKindsTest, EveryCreatureTheMixCanPlaceStrikesThePlayer) {
  CHeadlessFloor floor(false);
  const std::set<std::string> creatures = PlaceableCreatures(floor.App());
  // The four grades of the game's floors, at least.
  EXPECT_GE(creatures.size(), 4u);
  // The player comes to its start point on the first tick.
  floor.Tick();
  CGameCharacter* player = floor.Player();
  ASSERT_NE(player, nullptr);
  CStrikesTaken strikes(player->GetId());
  for (const std::string& name : creatures) {
    SCOPED_TRACE(name);
    CGameCharacter* creature =
        floor.Place(floor.App().Node(("/game.actor." + name).c_str()), player->GetPosition() + Vec3{5.0f, 0.0f, 0.0f});
    ASSERT_NE(creature, nullptr);
    const u32 id = creature->GetId();
    for (u32 tick = 0; tick < 1200 && !strikes.m_Strikes.count(id); ++tick) floor.Tick();
    EXPECT_GT(strikes.m_Strikes[id], 0u) << "no strike in 20 s";
    TSmartPtr<CWorldObject> gone(creature);
    floor.World().Remove(gone);
  }
}

TEST(AICreatureKindsTest, ACreatureShotFromBehindTurnsOnItsShooter) {
  CHeadlessFloor floor(false);
  floor.Tick();
  CGameCharacter* player = floor.Player();
  ASSERT_NE(player, nullptr);
  CGameCharacter* creature =
      floor.Place(floor.App().Node("/game.actor.gorran_A1"), player->GetPosition() + Vec3{8.0f, 0.0f, 0.0f}, true);
  ASSERT_NE(creature, nullptr);
  CStrikesTaken strikes(player->GetId());
  // It has its back to the player and knows nothing of it.
  for (u32 i = 0; i < 60; ++i) floor.Tick();
  ASSERT_NE(creature->GetAI(), nullptr);
  CAIController& ai = *creature->GetAI();
  EXPECT_FALSE(ai.IsInCombat());
  const float health = creature->GetHealth();
  u32 shot = 0;
  for (u32 i = 0; i < 120 && creature->GetHealth() == health; ++i) {
    const Vec3 target = creature->GetPosition() + Vec3{0, 1.0f, 0};
    player->GetMotion().AimAt(target - player->GetMotion().GetMuzzlePos());
    SShotRequest request;
    request.m_pAimTarget = creature;
    request.m_vAimPoint = target;
    player->GetMotion().TryFire(request);
    floor.Tick();
    shot = floor.GetTick();
  }
  player->GetMotion().StopAiming();
  ASSERT_LT(creature->GetHealth(), health) << "the shot never hit";
  // The hit is felt within a tenth of a second: the creature fights the
  // one who shot it, comes and strikes.
  u32 turned = 0;
  for (u32 i = 0; i < 1200 && strikes.m_Strikes.empty(); ++i) {
    floor.Tick();
    if (!turned && ai.IsInCombat()) turned = floor.GetTick();
  }
  ASSERT_NE(turned, 0u);
  EXPECT_LE(turned - shot, 6u);
  const CAIPerception* threat = ai.GetThreatObject();
  EXPECT_TRUE(threat && threat->m_pPerceived.Get() == player);
  EXPECT_EQ(strikes.m_Strikes[creature->GetId()], 1u);
}

}  // namespace
}  // namespace vost::test
