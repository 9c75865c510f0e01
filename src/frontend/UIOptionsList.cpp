/*
 * Loads one options group from the database into an array of items, lays it out and draws it, and
 * turns taps and keys into changes of the linked parameters. Load fills the items; Draw gives them
 * their rectangles and sets the area OnTap tests, so a tap relies on an earlier Draw. Taps go
 * through ActivateItem or SetSliderFromTouch, keys through Navigate and ChangeSelected, and a
 * value written on either path is followed by ApplySettings. Popups are asked first and drawn
 * last.
 */
#include "frontend/UIOptionsList.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "frontend/RectMath.h"
#include "frontend/ScreenServices.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "online/LeaderboardRecords.h"
#include "online/Leaderboards.h"
#include "platform/Platform.h"
#include "progress/Profile.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vost {

namespace {

constexpr i32 kFontTitle = 6;
constexpr i32 kFontSocialUser = 3;

// The smallest rectangle holding both. For {0, 0, 10, 10} and {20, 5, 10, 10} the far edges are 30
// and 15, giving {0, 0, 30, 15}.
Rect Bounds(const Rect& a, const Rect& b) {
  const float x = std::min(a.x, b.x);
  const float y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

CLeaderboards* Leaderboards() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetLeaderboards() : nullptr;
}

}  // namespace

UIOptionsList::UIOptionsList(IScreenServices& services) : m_Services(services), m_popups(&services) {}

bool UIOptionsList::IsSignedIn() {
  CLeaderboards* leaderboards = Leaderboards();
  return leaderboards && leaderboards->IsLoggedIn();
}

void UIOptionsList::ApplySettings() {
  GetActiveProfile();
  Settings::Apply();
}

// --- Loading ---------------------------------------------------------------------------------

void UIOptionsList::Load(const String& group, const String& titleKey) {
  m_title.SetKey(titleKey);
  const CDBNodePtr game = GetDBNode(m_Services.GetEngineApp(), "/game");
  m_groupNode = game.ResolveChild("ui").ResolveChild("options").ResolveChild(group.GetCStr());
  // A group that does not resolve leaves the list closed, so the page goes on showing its buttons.
  m_bOpen = m_groupNode.IsValid() ? 1 : 0;
  m_aItems.Clear();

  const bool webLinks = m_Services.CanOpenURL();
  for (u32 i = 0; i < m_groupNode.GetChildCount(); ++i) {
    const CDBNodePtr child = m_groupNode.GetChild(i);
    const String& type = CDBNode::GetStringByURL(child, CDBURL("type"), String::GetEmpty());
    const String& param = CDBNode::GetStringByURL(child, CDBURL("param"), String::GetEmpty());
    // A button counts as a web link when its parameter starts with "www"; one holding a script
    // line does not. Web entries are left out when the services cannot open URLs.
    const bool web =
        type == "url" || (type == "button" && param.GetLength() >= 3 && std::strncmp(param.GetCStr(), "www", 3) == 0);
    if (web && !webLinks) continue;
    UIOptionItem* item = m_aItems.AppendNew();
    // Without memory the entry is left out; the rest of the group still shows.
    if (!item) continue;
    item->m_eKind = GetOptionKind(type);
    item->m_pIcon = KindCast<CPlateTile>(child.GetBoxObject("icon", nullptr));
    item->m_sCaption = CDBNode::GetStringByURL(child, CDBURL("display"), String::GetEmpty());
    item->m_link = CDBNode::GetLinkByURL(child, CDBURL("node_url"), CDBNodePtr());
    item->m_strParam = param;
    item->m_node = child;
  }

  if (CDraw2D* draw = m_Services.GetDraw2D()) m_back.m_Rect = UIDraw::BackButtonRect(*draw);
  m_back.m_pIcon = UIAtlas_GetTile(EUIImage::BUTTON_BACK);
  m_iSelection = m_aItems.IsEmpty() ? -1 : 0;
}

void UIOptionsList::Update(SUIUpdateContext& context) {
  for (u32 i = 0; i < m_aItems.GetCount(); ++i) {
    m_aItems[i].m_bSelected = static_cast<i32>(i) == m_iSelection;
    m_aItems[i].Update(context);
  }
  m_popups.Update(context.m_fDt);
  m_back.Update(context);
}

// --- Input -----------------------------------------------------------------------------------

void UIOptionsList::Close(SUIInputContext& context) {
  if (m_bOpen) PlayUISound(context, "MENU_back");
  // Only the flag changes: the items and the group stay until the next Load replaces them.
  m_bOpen = 0;
}

bool UIOptionsList::OnTap(SUIInputContext& context) {
  if (m_popups.OnTouch(context)) return true;
  if (m_back.HitTest(context) && m_back.m_bActivated) {
    Close(context);
    return true;
  }
  const CTrackedTouch* touch = context.m_pTouch;
  if (!touch) return true;
  // Tests where the touch began, not where it is now, so a slider drag that starts inside may
  // leave the area without closing the list.
  if (!Contains(m_hitRect, touch->m_Start.m_vScreen)) {
    Close(context);
    return true;
  }
  m_iSelection = -1;
  for (u32 i = 0; i < m_aItems.GetCount(); ++i) {
    UIOptionItem& item = m_aItems[i];
    if (!item.HitTest(context)) continue;
    m_iSelection = static_cast<i32>(i);
    // An item hit but not activated still follows the finger if it is a slider; SetSliderFromTouch
    // ignores the other kinds.
    if (item.m_bActivated) {
      ActivateItem(context, item);
    } else {
      SetSliderFromTouch(context, item);
    }
    break;
  }
  return true;
}

bool UIOptionsList::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bOpen) return false;
  const CGameInput* input = InputOf(context);
  if (m_popups.OnAction(event, input)) return true;
  // An open list keeps every key, bound or not, so the page behind it gets none.
  if (!input) return true;
  for (const i32 action : {kActionUp, kActionDown, kActionLeft, kActionRight}) {
    if (input->IsKeyBoundToAction(static_cast<u32>(action), event)) {
      Navigate(action, context);
      return true;
    }
  }
  if (input->IsKeyBoundToAction(kActionActivate, event)) {
    if (ChangeSelected(kActionActivate, context)) PlayUISound(context, "MENU_action");
  } else if (input->IsKeyBoundToAction(kActionBack, event)) {
    Close(context);
  }
  return true;
}

bool UIOptionsList::OnBack(SUIInputContext& context) {
  if (!m_bOpen) return false;
  Close(context);
  return true;
}

bool UIOptionsList::IsLanguageGroup() const { return m_groupNode.GetName() == "language"; }

// The language group is a two-column grid that stops at its ends: with 10 entries, down from 9
// stays at 9. Other groups wrap. The clamp needs at least one item, which Navigate checks before
// calling this.
i32 UIOptionsList::Step(i32 action, i32 candidate) const {
  const i32 n = static_cast<i32>(m_aItems.GetCount());
  if (IsLanguageGroup()) {
    i32 step = 0;
    switch (action) {
      case kActionLeft:
        step = -kLanguageColumn;
        break;
      case kActionRight:
        step = kLanguageColumn;
        break;
      case kActionUp:
        step = -1;
        break;
      default:
        step = 1;
        break;
    }
    return std::clamp(candidate + step, 0, n - 1);
  }
  return WrapStep(action, candidate, n);
}

// Actions other than down count as up. With 5 entries, down from 4 gives 0 and up from 0 gives 4.
// An index of -1, meaning no selection, leads to 0 going down and to 4 going up. The options page
// steps its buttons with it too.
i32 UIOptionsList::WrapStep(i32 action, i32 candidate, i32 count) {
  if (action == kActionDown) {
    const i32 next = candidate + 1;
    return next >= count ? 0 : (next < 0 ? count - 1 : next);
  }
  if (candidate > count) return 0;
  return candidate < 1 ? count - 1 : candidate - 1;
}

void UIOptionsList::Navigate(i32 action, SUIInputContext& context) {
  const i32 n = static_cast<i32>(m_aItems.GetCount());
  if (n == 0) return;
  const i32 s = m_iSelection;
  if (IsLanguageGroup()) {
    // Left from the first column and right from the second have nowhere to go; without these tests
    // the clamp in Step would slide the selection to the first or last entry.
    if (action == kActionLeft && s < kLanguageColumn) return;
    if (action == kActionRight && s >= kLanguageColumn) return;
  } else if (action == kActionLeft || action == kActionRight) {
    // Outside the language group, left and right change the selected item's value instead of
    // moving.
    if (ChangeSelected(action, context)) PlayUISound(context, "MENU_navigate");
    return;
  }
  i32 candidate = Step(action, s);
  for (i32 tries = 1; tries < n; ++tries) {
    if (candidate >= 0 && candidate < n && m_aItems[static_cast<u32>(candidate)].CanSelect()) break;
    candidate = Step(action, candidate);
  }
  if (candidate == s) return;
  m_iSelection = std::clamp(candidate, 0, n - 1);
  PlayUISound(context, "MENU_navigate");
}

// The key path for the selected item. True means the action was carried out, and the caller then
// plays its sound; false covers no selection, a value already at its limit and actions the kind
// does not take.
bool UIOptionsList::ChangeSelected(i32 action, SUIInputContext& context) {
  (void)context;
  if (m_iSelection < 0 || m_iSelection >= static_cast<i32>(m_aItems.GetCount())) return false;
  UIOptionItem& item = m_aItems[static_cast<u32>(m_iSelection)];
  switch (item.m_eKind) {
    case OPTION_ENUM_STRING:
      if (action != kActionActivate) return false;
      item.SetString(item.m_node.GetName());
      ApplySettings();
      return true;
    case OPTION_SLIDER_UNIT: {
      const float v = item.GetReal();
      float next = v;
      // From 0.98, right gives 1.0 rather than 1.03, and right again changes nothing. The value
      // read is not clamped, so a stored 1.3 drops to 1.0 with either key.
      if (action == kActionLeft) next = std::clamp(v - UIOptionItem::kUnitStep, 0.0f, 1.0f);
      if (action == kActionRight) next = std::clamp(v + UIOptionItem::kUnitStep, 0.0f, 1.0f);
      if (next == v) return false;
      item.SetReal(next);
      ApplySettings();
      return true;
    }
    case OPTION_SLIDER: {
      const i32 v = item.GetInt();
      // In 64 bits, so a value at either limit of the range never wraps.
      i64 next = v;
      if (action == kActionLeft) next = static_cast<i64>(v) - 1;
      if (action == kActionRight) next = static_cast<i64>(v) + 1;
      const SOptionRange range = item.GetRange();
      // Clamped before the comparison, so a stored 9 with a range of 0 to 2 becomes 2 whichever
      // action comes, activate included. The result fits 32 bits because both bounds do.
      next = std::clamp<i64>(next, range.lo, range.hi);
      if (next == v) return false;
      item.SetInt(static_cast<i32>(next));
      ApplySettings();
      return true;
    }
    case OPTION_CHECKBOX: {
      const bool v = item.GetBool();
      bool next = v;
      // Left switches on and right switches off, so repeating either changes nothing; only
      // activate toggles.
      if (action == kActionLeft) next = true;
      if (action == kActionRight) next = false;
      if (action == kActionActivate) next = !v;
      if (next == v) return false;
      item.SetBool(next);
      ApplySettings();
      return true;
    }
    case OPTION_URL:
      if (action != kActionActivate) return false;
      m_Services.OpenURL(item.m_strParam);
      return true;
    case OPTION_BUTTON:
      if (action != kActionActivate) return false;
      PressButton(item);
      return true;
    default:
      return false;
  }
}

void UIOptionsList::ActivateItem(SUIInputContext& context, UIOptionItem& item) {
  switch (item.m_eKind) {
    case OPTION_ENUM_STRING:
      // Compared before the write, since afterwards the two would match and the sound would be
      // lost.
      if (item.GetString() != item.m_node.GetName()) PlayUISound(context, "MENU_action");
      item.SetString(item.m_node.GetName());
      ApplySettings();
      break;
    case OPTION_SLIDER_UNIT:
    case OPTION_SLIDER:
      SetSliderFromTouch(context, item);
      break;
    case OPTION_CHECKBOX:
      item.SetBool(!item.GetBool());
      ApplySettings();
      PlayUISound(context, "MENU_action");
      break;
    case OPTION_URL:
      m_Services.OpenURL(item.m_strParam);
      break;
    case OPTION_BUTTON:
      PressButton(item);
      break;
    default:
      break;
  }
}

void UIOptionsList::SetSliderFromTouch(SUIInputContext& context, UIOptionItem& item) {
  const CTrackedTouch* touch = context.m_pTouch;
  if (!touch) return;
  const Vec2& p = touch->m_Current.m_vScreen;
  const Rect& r = item.m_Rect;
  if (item.m_eKind == OPTION_SLIDER_UNIT) {
    // The sweep ends at 85 percent of the width: at 400 wide the span is 340, so a touch 170 from
    // the left edge gives 0.5 and one at 340 or beyond gives 1. A zero width gives 0 instead of a
    // division by zero.
    const float span = r.width * UIOptionItem::kTouchSpan;
    const float v = span > 0.0f ? (p.x - r.x) / span : 0.0f;
    item.SetReal(std::clamp(v, 0.0f, 1.0f));
    ApplySettings();
    return;
  }
  if (item.m_eKind != OPTION_SLIDER) return;
  const SOptionRange range = item.GetRange();
  // One value has nothing to choose; too many have no cells to touch.
  if (range.count <= 1 || !range.HasCells()) return;
  // Picks the cell whose centre is nearest horizontally; height plays no part. At 300 wide with 3
  // cells the centres lie at 50, 150 and 250, so a touch at 120 picks cell 1. On a tie, as at 100,
  // the strict comparison keeps the left cell.
  const TArray<Rect> cells = BuildSteps(r, static_cast<i32>(range.count));
  i32 chosen = -1;
  float best = std::numeric_limits<float>::max();
  for (u32 i = 0; i < cells.GetCount(); ++i) {
    const float distance = std::abs(cells[i].x + cells[i].width * 0.5f - p.x);
    if (distance < best) {
      best = distance;
      chosen = static_cast<i32>(i);
    }
  }
  if (chosen < 0) return;
  const i32 value = static_cast<i32>(static_cast<i64>(range.lo) + chosen);
  // Without this, a drag within one cell would apply the settings again at each call.
  if (item.GetInt() == value) return;
  item.SetInt(value);
  ApplySettings();
}

void UIOptionsList::PressButton(UIOptionItem& item) {
  const bool social = CDBNode::GetBoolByURL(item.m_node, CDBURL("is_social"), false);
  // A linked popup is shown unless the button is social and the player is signed in; in that case,
  // or without a link, the parameter runs as a script line.
  if (item.m_link.IsValid() && (!social || !IsSignedIn())) {
    m_popups.ShowRef(item.m_link, 0);
    return;
  }
  if (CDBParser* parser = m_Services.GetParser()) parser->ParseLine(item.m_strParam);
}

// --- Drawing ---------------------------------------------------------------------------------

void UIOptionsList::Draw(SUIDrawContext& context) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect& screen = draw.m_rcView;
  draw.m_iAlign = kAlignCentreX;
  draw.m_uColor0 = PackWhite(context.m_fAlpha);
  draw.SetFont(kFontTitle);
  draw.GetTextBuilder().Start(m_title.c_str()).Write(screen.x + screen.width * 0.5f, screen.y + U(120.0f), 0);

  TArray<Rect> rects =
      IsLanguageGroup() ? UILayout::TwoColumns(draw, m_groupNode) : UILayout::NodeColumn(draw, m_groupNode);
  if (m_groupNode.GetName() == "about" && rects.GetCount() >= 2) rects[0].y -= U(kAboutRaise);
  if (rects.IsEmpty()) return;

  // Starts from the first rectangle and not from an empty one, which would stretch the area to the
  // origin.
  m_hitRect = rects[0];
  for (u32 i = 0; i < m_aItems.GetCount() && i < rects.GetCount(); ++i) {
    UIOptionItem& item = m_aItems[i];
    item.m_Rect = rects[i];
    m_hitRect = Bounds(m_hitRect, rects[i]);
    item.Draw(context);
  }
  if (CDBNode::GetBoolByURL(m_groupNode, CDBURL("show_social_user"), false)) DrawSocialUser(context);
  const float margin = U(kHitMargin);
  // The margin goes on both sides, hence twice in width and height. It lets a tap slightly beside
  // the items pass without closing the list.
  m_hitRect = {m_hitRect.x - margin, m_hitRect.y - margin, m_hitRect.width + 2.0f * margin,
               m_hitRect.height + 2.0f * margin};
  UIDraw::BackButton(context, m_back);
  m_popups.Draw(context);
}

void UIOptionsList::DrawSocialUser(SUIDrawContext& context) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  CLeaderboardUser user;
  CLeaderboards* leaderboards = Leaderboards();
  const bool signedIn = leaderboards && leaderboards->UpdateLocalUser(user);
  draw.SetFont(kFontSocialUser);
  draw.m_uColor0 = PackWhite(context.m_fAlpha * 0.7f);
  draw.m_iAlign = 0;
  if (signedIn) draw.GetTextBuilder().Start(user.m_wstrDisplayName.GetCStr()).Write(10.0f, 200.0f, 0);
}

}  // namespace vost
