// The floating popups on the real UI drawer over the recording device at
// 1024 x 768 (UI scale 0.5): requests becoming dots, their targets and
// flight, and the credit panel's drive.

#include "../frontend/UIDrawSupport.h"
#include "../gameworld/LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/UIFloatingPopups.h"
#include "scenegraph/SGCamera.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Follows popup requests from a character's floating messages to their arrival. Draw takes the
// local player's pending requests, projects their start through the camera and turns them into
// dots; it also raises the credit panel's drive when a credit dot is near its end. Update ages the
// dots, removes those that have arrived and moves the panel in and out. The tests therefore need a
// draw before a request has any effect and updates before time passes.
class UIFloatingPopupsTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    AddImages({{"ADDITIVE_BLOB", 32, 32}}, 0.6f);
    m_spWorld = new CGameWorld();
    m_spPlayer = new CGameCharacter();
    m_spPlayer->SetPuppet(new CGamePuppet());
    // Requests are taken from the world's local player, so without this link Draw would leave them
    // waiting.
    m_spWorld->m_LocalPlayer = m_spPlayer.Get();
    m_spCamera = new CSGCamera();
    m_spCamera->SetFov(70);
    m_spCamera->SetAspect(1024.0f / 768.0f);
    m_spCamera->LookAt({0, 3, -10}, {0, 0, 0});
    m_spCamera->UpdateTransform(nullptr, 0);
    m_Context.m_pDraw = &Draw2D();
    m_Context.m_pSetup = &m_Setup;
    m_Context.m_pWorld = m_spWorld.Get();
    m_Context.m_pCamera = m_spCamera.Get();
    m_Update.m_fDt = 1.0f / 60.0f;
    UIFloatingPopups::Create(m_spPopups);
    ASSERT_TRUE(m_spPopups);
  }
  void TearDown() override {
    // The popups go first, then the player and the world, while the base fixture's drawer still
    // exists.
    m_spPopups.Reset();
    m_spPlayer.Reset();
    m_spWorld.Reset();
    UIDrawFixture::TearDown();
  }
  // Repeated calls reach the same messages object, so a test can add requests through one call and
  // count what is left through another.
  UIFloatingMessages& Messages() { return *UIFloatingMessages::GetOrCreate(m_spPlayer.Get(), &m_Setup); }
  void DrawPopups() {
    // The quads are dropped. The draw matters here for taking requests and setting the panel's
    // drive.
    Quads([&] { m_spPopups->Draw(m_Context); });
  }
  /// A fresh instance with one popup of `kind`, `t` of the way through its
  /// flight.
  void Fly(i32 kind, float t) {
    // A new instance carries over no dots and no panel drive from an earlier flight.
    m_spPopups.Reset();
    UIFloatingPopups::Create(m_spPopups);
    Messages().AddPopupRequests(kind, 1);
    DrawPopups();
    ASSERT_EQ(m_spPopups->GetPopups().GetCount(), 1u);
    const float age = m_spPopups->GetPopups()[0].m_fAge;
    const float lifetime = m_spPopups->GetPopups()[0].m_fLifetime;
    // One update covers the whole distance, the random start delay included. With age -0.2,
    // lifetime 0.6 and t 0.5 the step is 0.3 + 0.2 = 0.5 s, which leaves the age at 0.3, half of
    // the lifetime.
    m_Update.m_fDt = t * lifetime - age;
    m_spPopups->Update(m_Update);
    // The normal tick is restored for the updates that follow.
    m_Update.m_fDt = 1.0f / 60.0f;
  }

  CLevelTestApp m_App{&m_Platform};
  TSmartPtr<CGameWorld> m_spWorld;
  TSmartPtr<CGameCharacter> m_spPlayer;
  TSmartPtr<CSGCamera> m_spCamera;
  TSmartPtr<UIFloatingPopups> m_spPopups;
  UISetup m_Setup;
  SUIDrawContext m_Context;
  SUIUpdateContext m_Update;
};

TEST_F(UIFloatingPopupsTest, RequestsBecomeDotsThatLeaveAndArriveApart) {
  Messages().AddPopupRequests(0, 10);
  DrawPopups();
  // A reference to the live array, so the count after the updates below is read through it too.
  const TArray<UIFloatingPopups::SPopup>& popups = m_spPopups->GetPopups();
  ASSERT_EQ(popups.GetCount(), 10u);
  EXPECT_EQ(Messages().GetPopupRequests().GetCount(), 0u);
  bool differ = false;
  for (const UIFloatingPopups::SPopup& popup : popups) {
    // A negative age is a delay before leaving, at most 0.3 s. Together with the varied lifetime
    // it keeps the dots from moving as one.
    EXPECT_GE(popup.m_fAge, -0.3f);
    EXPECT_LE(popup.m_fAge, 0.0f);
    EXPECT_GE(popup.m_fLifetime, 0.5f);
    EXPECT_LE(popup.m_fLifetime, 0.65f);
    differ = differ || popup.m_fAge != popups[0].m_fAge;
  }
  EXPECT_TRUE(differ);
  Vec2 start;
  ASSERT_TRUE(m_spCamera->ProjectToRect(start, Vec3{0, -0.5f, 0}, 1024.0f, 768.0f));
  EXPECT_NEAR(popups[0].m_fStartX, start.x, 1e-3f);
  EXPECT_NEAR(popups[0].m_fStartY, start.y, 1e-3f);

  // The slowest dot needs 0.3 + 0.65 = 0.95 s, or 57 ticks, so 60 are enough for all ten.
  for (u32 tick = 0; tick < 60; ++tick) m_spPopups->Update(m_Update);
  EXPECT_EQ(popups.GetCount(), 0u) << "all arrive within 0.95 s";
}

TEST_F(UIFloatingPopupsTest, ARequestBehindTheCameraOrWithoutACameraIsDropped) {
  // The camera now looks away from the origin, so the player's point can't be projected.
  m_spCamera->LookAt({0, 3, -10}, {0, 3, -20});
  m_spCamera->UpdateTransform(nullptr, 0);
  Messages().AddPopupRequests(1, 1);
  DrawPopups();
  EXPECT_EQ(m_spPopups->GetPopups().GetCount(), 0u);
  m_Context.m_pCamera = nullptr;
  Messages().AddPopupRequests(1, 1);
  DrawPopups();
  EXPECT_EQ(m_spPopups->GetPopups().GetCount(), 0u);
  // The request was taken although no dot came of it, so it can't pop up later when a camera is
  // back.
  EXPECT_EQ(Messages().GetPopupRequests().GetCount(), 0u);
}

TEST_F(UIFloatingPopupsTest, EachKindFliesToItsPlaceAlongTheEasedPath) {
  const Rect store = UIDraw::StoreButtonRect(Draw2D());
  m_spPopups->SetWeaponPanelRect(Rect{700, 700, 48, 35.5f});
  const Vec2 start{500, 400};
  const struct {
    i32 kind;
    // Kind 0 aims 15 below the store button's centre, and kind 1 at a tenth of the screen's width
    // and height. Kind 2 aims nine tenths into the weapon panel: 700 + 0.9 * 48 = 743.2. A kind
    // without a place, such as 7, stays at its start.
    Vec2 target;
  } cases[] = {{0, {store.x + store.width * 0.5f, store.y + store.height * 0.5f + 15.0f}},
               {1, {102.4f, 76.8f}},
               {2, {743.2f, 731.95f}},
               {7, start}};
  for (const auto& test : cases) {
    const Vec2 target = m_spPopups->GetTarget(Draw2D(), test.kind, start);
    EXPECT_NEAR(target.x, test.target.x, 1e-3f) << test.kind;
    EXPECT_NEAR(target.y, test.target.y, 1e-3f) << test.kind;
  }
  const struct {
    float t, x, y;
  } flight[] = {{0.0f, 0, 0}, {0.25f, 0.15625f, 0.5640625f}, {0.5f, 0.5f, 0.8375f}, {1.0f, 1, 1}};
  for (const auto& step : flight) {
    const Vec2 at = UIFloatingPopups::GetFlightPoint(Vec2{0, 0}, Vec2{1, 1}, step.t);
    EXPECT_NEAR(at.x, step.x, 1e-6f) << step.t;
    EXPECT_NEAR(at.y, step.y, 1e-6f) << step.t;
  }
}

TEST_F(UIFloatingPopupsTest, ArrivingCreditsBringThePanelInUntilHalfASecondAfterTheLast) {
  Fly(1, 0.9f);
  DrawPopups();
  EXPECT_LE(m_spPopups->GetPanelDrive(), 0.0f) << "only credits bring the panel";
  Fly(0, 0.5f);
  DrawPopups();
  EXPECT_LE(m_spPopups->GetPanelDrive(), 0.0f) << "not yet near the counter";
  // The drive rises somewhere between 0.5 and 0.85 of a credit's flight.
  Fly(0, 0.85f);
  DrawPopups();
  EXPECT_EQ(m_spPopups->GetPanelDrive(), 1.0f);
  for (u32 tick = 0; tick < 10; ++tick) m_spPopups->Update(m_Update);
  EXPECT_NEAR(m_spPopups->GetPanelAlpha(), 1.0f, 1e-5f) << "in after 1/6 s";
  u32 ticks = 10;
  // Nothing is drawn in this loop, so the drive isn't raised again and runs out. The limit of 200
  // ticks ends the loop if the panel stays in.
  while (m_spPopups->GetPanelAlpha() >= 1.0f && ticks < 200) {
    m_spPopups->Update(m_Update);
    ++ticks;
  }
  // The ticks are counted from the last draw, the ten of the entry included, with two ticks of
  // tolerance.
  EXPECT_NEAR(ticks * m_Update.m_fDt, 0.5f, 2.0f / 60.0f) << "it leaves half a second after";
}

TEST_F(UIFloatingPopupsTest, WithoutALocalPlayerNoRequestIsTakenButDotsFinish) {
  Messages().AddPopupRequests(2, 3);
  DrawPopups();
  ASSERT_EQ(m_spPopups->GetPopups().GetCount(), 3u);
  Messages().AddPopupRequests(2, 3);
  m_spWorld->m_LocalPlayer = nullptr;
  DrawPopups();
  // The three dots already flying remain and the three new requests stay with the messages.
  // Updates alone then carry the dots to their end.
  EXPECT_EQ(m_spPopups->GetPopups().GetCount(), 3u);
  EXPECT_EQ(Messages().GetPopupRequests().GetCount(), 3u);
  for (u32 tick = 0; tick < 60; ++tick) m_spPopups->Update(m_Update);
  EXPECT_EQ(m_spPopups->GetPopups().GetCount(), 0u);
}

}  // namespace
}  // namespace vost::test
