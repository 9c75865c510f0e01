// Weapon definitions: defaults, the effect set and its hit table, the
// grenade hints, the look-ups by name, the AI distances, the upgrade-scaled
// figures and the stat ranges.

#include "../gameworld/InstanceTestSupport.h"
#include "effects/DBGameFXKeyframe.h"
#include "items/DBGameWeaponDef.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace vost::test {
namespace {

// Checks how a weapon definition turns its keys and its linked effects into the figures the game
// reads. Each test builds the nodes it needs in a database of its own, sets keys on them and
// compares the definition's fields or computed values. Fields that come from an effect set or a
// detonation effect are filled by ReadFX, so the nodes must be in place before that call. The stat
// ranges are static and outlive a test, so their test compares with the values it found at its
// start.
class WeaponDefTest : public ::testing::Test {
 protected:
  // A name already in the list gives the existing child, so one name yields one definition. The
  // cast gives null if that child is of another kind. The tree holds the node, so the raw pointer
  // is good while m_App lives.
  CDBGameWeaponDef* Make(const char* list, const char* name) {
    return KindCast<CDBGameWeaponDef>(m_App.Path(list).FindOrCreateChild("game_weapon_def", name).Get());
  }
  /// A weapon of the given upgrade type with heat 0.1 a shot, 10 shots a
  /// second of one projectile, cooling in `cooling` seconds.
  CDBGameWeaponDef* Heating(const char* name, i32 type, float cooling) {
    // These figures give 0.1 * 10 * 1 = 1 unit of heat a second, which keeps the expected times
    // easy to work out by hand.
    CDBGameWeaponDef* def = Make("lists.heat", name);
    def->SetI32("upgrade_type", type);
    def->SetReal("heat_per_shot", 0.1f);
    def->SetReal("fire_rate", 10.0f);
    def->SetI32("fire_count", 1);
    def->SetReal("heat_cooling_duration", cooling);
    return def;
  }
  // Adds one key frame to an effect. Frames keep the order of the calls, which matters when two of
  // them have the same damage.
  void KeyFrame(const char* effect, const char* name, float damage, float radius, u32 type) {
    CDBNodePtr frame = m_App.Path(effect).FindOrCreateChild("gFX_key", name);
    frame->SetReal("damage", damage);
    frame->SetReal("radius", radius);
    frame->SetUI32("damage_type", type);
  }

  // The test framework builds a new fixture for each test, so nodes made in one are not seen by
  // the next.
  CInstanceTestApp m_App;
};

TEST_F(WeaponDefTest, ANodeWithoutKeysHasTheDefaults) {
  CDBGameWeaponDef* def = Make("game.weapon1h", "bare");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(CDBGameWeaponDef::ms_ClassRecord.m_uTag, FourCC("dbWP"));
  // Type records are compared by address: the weapon's parent must be the equipment definition's
  // own record.
  EXPECT_EQ(CDBGameWeaponDef::ms_RTTI.m_pParent, &CDBGameEquipmentDef::ms_RTTI);
  EXPECT_NE(KindCast<CDBGameWeaponDef>(def->Allocate().Get()), nullptr);
  // The fallback is an empty string, so this passes only if the key is really there.
  EXPECT_STREQ(def->GetString("type", String()).GetCStr(), "game_weapon");
  EXPECT_EQ(def->m_iAmmoMax, 120);
  EXPECT_EQ(def->m_iAmmoPickup, 12);
  EXPECT_STREQ(def->m_sWeaponType.GetCStr(), "handgun");
  EXPECT_EQ(def->m_fDamageAmbush, 2.0f);
  EXPECT_EQ(def->m_fUpgradeEffect, 0.3f);
  EXPECT_EQ(def->m_fUpgradeScale, 1.0f);
  EXPECT_EQ(def->m_fFlashlightFov, 90.0f);
  EXPECT_STREQ(def->m_sFlashlightTexture.GetCStr(), "data/textures/projector_spotlight.pvr");
  EXPECT_TRUE(def->m_bVisibleProjectile);
  EXPECT_TRUE(def->m_bPlayRecoilAnim);

  // The equipment's nine keys, then the weapon's in their stored order.
  EXPECT_STREQ(def->GetNameAt(9), "anim_class");
  EXPECT_STREQ(def->GetNameAt(10), "fx");
  EXPECT_STREQ(def->GetNameAt(12), "m_type");
  EXPECT_STREQ(def->GetNameAt(def->Count() - 1), "flashlight_color");
  EXPECT_EQ(def->Count(), 9u + 50u);

  def->ReadFX();  // no effect set
  EXPECT_EQ(def->m_fMuzzleLightRadius, 4.0f);
  EXPECT_EQ(def->m_MuzzleLightColor, (Color4{1, 1, 1, 1}));
  EXPECT_EQ(def->m_iHintDamageType, 5);
  // Without an effect set there is no default hit either, so the result is null and a caller has
  // to expect that.
  EXPECT_TRUE(def->GetHitFX(2).IsNull());
}

TEST_F(WeaponDefTest, TheEffectSetFillsSoundsMuzzleProjectileAndHits) {
  // Asking for a path creates its node. The links set below are plain strings and lead somewhere
  // only because these nodes exist when ReadFX runs.
  const CDBNodePtr fire = m_App.Path("sounds.fire");
  const CDBNodePtr click = m_App.Path("samples.click");
  const CDBNodePtr dust = m_App.Path("fx.dust");
  const CDBNodePtr sparks = m_App.Path("fx.sparks");
  const CDBNodePtr set = m_App.Path("game.weapon_fx.standard");
  set->SetString("fire", "/sounds.fire");
  set->SetReal("windup_radius", 3.0f);
  m_App.Path("game.weapon_fx.standard.hit")->SetString("default", "/fx.dust");
  m_App.Path("game.weapon_fx.standard.hit")->SetString("metal", "/fx.sparks");
  // No node is made for this path, so the link is present but leads nowhere. Surface 1 must then
  // fall back to the dust.
  m_App.Path("game.weapon_fx.standard.hit")->SetString("wood", "/fx.missing");
  // An explicit 0 must be kept and not be taken for a missing key, which would give the default
  // radius of 4.
  m_App.Path("game.weapon_fx.standard.muzzle")->SetReal("light_radius", 0.0f);
  m_App.Path("game.weapon_fx.standard.projectile")->SetColor4("color", Color4{1, 0.5f, 0.25f, 0});
  // The mesh needs no key: the child node being there is enough for the definition to point to it.
  const CDBNodePtr mesh = m_App.Path("game.weapon_fx.standard.projectile.mesh");

  CDBGameWeaponDef* def = Make("game.weapon2h", "gun");
  // The set is given by its bare name and is looked for under "game.weapon_fx", unlike the sounds
  // and hits, which are full paths.
  def->SetString("fx", "standard");
  def->ReadFX();
  EXPECT_EQ(def->m_FxSet, set);
  EXPECT_EQ(def->m_FireSound, fire);
  EXPECT_EQ(def->m_ClickSound, click);  // the samples' click by default
  EXPECT_EQ(def->m_fWindupRadius, 3.0f);
  EXPECT_EQ(def->m_fMuzzleLightRadius, 0.0f);  // no muzzle light
  EXPECT_EQ(def->m_ProjectileMesh, mesh);
  EXPECT_EQ(def->m_ProjectileColor2, def->m_ProjectileColor);  // no "color2"
  EXPECT_EQ(def->m_ProjectileColor2, (Color4{1, 0.5f, 0.25f, 0}));

  // Only "default" and "metal": every other surface takes the default; a
  // link that names nothing too.
  const struct {
    u32 surface;
    CDBNodePtr fx;
  } kCases[] = {{0, dust}, {1, dust}, {2, sparks}, {3, dust}, {4, dust}, {66, dust}, {77, dust}, {88, dust}, {9, dust}};
  for (const auto& c : kCases) EXPECT_EQ(def->GetHitFX(c.surface), c.fx) << c.surface;
}

TEST_F(WeaponDefTest, TheSetIsReadOnceButLookedForAgainWhileMissing) {
  CDBGameWeaponDef* def = Make("game.weapon1h", "late");
  def->SetString("fx", "later");
  // The set does not exist yet. The failed look-up must not count as a read, or the next call
  // would not find the set made below.
  def->ReadFX();
  EXPECT_TRUE(def->m_FxSet.IsNull());
  m_App.Path("game.weapon_fx.later")->SetReal("rumble", 0.5f);
  def->ReadFX();
  EXPECT_EQ(def->m_fRumble, 0.5f);
  // Once a set has been found, a later ReadFX does not read it again, so changes to its keys do
  // not reach this definition.
  m_App.Path("game.weapon_fx.later")->SetReal("rumble", 0.9f);
  def->ReadFX();
  EXPECT_EQ(def->m_fRumble, 0.5f);  // kept as read
}

TEST_F(WeaponDefTest, GrenadeHintsComeFromTheDetonationEffect) {
  KeyFrame("fx.blast", "a", 30, 2, 7);
  KeyFrame("fx.blast", "b", 50, 4, 8);
  KeyFrame("fx.blast", "c", 50, 3, 9);  // a tie keeps the earlier type
  KeyFrame("fx.blast", "d", 0, 9, 10);  // no damage, no radius
  CDBGameWeaponDef* grenade = Make("game.grenade", "frag");
  grenade->SetString("fx_detonate", "/fx.blast");
  grenade->ReadFX();
  // The damage is the sum over the frames, 30 + 50 + 50 + 0 = 130. The radius is the largest among
  // frames that deal damage, 4 and not the 9 of "d". The type is that of the strongest frame, here
  // "b" with 8.
  EXPECT_EQ(grenade->m_fHintDamage, 130.0f);
  EXPECT_EQ(grenade->m_fHintRadius, 4.0f);
  EXPECT_EQ(grenade->m_iHintDamageType, 8);

  const CDBNodePtr own = m_App.Path("fx.hinted");
  // With this flag the effect's own hint keys replace what the key frames would give. The frame
  // added below has far larger figures, so any use of it would show.
  own->SetBool("hint", true);
  own->SetI32("hint_damage", 75);
  own->SetI32("hint_damage_type", 3);
  own->SetReal("hint_radius", 6.0f);
  KeyFrame("fx.hinted", "a", 500, 50, 1);
  const CDBNodePtr sticky = m_App.Path("fx.sticky");
  // The sticky effect has no "hint" flag, yet its damage type is still expected to be taken.
  sticky->SetI32("hint_damage_type", 4);
  CDBGameWeaponDef* mine = Make("game.grenade", "mine");
  mine->SetString("fx_detonate", "/fx.hinted");
  mine->SetString("fx_sticky", "/fx.sticky");
  mine->ReadFX();
  EXPECT_EQ(mine->m_fHintDamage, 75.0f);
  EXPECT_EQ(mine->m_iHintDamageType, 3);
  EXPECT_EQ(mine->m_fHintRadius, 6.0f);
  EXPECT_EQ(mine->m_iStickyHintDamageType, 4);
}

TEST_F(WeaponDefTest, FindPrefersOneHandedAndRefusesOtherKinds) {
  CDBGameWeaponDef* one = Make("game.weapon1h", "twin");
  Make("game.weapon2h", "twin");
  CDBGameWeaponDef* two = Make("game.weapon2h", "only2h");
  CDBGameWeaponDef* grenade = Make("game.grenade", "frag");
  // This is equipment but not a weapon, so even its full path must give null.
  m_App.Path("game.outfit").FindOrCreateChild("game_equip_def", "vest");
  // A node of the plain kind in a weapon list: the name is found, but the kind is wrong.
  m_App.Path("game.weapon1h.plain");

  EXPECT_EQ(CDBGameWeaponDef::Find(m_App.GetDBManager(), "twin"), one);
  EXPECT_EQ(CDBGameWeaponDef::Find(m_App.GetDBManager(), "only2h"), two);
  EXPECT_EQ(CDBGameWeaponDef::Find(m_App.GetDBManager(), "frag"), grenade);
  EXPECT_EQ(CDBGameWeaponDef::Find(m_App.GetDBManager(), "/game.weapon2h.only2h"), two);
  EXPECT_EQ(CDBGameWeaponDef::Find(m_App.GetDBManager(), "/game.outfit.vest"), nullptr);
  EXPECT_EQ(CDBGameWeaponDef::Find(m_App.GetDBManager(), "plain"), nullptr);
  EXPECT_EQ(CDBGameWeaponDef::Find(m_App.GetDBManager(), "missing"), nullptr);
  EXPECT_EQ(CDBGameWeaponDef::Find(m_App.GetDBManager(), ""), nullptr);

  // Placed between two weapons, this node shows that the loadout skips it and goes on to "last"
  // behind it.
  m_App.Path("game.weapon2h.plain");
  CDBGameWeaponDef* last = Make("game.weapon2h", "last");
  const TArray<CDBGameWeaponDef*> all = CDBGameWeaponDef::GetLoadoutWeapons(m_App.GetDBManager());
  ASSERT_EQ(all.GetCount(), 4u);  // "plain" is no weapon, nor a grenade one for the loadout
  // One-handed weapons come first, then the two-handed in list order. Both weapons named "twin"
  // are listed, the second at index 1, so equal names are not merged.
  EXPECT_EQ(all[0], one);
  EXPECT_EQ(all[2], two);
  EXPECT_EQ(all[3], last);
}

TEST_F(WeaponDefTest, AIDistances) {
  CDBGameWeaponDef* def = Make("lists.ai", "gun");
  EXPECT_EQ(def->GetAIMinDist(), 1.0f);
  def->SetReal("eff_range", 10.0f);
  // Without a key of its own the largest distance follows from the effective range: 10 gives 20.
  EXPECT_EQ(def->GetAIMaxDist(), 20.0f);
  def->SetReal("ai_mindist", 3.0f);
  def->SetReal("ai_maxdist", 8.0f);
  EXPECT_EQ(def->GetAIMinDist(), 3.0f);
  // The explicit key wins, even though 8 is less than the effective range of 10.
  EXPECT_EQ(def->GetAIMaxDist(), 8.0f);
}

TEST_F(WeaponDefTest, UpgradeScaledFigures) {
  // The whole part of the points is taken and divided by 10: 9.99 gives 9 / 10 = 0.9, and 10.99
  // gives 10 / 10 = 1.
  EXPECT_FLOAT_EQ(CDBGameWeaponDef::GetUpgradeLevel(9.99f), 0.9f);
  EXPECT_EQ(CDBGameWeaponDef::GetUpgradeLevel(10.0f), 1.0f);
  EXPECT_EQ(CDBGameWeaponDef::GetUpgradeLevel(10.99f), 1.0f);

  CDBGameWeaponDef* def = Make("lists.up", "gun");
  def->SetReal("ui_damage", 20.0f);
  def->SetReal("fire_rate", 10.0f);
  // With the default effect of 0.3 a full upgrade gives a factor of 1.3. Type 0 puts it on the
  // damage, 20 * 1.3 * 10 = 260, and type 1 on the fire rate, 20 * 13 = 260. Types 2 and 5 leave
  // both alone, 20 * 10 = 200.
  const struct {
    i32 type;
    float damageFactor, damageRate, fireRate;
  } kCases[] = {{0, 1.3f, 260.0f, 10.0f}, {1, 1.0f, 260.0f, 13.0f}, {2, 1.0f, 200.0f, 10.0f}, {5, 1.0f, 200.0f, 10.0f}};
  for (const auto& c : kCases) {
    // The same definition is used for every row; the figures follow the key's current value.
    def->SetI32("upgrade_type", c.type);
    EXPECT_FLOAT_EQ(def->GetUpgradeDamageFactor(1.0f), c.damageFactor) << c.type;
    EXPECT_FLOAT_EQ(def->GetUIDamageRate(1.0f), c.damageRate) << c.type;
    EXPECT_FLOAT_EQ(def->GetUIFireRate(1.0f), c.fireRate) << c.type;
  }
}

TEST_F(WeaponDefTest, TimeToOverheat) {
  // Heat rises by 1 a second and cooling takes away 1 / 2, so the net 0.5 a second needs 2 seconds
  // to reach 1.
  EXPECT_FLOAT_EQ(Heating("t0", 0, 2.0f)->GetTimeToOverheat(0.0f), 2.0f);
  // The figure agrees with heat divided by 1.3 and cooling multiplied by 1.3: 0.7692 - 0.65 =
  // 0.1192 a second, and 1 / 0.1192 is about 8.387 seconds.
  EXPECT_NEAR(Heating("t2", 2, 2.0f)->GetTimeToOverheat(1.0f), 8.387f, 0.001f);
  // The result is the same as without an upgrade: the faster fire of type 1 is not counted in the
  // heat.
  EXPECT_FLOAT_EQ(Heating("t1", 1, 2.0f)->GetTimeToOverheat(1.0f), 2.0f);
  // A cooling duration of 0 gives the largest float, the value that stands for no overheating,
  // instead of a division by zero.
  EXPECT_EQ(Heating("cold", 0, 0.0f)->GetTimeToOverheat(0.0f), 3.4028235e38f);
  CDBGameWeaponDef* none = Heating("none", 0, 2.0f);
  none->SetReal("heat_per_shot", 0.0f);
  EXPECT_EQ(none->GetTimeToOverheat(0.0f), FLT_MAX);
}

TEST_F(WeaponDefTest, StatRangesOnlyWiden) {
  // The ranges may already hold values from tests that ran earlier in the same process, so the
  // expected results below start from these.
  const float highestHeat = CDBGameWeaponDef::GetHighestHeatScore();
  const float lowestHeat = CDBGameWeaponDef::GetLowestHeatScore();
  CDBGameWeaponDef* def = Heating("ranged", 2, 2.0f);
  def->SetReal("overheat_duration", 3.0f);
  EXPECT_FLOAT_EQ(def->GetHeatScore(0.0f), 55.0f);
  // A full upgrade of this type lowers the score by the factor 1.3: 55 / 1.3 is about 42.31. That
  // is why the highest score is looked for at level 0 and the lowest at level 1.
  EXPECT_NEAR(def->GetHeatScore(1.0f), 42.31f, 0.01f);
  // A child that is no weapon, which the update has to pass over.
  m_App.Path("lists.heat.plain");
  CDBGameWeaponDef::UpdateStatRanges(m_App.Path("lists.heat"));
  EXPECT_EQ(CDBGameWeaponDef::GetHighestHeatScore(), std::max(highestHeat, def->GetHeatScore(0.0f)));
  EXPECT_EQ(CDBGameWeaponDef::GetLowestHeatScore(), std::min(lowestHeat, def->GetHeatScore(1.0f)));
  // Only a lower bound can be checked here, since an earlier update may have left a higher value.
  EXPECT_GE(CDBGameWeaponDef::GetHighestTimeToOverheat(), def->GetTimeToOverheat(0.0f));
  EXPECT_GE(CDBGameWeaponDef::GetHighestFireRate(), 10.0f);

  // A milder weapon (heat score 1) lowers nothing but the lowest.
  const float highest = CDBGameWeaponDef::GetHighestHeatScore();
  const float lowest = CDBGameWeaponDef::GetLowestHeatScore();
  Make("lists.mild", "mild")->SetReal("overheat_duration", 1.0f);
  CDBGameWeaponDef::UpdateStatRanges(m_App.Path("lists.mild"));
  EXPECT_EQ(CDBGameWeaponDef::GetHighestHeatScore(), highest);
  // The lowest becomes 1 only if nothing smaller had been recorded before.
  EXPECT_EQ(CDBGameWeaponDef::GetLowestHeatScore(), std::min(lowest, 1.0f));
}

}  // namespace
}  // namespace vost::test
