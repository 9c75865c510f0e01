// The stage-end page drawn on Mesa through the OpenGL ES drawer at
// 1024 x 768, on the front end's generated plate with the game's fonts and
// English strings and the rating screen's three real stars (sgbuild's star
// scene) with their effects' particles (the game's particle plate): a run
// of 1000 kill points on the second floor of the second chapter at level 3
// with credits and a new high score and a rating of 2.5, skipped in its
// third state, both popups closed while the filled stars still sparkle,
// compared with its golden picture. Regenerate the picture with
//   VOST_UPDATE_CONTENT=1 build/test/tests/game/game_ui_tests --gtest_filter='UIStageEndGLES*'

#include <filesystem>
#include <memory>
#include <vector>

#include "../items/ComboTestSupport.h"
#include "UITextPlateGLES.h"
#include "files/FactoryContext.h"
#include "files/LocString.h"
#include "files/LocaleManager.h"
#include "floors/StageStats.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIDraw.h"
#include "frontend/UIElevator.h"
#include "frontend/UIRating.h"
#include "frontend/UIStageEnd.h"
#include "gameapp/AppContext.h"
#include "kinds/EngineDBKinds.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "shaders/AppRenderMaterialArray.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_stage_end.png";
constexpr float kTick = 1.0f / 60.0f;

class UIStageEndGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path data = m_Scratch.GetPath() / "data";
    std::filesystem::create_directories(data / "textures");
    std::filesystem::copy_file(VOST_SOURCE_DIR "/tests/game/states/data/ui/rating_star.sg", data / "rating_star.sg");
    for (const char* file : {"rating_star.png", "particles.plate", "particles.png"}) {
      std::filesystem::copy_file(std::filesystem::path(VOST_SOURCE_DIR "/data/archives/data/textures") / file,
                                 data / "textures" / file);
    }
    CPlatform::Get()->SetScreenWidth(kSheetWidth);
    CPlatform::Get()->SetScreenHeight(kSheetHeight);
    // The fonts' plates join the tile registry of the fixture's
    // application, before the game's takes its place.
    ASSERT_NO_FATAL_FAILURE(ReadFontPlates());
    ASSERT_NO_FATAL_FAILURE(ReadParticlePlate());
    RegisterEngineFactoryHolders();
    m_spFactory = std::make_unique<CFactoryContext>();
    CAppRenderMaterialArray::Register(*m_spFactory);
    m_spApp = std::make_unique<CComboApp>(CPlatform::Get());
    m_spApp->SetFactoryContext(m_spFactory.get());
    m_spApp->SetPlateRegistry(m_spTiles.Get());

    // The game's fonts, its particles, and the page's content: its end buttons,
    // the star scene and the stars' effects; the texts' values and their
    // lexicon, and the chapters with the current game, which the banner
    // names; then the English strings.
    ASSERT_NO_FATAL_FAILURE(LoadGameSources(
        *m_spApp->GetDBManager(), {"fonts.hxx", "particles.hxx", "ui_stageend.hxx", "app.hxx", "progress.hxx"}));
    const CDBNodePtr root = m_spApp->GetDBManager()->GetRoot();
    ASSERT_NO_FATAL_FAILURE(UseParticlePlate(root));
    UseGameFonts(root);
    ASSERT_NO_FATAL_FAILURE(UseEnglish(m_spApp->GetLocale(), root));

    // The rating screen over sgbuild's star, and an elevator screen
    // without scenes.
    m_spRating = UIRating::Create(*m_spApp);
    ASSERT_TRUE(m_spRating && m_spRating->GetStar(0).m_spCamera && m_spRating->GetStar(0).m_GainFX.GetInstance());
    m_spApp->GetContext().m_spRatingScreen = m_spRating.Get();
    m_spApp->GetContext().m_spElevator = UIElevator::Create(*m_spApp);

    m_Setup.RGB_WHITE = {1, 1, 1, 1};
    m_Setup.RGB_DARKBLUE = {0.8f, 0.05f, 0.1f, 0.25f};
    m_Setup.RGB_LIGHTGREEN = {1, 0.5f, 1, 0.5f};
    m_Setup.RGB_RED = {1, 1, 0.15f, 0.15f};
    m_Setup.RGB_BRIGHTBLUE = {1, 0.3f, 0.65f, 1};
    m_Update.m_pSetup = m_Tap.m_pSetup = &m_Setup;
    m_Update.m_fDt = kTick;
    Tracker();
    // The second floor of the second chapter, a shaft of three floors.
    ASSERT_TRUE(SetCurrentChapter(String("chapter_2")));
    SetCurrentFloor(1);
    m_spPage = UIStageEnd::Create(*m_spApp);
    ASSERT_TRUE(m_spPage);
  }
  void TearDown() override {
    m_spPage.Reset();
    if (m_spApp) {
      m_spApp->GetContext().m_spRatingScreen.Reset();
      m_spApp->GetContext().m_spElevator.Reset();
    }
    m_spRating.Reset();
    CLocaleManager::SetInstance(nullptr);
    if (m_spApp) {
      m_spApp->SetFactoryContext(nullptr);
      m_spApp->SetPlateRegistry(nullptr);
    }
    m_spApp.reset();
    m_spFactory.reset();
    UITextPlateGLES::TearDown();
  }

  /// 1000 kill points of three kinds at level 3, credits from two sources
  /// and a new high score over 900.
  static void Tracker() {
    const i32 kills[CStageStats::kKindCount] = {5, 3, 2, 0, 0};
    for (i32 k = 0; k < CStageStats::kKindCount; ++k) {
      CStageStats::ms_aKills[k] = kills[k];
      CStageStats::ms_aScoreValue[k] = kills[k] ? 100 : 0;
      CStageStats::ms_aKindScore[k] = static_cast<u32>(kills[k] * 100);
    }
    CStageStats::ms_nKillstreakBonus = 200;
    CStageStats::ms_nExterminationBonus = 0;
    CStageStats::ms_fScoreMultiplier = 3.0f / 20.0f + 1.0f;
    CStageStats::ms_nTotalScore = 1380;
    CStageStats::ms_fRating = 2.5f;
    CStageStats::ms_fStarCap = 3.0f;
    CStageStats::ms_fKillRatio = 1.0f;
    CStageStats::ms_fKillstreakRatio = 0.5f;
    CStageStats::ms_aCredits[0] = 12;
    CStageStats::ms_aCredits[1] = 30;
    CStageStats::ms_aCredits[2] = 0;
    CStageStats::ms_bNewHighScore = true;
    CStageStats::ms_nPreviousBest = 900;
  }
  void Frame() {
    m_spPage->Update(m_Update);
    m_spRating->Update(kTick);
    m_Context.m_fAlpha = 1.0f;
    Render([&](CDrawBase&) { m_spPage->Draw(m_Context); });
  }
  bool Tap(i32 kind, bool down) {
    m_Touch = CTrackedTouch(1);
    m_Touch.m_iState = kind;
    m_Touch.m_bDown = down;
    m_Touch.m_bFresh = true;
    m_Touch.m_Start.m_vScreen = m_Touch.m_Current.m_vScreen = Vec2{10, 10};
    m_Tap.m_pTouch = &m_Touch;
    return m_spPage->OnTap(m_Tap);
  }

  std::unique_ptr<CFactoryContext> m_spFactory;
  std::unique_ptr<CComboApp> m_spApp;
  TSmartPtr<UIRating> m_spRating;
  TSmartPtr<UIStageEnd> m_spPage;
  SUIUpdateContext m_Update;
  SUIInputContext m_Tap;
  CTrackedTouch m_Touch;
};

TEST_F(UIStageEndGLES, ThePageAfterASkipWithItsPopupsClosedMatchesItsGoldenPicture) {
  CParticleManager::ResetRandom();
  m_spPage->Command(String("fadein"));
  for (int i = 0; i < 400 && m_spPage->GetState() != 3; ++i) Frame();
  ASSERT_EQ(m_spPage->GetState(), 3);
  Frame();
  ASSERT_TRUE(Tap(CTrackedTouch::kTap, false));
  Frame();
  ASSERT_EQ(m_spPage->GetState(), UIStageEnd::kFinished);
  // The popups start to grow in; a tap closes each, the high score first,
  // while the stars filled by the skip still throw their sparkles.
  for (int i = 0; i < 6; ++i) Frame();
  ASSERT_TRUE(m_spPage->IsHighScoreOpen() && m_spPage->IsSalaryOpen());
  Tap(CTrackedTouch::kTap, false);
  Tap(CTrackedTouch::kTap, false);
  ASSERT_FALSE(m_spPage->IsHighScoreOpen() || m_spPage->IsSalaryOpen());
  for (int i = 0; i < 6; ++i) Frame();
  for (u32 star = 0; star < 2; ++star) {
    EXPECT_TRUE(m_spRating->GetStar(star).m_GainFX.IsActive()) << star;
    EXPECT_GT(m_spRating->GetStar(star).m_pParticles->GetLiveCount(), 0) << star;
  }

  m_spPage->Update(m_Update);
  m_spRating->Update(kTick);
  m_Context.m_fAlpha = 1.0f;
  const std::vector<u8> rows = Render([&](CDrawBase&) { m_spPage->Draw(m_Context); });
  EXPECT_EQ(CLocString("ui_stageend_floorcomplete").ToString(), StringW(u"Floor 2 of 3 complete"));
  ExpectGolden(rows, kGolden, "ui_stage_end.png");
}

}  // namespace
}  // namespace vost::test
