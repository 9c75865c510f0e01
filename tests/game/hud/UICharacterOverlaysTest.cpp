// The HUD's character overlays on the real drawers over the recording
// device: the edge arrows by where a character projects, the floating
// messages in the first 3D drawer's plane with their icons (in the debug
// face, its glyphs told apart by their texture coordinates), and the laser
// cut by a wall of a real game collision world while the player's own
// nodes stand aside.

#include "../frontend/UIDrawSupport.h"
#include "../gameworld/LevelTestSupport.h"
#include "WalledWorldSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "draw2d/Draw3D.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/GlyphFont.h"
#include "files/DBResource.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "hud/UICharacterOverlays.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "render/Texture.h"
#include "world/PhysicsNode.h"
#include "world/StaticCollision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

  EXPECT_TRUE(Laser(0.0f).empty());
}

TEST_F(UICharacterOverlaysTest, WithoutItsSmokeTheBeamKeepsToTheFlatTile) {
  // Smoke coordinates scaled into the flat tile's span reach past the
  // tile's block into whatever the atlas packs beside it.
  CPlateTile* flat = m_spDraw3D->GetFlatTile();
  ASSERT_NE(flat, nullptr);
  const float u = flat->m_fU + flat->m_fDU * 0.5f, v = flat->m_fV + flat->m_fDV * 0.5f;
  for (float clock : {0.0f, 0.7f}) {
    SCOPED_TRACE(clock);
    m_Setup.m_fTenSecondFraction = clock;
    const std::vector<SVertex3D> beam = Laser(UICharacterOverlays::kLaserLength);
    ASSERT_EQ(beam.size(), 8u);
    for (const SVertex3D& corner : beam) {
      EXPECT_FLOAT_EQ(corner.u, u);
      EXPECT_FLOAT_EQ(corner.v, v);
    }
  }
}

TEST_F(UICharacterOverlaysTest, TheSmokeDriftsAlongTheBeamWithTheClock) {
  const CDBNodePtr smoke = m_App.Path("game.special").FindOrCreateChild("tex", "laser_smoke");
  TSmartPtr<CTexture> texture(new CTexture());
  ASSERT_NE(KindCast<CDBResource>(smoke.Get()), nullptr);
  KindCast<CDBResource>(smoke.Get())->SetObject(texture.Get());
  const std::vector<SVertex3D> v = Laser(UICharacterOverlays::kLaserLength);
  m_Setup.m_fTenSecondFraction = 0.5f;
  const std::vector<SVertex3D> drift = Laser(UICharacterOverlays::kLaserLength);
  ASSERT_EQ(v.size(), 8u);
  ASSERT_EQ(drift.size(), 8u);
  // The beam runs along +z, against its axis D = (0, 0, -1): the smoke's v
  // falls by 20 * 0.1825 from the muzzle to the far end.
  EXPECT_NEAR(v[6].v - v[0].v, -3.65f, 1e-4f);
  EXPECT_NEAR(drift[0].u - v[0].u, 0.5f, 1e-5f) << "the smoke drifts with the clock";
  EXPECT_EQ(drift[0].v, v[0].v);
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

TEST_F(UICharacterOverlaysTest, AWallCutsTheLaserWhileThePlayersOwnNodesStandAside) {
  TSmartPtr<CWalledWorld> world(new CWalledWorld(5.0f));
  TSmartPtr<CGameCharacter> player(new CWorldCharacter(world.Get()));
  player->m_pPuppet = new CGamePuppet();
  // The player's own hit node stands in the beam's way, 2 units out.
  auto* own = new CPhysicsSphere(0.5f);
  own->m_pOwner = player.Get();
  own->m_uCollisionMask = 2;
  own->SetTransform(Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1.25f, 2}}});
  world->GetCollisionWorld()->AddNode(own, true);
  player->m_pHitNode = own;
  m_spCharacter = player;
  SDirectionalCast unmarked;
  unmarked.m_vFrom = Vec3{0, 1.25f, 0};
  unmarked.m_vTo = Vec3{0, 1.25f, 20};
  unmarked.m_bGroupA = unmarked.m_bGroupB = unmarked.m_bTestNodes = 1;
  unmarked.m_uNodeMask = 2;
  ASSERT_TRUE(world->GetCollisionWorld()->DirectionalCast(unmarked));
  ASSERT_NEAR(unmarked.m_fFraction * 20.0f, 1.5f, 0.01f) << "unmarked, the node stops a cast";

  const std::vector<SVertex3D> v = Laser(UICharacterOverlays::kLaserLength);
  ASSERT_EQ(v.size(), 8u);
  // The far edge on the wall, 5 from the muzzle; the solid stretch 0.75 of it.
  const float ends[8] = {0, 0, 3.75f, 3.75f, 3.75f, 3.75f, 5, 5};
  for (u32 i = 0; i < 8; ++i) EXPECT_NEAR(v[i].position.z, ends[i], 0.01f) << i;
  EXPECT_EQ(own->m_uFlags & CPhysicsNode::kFlagDisabled, 0u) << "the node is back after the cast";

  player->m_pHitNode = nullptr;
  m_spCharacter.Reset();
  own->Destroy();
}

TEST_F(UICharacterOverlaysTest, ThePlayersFrameCastsOnceWithItsNodesAsideWhileItsWeaponShowsTheLaser) {
  TSmartPtr<CWalledWorld> world(new CWalledWorld(5.0f));
  TSmartPtr<CGameCharacter> player(new CWorldCharacter(world.Get()));
  player->m_pPuppet = new CGamePuppet();
  auto* own = new CPhysicsSphere(0.5f);
  own->m_pOwner = player.Get();
  own->m_uCollisionMask = 2;
  own->SetTransform(Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1.25f, 2}}});
  world->GetCollisionWorld()->AddNode(own, true);
  player->m_pHitNode = own;
  world->m_pCounting->m_pWatched = own;
  TSmartPtr<CDBGameWeaponDef> def(new CDBGameWeaponDef());
  TSmartPtr<CGameWeapon> weapon(new CGameWeapon());
  weapon->m_pWeaponDef = def.Get();
  player->m_aWeapons.Append(weapon);
  player->m_iCurrentWeapon = 0;
  TSmartPtr<CDraw3D> messages(new CDraw3D());
  messages->Init(nullptr, m_spTiles.Get(), false);
  m_World.m_apDraw3D[0] = messages.Get();

  /// One drawn frame of the player; the laser's vertex count.
  auto frame = [&] {
    for (CDraw3D* draw : {messages.Get(), m_spDraw3D.Get()}) draw->Begin3D(nullptr);
    UICharacterOverlays::OnLocalPlayerRendered(m_World, player.Get(), 1.0f);
    const u32 vertices = m_spDraw3D->m_uVertexCount;
    for (CDraw3D* draw : {messages.Get(), m_spDraw3D.Get()}) draw->End3D();
    return vertices;
  };
  for (u32 i = 1; i <= 3; ++i) {
    EXPECT_EQ(frame(), 8u) << "frame " << i;
    EXPECT_EQ(world->m_pCounting->m_uCasts, i) << "one cast a frame";
    EXPECT_EQ(world->m_pCounting->m_uCastsAside, i) << "the player's node aside for it";
    EXPECT_EQ(own->m_uFlags & CPhysicsNode::kFlagDisabled, 0u) << "and back after it";
  }
  // A weapon without the sight casts nothing and draws no beam.
  def->m_bShowLaserSight = false;
  EXPECT_EQ(frame(), 0u);
  EXPECT_EQ(world->m_pCounting->m_uCasts, 3u);

  m_World.m_apDraw3D[0] = nullptr;
  player->m_aWeapons.Clear();
  player->m_pHitNode = nullptr;
  own->Destroy();
}

TEST_F(UICharacterOverlaysTest, AMessageShowsItsOwnCharactersWithItsIconFourUnitsBefore) {
  // The debug face as every font, with a glyph tile for each character of
  // the text but the space.
  const std::u16string shown = u"100%%sdone";
  std::vector<std::pair<CPlateTile*, char16_t>> glyphs;
  float u = 0.7f;
  for (const char16_t c : std::u16string(u"10%sdone")) {
    const std::string name = "DEBUG_FONT_34_" + std::to_string(static_cast<int>(c));
    glyphs.emplace_back(AddTile(name.c_str(), {u, 0.9f, 0.001f, 0.001f}, 10, 10), c);
    u += 0.005f;
  }
  TSmartPtr<CFontRegistry> fonts(new CFontRegistry());
  for (int i = 0; i <= 1; ++i) {
    CGlyphFont* font = CreateGlyphFont(String("debug_font"), m_spTiles.Get());
    ASSERT_NE(font, nullptr);
    ASSERT_GE(fonts->AddFont(String(("font" + std::to_string(i)).c_str()), font, 0, 0), 0);
  }
  TSmartPtr<CDraw3D> draw(new CDraw3D());
  draw->Init(fonts.Get(), m_spTiles.Get(), false);
  draw->SetSlotAxes(1, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec2{1, 1});
  m_World.m_apDraw3D[0] = draw.Get();
  draw->SetFont(1);
  // The line's height and the text's width at a scale.
  const auto measured = [&](float scale) {
    draw->m_fUniformScale = scale;
    const Vec2 size{draw->GetTextWidthFlagsfW(kTileScaled, u"%s", u"100% %s done"), draw->GetFontHeight(kTileScaled)};
    draw->m_fUniformScale = 1.0f;
    return size;
  };
  // The context's screen, 1024 x 768, is not a small one.
  ASSERT_FALSE(Draw2D().IsSmallScreen());
  const float lineHeight = measured(1.0f).y;
  const float textWidth = measured(1.0f).x;
  ASSERT_GT(lineHeight, 0.0f);

  const Vec3 at{3, 2, 1};
  /// Each quad's extent, with the glyph it shows (0 for the icon).
  struct SDrawn {
    char16_t c;
    SBox box;
  };
  auto drawn = [&](CPlateTile* icon) {
    m_spCharacter->m_pFloatingMessages = new UIFloatingMessages(m_spCharacter.Get(), &m_Setup);
    m_spCharacter->m_pFloatingMessages->AddAt(at, u"100% %s done", Color4{1, 1, 1, 1}, false, icon, nullptr, 1.0f, 5.0f,
                                              0.0f);
    draw->Begin3D(nullptr);
    UICharacterOverlays::OnCharacterRendered(m_World, m_spCharacter.Get(), 1.0f);
    std::vector<SDrawn> quads;
    const auto* v = reinterpret_cast<const SVertex3D*>(draw->m_pVertices);
    for (u32 q = 0; q + 3 < draw->m_uVertexCount; q += 4) {
      SBox box;
      char16_t c = 0;
      for (u32 k = 0; k < 4; ++k) {
        const Vec3& p = v[q + k].position;
        box.minX = std::min(box.minX, p.x);
        box.maxX = std::max(box.maxX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxY = std::max(box.maxY, p.y);
        EXPECT_NEAR(p.z, at.z, 1e-5f) << "in slot 1's plane through the point";
      }
      for (const auto& [tile, glyph] : glyphs) {
        if (std::fabs(v[q].u - tile->m_fU) < 0.002f && std::fabs(v[q].v - tile->m_fV) < 0.002f) c = glyph;
      }
      quads.push_back({c, box});
    }
    draw->End3D();
    m_spCharacter->m_pFloatingMessages = nullptr;
    return quads;
  };

  // Its own characters, "%s" included.
  const auto plain = drawn(nullptr);
  std::u16string text;
  SBox line;
  for (const auto& [c, box] : plain) {
    text += c;
    line.minX = std::min(line.minX, box.minX);
    line.maxX = std::max(line.maxX, box.maxX);
  }
  EXPECT_EQ(text, shown);

  // The icon, then 4 units, then the text.
  const auto iconed = drawn(Blob());
  ASSERT_EQ(iconed.size(), plain.size() + 1);
  ASSERT_EQ(iconed[0].c, 0);
  const SBox icon = iconed[0].box;
  float textLo = 1e9f, textHi = -1e9f;
  for (size_t i = 1; i < iconed.size(); ++i) {
    textLo = std::min(textLo, iconed[i].box.minX);
    textHi = std::max(textHi, iconed[i].box.maxX);
    // The text keeps the message's scale beside the icon.
    EXPECT_NEAR(iconed[i].box.maxY - iconed[i].box.minY, plain[i - 1].box.maxY - plain[i - 1].box.minY, 1e-4f);
    EXPECT_NEAR(iconed[i].box.minY, plain[i - 1].box.minY, 1e-4f);
  }
  EXPECT_NEAR(textHi - textLo, line.maxX - line.minX, 1e-4f);
  // Slot 1 runs 2D x along -x: the icon stands on the far side.
  EXPECT_NEAR(icon.minX - textHi, 4.0f, 0.5f);
  // The icon is the line's height (square, so as wide), centred on the
  // point's height; the line, icon and text, is centred on the point, so
  // the text moves half the icon's width and gap along.
  EXPECT_NEAR(icon.maxY - icon.minY, lineHeight, 1e-4f);
  EXPECT_NEAR(icon.maxX - icon.minX, lineHeight, 1e-4f);
  EXPECT_NEAR((icon.minY + icon.maxY) * 0.5f, at.y, 1e-4f);
  EXPECT_NEAR(icon.maxX, at.x + (textWidth + lineHeight + 4.0f) * 0.5f, 1e-4f);
  for (size_t i = 1; i < iconed.size(); ++i)
    EXPECT_NEAR(iconed[i].box.minX, plain[i - 1].box.minX - (lineHeight + 4.0f) * 0.5f, 1e-4f) << i;

  // On a small screen the message is half as large again, its icon too,
  // although the world pass's drawer spans far more than the screen.
  Draw2D().SetScreenSize(Rect{0, 0, 1136, 640}, false);
  ASSERT_TRUE(Draw2D().IsSmallScreen());
  const auto small = drawn(Blob());
  Draw2D().SetScreenSize(Rect{0, 0, 1024, 768}, false);
  ASSERT_EQ(small.size(), iconed.size());
  EXPECT_NEAR(small[0].box.maxY - small[0].box.minY, measured(1.5f).y, 1e-4f);
  for (size_t i = 1; i < small.size(); ++i) {
    EXPECT_NEAR(small[i].box.maxY - small[i].box.minY, 1.5f * (iconed[i].box.maxY - iconed[i].box.minY), 1e-4f) << i;
  }
  m_World.m_apDraw3D[0] = nullptr;
}

TEST_F(UICharacterOverlaysTest, ARingWidensAsItsMessageFadesInSixTurnedSegments) {
  TSmartPtr<CDraw3D> draw(new CDraw3D());
  draw->Init(nullptr, m_spTiles.Get(), false);
  draw->SetSlotAxes(0, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec2{1, 1});
  m_World.m_apDraw3D[0] = draw.Get();
  m_Setup.m_fSecondFraction = 0.25f;
  const Vec3 at{3, 2, 1};
  for (const auto& [alpha, radius] : {std::pair{1.0f, 0.0f}, std::pair{0.5f, 25.0f}, std::pair{0.0f, 50.0f}}) {
    SCOPED_TRACE(alpha);
    m_spCharacter->m_pFloatingMessages = new UIFloatingMessages(m_spCharacter.Get(), &m_Setup);
    const Color4 colour{alpha, 1, 0.5f, 0};
    m_spCharacter->m_pFloatingMessages->AddAt(at, u"", colour, false, nullptr, nullptr, 1.0f, 5.0f, 0.5f);
    draw->Begin3D(nullptr);
    // The world pass's drawer draws no ring shapes; a drawer that does
    // shows the ring the message asks for.
    draw->m_uShapeOption = 1;
    UICharacterOverlays::OnCharacterRendered(m_World, m_spCharacter.Get(), 1.0f);
    const auto* v = reinterpret_cast<const SVertex3D*>(draw->m_pVertices);
    const u32 count = draw->m_uVertexCount;
    ASSERT_GT(count, 0u);
    ASSERT_EQ(count % 4, 0u);
    float inner = 1e9f, outer = 0.0f;
    for (u32 i = 0; i < count; ++i) {
      const Vec2 d{at.x - v[i].position.x, at.y - v[i].position.y};
      const float r = std::sqrt(d.x * d.x + d.y * d.y);
      inner = std::min(inner, r);
      outer = std::max(outer, r);
    }
    EXPECT_NEAR(inner, radius, 0.01f);
    EXPECT_NEAR(outer, radius + 5.5f, 0.05f);
    // The first segment starts a quarter turn round; each spans 0.5 rad.
    if (radius > 0.0f) {
      const u32 quads = count / 4, perSegment = quads / 6;
      ASSERT_EQ(quads % 6, 0u);
      const auto angle = [&](u32 i) { return std::atan2(at.y - v[i].position.y, at.x - v[i].position.x); };
      EXPECT_NEAR(angle(0), 0.25f * 6.283f, 1e-3f);
      EXPECT_NEAR(angle((perSegment - 1) * 4 + 3), 0.25f * 6.283f + 0.5f, 1e-3f);
    }
    EXPECT_EQ(v[1].color, PackColor(Color4{alpha * 0.5f, 1, 0.5f, 0}, 1.0f));
    draw->End3D();
  }
  m_spCharacter->m_pFloatingMessages = nullptr;
  m_World.m_apDraw3D[0] = nullptr;
}

}  // namespace
}  // namespace vost::test
