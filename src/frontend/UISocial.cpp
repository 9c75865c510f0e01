/*
 * Shows a row of full-width pages side by side: friends, one leaderboard per chapter and, when
 * enabled, challenges. m_fPosition is the place in that row, counted in pages. MoveTo starts a
 * slide, Update eases the position and gives the page at rest the focus, and Draw shifts each page
 * by its distance from the position. Input is swallowed until the screen has fully faded in; after
 * that the pages are asked first, then the buttons or keys around them.
 */
#include "frontend/UISocial.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/ScreenBlur.h"
#include "draw2d/UIAtlas.h"
#include "frontend/ScreenServices.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "frontend/UISocialDraw.h"
#include "frontend/UISocialList.h"
#include "input/GameInput.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "social/ChapterBoards.h"
#include "social/Social.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// The backdrop's blur works on a quarter of the screen.
constexpr i32 kBackdropDownscale = 2;

bool IsBusy(const IGameServices& services) {
  CSocial* social = services.GetSocial();
  // Without a social service nothing can be under way, so the answer is false and no spinner is
  // drawn.
  return social && social->IsBusy();
}

void SetShown(UIButton& button, bool shown) {
  button.m_uFlags = shown ? (button.m_uFlags | UIButton::kShown) : (button.m_uFlags & ~UIButton::kShown);
}

}  // namespace

TSmartPtr<UISocial> UISocial::Create(IScreenServices& services) {
  // When memory runs out the returned pointer is null, so the caller has to test it.
  return TSmartPtr<UISocial>(new (std::nothrow) UISocial(services));
}

UISocial::UISocial(IScreenServices& services) : m_Services(services) {
  m_pBackdrop = CScreenBlur::Create(kBackdropDownscale);
  // The chapter pages are made first but join the row after the friends page, which therefore has
  // index 0. With three chapters the challenges page gets index 4.
  for (CDB_chapter_def* chapter : CollectChapterDefs(GetChaptersNode())) AddChapterPage(chapter);
  m_pFriendsPage = new (std::nothrow) UIFriendList(services, this, 0);
  if (m_pFriendsPage) m_pFriendsPage->SetTitle(String("ui_ch_friends"));
  m_pChallengesPage = new (std::nothrow) UIChallengeList(services, this, 0);
  if (m_pChallengesPage) m_pChallengesPage->SetTitle(String("ui_challenges"));
  m_Pages.Add(m_pFriendsPage.Get());
  for (const TSmartPtr<UILeaderboardList>& page : m_aChapterPages) m_Pages.Add(page.Get());
  // The challenges page is made in either case but joins the row only when enabled. The index
  // found here is what the button and the key later move to.
  if (services.AreChallengesEnabled()) m_iChallengesIndex = static_cast<i32>(m_Pages.Add(m_pChallengesPage.Get()));
}

UISocial::~UISocial() {
  // The row was filled with plain pointers, so it is emptied before the smart pointers release the
  // pages.
  m_Pages = UIPageList();
  m_aChapterPages.Clear();
  m_pFriendsPage.Reset();
  m_pChallengesPage.Reset();
}

void UISocial::AddChapterPage(CDB_chapter_def* chapter) {
  TSmartPtr<UILeaderboardList> page(new (std::nothrow) UILeaderboardList(m_Services, this, chapter, 0));
  // A chapter whose page cannot be made is left out, so a page's index does not by itself tell the
  // chapter's position.
  if (!page) return;
  if (chapter) page->SetTitle(chapter->m_sDisplayName);
  m_aChapterPages.Append(page);
}

// The unchecked cast holds because the constructor puts only social lists into the row; a page of
// another kind added there would break it.
UISocialList* UISocial::GetPage(u32 index) const { return static_cast<UISocialList*>(m_Pages.Get(index)); }

// The two ends differ only during a slide, as Update makes them equal when it finishes.
bool UISocial::IsAtRest() const { return std::fabs(m_fTo - m_fFrom) <= 0.0001f; }

// Rounded to the nearest page, so the current page changes halfway through a slide: 1.4 is page 1,
// 1.6 is page 2.
i32 UISocial::GetCurrentIndex() const { return static_cast<i32>(std::lround(m_fPosition)); }

bool UISocial::MoveTo(i32 index) {
  // A slide cannot be redirected; a second request is refused until the first has ended. The index
  // is not checked here, so callers must pass one that exists.
  if (!IsAtRest()) return false;
  m_fFrom = m_fPosition;
  m_fTo = static_cast<float>(index);
  m_fMoveTimer = 1.0f;
  return true;
}

void UISocial::Layout(CDraw2D& draw) {
  // The front end makes this page before the start-up loads the atlas, so
  // the images are taken here, where they are drawn.
  m_BackButton.m_pIcon = UIAtlas_GetTile(EUIImage::BUTTON_BACK);
  m_ChallengesButton.m_pIcon = UIAtlas_GetTile(EUIImage::BUTTON_CHALLENGES);
  m_LeftButton.m_pIcon = UIAtlas_GetTile(EUIImage::ARROW_LARGE_SWIPE);
  m_RightButton.m_pIcon = UIAtlas_GetTile(EUIImage::ARROW_LARGE_SWIPE);
  m_RefreshButton.m_pIcon = UIAtlas_GetTile(EUIImage::BUTTON_REFRESH);
  m_SortButton.m_pIcon = UIAtlas_GetTile(EUIImage::BUTTON_SORT);
  m_BackButton.m_Rect = UIDraw::BackButtonRect(draw);
  const TArray<Rect> right = UILayout::BottomRightRow(draw, 1, UIScale::Vec2(Vec2{500.0f, 120.0f}));
  // A row that comes back shorter than asked for leaves the button where it was.
  if (right.GetCount() > 0) m_ChallengesButton.m_Rect = right[0];
  const TArray<Rect> left = UILayout::BottomLeftRow(draw, 2, UIScale::Vec2(Vec2{120.0f, 120.0f}));
  if (left.GetCount() > 1) {
    m_RefreshButton.m_Rect = left[0];
    m_SortButton.m_Rect = left[1];
  }
  m_LeftButton.m_Rect = UILayout::LeftEdgeRect(draw);
  m_RightButton.m_Rect = UILayout::RightEdgeRect(draw);
}

void UISocial::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  m_fSpinnerPhase += dt;
  // One subtraction is enough for frames of up to a second.
  if (m_fSpinnerPhase > 1.0f) m_fSpinnerPhase -= 1.0f;
  if (m_bShown) {
    m_fAlpha = std::min(m_fAlpha + kFadeRate * dt, 1.0f);
  } else {
    m_fAlpha -= kFadeRate * dt;
    if (m_fAlpha <= 0.0f) {
      m_fAlpha = 0.0f;
      // Once hidden, the pages and any slide stand still; an unfinished slide goes on when the
      // screen is shown again.
      return;
    }
  }
  if (m_fMoveTimer > 0.0f) {
    m_fMoveTimer -= kMoveRate * dt;
    if (m_fMoveTimer <= 0.0f) {
      // Set to the exact target, so no rounding is left over and IsAtRest becomes true.
      m_fPosition = m_fFrom = m_fTo;
      m_fMoveTimer = 0.0f;
    } else {
      const float s = std::clamp(1.0f - m_fMoveTimer, 0.0f, 1.0f);
      // The timer falls from 1 to 0, and s rises with a slow start and a slow end. At s = 0.25 the
      // factor is 0.0625 x 2.5 = 0.156, so a slide from page 1 to 2 stands at 1.156.
      m_fPosition = m_fFrom + (m_fTo - m_fFrom) * s * s * (3.0f - 2.0f * s);
    }
  }
  m_Pages.UpdateAll(context);
  for (UIButton* button :
       {&m_BackButton, &m_ChallengesButton, &m_RefreshButton, &m_SortButton, &m_LeftButton, &m_RightButton}) {
    button->Update(context);
  }
  const bool rest = IsAtRest();
  const i32 current = GetCurrentIndex();
  for (u32 i = 0; i < m_Pages.GetCount(); ++i) {
    UIGameSubClass* page = m_Pages.Get(i);
    if (!page) continue;
    // During a slide no page has the focus, and the sort button keeps the state the last page at
    // rest gave it.
    const bool active = rest && static_cast<i32>(i) == current;
    page->SetFocused(active);
    if (active) SetShown(m_SortButton, page->HasSecondaryButton());
  }
}

void UISocial::Draw(SUIDrawContext& context) {
  if (m_fAlpha <= 0.0f || !context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  // The rectangles set here are the ones OnTap tests, so the buttons have no place until the first
  // visible draw.
  Layout(draw);
  context.m_fAlpha = m_fAlpha;
  draw.DrawElementFadeScaled(m_pBackdrop.Get(), 0, m_fAlpha);

  const Rect& v = draw.m_rcView;
  const bool rest = IsAtRest();
  for (u32 i = 0; i < m_Pages.GetCount(); ++i) {
    UIGameSubClass* page = m_Pages.Get(i);
    // At position 1.25, page 1 stands a quarter of the screen to the left and page 2 three
    // quarters to the right. Places are set for the whole row before any page is drawn.
    if (page) page->SetStripPosition(Vec2{(static_cast<float>(i) - m_fPosition) * v.width, 0.0f}, !rest);
  }
  m_Pages.DrawAll(context);

  const u32 count = m_Pages.GetCount();
  const i32 current = GetCurrentIndex();
  if (count > 0) {
    const float cell = U(40.0f);
    // The dots are centred as a block: five cells of 40 start 100 left of the middle, and each dot
    // sits in the middle of its cell.
    const float x = v.x + 0.5f * (v.width - cell * static_cast<float>(count));
    const float y = v.y + v.height - cell;
    draw.m_uColor0 = PackWhite(context.m_fAlpha);
    draw.m_iAlign = kAlignCentre;
    for (u32 i = 0; i < count; ++i) {
      const EUIImage dot = static_cast<i32>(i) == current ? EUIImage::PAGE_FILLED : EUIImage::PAGE_EMPTY;
      draw.DrawTile(Vec2{x + cell * (static_cast<float>(i) + 0.5f), y + 0.5f * cell}, UIAtlas_GetTile(dot), 0, 0);
    }
  }
  // The swipe arrow points left as drawn.
  if (rest && current > 0) UIDraw::ArrowButton(context, m_LeftButton, true);
  // An arrow is drawn only where a neighbour exists and nothing slides; OnTap makes the same
  // tests, so an arrow that is not drawn does nothing.
  if (rest && current < static_cast<i32>(count) - 1) UIDraw::ArrowButton(context, m_RightButton, false);
  UIDraw::SocialIconButton(context, m_RefreshButton, "");
  UIDraw::SocialIconButton(context, m_SortButton, "");
  if (m_Services.AreChallengesEnabled())
    UIDraw::SocialIconButton(context, m_ChallengesButton, "ui_challenges", kActionChallenges);
  if (IsBusy(m_Services)) {
    // The dimming covers everything drawn so far. The back button follows it and stays bright,
    // since leaving is possible while the service is busy.
    draw.DrawFade(0.5f);
    draw.DrawSpinnerWithText(Vec2{v.x + 0.5f * v.width, v.y + 0.5f * v.height}, String(), m_fSpinnerPhase, 1.0f);
  }
  UIDraw::BackButton(context, m_BackButton);
}

bool UISocial::OnTap(SUIInputContext& context) {
  if (!m_bShown) return false;
  // Taken without effect, so a tap during the fade-in reaches neither this screen nor what lies
  // behind it.
  if (m_fAlpha < 1.0f) return true;
  if (m_Pages.Tap(context)) return true;
  const i32 current = GetCurrentIndex();
  const i32 count = static_cast<i32>(m_Pages.GetCount());
  const CTrackedTouch* touch = context.m_pTouch;
  if (touch && touch->m_iState == CTrackedTouch::kFlick && IsAtRest()) {
    // Compares the last two touch samples. A finger moving right pulls the previous page in, one
    // moving left the next. At the first or last page the flick falls through to the buttons.
    const float d = touch->m_Current.m_vScreen.x - touch->m_Previous.m_vScreen.x;
    if (d > kFlickDistance && current >= 1) return MoveTo(current - 1);
    if (d < -kFlickDistance && current < count - 1) return MoveTo(current + 1);
  }
  if (m_BackButton.HitTest(context) && m_BackButton.m_bActivated) {
    Show(false);
    PlayUISound(context, "MENU_back");
    return true;
  }
  if (m_LeftButton.HitTest(context) && m_LeftButton.m_bActivated && IsAtRest() && current >= 1) {
    MoveTo(current - 1);
    PlayUISound(context, "MENU_action");
    return true;
  }
  if (m_RightButton.HitTest(context) && m_RightButton.m_bActivated && IsAtRest() && current < count - 1) {
    MoveTo(current + 1);
    PlayUISound(context, "MENU_action");
    return true;
  }
  if (m_ChallengesButton.HitTest(context) && m_ChallengesButton.m_bActivated) {
    // The tap counts as handled even when there is nowhere to go: already there, still sliding, or
    // challenges turned off.
    if (m_Services.AreChallengesEnabled() && m_iChallengesIndex != -1 && IsAtRest() && current != m_iChallengesIndex) {
      MoveTo(m_iChallengesIndex);
      PlayUISound(context, "MENU_action");
    }
    return true;
  }
  // Null when the row is empty or the index lies outside it; the refresh and sort buttons then
  // take the tap silently.
  UIGameSubClass* page = current >= 0 && current < count ? m_Pages.Get(static_cast<u32>(current)) : nullptr;
  if (m_RefreshButton.HitTest(context) && m_RefreshButton.m_bActivated) {
    if (page && page->OnPrimaryButton()) PlayUISound(context, "MENU_action");
    return true;
  }
  // The sort button is hidden for a page without a secondary button, and its rectangle must not
  // catch taps then.
  if (m_SortButton.IsShown() && m_SortButton.HitTest(context) && m_SortButton.m_bActivated) {
    if (page && page->OnSecondaryButton()) PlayUISound(context, "MENU_action");
    return true;
  }
  return true;
}

void UISocial::OnRelease(const STouchEvent* event) { m_Pages.ReleaseAll(event); }

bool UISocial::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_fAlpha < 1.0f) return true;
  if (m_Pages.Action(event, context)) return true;
  const i32 current = GetCurrentIndex();
  const i32 count = static_cast<i32>(m_Pages.GetCount());
  if (IsActionBound(context, kActionLeft, event)) {
    // At either end or during a slide the key is still taken, only without a move or a sound.
    if (IsAtRest() && current >= 1) {
      MoveTo(current - 1);
      PlayUISound(context, "MENU_action");
    }
    return true;
  }
  if (IsActionBound(context, kActionRight, event)) {
    if (IsAtRest() && current < count - 1) {
      MoveTo(current + 1);
      PlayUISound(context, "MENU_action");
    }
    return true;
  }
  if (IsActionBound(context, kActionBack, event)) {
    Show(false);
    PlayUISound(context, "MENU_back");
    return true;
  }
  if (IsActionBound(context, kActionChallenges, event)) {
    // No test for a running slide is needed, because MoveTo refuses by itself.
    if (m_iChallengesIndex != -1 && current != m_iChallengesIndex) MoveTo(m_iChallengesIndex);
    return true;
  }
  return true;
}

void UISocial::Reset(const Event_PlatformD* event) { m_Pages.ResetAll(event); }

bool UISocial::OnBack(SUIInputContext& context) {
  // Taken until the page is hidden, so a back while it fades out closes
  // nothing behind it.
  if (!m_bShown && m_fAlpha <= 0.0f) return false;
  // Only a fully shown screen is closed. A back during either fade is taken and changes nothing.
  if (m_bShown && m_fAlpha >= 1.0f) {
    Show(false);
    PlayUISound(context, "MENU_back");
  }
  return true;
}

void UISocial::ShowImmediately(bool show) {
  m_bShown = show;
  // With the fade already at 1, taps and keys work at once instead of waiting for the fade-in.
  m_fAlpha = show ? 1.0f : 0.0f;
}

}  // namespace vost
