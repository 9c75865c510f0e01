// Effect key frames: their keys, defaults and written order, how the four
// references resolve, cache and follow a Touch; the placement transform
// for emitters and spawned objects, with the fast inverse square root's
// value at 1 (0.99830717) in the normalised axes.

#include "../gameworld/InstanceTestSupport.h"
#include "effects/DBGameFXKeyframe.h"
#include "effects/EffectPlacement.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

constexpr float kUnit = 0.99830717f;  // FastRSqrt(1)

class KeyframeTest : public ::testing::Test {
 protected:
  CInstanceTestApp m_App;
};

TEST_F(KeyframeTest, ANewKeyFrameHasItsKeysInOrderWithTheirDefaults) {
  TSmartPtr<CDBGameFX_Keyframe> key(new CDBGameFX_Keyframe());
  const char* names[] = {"emit",          "emit_Y",          "emit2",       "emit2_Y",        "sound",
                         "sound_Y",       "sound_duration",  "light",       "duration",       "radius",
                         "damage_tick",   "damage",          "damage_type", "damage_context", "afflict_dur",
                         "afflict",       "force",           "rumble",      "noise_r",        "noise_type",
                         "friendly_fire", "ignore_collision"};
  ASSERT_EQ(key->Count(), 22u);
  for (u32 i = 0; i < 22; ++i) EXPECT_STREQ(key->GetNameAt(i), names[i]) << i;
  EXPECT_EQ(key->GetSoundDuration(), 0.1f);
  EXPECT_EQ(key->GetDamageTick(), -1.0f);
  EXPECT_TRUE(key->GetFriendlyFire());
  EXPECT_FALSE(key->GetIgnoreCollision());
  EXPECT_EQ(key->GetDuration(), (Vec2{0, 0}));
  EXPECT_EQ(key->GetDamage(), 0.0f);

  // The keys are bound: a set writes the field.
  key->SetReal("damage", 50.0f);
  key->SetVec2("duration", Vec2{1, 2});
  key->SetUI32("damage_context", 1);
  key->SetBool("friendly_fire", false);
  EXPECT_EQ(key->GetDamage(), 50.0f);
  EXPECT_EQ(key->GetDuration(), (Vec2{1, 2}));
  EXPECT_EQ(key->GetDamageContext(), 1u);
  EXPECT_FALSE(key->GetFriendlyFire());

  EXPECT_EQ(CDBGameFX_Keyframe::ms_ClassRecord.m_uTag, 0x4B586264u);  // "dbXK" in reading order
  EXPECT_STREQ(CDBGameFX_Keyframe::ms_ClassRecord.m_pszKindName, "gFX_key");
  EXPECT_EQ(CDBGameFX_Keyframe::ms_RTTI.m_pParent, &CDBNode::ms_RTTI);
  EXPECT_NE(KindCast<CDBGameFX_Keyframe>(m_App.Root().FindOrCreateChild("gFX_key", "made").Get()), nullptr);
}

TEST_F(KeyframeTest, ReferencesResolveOnceAndAgainAfterATouch) {
  TSmartPtr<CDBGameFX_Keyframe> key(new CDBGameFX_Keyframe());
  key->SetDatabase(&m_App.m_Database);
  for (const char* none : {"", "/"}) {
    key->SetString("emit", none);
    key->Touch();
    EXPECT_TRUE(key->GetEmit().IsNull()) << none;
  }

  // A text naming nothing yet is looked up again at the next call.
  key->SetString("emit", "/game.fx.first");
  key->SetString("sound", "/game.fx.sound");
  key->SetString("light", "/game.fx.light");
  key->SetString("emit2", "/game.fx.second");
  key->Touch();
  EXPECT_TRUE(key->GetEmit().IsNull());
  const CDBNodePtr first = m_App.Path("game.fx.first");
  EXPECT_EQ(key->GetEmit(), first);
  EXPECT_EQ(key->GetSound(), m_App.Path("game.fx.sound"));
  EXPECT_EQ(key->GetLight(), m_App.Path("game.fx.light"));
  EXPECT_EQ(key->GetEmit2(), m_App.Path("game.fx.second"));

  // Cached until a Touch: a changed text then names the new node.
  const CDBNodePtr other = m_App.Path("game.fx.other");
  key->SetString("emit", "/game.fx.other");
  EXPECT_EQ(key->GetEmit(), first);
  key->Touch();
  EXPECT_EQ(key->GetEmit(), other);
}

void ExpectRows(const Matrix43& m, const Vec3 (&rows)[4]) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(m[i].x, rows[i].x, 1e-6f) << "row " << i;
    EXPECT_NEAR(m[i].y, rows[i].y, 1e-6f) << "row " << i;
    EXPECT_NEAR(m[i].z, rows[i].z, 1e-6f) << "row " << i;
  }
}

TEST(EffectPlacementTest, RowsFollowTheDirectionAndTheSteepRules) {
  using R = EPlacementRule;
  for (R rule : {R::Emitter, R::SpawnedObject}) {
    ExpectRows(EffectPlacement(Vec3{0, 0, 1}, Vec3{1, 2, 3}, 0.5f, rule),
               {{kUnit, 0, 0}, {0, kUnit, 0}, {0, 0, 1}, {1, 2.5f, 3}});
    // Straight up: both rules build about (1, 0, 0).
    ExpectRows(EffectPlacement(Vec3{0, 1, 0}, Vec3{}, 0.0f, rule),
               {{0, 0, kUnit}, {kUnit, 0, 0}, {0, 1, 0}, {0, 0, 0}});
  }
  // A steep direction off the vertical: emitters build about (d.z, 0, -d.x),
  // spawned objects about (1, 0, 0).
  const Vec3 steep{0.3f, 0.95f, 0.0f};
  const Matrix43 emitter = EffectPlacement(steep, Vec3{}, 0.0f, R::Emitter);
  const Matrix43 object = EffectPlacement(steep, Vec3{}, 0.0f, R::SpawnedObject);
  EXPECT_NEAR(emitter[0].x, 0.95f / 0.9962f, 0.003f);  // (0, 0, -0.3) x d, normalised
  EXPECT_NEAR(emitter[0].y, -0.3f / 0.9962f, 0.003f);
  EXPECT_NEAR(object[0].z, 1.0f, 0.003f);  // (1, 0, 0) x d = (0, 0, 0.95)
  EXPECT_EQ(object[2], steep);             // forward is kept as given
  // The zero direction gives zero axes, never NaN.
  const Matrix43 none = EffectPlacement(Vec3{}, Vec3{}, 0.0f, R::Emitter);
  EXPECT_EQ(none[0], (Vec3{}));
  EXPECT_EQ(none[1], (Vec3{}));
}

}  // namespace
}  // namespace vost::test
