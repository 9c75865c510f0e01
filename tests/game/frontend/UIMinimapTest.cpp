// The minimap on the recording device: its settings and target sizes, the
// view and its touch gestures, the pings, and the markers it places over
// the picture, with a world whose grid spans a few chunks, a camera whose
// heading the test sets and targets that only know their size.

#include "../../render/TargetTestSupport.h"
#include "../hud/HudTestSupport.h"
#include "ai/AIController.h"
#include "characters/GamePuppet.h"
#include "draw2d/PlateTile.h"
#include "floors/LevelGenerator.h"
#include "frontend/UIMinimap.h"
#include "gameapp/AppContext.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/Objective.h"
#include "items/GameItem.h"
#include "objects/GameAmmoCache.h"
#include "objects/GameMedStation.h"
#include "render/Texture.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <cmath>
#include <memory>

namespace vost::test {
namespace {

/// A texture of a given size and nothing else.
class CSizedTexture : public CTexture {
 public:
  CSizedTexture(u32 w, u32 h) {
    m_Size.m_width = w;
    m_Size.m_height = h;
  }
};

class CMapTarget : public CSizedTarget {
 public:
  explicit CMapTarget(const SRenderTargetDesc& desc)
      : CSizedTarget(desc), m_spTexture(new CSizedTexture(desc.m_uWidth, desc.m_uHeight)) {}
  CTexture* GetAsTexture() override { return m_spTexture.Get(); }
  // Counted: the drawer holds the texture it binds.
  TSmartPtr<CSizedTexture> m_spTexture;
};

class CMapDevice : public TTargetDevice<CDrawRecordingDevice> {
 public:
  TSmartPtr<IRenderTarget> CreateRenderTarget(const SRenderTargetDesc& desc) override {
    m_aCreated.push_back(desc);
    return TSmartPtr<IRenderTarget>(new CMapTarget(desc));
  }
};

/// A generator whose exit the test places.
class CExitGenerator : public CLevelGenerator {
 public:
  const Vec3& GetExitPosition() const override { return m_vExit; }
  Vec3 m_vExit;
};

class UIMinimapTest : public HudFixture {
 protected:
  UIMinimapTest() { m_spDevice = std::make_unique<CMapDevice>(); }

  void SetUp() override {
    HudFixture::SetUp();
    AddImages({{"MM_HERO", 16, 16},
               {"MM_NPC", 16, 16},
               {"MM_LARGENPC", 24, 24},
               {"MM_ENTRANCE", 20, 20},
               {"MM_OBJECTIVE", 20, 20},
               {"MM_PING", 32, 32},
               {"MM_EXIT", 20, 20},
               {"ICON_LEVEL", 40, 40}},
              0.8f);
    // A grid of 3 x 3 chunks, cells -31 to 16 along each axis.
    for (i32 x = -16; x < 32; x += 16) {
      for (i32 z = -16; z < 32; z += 16) m_spWorld->m_Grid.GetCell(CWorldGrid::MakeKey(x, z))->m_uSurface = 0;
    }
    // The view centre is held inside the bounds the painting measures.
    m_spWorld->m_Grid.UpdateBounds();
    m_spWorld->m_vFocusPoint = Vec3{8, 0, 8};
    Place(*m_spPlayer, Vec3{8, 0, 8});
    m_spCamera = new CSGCamera();
    SetHeading(0.0f);
    m_Draw.m_pCamera = m_spCamera.Get();
    m_spMap = UIMinimap::Create(m_App);
    ASSERT_TRUE(m_spMap);
    m_spMap->SetWindowRect(Rect{0, 120, 1024, 648});
  }
  void TearDown() override {
    m_spMap.Reset();
    m_aKeep.clear();
    HudFixture::TearDown();
  }

  CMapDevice& Targets() { return static_cast<CMapDevice&>(Device()); }
  /// The camera looks along (cos h, 0, sin h).
  void SetHeading(float h) { m_spCamera->GetSpatial()->m_World.m_Transform[2] = Vec3{std::cos(h), 0, std::sin(h)}; }
  void Place(CWorldObject& object, const Vec3& at) {
    if (!object.GetSpatial()) {
      TSmartPtr<CSGNode> node(new CSGNode());
      object.SetSceneNode(node.Get());
    }
    object.GetSpatial()->m_World.m_Transform[3] = at;
    object.GetSpatial()->m_Local.m_Transform[3] = at;
  }
  template <typename T>
  T* Add(T* object, const Vec3& at) {
    m_aKeep.emplace_back(object);
    Place(*object, at);
    m_spWorld->AttachObject(object);
    return object;
  }
  CGameCharacter* AddCharacter(const Vec3& at, i32 bounty) {
    CGameCharacter* character = Add(new CHudPlayer(m_spWorld.Get()), at);
    character->m_iBounty = bounty;
    character->GetVitals().m_fMaxHealth = character->GetVitals().m_fHealth = 10.0f;
    character->SetPuppet(new CGamePuppet());
    return character;
  }
  std::vector<Quad> Drawn() {
    return Quads([&] { m_spMap->Draw(m_Draw); });
  }
  /// A touch of id `id` at `at` in gesture `state`.
  static TSmartPtr<CTrackedTouch> Finger(i32 id, const Vec2& at, i32 state, bool fresh) {
    TSmartPtr<CTrackedTouch> touch(new CTrackedTouch(id));
    touch->m_iState = state;
    touch->m_bFresh = fresh;
    touch->m_Current.m_vScreen = at;
    return touch;
  }
  bool Feed(CTrackedTouch& touch) {
    m_In.m_pTouch = &touch;
    const bool handled = m_spMap->OnTap(m_In);
    m_In.m_pTouch = nullptr;
    return handled;
  }
  static Vec2 Middle(const Quad& q) {
    const Rect b = Bounds(q);
    return Vec2{b.x + 0.5f * b.width, b.y + 0.5f * b.height};
  }
  /// The camera behind and above `player`, looking at it along `ahead` on
  /// the ground, as the game's chase camera frames it.
  void Frame(const Vec3& player, const Vec3& ahead) {
    Matrix43 view;
    view.LookAt(player - ahead * 8.0f + Vec3{0, 10, 0}, player, Vec3{0, 1, 0});
    m_spCamera->GetSpatial()->m_World.m_Transform = view;
  }
  /// Where `p` shows on a 1334 x 750 screen through the camera.
  Vec2 OnScreen(const Vec3& p) {
    Vec2 out;
    EXPECT_TRUE(m_spCamera->ProjectToRect(out, p, 1334.0f, 750.0f));
    return out;
  }
  /// The cosine of the angle between two directions on the screen.
  static float Agreement(const Vec2& a, const Vec2& b) {
    const float la = std::sqrt(a.x * a.x + a.y * a.y);
    const float lb = std::sqrt(b.x * b.x + b.y * b.y);
    return la > 0.0f && lb > 0.0f ? (a.x * b.x + a.y * b.y) / (la * lb) : 0.0f;
  }

  TSmartPtr<CSGCamera> m_spCamera;
  TSmartPtr<UIMinimap> m_spMap;
  std::vector<TSmartPtr<CRefObject>> m_aKeep;
};

// --- Settings and target ---------------------------------------------------------------------

TEST_F(UIMinimapTest, WithoutItsNodeEverySettingHasItsDefault) {
  ASSERT_TRUE(m_spMap->ReadSettings());
  const CMinimapSettings& s = *m_spMap->GetSettings();
  EXPECT_EQ(s.m_fZoom, 1.0f);
  EXPECT_EQ(s.m_fEdgeFade, 16.0f);
  EXPECT_EQ(s.m_fWallHeight, 8.0f);
  EXPECT_EQ(s.m_aiCellSize[0], 6);
  EXPECT_EQ(s.m_aiCellStride[1], 6);
  EXPECT_EQ(s.m_Ground, (Color4{1, 1, 1, 1}));
  EXPECT_EQ(s.m_Bottom, (Color4{1, 0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(s.m_pPlayerImage, Named("MM_HERO"));
  EXPECT_EQ(s.m_pCharacterImage, Named("MM_NPC"));
  EXPECT_EQ(s.m_pBountyImage, Named("MM_LARGENPC"));
  EXPECT_EQ(s.m_pEdgeImage, Named("MM_ENTRANCE"));
  EXPECT_EQ(s.m_pObjectiveImage, Named("MM_OBJECTIVE"));
  EXPECT_EQ(s.m_pObjectiveEdgeImage, Named("MM_PING"));
}

TEST_F(UIMinimapTest, TheZoomSetsTheCellSizeWithinItsLimits) {
  const CDBNodePtr node = m_App.Path("game.ui.minimap");
  for (const auto& [zoom, size] : {std::pair{0.1666667f, 1}, std::pair{0.4f, 2}, std::pair{0.5f, 3}, std::pair{1.0f, 6},
                                   std::pair{1.25f, 8}, std::pair{2.0f, 12}, std::pair{20.0f, 60}}) {
    node->SetReal("default_zoom", zoom);
    CMinimapSettings s;
    s.Read(node);
    EXPECT_EQ(s.m_aiCellSize[0], size) << zoom;
    EXPECT_EQ(s.m_aiCellStride[0], size) << zoom;
    EXPECT_EQ(s.m_aiCellGap[0], 0);
  }
  // The floors' scale sets the height from which a cell is a wall.
  node->SetReal("wall_height", 2.5f);
  CMinimapSettings s;
  s.Read(node);
  EXPECT_EQ(s.m_fWallHeight, 2.5f);
}

TEST_F(UIMinimapTest, AMarkerEdgeImageInTheDatabaseMarksTheBountyCharacters) {
  CTileMap* plates = m_App.GetPlateRegistry();
  m_App.SetPlateRegistry(m_spTiles.Get());
  const CDBNodePtr box = m_App.Path("game.ui.minimap").FindOrCreateChild("box", "marker_edge");
  box->SetString("box", "MM_EXIT");
  AddCharacter(Vec3{10, 0, 8}, 10);
  m_spMap->Show(true);
  const std::vector<Quad> quads = Drawn();
  m_App.SetPlateRegistry(plates);
  EXPECT_EQ(m_spMap->GetSettings()->m_pBountyImage, Named("MM_EXIT"));
  EXPECT_EQ(m_spMap->GetSettings()->m_pEdgeImage, Named("MM_EXIT"));
  EXPECT_TRUE(Of(quads, "MM_LARGENPC").empty());
  EXPECT_FALSE(Of(quads, "MM_EXIT").empty());
}

TEST_F(UIMinimapTest, TheTargetFitsTheWindowAndALargerWindowRemakesIt) {
  ASSERT_TRUE(m_spMap->ReadSettings());
  EXPECT_EQ(m_spMap->GetRegion()[0], 688);
  ASSERT_EQ(Targets().m_aCreated.size(), 1u);
  EXPECT_EQ(Targets().m_aCreated[0].m_uWidth, 688u);
  EXPECT_EQ(Targets().m_aCreated[0].m_uHeight, 688u);
  EXPECT_EQ(Targets().m_aCreated[0].m_uFlags, 0x5Fu);
  EXPECT_EQ(Targets().m_aCreated[0].m_uKind, u32(IRenderTarget::kTypeColor));

  // A pinch's zoom goes when the window grows: the settings are read again.
  m_App.Path("game.ui.minimap")->SetReal("default_zoom", 2.0f);
  m_spMap->Show(true);
  Drawn();
  ASSERT_EQ(Targets().m_aCreated.size(), 2u);
  EXPECT_EQ(Targets().m_aCreated[1].m_uWidth, 1212u);
  EXPECT_EQ(m_spMap->GetRegion()[0], 1210);
  EXPECT_EQ(m_spMap->GetHalfSide(), 606.0f);
  EXPECT_EQ(m_spMap->GetSettings()->m_fZoom, 2.0f);
  Drawn();
  EXPECT_EQ(Targets().m_aCreated.size(), 2u) << "the same window keeps its target";
}

TEST_F(UIMinimapTest, WithTheMapSwitchedOffNothingIsDrawnOrPainted) {
  m_App.Path("savegame.settings")->SetBool("show_minimap", false);
  m_spMap->Show(true);
  EXPECT_TRUE(Drawn().empty());
  m_spMap->UpdateResources(m_Draw);
  EXPECT_TRUE(Targets().m_aCreated.empty());
  EXPECT_TRUE(Targets().m_aBinds.empty());
}

TEST_F(UIMinimapTest, TheChunkWalkCoversTheRegion) {
  i32 hx = 0, hy = 0;
  UIMinimap::GetChunkSpan({1210, 1210}, {6, 6}, hx, hy);
  EXPECT_EQ(hx, 7);
  EXPECT_EQ(hy, 8);
  UIMinimap::GetChunkSpan({1210, 1210}, {3, 3}, hx, hy);
  EXPECT_EQ(hx, 14);
  EXPECT_EQ(hy, 14);
}

TEST_F(UIMinimapTest, OnlyTheCellsMeetingTheRegionArePainted) {
  // Open ground far past the 688-pixel region on every side: the walk
  // (chunks starting at cell 1 + 16 i, i from -5 to 5 and rows -4 to 6)
  // reaches chunks that lie wholly outside it.
  for (i32 x = -100; x < 120; ++x) {
    for (i32 z = -100; z < 120; ++z) m_spWorld->m_Grid.GetCell(CWorldGrid::MakeKey(x, z))->m_uSurface = 0;
  }
  // The picture's drawer fills cells with the flat tile of the
  // application's plates.
  m_App.SetPlateRegistry(m_spTiles.Get());
  m_spMap->Show(true);
  ASSERT_TRUE(m_spMap->ReadSettings());
  ASSERT_EQ(m_spMap->GetRegion()[0], 688);
  const std::vector<Quad> quads = Quads([&] { m_spMap->UpdateResources(m_Draw); });
  m_App.SetPlateRegistry(nullptr);
  // The view centre (8, 8) at pixel 344: cells stand every 6 pixels from
  // 344 - 7 * 6 - 6 * 51 = -4 to 686, 116 a row and 116 rows, one ground
  // quad each; none lies wholly outside the region.
  EXPECT_EQ(quads.size(), 116u * 116u);
  for (const Quad& q : quads) {
    const Rect b = Bounds(q);
    ASSERT_TRUE(b.x + b.width > 0.0f && b.x < 688.0f && b.y + b.height > 0.0f && b.y < 688.0f)
        << b.x << "," << b.y << " " << b.width << "x" << b.height;
  }
}

// --- View and touch ------------------------------------------------------------------------------

TEST_F(UIMinimapTest, ShowingRecentresAndADragMovesTheViewAlongTheMapsAxes) {
  ASSERT_TRUE(m_spMap->ReadSettings());
  m_spMap->SetPan(Vec2{3, 4});
  m_spMap->Show(true);
  EXPECT_EQ(m_spMap->GetPan(), (Vec2{0, 0}));
  EXPECT_TRUE(m_spMap->IsBoundsDirty());
  m_spWorld->m_Grid.UpdateBounds();

  TSmartPtr<CTrackedTouch> finger = Finger(3, Vec2{500, 400}, CTrackedTouch::kDrag, true);
  EXPECT_TRUE(Feed(*finger));
  finger->m_bFresh = false;
  finger->m_Current.m_vScreen = Vec2{512, 400};
  EXPECT_TRUE(Feed(*finger));
  EXPECT_EQ(m_spMap->GetPan(), (Vec2{2, 0}));
  // Along the map's axes: at angle 0 the pan's x runs along the world's x.
  const Vec3 centre = m_spMap->GetViewCentre(*m_spWorld);
  EXPECT_NEAR(centre.x, 10.0f, 1e-5f);
  EXPECT_NEAR(centre.z, 8.0f, 1e-5f);

  // Another finger's movement is not this drag's.
  TSmartPtr<CTrackedTouch> other = Finger(4, Vec2{0, 0}, CTrackedTouch::kDrag, false);
  EXPECT_FALSE(Feed(*other));

  // Past the bounds the centre stays on them and the pan is written back.
  finger->m_Current.m_vScreen = Vec2{512 + 6 * 100, 400};
  EXPECT_TRUE(Feed(*finger));
  const Vec3 held = m_spMap->GetViewCentre(*m_spWorld);
  // The chunks run to x 17 (the last one's first cell is 1).
  EXPECT_NEAR(held.x, 17.0f, 1e-4f);
  EXPECT_NEAR(m_spMap->GetPan().x, 9.0f, 1e-4f);
}

TEST_F(UIMinimapTest, APinchZoomsAboutTheFingersMidpoint) {
  ASSERT_TRUE(m_spMap->ReadSettings());
  m_spMap->Show(true);
  m_spWorld->m_Grid.UpdateBounds();
  m_spMap->SetAngle(0.7f);
  const Vec2 middle{512, 444};
  // The fingers' midpoint (560, 500) lies over the world point (-4.1, 6),
  // so the view centre that keeps it under them at zoom 2, about halfway
  // from the player at (8, 8), stays inside the grid's bounds.
  TSmartPtr<CTrackedTouch> first = Finger(1, Vec2{510, 500}, CTrackedTouch::kPairPrimary, true);
  TSmartPtr<CTrackedTouch> second = Finger(2, Vec2{610, 500}, CTrackedTouch::kPairSecondary, true);
  EXPECT_FALSE(Feed(*first));
  EXPECT_TRUE(Feed(*second));
  const Vec3 c0 = m_spMap->GetViewCentre(*m_spWorld);
  const Vec2 m0{560, 500};
  // The world point whose offset is m0 - middle: invert the turn.
  const float a = m_spMap->GetAngle();
  const Vec2 o{(m0.x - middle.x) / 6.0f, (m0.y - middle.y) / 6.0f};
  const float rx = -std::cos(a) * o.x - std::sin(a) * o.y;
  const float ry = -std::sin(a) * o.x + std::cos(a) * o.y;
  const Vec3 point{c0.x + rx, 0, c0.z - ry};

  second->m_bFresh = false;
  first->m_Current.m_vScreen = Vec2{478, 510};
  second->m_Current.m_vScreen = Vec2{642, 510};
  EXPECT_TRUE(Feed(*second));
  EXPECT_EQ(m_spMap->GetSettings()->m_fZoom, 2.0f);
  EXPECT_EQ(m_spMap->GetSettings()->m_aiCellStride[0], 12);
  const Vec3 c1 = m_spMap->GetViewCentre(*m_spWorld);
  const Vec2 now = m_spMap->GetOffset(point, c1);
  EXPECT_NEAR(middle.x + now.x, 560.0f, 1.0f);
  EXPECT_NEAR(middle.y + now.y, 510.0f, 1.0f);

  // Pinching never leaves [1, 10].
  first->m_Current.m_vScreen = Vec2{0, 310};
  second->m_Current.m_vScreen = Vec2{1024, 310};
  Feed(*second);
  EXPECT_EQ(m_spMap->GetSettings()->m_fZoom, 10.0f);
  first->m_Current.m_vScreen = Vec2{500, 310};
  second->m_Current.m_vScreen = Vec2{501, 310};
  Feed(*second);
  EXPECT_EQ(m_spMap->GetSettings()->m_fZoom, 1.0f);
}

TEST_F(UIMinimapTest, ZoomStepsATenthAndPanScalesByTheStride) {
  ASSERT_TRUE(m_spMap->ReadSettings());
  m_spMap->Zoom(5.0f);
  EXPECT_EQ(m_spMap->GetSettings()->m_fZoom, 1.0f) << "hidden, nothing changes";
  m_spMap->Show(true);
  m_spMap->Zoom(5.0f);
  EXPECT_FLOAT_EQ(m_spMap->GetSettings()->m_fZoom, 1.5f);
  EXPECT_EQ(m_spMap->GetSettings()->m_aiCellSize[0], 9);
  m_spMap->Pan(Vec2{1.5f, -3.0f});
  EXPECT_FLOAT_EQ(m_spMap->GetPan().x, 9.0f);
  EXPECT_FLOAT_EQ(m_spMap->GetPan().y, -18.0f);
}

// --- The turn ------------------------------------------------------------------------------------

TEST_F(UIMinimapTest, WalkingMovesTheMapsDotsTheWayTheScreenDoes) {
  // The first floor starts with the camera looking along -z; the others
  // turn it to each side and aslant.
  const Vec3 start{8, 0, 8};
  const Vec3 creature{10.5f, 0, 5.0f};
  AddCharacter(creature, 0);
  m_spMap->Show(true);
  for (const float h : {-1.57075f, 1.57075f, 0.0f, 3.1415f, 0.6f}) {
    const Vec3 ahead{std::cos(h), 0, std::sin(h)};
    const Vec3 right{-ahead.z, 0, ahead.x};
    for (const Vec3& walk : {ahead * 1.5f, right * 1.5f}) {
      SCOPED_TRACE(testing::Message() << "heading " << h << " walking " << walk.x << "," << walk.z);
      Vec2 dot[2];
      Vec2 seen[2];
      for (int i = 0; i < 2; ++i) {
        const Vec3 at = start + walk * float(i);
        Place(*m_spPlayer, at);
        m_spWorld->m_vFocusPoint = at;
        Frame(at, ahead);
        const std::vector<Quad> npc = Of(Drawn(), "MM_NPC");
        ASSERT_EQ(npc.size(), 1u);
        dot[i] = Middle(npc[0]);
        seen[i] = OnScreen(creature);
      }
      EXPECT_GT(Agreement(dot[1] - dot[0], seen[1] - seen[0]), 0.9f);
    }
  }
}

TEST_F(UIMinimapTest, ThePlayersMarkerPointsTheWayItFacesOnTheScreen) {
  const Vec3 at{8, 0, 8};
  Place(*m_spPlayer, at);
  m_spMap->Show(true);
  for (const float h : {-1.57075f, 0.0f, 2.2f}) {
    const Vec3 ahead{std::cos(h), 0, std::sin(h)};
    Frame(at, ahead);
    for (const Vec3& facing : {Vec3{0, 0, -1}, Vec3{1, 0, 0}, Vec3{0.6f, 0, 0.8f}, Vec3{-1, 0, 0}}) {
      SCOPED_TRACE(testing::Message() << "heading " << h << " facing " << facing.x << "," << facing.z);
      m_spPlayer->GetMotion().m_vFacing = facing;
      const std::vector<Quad> hero = Of(Drawn(), "MM_HERO");
      ASSERT_EQ(hero.size(), 1u);
      // Unturned, the marker points along its top edge (to the right).
      const Vec2 edge{hero[0][1].x - hero[0][0].x, hero[0][1].y - hero[0][0].y};
      EXPECT_GT(Agreement(edge, OnScreen(at + facing) - OnScreen(at)), 0.9f);
    }
  }
}

// --- Pings -------------------------------------------------------------------------------------------

TEST_F(UIMinimapTest, PingsStartEveryOnePointFourFourSecondsAndLiveTwo) {
  std::vector<u32> starts;
  u32 most = 0;
  for (u32 tick = 1; tick <= 200; ++tick) {
    m_spMap->Update(m_Tick);
    const TArray<float>& pings = m_spMap->GetPings();
    // Only a ping started by this update still has its whole life.
    if (!pings.IsEmpty() && pings[pings.GetCount() - 1] == UIMinimap::kPingLife) starts.push_back(tick);
    most = std::max(most, pings.GetCount());
  }
  EXPECT_EQ(starts, (std::vector<u32>{1, 88, 175}));
  EXPECT_EQ(most, 2u);
}

TEST_F(UIMinimapTest, APingBrightensThenFadesAndGrows) {
  m_App.Path("game.ui.minimap")->SetColor4("ARGB_PLAYER", Color4{1, 1, 1, 0});
  m_spMap->Show(true);
  m_spMap->Update(m_Tick);
  SetHeading(0.0f);
  // A ping's life 2.0 (start), 1.3 (35 %) and near its end.
  for (const auto& [life, alpha, scale] :
       {std::tuple{2.0f, 0.0f, 0.7f}, std::tuple{1.3f, 0.5f, 0.7f * 1.35f}, std::tuple{0.0001f, 0.0f, 1.4f}}) {
    SCOPED_TRACE(life);
    m_spMap.Reset();
    m_spMap = UIMinimap::Create(m_App);
    m_spMap->SetWindowRect(Rect{0, 120, 1024, 648});
    m_spMap->Show(true);
    m_spMap->Update(m_Tick);
    const_cast<TArray<float>&>(m_spMap->GetPings())[0] = life;
    const std::vector<Quad> pings = Of(Drawn(), "MM_PING");
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_NEAR(float(pings[0][0].color >> 24) / 255.0f, alpha, 1.0f / 255.0f + 1e-4f);
    // The tile's 32 pixels at UI scale 0.5.
    EXPECT_NEAR(Bounds(pings[0]).width, 32.0f * 0.5f * scale, 0.01f);
  }
  // Without a local player: no pings and no player marker.
  NoPlayer();
  const std::vector<Quad> quads = Drawn();
  EXPECT_TRUE(Of(quads, "MM_PING").empty());
  EXPECT_TRUE(Of(quads, "MM_HERO").empty());
}

// --- Markers -------------------------------------------------------------------------------------------

TEST_F(UIMinimapTest, CharactersGetTheirImagesAndThePlayerComesLast) {
  AddCharacter(Vec3{10, 0, 8}, 10);
  AddCharacter(Vec3{12, 0, 8}, 9);
  CGameCharacter* big = AddCharacter(Vec3{8, 0, 12}, 0);
  big->m_bBigDude = 1;
  CGameCharacter* dead = AddCharacter(Vec3{6, 0, 8}, 10);
  dead->GetPuppet()->m_bDead = true;
  m_spWorld->AttachObject(m_spPlayer.Get());
  m_spMap->Show(true);
  m_spMap->Update(m_Tick);
  std::vector<Quad> quads = Drawn();
  // The exit and objectives follow the markers.
  const std::vector<Quad> exits = Of(quads, "MM_EXIT");
  if (!exits.empty()) quads.resize(quads.size() - exits.size());
  EXPECT_EQ(Of(quads, "MM_LARGENPC").size(), 2u) << "bounty 10 and the big one";
  EXPECT_EQ(Of(quads, "MM_NPC").size(), 1u) << "bounty 9";
  const std::vector<Quad> hero = Of(quads, "MM_HERO");
  ASSERT_EQ(hero.size(), 1u);
  EXPECT_EQ(Bounds(quads.back()).x, Bounds(hero[0]).x) << "the player's marker is the last";
  const std::vector<Quad> pings = Of(quads, "MM_PING");
  ASSERT_EQ(pings.size(), 1u);
  // The player at the view centre stands at the window's centre.
  EXPECT_NEAR(Middle(hero[0]).x, 512.0f, 0.01f);
  EXPECT_NEAR(Middle(hero[0]).y, 444.0f, 0.01f);
  const Vec2 o = m_spMap->GetOffset(Vec3{12, 0, 8}, Vec3{8, 0, 8});
  EXPECT_NEAR(Middle(Of(quads, "MM_NPC")[0]).x, 512.0f + o.x, 0.01f);
  EXPECT_NEAR(Middle(Of(quads, "MM_NPC")[0]).y, 444.0f + o.y, 0.01f);
}

TEST_F(UIMinimapTest, ACharacterFightingALiveCharacterShowsLargeInLightGreen) {
  CGameCharacter* fighter = AddCharacter(Vec3{10, 0, 8}, 0);
  CGameCharacter* foe = AddCharacter(Vec3{8, 0, 10}, 0);
  fighter->SetAI(CAIController::Create(fighter));
  ASSERT_TRUE(fighter->GetAI());
  fighter->GetAI()->m_Senses.m_pThreat = fighter->GetAI()->m_Senses.AddPerception(foe, kPerceptionEnemy);
  m_spMap->Show(true);
  const std::vector<Quad> large = Of(Drawn(), "MM_LARGENPC");
  ASSERT_EQ(large.size(), 1u);
  EXPECT_EQ(large[0][0].color, PackColor(m_Setup.RGB_LIGHTGREEN, 1.0f));
  EXPECT_NEAR(Middle(large[0]).x, 512.0f + m_spMap->GetOffset(Vec3{10, 0, 8}, Vec3{8, 0, 8}).x, 0.01f);
  foe->GetPuppet()->m_bDead = true;
  EXPECT_TRUE(Of(Drawn(), "MM_LARGENPC").empty()) << "a dead foe is no fight";
}

TEST_F(UIMinimapTest, ACharacterWithoutAFacingTurnsByTheMapsAngleAlone) {
  CGameCharacter* aimless = AddCharacter(Vec3{10, 0, 8}, 0);
  m_spMap->Show(true);
  SetHeading(1.0f);
  for (const Vec3& facing : {Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{std::nanf(""), 0, 1}}) {
    aimless->GetMotion().m_vFacing = facing;
    const std::vector<Quad> npc = Of(Drawn(), "MM_NPC");
    ASSERT_EQ(npc.size(), 1u);
    // The quad's top edge runs at the drawer's turn.
    const float edge = std::atan2(npc[0][1].y - npc[0][0].y, npc[0][1].x - npc[0][0].x);
    const float a = m_spMap->GetAngle();
    EXPECT_NEAR(std::remainder(edge - a, 6.2831853f), 0.0f, 1e-3f) << facing.x << "," << facing.y;
  }
}

TEST_F(UIMinimapTest, StationsShowTheirIconsAndLooseItemsTheirMapIcons) {
  CGameMedStation* med = Add(new CGameMedStation(), Vec3{9, 0, 9});
  Add(new CGameAmmoCache(), Vec3{7, 0, 7});
  CGameItem* loose = Add(new CGameItem(), Vec3{10, 0, 10});
  loose->m_pMapIcon = Named("MM_ENTRANCE");
  CGameItem* owned = Add(new CGameItem(), Vec3{11, 0, 10});
  owned->m_pMapIcon = Named("MM_ENTRANCE");
  owned->m_Owner = AddCharacter(Vec3{30, 0, 30}, 0);
  m_spMap->Show(true);
  const std::vector<Quad> quads = Drawn();
  const std::vector<Quad> items = Of(quads, "MM_ENTRANCE");
  ASSERT_EQ(items.size(), 1u) << "the owned item shows nothing";
  EXPECT_NEAR(Bounds(items[0]).width, 20.0f * 0.5f * 0.3f, 0.01f);
  if (CPlateTile* icon = med->GetHudIcon()) {
    const std::vector<Quad> stations = Of(quads, icon);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_NEAR(Bounds(stations[0]).width, float(icon->GetWidth()) * 0.5f * 0.3f, 0.01f);
  }
}

TEST_F(UIMinimapTest, AnObjectiveOffTheMapStandsAtTheWindowsEdge) {
  m_App.Path("game.ui.minimap")->SetColor4("ARGB_OBJECTIVES", Color4{0.5f, 0, 1, 0});
  TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
  locator->SetPosition(Vec3{500.5f, 0, 8.5f});
  TSmartPtr<CObjective> objective(new CObjective());
  objective->m_Target = locator.Get();
  objective->m_bHidden = false;
  m_spWorld->m_ObjectiveList.m_aObjectives.Append(objective);
  m_Setup.m_fAbsSine = 0.5f;
  m_Draw.m_fAlpha = 0.5f;
  m_spMap->Show(true);
  const std::vector<Quad> marks = Of(Drawn(), "MM_OBJECTIVE");
  ASSERT_EQ(marks.size(), 1u);
  const Vec2 at = Middle(marks[0]);
  // Far ahead of the camera, which looks along x: held at the window's
  // top edge, 324 above its centre.
  EXPECT_NEAR(at.y, 444.0f - 324.0f, 0.01f);
  EXPECT_NEAR(Bounds(marks[0]).width, 20.0f * 0.5f * (0.7f + 0.4f * 0.5f), 0.01f);
  EXPECT_EQ(marks[0][0].color >> 24, 127u) << "its own alpha, not the page's";
  objective->m_bCompleted = true;
  EXPECT_TRUE(Of(Drawn(), "MM_OBJECTIVE").empty());
}

TEST_F(UIMinimapTest, EveryObjectiveIsRingedTheAreaToStepOntoToo) {
  TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
  locator->SetPosition(Vec3{9.5f, 0, 8.5f});
  // Two cells to step onto, (6, 10) and (6, 11); its reference cell is
  // elsewhere.
  TSmartPtr<CDBGameTrigger> area(new CDBGameTrigger());
  area->SetPosition(Vec3{0.5f, 0, 0.5f});
  for (const i32 z : {10, 11}) {
    TSmartPtr<CDBNode> cell(new CDBNode());
    cell->SetName(z == 10 ? "c0" : "c1");
    cell->SetUI32("a", CWorldGrid::MakeKey(6, z));
    area->AttachChild(CDBNodePtr(cell.Get()));
  }
  TSmartPtr<CObjective> spot(new CObjective());
  spot->m_Target = locator.Get();
  TSmartPtr<CObjective> step(new CObjective());
  step->m_TargetArea = area.Get();
  for (CObjective* objective : {spot.Get(), step.Get()}) {
    objective->m_bHidden = false;
    m_spWorld->m_ObjectiveList.m_aObjectives.Append(objective);
  }
  m_spMap->Show(true);
  const std::vector<Quad> marks = Of(Drawn(), "MM_OBJECTIVE");
  ASSERT_EQ(marks.size(), 2u);
  const Vec2 o = m_spMap->GetOffset(Vec3{6.5f, 0, 11.0f}, Vec3{8, 0, 8});
  EXPECT_NEAR(Middle(marks[1]).x, 512.0f + o.x, 0.01f);
  EXPECT_NEAR(Middle(marks[1]).y, 444.0f + o.y, 0.01f);
}

TEST_F(UIMinimapTest, TheExitStandsCentredAtItsOwnSizeInItsOwnColour) {
  TSmartPtr<CExitGenerator> generator(new CExitGenerator());
  generator->m_vExit = Vec3{8, 0, 14};
  const TSmartPtr<CLevelGenerator> previous = m_App.GetContext().m_spLevelGenerator;
  m_App.GetContext().m_spLevelGenerator = generator.Get();
  m_spMap->Show(true);
  const std::vector<Quad> quads = Drawn();
  m_App.GetContext().m_spLevelGenerator = previous;
  const std::vector<Quad> exits = Of(quads, "MM_EXIT");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0][0].color, UIMinimap::kExitColor);
  const Vec2 o = m_spMap->GetOffset(Vec3{8, 0, 14}, Vec3{8, 0, 8});
  EXPECT_NEAR(Middle(exits[0]).x, 512.0f + o.x, 0.01f);
  EXPECT_NEAR(Middle(exits[0]).y, 444.0f + o.y, 0.01f);
  EXPECT_NEAR(Bounds(exits[0]).width, 10.0f, 0.01f) << "20 pixels at UI scale 0.5";
}

TEST_F(UIMinimapTest, WithoutACameraTheMapDrawsNothing) {
  m_Draw.m_pCamera = nullptr;
  m_spMap->Show(true);
  EXPECT_TRUE(Drawn().empty());
}

}  // namespace
}  // namespace vost::test
