// The game's weapon content as it ships: data/db/weapons.hxx with its effect
// sets, samples and emitters, the weapon meshes sgbuild writes, the English
// names of the weapon classes. The flashlight and laser-smoke textures are
// the lamp's content (tests/game/effects/LampTexturesTest.cpp).

#include "../characters/CharacterFixtures.h"
#include "effects/DBGameFXSequence.h"
#include "effects/DBGameFXSimple.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGSpatialBlock.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace vost::test {
namespace {

// Checks the shipped weapon definitions against the figures and links the game relies on. The
// fixture loads the database files into one tree and looks up nodes by path and weapons by name or
// path. Some tests read a definition's own fields directly; those that look at sounds, hits or
// hints call ReadFX first, because it fills these fields from the linked effects. Others set up a
// CGameWeapon in the fixture's world to see which nodes it finds and how its shared mesh is drawn.
class WeaponContentTest : public PuppetFixture {
 protected:
  WeaponContentTest() {
    // All four files go into the same tree, because the tests follow a weapon to nodes such as
    // "/game.fx.explosion" and "/samples.click" from one root.
    for (const char* name : {"weapons.hxx", "effects.hxx", "samples.hxx", "particles.hxx"})
      m_App.Load(VOST_SOURCE_DIR "/data/db", name);
  }
  CDBNodePtr Node(const char* path) { return m_App.Root().ResolveString(String(path)); }
  // A bare name is looked for in the players' lists, while a path starting with "/" also reaches
  // definitions outside them. The result is null when nothing matches.
  CDBGameWeaponDef* Weapon(const char* name) { return CDBGameWeaponDef::Find(m_App.GetDBManager(), String(name)); }

  // This initialiser runs before the constructor's body, so the world is built before the database
  // files are loaded. It needs only the inherited m_App, which is complete by then.
  TSmartPtr<CGameWorld> m_World{new CGameWorld(m_App.m_Services)};
};

TEST_F(WeaponContentTest, TheWeaponsHoldTheirFigures) {
  CDBGameWeaponDef* pistol = Weapon("pistol");
  ASSERT_NE(pistol, nullptr);
  // The comparison is exact. Values such as 25, 0.5 and 1.5 have exact binary forms, so no
  // tolerance is needed.
  EXPECT_EQ(pistol->m_fDamageMin, 25.0f);
  EXPECT_EQ(pistol->m_fDamageMin / 100.0f, 0.25f);
  ASSERT_NE(Weapon("shotgun"), nullptr);
  EXPECT_EQ(Weapon("shotgun")->m_iFireCount, 8);
  CDBGameWeaponDef* rifle = Weapon("rifle");
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(rifle->m_fWindup, 0.5f);
  EXPECT_TRUE(rifle->m_bGamepadWindup);
  // The wind-up radius comes from the effect set, not from the weapon's own keys, so it can be
  // checked only after this call.
  rifle->ReadFX();
  EXPECT_EQ(rifle->m_fWindupRadius, 4.0f);
  CDBGameWeaponDef* flamer = Weapon("flamethrower");
  ASSERT_NE(flamer, nullptr);
  EXPECT_STREQ(flamer->m_sWeaponType.GetCStr(), "flamethrower");
  EXPECT_GT(flamer->m_fHeatPerShot, 0.0f);
  EXPECT_GT(flamer->m_fOverheatDuration, 0.0f);
  EXPECT_GT(flamer->m_fHeatCoolingDuration, 0.0f);
  flamer->ReadFX();
  ASSERT_TRUE(flamer->m_OverheatFx.IsValid());
  // A valid link is not enough: the effect's "instance" child must also be of the simple kind, or
  // the cast gives null.
  EXPECT_NE(KindCast<CDBGameFX_Simple>(flamer->m_OverheatFx.ResolveChild("instance").Get()), nullptr);
  ASSERT_NE(Weapon("blade"), nullptr);
  EXPECT_EQ(Weapon("blade")->m_fMeleeRadius, 1.5f);
  EXPECT_GT(Weapon("blade")->m_fMeleeChargeVel, 0.0f);
  CDBGameWeaponDef* frag = Weapon("frag");
  ASSERT_NE(frag, nullptr);
  EXPECT_TRUE(frag->m_bGrenade);
  EXPECT_EQ(frag->m_iMagazine, 1);
  // The blast's key frame gives the hints: damage 50 in a radius of 3, and
  // its damage type over the definition's 5.
  frag->ReadFX();
  EXPECT_EQ(frag->m_DetonateFx, Node("/game.fx.explosion"));
  EXPECT_EQ(frag->m_fHintDamage, 50.0f);
  EXPECT_EQ(frag->m_fHintRadius, 3.0f);
  EXPECT_EQ(frag->m_iHintDamageType, 0);
}

TEST_F(WeaponContentTest, TheEffectSetResolves) {
  CDBGameWeaponDef* pistol = Weapon("pistol");
  ASSERT_NE(pistol, nullptr);
  pistol->ReadFX();
  // These fields are filled by ReadFX above. The list holds their addresses, so the loop looks at
  // the definition's own links.
  for (const CDBNodePtr* sound : {&pistol->m_FireSound, &pistol->m_ReloadSound, &pistol->m_ReloadEndSound,
                                  &pistol->m_FireLoopSound, &pistol->m_FireLoopEndSound, &pistol->m_WindupSound}) {
    EXPECT_TRUE(sound->IsValid());
  }
  EXPECT_EQ(pistol->m_ClickSound, Node("/samples.click"));
  // Each surface's hit is its sequence; unnamed surfaces take the dirt's.
  const struct {
    u32 surface;
    const char* fx;
  } hits[] = {{0, "/game.fx.hit.dirt"},   {1, "/game.fx.hit.wood"},   {2, "/game.fx.hit.metal"},
              {3, "/game.fx.hit.stone"},  {4, "/game.fx.hit.water"},  {66, "/game.fx.hit.dirt"},
              {77, "/game.fx.hit.flesh"}, {88, "/game.fx.hit.gorran"}};
  for (const auto& hit : hits) {
    const CDBNodePtr fx = pistol->GetHitFX(hit.surface);
    EXPECT_EQ(fx, Node(hit.fx)) << hit.surface;
    // Comparing nodes shows only that the link leads to the right place; this also requires an
    // instance of the sequence kind there.
    EXPECT_NE(KindCast<CDBGameFX_Sequence>(fx.ResolveChild("instance").Get()), nullptr) << hit.surface;
  }
  EXPECT_EQ(pistol->m_fMuzzleLightRadius, 4.0f);
  // The dotted URL reads the key "emitter" in the set's child "muzzle". The fallback is a null
  // node, so a missing link fails the check.
  EXPECT_TRUE(CDBNode::GetLinkByURL(pistol->m_FxSet, CDBURL("muzzle.emitter"), CDBNodePtr()).IsValid());
  EXPECT_TRUE(pistol->m_ProjectileMesh.IsValid());

  // Every sample sets its volume: one without is silent.
  const CDBNodePtr samples = Node("/samples");
  for (u32 i = 0; i < samples.GetChildCount(); ++i) {
    // Only the presence of the key is asked for, not its value. The sample's name is printed to
    // show which one lacks it.
    EXPECT_TRUE(CDBNode::HasParamByURL(samples.GetChild(i), CDBURL("volume")))
        << samples.GetChild(i).GetName().GetCStr();
  }
}

TEST_F(WeaponContentTest, EveryWeaponSetsUpWithItsMuzzleAndFlash) {
  for (const char* name : {"pistol", "shotgun", "rifle", "flamethrower", "blade", "frag",
                           "/game.weapon_creature.guard_pistol", "/game.weapon_creature.claws"}) {
    CDBGameWeaponDef* def = Weapon(name);
    ASSERT_NE(def, nullptr) << name;
    TSmartPtr<CGameWeapon> weapon(new CGameWeapon());
    ASSERT_TRUE(weapon->Setup(CDBNodePtr(def), 1, m_World.Get())) << name;
    // Anything with a melee radius or the grenade flag is no firearm. The blade, with radius 1.5,
    // and the frag, with the flag, must therefore have neither a muzzle nor a flash node.
    const bool firearm = def->m_fMeleeRadius <= 0.0f && !def->m_bGrenade;
    EXPECT_EQ(weapon->GetMuzzleNode() != nullptr, firearm) << name;
    EXPECT_EQ(weapon->GetFlashNode() != nullptr, firearm) << name;
    if (weapon->GetFlashNode()) {
      // The flash must start hidden, or it would show before the first shot.
      EXPECT_TRUE(weapon->GetFlashNode()->IsHidden()) << name;
    }
  }
}

TEST_F(WeaponContentTest, ThePreviewDrawsTheSharedMeshWhereItIsAsked) {
  CDBGameWeaponDef* def = Weapon("rifle");
  TSmartPtr<CGameWeapon> weapon(new CGameWeapon());
  ASSERT_TRUE(weapon->Setup(CDBNodePtr(def), 1, m_World.Get()));  // loads the mesh
  CSGObject* mesh = def->GetMesh();
  ASSERT_NE(mesh, nullptr);
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{1, 2, 3};
  // This call has to come before the one with a culler. DrawAt writes the position into the shared
  // mesh, where it stays, so in the other order the mesh would already be at (1, 2, 3) and the
  // check below would fail.
  def->DrawAt(at, nullptr, nullptr);  // no culler: nothing
  EXPECT_NE(mesh->GetSpatial()->m_Local.m_Transform.Translation(), at.Translation());
  TSmartPtr<CSGCuller> culler(new CSGCuller());
  def->DrawAt(at, culler.Get(), nullptr);
  EXPECT_EQ(mesh->GetSpatial()->m_Local.m_Transform.Translation(), at.Translation());
}

TEST_F(WeaponContentTest, EveryShotWeaponsCriticalHitDealsAtLeastItsDamage) {
  // "dmg_crit" defaults to 0: a critical hit without it would deal nothing.
  for (const char* name :
       {"pistol", "shotgun", "rifle", "flamethrower", "frag", "/game.weapon_creature.guard_pistol"}) {
    ASSERT_NE(Weapon(name), nullptr) << name;
    // The critical figure is a factor on the weapon's damage, so 1 means no less than a normal
    // hit. The blade and the claws are left out, as they fire no shots.
    EXPECT_GE(Weapon(name)->m_fDamageCrit, 1.0f) << name;
  }
}

TEST_F(WeaponContentTest, NonPlayersWeaponsAreAuthoredPerHundredOutsideThePlayersLists) {
  CDBGameWeaponDef* pistol = Weapon("pistol");
  CDBGameWeaponDef* guard = Weapon("/game.weapon_creature.guard_pistol");
  CDBGameWeaponDef* claws = Weapon("/game.weapon_creature.claws");
  ASSERT_NE(pistol, nullptr);
  ASSERT_NE(guard, nullptr);
  ASSERT_NE(claws, nullptr);
  // At difficulty 0 (scale 100) the guard's shot deals the player's.
  EXPECT_EQ(guard->m_fDamageMin * 100.0f, pistol->m_fDamageMin);
  EXPECT_GT(claws->m_fMeleeRadius, 0.0f);
  // Compiled files keep reals as 16.16 words: the hundredths are exact.
  for (const CDBGameWeaponDef* def : {guard, claws}) {
    // A value fits a 16.16 word exactly when this product is whole: 0.25 gives 16384, while 0.1
    // would give about 6553.6 and fail.
    const float words = def->m_fDamageMin * 65536.0f;
    EXPECT_EQ(words, std::trunc(words)) << def->GetName().GetCStr();
  }
  // No player list or shop sees them by name.
  for (const char* name : {"guard_pistol", "claws"}) EXPECT_EQ(Weapon(name), nullptr) << name;
}

TEST_F(WeaponContentTest, TheClassNamesAreInEnglish) {
  std::ifstream file(VOST_SOURCE_DIR "/data/locale/en.hxx");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. If the file cannot be opened the text is empty, and the searches below fail.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const char* name : {"pistol", "shotgun", "rifle", "flamethrower", "blade", "frag"}) {
    const String& key = Weapon(name)->m_sTypeDisplayName;
    // The quotes are part of the search, so a longer key that merely contains this one does not
    // count as a match.
    EXPECT_NE(text.find("\"" + std::string(key.GetCStr()) + "\""), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace vost::test
