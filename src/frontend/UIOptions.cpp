/*
 * Draws the options page, fades it and passes its input through three layers: popups first, then
 * the open options list, then the page's own buttons. Show only flips a flag; Update moves the
 * fade towards it, and Draw does nothing while the fade is zero. The buttons are made inside Draw,
 * so taps and keys find none before the first visible frame. Taps and the activate key both end in
 * OpenEntry, which shows a popup, calls the achievements operation or loads the list that then
 * replaces the buttons.
 */
#include "frontend/UIOptions.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UIOperations.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "render/RenderScale.h"
#include "sound/UISoundBank.h"

#include <strings.h>
#include <algorithm>
#include <new>

namespace vost {

namespace {

constexpr i32 kFontTitle = 12;

bool SameName(const String& a, const String& b) { return strcasecmp(a.GetCStr(), b.GetCStr()) == 0; }

}  // namespace

TSmartPtr<UIOptions> UIOptions::Create(IScreenServices& services, bool inGame) {
  return TSmartPtr<UIOptions>(new (std::nothrow) UIOptions(services, inGame));
}

UIOptions::UIOptions(IScreenServices& services, bool inGame)
    : m_Services(services), m_list(services), m_popups(&services), m_bInGame(inGame ? 1 : 0) {
  // Tested for null where this code uses it, so the page still works without a backdrop.
  m_background = CScreenBlur::Create(kBackdropDownscale);
}

UIOptions::~UIOptions() = default;

// --- Drawing ---------------------------------------------------------------------------------

void UIOptions::Draw(SUIDrawContext& context) {
  if (m_fFade <= 0.0f || !context.m_pDraw) return;
  // The header and the list read their alpha from the context, so the fade must be stored before
  // either is drawn.
  context.m_fAlpha = m_fFade;
  DrawHeader(context);
  // Comes after the fade test, so a hidden page builds nothing. An empty result is tried again at
  // the next draw.
  if (m_aButtons.IsEmpty()) BuildButtons();
  if (m_list.IsOpen()) {
    m_list.Draw(context);
  } else {
    for (const UIMenuButton& button : m_aButtons) UIDraw::Button(context, button, StringW());
    UIDraw::BackButton(context, m_back);
  }
  m_popups.Draw(context);
}

void UIOptions::DrawHeader(SUIDrawContext& context) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  if (m_background) draw.DrawElementFadeScaled(m_background.Get(), 0, a);
  draw.DrawFade(a * 0.1f);
  const Rect& screen = draw.m_rcView;
  draw.m_iAlign = kAlignCentreX;
  draw.m_uColor0 = PackWhite(a);
  draw.SetFont(kFontTitle);
  CLocString title("ui_pausebar_options");
  draw.GetTextBuilder().Start(title.c_str()).Write(screen.x + screen.width * 0.5f, screen.y + U(40.0f), 0);
}

// Works in two passes: the first picks the entries to show, the second gives them buttons. The
// column is laid out from the final count, so filtered entries leave no gaps.
void UIOptions::BuildButtons() {
  m_aButtons.Clear();
  const bool showGraphics = IsRenderScaleOptionAvailable() && !m_bInGame;
  const i32 mode = m_Services.GetOnlineMode() ? 1 : 0;
  const CDBNodePtr entries = GetDBNode(m_Services.GetEngineApp(), kEntriesPath);

  TArray<CDBNodePtr> shown;
  for (u32 i = 0; i < entries.GetChildCount(); ++i) {
    const CDBNodePtr entry = entries.GetChild(i);
    const String& name = entry.GetName();
    if (!showGraphics && SameName(name, String("graphics"))) continue;
    if (mode != 1 && SameName(name, String("achievement"))) continue;
    if (mode < 2 && SameName(name, String("social"))) continue;
    shown.Append(entry);
  }

  CDraw2D* draw = m_Services.GetDraw2D();
  const TArray<Rect> rects = draw ? UILayout::CentredColumn(*draw, shown.GetCount(), Vec2{0.0f, 0.0f}) : TArray<Rect>();
  for (u32 k = 0; k < shown.GetCount(); ++k) {
    const CDBNodePtr& entry = shown[k];
    UIMenuButton* button = nullptr;
    // The array was cleared above, so a match means two entries whose names differ at most in
    // case. They share one button, and the later entry's caption, icon and node win.
    for (UIMenuButton& existing : m_aButtons) {
      if (SameName(existing.m_sCommand, entry.GetName())) button = &existing;
    }
    if (!button) {
      button = m_aButtons.AppendNew();
      // Without memory the entry gets no button.
      if (!button) continue;
      button->m_sCommand = entry.GetName();
    }
    button->m_sCaption = CDBNode::GetStringByURL(entry, CDBURL("caption"), String::GetEmpty());
    button->m_pIcon = KindCast<CPlateTile>(entry.GetBoxObject("icon", nullptr));
    button->m_Node = entry;
    if (k < rects.GetCount()) button->m_Rect = rects[k];
    button->m_uFlags |= UIOptionItem::kWideLayout;
  }

  if (draw) m_back.m_Rect = UIDraw::BackButtonRect(*draw);
  m_back.m_pIcon = UIAtlas_GetTile(EUIImage::BUTTON_BACK);
  m_iSelection = m_aButtons.IsEmpty() ? -1 : 0;
}

// --- Update ----------------------------------------------------------------------------------

void UIOptions::Update(SUIUpdateContext& context) {
  // At 4 per second, a frame of 0.05 s moves the fade by 0.2, so a full fade takes five such
  // frames. While fading out, the buttons, list and popups keep updating until the fade reaches
  // zero; after that the update ends early.
  const float d = context.m_fDt * kFadeRate;
  if (m_bShown) {
    m_fFade = std::min(m_fFade + d, 1.0f);
  } else {
    m_fFade -= d;
    if (m_fFade <= 0.0f) {
      m_fFade = 0.0f;
      return;
    }
  }
  for (u32 i = 0; i < m_aButtons.GetCount(); ++i) {
    // Derived afresh from m_iSelection, so the other methods change only the index and at most one
    // button is marked.
    m_aButtons[i].m_bSelected = static_cast<i32>(i) == m_iSelection;
    m_aButtons[i].Update(context);
  }
  if (m_list.IsOpen()) {
    m_list.Update(context);
  } else {
    m_back.Update(context);
  }
  m_popups.Update(context.m_fDt);
}

// --- Input -----------------------------------------------------------------------------------

void UIOptions::Hide(SUIInputContext& context) {
  Show(false);
  PlayUISound(context, "MENU_back");
}

bool UIOptions::OnTap(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_popups.OnTouch(context)) return true;
  if (m_list.IsOpen()) {
    m_list.OnTap(context);
    return true;
  }
  // A tap that misses the buttons leaves no selection. Navigate copes with -1: down then starts at
  // the first button and up at the last.
  m_iSelection = -1;
  for (u32 i = 0; i < m_aButtons.GetCount(); ++i) {
    UIMenuButton& button = m_aButtons[i];
    if (!button.HitTest(context)) continue;
    m_iSelection = static_cast<i32>(i);
    if (button.m_bActivated) {
      PlayUISound(context, "MENU_action");
      // Copies: the list's load may not touch the buttons, but the entry
      // must not depend on that.
      const String command = button.m_sCommand;
      const String caption = button.m_sCaption;
      OpenEntry(command, caption, context);
    }
    return true;
  }
  if (m_back.HitTest(context) && m_back.m_bActivated) Hide(context);
  return true;
}

// Steps with wrap-round past buttons that refuse selection. With 4 buttons, of which only the
// selected one, 1, can be selected, down tries 2, 3 and 0 and ends at 1 again, so nothing changes
// and no sound plays. The try limit ends the loop.
void UIOptions::Navigate(i32 action, SUIInputContext& context) {
  const i32 n = static_cast<i32>(m_aButtons.GetCount());
  if (n == 0) return;
  const auto step = [n, action](i32 c) { return UIOptionsList::WrapStep(action, c, n); };
  i32 candidate = step(m_iSelection);
  for (i32 tries = 1; tries < n; ++tries) {
    if (candidate >= 0 && candidate < n && m_aButtons[static_cast<u32>(candidate)].CanSelect()) break;
    candidate = step(candidate);
  }
  if (candidate == m_iSelection) return;
  m_iSelection = std::clamp(candidate, 0, n - 1);
  PlayUISound(context, "MENU_navigate");
}

bool UIOptions::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  if (m_popups.OnAction(event, input)) return true;
  // An open list answers true for whichever key it gets, so the page's own bindings below are
  // reached only while it is closed.
  if (m_list.OnAction(event, context)) return true;
  if (!input) return false;
  for (const i32 action : {UIOptionsList::kActionUp, UIOptionsList::kActionDown}) {
    if (input->IsKeyBoundToAction(static_cast<u32>(action), event)) {
      Navigate(action, context);
      return true;
    }
  }
  if (input->IsKeyBoundToAction(UIOptionsList::kActionActivate, event)) {
    if (m_iSelection >= 0 && m_iSelection < static_cast<i32>(m_aButtons.GetCount())) {
      PlayUISound(context, "MENU_action");
      const UIMenuButton& button = m_aButtons[static_cast<u32>(m_iSelection)];
      const String command = button.m_sCommand;
      const String caption = button.m_sCaption;
      OpenEntry(command, caption, context);
    }
    return true;
  }
  if (input->IsKeyBoundToAction(UIOptionsList::kActionBack, event)) {
    Hide(context);
    return true;
  }
  return false;
}

bool UIOptions::OnBack(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_popups.Back()) return true;
  if (m_list.IsOpen()) {
    m_list.Close(context);
  } else {
    Hide(context);
  }
  return true;
}

void UIOptions::Reset(const Event_PlatformD* event) {
  (void)event;
  // An empty array is what makes the next visible Draw call BuildButtons, which also puts the
  // selection back on the first button. An open list stays open.
  m_aButtons.Clear();
}

void UIOptions::Show(bool show) {
  // Only the change from hidden to shown marks the backdrop dirty; repeated calls while shown
  // leave it alone.
  if (show && !m_bShown && m_background) m_background->MarkDirty();
  m_bShown = show ? 1 : 0;
}

void UIOptions::OpenEntry(const String& command, const String& captionKey, SUIInputContext& context) {
  if (command == "achievement") {
    if (UIOptionsList::IsSignedIn()) {
      if (context.m_pOperations) context.m_pOperations->ShowAchievements();
    } else {
      m_popups.ShowByURL(kAchievementUnavailablePopup, 0);
    }
  } else if (command == "reset_profile") {
    m_popups.ShowByURL(kConfirmResetPopup, 0);
  } else {
    // Other names are taken as options groups. The list opens only if the group exists, so an
    // unknown name leaves the buttons in place.
    m_list.Load(command, captionKey);
  }
}

}  // namespace vost
