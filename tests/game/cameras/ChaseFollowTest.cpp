// The chase camera on a game world: the follow of a character and of a
// placed instance, the snap requests and their one consumer (the apply), the
// glide and its easings, the scoped aim's look-ahead, the shake, the swing
// behind a character and the bearing held while the keys walk.

#include "CameraFixtures.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBManager.h"
#include "files/FileDevice.h"
#include "foundation/FastMath.h"
#include "gameapp/GameKinds.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "kinds/EngineDBKinds.h"
#include "scenegraph/SGAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vost::test {
namespace {

// Steps the chase camera of a real world by hand at 60 updates a second and checks where it
// stands, looks and hands its view. The fixture loads the test weapons, builds characters and
// locators to follow, and moves them; Tick then runs the camera's Animate followed by its Apply.
// The two halves matter: timers, the shake and the aim advance in Animate, while a pending snap
// waits for Apply. Several tests call Animate or Apply alone to look at one half, and many
// expected numbers are counts of these steps.
constexpr float kStep = 1.0f / 60.0f;

// Leaves the height out, because the camera keeps its distance on the ground plane and its height
// separately.
float Horizontal(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

/// Degrees between the horizontal parts of `a` and `b`.
float AngleBetween(const Vec3& a, const Vec3& b) {
  // Rounding can push the cosine of two nearly parallel vectors just past 1, where acos gives NaN,
  // so it is clamped below. Neither vector may be purely vertical, as its horizontal length is the
  // divisor.
  const float cosine = (a.x * b.x + a.z * b.z) / (Horizontal(a) * Horizontal(b));
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine))) * 57.29578f;
}

class ChaseFollowTest : public ::testing::Test {
 protected:
  ChaseFollowTest() {
    RegisterEngineDBKinds();
    RegisterGameKinds(m_Database);
    CDBManager* database = &m_Database;
    CFileDevice device(VOST_SOURCE_DIR "/tests/game/cameras/data", nullptr);
    // The device lives only as long as this constructor, so the database's former file system is
    // remembered and put back once the weapons are loaded.
    IFileSystem* files = database->GetFileSystem();
    database->SetFileSystem(&device);
    EXPECT_TRUE(database->LoadFile("weapons.hxx", database->GetRoot()));
    database->SetFileSystem(files);
  }

  // The camera under test is the one the world made for itself, not one built by the test.
  CUICameraChase& Camera() { return *m_World->m_spChaseCamera; }

  /// A character standing at `at`, facing +z, whose puppet's scene is its
  /// scene node.
  TSmartPtr<CGameCharacter> Character(const Vec3& at = Vec3{}) {
    TSmartPtr<CGameCharacter> character(new CGameCharacter());
    character->SetPuppet(new CGamePuppet());
    // The scene has to be on the puppet before it is made the character's scene node, and Place in
    // turn needs that node.
    character->GetPuppet()->m_pScene = new CSGAnimation();
    character->SetSceneNode(character->GetPuppet()->m_pScene.Get());
    Place(*character, at);
    return character;
  }
  // No world update runs in these tests, so the node's transform is refreshed by hand; otherwise
  // the move would stop at the character and not reach its scene.
  static void Place(CGameCharacter& character, const Vec3& at) {
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = at;
    character.SetTransform(transform);
    character.GetSceneNode()->UpdateTransform(nullptr, 0);
  }
  /// Gives `character` the weapon "/camera_tests.<name>" in hand.
  void Arm(CGameCharacter& character, const char* name) {
    TSmartPtr<CGameWeapon> weapon(new CGameWeapon());
    weapon->m_pWeaponDef =
        KindCast<CDBGameWeaponDef>(m_Database.GetRoot().ResolveString(String("/camera_tests.") + name).Get());
    // A failed ASSERT returns from this helper alone and the test goes on; it also requires the
    // helper to return void.
    ASSERT_NE(weapon->m_pWeaponDef, nullptr) << name;
    character.GetGear().m_aWeapons.Append(weapon);
    // Index 0 is the weapon just added as long as the character's gear was empty, so a character
    // is armed once.
    character.GetGear().m_iCurrentWeapon = 0;
  }
  TSmartPtr<CDBGameLocator> Locator(const Vec3& at) {
    TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
    locator->SetPosition(at);
    return locator;
  }
  /// `count` ticks as the in-game screen runs them: the update, then the
  /// render's apply.
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      Camera().Animate(kStep);
      Camera().Apply();
    }
  }

  // The declaration order counts: the platform and the render device are in place before the
  // world, built last, makes its camera, and they outlive it.
  CCameraPlatform m_Platform;
  CViewDevice m_Device;
  CDBManager m_Database;
  TSmartPtr<CGameWorld> m_World{new CGameWorld()};
};

// The hero faces +z from the origin, so behind is -z: the eye lands 5 back and 7.5 up. It looks at
// a point 0.6 above the feet, which makes the view's y 0.6 - 7.5 = -6.9. SetTarget does this at
// once and leaves no snap pending.
TEST_F(ChaseFollowTest, StandsBehindACharacterAndKeepsItsDistanceAndHeight) {
  TSmartPtr<CGameCharacter> hero = Character();
  Camera().SetTarget(hero.Get());
  EXPECT_NEAR(Camera().m_vEye.x, 0.0f, 0.01f);
  EXPECT_NEAR(Camera().m_vEye.y, 7.5f, 0.01f);
  EXPECT_NEAR(Camera().m_vEye.z, -5.0f, 0.01f);
  const Vec3 looked = Camera().m_vEye + Camera().m_vView;
  EXPECT_NEAR(looked.x, 0.0f, 1e-5f);
  EXPECT_NEAR(looked.y, 0.6f, 1e-5f);
  EXPECT_NEAR(looked.z, 0.0f, 1e-5f);
  EXPECT_FALSE(Camera().m_bSnap);

  // The follow recomputes the eye from its last position on each tick, so an error in the distance
  // would add up; a hundred ticks must show no drift.
  for (int i = 0; i < 100; ++i) {
    Tick();
    ASSERT_NEAR(Horizontal(Camera().m_vEye), 5.0f, 0.01f) << i;
    ASSERT_EQ(Camera().m_vEye.y, 7.5f) << i;
  }

  // The follow's length comes from the one-step root: a bearing of (3, 4)
  // ends 25 / (25 x FastRSqrt(25)) away, not exactly 5.
  Camera().m_vEye = Vec3{-3, 7.5f, -4};
  Camera().Apply();
  EXPECT_NEAR(Horizontal(Camera().m_vEye), 25.0f / (25.0f * FastRSqrt(25.0f)), 1e-5f);
  // The approximate root lies slightly under 1/5, which puts the camera about 0.0078 farther out
  // than 5.
  EXPECT_NEAR(Horizontal(Camera().m_vEye), 5.0078f, 1e-4f);
  EXPECT_NEAR(Camera().m_vEye.x / Camera().m_vEye.z, 0.75f, 1e-5f) << "the bearing is kept";
}

// While the character aims, the camera copies its movement in full within one tick and keeps its
// direction. Once the exit is reached the eye stays put wherever the character goes.
TEST_F(ChaseFollowTest, AimingTranslatesTheCameraAndTheExitFreezesIt) {
  TSmartPtr<CGameCharacter> hero = Character();
  Camera().SetTarget(hero.Get());
  const Vec3 eye = Camera().m_vEye;
  const Vec3 view = Camera().m_vView;

  hero->GetMotion().m_bAiming = 1;
  Place(*hero, Vec3{2, 0, 3});
  Tick();
  EXPECT_EQ(Camera().m_vView, view);
  EXPECT_NEAR(Camera().m_vEye.x, eye.x + 2, 1e-5f);
  EXPECT_NEAR(Camera().m_vEye.z, eye.z + 3, 1e-5f);

  hero->GetMotion().m_bAiming = 0;
  hero->SetExitReached(true);
  const Vec3 frozen = Camera().m_vEye;
  // Counting from here shows that the frozen camera still hands over one view per tick, three for
  // three ticks.
  const int views = m_Device.m_iViews;
  Place(*hero, Vec3{9, 0, 9});
  Tick(3);
  EXPECT_EQ(Camera().m_vEye, frozen);
  EXPECT_EQ(m_Device.m_iViews, views + 3) << "the view is still handed over";
}

TEST_F(ChaseFollowTest, AHeldBearingTranslatesTheCameraButASwingStillTurnsIt) {
  TSmartPtr<CGameCharacter> hero = Character();
  Camera().SetTarget(hero.Get());
  const Vec3 view = Camera().m_vView;
  Camera().HoldBearing(true);
  // Thirty steps of 0.2 along x add up to 6, sideways to the camera. The eye must move by the same
  // 6 with its view exactly unchanged.
  for (int i = 1; i <= 30; ++i) {
    Place(*hero, Vec3{0.2f * float(i), 0, 0});
    Tick();
  }
  EXPECT_EQ(Camera().m_vView, view) << "a side walk would have turned it";
  EXPECT_NEAR(Camera().m_vEye.x, 6.0f, 1e-4f);

  // Seen from its side, a swing behind it turns the camera all the same.
  Camera().m_vView = Vec3{-5, -6.9f, 0};
  const Vec3 side = Camera().m_vView;
  Camera().SwingBehind(0.5f);
  Tick();
  EXPECT_GT(AngleBetween(Camera().m_vView, side), 1.0f);

  Camera().HoldBearing(false);
  // One tick has used little of the half-second swing. Clearing the rest makes sure that the turn
  // measured next comes from the walk.
  Camera().m_fSwingTimer = 0.0f;
  const Vec3 held = Camera().m_vView;
  Place(*hero, Vec3{12, 0, 0});
  Tick();
  EXPECT_GT(AngleBetween(Camera().m_vView, held), 1.0f) << "let go, it turns toward the walk again";
}

TEST_F(ChaseFollowTest, ApproachesAPlacedInstanceAndSnapsToANewTargetAtTheNextApply) {
  TSmartPtr<CDBGameLocator> spot = Locator(Vec3{0.5f, 0, 0.5f});
  Camera().SetTarget(spot.Get());
  // Lets the approach settle on the first position, so that the jump below starts from a distance
  // of 10.
  Tick(600);
  spot->SetPosition(Vec3{10.5f, 0, 0.5f});
  Tick(10);
  // 10 x 0.94^10, in single precision.
  EXPECT_NEAR(Distance(Camera().m_vFocus, spot->GetPosition()), 5.386f, 1e-3f);

  // As a script's "camera jump" does during the world's update: the tick's
  // update comes between the request and the apply.
  TSmartPtr<CDBGameLocator> other = Locator(Vec3{-20.5f, 0, 4.5f});
  // Unlike SetTarget, SwitchTarget does not move the camera: it records a snap request. The update
  // in between must leave that request pending, or the camera would approach the new target slowly
  // instead of landing on it.
  Camera().SwitchTarget(other.Get());
  EXPECT_TRUE(Camera().m_bSnap);
  Tick();
  EXPECT_EQ(Camera().m_vFocus, other->GetPosition());
  EXPECT_FALSE(Camera().m_bSnap);

  // The same target, or something that cannot be followed, changes nothing.
  Camera().SwitchTarget(other.Get());
  EXPECT_FALSE(Camera().m_bSnap);
  // This character has no puppet and no scene node, so there is no place to follow; like null, it
  // leaves the current target as it is.
  TSmartPtr<CGameCharacter> nowhere(new CGameCharacter());
  Camera().SwitchTarget(nowhere.Get());
  Camera().SwitchTarget(nullptr);
  EXPECT_EQ(Camera().m_Target.Get(), other.Get());

  Camera().Recenter();
  EXPECT_TRUE(Camera().m_bSnap);
  // Uses up the request made by Recenter, so that the next check sees the one made by TakeOver.
  Tick();
  Camera().TakeOver(nullptr);
  EXPECT_TRUE(Camera().m_bSnap);
}

TEST_F(ChaseFollowTest, GlidesByEachEasingAndHandsOverToTheFollow) {
  // The expected shares fit 1 - cos(x) for mode 1 and sin(x) for mode 2, with x = 1.57075 / 2, and
  // half of 1 - cos(x) for mode 3, with x = 3.1415 / 2. Modes 4 and 7 are linear at this point.
  struct Case {
    i32 mode;
    float share;
  };
  // Half way through a two-second glide, with the game's 3.1415 and 1.57075.
  for (const Case c : {Case{1, 0.2928f}, Case{2, 0.7070f}, Case{3, 0.4999f}, Case{4, 0.5f}, Case{7, 0.5f}}) {
    SCOPED_TRACE(c.mode);
    TSmartPtr<CDBGameLocator> start = Locator(Vec3{0.5f, 0, 0.5f});
    TSmartPtr<CDBGameLocator> goal = Locator(Vec3{20.5f, 0, 0.5f});
    Camera().SetTarget(start.Get());
    Tick(600);
    // The third argument is a speed: 20 units at 10 a second take 2 seconds, so the 60 ticks below
    // reach the half-way mark.
    Camera().GlideTo(goal.Get(), c.mode, 10.0f);
    EXPECT_FLOAT_EQ(Camera().m_fGlideDuration, 2.0f);
    Tick(60);
    EXPECT_NEAR((Camera().m_vFocus.x - 0.5f) / 20.0f, c.share, 1e-3f);
    // The glide places the camera: 8.75 above the focus, no follow.
    EXPECT_NEAR(Camera().m_vEye.y - Camera().m_vFocus.y, 8.75f, 1e-5f);
    // A step of 1/60 s summed 120 times in single precision falls just short
    // of 2: the glide ends on the next update.
    Tick(60);
    EXPECT_TRUE(Camera().IsGliding());
    Tick();
    EXPECT_FALSE(Camera().IsGliding());
    EXPECT_FALSE(Camera().m_bSnap) << "the glide's first apply used its snap request up";
    // From the eye to the focus, once the glide is over and the follow has taken charge again: its
    // distance of 5 is back, and the direction is (sin a, -cos a) of the glide's last angle.
    const Vec3 d = Camera().m_vFocus - Camera().m_vEye;
    EXPECT_NEAR(Horizontal(d), 5.0f, 0.01f);
    const float angle = Camera().m_fGlideAngle;
    EXPECT_NEAR(d.x / Horizontal(d), std::sin(angle), 1e-4f) << "the glide's bearing is kept";
    EXPECT_NEAR(d.z / Horizontal(d), -std::cos(angle), 1e-4f);
  }

  TSmartPtr<CDBGameLocator> here = Locator(Vec3{0.5f, 0, 0.5f});
  Camera().SetTarget(here.Get());
  Tick(600);
  TSmartPtr<CDBGameLocator> there = Locator(Vec3{5.5f, 0, 0.5f});
  // A duration is distance over speed, so speed 0 has none to give and no glide starts.
  Camera().GlideTo(there.Get(), 3, 0.0f);
  EXPECT_FALSE(Camera().IsGliding()) << "speed 0";
  Camera().GlideTo(here.Get(), 3, 10.0f);
  // The approach merely nears its goal, so the focus is set by hand to make the remaining distance
  // exactly zero.
  Camera().m_vFocus = here->GetPosition();
  Camera().GlideTo(here.Get(), 3, 10.0f);
  EXPECT_FALSE(Camera().IsGliding()) << "no distance";
}

TEST_F(ChaseFollowTest, AScopedAimLooksAheadAfterArmingAndReArmsAfterAPause) {
  TSmartPtr<CGameCharacter> hero = Character();
  Arm(*hero, "scoped");
  Camera().SetTarget(hero.Get());
  hero->GetMotion().m_bAiming = 1;
  hero->GetMotion().SetLookTarget(Vec3{1, 0, 0});

  // Counts the updates until the look-ahead gets a goal: one to leave idle and 0.4 x 60 = 24 of
  // arming. Animate runs alone here, as the aim needs no Apply to advance.
  int armed = 0;
  for (int i = 1; i <= 40 && !armed; ++i) {
    Camera().Animate(kStep);
    if (Camera().m_vAimGoal.LengthSquared() > 0) armed = i;
  }
  EXPECT_EQ(armed, 25) << "one update to leave idle, then 0.4 s of arming";
  // The look direction (1, 0, 0) carried 7 units ahead.
  EXPECT_EQ(Camera().m_vAimGoal, (Vec3{7, 0, 0}));
  // The offset has to grow towards its goal without stepping back or overshooting, and come within
  // 0.0001 of it in at most 60 updates.
  float last = Camera().m_vAimOffset.x;
  int reached = 0;
  for (int i = 1; i <= 60 && !reached; ++i) {
    Camera().Animate(kStep);
    ASSERT_LE(Camera().m_vAimOffset.x, 7.0f) << "never past the goal";
    ASSERT_GE(Camera().m_vAimOffset.x, last);
    last = Camera().m_vAimOffset.x;
    if (Distance(Camera().m_vAimOffset, Camera().m_vAimGoal) < 1e-4f) reached = i;
  }
  EXPECT_GT(reached, 0) << "within a second";

  // Released for half a second and aimed again: one update of arming.
  hero->GetMotion().m_bAiming = 0;
  // Thirty ticks are 0.5 s, too short a pause to fall back to idle. The aim therefore spends one
  // update in arming and is tracking on the second.
  Tick(30);
  hero->GetMotion().m_bAiming = 1;
  Camera().Animate(kStep);
  EXPECT_EQ(Camera().m_iAimState, CUICameraChase::kAimArming);
  Camera().Animate(kStep);
  EXPECT_EQ(Camera().m_iAimState, CUICameraChase::kAimTracking);

  // Released for 0.6 s: arming takes its 0.4 s again.
  hero->GetMotion().m_bAiming = 0;
  // A pause of 0.6 s is 36 steps; the 37th makes sure the limit is passed despite rounding. From
  // idle, the full 25 updates are needed again.
  Tick(37);
  EXPECT_EQ(Camera().m_iAimState, CUICameraChase::kAimIdle);
  hero->GetMotion().m_bAiming = 1;
  int tracking = 0;
  for (int i = 1; i <= 40 && !tracking; ++i) {
    Camera().Animate(kStep);
    if (Camera().m_iAimState == CUICameraChase::kAimTracking) tracking = i;
  }
  EXPECT_EQ(tracking, 25);
}

TEST_F(ChaseFollowTest, AWeaponWithoutAScopeNeverShiftsTheView) {
  TSmartPtr<CGameCharacter> hero = Character();
  Arm(*hero, "plain");
  Camera().SetTarget(hero.Get());
  hero->GetMotion().m_bAiming = 1;
  hero->GetMotion().SetLookTarget(Vec3{0, 0, 1});
  // Two seconds go far beyond the arming time. The aim does reach its tracking state, but without
  // a scope its goal and offset remain zero.
  Tick(120);
  EXPECT_EQ(Camera().m_iAimState, CUICameraChase::kAimTracking);
  EXPECT_EQ(Camera().m_vAimGoal, Vec3{});
  EXPECT_EQ(Camera().m_vAimOffset, Vec3{});
}

TEST_F(ChaseFollowTest, ShakesByDistanceInXAndZAndFadesEachTick) {
  struct Case {
    Vec3 point;
    float strength;
    float expected;
  };
  // The expected values fit 1 - (0.03 d)^2, held at 0 from below: a distance of 10 gives 1 - 0.09
  // = 0.91, while 34 gives 1 - 1.0404, which is under zero.
  for (const Case c : {Case{Vec3{}, 1.0f, 1.0f}, Case{Vec3{10, 0, 0}, 1.0f, 0.91f}, Case{Vec3{0, 0, 34}, 1.0f, 0.0f}}) {
    // AddShake keeps the stronger of two shakes, so a strength left over from the case before
    // would hide this one's.
    Camera().m_fShakeStrength = 0;
    Camera().AddShake(c.strength, c.point);
    EXPECT_NEAR(Camera().m_fShakeStrength, c.expected, 1e-6f);
  }
  Camera().m_fShakeStrength = 0;
  Camera().AddShake(1.0f, Vec3{});
  Camera().AddShake(0.5f, Vec3{});
  EXPECT_EQ(Camera().m_fShakeStrength, 1.0f) << "a weaker shake never lowers a stronger one";

  TSmartPtr<CDBGameLocator> spot = Locator(Vec3{0.5f, 0, 0.5f});
  Camera().SetTarget(spot.Get());
  Camera().m_fShakeStrength = 1.0f;
  int below = 0;
  for (int i = 1; i <= 100; ++i) {
    // Read before the update, because the offset is bounded by the strength the tick began with
    // and not by the faded one. Each axis stays within half of it.
    const float strength = Camera().m_fShakeStrength;
    const Vec3 before = Camera().m_vShakeOffset;
    Camera().Animate(kStep);
    const Vec3& offset = Camera().m_vShakeOffset;
    ASSERT_EQ(offset.y, 0.0f);
    if (strength > 0.0001f) {
      ASSERT_LE(std::fabs(offset.x), 0.5f * strength) << i;
      ASSERT_LE(std::fabs(offset.z), 0.5f * strength) << i;
    } else {
      ASSERT_EQ(offset, before) << "a spent shake keeps its last offset";
    }
    if (!below && Camera().m_fShakeStrength < 0.0001f) below = i;
  }
  // Fits a loss of a tenth per tick: 0.9^87 is about 0.000105, still above the threshold, and
  // 0.9^88 about 0.000094.
  EXPECT_EQ(below, 88);
}

TEST_F(ChaseFollowTest, SwingsBehindACharacterRoundTheSideTheCameraIsOn) {
  TSmartPtr<CGameCharacter> hero = Character();
  Camera().SetTarget(hero.Get());
  // In front of the character, a little to its right.
  const float start = 11.5f / 57.29578f;
  Camera().m_vEye = Vec3{5 * std::sin(start), 7.5f, 5 * std::cos(start)};
  // Lets the follow rebuild the view from the eye just placed, so that the swing starts from a
  // matching pair.
  Camera().Apply();
  Camera().SwingBehind(0.5f);
  EXPECT_EQ(Camera().m_fSwingTimer, 0.5f);
  for (int i = 0; i < 30; ++i) {
    Tick();
    ASSERT_GT(Dot(Camera().m_vEye, hero->GetRight()), 0.0f) << i;
  }
  EXPECT_EQ(Camera().m_fSwingTimer, 0.0f);
  const float ended = AngleBetween(Camera().m_vEye, hero->GetForward());
  // The swing ends with its timer and not at a point straight behind, which would be 180 degrees:
  // in half a second it gets from 11.5 to about 135, and further ticks leave it there.
  EXPECT_NEAR(ended, 135.0f, 2.0f);
  Tick(30);
  EXPECT_NEAR(AngleBetween(Camera().m_vEye, hero->GetForward()), ended, 1e-3f) << "then it stays";

  // Already behind: only pulled toward the facing.
  const float behind = 160.0f / 57.29578f;
  Camera().m_vEye = Vec3{5 * std::sin(behind), 7.5f, 5 * std::cos(behind)};
  Camera().Apply();
  Camera().SwingBehind(0.5f);
  Tick(30);
  EXPECT_GT(AngleBetween(Camera().m_vEye, hero->GetForward()), 170.0f);

  TSmartPtr<CDBGameLocator> spot = Locator(Vec3{0.5f, 0, 0.5f});
  Camera().SetTarget(spot.Get());
  // A plain locator is followed too, but the request is dropped and the timer stays at zero.
  Camera().SwingBehind(0.5f);
  EXPECT_EQ(Camera().m_fSwingTimer, 0.0f) << "only a character";
}

// The twin takes the same target and the same five steps as the world's camera, with a far-off
// lead point set before each one. Exact equality is fair because both do the same arithmetic; an
// unequal number of steps would break the comparison.
TEST_F(ChaseFollowTest, TheLeadPointChangesNothing) {
  TSmartPtr<CGameCharacter> hero = Character(Vec3{1, 0, 2});
  Camera().SetTarget(hero.Get());
  Tick(5);
  TSmartPtr<CUICameraChase> twin(new CUICameraChase());
  twin->SetTarget(hero.Get());
  for (int i = 0; i < 5; ++i) {
    twin->SetLeadPoint(Vec3{40, 0, -40});
    twin->Animate(kStep);
    twin->Apply();
  }
  EXPECT_EQ(twin->m_vEye, Camera().m_vEye);
  EXPECT_EQ(twin->m_vView, Camera().m_vView);
  EXPECT_EQ(twin->m_vFocus, Camera().m_vFocus);
  EXPECT_EQ(twin->m_vAimOffset, Camera().m_vAimOffset);
}

TEST_F(ChaseFollowTest, ATargetThatDiesReadsAsNone) {
  TSmartPtr<CGameCharacter> hero = Character(Vec3{3, 0, 3});
  Camera().SetTarget(hero.Get());
  const Vec3 eye = Camera().m_vEye;
  // This drops the last owning reference. The camera's target does not keep the character alive
  // and turns null by itself, and later ticks leave the eye where it was.
  hero.Reset();
  EXPECT_EQ(Camera().m_Target.Get(), nullptr);
  Tick(2);
  EXPECT_EQ(Camera().m_vEye, eye);
}

}  // namespace
}  // namespace vost::test
