// The touch-controls overlay on the HUD fixture's 1024 x 768 screen (UI
// scale 0.5), with the rest positions the in-game root's draw places there
// ((150, 618) and (874, 618)), a camera looking straight down (screen right
// is +x in the world, screen down +z), and a local player on a bare puppet
// holding an automatic rifle, a semi-automatic pistol and a grenade. The
// weapons' attack delay keeps a started attack from firing, so an attack
// shows as the character's attack delay.

#include "../frontend/GlyphTextSupport.h"
#include "HudTestSupport.h"
#include "cameras/UICameraChase.h"
#include "characters/GamePuppet.h"
#include "files/FileDevice.h"
#include "files/LocaleManager.h"
#include "frontend/TouchTracker.h"
#include "gameworld/Dialogue.h"
#include "gameworld/PlaySession.h"
#include "hud/UIControls.h"
#include "hud/UIHudLayout.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNode.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vost::test {
namespace {

// Turns fingers, controller sticks and keys into the player's moves, aim and attacks through the
// overlay, and reads the outcome from the player's motion. Report and Tick both hand the move
// asked for to the player afterwards, so a check sees what the player does and not just what was
// requested. There are two aim sticks, m_AimStick for the pistol and m_AutoStick for the rifle;
// the overlay notices a change of weapon at its tick, so the tests tick after Hold. Button and
// zone places come from a draw, which therefore precedes the tests that touch them.
constexpr i32 kRifle = 0;
constexpr i32 kPistol = 1;
constexpr i32 kGrenade = 2;

// Tied to the test's world by hand. It overrides nothing, so whether an attack may start is
// decided by the real weapon code.
class CHeldWeapon : public CGameWeapon {
 public:
  explicit CHeldWeapon(CWorld* world) { m_pWorld = world; }
};

// Keeps the overlay, the weapons and the touches alive for one test. The player and the input
// outlast Renew, so a test that makes several overlays carries the player's last walk and aim from
// one to the next.
class UIControlsTest : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    // The overlay's images, in a row of their own.
    const SImage images[] = {{"CONTROL_AREA_SMALL", 192, 192}, {"CONTROL_GLOW", 192, 192}, {"CONTROL_AIM", 128, 128},
                             {"CONTROL_WALK", 128, 128},       {"ARROW_HEAD", 32, 32},     {"ARROW_BODY", 32, 32},
                             {"LEVELUP_RING", 128, 128},       {"MM_PING", 32, 32}};
    float u = 0.0f;
    for (const SImage& image : images) {
      m_aTiles.push_back(AddTile(image.m_pszName, {u, 0.8f, 0.01f, 0.01f}, image.m_uWidth, image.m_uHeight));
      u += 0.02f;
    }
    UIAtlas_Load(m_spTiles.Get());
    CPlatform::Get()->SetScreenWidth(1024);
    CPlatform::Get()->SetScreenHeight(768);
    // Straight down: screen right is +x, screen down +z.
    Matrix43& view = m_spCamera->m_Spatial.m_World.m_Transform;
    // With these rows a drag to the right becomes a move along +x and a drag down the screen one
    // along +z, which is what the direction checks rely on.
    view.rows[0] = Vec3{-1, 0, 0};
    view.rows[1] = Vec3{0, 0, -1};
    view.rows[2] = Vec3{0, 1, 0};
    // Drawing, ticking and input have a context each, and all three need the camera. Tests of the
    // camera swing later put a chase camera in the input context alone.
    for (SUIContext* context :
         {static_cast<SUIContext*>(&m_Draw), static_cast<SUIContext*>(&m_Tick), static_cast<SUIContext*>(&m_In)}) {
      context->m_pCamera = m_spCamera.Get();
    }
    m_Input.GetFadeState().m_uiMode = CGameInput::kModeTouch;
    m_Setup.m_vLeftStick = Vec2{150, 618};
    m_Setup.m_vRightStick = Vec2{874, 618};
    // Sensitivity zero gives the widest sticks, 70 px for moving and 200 px for aiming. The pixel
    // distances in the tests are worked out from these two radii.
    m_Setup.m_fMoveSens = 0.0f;
    m_Setup.m_fAimSens = 0.0f;
    m_spPlayer->SetPuppet(new CGamePuppet());
    TSmartPtr<CSGNode> node(new CSGNode());
    m_spPlayer->SetSceneNode(node.Get());
    // The order fixes the gear's indices: the rifle is 0, the pistol 1 and the grenade 2, as the
    // constants above have it.
    Give("rifle", true, false);
    Give("pistol", false, false);
    Give("frag", false, true);
    Hold(kPistol);
    m_HudPlatform.m_pPad = &m_Pad;
    m_Input.AddBinding(UIAimStick::kActionFire, kFireKey, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(UIControls::kActionCamera, kCameraKey, EUIImage::BUTTON_BACK);
    // Comes last, because the first tick already needs the weapon in hand, the bindings and the
    // pad.
    Renew();
  }
  // The overlay goes first, since its sticks hold references to touches; then the touches and
  // weapons, and the base fixture's world after them all.
  void TearDown() override {
    m_HudPlatform.m_pPad = nullptr;
    m_spControls.Reset();
    m_aTouches.clear();
    m_aWeapons.clear();
    HudFixture::TearDown();
  }

  // Makes a definition of that name in the database and a loaded weapon that uses it, and adds the
  // weapon to the player's gear. The fixture keeps a reference too, so that a test can reach a
  // weapon's cooldown.
  void Give(const char* name, bool automatic, bool grenade) {
    CDBGameWeaponDef* def =
        KindCast<CDBGameWeaponDef>(m_App.GetDBManager()->GetRoot().FindOrCreateChild("game_weapon_def", name).Get());
    def->m_bAutomatic = automatic;
    def->m_bGrenade = grenade;
    def->SetReal("attack_delay", 0.5f);
    TSmartPtr<CGameWeapon> weapon(new CHeldWeapon(m_spWorld.Get()));
    weapon->SetDef(CDBNodePtr(def));
    weapon->m_pWeaponDef = def;
    weapon->m_iAmmo = 30;
    m_spPlayer->GetGear().AddWeapon(weapon.Get());
    m_aWeapons.push_back(weapon);
  }
  // The assertion ends only this helper, as in any void function: a failed selection is reported,
  // but the test goes on.
  void Hold(i32 index) { ASSERT_TRUE(m_spPlayer->GetGear().SelectWeapon(index)); }
  CGamePuppet& Puppet() { return *m_spPlayer->GetPuppet(); }
  std::vector<Quad> DrawControls() {
    return Quads([&] { Controls().Draw(m_Draw); });
  }
  /// A new overlay, through its first tick.
  void Renew() {
    // The tick lets the new overlay see which weapon is held and set its sticks' radii, so a
    // finger can be reported straight away.
    m_spControls = UIControls::Create();
    Tick();
  }
  UIControls& Controls() { return *m_spControls; }

  /// One tick, the puppet's aim settled first.
  void Tick() {
    // No animation runs in these tests, so the aim's weight and yaw are set by hand to where a
    // finished aim would bring them. This happens on every tick, as an aim may have turned since
    // the last.
    Puppet().m_fAiming = 1.0f;
    Puppet().m_fAimYaw = Puppet().m_fAimYawTarget;
    Controls().Update(m_Tick);
    ApplyMove();
  }
  /// The player's move asked for, written to it as the play session does.
  void ApplyMove() { CPlaySession::ApplyMove(m_Input.GetPlayerMove().Take(), *m_spPlayer); }
  /// Whether the last tick started an attack; the delay is cleared.
  bool Attacked() {
    // Reading also clears, so a second call without a tick between answers false. Some tests call
    // it just to throw away an attack already started.
    const bool attacked = m_spPlayer->GetMotion().m_fAttackDelay > 0.0f;
    m_spPlayer->GetMotion().m_fAttackDelay = 0.0f;
    return attacked;
  }
  bool Report(CTrackedTouch& touch) {
    m_In.m_pTouch = &touch;
    // Cleared before each report, so a result seen afterwards belongs to this touch and not to an
    // earlier one.
    m_In.m_uResult = 0;
    const bool taken = Controls().OnTap(m_In);
    ApplyMove();
    return taken;
  }
  /// A touch at `at` that started at `from`, lifted unless `down`, kept
  /// by the fixture (sticks hold touches counted).
  CTrackedTouch& NewTouch(const Vec2& at, const Vec2& from, bool down, i32 state) {
    // The touch lives on the heap and the vector holds only counted pointers, so the reference
    // returned stays good when later fingers make the vector grow.
    m_aTouches.emplace_back(new CTrackedTouch(1));
    CTrackedTouch& touch = *m_aTouches.back();
    touch.m_iState = state;
    touch.m_bDown = down;
    touch.m_Start.m_vScreen = from;
    touch.m_Current.m_vScreen = at;
    touch.m_Previous.m_vScreen = at;
    // A touch without a tracker counts as dropped, and a stick lets go of it. Each new touch
    // therefore gets one.
    touch.m_pTracker = &m_Tracker;
    return touch;
  }
  /// A finger down at `from`, reported dragged to `to`.
  CTrackedTouch& Finger(const Vec2& from, const Vec2& to, i32 state = CTrackedTouch::kDrag) {
    return NewTouch(to, from, true, state);
  }
  /// The finger moves to `to` and is reported; lifted unless `down`.
  bool Move(CTrackedTouch& touch, const Vec2& to, bool down = true) {
    // The old position is kept as the previous one before the new is written, so the report
    // carries the finger's movement.
    touch.m_Previous = touch.m_Current;
    touch.m_Current.m_vScreen = to;
    touch.m_bDown = down;
    return Report(touch);
  }

  /// Unit directions agree within the one-step root's error.
  static void ExpectNear(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 3e-3f);
    EXPECT_NEAR(got.y, want.y, 3e-3f);
    EXPECT_NEAR(got.z, want.z, 3e-3f);
  }

  static constexpr u16 kFireKey = 202;
  static constexpr u16 kCameraKey = 209;

  CPadDevice m_Pad;
  CTouchTracker m_Tracker;
  TSmartPtr<CSGCamera> m_spCamera{new CSGCamera()};
  std::vector<TSmartPtr<CGameWeapon>> m_aWeapons;
  std::vector<TSmartPtr<CTrackedTouch>> m_aTouches;
  TSmartPtr<UIControls> m_spControls;
};

TEST_F(UIControlsTest, TouchesGoToTheSelectorTheMoveHalfOrTheAimHalf) {
  DrawControls();  // places the selector and the weapon-switch zone
  // The zone runs from x 492 to 1004, which stops 20 px short of the right edge, and from y 492.4
  // to 768, the bottom of the screen.
  EXPECT_FLOAT_EQ(Controls().m_WeaponSwitchZone.x, 492.0f);
  EXPECT_FLOAT_EQ(Controls().m_WeaponSwitchZone.y, 492.4f);
  EXPECT_FLOAT_EQ(Controls().m_WeaponSwitchZone.width, 512.0f);
  EXPECT_FLOAT_EQ(Controls().m_WeaponSwitchZone.height, 275.6f);
  struct SCase {
    const char* name;
    float x;
    bool flip;
    bool move, aim;
  } cases[] = {
      {"exactly half: move side", 512.0f, false, true, false},
      {"just right of half: aim side", 513.0f, false, false, true},
      {"flipped: half is the aim side", 512.0f, true, false, true},
      {"flipped: right is the move side", 513.0f, true, true, false},
  };
  for (const SCase& c : cases) {
    m_Setup.m_bFlipSticks = c.flip;
    // A new overlay for each case: the finger of the case before would still hold its stick and
    // stand in the way of this one.
    Renew();
    // At y 300 the finger starts above the weapon-switch zone and both buttons, so only the screen
    // half decides where it goes.
    CTrackedTouch& touch = Finger({c.x, 300}, {c.x + 30, 300});
    EXPECT_TRUE(Report(touch)) << c.name;
    EXPECT_EQ(Controls().m_MoveStick.m_Stick.m_bActive != 0, c.move) << c.name;
    EXPECT_EQ(Controls().m_AimStick.m_Stick.m_bActive != 0, c.aim) << c.name;
    EXPECT_EQ(touch.m_pOwner != nullptr, c.move || c.aim) << c.name;
  }
}

TEST_F(UIControlsTest, AQuickTapInTheSwitchZoneAsksForAWeaponSwitchAndAHoldAims) {
  DrawControls();
  CTrackedTouch& tap = NewTouch({600, 600}, {600, 600}, false, CTrackedTouch::kTap);
  EXPECT_TRUE(Report(tap));
  EXPECT_EQ(m_In.m_uResult, 1);
  // The very corner of the zone still counts as inside it.
  const Vec2 corner{Controls().m_WeaponSwitchZone.x, Controls().m_WeaponSwitchZone.y};
  CTrackedTouch& edge = NewTouch(corner, corner, false, CTrackedTouch::kTap);
  EXPECT_TRUE(Report(edge));
  EXPECT_EQ(m_In.m_uResult, 1) << "edges included";
  // Started in the same zone, but held and dragged: it goes to the aim stick, and no weapon switch
  // is asked for.
  CTrackedTouch& hold = Finger({600, 600}, {650, 600}, CTrackedTouch::kHold);
  EXPECT_TRUE(Report(hold));
  EXPECT_EQ(m_In.m_uResult, 0);
  EXPECT_TRUE(Controls().m_AimStick.m_Stick.m_bActive);
}

// The tap is taken, so nothing else gets it, yet it neither starts the stick nor gives the touch
// an owner, and the character stays put.
TEST_F(UIControlsTest, AQuickTapOnTheMoveHalfLeavesTheStickIdle) {
  CTrackedTouch& tap = NewTouch({300, 300}, {300, 300}, false, CTrackedTouch::kTap);
  EXPECT_TRUE(Report(tap));
  EXPECT_FALSE(Controls().m_MoveStick.m_Stick.m_bActive);
  EXPECT_EQ(tap.m_pOwner, nullptr);
  EXPECT_EQ(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f);
}

TEST_F(UIControlsTest, TheResetCameraButtonSwingsTheChaseCameraOnlyWhenReleasedInside) {
  TSmartPtr<CUICameraChase> chase(new CUICameraChase());
  chase->SetTarget(m_spPlayer.Get());
  // The button swings the camera found in the input context, so the chase camera has to be put
  // there.
  m_In.m_pCamera = chase.Get();
  DrawControls();
  EXPECT_FLOAT_EQ(Controls().m_ResetCamera.m_Rect.x, 20.0f);
  EXPECT_FLOAT_EQ(Controls().m_ResetCamera.m_Rect.y, 414.72f);
  EXPECT_FLOAT_EQ(Controls().m_ResetCamera.m_Rect.width, 90.0f);
  CTrackedTouch& held = NewTouch({60, 450}, {60, 450}, true, CTrackedTouch::kHold);
  EXPECT_TRUE(Report(held));
  EXPECT_EQ(chase->m_fSwingTimer, 0.0f);
  // Started on the button and lifted well to its right (the button ends at x 110): the touch still
  // belongs to the button, which takes it and does nothing. This lets a player slide off to change
  // their mind.
  CTrackedTouch& outside = NewTouch({300, 450}, {60, 450}, false, CTrackedTouch::kFlick);
  EXPECT_TRUE(Report(outside));
  EXPECT_EQ(chase->m_fSwingTimer, 0.0f);
  CTrackedTouch& inside = NewTouch({62, 452}, {60, 450}, false, CTrackedTouch::kTap);
  EXPECT_TRUE(Report(inside));
  EXPECT_FLOAT_EQ(chase->m_fSwingTimer, 0.5f);
}

// Both radii shrink evenly with the sensitivity: 70 - 57 x s for moving and 200 - 150 x s for
// aiming. At 0.5 that gives 41.5 and 125; values under 0 or over 1 count as 0 and 1.
TEST_F(UIControlsTest, RadiiFollowTheSensitivitiesClampedToTheSlidersRange) {
  struct SCase {
    float sens, move, aim;
  } cases[] = {
      {0.0f, 70.0f, 200.0f}, {0.5f, 41.5f, 125.0f}, {1.0f, 13.0f, 50.0f}, {5.0f, 13.0f, 50.0f}, {-1.0f, 70.0f, 200.0f}};
  for (const SCase& c : cases) {
    m_Setup.m_fMoveSens = c.sens;
    m_Setup.m_fAimSens = c.sens;
    Tick();
    EXPECT_FLOAT_EQ(Controls().m_MoveStick.m_Stick.m_fRadius, c.move) << c.sens;
    EXPECT_FLOAT_EQ(Controls().m_AimStick.m_Stick.m_fRadius, c.aim) << c.sens;
  }
}

TEST_F(UIControlsTest, TheMoveStickDrivesTheCharacterAndItsReleaseStopsIt) {
  Tick();  // radius 70
  CTrackedTouch& touch = Finger({200, 300}, {200, 300});
  EXPECT_FALSE(Report(touch)) << "no direction at the centre";
  // Full speed is reached at 0.8 of the radius (56 px of 70), and below it the amount is the
  // deflection over 0.8, so the 0.4 further down gives 0.5.
  EXPECT_TRUE(Move(touch, {200 + 0.8f * 70.0f, 300}));
  EXPECT_FLOAT_EQ(m_spPlayer->GetMotion().GetMoveAmount(), 1.0f);
  EXPECT_NEAR(m_spPlayer->GetMotion().GetMoveDir().x, 1.0f, 3e-3f);
  EXPECT_TRUE(Move(touch, {200, 300 + 0.4f * 70.0f}));
  EXPECT_FLOAT_EQ(m_spPlayer->GetMotion().GetMoveAmount(), 0.5f);
  EXPECT_NEAR(m_spPlayer->GetMotion().GetMoveDir().z, 1.0f, 3e-3f);
  // Lifted 40 px out, well away from the centre: the release itself stops the character, wherever
  // the finger is, and the stick and touch let go of each other.
  EXPECT_TRUE(Move(touch, {200, 340}, false));
  EXPECT_EQ(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f);
  EXPECT_FALSE(Controls().m_MoveStick.m_Stick.m_bActive);
  EXPECT_EQ(Controls().m_MoveStick.m_Touch.Get(), nullptr);
  EXPECT_EQ(touch.m_pOwner, nullptr);
}

TEST_F(UIControlsTest, ASecondFingerBelowTheHeldKnobIsSwallowedAndOneAboveItPasses) {
  // The knob is held at y 350. A second finger at y 400 is taken without becoming the stick's,
  // while one at y 200 is left for others to use.
  CTrackedTouch& first = Finger({800, 300}, {800, 350});
  ASSERT_TRUE(Report(first));
  CTrackedTouch& below = Finger({700, 400}, {700, 400});
  EXPECT_TRUE(Report(below));
  CTrackedTouch& above = Finger({700, 200}, {700, 200});
  EXPECT_FALSE(Report(above));
  EXPECT_EQ(Controls().m_AimStick.m_Touch.Get(), &first);
  // A touch its tracker dropped is let go at the next report.
  first.m_pTracker = nullptr;
  // The same finger that was passed over before now gets the stick, because the report first frees
  // it from the dropped touch.
  EXPECT_TRUE(Report(above));
  EXPECT_EQ(Controls().m_AimStick.m_Touch.Get(), &above);
}

TEST_F(UIControlsTest, StaticSticksCentreOnTheRestPositionsAndDragPullsTheCentre) {
  m_Setup.m_bStaticSticks = true;
  Tick();
  CTrackedTouch& move = Finger({200, 600}, {200, 600});
  EXPECT_TRUE(Report(move));
  // The centre is the rest position and not where the finger landed, so a finger put down 50 px to
  // the right of it deflects the stick at once.
  EXPECT_EQ(Controls().m_MoveStick.m_Stick.m_vOrigin, (Vec2{150, 618}));
  CTrackedTouch& aim = Finger({800, 600}, {800, 600});
  EXPECT_TRUE(Report(aim));
  EXPECT_EQ(Controls().m_AimStick.m_Stick.m_vOrigin, (Vec2{874, 618}));

  // 300 px out at radius 70: held on the circle, or the centre pulled to
  // 70 px behind the finger with "drag_sticks".
  for (const bool drag : {false, true}) {
    m_Setup.m_bStaticSticks = false;
    m_Setup.m_bDragSticks = drag;
    Renew();
    CTrackedTouch& finger = Finger({100, 300}, {100, 300}, CTrackedTouch::kHold);
    // The first report plants the centre at x 100, under the finger. The move to 400 then either
    // leaves the centre there with the knob at 100 + 70 = 170, or pulls the centre to 400 - 70 =
    // 330.
    Report(finger);
    EXPECT_TRUE(Move(finger, {400, 300}));
    const CVirtualStick& stick = Controls().m_MoveStick.m_Stick;
    EXPECT_NEAR(stick.m_vOrigin.x, drag ? 330.0f : 100.0f, 1e-3f) << drag;
    EXPECT_NEAR(stick.m_vTouch.x, drag ? 400.0f : 170.0f, 1e-3f) << drag;
    EXPECT_EQ(stick.m_vOrigin.y, 300.0f);
  }
}

// The threshold is 0.4 of the 200 px radius: letting go at 78 px cancels, at 80 px it fires.
TEST_F(UIControlsTest, ASemiAutomaticReleaseFiresOnceFromTheThresholdOn) {
  struct SCase {
    float deflection;
    bool fires;
  } cases[] = {{0.39f, false}, {0.40f, true}};
  for (const SCase& c : cases) {
    Renew();  // aim radius 200
    CTrackedTouch& touch = Finger({700, 300}, {700, 300});
    Report(touch);
    // The finger first goes out to 100 px, past the threshold, and comes back before the release.
    // The place where it lets go decides, not the furthest it reached.
    EXPECT_TRUE(Move(touch, {700 + 100.0f, 300}));
    Tick();
    EXPECT_TRUE(m_spPlayer->IsAiming());
    EXPECT_FALSE(Attacked());
    EXPECT_TRUE(Move(touch, {700 + c.deflection * 200.0f, 300}, false));
    UIAimStick& stick = Controls().m_AimStick;
    EXPECT_FALSE(stick.m_Stick.m_bActive);
    EXPECT_EQ(stick.m_uFireRequest, c.fires ? 1 : 0) << c.deflection;
    // A release that fires keeps the character aiming, because the shot is made only by the next
    // tick and needs the aim; a cancelled one drops it at once.
    EXPECT_EQ(m_spPlayer->IsAiming(), c.fires) << c.deflection;
    Tick();
    EXPECT_EQ(Attacked(), c.fires) << c.deflection;
    EXPECT_EQ(stick.m_uFireRequest, 0) << "spent";
    Tick();
    EXPECT_FALSE(Attacked()) << "one shot a release";
  }
}

TEST_F(UIControlsTest, AShortDragLetGoFiresAlongTheWalk) {
  // 15 px of the 200 px radius lies in the dead zone, where the stick aims
  // along the character's move direction (the last walk's when it stands)
  // at full deflection, so its release fires there: no hint shows.
  struct SCase {
    bool walking;
    float drag;
    bool fires;
  } cases[] = {{true, 100.0f, true}, {false, 15.0f, true}, {true, 15.0f, true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "walking " << c.walking << " drag " << c.drag);
    Renew();
    if (c.walking) {
      m_spPlayer->GetMotion().SetMoveInput(Vec3{0, 0, -1}, 1.0f);
    } else {
      m_spPlayer->GetMotion().StopMove();
    }
    UIAimStick& stick = Controls().m_AimStick;
    CTrackedTouch& touch = Finger({700, 300}, {700, 300});
    Report(touch);
    EXPECT_TRUE(Move(touch, {700 + c.drag, 300}));
    Tick();
    // 20 px merely separates the cases, 15 px inside the dead zone and 100 px outside it.
    EXPECT_EQ(stick.m_Stick.m_bDefaultUsed != 0, c.drag < 20.0f);
    if (c.drag < 20.0f) {
      EXPECT_EQ(stick.m_Stick.m_vDirection, m_spPlayer->GetMotion().GetMoveDir());
    }
    bool hint = false;
    // Called directly, since its answer is what is tested: it must agree with the release made
    // just below.
    Quads([&] { hint = stick.DrawHint(Vec2{500, 300}, m_Draw); });
    EXPECT_EQ(hint, !c.fires) << "the hint tells what a release does";
    EXPECT_TRUE(Move(touch, {700 + c.drag, 300}, false));
    EXPECT_EQ(stick.m_uFireRequest, c.fires ? 1 : 0);
    EXPECT_EQ(m_spPlayer->IsAiming(), c.fires);
    Tick();
    EXPECT_EQ(Attacked(), c.fires);
  }
  // The keyboard's fire key after a short drag let go: the key holds the
  // stick fully out, and its release fires.
  m_Pad.m_Held.insert(kFireKey);
  Tick();
  m_Pad.m_Held.clear();
  Tick();
  EXPECT_TRUE(Attacked());
}

TEST_F(UIControlsTest, APendingShotIsLostToAReloadOrNoAimAndKeptAfterARefusal) {
  UIAimStick& stick = Controls().m_AimStick;
  Tick();
  // Refused (the weapon still cools down): kept for the next tick.
  m_aWeapons[kPistol]->m_fFireCooldown = 1.0f;
  stick.m_uFireRequest = 1;
  m_spPlayer->GetMotion().AimAt(Vec3{0, 0, 1});
  Tick();
  EXPECT_FALSE(Attacked());
  EXPECT_EQ(stick.m_uFireRequest, 1);
  m_aWeapons[kPistol]->m_fFireCooldown = 0.0f;
  Tick();
  EXPECT_TRUE(Attacked());
  EXPECT_EQ(stick.m_uFireRequest, 0);
  // Reloading.
  stick.m_uFireRequest = 1;
  // A reload throws the request away and ends the aim, so no late shot follows when the reload is
  // over.
  Puppet().m_fReloadTime = 1.0f;
  Tick();
  EXPECT_EQ(stick.m_uFireRequest, 0);
  EXPECT_FALSE(m_spPlayer->IsAiming());
  Puppet().m_fReloadTime = 0.0f;
  // No aim weight.
  stick.m_uFireRequest = 1;
  // The request is made while the character no longer aims, so it is dropped rather than kept
  // waiting.
  m_spPlayer->GetMotion().StopAiming();
  Tick();
  EXPECT_EQ(stick.m_uFireRequest, 0);
  EXPECT_FALSE(Attacked());
}

TEST_F(UIControlsTest, TheAutomaticStickFiresEveryTickOnceHeldAndAimsAlongTheWalkInItsDeadZone) {
  Hold(kRifle);
  Tick();
  UIAutoAimStick& stick = Controls().m_AutoStick;
  CTrackedTouch& touch = Finger({700, 300}, {700, 300});
  Report(touch);
  // 40 px is 0.2 of the radius, short of the 0.4 the first shot needs. The tick that follows
  // starts no attack but lowers the threshold to 0, so the later ticks fire from the same place.
  EXPECT_TRUE(Move(touch, {700 + 0.2f * 200.0f, 300}));
  Tick();
  EXPECT_FALSE(Attacked()) << "the first shot needs 0.4";
  EXPECT_FLOAT_EQ(stick.m_fFireThreshold, 0.0f) << "held with a weapon able to fire";
  for (int i = 0; i < 3; ++i) {
    Tick();
    EXPECT_TRUE(Attacked()) << i;
  }
  // Inside the dead zone the character aims along its walk at full
  // deflection.
  m_spPlayer->GetMotion().SetMoveInput(Vec3{0, 0, -1}, 1.0f);
  // 10 px is 0.05 of the radius, inside the dead zone. The stick then takes the walk's direction
  // at full deflection, so the rifle goes on firing while the finger rests near the centre.
  EXPECT_TRUE(Move(touch, {700 + 0.05f * 200.0f, 300}));
  EXPECT_FLOAT_EQ(stick.m_Stick.m_fDeflection, 1.0f);
  EXPECT_EQ(stick.m_Stick.m_vDirection, m_spPlayer->GetMotion().GetMoveDir());
  // Released, the character stops aiming and the attacks stop.
  EXPECT_TRUE(Move(touch, {710, 300}, false));
  Tick();
  // Discards an attack the release's tick may still have started; what counts is that the next
  // tick starts none.
  Attacked();
  Tick();
  EXPECT_FALSE(Attacked());
  EXPECT_FALSE(m_spPlayer->IsAiming());
}

TEST_F(UIControlsTest, SwitchingWeaponsResetsTheStickInUseAndAGrenadeHasNone) {
  Hold(kRifle);
  Tick();
  CTrackedTouch& touch = Finger({700, 300}, {800, 300});
  ASSERT_TRUE(Report(touch));
  ASSERT_TRUE(Controls().m_AutoStick.m_Stick.m_bActive);
  Hold(kPistol);
  // The change is noticed by the tick, not by the selection: the rifle's stick is then reset and
  // its finger freed, although the finger is still down.
  Tick();
  EXPECT_FALSE(Controls().m_AutoStick.m_Stick.m_bActive);
  EXPECT_EQ(Controls().m_AutoStick.m_Touch.Get(), nullptr);
  EXPECT_EQ(Controls().m_iAimKind, UIControls::kKindOther);

  Hold(kGrenade);
  Tick();
  CTrackedTouch& grenade = Finger({700, 300}, {800, 300});
  // With a grenade in hand no aim stick takes the finger, so the report answers false and leaves
  // it for others. The move stick is unaffected and still drawn.
  EXPECT_FALSE(Report(grenade));
  const std::vector<Quad> quads = DrawControls();
  EXPECT_TRUE(Of(quads, "CONTROL_AIM").empty());
  EXPECT_FALSE(Of(quads, "CONTROL_WALK").empty());
}

TEST_F(UIControlsTest, VerbsInAnyCaseSetTheirFlagsAndDisableStopsTheCharacterEveryTick) {
  Hold(kPistol);
  Tick();
  CTrackedTouch& aim = Finger({700, 300}, {800, 300});
  ASSERT_TRUE(Report(aim));
  CTrackedTouch& move = Finger({100, 300}, {150, 300});
  ASSERT_TRUE(Report(move));
  ASSERT_GT(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f);
  // Disabling resets the move stick and turns touches away, but the pistol's stick stays as it
  // was, finger and all.
  Controls().ScriptCommand("DISABLE");
  EXPECT_EQ(Controls().m_uEnabled, 0);
  EXPECT_FALSE(Controls().m_MoveStick.m_Stick.m_bActive);
  EXPECT_TRUE(Controls().m_AimStick.m_Stick.m_bActive) << "the single-shot stick keeps its state";
  // A move given to the player from elsewhere after the verb: the disabled overlay stops the
  // character again at each tick and not just once.
  m_spPlayer->GetMotion().SetMoveInput(Vec3{1, 0, 0}, 1.0f);
  Tick();
  EXPECT_EQ(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f);
  EXPECT_FALSE(Report(move));
  Controls().ScriptCommand("enable");
  EXPECT_EQ(Controls().m_uEnabled, 1);

  // The rows depend on their order, as each verb is checked on what the rows before it left.
  // "jump" is no verb of the overlay and must leave the sneak flag at the 1 set by the row above
  // it.
  const struct {
    const char* verb;
    u8 UIControls::*flag;
    u8 value;
  } verbs[] = {{"disable_move", &UIControls::m_uMoveEnabled, 0},
               {"Enable_Move", &UIControls::m_uMoveEnabled, 1},
               {"disable_attack", &UIControls::m_uAttackEnabled, 0},
               {"enable_attack", &UIControls::m_uAttackEnabled, 1},
               {"DISABLE_SNEAK", &UIControls::m_uSneakEnabled, 0},
               {"enable_sneak", &UIControls::m_uSneakEnabled, 1},
               {"jump", &UIControls::m_uSneakEnabled, 1}};
  for (const auto& v : verbs) {
    Controls().ScriptCommand(v.verb);
    EXPECT_EQ(Controls().*(v.flag), v.value) << v.verb;
  }
}

TEST_F(UIControlsTest, BlockedInputAPausedWorldOrAShowingLineMakeTheOverlayInactive) {
  EXPECT_TRUE(Controls().IsActive(m_Tick));
  m_Setup.m_bInputBlocked = true;
  EXPECT_FALSE(Controls().IsActive(m_Tick));
  m_Setup.m_bInputBlocked = false;
  // The count and the flag are two separate ways to suspend the world, and either is enough by
  // itself, so the count goes back to 0 before the flag is tried.
  m_spWorld->m_iUpdateSuspendCount = 1;
  EXPECT_FALSE(Controls().IsActive(m_Tick));
  m_spWorld->m_iUpdateSuspendCount = 0;
  m_spWorld->m_bUpdateSuspended = true;
  EXPECT_FALSE(Controls().IsActive(m_Tick));
}

TEST_F(UIControlsTest, ReloadSettingsReadsTheSixKeysWithTheirDefaults) {
  const CDBNodePtr settings = m_App.Path("savegame.settings");
  settings->SetBool("flip_sticks", true);
  settings->SetBool("static_sticks", true);
  settings->SetBool("drag_sticks", true);
  settings->SetReal("move_sens", 0.25f);
  settings->SetReal("aim_sens", 0.75f);
  settings->SetBool("gun_after_throw", true);
  Controls().ReloadSettings(m_Tick);
  EXPECT_TRUE(m_Setup.m_bFlipSticks && m_Setup.m_bStaticSticks && m_Setup.m_bDragSticks && m_Setup.m_bGunAfterThrow);
  EXPECT_FLOAT_EQ(m_Setup.m_fMoveSens, 0.25f);
  EXPECT_FLOAT_EQ(m_Setup.m_fAimSens, 0.75f);
  // With the node gone, each key must fall back to its default, false or 0. Values read the first
  // time must not linger in the setup.
  m_App.Path("savegame").GetNode()->RemoveChild(settings);
  Controls().ReloadSettings(m_Tick);
  EXPECT_FALSE(m_Setup.m_bFlipSticks || m_Setup.m_bStaticSticks || m_Setup.m_bDragSticks || m_Setup.m_bGunAfterThrow);
  EXPECT_EQ(m_Setup.m_fMoveSens, 0.0f);
  EXPECT_EQ(m_Setup.m_fAimSens, 0.0f);
}

TEST_F(UIControlsTest, TheHintsAnswerBelowTheThresholdAndOnlyTheSingleShotOneDraws) {
  m_Setup.RGB_SATURATED = Color4{1, 1, 0, 0};
  for (UIAimStick* stick :
       {static_cast<UIAimStick*>(&Controls().m_AimStick), static_cast<UIAimStick*>(&Controls().m_AutoStick)}) {
    const bool draws = stick == &Controls().m_AimStick;
    for (const float deflection : {0.39f, 0.4f}) {
      const bool below = deflection < 0.4f;
      // Starts as the wrong answer, so the check also fails if the hint is never asked.
      bool answer = !below;
      stick->m_Stick.m_fDeflection = deflection;
      Quads([&] {
        // Cleared first, so a colour found afterwards was set by the hint. The automatic stick
        // gives the same answer below the threshold but must leave the colour untouched.
        m_Draw.m_pDraw->m_uColor0 = 0;
        answer = stick->DrawHint(Vec2{500, 300}, m_Draw);
      });
      EXPECT_EQ(answer, below) << deflection;
      EXPECT_EQ(m_Draw.m_pDraw->m_uColor0, draws && below ? PackColor(m_Setup.RGB_SATURATED, 1.0f) : 0u) << deflection;
    }
  }
  EXPECT_FALSE(Controls().m_MoveStick.DrawHint(Vec2{500, 300}, m_Draw));
}

TEST_F(UIControlsTest, AShortAimDragSaysThatLettingGoThereCancelsTheShot) {
  CGlyphText glyphs;
  glyphs.Install(m_spTiles.Get(), Draw2D(),
                 [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
  m_Setup.RGB_SATURATED = Color4{1, 1, 0, 0};
  const u32 red = PackColor(m_Setup.RGB_SATURATED, 1.0f);
  // Picks out the hint by two marks, a glyph's image and the red that only the test's palette
  // gives it, and returns one box for each letter.
  const auto hint = [&]() {
    std::vector<Rect> boxes;
    for (const Quad& q : DrawControls()) {
      if (glyphs.GlyphOf(q) && q[0].color == red) boxes.push_back(Bounds(q));
    }
    return boxes;
  };
  const Vec2 rest = m_Setup.m_vRightStick;
  EXPECT_TRUE(hint().empty()) << "an idle stick says nothing";
  // The finger starts on the rest position and goes up 60 of 200 px, under the 0.4 a shot needs.
  // The hint then has to stand below y 618 + 48 = 666, clear of the knob and of the finger on it.
  CTrackedTouch& finger = Finger(rest, rest + Vec2{0, -60});  // 0.3 of the aim radius
  ASSERT_TRUE(Report(finger));
  const std::vector<Rect> below = hint();
  ASSERT_FALSE(below.empty());
  for (const Rect& box : below) {
    EXPECT_GT(box.y, rest.y + 48.0f) << "under the stick's base, away from the knob";
    EXPECT_TRUE(box.x >= 0 && box.x + box.width <= 1024 && box.y + box.height <= 768) << "on the screen";
  }
  // The same distance downwards, so the hint changes sides and must end above y 570.
  ASSERT_TRUE(Move(finger, rest + Vec2{0, 60}));
  const std::vector<Rect> above = hint();
  ASSERT_FALSE(above.empty());
  EXPECT_LT(above.back().y + above.back().height, rest.y - 48.0f) << "over the base with the knob below";
  // 100 px is half the radius, so letting go would fire and the warning has to vanish.
  ASSERT_TRUE(Move(finger, rest + Vec2{0, -100}));
  EXPECT_TRUE(hint().empty()) << "far enough to fire";
  ASSERT_TRUE(Move(finger, rest + Vec2{0, -60}, false));
  EXPECT_TRUE(hint().empty()) << "let go: the shot is cancelled and the stick idle";
}

TEST_F(UIControlsTest, ThePromptsStandClearOfTheirArrowsAndTheButtonsAtEveryScreenSize) {
  // Every letter of both prompts against both arrows (the head and the
  // shaft's boxes), the sticks' knobs, the pause button, the weapon
  // panel's button, the reset-camera button and the combo selector with
  // its icons, on each device's screen, with the sticks either way round
  // and the arrows' pulse at rest and at its full swell. The sticks sit
  // where the in-game root places them: S(220) in from the bottom corners
  // on a tablet, S(300) elsewhere.
  for (const char* name : {"ARROW_HEAD", "ARROW_BODY", "CONTROL_AREA_SMALL", "CONTROL_AIM", "CONTROL_WALK"}) {
    UseGameArtSize(name);
  }
  // The game's fonts and English texts: the prompts' own widths and lines.
  CDBManager& database = *m_App.GetDBManager();
  CFileDevice sources(VOST_SOURCE_DIR "/data/db", nullptr);
  IFileSystem* files = database.GetFileSystem();
  // The database reads through the game's own files just for the fonts, and its former file system
  // is put back afterwards because the device made here ends with the test.
  database.SetFileSystem(&sources);
  ASSERT_TRUE(database.LoadFile("fonts.hxx", database.GetRoot()));
  database.SetFileSystem(files);
  CGlyphText glyphs;
  glyphs.InstallGameFonts(m_spTiles.Get(), Draw2D(), database.GetRoot().ResolveString(String("/game.fonts")),
                          [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
  CFileDevice texts(VOST_SOURCE_DIR "/data/locale", nullptr);
  CLocaleManager english;
  english.SetFileSystem(&texts);
  const CDBNodePtr languages = m_App.Path("prompt_languages");
  languages.FindOrCreateChild("node", "en")->SetString("file", "en.hxx");
  ASSERT_TRUE(english.Init(languages, CDBNodePtr()));
  // Puts the former locale back on any way out, a failed assertion included. It is declared after
  // the English locale and so destroyed before it, which leaves no pointer to a dead one.
  struct SRestore {
    CLocaleManager* m_pLocale;
    ~SRestore() { CLocaleManager::SetInstance(m_pLocale); }
  } restore{CLocaleManager::Get()};
  CLocaleManager::SetInstance(&english);
  ASSERT_TRUE(english.SetLanguage(String("en"), false));
  // Boxes that only touch along an edge count as apart.
  const auto apart = [](const Rect& a, const Rect& b) {
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
  };
  struct SScreen {
    float w, h;
    bool tablet;
  } screens[] = {{480, 320, false},   {960, 640, false}, {1136, 640, false}, {1334, 750, false},
                 {1920, 1080, false}, {1024, 768, true}, {2048, 1536, true}};
  for (const SScreen& screen : screens) {
    Draw2D().SetScreenSize(Rect{0, 0, screen.w, screen.h}, false);
    // Both calls are needed for a new screen: the drawer's rectangle first, then the size from
    // which the UI scale used by the next line follows.
    Draw2D().OnScreenSize(Vec2{screen.w, screen.h});
    const float m = UIScale::Float(screen.tablet ? 220.0f : 300.0f);
    const Vec2 left{m, screen.h - m};
    const Vec2 right{screen.w - m, screen.h - m};
    for (const bool flip : {false, true}) {
      for (const float pulse : {0.0f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << screen.w << " x " << screen.h << (flip ? ", flipped" : "") << ", pulse "
                                        << pulse);
        m_Setup.m_bFlipSticks = flip;
        // Flipping swaps the rest positions along with the flag, as the two must agree for the
        // prompts to stand by their own sticks.
        m_Setup.m_vLeftStick = flip ? right : left;
        m_Setup.m_vRightStick = flip ? left : right;
        m_Setup.m_fAbsSine = pulse;
        // The prompts are shown at full strength by hand rather than waited for.
        Controls().m_MoveStick.m_fPromptAlpha = 1.0f;
        Controls().m_AimStick.m_fPromptAlpha = 1.0f;
        const std::vector<Quad> quads = DrawControls();
        std::vector<std::pair<std::string, Rect>> keepOut;
        for (const char* part : {"ARROW_HEAD", "ARROW_BODY", "CONTROL_WALK", "CONTROL_AIM"}) {
          for (const Quad& q : Of(quads, part)) keepOut.emplace_back(part, Bounds(q));
        }
        // Makes sure the arrows and knobs were all found; a missing one would leave nothing to
        // keep clear of and the overlap checks would pass for no reason.
        ASSERT_EQ(keepOut.size(), 6u) << "two heads, two shafts, two knobs";
        keepOut.emplace_back("pause button", UIHudLayout::GetPauseButtonRect(m_Draw));
        keepOut.emplace_back("weapon panel", UIHudLayout::GetWeaponButtonRect(m_Draw));
        keepOut.emplace_back("reset camera", UIHudLayout::GetMoveStickRect(m_Draw));
        // The selector's whole footprint, icons included, is worked out from the button's
        // rectangle, so it is covered even though the menu is closed.
        keepOut.emplace_back("combo selector", UIComboSelector::Footprint(UIHudLayout::GetAimStickRect(m_Draw)));
        u32 letters = 0;
        for (const Quad& q : quads) {
          const char16_t c = glyphs.GlyphOf(q);
          // Quads that are not letters give no character and are skipped.
          if (!c) continue;
          ++letters;
          const Rect g = Bounds(q);
          EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.width <= screen.w && g.y + g.height <= screen.h)
              << "'" << char(c) << "' off the screen at " << g.x << ", " << g.y;
          for (const auto& [what, r] : keepOut) {
            EXPECT_TRUE(apart(g, r)) << "'" << char(c) << "' at " << g.x << ", " << g.y << " over the " << what;
          }
        }
        // "MOVE" has 4 and the other prompt 25 letters and marks with 7 spaces, 36 together. The
        // count catches a prompt that is cut short or not drawn on some screen.
        EXPECT_EQ(letters, 36u) << "\"MOVE\" and \"DRAG HERE TO AIM, LET GO TO FIRE\" with its spaces";
      }
    }
  }
}

}  // namespace
}  // namespace vost::test

namespace vost::test {
namespace {

TEST_F(UIControlsTest, TheControllersSticksMoveAndAimAndItsKeysSwingAndFire) {
  m_Input.GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  m_spPlayer->GetMotion().SetMoveInput(Vec3{1, 0, 0}, 1.0f);
  // About 0.09 from the centre. The character was walking before, so this shows that an idle stick
  // stops it and does not merely fail to start it.
  m_Pad.m_avSticks[0] = Vec2{0.05f, -0.08f};
  Tick();
  EXPECT_EQ(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f) << "inside the dead zone";
  m_Pad.m_avSticks[0] = Vec2{0.6f, 0.0f};
  Tick();
  // The same scale as a finger's: 0.6 over 0.8 is 0.75.
  EXPECT_FLOAT_EQ(m_spPlayer->GetMotion().GetMoveAmount(), 0.75f);
  EXPECT_NEAR(m_spPlayer->GetMotion().GetMoveDir().x, 1.0f, 3e-3f);

  // The rifle with fire held and the right stick idle: the character aims
  // where it walks.
  Hold(kRifle);
  Tick();
  m_Pad.m_Held.insert(kFireKey);
  Tick();
  const CVirtualStick& aim = Controls().m_AutoStick.m_Stick;
  const CVirtualStick& move = Controls().m_MoveStick.m_Stick;
  EXPECT_TRUE(aim.m_bActive);
  // With no direction of its own, the aim stick takes over both the direction and the deflection
  // of the move stick, whichever way that one points.
  EXPECT_EQ(aim.m_vDirection, move.m_vDirection);
  EXPECT_EQ(aim.m_fDeflection, move.m_fDeflection);
  EXPECT_TRUE(m_spPlayer->IsAiming());
  m_Pad.m_Held.clear();

  TSmartPtr<CUICameraChase> chase(new CUICameraChase());
  chase->SetTarget(m_spPlayer.Get());
  m_In.m_pCamera = chase.Get();
  EXPECT_TRUE(Controls().PadAction(Key(kCameraKey), m_In));
  EXPECT_FLOAT_EQ(chase->m_fSwingTimer, 0.5f);

  Hold(kPistol);
  Tick();
  EXPECT_FALSE(Controls().PadAction(Key(kKeyOther), m_In));
  EXPECT_TRUE(Controls().PadAction(Key(kFireKey), m_In));
  // On the controller a press of the fire key asks for the pistol's shot at once, without a stick
  // held out and let go first.
  EXPECT_EQ(Controls().m_AimStick.m_uFireRequest, 1);

  // The sticks fade out with the touch mode.
  const std::vector<Quad> walk = Of(DrawControls(), "CONTROL_WALK");
  for (const Quad& quad : walk) {
    // The sticks are still drawn but with an alpha of zero, the top byte of the colour word.
    for (const SDrawVertex& vertex : quad) EXPECT_EQ(vertex.color >> 24, 0u);
  }
  m_Input.GetFadeState().m_uiMode = CGameInput::kModeTouch;
  EXPECT_FALSE(Controls().PadAction(Key(kFireKey), m_In)) << "outside the controller's mode";
}

TEST_F(UIControlsTest, InTouchPlayTheKeyboardsFireKeyAimsWhereThePlayerWalksAndFiresOnItsRelease) {
  // Standing, the held key aims ahead.
  m_Pad.m_Held.insert(kFireKey);
  Tick();
  UIAimStick& pistol = Controls().m_AimStick;
  EXPECT_TRUE(pistol.m_Stick.m_bActive);
  ExpectNear(pistol.m_Stick.m_vDirection, m_spPlayer->GetForward());
  EXPECT_TRUE(m_spPlayer->IsAiming());
  EXPECT_FALSE(Attacked()) << "a single shot waits for the release";
  // Walking (the keys' move, asked before the overlay's tick), it aims
  // along the walk.
  m_Input.GetPlayerMove().Move(Vec3{1, 0, 0}, 1.0f);
  Tick();
  ExpectNear(pistol.m_Stick.m_vDirection, Vec3{1, 0, 0});
  EXPECT_FLOAT_EQ(pistol.m_Stick.m_fDeflection, 1.0f);
  m_Pad.m_Held.clear();
  Tick();
  EXPECT_FALSE(pistol.m_Stick.m_bActive);
  EXPECT_TRUE(Attacked()) << "let go, the stick fires";
  Tick();
  EXPECT_FALSE(Attacked()) << "one shot a release";

  // The rifle fires every tick the key is held, and stops when let go.
  Hold(kRifle);
  Tick();
  m_Pad.m_Held.insert(kFireKey);
  // The key holds the stick fully out, past the first shot's threshold, so the rifle fires from
  // the very first tick, unlike a finger dragged only a short way.
  for (int i = 0; i < 3; ++i) {
    Tick();
    EXPECT_TRUE(Attacked()) << i;
  }
  m_Pad.m_Held.clear();
  Tick();
  Attacked();
  Tick();
  Tick();
  EXPECT_FALSE(Attacked());
  EXPECT_FALSE(m_spPlayer->IsAiming());

  // A finger on the stick aims: the held key leaves it alone.
  Hold(kPistol);
  Tick();
  CTrackedTouch& touch = Finger({700, 300}, {700, 300});
  Report(touch);
  // The finger drags straight down, which is +z in the world, so it can be told from the player's
  // last walk along +x that the key would have used.
  EXPECT_TRUE(Move(touch, {700, 300 + 100.0f}));
  m_Pad.m_Held.insert(kFireKey);
  Tick();
  ExpectNear(pistol.m_Stick.m_vDirection, Vec3{0, 0, 1});  // the finger's, screen down
  m_Pad.m_Held.clear();

  // The keyboard's camera key swings the camera in touch play too.
  TSmartPtr<CUICameraChase> chase(new CUICameraChase());
  chase->SetTarget(m_spPlayer.Get());
  m_In.m_pCamera = chase.Get();
  // This key is answered outside the controller's mode as well, unlike the fire key's press, which
  // the overlay refuses there.
  EXPECT_TRUE(Controls().PadAction(Event_Key{kCameraKey, Event_Key::kFlagDown, 2}, m_In));
  EXPECT_FLOAT_EQ(chase->m_fSwingTimer, 0.5f);
}

TEST_F(UIControlsTest, TheHeldFireKeyTurnsTheAimWithAWalkTheSessionAppliedFirst) {
  // As in play: the session reads the keys and applies their move to the
  // player before the pages tick, so the overlay finds the tick's move
  // already taken.
  const auto walk = [&](const Vec3& direction) {
    if (direction == Vec3{}) {
      m_Input.GetPlayerMove().Stop();
    } else {
      m_Input.GetPlayerMove().Move(direction, 1.0f);
    }
    // Takes the request before the overlay ticks, so the overlay has to read the direction from
    // the player's own motion and not from the request.
    ApplyMove();
    Tick();
  };
  m_Pad.m_Held.insert(kFireKey);
  Tick();
  UIAimStick& pistol = Controls().m_AimStick;
  ASSERT_TRUE(pistol.m_Stick.m_bActive);
  for (const Vec3& direction : {Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{-1, 0, 1}}) {
    walk(direction);
    // (-1, 0, 1) is not of unit length while the stick's direction is, so the wanted value goes
    // through the same conversion a walk's direction gets.
    ExpectNear(pistol.m_Stick.m_vDirection, SPlayerMove::GroundDirection(direction));
    EXPECT_FLOAT_EQ(pistol.m_Stick.m_fDeflection, 1.0f);
  }
  // Standing, it keeps where the walk last took it.
  walk(Vec3{});
  walk(Vec3{});
  ExpectNear(pistol.m_Stick.m_vDirection, SPlayerMove::GroundDirection(Vec3{-1, 0, 1}));
  m_Pad.m_Held.clear();
  Tick();
  EXPECT_TRUE(Attacked()) << "let go, the stick fires";
}

}  // namespace
}  // namespace vost::test
