// The pause page: its entries by the open options, its fade, the header and
// content rectangles it lays out, its taps, drags and actions, and what its
// entries run, over the HUD fixture with the game's own pause content
// (data/db/ui_pause.hxx) and console commands that log their calls.

#include "HudTestSupport.h"
#include "database/NamedTable.h"
#include "files/FileDevice.h"
#include "frontend/UIDraw.h"
#include "frontend/UIOperations.h"
#include "hud/UIPause.h"
#include "progress/CurrentGame.h"
#include "ui/DBPopup.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

constexpr u16 kKeyPrevious = 219;
constexpr u16 kKeyNext = 220;
constexpr u16 kKeyStore = 218;
constexpr u16 kKeyBack = 206;

class UIPauseTest : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    AddImages({{"LOGO_DRELVANE", 512, 160},
               {"ICON_CONTINUE", 64, 64},
               {"ICON_OPTIONS", 64, 64},
               {"ICON_RESTART", 64, 64},
               {"POPUP_FRAME", 64, 64}},
              0.7f);
    const CDBNodePtr back = m_App.Path("ui_samples").FindOrCreateChild("sample", "MENU_back");
    static_cast<CDBResource*>(back.GetNode())->SetObject(new CSample());
    m_App.Path("game.ui.sounds")->SetString("MENU_back", "/ui_samples.MENU_back");
    m_App.GetContext().m_spUISounds = new CUISoundBank("/game.ui.sounds");
    m_In.m_pSounds = m_App.GetUISoundEvents();
    m_Input.AddBinding(UIPause::kActionPrevious, kKeyPrevious, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(UIPause::kActionNext, kKeyNext, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(UIPause::kActionStore, kKeyStore, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(UIPause::kActionBack, kKeyBack, EUIImage::BUTTON_BACK);
    m_Setup.RGB_TURQUISE = Color4{0.5f, 0.2f, 0.8f, 0.8f};

    CDBManager& database = *m_App.GetDBManager();
    CFileDevice device(VOST_SOURCE_DIR "/data/db", nullptr);
    database.SetFileSystem(&device);
    ASSERT_TRUE(database.LoadFile("ui_pause.hxx", database.GetRoot()));
    database.SetFileSystem(nullptr);
    // Resuming is the root's operation; leaving for the front end the go-home
    // popup's line, the content's.
    m_In.m_pOperations = &m_Operations;
    m_Listener.Bind(this, &UIPauseTest::OnCommand);
    database.GetCommands().Register(1, "resume", "", m_Listener);
    database.GetCommands().Register(2, "goto_frontend", "", m_Listener);

    m_spPause = UIPause::Create(m_App);
    ASSERT_TRUE(m_spPause);
    UIPause::SetContentRect(Rect{});
  }
  void TearDown() override {
    m_App.GetDBManager()->GetCommands().RemoveOwner(m_Listener);
    m_spPause.Reset();
    HudFixture::TearDown();
  }

  void OnCommand(const CDBCommandCall& call, CContext*) {
    m_aRan.push_back(call.m_uId == 1 ? "console resume" : "home");
  }

  /// Notes a resume in the same list as the console's lines.
  struct SOperations : IUIOperations {
    explicit SOperations(std::vector<std::string>& ran) : m_Ran(ran) {}
    void Resume() override { m_Ran.push_back("resume"); }
    std::vector<std::string>& m_Ran;
  };

  void Open(bool resume, bool options, bool home) {
    const bool on[UIPause::kOptionCount] = {true, true, options, resume, home};
    m_spPause->Open(on);
  }
  void Tick(u32 count = 1) {
    for (u32 i = 0; i < count; ++i) m_spPause->Update(m_Tick);
  }
  std::vector<Quad> Drawn() {
    return Quads([&] { m_spPause->Draw(m_Draw); });
  }
  bool Tap(const Vec2& at) {
    CTrackedTouch touch = Touch(at, at);
    m_In.m_pTouch = &touch;
    const bool handled = m_spPause->OnTap(m_In);
    m_In.m_pTouch = nullptr;
    return handled;
  }
  bool Press(u16 key) { return m_spPause->OnAction(Key(key), m_In); }
  static Vec2 Centre(const Rect& r) { return Vec2{r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }

  TSmartPtr<UIPause> m_spPause;
  CDBCommandListener m_Listener;
  std::vector<std::string> m_aRan;
  SOperations m_Operations{m_aRan};
};

// --- Opening and closing -----------------------------------------------------------------------

TEST_F(UIPauseTest, TheOpenOptionsChooseTheEntriesAndTheFirstIsSelected) {
  struct SCase {
    bool resume, options, home;
    std::vector<std::string> captions;
  } cases[] = {
      {false, false, true, {"ui_ingame_exit"}},
      {true, true, true, {"ui_pausebar_resume", "ui_pausebar_options", "ui_ingame_exit"}},
      {true, false, true, {"ui_pausebar_resume", "ui_ingame_exit"}},
  };
  for (const SCase& c : cases) {
    Open(c.resume, c.options, c.home);
    std::vector<std::string> captions;
    for (u32 i = 0; i < m_spPause->GetEntryCount(); ++i)
      captions.push_back(m_spPause->GetEntry(i).m_sCaption.GetCStr());
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(m_spPause->GetSelected(), 0);
  }
  // The kinds and what they run.
  EXPECT_EQ(m_spPause->GetEntry(0).m_sKind, "resume");
  EXPECT_EQ(m_spPause->GetEntry(0).m_sArgument, "");
  EXPECT_EQ(m_spPause->GetEntry(1).m_sKind, "dlg_gohome");
}

TEST_F(UIPauseTest, OpeningPlaysTheActionSoundCapturesTheBackdropAndDropsPlayingSounds) {
  m_App.GetUISoundEvents()->Play("HEART_beat", 1.0f);
  ASSERT_EQ(m_App.m_Sounds.GetActiveList().GetFirst() != nullptr, true);
  CScreenBlur* backdrop = m_spPause->GetBackdrop();
  ASSERT_NE(backdrop, nullptr);
  backdrop->m_bDirty = 0;
  Open(true, true, true);
  EXPECT_EQ(backdrop->m_bDirty, 1);
  EXPECT_TRUE(m_spPause->GetMapPage()->GetMinimap()->IsShown());
  // The paused sound fades out and is dropped; the menu sound plays on.
  for (u32 i = 0; i < 10; ++i) m_App.m_Sounds.Update(kHudStep);
  EXPECT_EQ(m_App.PlayedNames(), std::vector<std::string>{"MENU_action"});
}

TEST_F(UIPauseTest, ClosingFadesOutOverAQuarterSecondOrAtOnce) {
  Open(true, true, true);
  Tick(16);
  ASSERT_EQ(m_spPause->GetFade(), 1.0f);
  m_spPause->Close(false);
  EXPECT_FALSE(m_spPause->GetMapPage()->GetMinimap()->IsShown());
  Tick(14);
  EXPECT_GT(m_spPause->GetFade(), UIPause::kLeastFade);
  EXPECT_FALSE(Drawn().empty());
  Tick();
  // Fifteen steps of 4/60 leave a trace too faint to draw.
  EXPECT_GT(m_spPause->GetFade(), 0.0f);
  EXPECT_LT(m_spPause->GetFade(), 1e-6f);
  EXPECT_TRUE(Drawn().empty());
  Tick();
  EXPECT_EQ(m_spPause->GetFade(), 0.0f);

  // Opening again while closing rises from the fade reached; each open
  // rebuilds the entries.
  Open(true, true, true);
  Tick(15);
  m_spPause->Close(false);
  Tick(2);
  const float reached = m_spPause->GetFade();
  Open(false, false, true);
  EXPECT_EQ(m_spPause->GetEntryCount(), 1u);
  Tick();
  EXPECT_NEAR(m_spPause->GetFade(), reached + 4.0f * kHudStep, 1e-6f);

  m_spPause->Close(true);
  EXPECT_EQ(m_spPause->GetFade(), 0.0f);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(UIPauseTest, TheStorePageUpdatesWhileThePageIsClosed) {
  UIStore* store = m_spPause->GetStore();
  ASSERT_NE(store, nullptr);
  store->Show(true);
  Tick();
  EXPECT_GT(store->GetFade(), 0.0f);
  EXPECT_EQ(m_spPause->GetFade(), 0.0f);
}

// --- Drawing -------------------------------------------------------------------------------------------

TEST_F(UIPauseTest, TheHeaderAndContentFollowTheScreenAndTheLogoSlidesIn) {
  Open(true, true, true);
  m_spPause->SetFade(0.5f);
  const std::vector<Quad> quads = Drawn();
  // The header bar (0, 30, 1024, 90), outlined 40 past each side: the left
  // and right lines fall wholly off the screen and are culled, leaving the
  // top and bottom lines, 1.5 thick at UI scale 0.5.
  const std::vector<Quad> outline = Of(quads, m_pFlat);
  ASSERT_EQ(outline.size(), 2u);
  const Rect top = Bounds(outline[0]);
  EXPECT_NEAR(top.x, -40.0f, 0.01f);
  EXPECT_NEAR(top.y, 30.0f, 0.01f);
  EXPECT_NEAR(top.width, 1104.0f, 0.01f);
  EXPECT_NEAR(top.height, 1.5f, 0.01f);
  EXPECT_NEAR(Bounds(outline[1]).y, 120.0f - 1.5f, 0.01f);
  // At fade 0.5 the header's alpha is 0.25.
  EXPECT_EQ(outline[0][0].color >> 24, u32(0.25f * 255.0f));
  const Rect& content = UIPause::GetContentRect();
  EXPECT_EQ(content.x, 0.0f);
  EXPECT_EQ(content.y, 120.0f);
  EXPECT_EQ(content.width, 1024.0f);
  EXPECT_EQ(content.height, 648.0f);
  // e(0.5) = 0.8375: the logo stands half a bar out by 1 - e.
  EXPECT_NEAR(UIPause::Ease(0.5f), 0.8375f, 1e-6f);
  const std::vector<Quad> logo = Of(quads, "LOGO_DRELVANE");
  ASSERT_EQ(logo.size(), 1u);
  EXPECT_NEAR(Bounds(logo[0]).x, 10.0f - 512.0f * (1.0f - 0.8375f), 0.01f);
  m_spPause->SetFade(1.0f);
  EXPECT_NEAR(Bounds(Of(Drawn(), "LOGO_DRELVANE")[0]).x, 10.0f, 0.01f);

  // A wider, lower screen, and one too low for the content.
  Draw2D().SetScreenSize(Rect{0, 0, 1334, 750}, false);
  Draw2D().OnScreenSize(Vec2{1334, 750});
  Drawn();
  EXPECT_FLOAT_EQ(content.y, 117.1875f);
  EXPECT_FLOAT_EQ(content.width, 1334.0f);
  EXPECT_FLOAT_EQ(content.height, 632.8125f);
  Draw2D().SetScreenSize(Rect{0, 0, 1024, 250}, false);
  Draw2D().OnScreenSize(Vec2{1024, 250});
  Drawn();
  EXPECT_EQ(content.height, 200.0f);
}

TEST_F(UIPauseTest, TheFloorLineCountsFloorsFromOneWithoutOverflow) {
  // A current game on a chapter of its own, so the floor and the chapter
  // are stored where the game keeps them.
  m_App.Path("game.current");
  CDB_chapter_def* chapter =
      KindCast<CDB_chapter_def>(m_App.Path("game.chapters").FindOrCreateChild("chapter_def", "pause_ch").GetNode());
  ASSERT_NE(chapter, nullptr);
  chapter->m_sDisplayName = String("Sunken Halls");
  ASSERT_TRUE(SetCurrentChapter(String("pause_ch")));
  const std::u16string floor(CLocString("ui_floor").ToString().GetCStr());
  // A console line can store any number; the largest must not overflow.
  for (const auto& [stored, shown] : {std::pair{0, u"1"}, std::pair{6, u"7"}, std::pair{2147483646, u"2147483647"},
                                      std::pair{2147483647, u"2147483647"}}) {
    SetCurrentFloor(stored);
    EXPECT_EQ(std::u16string(UIPause::GetFloorLine().GetCStr()), u"Sunken Halls, " + floor + u" " + shown);
  }
}

// --- Input ---------------------------------------------------------------------------------------------

TEST_F(UIPauseTest, ATapOnNothingIsTakenAndClearsTheSelection) {
  EXPECT_FALSE(Tap(Vec2{500, 400})) << "closed, nothing is taken";
  Open(true, true, true);
  Drawn();
  EXPECT_TRUE(Tap(Vec2{500, 400}));
  EXPECT_EQ(m_spPause->GetSelected(), -1);
  EXPECT_TRUE(Press(kKeyConfirm));
  EXPECT_TRUE(m_aRan.empty());
}

TEST_F(UIPauseTest, TappingTheResumeEntryRunsResume) {
  Open(true, true, true);
  m_spPause->SetFade(1.0f);
  Drawn();
  m_App.Played();
  EXPECT_TRUE(Tap(Centre(m_spPause->GetEntry(0).m_Rect)));
  EXPECT_EQ(m_spPause->GetSelected(), 0);
  EXPECT_EQ(m_aRan, std::vector<std::string>{"resume"});
  EXPECT_EQ(m_App.PlayedNames(), std::vector<std::string>{"MENU_action"});
}

TEST_F(UIPauseTest, ADragWhileOpenIsClaimedFromTheControls) {
  CTrackedTouch touch = Touch(Vec2{10, 10}, Vec2{10, 10}, true, CTrackedTouch::kDrag);
  m_In.m_pTouch = &touch;
  EXPECT_FALSE(m_spPause->OnTouchDown(m_In));
  EXPECT_FALSE(touch.m_bClaimed);
  Open(true, true, true);
  EXPECT_TRUE(m_spPause->OnTouchDown(m_In));
  EXPECT_TRUE(touch.m_bClaimed);
  m_In.m_pTouch = nullptr;
}

TEST_F(UIPauseTest, InGamepadModeTheSecondStickPansTheMapWithItsXTurned) {
  CPadDevice pad;
  pad.m_avSticks[0] = Vec2{1, 1};
  pad.m_avSticks[1] = Vec2{0.5f, 0.25f};
  m_HudPlatform.m_pPad = &pad;
  UIMinimap& map = *m_spPause->GetMapPage()->GetMinimap();
  map.ReadSettings();
  Open(true, true, true);
  ASSERT_TRUE(map.IsShown());
  Tick();
  EXPECT_EQ(map.GetPan(), (Vec2{0, 0})) << "not in gamepad mode";
  m_Input.GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  Tick();
  // A stride of 6 at zoom 1: the stick's half a step to the right pans 3
  // pixels' worth the other way, a quarter step up 1.5 along it.
  EXPECT_EQ(map.GetPan(), (Vec2{-3, 1.5f}));
  m_HudPlatform.m_pPad = nullptr;
}

TEST_F(UIPauseTest, PreviousAndNextWrapAndSkipEntriesThatCannotBeChosen) {
  EXPECT_FALSE(Press(kKeyNext)) << "closed, nothing is taken";
  Open(true, true, true);
  m_spPause->GetEntry(1).m_bLocked = true;
  EXPECT_TRUE(Press(kKeyNext));
  EXPECT_EQ(m_spPause->GetSelected(), 2);
  EXPECT_TRUE(Press(kKeyNext));
  EXPECT_EQ(m_spPause->GetSelected(), 0);
  EXPECT_TRUE(Press(kKeyPrevious));
  EXPECT_EQ(m_spPause->GetSelected(), 2);
  m_spPause->GetEntry(1).m_bLocked = false;
  m_spPause->GetEntry(1).m_bEnabled = false;
  EXPECT_TRUE(Press(kKeyPrevious));
  EXPECT_EQ(m_spPause->GetSelected(), 0);
  EXPECT_TRUE(m_aRan.empty());
}

TEST_F(UIPauseTest, BackAndPauseResumeAndTheStoreKeyShowsTheStore) {
  Open(true, true, true);
  m_App.Played();
  for (u16 key : {kKeyBack, kKeyPause}) {
    EXPECT_TRUE(Press(key));
  }
  EXPECT_EQ(m_aRan, (std::vector<std::string>{"resume", "resume"}));
  EXPECT_EQ(m_App.Played().size(), 0u) << "MENU_back is not one of the fixture's logged sounds";
  EXPECT_TRUE(Press(kKeyStore));
  EXPECT_TRUE(m_spPause->GetStore()->IsShown());
}

TEST_F(UIPauseTest, WithoutEntriesTheKeysDoNothingButBackStillResumes) {
  Open(false, false, false);
  EXPECT_EQ(m_spPause->GetEntryCount(), 0u);
  EXPECT_EQ(m_spPause->GetSelected(), -1);
  for (u16 key : {kKeyPrevious, kKeyNext, kKeyConfirm}) EXPECT_TRUE(Press(key));
  EXPECT_EQ(m_spPause->GetSelected(), -1);
  EXPECT_TRUE(m_aRan.empty());
  EXPECT_TRUE(Press(kKeyBack));
  EXPECT_EQ(m_aRan, std::vector<std::string>{"resume"});
}

TEST_F(UIPauseTest, GoingHomeAsksFirstAndYesLeavesForTheFrontEnd) {
  Open(true, true, true);
  m_spPause->SetFade(1.0f);
  m_spPause->RunEntry(2, m_In);
  UIPopupManager& popups = m_spPause->GetPopups();
  ASSERT_TRUE(popups.IsShowing());
  // The popup fades in from its first update; its buttons are laid out by
  // the first draw after that.
  Tick();
  Drawn();
  ASSERT_EQ(popups.GetButtons().GetCount(), 2u);
  EXPECT_EQ(popups.GetButtons()[0].m_sCaption, "ui_yes");
  EXPECT_EQ(popups.GetButtons()[1].m_sCaption, "ui_no");
  EXPECT_EQ(popups.GetButtons()[1].m_sCommand, "");
  popups.Activate(popups.GetButtons()[0]);
  EXPECT_EQ(m_aRan, std::vector<std::string>{"home"});
  // The options entry shows the options page; an unknown kind does nothing.
  m_spPause->RunEntry(1, m_In);
  EXPECT_TRUE(m_spPause->GetOptionsPage()->IsShown());
  m_spPause->GetEntry(0).m_sKind = String("RESUME");
  m_spPause->RunEntry(0, m_In);
  EXPECT_EQ(m_aRan, (std::vector<std::string>{"home", "resume"})) << "kinds ignore letter case";
  m_spPause->GetEntry(0).m_sKind = String("other");
  m_spPause->RunEntry(0, m_In);
  EXPECT_EQ(m_aRan.size(), 2u);
}

TEST_F(UIPauseTest, TheCreditsButtonShowsTheStoreOnlyForATapBegunAndEndedOnIt) {
  Open(true, true, true);
  m_spPause->SetFade(1.0f);
  Drawn();
  const Rect credits = m_spPause->GetCreditsButton().m_Rect;
  EXPECT_NEAR(credits.y, UIDraw::StoreButtonRect(Draw2D()).y + 120.0f, 0.01f);
  CTrackedTouch slid = Touch(Centre(credits), Vec2{500, 400});
  m_In.m_pTouch = &slid;
  EXPECT_TRUE(m_spPause->OnTap(m_In));
  EXPECT_FALSE(m_spPause->GetStore()->IsShown());
  EXPECT_TRUE(Tap(Centre(credits)));
  EXPECT_TRUE(m_spPause->GetStore()->IsShown());
}

}  // namespace
}  // namespace vost::test
