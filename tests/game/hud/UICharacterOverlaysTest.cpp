// The HUD's character overlays on the real drawers over the recording
// device: the edge arrows by where a character projects, the floating
// messages in the first 3D drawer's plane with their icons (in the debug
// face, its glyphs told apart by their texture coordinates), the laser
// cut by a wall of a real game collision world while the player's own
// nodes stand aside, and another character's awareness (its head column,
// its vision cone and its laser) with what hides each part.

#include "../frontend/BareScreenServices.h"
#include "../frontend/UIDrawSupport.h"
#include "../gameworld/LevelTestSupport.h"
#include "WalledWorldSupport.h"
#include "ai/AIController.h"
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
#include "items/GameItem.h"
#include "items/GameWeapon.h"
#include "render/Texture.h"
#include "world/PhysicsNode.h"
#include "world/StaticCollision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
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
    m_spCharacter->SetPuppet(new CGamePuppet());
    m_spCharacter->SetController(m_spController.Get());
    m_spDraw3D = new CDraw3D();
    m_spDraw3D->Init(nullptr, m_spTiles.Get(), false);
    m_World.m_pDraw = &Draw2D();
    m_World.m_pSetup = &m_Setup;
    m_World.m_pWorld = m_spWorld.Get();
    m_World.m_pServices = &m_Services;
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
  CBareScreenServices m_Services{&m_App};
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
  player->SetPuppet(new CGamePuppet());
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
  player->SetPuppet(new CGamePuppet());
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
  player->GetGear().m_aWeapons.Append(weapon);
  player->GetGear().m_iCurrentWeapon = 0;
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
  player->GetGear().m_aWeapons.Clear();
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

// --- Awareness ---------------------------------------------------------------------------------

/// A character of the fixture's world with what its awareness shows: an AI
/// looking along +z, a carried item with an icon, two status effects
/// running (3 of 4 seconds left of kind 2, 1 of 2 of kind 4) and two that
/// have no dot (kinds 0 and 5).
class UIAwarenessTest : public UICharacterOverlaysTest {
 protected:
  void SetUp() override {
    UICharacterOverlaysTest::SetUp();
    AddImages({{"BOX_ARROW_DOWN", 40, 30}, {"ICON_KILLCOUNT", 50, 20}}, 0.7f);
    m_Setup.RGB_RED = Color4{1, 1, 0, 0};
    m_Setup.RGB_WHITE = Color4{1, 1, 1, 1};
    m_spFirst = new CDraw3D();
    m_spFirst->Init(nullptr, m_spTiles.Get(), false);
    m_spFirst->SetSlotAxes(1, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec2{1, 1});
    m_World.m_apDraw3D[0] = m_spFirst.Get();
    m_spGuard = new CWorldCharacter(m_spWorld.Get());
    m_spGuard->SetPuppet(new CGamePuppet());
    m_spGuard->SetAI(CAIController::Create(m_spGuard.Get()));
    m_spGuard->GetAI()->m_Senses.m_fViewRange = 10.0f;
    m_spGuard->GetAI()->m_Senses.m_fViewCos = 0.5f;
    m_spGuard->GetMotion().m_vFacing = Vec3{0, 0, 1};
    TSmartPtr<CGameItem> plain(new CGameItem());
    TSmartPtr<CGameItem> marked(new CGameItem());
    marked->m_pHudIcon = Tile(EUIImage::ICON_KILLCOUNT);
    m_spGuard->GetGear().m_aItems.Append(plain);
    m_spGuard->GetGear().m_aItems.Append(marked);
    for (const auto& [kind, duration, left] :
         {std::tuple{2u, 4.0f, 3.0f}, {4u, 2.0f, 1.0f}, {0u, 2.0f, 1.0f}, {5u, 2.0f, 1.0f}}) {
      m_spGuard->GetVitals().SetStatusEffect(kind, duration);
      m_spGuard->GetVitals().SetStatusTimer(kind, left);
    }
  }
  void TearDown() override {
    m_World.m_apDraw3D[0] = nullptr;
    m_spGuard.Reset();
    m_spFirst.Reset();
    UICharacterOverlaysTest::TearDown();
  }

  /// A quad of the first drawer, with the tile it shows (null for none of
  /// the fixture's).
  struct SDrawn {
    const CPlateTile* tile = nullptr;
    SVertex3D v[4];
  };
  struct SFrame {
    std::vector<SDrawn> head, wedges;
    u32 laser = 0;
    std::vector<SDrawn> Of(const CPlateTile* tile) const {
      std::vector<SDrawn> out;
      for (const SDrawn& q : head)
        if (q.tile == tile) out.push_back(q);
      return out;
    }
  };
  /// One world pass of the guard's awareness: the first drawer's quads,
  /// the flat ones apart, and the second drawer's vertex count.
  SFrame Awareness(float hudAlpha = 1.0f) {
    for (CDraw3D* draw : {m_spFirst.Get(), m_spDraw3D.Get()}) draw->Begin3D(nullptr);
    UICharacterOverlays::DrawAwareness(m_World, m_spGuard.Get(), hudAlpha);
    SFrame frame;
    const auto* v = reinterpret_cast<const SVertex3D*>(m_spFirst->m_pVertices);
    CPlateTile* flat = m_spFirst->GetFlatTile();
    for (u32 q = 0; q + 3 < m_spFirst->m_uVertexCount; q += 4) {
      SDrawn drawn;
      std::memcpy(drawn.v, v + q, sizeof(drawn.v));
      const auto inside = [&](const CPlateTile* tile) {
        return tile && v[q].u >= tile->m_fU - 1e-6f && v[q].u <= tile->m_fU + tile->m_fDU + 1e-6f &&
               v[q].v >= tile->m_fV - 1e-6f && v[q].v <= tile->m_fV + tile->m_fDV + 1e-6f;
      };
      for (const CPlateTile* tile : {Blob(), Marker(), Icon()}) {
        if (inside(tile)) drawn.tile = tile;
      }
      (inside(flat) ? frame.wedges : frame.head).push_back(drawn);
    }
    frame.laser = m_spDraw3D->m_uVertexCount;
    for (CDraw3D* draw : {m_spFirst.Get(), m_spDraw3D.Get()}) draw->End3D();
    return frame;
  }
  CPlateTile* Marker() { return Tile(EUIImage::BOX_ARROW_DOWN); }
  CPlateTile* Icon() { return Tile(EUIImage::ICON_KILLCOUNT); }
  static SBox BoxOf(const SDrawn& q) {
    SBox b;
    for (const SVertex3D& p : q.v) {
      b.minX = std::min(b.minX, p.position.x);
      b.maxX = std::max(b.maxX, p.position.x);
      b.minY = std::min(b.minY, p.position.y);
      b.maxY = std::max(b.maxY, p.position.y);
    }
    return b;
  }
  /// The wedges drawn in the head's plane (z = 0) and on the ground (y = 0).
  static std::vector<SDrawn> Pies(const SFrame& f) {
    std::vector<SDrawn> out;
    for (const SDrawn& q : f.wedges)
      if (std::fabs(q.v[2].position.z) < 1e-4f && std::fabs(q.v[2].position.y) > 1e-3f) out.push_back(q);
    return out;
  }
  static std::vector<SDrawn> Cone(const SFrame& f) {
    std::vector<SDrawn> out;
    for (const SDrawn& q : f.wedges)
      if (std::fabs(q.v[2].position.y) < 1e-4f) out.push_back(q);
    return out;
  }

  TSmartPtr<CDraw3D> m_spFirst;
  TSmartPtr<CGameCharacter> m_spGuard;
};

TEST_F(UIAwarenessTest, OverTheHeadStandTheMarkerTheGearIconAndADotForEachShownEffect) {
  // The head is the feet without a head bone: the origin. Slot 1 runs 2D x
  // along -x and 2D y (down) along -y, in world units here.
  const SFrame f = Awareness();
  const std::vector<SDrawn> marker = f.Of(Marker()), icon = f.Of(Icon()), dots = f.Of(Blob());
  ASSERT_EQ(marker.size(), 1u);
  ASSERT_EQ(icon.size(), 1u);
  ASSERT_EQ(dots.size(), 2u) << "kinds 2 and 4; 0 and 5 have no dot";
  const SBox m = BoxOf(marker[0]), i = BoxOf(icon[0]);
  const Vec2 markerSize = m_spFirst->GetTileSize(Marker()), iconSize = m_spFirst->GetTileSize(Icon()),
             blobSize = m_spFirst->GetTileSize(Blob());
  EXPECT_NEAR(m.minY, 0.25f, 1e-4f) << "just over the head";
  EXPECT_NEAR(m.maxY - m.minY, markerSize.y, 1e-4f);
  EXPECT_NEAR(m.minX + m.maxX, 0.0f, 1e-4f) << "centred";
  EXPECT_NEAR(i.minY, m.maxY + 4.0f, 1e-4f);
  EXPECT_NEAR(i.maxY - i.minY, iconSize.y, 1e-4f);
  EXPECT_NEAR(i.minX + i.maxX, 0.0f, 1e-4f);
  // The dots side by side a tile's width and 4 apart, centred above.
  const SBox first = BoxOf(dots[0]), second = BoxOf(dots[1]);
  EXPECT_NEAR(first.minY, i.maxY + 4.0f, 1e-4f);
  EXPECT_NEAR(second.minY, first.minY, 1e-4f);
  EXPECT_NEAR(std::fabs((first.minX + first.maxX) - (second.minX + second.maxX)) * 0.5f, blobSize.x + 4.0f, 1e-4f);
  EXPECT_NEAR(first.minX + first.maxX + second.minX + second.maxX, 0.0f, 1e-4f);
  // Kind 2 first, at x along -x: in the kinds' colours.
  EXPECT_GT(first.minX, second.minX);
  EXPECT_EQ(dots[0].v[0].color, PackColor(UICharacterOverlays::kStatusDots[1].m_Colour, 1.0f));
  EXPECT_EQ(dots[1].v[0].color, PackColor(UICharacterOverlays::kStatusDots[3].m_Colour, 1.0f));
  EXPECT_EQ(icon[0].v[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(marker[0].v[0].color,
            PackColor(UICharacterOverlays::OwnerColour(m_spGuard->m_pFloatingMessages.Get(), &m_Setup), 1.0f));
  EXPECT_EQ(f.laser, 0u) << "not aiming";
}

TEST_F(UIAwarenessTest, EachDotsPieShowsTheTimeLeftClockwiseFromTheTop) {
  const SFrame f = Awareness();
  const std::vector<SDrawn> dots = f.Of(Blob()), pies = Pies(f);
  ASSERT_EQ(dots.size(), 2u);
  const float radius = m_spFirst->GetTileSize(Blob()).x * 0.25f;
  const float lefts[2] = {0.75f, 0.5f};
  const Color4 colours[2] = {UICharacterOverlays::kStatusDots[1].m_Colour,
                             UICharacterOverlays::kStatusDots[3].m_Colour};
  for (u32 d = 0; d < 2; ++d) {
    SCOPED_TRACE(d);
    const SBox box = BoxOf(dots[d]);
    const Vec2 centre{(box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f};
    // In 2D terms: x is -world x, y is -world y; angles grow clockwise on
    // the screen from the top.
    float sweep = 0.0f, start = 10.0f;
    for (const SDrawn& q : pies) {
      if (PackColor(colours[d], 1.0f) != q.v[0].color) continue;
      EXPECT_NEAR(q.v[0].position.x, centre.x, 1e-4f);
      EXPECT_NEAR(q.v[1].position.y, centre.y, 1e-4f);
      for (u32 k = 2; k < 4; ++k) {
        const Vec2 r{-(q.v[k].position.x - centre.x), -(q.v[k].position.y - centre.y)};
        EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y), radius, 1e-3f);
      }
      const auto angle = [&](const SVertex3D& p) {
        return std::atan2(-(p.position.y - centre.y), -(p.position.x - centre.x));
      };
      start = std::min(start, angle(q.v[3]));
      float step = angle(q.v[2]) - angle(q.v[3]);
      if (step < 0.0f) step += 6.283185f;
      sweep += step;
    }
    EXPECT_NEAR(start, -1.57075f, 1e-3f) << "from the top";
    EXPECT_NEAR(sweep, lefts[d] * 6.283f, 1e-3f);
  }
}

TEST_F(UIAwarenessTest, TheConeLiesOnTheGroundAlongTheFacingRedInCombat) {
  for (const bool combat : {false, true}) {
    SCOPED_TRACE(combat);
    m_spGuard->GetAI()->m_Brain.m_uMode = combat ? kAIModeAttack : kAIModeIdle;
    const std::vector<SDrawn> cone = Cone(Awareness());
    ASSERT_FALSE(cone.empty());
    float least = 10.0f, most = -10.0f;
    for (const SDrawn& q : cone) {
      EXPECT_EQ(q.v[0].position, Vec3{}) << "from the feet";
      EXPECT_EQ(q.v[0].color, PackColor(combat ? m_Setup.RGB_RED : m_Setup.RGB_WHITE, 0.3f));
      for (u32 k = 2; k < 4; ++k) {
        const Vec3& p = q.v[k].position;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 10.0f, 1e-3f) << "as far as it sees";
        const float off = std::atan2(p.x, p.z);
        least = std::min(least, off);
        most = std::max(most, off);
      }
    }
    // A view cosine of 0.5: 60 degrees each side of +z.
    EXPECT_NEAR(least, -1.0472f, 1e-3f);
    EXPECT_NEAR(most, 1.0472f, 1e-3f);
  }
}

TEST_F(UIAwarenessTest, AnAimingCharacterShowsItsLaser) {
  m_spGuard->GetMotion().m_bAiming = 1;
  EXPECT_EQ(Awareness().laser, 8u);
}

TEST_F(UIAwarenessTest, EachPartGoesWithWhatItShows) {
  const auto counts = [&] {
    const SFrame f = Awareness();
    return std::vector<size_t>{f.Of(Marker()).size(), f.Of(Icon()).size(), f.Of(Blob()).size(),
                               Pies(f).empty() ? 0u : 1u, Cone(f).empty() ? 0u : 1u};
  };
  using Counts = std::vector<size_t>;
  EXPECT_EQ(counts(), (Counts{1, 1, 2, 1, 1}));

  m_spGuard->GetGear().m_aItems[1]->m_pHudIcon = nullptr;
  m_spGuard->GetVitals().ClearStatusEffect(2);
  m_spGuard->GetVitals().ClearStatusEffect(4);
  EXPECT_EQ(counts(), (Counts{1, 0, 0, 0, 1})) << "no icon, no shown effect";

  m_spGuard->GetAI()->m_Senses.m_fViewCos = 1.0f;
  EXPECT_EQ(counts(), (Counts{1, 0, 0, 0, 0})) << "a view too narrow to look";
  m_spGuard->GetAI()->m_Senses.m_fViewCos = 0.5f;
  m_spGuard->GetAI()->m_Senses.m_fViewRange = 0.0f;
  EXPECT_EQ(counts(), (Counts{1, 0, 0, 0, 0})) << "no sight";
  m_spGuard->SetAI(nullptr);
  EXPECT_EQ(counts(), (Counts{1, 0, 0, 0, 0})) << "no AI";
}

TEST_F(UIAwarenessTest, NothingForThePlayerAHiddenHudOrAFadedCharacter) {
  m_spGuard->GetMotion().m_bAiming = 1;
  const auto nothing = [&](float hudAlpha) {
    const SFrame f = Awareness(hudAlpha);
    return f.head.empty() && f.wedges.empty() && f.laser == 0;
  };
  ASSERT_FALSE(nothing(1.0f));
  EXPECT_TRUE(nothing(0.0f)) << "the HUD hidden";
  m_World.m_fAlpha = 0.0f;
  EXPECT_TRUE(nothing(1.0f)) << "the pass's opacity 0";
  m_World.m_fAlpha = 1.0f;
  m_spGuard->GetLook().m_fDeadFade = 1.0f;
  EXPECT_TRUE(nothing(1.0f)) << "faded out";
  m_spGuard->GetLook().m_fDeadFade = 0.5f;
  const SFrame half = Awareness();
  ASSERT_EQ(half.Of(Icon()).size(), 1u);
  EXPECT_EQ(half.Of(Icon())[0].v[0].color, PackWhite(0.5f)) << "at the character's opacity";
  m_spGuard->GetLook().m_fDeadFade = 0.0f;
  m_spWorld->m_LocalPlayer = m_spGuard.Get();
  EXPECT_TRUE(nothing(1.0f)) << "the local player";
  m_spWorld->m_LocalPlayer.Reset();
}

}  // namespace
}  // namespace vost::test
