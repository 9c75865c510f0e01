// The weapon panel and the heat gauge through the real UI drawer into the
// recording device at 1024 x 768 (UI scale 0.5): the two cards' places,
// tints and order through a switch, the switch's cooldown and sound on the
// real UI sound bank (openal-soft's null driver), the upgrade glow's icon
// scale, the hit rectangle, and the gauge's opacity and place over the
// player.

#include "HudWidgetSupport.h"
#include "characters/GameCharacter.h"
#include "hud/UIHud.h"
#include "hud/UIWeaponPanel.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "notices/UIHudEvents.h"
#include "scenegraph/SGNode.h"

#include <cmath>

namespace vost::test {
namespace {

/// The panel rectangle: S(400) x S(120), S(60) above the bottom at 0.55 sw.
constexpr Rect kPanel{563.2f, 678.0f, 200.0f, 60.0f};

// Sets the world and the heat directly, so a test can choose a heat without firing the weapon.
class CHeldWeapon : public CGameWeapon {
 public:
  explicit CHeldWeapon(CWorld* world) { m_pWorld = world; }
  void SetHeat(float heat) { m_fHeat = heat; }
};

// Gives the player a rifle in slot 0 and a pistol in slot 1, with the rifle current. The tests
// tell the cards apart by their icons, WEAPON_A and WEAPON_B.
class UIWeaponPanelTest : public HudWidgetFixture {
 protected:
  void SetUp() override {
    HudWidgetFixture::SetUp();
    m_pRifle = Give("rifle", "WEAPON_A");
    m_pPistol = Give("pistol", "WEAPON_B");
    ASSERT_TRUE(m_spPlayer->GetGear().SelectWeapon(0));
  }
  void TearDown() override {
    // The highlights are static and outlive the fixture, so they are dropped here or a glow would
    // change the icon widths of the next test.
    UIHudEvents::ClearWeaponHighlights();
    UIHudEvents::Update(1.0f);
    HudWidgetFixture::TearDown();
  }
  // Makes a weapon definition called `name` with an "icon" box, then a weapon of that definition
  // in the player's gear. The upgrade events find the weapon by the same name. The returned raw
  // pointer stays good while the gear holds the weapon.
  CGameWeapon* Give(const char* name, const char* icon) {
    CDBGameWeaponDef* def =
        KindCast<CDBGameWeaponDef>(m_App.GetDBManager()->GetRoot().FindOrCreateChild("game_weapon_def", name).Get());
    TSmartPtr<CIconBox> box(new CIconBox(Named(icon)));
    box->SetName("icon");
    CDBNodePtr(def).GetNode()->AttachChild(CDBNodePtr(box.Get()));
    TSmartPtr<CGameWeapon> weapon(new CHeldWeapon(m_spWorld.Get()));
    weapon->SetDef(CDBNodePtr(def));
    weapon->m_pWeaponDef = def;
    m_spPlayer->GetGear().AddWeapon(weapon.Get());
    return weapon.Get();
  }
  std::vector<Quad> DrawPanel() {
    return Quads([&] { UIWeaponPanel::Draw(m_Panel, m_Draw); });
  }
  // Returns whether the panel took the key, which is not the same as whether the weapon changed.
  bool Press(u16 key) { return UIWeaponPanel::OnAction(m_Panel, Key(key), m_In); }
  void Step(int updates) {
    for (int i = 0; i < updates; ++i) UIWeaponPanel::Update(m_Panel, m_Tick);
  }
  // The mean of the four corners is the card's centre at any tilt.
  static Vec2 Mean(const Quad& q) {
    Vec2 sum{0, 0};
    for (const SDrawVertex& v : q) sum = sum + Vec2{v.x, v.y};
    return sum * 0.25f;
  }
  /// The drawn width of a (tilted) icon: its first edge's length.
  static float Width(const Quad& q) { return std::hypot(q[1].x - q[0].x, q[1].y - q[0].y); }

  static constexpr u16 kKeySwitch = 204;
  UIWeaponPanel m_Panel;
  CGameWeapon* m_pRifle = nullptr;
  CGameWeapon* m_pPistol = nullptr;
};

TEST_F(UIWeaponPanelTest, TheCardsCrossOverAfterASwitch) {
  // Bound with 4 here and with 3 in the flash test; the key switches either way.
  m_Input.AddBinding(4, kKeySwitch, EUIImage::BUTTON_BACK);
  // Before any switch the rifle (current) is in front, drawn last.
  std::vector<Quad> quads = DrawPanel();
  ASSERT_EQ(Of(quads, "WEAPON_A").size(), 1u);
  // The front place is S(30) right of and S(50) above the back one: its icon is centred on (658.2,
  // 683), against (643.2, 708) at the back.
  EXPECT_NEAR(Mean(Of(quads, "WEAPON_A")[0]).x, kPanel.x + 15.0f + 80.0f, 1e-3f);
  EXPECT_NEAR(Mean(Of(quads, "WEAPON_A")[0]).y, kPanel.y - 25.0f + 30.0f, 1e-3f);

  ASSERT_TRUE(Press(kKeySwitch));
  // The gear changes at once; only the drawn cards take the flash to catch up.
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), m_pPistol);
  EXPECT_EQ(m_App.PlayedNames(), std::vector<std::string>{UIWeaponPanel::kSwitchSound});
  quads = DrawPanel();
  const Quad rifle = Of(quads, "WEAPON_A")[0];
  const Quad pistol = Of(quads, "WEAPON_B")[0];
  // The previous weapon keeps the front place in full tint; the new one
  // starts at the back in dark grey at 60 %.
  EXPECT_NEAR(Mean(rifle).x, kPanel.x + 15.0f + 80.0f, 1e-3f);
  EXPECT_NEAR(Mean(rifle).y, kPanel.y - 25.0f + 30.0f, 1e-3f);
  EXPECT_EQ(rifle[0].color, 0xFFFFFFFFu);
  EXPECT_NEAR(Mean(pistol).x, kPanel.x + 80.0f, 1e-3f);
  EXPECT_NEAR(Mean(pistol).y, kPanel.y + 30.0f, 1e-3f);
  // 0x99 is 153, or 0.6 x 255, and 0x33 is 51, or 0.2 x 255.
  EXPECT_EQ(pistol[0].color, 0x99333333u);
  // Later quads cover earlier ones, so the index in the recording gives the order. The pistol is
  // drawn last although it still stands at the back place.
  size_t rifleAt = 0, pistolAt = 0;
  for (size_t i = 0; i < quads.size(); ++i) {
    if (Of({quads[i]}, "WEAPON_A").size()) rifleAt = i;
    if (Of({quads[i]}, "WEAPON_B").size()) pistolAt = i;
  }
  EXPECT_GT(pistolAt, rifleAt) << "the current weapon on top";
  EXPECT_NEAR(std::fabs(rifle[1].y - rifle[0].y), std::sin(0.5f) * Width(rifle), 1e-3f) << "tilted half a radian";

  // Halfway, both cards stand at (R.x + S(15), R.y - S(25)).
  m_Panel.m_fFlash = 0.15f;
  quads = DrawPanel();
  for (const char* icon : {"WEAPON_A", "WEAPON_B"}) {
    EXPECT_NEAR(Mean(Of(quads, icon)[0]).x, kPanel.x + 7.5f + 80.0f, 1e-3f) << icon;
    EXPECT_NEAR(Mean(Of(quads, icon)[0]).y, kPanel.y - 12.5f + 30.0f, 1e-3f) << icon;
  }
}

TEST_F(UIWeaponPanelTest, TheFlashSwallowsASecondSwitchForEighteenUpdates) {
  m_Input.AddBinding(3, kKeySwitch, EUIImage::BUTTON_BACK);
  ASSERT_TRUE(Press(kKeySwitch));
  // Reading the played sounds also empties the list, so the check below sees only what came after
  // the first switch.
  m_App.Played();
  // Leaves one step of the flash, about 0.017 s, so this is the last update at which a press is
  // still swallowed.
  Step(17);
  EXPECT_TRUE(Press(kKeySwitch)) << "swallowed";
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), m_pPistol);
  EXPECT_TRUE(m_App.Played().empty());
  // A paused world holds the flash.
  m_spWorld->m_bUpdateSuspended = true;
  // Five steps would more than finish the flash if the pause didn't hold it.
  Step(5);
  EXPECT_GT(m_Panel.m_fFlash, 0.0f);
  m_spWorld->m_bUpdateSuspended = false;
  Step(1);
  EXPECT_EQ(m_Panel.m_fFlash, 0.0f) << "0.3 s in 18 steps of 1/60 s";
  EXPECT_TRUE(Press(kKeySwitch));
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), m_pRifle);
  EXPECT_EQ(m_App.Played().size(), 1u);
  EXPECT_FALSE(Press(kKeyOther));
}

TEST_F(UIWeaponPanelTest, TheHudSwitchesOnTheGestureWithSoundButNeverOnATap) {
  TSmartPtr<UIHud> hud = UIHud::Create();
  ASSERT_TRUE(hud);
  // The hit rectangle is set by drawing, so the page is drawn first. The tap at (650, 700) then
  // lies well inside it and would count if taps switched.
  Quads([&] { hud->Draw(m_Draw); });
  CTrackedTouch touch = Touch(Vec2{650, 700}, Vec2{650, 700});
  m_In.m_pTouch = &touch;
  EXPECT_FALSE(UIWeaponPanel::Tap(hud->m_WeaponPanel, m_In));
  hud->OnTap(m_In);
  m_In.m_pTouch = nullptr;
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), m_pRifle) << "a tap on the panel";

  EXPECT_TRUE(UIWeaponPanel::TrySwitch(m_Panel, m_In));
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), m_pPistol);
  EXPECT_TRUE(m_App.Played().empty()) << "TrySwitch plays nothing";
  EXPECT_FALSE(UIWeaponPanel::TrySwitch(m_Panel, m_In)) << "in its flash";

  // The page has a panel of its own whose flash isn't running, so it switches while m_Panel still
  // refuses.
  hud->SwitchWeapon(m_In);
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), m_pRifle) << "the page's own panel";
  EXPECT_EQ(m_App.Played(), (std::vector<std::pair<std::string, float>>{{"HUD_weapon_switch", 1.0f}}));

  NoPlayer();
  EXPECT_FALSE(UIWeaponPanel::TrySwitch(m_Panel, m_In));
  m_Input.AddBinding(4, 204, EUIImage::BUTTON_BACK);
  // Ends the flash left by TrySwitch, so the press below isn't merely swallowed by it.
  m_Panel.m_fFlash = 0.0f;
  EXPECT_TRUE(Press(204)) << "a switch key without a player is still taken";
  EXPECT_TRUE(m_App.Played().empty());
}

TEST_F(UIWeaponPanelTest, AnUpgradedWeaponGlowsLargerForAQuarterSecond) {
  EXPECT_FLOAT_EQ(Width(Of(DrawPanel(), "WEAPON_A")[0]), 70.0f) << "0.7 of 200 at UI scale 0.5";
  UIHudEvents::OnWeaponUpgraded(String("rifle"));
  // A fresh glow of 1 gives (0.7 + 0.3) x 200 x 0.5 = 100. Only the weapon named in the event
  // grows.
  EXPECT_FLOAT_EQ(Width(Of(DrawPanel(), "WEAPON_A")[0]), 100.0f);
  EXPECT_FLOAT_EQ(Width(Of(DrawPanel(), "WEAPON_B")[0]), 70.0f);
  for (int i = 0; i < 14; ++i) UIHudEvents::Update(kHudStep);
  // After 14 updates the glow is 1 - 14 x 4 / 60 = 0.067, which makes the icon about 72 wide.
  EXPECT_GT(Width(Of(DrawPanel(), "WEAPON_A")[0]), 70.5f);
  // Its glow, falling 4 a second, leaves 4.5e-8 after 15 updates, which
  // 0.7 + 0.3 h rounds away in single precision.
  UIHudEvents::Update(kHudStep);
  EXPECT_GT(UIHudEvents::GetWeaponHighlight(String("rifle")), 0.0f);
  EXPECT_FLOAT_EQ(Width(Of(DrawPanel(), "WEAPON_A")[0]), 70.0f);
  // The 16th update takes the remainder to exactly zero.
  UIHudEvents::Update(kHudStep);
  EXPECT_EQ(UIHudEvents::GetWeaponHighlight(String("rifle")), 0.0f);
}

TEST_F(UIWeaponPanelTest, TheHitRectangleGrowsPastThePanelAndOneWeaponShowsOnlyTheArrow) {
  DrawPanel();
  // 50 more on every side: 200 + 100 wide and 60 + 100 high.
  ExpectRect(m_Panel.m_Button.m_Rect, Rect{kPanel.x - 50, kPanel.y - 50, 300, 160}, "4:3");
  Draw2D().SetScreenSize(Rect{0, 0, 1280, 768}, false);
  DrawPanel();
  // At 1280 wide the panel starts at 0.55 x 1280 = 704 and the side margins are 60, so the width
  // is 200 + 120. The height margins stay at 50.
  ExpectRect(m_Panel.m_Button.m_Rect, Rect{704 - 60, 678 - 50, 320, 160}, "wide");
  Draw2D().SetScreenSize(Rect{0, 0, 1024, 768}, false);

  // One weapon, or two slots of which one is empty: the arrow alone.
  const struct {
    const char* name;
    bool first, second;
  } cases[] = {{"one weapon", true, false}, {"empty second slot", true, true}, {"empty first slot", false, true}};
  for (const auto& c : cases) {
    // A new character for each case, so the fixture's two weapons don't count.
    TSmartPtr<CGameCharacter> lone(new CHudPlayer(m_spWorld.Get()));
    m_spWorld->m_LocalPlayer = lone.Get();
    TSmartPtr<CGameWeapon> only(new CHeldWeapon(m_spWorld.Get()));
    // A null entry takes up a slot without a weapon, so the number of slots alone can't tell
    // whether there is something to switch to.
    if (!c.first) lone->GetGear().m_aWeapons.Append(TSmartPtr<CGameWeapon>());
    lone->GetGear().AddWeapon(only.Get());
    if (c.first && c.second) lone->GetGear().m_aWeapons.Append(TSmartPtr<CGameWeapon>());
    const std::vector<Quad> quads = DrawPanel();
    EXPECT_EQ(Of(quads, "SWITCHARROW").size(), 1u) << c.name;
    EXPECT_EQ(quads.size(), 1u) << c.name;
  }
  NoPlayer();
  // Without a player not even the arrow is drawn.
  EXPECT_TRUE(DrawPanel().empty());
}

TEST_F(UIWeaponPanelTest, TheHeatGaugeShowsOverThePlayerOnlyWhileTheWeaponRunsHot) {
  TSmartPtr<CSGNode> node(new CSGNode());
  node->m_Spatial.m_World.m_Transform[3] = Vec3{1, 0, 2};
  m_spPlayer->SetSceneNode(node.Get());
  const Vec2 at = Project(Vec3{1, 0, 2});
  UIHeatGauge gauge;
  // The opacity rises by 4 for each unit of heat above 0.5: 0.6 gives 0.4 x 255 = 102, and 0.75
  // reaches the full 255.
  const struct {
    float heat;
    u32 alpha;
  } cases[] = {{0.5f, 0u}, {0.6f, 102u}, {0.75f, 255u}};
  for (const auto& c : cases) {
    static_cast<CHeldWeapon*>(m_pRifle)->SetHeat(c.heat);
    const std::vector<Quad> base = Of(Quads([&] { UIHeatGauge::Draw(gauge, m_Draw); }), "OVERHEAT_BASE");
    // At zero opacity, drawing nothing and drawing a fully transparent base are both accepted.
    if (c.alpha == 0 && base.empty()) continue;
    ASSERT_EQ(base.size(), 1u) << c.heat;
    EXPECT_EQ(Alpha(base[0]), c.alpha) << c.heat;
    const Vec2 centre = Centre(Bounds(base[0]));
    EXPECT_NEAR(centre.x, at.x, 1e-3f);
    EXPECT_NEAR(centre.y, at.y - 135.0f, 1e-3f) << "S(270) above the player";
  }
  LookAt(Vec3{0, 3, -20});
  EXPECT_TRUE(Quads([&] { UIHeatGauge::Draw(gauge, m_Draw); }).empty()) << "behind the camera";
  // The camera is turned back first, so that only its absence can explain the empty result below.
  LookAt(Vec3{0, 0, 0});
  m_Draw.m_pCamera = nullptr;
  EXPECT_TRUE(Quads([&] { UIHeatGauge::Draw(gauge, m_Draw); }).empty()) << "without a camera";
}

}  // namespace
}  // namespace vost::test
