// The HUD's character overlays on the real drawers over the recording
// device: the edge arrows by where a character projects, and the floating
// messages in the first 3D drawer's plane with their icons and rings.

#include "../frontend/UIDrawSupport.h"
#include "../gameworld/LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "draw2d/Draw3D.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/UICharacterOverlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vost::test {
namespace {

class CNoController : public IWorldActorController {
 public:
  void OnActorSpawned() override {}
  void OnActorDestroyed() override {}
  void OnActorContact(SCollisionContact*, CRigidbody*) override {}
};

struct SBox {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};

SBox BoxOf(const Quad& q) {
  SBox b;
  for (const SDrawVertex& p : q) {
    b.minX = std::min(b.minX, p.x);
    b.maxX = std::max(b.maxX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

class UICharacterOverlaysTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    AddImages({{"LIGHTBLOB", 64, 64}}, 0.6f);
    m_spWorld = new CGameWorld();
    m_Setup.RGB_ENEMY = Color4{1, 1, 0, 0};
    m_Setup.RGB_FRIENDLY = Color4{1, 0, 1, 0};
    m_Context.m_pDraw = &Draw2D();
    m_Context.m_pSetup = &m_Setup;
    m_Context.m_pWorld = m_spWorld.Get();
    m_spCharacter = new CGameCharacter();
    m_spCharacter->m_pPuppet = new CGamePuppet();
    m_spCharacter->SetController(m_spController.Get());
    m_spDraw3D = new CDraw3D();
    m_spDraw3D->Init(nullptr, m_spTiles.Get(), false);
    m_World.m_pDraw = &Draw2D();
    m_World.m_pSetup = &m_Setup;
    m_World.m_pWorld = m_spWorld.Get();
    m_World.m_apDraw3D[1] = m_spDraw3D.Get();
  }
  struct SVertex3D {
    Vec3 position;
    u32 color;
    float u, v;
  };
  /// The vertices the laser of the character writes with `length`.
  std::vector<SVertex3D> Laser(float length) {
    CDraw3D& draw = *m_spDraw3D;
    draw.Begin3D(nullptr);
    UICharacterOverlays::DrawLaserSight(m_World, m_spCharacter.Get(), length);
    std::vector<SVertex3D> out(draw.m_uVertexCount);
    if (!out.empty()) std::memcpy(out.data(), draw.m_pVertices, out.size() * sizeof(SVertex3D));
    draw.End3D();
    return out;
  }
  void TearDown() override {
    m_spDraw3D.Reset();
    m_spCharacter.Reset();
    m_spWorld.Reset();
    UIDrawFixture::TearDown();
  }
  CPlateTile* Blob() { return Draw().FindTile("LIGHTBLOB"); }
  std::vector<Quad> Arrow(const Vec2& at, float hudAlpha = 1.0f) {
    return Of(Quads([&] { UICharacterOverlays::DrawEdgeIndicator(m_Context, at, m_spCharacter.Get(), hudAlpha); }),
              Blob());
  }

  CLevelTestApp m_App{&m_Platform};
  TSmartPtr<CGameWorld> m_spWorld;
  TSmartPtr<CGameCharacter> m_spCharacter;
  TSmartPtr<CNoController> m_spController{new CNoController()};
  TSmartPtr<CDraw3D> m_spDraw3D;
  UISetup m_Setup;
  SUIDrawContext m_Context;
  SUIWorldDrawContext m_World;
};

TEST_F(UICharacterOverlaysTest, EdgeArrowsSitOnTheEdgeTheCharacterIsBeyond) {
  ASSERT_NE(Blob(), nullptr);
  const struct {
    Vec2 at;
    bool drawn;
    i32 align;
    float scale;
    Vec2 point;
  } cases[] = {
      {{0.5f, 0.5f}, false, 0, 0, {}},           {{-0.5f, 0.5f}, true, 0x10, 0.1875f, {0, 384}},
      {{0.5f, -0.2f}, true, 4, 0.48f, {512, 0}}, {{1.2f, 1.3f}, true, 0x22, 0.143216f, {1024, 768}},
      {{2.0f, 0.5f}, false, 0, 0, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.at.x << "," << test.at.y);
    const std::vector<Quad> quads = Arrow(test.at);
    ASSERT_EQ(quads.size(), test.drawn ? 1u : 0u);
    if (!test.drawn) continue;
    EXPECT_EQ(Draw().m_iAlign, test.align);
    const SBox box = BoxOf(quads[0]);
    const float side = Draw().GetTileSize(Blob()).x * test.scale;
    EXPECT_NEAR(box.maxX - box.minX, side, 0.05f);
    // The alignment word places the arrow against its edge.
    const float x = (test.align & 2) ? box.maxX : (test.align & 4) ? (box.minX + box.maxX) * 0.5f : box.minX;
    const float y = (test.align & 0x20) ? box.maxY : (test.align & 0x10) ? (box.minY + box.maxY) * 0.5f : box.minY;
    EXPECT_NEAR(x, test.point.x, 0.05f);
    EXPECT_NEAR(y, test.point.y, 0.05f);
  }
}

TEST_F(UICharacterOverlaysTest, NoArrowForAHiddenCharacterOrAHiddenHud) {
  EXPECT_TRUE(Arrow({-0.5f, 0.5f}, 0.0f).empty());
  m_spCharacter->SetController(nullptr);
  EXPECT_TRUE(Arrow({-0.5f, 0.5f}).empty()) << "no controller";
}

TEST_F(UICharacterOverlaysTest, TheArrowTakesTheOwnerColourAtTheHudsAlpha) {
  // No local player: the owner colour is white.
  const std::vector<Quad> quads = Arrow({-0.5f, 0.5f}, 0.5f);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0][0].color, PackColor(Color4{1, 1, 1, 1}, 0.5f));
}

TEST_F(UICharacterOverlaysTest, WithNothingInTheWayTheLaserRunsItsLengthFromTheMuzzle) {
  // No weapon: the beam runs along the puppet's aim (0, 0, 1) from the
  // muzzle 1.25 above the feet.
  const std::vector<SVertex3D> v = Laser(UICharacterOverlays::kLaserLength);
  ASSERT_EQ(v.size(), 8u);
  const u32 red = 0xFF0000FFu;
  for (u32 i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(v[i].position.y, 1.25f, 1e-5f);
    EXPECT_NEAR(std::fabs(v[i].position.x), 0.02f, 1e-5f) << "0.04 wide";
  }
  const float ends[8] = {0, 0, 15, 15, 15, 15, 20, 20};
  for (u32 i = 0; i < 8; ++i) EXPECT_NEAR(v[i].position.z, ends[i], 1e-4f) << i;
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(v[i].color, red) << i;
  EXPECT_EQ(v[6].color, red & 0x00FFFFFFu) << "the far end fades out";

  m_Setup.m_fTenSecondFraction = 0.5f;
  const std::vector<SVertex3D> drift = Laser(UICharacterOverlays::kLaserLength);
  ASSERT_EQ(drift.size(), 8u);
  EXPECT_GT(drift[0].u, v[0].u) << "the smoke drifts with the clock";
  EXPECT_EQ(drift[0].v, v[0].v);
  EXPECT_TRUE(Laser(0.0f).empty());
}

TEST_F(UICharacterOverlaysTest, AHiddenHudDrawsNoMessageOrLaser) {
  TSmartPtr<CDraw3D> messages(new CDraw3D());
  messages->Init(nullptr, m_spTiles.Get(), false);
  m_World.m_apDraw3D[0] = messages.Get();
  m_spWorld->m_LocalPlayer = m_spCharacter.Get();
  UIFloatingMessages* list = UIFloatingMessages::GetOrCreate(m_spCharacter.Get(), &m_Setup);
  list->AddAt(Vec3{}, u"100% %s done", Color4{1, 1, 1, 1}, false, Blob(), Blob(), 1.0f, 1.0f, 0.5f);
  for (CDraw3D* draw : {messages.Get(), m_spDraw3D.Get()}) draw->Begin3D(nullptr);
  UICharacterOverlays::OnLocalPlayerRendered(m_World, m_spCharacter.Get(), 0.0f);
  EXPECT_EQ(messages->m_uVertexCount, 0u);
  EXPECT_EQ(m_spDraw3D->m_uVertexCount, 0u);
  // Shown, its icons are drawn; without a weapon there is no laser.
  UICharacterOverlays::OnLocalPlayerRendered(m_World, m_spCharacter.Get(), 1.0f);
  EXPECT_EQ(m_spDraw3D->m_uVertexCount, 0u);
  for (CDraw3D* draw : {messages.Get(), m_spDraw3D.Get()}) draw->End3D();
  m_World.m_apDraw3D[0] = nullptr;
}

}  // namespace
}  // namespace vost::test
