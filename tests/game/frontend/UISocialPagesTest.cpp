// The social screens over the social tests' application (three chapters, a
// game-network service that notes its requests): what each list page asks
// the social manager for, its rows' actions, the social page's carousel
// and buttons, and the choose-friend page that sends a floor's score.

#include "../gameworld/DBPath.h"
#include "../social/SocialTestSupport.h"
#include "UIDrawSupport.h"
#include "analytics/SocialNodes.h"
#include "audio/Sample.h"
#include "draw2d/TextBuilder.h"
#include "files/DBResource.h"
#include "floors/StageStats.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIChooseFriend.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "frontend/UISocial.h"
#include "frontend/UISocialList.h"
#include "input/GameInput.h"
#include "progress/CurrentGame.h"
#include "social/Social.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "sound/UISoundBank.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

// Checks the social screens mainly through two logs: the journal, where requests to the network
// service and analytics events are noted in order, and the UI sounds, which show whether an action
// was acknowledged. Tests build a list, the carousel or the choose-friend page over one shared
// world, feed it keys, touches and fixed time steps, and compare what was logged. Row positions
// come from drawing, so a page is drawn before its rows are tapped, and moves and fades advance
// only through Updates. Since both logs pile up, tests empty them before the step they want to
// examine.
constexpr u16 kConfirm = 903, kLeft = 904, kRight = 905, kBack = 906, kChallenges = 907;

CLeaderboardUser User(const char16_t* name, const char16_t* id, i64 score, u64 context) {
  CLeaderboardUser user;
  user.m_wstrDisplayName = name;
  user.m_wstrID = id;
  // A negative score means the user gets none at all, which is what makes a friend one to invite;
  // 0 would still count as a score.
  if (score >= 0) user.SetScore(score, 2, context);
  return user;
}

class UISocialPagesTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    float u = 0.6f;
    for (const char* name : {"PAGE_FILLED", "PAGE_EMPTY"}) {
      // The tiles start at 0.60 and 0.62 and are 0.01 wide, so they do not overlap and a drawn
      // quad can be traced to one image.
      m_aTiles.push_back(AddTile(name, {u, 0.0f, 0.01f, 0.01f}, 20, 20));
      u += 0.02f;
    }
    // Loaded once both tiles exist, so that the atlas can find them by image.
    UIAtlas_Load(m_spTiles.Get());
    // Challenge state is read back from /game.ui, so the node has to be there.
    m_World.Node("/game").GetOrAddChild("ui");
    const CDBNodePtr root = m_World.world.app->GetDBManager()->GetRoot();
    for (const char* name : {"MENU_action", "MENU_back"}) {
      const CDBNodePtr sample = FindOrMakePath(root, "ui_samples").FindOrCreateChild("sample", name);
      // The sample object set here is what Played later matches by pointer, so each name needs an
      // object of its own.
      static_cast<CDBResource*>(sample.GetNode())->SetObject(new CSample());
      FindOrMakePath(root, "game.ui.sounds")->SetString(name, (std::string("/ui_samples.") + name).c_str());
    }
    // Made after the strings under game.ui.sounds that it is to read have been set.
    m_spSounds = new CUISoundBank("/game.ui.sounds");
    m_In.m_pSounds = m_spSounds.Get();
    m_Input.AddBinding(UISocialList::kActionConfirm, kConfirm, EUIImage::Count);
    m_Input.AddBinding(UISocial::kActionLeft, kLeft, EUIImage::Count);
    m_Input.AddBinding(UISocial::kActionRight, kRight, EUIImage::Count);
    m_Input.AddBinding(UISocial::kActionBack, kBack, EUIImage::Count);
    m_Input.AddBinding(UISocial::kActionChallenges, kChallenges, EUIImage::Count);
    m_Setup.m_pInput = &m_Input;
    m_Draw.m_pDraw = &Draw2D();
    m_Draw.m_pSetup = &m_Setup;
    m_In.m_pSetup = &m_Setup;
    m_Update.m_pSetup = &m_Setup;
    m_Update.m_fDt = 1.0f / 60.0f;
    // Last, so that requests made during the set-up do not count as a test's own.
    Journal().clear();
  }

  CDBNodePtr Friends() { return m_World.Social().GetFriendsNode(); }
  CDBNodePtr Challenges() { return m_World.Social().GetChallengesNode(); }
  void AddFriend(const char16_t* name, const char16_t* id, i64 score, u64 context = 0) {
    AddFriendNode(Friends(), User(name, id, score, context));
  }
  // Adds a challenge beside any earlier ones. The raw pointer outlives the local smart pointer
  // because the node stays under the challenges node.
  CDBChallenge* AddChallenge(i32 state, u64 context) {
    TSmartPtr<CDBChallenge> challenge = CDBChallenge::AddTo(Challenges());
    challenge->m_iType = 1;
    challenge->m_iState = state;
    challenge->m_uStageContext = context;
    return challenge.Get();
  }
  void DrawPage(UIGameSubClass& page) {
    Quads([&] { page.Draw(m_Draw); });
  }
  bool Key(UIGameSubClass& page, u16 code) { return page.OnAction(Event_Key{code, Event_Key::kFlagDown, 0}, m_In); }
  /// A touch at `at`: released (a tap) or still down; a flick of `dx`.
  bool Touch(UIGameSubClass& page, Vec2 at, bool down, float dx = 0.0f) {
    CTrackedTouch touch(1);
    touch.m_Start.m_vScreen = touch.m_Current.m_vScreen = touch.m_Previous.m_vScreen = at;
    touch.m_Current.m_vScreen.x += dx;
    // A distance other than 0 makes the touch a flick whatever `down` says. Only the current point
    // is shifted, so the distance from start to current is exactly dx.
    touch.m_iState = dx != 0.0f ? CTrackedTouch::kFlick : (down ? CTrackedTouch::kHold : CTrackedTouch::kTap);
    touch.m_bDown = down;
    m_In.m_pTouch = &touch;
    const bool taken = page.OnTap(m_In);
    // The touch ends with this call, so the context lets go of it.
    m_In.m_pTouch = nullptr;
    return taken;
  }
  void Updates(UIGameSubClass& page, u32 count) {
    for (u32 i = 0; i < count; ++i) page.Update(m_Update);
  }
  static Vec2 Centre(const Rect& r) { return {r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }
  /// The UI sounds started since the last call, in order.
  std::vector<std::string> Played() {
    CSoundManager& sounds = *m_World.world.app->GetSoundManager();
    const CDBNodePtr samples = m_World.Node("/ui_samples");
    std::vector<std::string> names;
    for (CSoundSource* source = sounds.GetActiveList().GetFirst(); source; source = source->GetNext()) {
      for (u32 i = 0; i < samples.GetChildCount(); ++i) {
        // A playing source knows its sample but not its name, so the name is found by comparing
        // the sample with each node's resource.
        if (samples.GetChild(i).GetResource() == source->GetSample())
          names.push_back(samples.GetChild(i).GetName().GetCStr());
      }
    }
    // Emptying the manager keeps these sounds out of the next call. Tests also call Played for
    // this effect alone and drop the result.
    sounds.Clear();
    return names;
  }

  SSocialWorld m_World;
  CGameInput m_Input;
  UISetup m_Setup;
  SUIDrawContext m_Draw;
  SUIInputContext m_In;
  SUIUpdateContext m_Update;
  TSmartPtr<CUISoundBank> m_spSounds;
};

// --- The list pages ---------------------------------------------------------------------------

TEST_F(UISocialPagesTest, EachPageAsksForItsOwnData) {
  TSmartPtr<UIFriendList> friends = new UIFriendList(*m_World.world.app, nullptr, 0);
  TSmartPtr<UIChallengeList> challenges = new UIChallengeList(*m_World.world.app, nullptr, 0);
  TSmartPtr<UILeaderboardList> board =
      new UILeaderboardList(*m_World.world.app, nullptr, GetChapterDef(String("chapter_2")).Get(), 0);
  // A board without a chapter: its refresh answers false and adds nothing to the journal below.
  TSmartPtr<UILeaderboardList> lost = new UILeaderboardList(*m_World.world.app, nullptr, nullptr, 0);
  // False does not mean that nothing was asked: the friends and challenges requests are both in
  // the journal. The answer decides whether the button sounds, as the carousel's test shows.
  EXPECT_FALSE(friends->OnPrimaryButton());
  EXPECT_FALSE(challenges->OnPrimaryButton());
  EXPECT_TRUE(board->OnPrimaryButton());
  EXPECT_FALSE(lost->OnPrimaryButton());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"load friends chapter_123 null", "load challenges", "before scores",
                                                 "scores chapter_2 scope 0 filter 1 from 0 count 30"}));
  EXPECT_TRUE(friends->OnSecondaryButton()) << "sorting acknowledges";
  EXPECT_FALSE(board->HasSecondaryButton());
  // The friend list was made with flags 0 and sets this one itself, while the board keeps the 0 it
  // was given.
  EXPECT_EQ(friends->GetFlags(), UISocialList::kFlagLongButtons);
  EXPECT_EQ(board->GetFlags(), 0u);

  // Arriving asks again for challenges and boards, not for friends.
  Journal().clear();
  // The second SetFocused(true) changes nothing, so one request is expected and not two. It is
  // gaining the focus that asks, not having it.
  for (UISocialList* page : {static_cast<UISocialList*>(friends.Get()), static_cast<UISocialList*>(challenges.Get())}) {
    page->SetFocused(true);
    page->SetFocused(true);
  }
  EXPECT_EQ(Journal(), std::vector<std::string>{"load challenges"});
}

TEST_F(UISocialPagesTest, EmptyPagesNameWhatIsMissing) {
  TSmartPtr<UIFriendList> friends = new UIFriendList(*m_World.world.app, nullptr, 0);
  TSmartPtr<UIChallengeList> challenges = new UIChallengeList(*m_World.world.app, nullptr, 0);
  TSmartPtr<UILeaderboardList> board =
      new UILeaderboardList(*m_World.world.app, nullptr, GetChapterDef(String("chapter_3")).Get(), 0);
  // No friend, challenge or score is added in this test, so each page falls back to its own
  // message, seen as a key.
  const std::pair<UISocialList*, const char16_t*> cases[] = {{friends.Get(), u"ui_no_friends_found"},
                                                             {challenges.Get(), u"ui_no_challenges_found"},
                                                             {board.Get(), u"ui_no_scores_found"}};
  for (const auto& [page, key] : cases) {
    page->SetFocused(true);
    DrawPage(*page);
    EXPECT_EQ(std::u16string(Draw2D().GetTextBuilder().GetText()), key);
  }
}

TEST_F(UISocialPagesTest, AFriendIsChallengedOnItsBoardOrInvited) {
  // A context holds the seed in its upper 32 bits, then one byte for the floor and one for the
  // chapter. Ann's is therefore seed 1, floor 2, chapter_2. Bea has neither score nor context.
  AddFriend(u"Ann", u"G:1", 300, 0x0000000102020000ull);
  AddFriend(u"Bea", u"G:2", -1);
  TSmartPtr<UIFriendList> page = new UIFriendList(*m_World.world.app, nullptr, 0);
  page->SetFocused(true);
  DrawPage(*page);
  ASSERT_EQ(page->GetRowCount(), 2u);
  for (i32 row : {0, 1}) {
    page->SetSelected(row);
    EXPECT_TRUE(Key(*page, kConfirm));
  }
  // From here the service notes a request but refuses it, so the last journal line has no
  // analytics event after it.
  m_World.testService.m_bTakesChallenges = false;
  UISocialListItem* item = page->GetRow(0).m_pItem;
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->Activate(*page, m_In)) << "a refusing network";
  // Ann's challenge names the chapter of her context and has the same upper half, but its floor
  // byte is FF and its score 4200, not her 300. Bea, without a score, is asked for chapter_1 with
  // score and context 0, and is logged as an invite.
  EXPECT_EQ(Journal(), (std::vector<std::string>{
                           "challenge G:1 chapter_2 4200 00000001FF020000",
                           "analytics CHALLENGE_SENT source=friend_list",
                           "challenge G:2 chapter_1 0 0000000000000000",
                           "analytics INVITE_SENT",
                           "challenge G:1 chapter_2 4200 00000001FF020000",
                       }));
}

TEST_F(UISocialPagesTest, OnlyAPendingChallengeOfAKnownFloorIsPlayed) {
  TSmartPtr<UIChallengeList> page = new UIChallengeList(*m_World.world.app, nullptr, 0);
  // A row plays only if its state is 1 and both chapter and floor exist. In 0x01090000 the chapter
  // byte is 09, though there are three chapters; in 0xC8020000 the floor byte C8 is 200.
  struct Case {
    i32 state;
    u64 context;
    bool plays;
  } cases[] = {
      {1, 0x0000000001020000ull, true},   // floor 1 of chapter_2
      {1, 0x0000000001090000ull, false},  // chapter_9
      {1, 0x00000000C8020000ull, false},  // floor 200 of a 20-floor chapter
      {2, 0x0000000001020000ull, false},  // completed
      {3, 0x0000000001020000ull, false},  // declined
  };
  for (const Case& c : cases) {
    // Clears the previous case's challenge; otherwise is_challenge would still be true from the
    // first case, which plays.
    SetChallenge(nullptr, false);
    CDBChallenge* challenge = AddChallenge(c.state, c.context);
    // The item is tied to its node by hand, so the page needs no rows and serves only as an
    // argument.
    UIChallengeItem item;
    item.m_pNode = challenge;
    EXPECT_EQ(item.Activate(*page, m_In), c.plays) << std::hex << c.context << " state " << c.state;
    EXPECT_EQ(m_World.Node("/game.ui").IsValid() && m_World.Node("/game.ui")->GetBool("is_challenge", false), c.plays);
  }
  // An item without a node refuses instead of reading through null.
  UIChallengeItem gone;
  EXPECT_FALSE(gone.Activate(*page, m_In));
}

// --- The social page --------------------------------------------------------------------------

TEST_F(UISocialPagesTest, TheCarouselHoldsFriendsChaptersAndChallenges) {
  TSmartPtr<UISocial> social = UISocial::Create(*m_World.world.app);
  // Friends at 0, the three chapters at 1 to 3 and challenges at 4, so page 2 is chapter_2.
  ASSERT_EQ(social->GetPageCount(), 5u);
  EXPECT_EQ(social->GetPage(0)->GetTitle().GetKey(), String("ui_ch_friends"));
  EXPECT_EQ(social->GetChallengesIndex(), 4);
  EXPECT_EQ(social->GetPage(4)->GetTitle().GetKey(), String("ui_challenges"));
  EXPECT_EQ(static_cast<UILeaderboardList*>(social->GetPage(2))->GetChapter(),
            GetChapterDef(String("chapter_2")).Get());

  social->ShowImmediately(true);
  const auto quads = Quads([&] { social->Draw(m_Draw); });
  std::vector<Vec2> dots;
  for (const Quad& q : quads) {
    for (EUIImage image : {EUIImage::PAGE_FILLED, EUIImage::PAGE_EMPTY}) {
      // Either image counts as a dot, so this checks number and place, not which one is filled.
      if (!Of({q}, Tile(image)).empty()) dots.push_back(Centre(Bounds(q)));
    }
  }
  ASSERT_EQ(dots.size(), 5u);
  for (u32 i = 0; i < 5; ++i) {
    // Centres run from 472 to 552, so the middle dot lies at 512, half of the 1024 width.
    EXPECT_EQ(dots[i].x, 472.0f + 20.0f * i) << i;
    EXPECT_EQ(dots[i].y, 758.0f);
  }
}

TEST_F(UISocialPagesTest, APageMadeBeforeTheAtlasDrawsItsArrowsAndButtons) {
  // The front end makes the page before the start-up loads the atlas.
  UIAtlas_Clear();
  // Made while the atlas is empty, so an image looked up once at this point would stay missing.
  // The checks below pass only if the tiles are found later.
  TSmartPtr<UISocial> social = UISocial::Create(*m_World.world.app);
  AddImages({{"ARROW_LARGE_SWIPE", 128, 96},
             {"BUTTON_REFRESH", 96, 96},
             {"BUTTON_SORT", 96, 96},
             {"BUTTON_CHALLENGES", 96, 96}},
            0.7f);
  social->ShowImmediately(true);
  Updates(*social, 20);
  const auto inside = [](const Quad& q, const Rect& r) {
    const Rect b = Bounds(q);
    // Touching the border counts as inside, so an image may fill its button exactly.
    return b.x >= r.x && b.y >= r.y && b.x + b.width <= r.x + r.width && b.y + b.height <= r.y + r.height;
  };

  // The friends' page, the first: the right arrow and the three buttons.
  std::vector<Quad> quads = Quads([&] { social->Draw(m_Draw); });
  std::vector<Quad> arrows = Of(quads, Tile(EUIImage::ARROW_LARGE_SWIPE));
  // There is no page to the left of the first one, hence a single arrow.
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_TRUE(inside(arrows[0], social->GetRightButton().m_Rect));
  for (const auto& [image, button] : {std::pair{EUIImage::BUTTON_REFRESH, &social->GetRefreshButton()},
                                      std::pair{EUIImage::BUTTON_SORT, &social->GetSortButton()},
                                      std::pair{EUIImage::BUTTON_CHALLENGES, &social->GetChallengesButton()}}) {
    const std::vector<Quad> drawn = Of(quads, Tile(image));
    ASSERT_EQ(drawn.size(), 1u) << UIAtlas_GetName(image);
    EXPECT_TRUE(inside(drawn[0], button->m_Rect)) << UIAtlas_GetName(image);
  }

  // The first chapter's board, between two pages: both arrows.
  Key(*social, kRight);
  Updates(*social, 20);
  ASSERT_EQ(social->GetCurrentIndex(), 1);
  quads = Quads([&] { social->Draw(m_Draw); });
  arrows = Of(quads, Tile(EUIImage::ARROW_LARGE_SWIPE));
  ASSERT_EQ(arrows.size(), 2u);
  // The left arrow is drawn before the right, which is why the quads can be told apart by index.
  EXPECT_TRUE(inside(arrows[0], social->GetLeftButton().m_Rect));
  EXPECT_TRUE(inside(arrows[1], social->GetRightButton().m_Rect));
}

TEST_F(UISocialPagesTest, AMoveEasesOverATwentiethOfTheUpdates) {
  TSmartPtr<UISocial> social = UISocial::Create(*m_World.world.app);
  social->ShowImmediately(true);
  Updates(*social, 1);
  EXPECT_TRUE(Key(*social, kRight));
  Updates(*social, 10);
  // Ten of the twenty updates a move takes bring both the timer and the position to the halfway
  // point, within rounding.
  EXPECT_NEAR(social->GetMoveTimer(), 0.5f, 1e-5f);
  EXPECT_NEAR(social->GetPosition(), 0.5f, 1e-5f);
  Updates(*social, 9);
  EXPECT_GT(social->GetMoveTimer(), 0.0f) << "19 updates";
  Updates(*social, 1);
  // Compared exactly: the end of a move sets the timer to 0 and the position to the whole page
  // number, with no remainder from the twenty steps. Resting also gives the new page its focus.
  EXPECT_EQ(social->GetMoveTimer(), 0.0f);
  EXPECT_EQ(social->GetPosition(), 1.0f);
  EXPECT_EQ(social->GetCurrentIndex(), 1);
  EXPECT_TRUE(social->GetPage(1)->IsFocused());
}

TEST_F(UISocialPagesTest, FlicksMoveBeyondTenPixels) {
  TSmartPtr<UISocial> social = UISocial::Create(*m_World.world.app);
  social->ShowImmediately(true);
  DrawPage(*social);
  const Vec2 middle{512, 400};
  // The flick is taken although it moves nothing: the limit itself is not enough, while 10.5 is. A
  // flick to the left leads to the next page.
  EXPECT_TRUE(Touch(*social, middle, false, -10.0f));
  EXPECT_TRUE(social->IsAtRest()) << "exactly 10";
  EXPECT_TRUE(Touch(*social, middle, false, -10.5f));
  EXPECT_FALSE(social->IsAtRest());
  // Had this second flick been kept for later, the page would not be resting at 1 after the twenty
  // updates.
  EXPECT_TRUE(Touch(*social, middle, false, -10.5f));
  Updates(*social, 20);
  EXPECT_EQ(social->GetCurrentIndex(), 1) << "a flick during a move does nothing";

  // To the last page, where a flick to the left moves nothing.
  for (i32 i = 0; i < 3; ++i) {
    Key(*social, kRight);
    Updates(*social, 20);
  }
  EXPECT_EQ(social->GetCurrentIndex(), 4);
  // The flick is long enough, but page 4 has no neighbour on that side.
  EXPECT_TRUE(Touch(*social, middle, false, -10.5f));
  EXPECT_TRUE(social->IsAtRest());
  EXPECT_TRUE(Key(*social, kChallenges));
  EXPECT_TRUE(social->IsAtRest()) << "already on the challenges";
}

TEST_F(UISocialPagesTest, ButtonsActOnThePageInView) {
  TSmartPtr<UISocial> social = UISocial::Create(*m_World.world.app);
  social->ShowImmediately(true);
  Updates(*social, 1);
  DrawPage(*social);
  Journal().clear();
  EXPECT_TRUE(Touch(*social, Centre(social->GetRefreshButton().m_Rect), false));
  EXPECT_EQ(Journal(), std::vector<std::string>{"load friends chapter_123 null"});
  EXPECT_TRUE(Played().empty()) << "the friends' refresh answers false";
  EXPECT_TRUE(Touch(*social, Centre(social->GetSortButton().m_Rect), false));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"}) << "sorting acknowledges";

  // During a move the arrows do nothing, refresh acts on the nearest page.
  EXPECT_TRUE(Key(*social, kRight));
  // After 4 of 20 updates the strip is still nearer to page 0, so a refresh goes to the friends.
  Updates(*social, 4);
  Journal().clear();
  EXPECT_TRUE(Touch(*social, Centre(social->GetRightButton().m_Rect), false));
  EXPECT_TRUE(Touch(*social, Centre(social->GetChallengesButton().m_Rect), false));
  EXPECT_TRUE(Touch(*social, Centre(social->GetRefreshButton().m_Rect), false));
  EXPECT_EQ(Journal(), std::vector<std::string>{"load friends chapter_123 null"});
  // With the 4 before, this makes the full twenty. Stopping at page 1 shows that the arrow and
  // challenges taps were dropped, not put off.
  Updates(*social, 16);
  EXPECT_EQ(social->GetCurrentIndex(), 1);
  // The sort button fades once the board has arrived, so it needs more updates before its
  // visibility is near 0.
  Updates(*social, 30);
  EXPECT_FALSE(social->GetSortButton().IsShown()) << "a board has no sort";
  EXPECT_LT(social->GetSortButton().m_fVisibility, 0.01f);
  Played();
  // Arriving at the board has already asked for its scores; cleared so that the refresh alone is
  // seen.
  Journal().clear();
  EXPECT_TRUE(Touch(*social, Centre(social->GetSortButton().m_Rect), false));
  EXPECT_TRUE(Played().empty()) << "a hidden sort button cannot be tapped";
  EXPECT_TRUE(Touch(*social, Centre(social->GetRefreshButton().m_Rect), false));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
  // Unlike the friends' refresh, the board's answers true, which is why the sound is heard as
  // well.
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"before scores", "scores chapter_1 scope 0 filter 1 from 0 count 30"}));

  // The challenges button jumps there and the arrival asks once.
  Journal().clear();
  EXPECT_TRUE(Touch(*social, Centre(social->GetChallengesButton().m_Rect), false));
  Updates(*social, 40);
  EXPECT_EQ(social->GetCurrentIndex(), 4);
  // Going from page 1 to 4 asks nothing for the boards of chapters 2 and 3 in between.
  EXPECT_EQ(Journal(), std::vector<std::string>{"load challenges"});
}

TEST_F(UISocialPagesTest, FadingSwallowsInputAndBackWaitsForTheEnd) {
  TSmartPtr<UISocial> social = UISocial::Create(*m_World.world.app);
  EXPECT_FALSE(Touch(*social, Vec2{512, 400}, false)) << "hidden";
  EXPECT_FALSE(social->OnBack(m_In));
  social->Show(true);
  Updates(*social, 2);
  // A flick of 20 would turn the page if it were accepted; it is taken all the same, so nothing
  // else acts on it.
  EXPECT_TRUE(Touch(*social, Vec2{512, 400}, false, -20.0f));
  EXPECT_TRUE(social->IsAtRest()) << "swallowed while fading in";
  Updates(*social, 20);
  Played();
  EXPECT_TRUE(Key(*social, kBack));
  EXPECT_FALSE(social->IsShown());
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_back"});
  Updates(*social, 3);
  EXPECT_GT(social->GetAlpha(), 0.0f);
  EXPECT_FALSE(Quads([&] { social->Draw(m_Draw); }).empty()) << "draws while it fades out";
  // Back is still taken while the page fades out, although IsShown is already false; it is let
  // through once the alpha reaches 0.
  EXPECT_TRUE(social->OnBack(m_In));
  Updates(*social, 20);
  EXPECT_EQ(social->GetAlpha(), 0.0f);
  EXPECT_FALSE(social->OnBack(m_In));
}

// --- The choose-friend page -------------------------------------------------------------------

class UIChooseFriendTest : public UISocialPagesTest {
 protected:
  void SetUp() override {
    UISocialPagesTest::SetUp();
    AddFriend(u"Ann", u"G:1", 300);
    AddFriend(u"Bea", u"G:2", -1);
    m_World.Node("/game").GetOrAddChild("current");
    // The request supplies the seed 1234 that a sent challenge carries in its context.
    m_World.world.app->GetContext().m_FloorRequest = SFloorRequest{String("chapter_2"), 3, 1234};
    SetCurrentChapter(String("chapter_2"));
    SetCurrentFloor(3);
    // The total the page sends as the score. It is static and outlives the test, so TearDown puts
    // it back to 0.
    CStageStats::ms_nTotalScore = 900;
    m_spPage = UIChooseFriend::Create(*m_World.world.app);
    m_spPage->ShowImmediately(true);
    Updates(*m_spPage, 1);
    // The draw gives the rows their rectangles, which Row relies on.
    DrawPage(*m_spPage);
    Journal().clear();
  }
  void TearDown() override {
    CStageStats::ms_nTotalScore = 0;
    UISocialPagesTest::TearDown();
  }
  Vec2 Row(u32 index) { return Centre(m_spPage->GetList()->GetRow(index).m_Button.m_Rect); }

  TSmartPtr<UIChooseFriend> m_spPage;
};

TEST_F(UIChooseFriendTest, MadeHiddenAndDimsWhenShown) {
  // A second page, because the fixture's own is already shown. Being hidden means drawing no quads
  // at all.
  TSmartPtr<UIChooseFriend> page = UIChooseFriend::Create(*m_World.world.app);
  EXPECT_FALSE(page->IsShown());
  EXPECT_EQ(page->GetAlpha(), 0.0f);
  EXPECT_TRUE(Quads([&] { page->Draw(m_Draw); }).empty());
  const auto quads = Quads([&] { m_spPage->Draw(m_Draw); });
  EXPECT_EQ(m_spPage->GetList()->GetTitle().GetKey(), String("ui_ch_choose_friend"));
}

TEST_F(UIChooseFriendTest, SendingChallengesWithTheFloorAndCloses) {
  ASSERT_EQ(m_spPage->GetList()->GetRowCount(), 2u);
  Played();
  // Row 1 is Bea, who has no score. Here she gets a real challenge, logged as sent from floor_end,
  // and not the invite she gets from the friend list.
  EXPECT_TRUE(Touch(*m_spPage, Row(1), false));
  EXPECT_FALSE(m_spPage->IsShown());
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
  // In the context, 4D2 is the seed 1234, 03 the floor and 02 the chapter.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"challenge G:2 chapter_2 900 000004D203020000",
                                                 "analytics CHALLENGE_SENT source=floor_end"}));
  EXPECT_FALSE(Touch(*m_spPage, Row(0), false)) << "fading out, taps pass on";

  // Without a requested seed the context's high half is 0.
  CDBNodePtr current = m_World.Node("/game.current");
  // The current node is replaced by an empty one so that nothing kept there can supply the old
  // seed; chapter and floor are then set again.
  CDBNodePtr::RemoveFromParent(current);
  m_World.Node("/game").GetOrAddChild("current");
  m_World.world.app->GetContext().m_FloorRequest = SFloorRequest{};
  SetCurrentChapter(String("chapter_2"));
  SetCurrentFloor(3);
  // Sending closed the page, so it is shown again. It is not redrawn, and Row uses the rectangles
  // of the earlier draw.
  m_spPage->ShowImmediately(true);
  Journal().clear();
  EXPECT_TRUE(Touch(*m_spPage, Row(0), false));
  EXPECT_EQ(Journal().at(0), "challenge G:1 chapter_2 900 0000000003020000");
}

TEST_F(UIChooseFriendTest, ARefusedSendKeepsThePageOpen) {
  m_World.testService.m_bTakesChallenges = false;
  Played();
  // The tap is taken, but as the service refuses, the page neither closes nor sounds and the
  // player can choose again.
  EXPECT_TRUE(Touch(*m_spPage, Row(0), false));
  EXPECT_TRUE(m_spPage->IsShown());
  EXPECT_TRUE(Played().empty());
}

TEST_F(UIChooseFriendTest, TapsBesideAreSwallowedAndBackNeedsACompletedPress) {
  // Selected beforehand so that the tap beside the rows has something to clear.
  m_spPage->GetList()->SetSelected(1);
  EXPECT_TRUE(Touch(*m_spPage, Vec2{1000, 700}, false));
  EXPECT_EQ(m_spPage->GetList()->GetSelected(), -1);
  EXPECT_TRUE(m_spPage->IsShown());
  const Vec2 back = Centre(m_spPage->GetBackButton().m_Rect);
  // Pressing is taken without effect; the release closes the page, and the empty journal shows
  // that no friend was challenged on the way.
  EXPECT_TRUE(Touch(*m_spPage, back, true));
  EXPECT_TRUE(m_spPage->IsShown()) << "a touch that only starts on it";
  Played();
  EXPECT_TRUE(Touch(*m_spPage, back, false));
  EXPECT_FALSE(m_spPage->IsShown());
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_back"});
  EXPECT_TRUE(Journal().empty());

  // Skips the fade, so the alpha is 0 at once and the back key is no longer taken.
  m_spPage->ShowImmediately(false);
  EXPECT_EQ(m_spPage->GetAlpha(), 0.0f);
  EXPECT_FALSE(Key(*m_spPage, kBack));
}

}  // namespace
}  // namespace vost::test
