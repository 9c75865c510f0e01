/*
 * Takes one popup from show to fade-out: Show stores the node and drops the old buttons, Update
 * moves the fade, Draw has Layout measure the box and build the buttons, and touches or keys end
 * in Activate or Close. The empty button array links these steps, since it makes Draw lay out
 * again and makes a touch or confirm dismiss the popup. Layout leaves m_Box and m_TextRect for
 * DrawTextPopup, so it has to run first.
 */
#include "frontend/UIPopupManager.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "files/LocString.h"
#include "foundation/Runtime.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIEffect.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "platform/Platform.h"
#include "services/GameServices.h"
#include "services/RunObserver.h"
#include "sound/UISoundBank.h"
#include "ui/DBPopup.h"

#include <algorithm>

namespace vost {

namespace {

constexpr const char* kSoundPopup = "MENU_popup";
constexpr const char* kSoundAction = "MENU_action";
constexpr const char* kWelcomeStyle = "welcome";
constexpr const char* kPromptKey = "ui_tap_to_continue";

// Font indices of the drawer's set.
constexpr i32 kFontArgument = 1;
constexpr i32 kFontTitle = 6;

// Text flags: drawn at the drawer's scale.
constexpr u32 kTextAtScale = 8;

// Shrinks or grows around the middle: a rect at x 100, 200 wide, at scale 0.5 becomes 100 wide at
// x 150. A negative scale gives an empty rect at the centre.
Rect ScaledAboutCentre(const Rect& r, float scale) {
  const float w = std::max(r.width * scale, 0.0f);
  const float h = std::max(r.height * scale, 0.0f);
  return Rect{r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

bool IsWelcome(const CDB_popup& popup) { return StrCaseCmp(popup.m_sStyle.GetCStr(), kWelcomeStyle) == 0; }

/// The named image of the drawer's atlas; null for an empty name.
CPlateTile* FindImage(CDraw2D& draw, const String& name) {
  return name.IsEmpty() ? nullptr : draw.FindTile(name.GetCStr());
}

/// The box's origin for an image of `size`: centred on the platform's
/// screen, else in the drawer's view.
Vec2 CentredOrigin(CDraw2D& draw, const Vec2& size) {
  if (CPlatform* platform = CPlatform::Get()) return platform->GetCenteredOrigin(size);
  const Rect& v = draw.m_rcView;
  return Vec2{v.x + (v.width - size.x) * 0.5f, v.y + (v.height - size.y) * 0.5f};
}

}  // namespace

// --- Showing ------------------------------------------------------------------------------

bool UIPopupManager::Show(const CDBNodePtr& node, i32 argument) {
  if (!node) return false;
  // The kind matters just for preparing the message. Another non-null node is stored too: it
  // counts as showing and takes input, but GetLivePopup answers null for it and nothing is drawn.
  if (CDB_popup* popup = KindCast<CDB_popup>(node.Get())) popup->PrepareMessage();
  m_Popup = node.Get();
  m_iArgument = argument;
  // The empty array makes the next Draw call Layout for the new node. m_iSelected keeps its old
  // value until then.
  m_aButtons.Clear();
  m_bShown = true;
  PlayUISound(Sounds(), kSoundPopup);
  if (IRunObserver* observer = IRunObserver::Get()) observer->OnPopupShown(*node.Get());
  return true;
}

bool UIPopupManager::ShowRef(const CDBNodePtr& node, i32 argument) {
  return Show(IsKindOf<CDB_popup>(node.Get()) ? node : CDBNodePtr(), argument);
}

bool UIPopupManager::ShowByURL(const char* url, i32 argument) {
  return ShowRef(GetDBNode(m_pServices ? m_pServices->GetEngineApp() : nullptr, url), argument);
}

CUISoundBank* UIPopupManager::Sounds() const { return m_pServices ? m_pServices->GetUISoundEvents() : nullptr; }

void UIPopupManager::ClearButtons() { m_aButtons.Clear(); }

bool UIPopupManager::Activate(const UIMenuButton& button) {
  // The command may show another popup on this manager, which replaces
  // the buttons: nothing of the button is read once it runs.
  const String command = button.m_sCommand;
  // Close clears m_aButtons, and the callers in this class pass an element of that array, so
  // `button` must not be used from here on.
  Close();
  if (!command.IsEmpty()) {
    if (CEngineGameApp* app = m_pServices ? m_pServices->GetEngineApp() : nullptr) app->ExecuteCommandLine(command);
  }
  return true;
}

void UIPopupManager::Close() {
  m_Popup.Reset();
  m_aButtons.Clear();
  m_bShown = false;
}

CDB_popup* UIPopupManager::GetLivePopup() const { return KindCast<CDB_popup>(m_Popup.Get()); }

// --- Update -------------------------------------------------------------------------------

void UIPopupManager::Update(float dt) {
  // At 4 per second a step of 0.05 s moves the fade by 0.2, so a full fade takes a quarter of a
  // second. Both ends are clamped, and the exact 0 at the bottom is what Draw and Back test for.
  const float rate = kFadeRate * dt;
  if (m_bShown) {
    m_fFade = m_fFade + rate > 1.0f ? 1.0f : m_fFade + rate;
  } else {
    m_fFade -= rate;
    if (m_fFade <= 0.0f) m_fFade = 0.0f;
  }
  for (u32 i = 0; i < m_aButtons.GetCount(); ++i) {
    // m_iSelected is the one source of the highlight; -1 matches no index and so clears it on all
    // the buttons.
    m_aButtons[i].m_bSelected = static_cast<i32>(i) == m_iSelected;
    m_aButtons[i].Update(dt);
  }
}

void UIPopupManager::Update(const SUIUpdateContext& context) { Update(context.m_fDt); }

// --- Layout -------------------------------------------------------------------------------

void UIPopupManager::Layout(CDraw2D& draw) {
  CDB_popup* popup = GetLivePopup();
  if (!popup) return;
  i32 selection = -1;
  const TArray<SPopupButtonDef> defs = CDB_popup::ReadButtons(CDBNodePtr(popup), selection);
  const u32 n = defs.GetCount();

  // With a background image the box takes the image's size and the message is not measured;
  // otherwise it is built up from the button block and the text.
  if (CPlateTile* background = FindImage(draw, popup->m_sBackground)) {
    const Vec2 size = draw.GetTileSize(background);
    const Vec2 origin = CentredOrigin(draw, size);
    m_Box = Rect{origin.x, origin.y, size.x, size.y};
  } else {
    Vec2 size = UILayout::PopupButtonBlockSize(draw, n);
    // The popup's own width replaces the block's before the text is measured, and the side margins
    // come after. A width of 400 wraps the message at U(400) and gives a box U(600) wide.
    if (popup->m_iWidth >= 1) size.x = U(static_cast<float>(popup->m_iWidth));
    // The font DrawTextPopup writes the message in; measuring with whatever font was left in the
    // drawer would give the wrong height.
    draw.SetFontByName(popup->m_sFont.GetCStr());
    CLocString message(popup->m_sMessage);
    float t = draw.GetTextBuilder().Start(message.c_str()).MeasureWrapped(size.x);
    if (!popup->m_sTitle.IsEmpty()) size.y += U(60.0f);
    // Short messages get a minimum height when there are buttons: a text measured at U(120) counts
    // as U(200), and with the margin adds U(300) to the block.
    if (n > 0 && t <= U(200.0f)) t = U(200.0f);
    size.y += t + U(100.0f);
    size.x += U(200.0f);
    const Rect& v = draw.m_rcView;
    Vec2 position{v.x + v.width * 0.5f - size.x * 0.5f, v.y + v.height * 0.5f - size.y * 0.5f};
    if (IsWelcome(*popup)) {
      // Moving the origin back by 100 while growing the size by 200 keeps the box centred, with
      // 100 more on each side.
      position = position - Vec2{U(100.0f), U(100.0f)};
      size = size + Vec2{U(200.0f), U(200.0f)};
    }
    m_Box = Rect{position.x, position.y, size.x, size.y};
  }
  // Needed even without buttons, because m_TextRect, which DrawTextPopup writes the message into,
  // gets its value here.
  const TArray<Rect> rects = UILayout::PopupButtonRects(draw, n, m_Box, m_TextRect);

  m_aButtons.Clear();
  for (u32 i = 0; i < n; ++i) {
    UIMenuButton* added = m_aButtons.Append(UIMenuButton());
    // A failed append ends the list early, which is why the selection below is clamped to the
    // buttons built and not to n.
    if (!added) break;
    UIMenuButton& button = *added;
    button.m_Rect = rects[i];
    button.SetCaption(defs[i].m_sCaption.GetCStr());
    button.m_bFixed = true;
    button.m_sCommand = defs[i].m_sAction;
    button.m_pIcon = defs[i].m_Icon.Get();
    button.m_uStyle = UIButton::kStyleGray;
  }
  const i32 built = static_cast<i32>(m_aButtons.GetCount());
  // A default of -1 becomes 0, and a default of 5 among three buttons becomes 2; a text popup has
  // no selection.
  m_iSelected = built == 0 ? -1 : std::clamp(selection, 0, built - 1);
}

// --- Drawing ------------------------------------------------------------------------------

UIPopupManager::SPopIn UIPopupManager::PopIn(float fade, u32 buttons) {
  if (buttons > 0) return SPopIn{1.0f, fade};
  const float t = std::clamp(fade, 0.0f, 1.0f);
  // The 0.05 keeps the box from starting at no size at all; where the curve gives 0.5 the scale is
  // 0.525.
  const float scale = 0.05f + 0.95f * CUIEffect_Slam().Curve(t);
  // The texts stay hidden up to a fade of 0.5, are half opaque at 0.75 and full at 1.
  return SPopIn{scale, std::clamp(2.0f * fade - 1.0f, 0.0f, 1.0f)};
}

void UIPopupManager::Draw(SUIDrawContext& context) {
  if (!context.m_pDraw || m_fFade <= 0.0f || !GetLivePopup()) return;
  CDraw2D& draw = *context.m_pDraw;
  if (m_aButtons.IsEmpty()) Layout(draw);
  const float alpha = context.m_fAlpha;
  // The caller's context is shared, so its opacity is replaced just for this popup and put back at
  // the end.
  context.m_fAlpha = m_fFade;
  // Drawn before the box and the buttons, so that it darkens what lies behind them and not the
  // popup itself.
  draw.DrawFade(m_fFade * 0.5f);
  DrawTextPopup(context);
  if (context.m_pSetup) {
    for (const UIMenuButton& button : m_aButtons) UIDraw::Button(context, button, StringW());
  }
  context.m_fAlpha = alpha;
}

void UIPopupManager::Draw(CDraw2D* draw) {
  SUIDrawContext context;
  context.m_pDraw = draw;
  Draw(context);
}

// Draws from back to front: background, title, message, icon, argument, prompt. Alignment, colour
// and font are state of the drawer, so each part sets what it needs and must not rely on what the
// part before it left.
void UIPopupManager::DrawTextPopup(SUIDrawContext& context) {
  CDB_popup* popup = GetLivePopup();
  if (!popup || !context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup* setup = context.m_pSetup;
  const float f = m_fFade;
  const float opacity = std::clamp(f, 0.0f, 1.0f);
  const SPopIn pop = PopIn(f, m_aButtons.GetCount());
  const Rect box = ScaledAboutCentre(m_Box, pop.m_fScale);
  const bool welcome = IsWelcome(*popup);
  CPlateTile* background = FindImage(draw, popup->m_sBackground);
  CPlateTile* icon = FindImage(draw, popup->m_sIcon);

  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(opacity);
  // The same 60 units that Layout adds for a title when there is no background image; the two have
  // to change together.
  const float titleH = popup->m_sTitle.IsEmpty() ? 0.0f : U(60.0f);
  const float m = U(10.0f);
  // The text area without the title strip and a margin of 10 on each side, scaled about its own
  // centre and not the box's. In units, a 400 by 200 text rectangle with a title leaves 380 by
  // 120, starting at (10, 70) within it.
  const Rect inner =
      ScaledAboutCentre(Rect{m_TextRect.x + m, m_TextRect.y + titleH + m, std::max(m_TextRect.width - 2.0f * m, 0.0f),
                             std::max(m_TextRect.height - titleH - 2.0f * m, 0.0f)},
                        pop.m_fScale);

  if (background) {
    draw.DrawTile(Rect{box.x - U(100.0f), box.y - U(100.0f), box.width + U(200.0f), box.height + U(200.0f)}, background,
                  0, 0);
  } else {
    draw.DrawDialogBox(box, titleH, f);
  }

  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(pop.m_fTextAlpha);
  if (!popup->m_sTitle.IsEmpty()) {
    if (background && setup) draw.m_uColor0 = PackColor(setup->RGB_DARKBLUE, opacity);
    draw.SetFont(kFontTitle);
    CLocString title(popup->m_sTitle);
    draw.GetTextBuilder()
        .Start(title.c_str())
        .WriteFitted(box.x + box.width * 0.5f, box.y + titleH * 0.5f, box.width - U(20.0f), 0);
  }

  if (!popup->m_sMessage.IsEmpty()) {
    // Set again because the title may have left the drawer dark blue.
    draw.m_uColor0 = PackWhite(pop.m_fTextAlpha);
    draw.SetFontByName(popup->m_sFont.GetCStr());
    CLocString message(popup->m_sMessage);
    CTextBuilder& text = draw.GetTextBuilder().Start(message.c_str());
    if (welcome) {
      const float iconW = icon ? draw.GetTileSize(icon).x : 0.0f;
      // Keeps the message clear of the icon on the right: an inner width of U(500) and an icon
      // U(150) wide leave U(310), of which the text wraps at U(290).
      const float left = std::max(inner.width - iconW - U(40.0f), 0.0f);
      const float height = std::max(inner.height - U(40.0f), 0.0f);
      draw.m_iAlign = kAlignCentreY;
      draw.m_fUniformScale = pop.m_fScale;
      text.WriteWrapped(inner.x + U(20.0f), inner.y + U(20.0f) + height * 0.5f, left - U(20.0f), kTextAtScale);
    } else {
      // On a background image the message sits lower, since the icon is centred at 0.3 of the
      // box's height there.
      const float k = background ? 0.65f : 0.5f;
      text.WriteWrapped(inner.x + inner.width * 0.5f, inner.y + inner.height * k, inner.width - U(20.0f), 0);
    }
  }

  if (icon) {
    if (welcome) {
      // An icon at least 20 units taller than the box hangs from 80 units above its top. The clip
      // rectangle starts 200 units above the box and ends at its bottom edge, so the excess is cut
      // there. A smaller icon stands in the bottom right corner.
      if (pop.m_fScale * draw.GetTileSize(icon).y >= box.height + U(20.0f)) {
        draw.SetClipRect(Rect{box.x, box.y - U(200.0f), box.width, box.height + U(200.0f)});
        draw.m_iAlign = kAlignRight;
        draw.DrawTileScaled(pop.m_fScale, Vec2{box.x + box.width, box.y - U(80.0f)}, icon, 0, 0);
        draw.ResetClipRect();
      } else {
        draw.m_iAlign = kAlignRight | kAlignBottom;
        draw.DrawTileScaled(pop.m_fScale, Vec2{box.x + box.width, box.y + box.height}, icon, 0, 0);
      }
    } else {
      draw.m_iAlign = kAlignCentre;
      const Vec2 at = background ? Vec2{box.x + box.width * 0.5f, box.y + 0.3f * box.height}
                                 : Vec2{box.x + U(80.0f), box.y + U(140.0f)};
      draw.DrawTileScaled(pop.m_fScale, at, icon, 0, 0);
    }
  }

  // Zero stands for no argument, so "(0)" is not shown.
  if (m_iArgument != 0) {
    draw.SetFont(kFontArgument);
    draw.m_uColor0 = PackWhite(pop.m_fTextAlpha);
    draw.m_iAlign = kAlignRight | kAlignCentreY;
    draw.GetTextBuilder()
        .Start("(")
        .AppendNumber(m_iArgument, 0, false)
        .Append(")")
        .Write(box.x + box.width - U(10.0f), box.y + box.height - U(20.0f), 0);
  }

  if (background || welcome) {
    CGameInput* input = setup ? setup->m_pInput : nullptr;
    CLocString prompt = input ? input->GetPromptKey(kPromptKey) : CLocString(kPromptKey);
    draw.SetFont(kFontTitle);
    draw.m_iAlign = kAlignRight | kAlignCentreY;
    draw.m_uColor0 =
        background && setup ? PackColor(setup->RGB_DARKBLUE, pop.m_fTextAlpha) : PackWhite(pop.m_fTextAlpha);
    draw.GetTextBuilder()
        .Start(prompt.c_str())
        .WriteFitted(box.x + box.width - U(16.0f), box.y + box.height - U(32.0f), box.width - U(20.0f), 0);
  }
}

// --- Input --------------------------------------------------------------------------------

bool UIPopupManager::OnTouch(SUIInputContext& context) {
  if (!IsShowing()) return false;
  if (m_aButtons.IsEmpty()) {
    PlayUISound(context.m_pSounds, kSoundAction);
    Close();
    return true;
  }
  // A touch that hits nothing leaves -1, and confirm then does nothing until a key or another
  // touch selects a button.
  m_iSelected = -1;
  for (u32 i = 0; i < m_aButtons.GetCount(); ++i) {
    if (!m_aButtons[i].HitTest(context)) continue;
    m_iSelected = static_cast<i32>(i);
    if (m_aButtons[i].m_bActivated) {
      Activate(m_aButtons[i]);
      PlayUISound(context.m_pSounds, kSoundAction);
    }
    // Activate has cleared the array, and its command may have shown a new popup, so the loop must
    // not go on after a hit.
    break;
  }
  return true;
}

bool UIPopupManager::OnTouch(CUISoundBank* sounds) {
  SUIInputContext context;
  context.m_pSounds = sounds;
  return OnTouch(context);
}

bool UIPopupManager::OnAction(const Event_Key& event, SUIInputContext& context) {
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  return HandleAction(event, input, context.m_pSounds);
}

bool UIPopupManager::OnAction(const Event_Key& event, const CGameInput* input) {
  return HandleAction(event, input, Sounds());
}

i32 UIPopupManager::FindSelectable(i32 start, i32 step) const {
  const i32 n = static_cast<i32>(m_aButtons.GetCount());
  i32 index = start;
  for (i32 tried = 0; tried < n; ++tried) {
    const UIMenuButton& button = m_aButtons[static_cast<u32>(index)];
    if (button.m_bEnabled && !button.m_bLocked) return index;
    // Adding n keeps the remainder from going negative: with three buttons, stepping back from 0
    // gives (0 - 1 + 3) % 3 = 2. `start` must lie within the array, as it is used as an index
    // unchecked.
    index = (index + step + n) % n;
  }
  return start;
}

bool UIPopupManager::HandleAction(const Event_Key& event, const CGameInput* input, CUISoundBank* sounds) {
  if (!IsShowing()) return false;
  // Without a game input no action matches, so the key is taken and has no effect.
  const auto bound = [&](u32 action) { return input && input->IsKeyBoundToAction(action, event); };
  const i32 n = static_cast<i32>(m_aButtons.GetCount());
  const bool previous = bound(kActionPrevious);
  if (previous || bound(kActionNext)) {
    if (n == 0) return true;
    i32 found;
    if (previous) {
      // Back from the first button, or from no selection, goes to the last: with three buttons 0
      // and -1 both start at 2, while 2 starts at 1.
      const i32 start = m_iSelected <= 0 ? n - 1 : (m_iSelected > n ? 0 : m_iSelected - 1);
      found = FindSelectable(start, -1);
    } else {
      const i32 start = m_iSelected + 1 >= n || m_iSelected + 1 < 0 ? 0 : m_iSelected + 1;
      found = FindSelectable(start, 1);
    }
    // No sound when the search comes back to the same button, as with a single selectable one.
    if (found == m_iSelected) return true;
    m_iSelected = std::clamp(found, 0, n - 1);
    PlayUISound(sounds, kSoundAction);
    return true;
  }
  if (bound(kActionConfirm)) {
    if (n == 0) {
      PlayUISound(sounds, kSoundAction);
      Close();
    } else if (m_iSelected >= 0 && m_iSelected < n) {
      Activate(m_aButtons[static_cast<u32>(m_iSelected)]);
      PlayUISound(sounds, kSoundAction);
    }
    return true;
  }
  if (bound(kActionBack) && m_fFade > 0.0f) Close();
  return true;
}

bool UIPopupManager::Back() {
  // Close drops the popup at once, so a second back request during the fade-out answers false and
  // can go on to the pages.
  if (m_fFade <= 0.0f || !m_Popup.Get()) return false;
  Close();
  return true;
}

}  // namespace vost
