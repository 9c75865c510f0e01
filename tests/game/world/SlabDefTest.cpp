// The slab definition kind: made by its kind name through the game's kinds,
// an object definition by its type record, with the slab defaults, and its
// keys bound so that setting them fills the members.

#include "InstanceTestSupport.h"
#include "gameworld/DBGameSlabDef.h"

namespace vost::test {
namespace {

TEST(SlabDefTest, KindDefaultsAndBoundKeys) {
  CInstanceTestApp app;
  CDBNode* node = app.Path("game.slabs").FindOrCreateChild("game_slab_def", "turn_1").GetNode();
  CDBGameSlabDef* def = KindCast<CDBGameSlabDef>(node);
  ASSERT_NE(def, nullptr);
  EXPECT_NE(KindCast<CDBGameObjectDef>(node), nullptr);
  EXPECT_EQ(def->GetString("type", String()), String("game_slab"));
  EXPECT_TRUE(def->m_bActiveVis);
  EXPECT_TRUE(def->m_sSlabType.IsEmpty());
  EXPECT_TRUE(def->m_sSlabSpecial.IsEmpty());
  EXPECT_EQ(def->m_iFirstShaft, 0);
  EXPECT_EQ(def->m_iLastShaft, 2);
  EXPECT_FALSE(def->m_bFinalFloorOnly);
  // The inherited keys keep their own defaults.
  EXPECT_EQ(def->m_fHealth, 100.0f);

  def->SetString("slab_type", "turn");
  def->SetString("slab_special", "objective");
  def->SetI32("last_shaft", 1);
  def->SetBool("final_floor_only", true);
  EXPECT_EQ(def->m_sSlabType, String("turn"));
  EXPECT_EQ(def->m_sSlabSpecial, String("objective"));
  EXPECT_EQ(def->m_iLastShaft, 1);
  EXPECT_TRUE(def->m_bFinalFloorOnly);

  // A copy made through the kind is a slab definition too.
  TSmartPtr<CDBNode> copy = def->Allocate();
  EXPECT_NE(KindCast<CDBGameSlabDef>(copy.Get()), nullptr);
}

}  // namespace
}  // namespace vost::test
