/*
 * Mirrors the children of a database node as rows, draws them in a scrolling column and turns taps
 * and keys into row actions. Draw compares the node's change count with the one stored at the last
 * build and rebuilds the rows when they differ; it also places the buttons, so input works on the
 * layout of the last draw. An action goes through the row's item, whose answer decides whether the
 * sound plays and the owner is hidden. The page classes supply the node, the row drawer and the
 * kind of child that becomes a row, while their items call the social manager or start a stage.
 */
#include "frontend/UISocialList.h"

#include "analytics/SocialNodes.h"
#include "app/EngineGameApp.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "floors/StageStats.h"
#include "frontend/LocValues.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UIOperations.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "online/Leaderboards.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "services/GameServices.h"
#include "social/Social.h"
#include "sound/UISoundBank.h"

#include <algorithm>

namespace vost {

namespace {

constexpr i32 kFontTitle = 10;
constexpr i32 kFontMessage = 6;
constexpr i32 kChallengePending = 1;

// A missing platform or network counts as signed out, which is what leads to the sign-in message.
bool IsLoggedIn(const IGameServices& services) {
  CPlatform* platform = services.GetPlatform();
  CLeaderboards* network = platform ? platform->GetLeaderboards() : nullptr;
  return network && network->IsLoggedIn();
}

bool IsLoading(const IGameServices& services) {
  CSocial* social = services.GetSocial();
  return social && social->IsLoading();
}

// Takes the getter as a member pointer so that a page can fetch its node inside the base class's
// initialiser, where there is no room for a null test on the manager.
CDBNodePtr DataOf(const IGameServices& services, CDBNodePtr (CSocial::*get)() const) {
  CSocial* social = services.GetSocial();
  return social ? (social->*get)() : CDBNodePtr();
}

}  // namespace

// --- UISocialList ------------------------------------------------------------------------------

UISocialList::UISocialList(IGameServices& services, UIGameSubClass* owner, const CDBNodePtr& data,
                           UIDraw::SocialRowDrawer drawRow, u32 flags)
    : m_Services(services), m_pData(data), m_pfnDrawRow(drawRow), m_pOwner(owner), m_uiFlags(flags) {}

UISocialList::~UISocialList() { ClearRows(); }

// The array holds plain pointers and the list owns the rows, so they are deleted before the array
// is emptied. Pointers to rows or their buttons don't outlive a rebuild.
void UISocialList::ClearRows() {
  for (UISocialListRow* row : m_aRows) delete row;
  m_aRows.Clear();
}

Vec2 UISocialList::GetCellSize(CDraw2D& draw) const {
  // The flag must agree with the row drawer. Score rows draw the gray button and go without the
  // flag; the other three drawers use the long button with a side area and need it, or cells and
  // buttons differ in size.
  return (m_uiFlags & kFlagLongButtons) ? UIDraw::GetLongButtonSize(draw) : UIDraw::GetLongButtonGraySize(draw);
}

void UISocialList::Rebuild(CDraw2D& draw) {
  const u32 before = m_aRows.GetCount();
  ClearRows();
  TArray<CDBNode*> nodes;
  // Children of another kind are left out, so a row's index is not its child index. Use the item's
  // node to get from a row to its data.
  for (u32 i = 0; i < m_pData.GetChildCount(); ++i) {
    CDBNode* node = m_pData.GetChild(i).GetNode();
    if (node && IsRowNode(node)) nodes.Append(node);
  }
  // The change count is not stored here, so while it differs Draw comes back on every frame until
  // a suitable child appears. The old rows are already gone by then.
  if (nodes.GetCount() == 0) return;
  ++m_uiRebuilds;
  const TArray<Rect> cells = UILayout::ListColumn(draw, nodes.GetCount(), GetCellSize(draw));
  for (u32 i = 0; i < nodes.GetCount() && i < cells.GetCount(); ++i) {
    auto* row = new (std::nothrow) UISocialListRow();
    // Without memory the list keeps the rows it has. A row whose item could not be made also
    // stays, but it has no node, so nothing is drawn for it and Activate ignores it.
    if (!row) break;
    row->m_pItem = MakeItem();
    if (row->m_pItem) row->m_pItem->m_pNode = nodes[i];
    row->m_Button.m_Rect = cells[i];
    m_aRows.Append(row);
  }
  m_uiChangeCount = m_pData.GetChangeCount();
  // A shorter list starts over at the top, because the old selection may lie past its end: 8 rows
  // with row 7 selected becoming 5, for example. An equal or longer list keeps its place, and one
  // that was empty selects its first row.
  if (m_aRows.GetCount() < before) {
    m_Scroll.Init(false);
    m_iSelected = 0;
  } else if (before == 0) {
    m_iSelected = 0;
  }
}

void UISocialList::Draw(SUIDrawContext& context) {
  // A hidden page does not rebuild either; it catches up on the first draw after it starts to fade
  // in.
  if (m_fAlpha <= 0.0f || !context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  if (m_pData.GetChangeCount() != m_uiChangeCount) Rebuild(draw);
  const Rect& v = draw.m_rcView;
  const float x0 = v.x + m_vOffset.x;

  draw.SetFont(kFontTitle);
  draw.m_uColor0 = PackWhite(context.m_fAlpha);
  draw.m_iAlign = kAlignCentre;
  draw.GetTextBuilder().Start(m_Title.c_str()).Write(x0 + 0.5f * v.width, v.y + 0.5f * U(120.0f), 0);

  // For a view 1080 high with s at 1, the list runs from 140 to 1036 and the clip from 120 to
  // 1056. The extra 20 leave room for the selection bar, which starts 17 above its row.
  const Rect list{v.x, v.y + U(140.0f), v.width, v.height - U(184.0f)};
  const Rect clip{v.x, list.y - U(20.0f), v.width, list.height + U(40.0f)};
  m_Scroll.ResetContent();
  m_Scroll.SetRect(list);
  const TArray<Rect> cells = UILayout::ListColumn(draw, m_aRows.GetCount(), GetCellSize(draw));
  float scrollToY = 0.0f;
  bool scrollTo = false;
  for (u32 i = 0; i < m_aRows.GetCount() && i < cells.GetCount(); ++i) {
    Rect cell = cells[i];
    // Notes the cell's place in the column before the scroller and the carousel offset have
    // handled it. The target set below is worked out from this value.
    if (static_cast<i32>(i) == m_iScrollTo) {
      scrollToY = cell.y;
      scrollTo = true;
    }
    m_Scroll.AddContent(cell);
    // Added after AddContent, so the scroller's content does not shift sideways while the carousel
    // moves. The stored rectangle is the one taps are tested against.
    cell.x += m_vOffset.x;
    m_aRows[i]->m_Button.m_Rect = cell;
  }
  draw.SetClipRect(clip);
  for (UISocialListRow* row : m_aRows) {
    SSocialRowView view;
    view.m_pButton = &row->m_Button;
    if (row->m_pItem) view.m_Node = row->m_pItem->m_pNode.Get();
    if (m_pfnDrawRow) m_pfnDrawRow(context, view);
  }
  draw.ResetClipRect();
  if (context.m_pSetup) {
    const Rect bar{x0 + v.width - U(20.0f), list.y, U(6.0f), list.height - U(30.0f)};
    UIDraw::ScrollBar(draw, bar, m_Scroll.m_Slider, *context.m_pSetup, false, m_fAlpha);
  }
  // Aims to bring the row's top to the middle of the view: a height of 1080 and a cell at 800 give
  // a target of -260. The request is dropped once used; if its row does not exist yet it stays for
  // a later draw.
  if (scrollTo) {
    m_Scroll.m_Slider.SetTarget(1, false, 0.5f * v.height - scrollToY);
    m_iScrollTo = -1;
  }
  DrawOverlay(context);
}

void UISocialList::Update(SUIUpdateContext& context) {
  if (m_bShown) {
    // A full fade takes a quarter of a second: a step of 0.05 s adds 0.2.
    m_fAlpha = std::min(m_fAlpha + 4.0f * context.m_fDt, 1.0f);
  } else {
    m_fAlpha -= 4.0f * context.m_fDt;
    // Once fully faded the rows and the scroller stand still. While fading out they still run, so
    // presses and scrolling finish smoothly.
    if (m_fAlpha <= 0.0f) {
      m_fAlpha = 0.0f;
      return;
    }
  }
  for (u32 i = 0; i < m_aRows.GetCount(); ++i) {
    // Set before the button's Update, so that its selection animates from this frame's choice.
    m_aRows[i]->m_Button.m_bSelected = static_cast<i32>(i) == m_iSelected;
    m_aRows[i]->m_Button.Update(context);
  }
  m_Scroll.Update(context);
}

void UISocialList::Activate(u32 index, SUIInputContext& context) {
  UISocialListItem* item = m_aRows[index]->m_pItem;
  // An item that refuses, or fails to send, returns false: no action sound plays and the owner
  // stays open. The index is not checked here; both callers make sure of it.
  if (!item || !item->Activate(*this, context)) return;
  PlayUISound(context, "MENU_action");
  UIGameSubClass* owner = m_pOwner.Get();
  if ((m_uiFlags & kFlagHideOwner) && owner) owner->Show(false);
}

bool UISocialList::OnTap(SUIInputContext& context) {
  if (!IsInteractive()) return false;
  m_Scroll.HandleInput(context);
  // A tap that hits no row leaves nothing selected. A hit selects its row at once, but the row
  // acts only when the button reports an activation and the list allows it.
  m_iSelected = -1;
  for (u32 i = 0; i < m_aRows.GetCount(); ++i) {
    UIButton& button = m_aRows[i]->m_Button;
    if (!button.HitTest(context)) continue;
    m_iSelected = static_cast<i32>(i);
    if (button.m_bActivated && ConfirmActs()) Activate(i, context);
    break;
  }
  // The tap is not claimed even when a row acted, so the caller goes on handling it.
  return false;
}

bool UISocialList::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!IsInteractive()) return false;
  const bool up = IsActionBound(context, kActionUp, event);
  if (up || IsActionBound(context, kActionDown, event)) {
    const i32 count = static_cast<i32>(m_aRows.GetCount());
    if (count == 0) return true;
    const i32 step = up ? -1 : 1;
    // The added `count` keeps the remainder positive: from row 0 of 5, up gives (-1 + 5) % 5 = 4.
    // With nothing selected, up starts at the last row and down at the first.
    i32 first = m_iSelected < 0 ? (up ? count - 1 : 0) : ((m_iSelected + step) % count + count) % count;
    i32 pick = first;
    // Walks on in the same direction past disabled and locked rows, at most once round. From row 4
    // of 5, down tries 0 and, if that is locked, takes 1. If no row is open, the first candidate
    // is kept.
    for (i32 n = 0; n < count; ++n) {
      const i32 candidate = ((first + n * step) % count + count) % count;
      const UIButton& button = m_aRows[candidate]->m_Button;
      if (button.m_bEnabled && !button.m_bLocked) {
        pick = candidate;
        break;
      }
    }
    // Nothing moved, as in a list of one row: the key is still consumed, but without sound or
    // scrolling.
    if (pick == m_iSelected) return true;
    m_iSelected = std::clamp(pick, 0, count - 1);
    // Only noted here, because the cell positions are known during Draw, which then does the
    // scrolling.
    m_iScrollTo = m_iSelected;
    PlayUISound(context, "MENU_navigate");
    return true;
  }
  if (IsActionBound(context, kActionConfirm, event)) {
    if (ConfirmActs() && m_iSelected >= 0 && m_iSelected < static_cast<i32>(m_aRows.GetCount())) {
      Activate(static_cast<u32>(m_iSelected), context);
    }
    // Confirm is consumed even when there is no selected row to act on.
    return true;
  }
  return false;
}

void UISocialList::Reset(const Event_PlatformD* event) {
  (void)event;
  // A count the node is not expected to have, which makes the next visible draw rebuild. The
  // present rows stay until then.
  m_uiChangeCount = ~0u;
}

void UISocialList::SetFocused(bool focused) {
  // Runs only on the change from unfocused to focused, so repeating the call each frame costs
  // nothing. m_bActive is still false while OnActivated runs.
  if (!m_bActive && focused) OnActivated();
  m_bActive = focused;
}

void UISocialList::DrawMessage(SUIDrawContext& context, const String& key) {
  CDraw2D& draw = *context.m_pDraw;
  const Rect& v = draw.m_rcView;
  CLocString text(key);
  draw.SetFont(kFontMessage);
  draw.m_uColor0 = PackWhite(context.m_fAlpha);
  draw.m_iAlign = kAlignCentre;
  // The text follows both the carousel offset and the scroll value, so it moves with the page as a
  // row would.
  draw.GetTextBuilder()
      .Start(text.c_str())
      .Write(v.x + 0.5f * v.width + m_vOffset.x, v.y + 0.5f * v.height + m_Scroll.m_Slider.GetValue(), 0);
}

void UISocialList::DrawSignedOut(SUIDrawContext& context) {
  // Waits until the page is focused and at rest and loading is over, so the message doesn't flash
  // by during a swipe or a request. Rows that are still held keep it away.
  if (!m_bMoving && m_bActive && !IsLoading(m_Services) && !IsLoggedIn(m_Services) && m_aRows.GetCount() == 0) {
    DrawMessage(context, LocValues::GetServiceKey(String("ui_not_signed_in")));
  }
}

void UISocialList::DrawOverlay(SUIDrawContext& context) {
  if (!context.m_pDraw) return;
  // Signed out, the empty text is skipped altogether, since a list without data says nothing about
  // the player's friends or scores then.
  if (!IsLoggedIn(m_Services)) {
    DrawSignedOut(context);
    return;
  }
  const char* key = GetEmptyKey();
  if (key && !m_bMoving && m_bActive && !IsLoading(m_Services) && m_pData.GetChildCount() == 0)
    DrawMessage(context, String(key));
}

// --- The pages ---------------------------------------------------------------------------------

UIChallengeList::UIChallengeList(IGameServices& services, UIGameSubClass* owner, u32 flags)
    : UISocialList(services, owner, DataOf(services, &CSocial::GetChallengesNode), &UIDraw::SocialChallengeRow,
                   flags | kFlagLongButtons) {}

bool UIChallengeList::OnPrimaryButton() {
  CSocial* social = GetServices().GetSocial();
  // Sends the request only; new data shows up through the node's change count at a later draw.
  if (social) social->RefreshChallenges();
  return false;
}

bool UIChallengeList::IsRowNode(CDBNode* node) const { return KindCast<CDBChallenge>(node) != nullptr; }

UISocialListItem* UIChallengeList::MakeItem() const { return new (std::nothrow) UIChallengeItem(); }

UIFriendList::UIFriendList(IGameServices& services, UIGameSubClass* owner, u32 flags)
    : UISocialList(services, owner, DataOf(services, &CSocial::GetFriendsNode), &UIDraw::SocialFriendRow,
                   flags | kFlagLongButtons) {}

bool UIFriendList::OnPrimaryButton() {
  CSocial* social = GetServices().GetSocial();
  if (social) social->RefreshFriends();
  return false;
}

bool UIFriendList::IsRowNode(CDBNode* node) const { return KindCast<CDBFriend>(node) != nullptr; }

UISocialListItem* UIFriendList::MakeItem() const { return new (std::nothrow) UIFriendItem(); }

UILeaderboardList::UILeaderboardList(IGameServices& services, UIGameSubClass* owner, CDB_chapter_def* chapter,
                                     u32 flags)
    : UISocialList(services, owner, CDBNodePtr(), &UIDraw::SocialScoreRow, flags), m_pChapter(chapter) {
  CSocial* social = services.GetSocial();
  // The board is found by the chapter's name, so the base starts with an empty node and gets the
  // real one here. Without a manager or a chapter it keeps the empty one.
  if (social && chapter) SetData(social->GetLeaderboardNode(CDBNodePtr(chapter).GetName()));
}

bool UILeaderboardList::OnPrimaryButton() {
  CDB_chapter_def* chapter = m_pChapter.Get();
  // The chapter decides the answer: with one it is true even if there was no manager to ask. The
  // request uses the same name under which the constructor found the board.
  if (!chapter) return false;
  CSocial* social = GetServices().GetSocial();
  if (social) social->RequestLeaderboard(CDBNodePtr(chapter).GetName(), 1);
  return true;
}

bool UILeaderboardList::IsRowNode(CDBNode* node) const { return KindCast<CDBLeaderboardScore>(node) != nullptr; }

UIChooseFriendList::UIChooseFriendList(IGameServices& services, UIGameSubClass* owner, const CDBNodePtr& friends)
    : UISocialList(services, owner, friends, &UIDraw::SocialChooseFriendRow, kFlagLongButtons | kFlagHideOwner) {
  SetTitle(String("ui_ch_choose_friend"));
}

bool UIChooseFriendList::IsRowNode(CDBNode* node) const { return KindCast<CDBFriend>(node) != nullptr; }

UISocialListItem* UIChooseFriendList::MakeItem() const { return new (std::nothrow) UIChooseFriendItem(); }

// --- The row actions -------------------------------------------------------------------------

bool UIChallengeItem::Activate(UISocialList& list, SUIInputContext& context) {
  (void)list;
  auto* challenge = KindCast<CDBChallenge>(m_pNode.Get());
  // Only a pending challenge can be played. A tap on a completed or declined one does nothing and
  // makes no sound.
  if (!challenge || challenge->m_iState != kChallengePending) return false;
  // The context comes from another player: play only a chapter and floor
  // that this game has.
  const String chapterName = MakeChapterName(challenge->m_uStageContext);
  const i32 floor = static_cast<i32>(GetScoreContextFloor(static_cast<u32>(challenge->m_uStageContext)));
  // IsChapter comes first because GetChapterDef's result is used without a null test. Floors count
  // from 0, so a chapter of 10 stages accepts 0 to 9.
  const bool known = IsChapter(chapterName) && floor < GetChapterDef(chapterName)->GetStageCount();
  if (!known) {
    PlayUISound(context, "MENU_locked");
    return false;
  }
  // The challenge must be in place before the stage starts, so that the stage is started as a
  // challenge.
  SetChallenge(challenge, true);
  if (context.m_pOperations) context.m_pOperations->StartStage();
  return true;
}

bool UIFriendItem::Activate(UISocialList& list, SUIInputContext& context) {
  (void)context;
  const auto* node = KindCast<CDBFriend>(m_pNode.Get());
  CSocial* social = list.GetServices().GetSocial();
  if (!node || !social) return false;
  i64 score = 0;
  u32 rank = 0;
  String board;
  // Follows the test behind the row's label: a friend with a score is challenged on the board the
  // test returns, one without is invited. The manager's answer is passed on, so a failure stays
  // silent.
  if (GetScoreContextInfo(*node, score, rank, board)) return social->ChallengeFriend(*node, board);
  return social->InviteFriend(*node);
}

bool UIChooseFriendItem::Activate(UISocialList& list, SUIInputContext& context) {
  (void)context;
  const auto* node = KindCast<CDBFriend>(m_pNode.Get());
  const IGameServices& services = list.GetServices();
  CSocial* social = services.GetSocial();
  if (!node || !social) return false;
  // Score, seed, floor and chapter are read at the moment of the tap, not when the list was
  // opened, so they must still belong to the run being offered. Without a current chapter the
  // board name is empty.
  const i64 score = CStageStats::GetCounter();
  const u32 seed = services.GetFloorRequest().m_uSeed;
  const u32 floor = static_cast<u32>(GetCurrentFloor());
  const TSmartPtr<CDB_chapter_def> chapter = GetCurrentChapter();
  const String board = chapter ? CDBNodePtr(chapter.Get()).GetName() : String();
  return social->ChallengeFriendWithScore(*node, board, score, floor, seed);
}

}  // namespace vost
