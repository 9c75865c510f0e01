// The pause page fully open over a floor, drawn on Mesa through the OpenGL
// ES drawers from the front end's generated plate, the game's fonts,
// palette, pause content and English strings at 1024 x 768: the header with
// the logo, the title and the chapter's floor line, the three entries, the
// credits button, and the map page's minimap of the minimap tests' floor
// at zoom 2 (painted into its target first, as the in-game root's draw
// does) with the player, its ping, three other characters, the exit and an
// objective off the map; compared with the golden picture
// (VOST_UPDATE_CONTENT=1 rewrites it). The backdrop blurs the view, which
// holds a dark floor colour here.

#include <cmath>
#include <vector>

#include "../frontend/MinimapTestGrid.h"
#include "../frontend/UITextPlateGLES.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "floors/LevelGenerator.h"
#include "gameapp/App.h"
#include "gameapp/AppContext.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "hud/UIPause.h"
#include "progress/CurrentGame.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/hud/data/ui_pause.png";

/// A character in the test's world.
class CMapCharacter : public CGameCharacter {
 public:
  explicit CMapCharacter(CWorld* world) { m_pWorld = world; }
};

/// A generator whose exit the test places.
class CExitGenerator : public CLevelGenerator {
 public:
  const Vec3& GetExitPosition() const override { return m_vExit; }
  Vec3 m_vExit;
};

class UIPauseGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(ReadFontPlates());
    m_pApp = new CApp(m_spPlatform.get());
    m_pApp->SetPlateRegistry(m_spTiles.Get());
    ASSERT_NO_FATAL_FAILURE(LoadGameSources(
        *m_pApp->GetDBManager(), {"fonts.hxx", "ui_palette.hxx", "app.hxx", "ui_pause.hxx", "progress.hxx"}));
    const CDBNodePtr root = m_pApp->GetDBManager()->GetRoot();
    UseGameFonts(root);
    UISetup_Load(m_Setup, root.ResolveString(String("/game.ui")));
    ASSERT_NO_FATAL_FAILURE(UseEnglish(m_Locale, root));
  }
  void TearDown() override {
    CLocaleManager::SetInstance(nullptr);
    if (m_pApp) m_pApp->SetPlateRegistry(nullptr);
    delete m_pApp;
    m_pApp = nullptr;
    UITextPlateGLES::TearDown();
  }

  /// A character of the world at `at`, facing along `facing`.
  CGameCharacter* Add(CGameWorld& world, const Vec3& at, const Vec3& facing, i32 bounty) {
    TSmartPtr<CGameCharacter> character(new CMapCharacter(&world));
    TSmartPtr<CSGNode> node(new CSGNode());
    character->SetSceneNode(node.Get());
    character->GetSpatial()->m_World.m_Transform[3] = at;
    character->GetSpatial()->m_Local.m_Transform[3] = at;
    character->GetMotion().m_vFacing = facing;
    character->m_iBounty = bounty;
    character->GetVitals().m_fMaxHealth = character->GetVitals().m_fHealth = 10.0f;
    character->SetPuppet(new CGamePuppet());
    world.AttachObject(character.Get());
    m_aKeep.emplace_back(character.Get());
    return character.Get();
  }

  CApp* m_pApp = nullptr;
  CLocaleManager m_Locale;
  std::vector<TSmartPtr<CRefObject>> m_aKeep;
};

TEST_F(UIPauseGLES, ThePageFullyOpenOverAFloorsMapMatchesItsGoldenPicture) {
  // The second floor of the first chapter.
  ASSERT_TRUE(SetCurrentChapter(String("chapter_1")));
  SetCurrentFloor(1);

  TSmartPtr<CGameWorld> world(new CGameWorld());
  CMinimapTestGrid floor(world->m_Grid);
  floor.Build();
  world->m_vFocusPoint = Vec3{4.5f, 0, 0.5f};
  CGameCharacter* player = Add(*world, world->m_vFocusPoint, Vec3{1, 0, 0}, 0);
  world->m_LocalPlayer = player;
  Add(*world, Vec3{-4.5f, 0, -7.5f}, Vec3{0, 0, 1}, 10);
  Add(*world, Vec3{8.5f, 0, 6.5f}, Vec3{-1, 0, 0}, 0);
  Add(*world, Vec3{13.5f, 0, -5.5f}, Vec3{0, 0, -1}, 0)->m_bBigDude = 1;
  TSmartPtr<CExitGenerator> generator(new CExitGenerator());
  generator->m_vExit = Vec3{20.5f, 0, 4.5f};
  m_pApp->GetContext().m_spLevelGenerator = generator.Get();
  TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
  locator->SetPosition(Vec3{-60.5f, 0, 30.5f});
  TSmartPtr<CObjective> objective(new CObjective());
  objective->m_Target = locator.Get();
  objective->m_bHidden = false;
  world->m_ObjectiveList.m_aObjectives.Append(objective);

  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->GetSpatial()->m_World.m_Transform[2] = Vec3{std::cos(0.5f), 0, std::sin(0.5f)};
  m_Context.m_pWorld = world.Get();
  m_Context.m_pCamera = camera.Get();

  TSmartPtr<UIPause> page = UIPause::Create(*m_pApp);
  ASSERT_TRUE(page);
  const bool options[UIPause::kOptionCount] = {true, true, true, true, true};
  page->Open(options);
  SUIUpdateContext tick;
  tick.m_fDt = 1.0f / 60.0f;
  tick.m_pSetup = &m_Setup;
  tick.m_pWorld = world.Get();
  // Fully open, the player's first ping at half its life.
  for (u32 i = 0; i < 60; ++i) page->Update(tick);
  ASSERT_EQ(page->GetFade(), 1.0f);

  // The view the backdrop blurs: a dark floor colour.
  Device().SetClearColor({1, 0.1f, 0.12f, 0.14f});
  Device().SetRenderTarget(nullptr, true, true);
  // The first draw lays the map out in the content rectangle (a larger
  // target); then the picture is painted before the frame, as the in-game
  // root's draw does, and the frame drawn.
  Render([&](CDrawBase&) { page->Draw(m_Context); });
  // Zoomed in once, as a pinch would: the floor fills more of the page.
  CMinimapSettings* settings = page->GetMapPage()->GetMinimap()->GetSettings();
  ASSERT_NE(settings, nullptr);
  settings->m_fZoom = 2.0f;
  settings->UpdateCellSize();
  page->PreRender(m_Context);
  const std::vector<u8> rows = Render([&](CDrawBase&) { page->Draw(m_Context); });
  m_pApp->GetContext().m_spLevelGenerator.Reset();
  ExpectGolden(rows, kGolden, "ui_pause.png");
}

}  // namespace
}  // namespace vost::test
