// Equipment held by a character built on the boxman puppet: its kind, the
// set-up's definition check, and the mesh following the owner's "weapon"
// node (or keeping its transform when the model has no such node).

#include "../characters/CharacterFixtures.h"
#include "characters/GameCharacter.h"
#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "effects/DBGameFX.h"
#include "files/DBResource.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameEquipmentDef.h"
#include "items/GameEquipment.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"

namespace vost::test {
namespace {

Matrix43 At(const Vec3& position) { return Matrix43{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, position}}; }

class GameEquipmentTest : public PuppetFixture {
 protected:
  /// A definition of `kind` under "/game.gear" with a mesh.
  CDBNodePtr Def(const char* name, const char* kind = "game_equip_def") {
    CDBNodePtr def = m_App.Root().GetOrAddChild("game").GetOrAddChild("gear").FindOrCreateChild(kind, name);
    CDBResource* resource = KindCast<CDBResource>(def.FindOrCreateChild("res", "mesh").Get());
    EXPECT_NE(resource, nullptr);
    if (resource) resource->SetObject(TSmartPtr<CSGNode>(new CSGNode()).Get());
    return def;
  }
  TSmartPtr<CGameEquipment> Make(const CDBNodePtr& def) {
    TSmartPtr<CGameEquipment> equipment(new CGameEquipment());
    if (!equipment->Setup(def, 1, m_World.Get())) return TSmartPtr<CGameEquipment>();
    return equipment;
  }
  /// The owner, a character with a boxman puppet.
  CGameCharacter& Owner() {
    if (!m_Owner) {
      m_Owner = new CGameCharacter();
      m_Owner->SetPuppet(Build("boxman"));
    }
    return *m_Owner;
  }
  CSGSpatialBlock& Weapon() {
    CSGObject* node = SG::FindByName(Owner().GetPuppet()->GetScene(), "weapon");
    EXPECT_NE(node, nullptr);
    return *node->GetSpatial();
  }

  TSmartPtr<CGameWorld> m_World{new CGameWorld(m_App.m_Services)};
  TSmartPtr<CGameCharacter> m_Owner;
};

TEST_F(GameEquipmentTest, TheKindAndTheSetUpNeedAnEquipmentDefinition) {
  CObjectRegistry* registry = CDBFactory::GetRegistry(*m_App.GetDBManager(), "worldobject");
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->FindByName("game_equip"), &CGameEquipment::ms_ClassRecord);
  EXPECT_EQ(CGameEquipment::ms_ClassRecord.m_uTag, FourCC("gmEQ"));
  EXPECT_EQ(CGameEquipment::ms_RTTI.m_pParent, &CGameItem::ms_RTTI);

  EXPECT_FALSE(Make(Def("medkit", "game_item_def")));
  const CDBNodePtr def = Def("rifle");
  TSmartPtr<CGameEquipment> rifle = Make(def);
  ASSERT_TRUE(rifle);
  EXPECT_EQ(rifle->GetEquipmentDef(), def.Get());
}

TEST_F(GameEquipmentTest, AHeldMeshFollowsTheOwnersWeaponNode) {
  TSmartPtr<CGameEquipment> rifle = Make(Def("rifle"));
  ASSERT_TRUE(rifle);
  CSGSpatialBlock& weapon = Weapon();
  weapon.m_World.m_Transform = At(Vec3{1, 2, 3});
  rifle->FollowOwner();  // not held: nothing
  EXPECT_FALSE(rifle->GetSpatial()->m_Local.m_Transform == At(Vec3{1, 2, 3}));

  rifle->SetOwner(&Owner());
  ASSERT_NE(rifle->GetAttachment(), nullptr);
  for (const Vec3& position : {Vec3{1, 2, 3}, Vec3{-4, 0.5f, 7}}) {
    weapon.m_World.m_Transform = At(position);
    rifle->FollowOwner();
    EXPECT_EQ(rifle->GetSpatial()->m_Local.m_Transform, At(position));
    // Its world place is brought along at once, not at the next draw: shots
    // leave from it whether the frame is drawn or not.
    EXPECT_EQ(rifle->GetSpatial()->m_World.m_Transform, At(position));
  }

  rifle->SetOwner(nullptr);
  EXPECT_EQ(rifle->GetAttachment(), nullptr);
}

TEST_F(GameEquipmentTest, WithoutTheAttachmentTheMeshKeepsItsTransform) {
  CDBNodePtr def = Def("hat");
  def->SetString("mesh_attach", "antenna");
  TSmartPtr<CGameEquipment> hat = Make(def);
  ASSERT_TRUE(hat);
  hat->GetSpatial()->SetLocalTransform(At(Vec3{5, 5, 5}));
  hat->SetOwner(&Owner());
  EXPECT_EQ(hat->GetAttachment(), nullptr);
  Weapon().m_World.m_Transform = At(Vec3{1, 2, 3});
  hat->FollowOwner();
  EXPECT_EQ(hat->GetSpatial()->m_Local.m_Transform, At(Vec3{5, 5, 5}));
  hat->SetOwner(nullptr);
}

}  // namespace
}  // namespace vost::test
