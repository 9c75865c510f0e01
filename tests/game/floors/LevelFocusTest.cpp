// The level generator's focus on the local player: the player's position
// only while the focus is switched on and a local player exists.

#include "../gameworld/InstanceTestSupport.h"
#include "characters/GameCharacter.h"
#include "floors/LevelGenerator.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost::test {
namespace {

class CFocusCharacter : public CGameCharacter {
 public:
  explicit CFocusCharacter(CWorld* world) { m_pWorld = world; }
};

TEST(LevelFocusTest, FocusFollowsTheLocalPlayerOnlyWhenSwitchedOn) {
  CInstanceTestApp app;
  TSmartPtr<CGameWorld> world(new CGameWorld());
  TSmartPtr<CLevelGenerator> generator = CLevelGenerator::Create(app.GetDBManager());
  ASSERT_TRUE(generator);
  Vec3 position{-1, -1, -1};
  generator->ToggleFocusOnPlayer();
  EXPECT_FALSE(generator->GetFocusPosition(world.Get(), position));  // no local player
  EXPECT_FALSE(generator->GetFocusPosition(nullptr, position));

  TSmartPtr<CFocusCharacter> player(new CFocusCharacter(world.Get()));
  player->SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
  player->GetSpatial()->m_World.m_Transform[3] = Vec3{12, 0, 34};
  world->m_LocalPlayer = player.Get();
  ASSERT_TRUE(generator->GetFocusPosition(world.Get(), position));
  EXPECT_EQ(position.x, 12.0f);
  EXPECT_EQ(position.z, 34.0f);

  generator->ToggleFocusOnPlayer();
  EXPECT_FALSE(generator->GetFocusPosition(world.Get(), position));
  world->m_LocalPlayer.Reset();
}

}  // namespace
}  // namespace vost::test
