// The floor-select screen drawn on Mesa through the OpenGL ES device at
// 1024 x 768 with the game's shaders and content: sgbuild's scenes and the
// chapters of data/db, the front end's plate, the game's fonts, palette and
// English strings, and the shafts' effects on the game's particle plate. A
// player who has cleared the first floor of chapter 1 with two stars and
// 1250 points, chapter 1's view after its glide (the tiled backdrop, the
// lit scene and shaft, the floor column, the chapter panel, the arrow to
// chapter 2 and the back button), compared with its golden picture.
// Regenerate the picture with
//   VOST_UPDATE_CONTENT=1 build/test/tests/game/game_ui_tests --gtest_filter='UIWorldGLES*'

#include <glm/ext/matrix_projection.hpp>
#include <glm/glm.hpp>

#include <filesystem>
#include <memory>
#include <vector>

#include "../characters/CharacterFixtures.h"
#include "GlmSupport.h"
#include "UITextPlateGLES.h"
#include "files/FactoryContext.h"
#include "files/LocaleManager.h"
#include "frontend/ChapterShaft.h"
#include "frontend/UIChapterPage.h"
#include "frontend/UIWorld.h"
#include "gameapp/App.h"
#include "kinds/EngineDBKinds.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "platform/ProjectInfo.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "render/ShaderManager.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGSpatialBlock.h"
#include "shaders/AppRenderMaterialArray.h"
#include "shaders/AppShaderManager.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_world_chapter.png";
constexpr float kTick = 1.0f / 60.0f;

class UIWorldGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    // Installed before the device starts, so that the device builds the
    // engine's programs of the game's kinds through it.
    CShaderManager::Set(&m_Shaders);
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    m_spPlatform->GetProjectInfo().m_uiGraphicsType = kGraphicsGLES2;
    BuildAppShaders();
    // The scene needs depth, which the plate's sheet goes without.
    SRenderTargetDesc desc;
    desc.m_uFlags = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit | IRenderTarget::kFlagDepth;
    desc.m_uWidth = kSheetWidth;
    desc.m_uHeight = kSheetHeight;
    m_spTarget = Device().CreateRenderTarget(desc);
    ASSERT_TRUE(m_spTarget);

    // The data folder as the game's archives lay it out: sgbuild's scenes
    // at its root, the props' panel, the particle plate, the backdrop and
    // the fonts.
    const std::filesystem::path data = m_Scratch.GetPath() / "data";
    std::filesystem::create_directories(data / "textures");
    for (const char* scene : {"ui_world_main.sg", "ui_world_foreground.sg", "ui_shaft_1.sg", "ui_shaft_2.sg"}) {
      std::filesystem::copy_file(std::filesystem::path(SgbuildFolder()) / scene, data / scene);
    }
    for (const char* file : {"prop_panel.png", "particles.plate", "particles.png"}) {
      std::filesystem::copy_file(std::filesystem::path(VOST_SOURCE_DIR "/data/archives/data/textures") / file,
                                 data / "textures" / file);
    }
    std::filesystem::copy_file(VOST_SOURCE_DIR "/data/archives/frontend/ui/ui_background.png",
                               data / "ui" / "ui_background.png");
    CPlatform::Get()->SetScreenWidth(kSheetWidth);
    CPlatform::Get()->SetScreenHeight(kSheetHeight);
    ASSERT_NO_FATAL_FAILURE(ReadFontPlates());
    ASSERT_NO_FATAL_FAILURE(ReadParticlePlate());

    // The game's application over the game's database: the new player's
    // profile, the chapters, the screen's scenes, the palette, the fonts,
    // the particles and the texts' lexicon.
    RegisterEngineFactoryHolders();
    m_spFactory = std::make_unique<CFactoryContext>();
    CAppRenderMaterialArray::Register(*m_spFactory);
    m_pApp = new CApp(m_spPlatform.get());
    m_pApp->SetFactoryContext(m_spFactory.get());
    m_pApp->SetPlateRegistry(m_spTiles.Get());
    m_pApp->SetParticleManager(m_spParticles.get());
    ASSERT_NO_FATAL_FAILURE(LoadGameSources(
        *m_pApp->GetDBManager(),
        {"config.hxx", "app.hxx", "progress.hxx", "ui_world.hxx", "ui_palette.hxx", "fonts.hxx", "particles.hxx"}));
    const CDBNodePtr root = m_pApp->GetDBManager()->GetRoot();
    ASSERT_NO_FATAL_FAILURE(UseParticlePlate(root));
    m_spParticles->LoadMaterials();
    UseGameFonts(root);
    ASSERT_NO_FATAL_FAILURE(UseEnglish(m_pApp->GetLocale(), root));
    UISetup_Load(m_Setup, root.ResolveString(String("/game.ui")));
    m_Update.m_pSetup = &m_Setup;
    m_Update.m_fDt = kTick;

    // Floor 1 of chapter 1 cleared with two stars and 1250 points; floor 2
    // selected and open, floor 3 still locked.
    const TSmartPtr<CDB_profile> profile = GetActiveProfile();
    ASSERT_TRUE(profile && profile->GetParent()) << "made from the template";
    const CDBNodePtr chapters = GetChaptersNode();
    ASSERT_EQ(chapters->GetChildCount(), 2u);
    const CDB_chapter_def* first = KindCast<CDB_chapter_def>(chapters.GetChild(0).Get());
    ASSERT_TRUE(first);
    // Recorded as a floor's end records it, so the floor's row and the
    // chapter's panel tell the same result.
    SFloorResult result;
    result.m_iScore = 1250;
    result.m_iRating = 2;
    Profile::RecordFloorResult(profile.Get(), first, 0, result);
    ASSERT_TRUE(Profile::CompleteFloor(profile.Get(), first, 0));
    ASSERT_EQ(Profile::GetChapterTotalScore(profile.Get(), first), 1250);
    ASSERT_EQ(GetChapterStats(profile.Get(), first)->m_iRatingTotal, 2);
    GetProfileStatistics(profile.Get())->m_iSelectedChapter = 0;
    GetProfileStatistics(profile.Get())->m_iSelectedFloor = 1;
  }
  void TearDown() override {
    m_spWorld.Reset();
    CLocaleManager::SetInstance(nullptr);
    if (m_pApp) {
      m_pApp->SetParticleManager(nullptr);
      m_pApp->SetFactoryContext(nullptr);
      m_pApp->SetPlateRegistry(nullptr);
    }
    delete m_pApp;
    m_pApp = nullptr;
    m_spParticles.reset();
    m_spFactory.reset();
    UITextPlateGLES::TearDown();
    CShaderManager::Set(nullptr);
  }

  CAppShaderManagerGLES m_Shaders;
  std::unique_ptr<CFactoryContext> m_spFactory;
  CApp* m_pApp = nullptr;
  // Its materials hold textures of the factory's manager: released first.
  std::unique_ptr<CParticleManager> m_spParticles = std::make_unique<CParticleManager>();
  SUIUpdateContext m_Update;
  TSmartPtr<UIWorld> m_spWorld;
};

TEST_F(UIWorldGLES, ChapterOnesViewAfterItsGlideMatchesItsGoldenPicture) {
  CParticleManager::ResetRandom();
  m_spWorld = UIWorld::Create(*m_pApp);
  ASSERT_TRUE(m_spWorld);
  m_spWorld->Load();
  ASSERT_EQ(m_spWorld->GetShafts().GetCount(), 2u);
  ASSERT_TRUE(m_spWorld->GetShafts()[0]->GetModel());
  ASSERT_TRUE(m_spWorld->GetBackgroundTexture());
  m_spWorld->RenewEmitters();
  ASSERT_TRUE(m_spWorld->ShowView(1));
  for (int i = 0; i < 30; ++i) m_spWorld->Update(m_Update);
  ASSERT_EQ(m_spWorld->GetGlideProgress(), 1.0f);
  // The emitters have thrown their first particles.
  for (int i = 0; i < 30; ++i) m_spWorld->Update(m_Update);

  m_Context.m_fAlpha = 1.0f;
  // The first draw places the column at the shaft; the second is the frame.
  Render([&](CDrawBase&) { m_spWorld->Draw(m_Context); });
  const std::vector<u8> rows = Render([&](CDrawBase&) { m_spWorld->Draw(m_Context); });
  UIChapterPage& page = *m_spWorld->GetPages()[0];
  ASSERT_EQ(page.GetFloors().GetCount(), 3u);
  // The column hangs at the shaft's origin as GLM projects it through the
  // matrices the camera hands the device.
  m_spWorld->GetCurrentCamera()->Apply();
  const glm::mat4 viewProjection = ToGlm(Device().GetViewProjection());
  const Vec3 at = m_spWorld->GetShafts()[0]->GetModel()->GetSpatial()->GetWorldPosition();
  const glm::vec3 p =
      glm::project(glm::vec3(at.x, at.y, at.z), glm::mat4(1.0f), viewProjection, glm::vec4(0, 0, 1024, 768));
  EXPECT_NEAR(page.GetShaftPoint().x, p.x, 0.01f);
  EXPECT_NEAR(page.GetShaftPoint().y, 768.0f - p.y, 0.01f);
  EXPECT_NEAR(page.GetShaftPoint().x, 512.0f, 0.01f) << "the shaft's own camera faces it";

  ExpectGolden(rows, kGolden, "ui_world_chapter.png");
}

}  // namespace
}  // namespace vost::test
