#include "frontend/UIMainMenu.h"

#include "app/EngineGameApp.h"
#include "draw2d/Draw2D.h"
#include "foundation/String.h"
#include "frontend/UIContext.h"
#include "frontend/UIEffect.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "progress/CurrentGame.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

float U(float v) { return UIScale::Float(v); }

void Play(const SUIInputContext& context, const char* sound) {
  if (context.m_pSounds) context.m_pSounds->Play(sound, 1.0f);
}

/// `r` shrunk by `dx` and `dy` on every side, never negative.
Rect Inset(const Rect& r, float dx, float dy) {
  return Rect{r.x + dx, r.y + dy, std::max(0.0f, r.width - 2.0f * dx), std::max(0.0f, r.height - 2.0f * dy)};
}

constexpr const char* kCommands[UIMainMenu::kButtonCount] = {"fe_social",      "fe_weaponselect 0", "fe_weaponselect 1",
                                                             "fe_armorselect", "fe_levelselect",    "fe_startstage",
                                                             "fe_options"};

constexpr i32 kNone = -1;

// Where the cursor goes, per button: up, down, left, right.
constexpr i32 kMoves[UIMainMenu::kButtonCount][4] = {
    /* leaderboard */ {kNone, kNone, kNone, UIMainMenu::kPrimary},
    /* primary */ {UIMainMenu::kOptions, UIMainMenu::kSecondary, UIMainMenu::kLeaderboard, UIMainMenu::kArmour},
    /* secondary */ {UIMainMenu::kPrimary, UIMainMenu::kLevel, UIMainMenu::kLeaderboard, UIMainMenu::kArmour},
    /* armour */ {UIMainMenu::kOptions, UIMainMenu::kPlay, UIMainMenu::kPrimary, kNone},
    /* level */ {UIMainMenu::kSecondary, kNone, UIMainMenu::kLeaderboard, UIMainMenu::kPlay},
    /* play */ {UIMainMenu::kArmour, kNone, UIMainMenu::kLevel, kNone},
    /* options */ {kNone, UIMainMenu::kArmour, UIMainMenu::kLeaderboard, kNone}};

}  // namespace

TSmartPtr<UIMainMenu> UIMainMenu::Create() { return TSmartPtr<UIMainMenu>(new (std::nothrow) UIMainMenu()); }

i32 UIMainMenu::GetSelected() const { return m_pSelected ? static_cast<i32>(m_pSelected - m_aButtons) : kNone; }

// --- Layout ----------------------------------------------------------------------------------

void UIMainMenu::Layout(const Rect& r, bool wideScreen) {
  const float t = std::clamp(m_fFade, 0.0f, 1.0f);
  const float cw = (wideScreen ? 0.35f : 0.4f) * r.width;
  const float k = wideScreen ? 0.1f : 0.05f;
  const float e = CUIEffect_Slam().Curve(t);
  const float x0 = r.x + r.width * k * e;
  const float top = r.y + 0.3f * r.height;
  const float height = 0.6f * r.height;

  m_aButtons[kLeaderboard].m_Rect = Rect{x0 - (1.0f - t) * cw, top, cw, height};
  const Rect right{(r.x + r.width) - (t * cw + x0), top, cw, height};
  m_aCells[kRightColumn] = right;
  m_aCells[kLoadoutBlock] = Rect{right.x, right.y, right.width, 0.7f * right.height};
  const Rect playRow{right.x, right.y + 0.7f * right.height, right.width, (1.0f - 0.7f) * right.height};
  LayoutLoadoutBlock(m_aCells[kLoadoutBlock]);
  m_aButtons[kPrimary].m_Rect = m_aCells[kPrimaryCell];
  m_aButtons[kSecondary].m_Rect = m_aCells[kSecondaryCell];
  m_aButtons[kArmour].m_Rect = m_aCells[kArmourCell];

  m_aCells[kHeaderBand] = Rect{r.x, r.y, r.width, top};
  const Rect play{playRow.x, playRow.y + U(8.0f), playRow.width, playRow.height - U(8.0f)};
  m_aCells[kPlayBlock] = play;

  const float innerW = std::max(0.0f, play.width - 2.0f * U(20.0f));
  const float innerH = std::max(0.0f, play.height - U(60.0f) - 2.0f * U(20.0f));
  const float cellY = play.y + U(46.0f) + U(20.0f);
  const Rect levelCell{play.x + U(20.0f), cellY, innerW * 0.7f, innerH};
  const Rect playCell{play.x + U(20.0f) + innerW * 0.7f, cellY, innerW * (1.0f - 0.7f), innerH};
  Rect level = Inset(levelCell, U(22.0f), U(10.0f));
  level.width = std::max(0.0f, level.width - U(14.0f));
  m_aButtons[kLevel].m_Rect = level;
  Rect go = Inset(playCell, U(18.0f), U(10.0f));
  go.x -= U(8.0f);
  m_aButtons[kPlay].m_Rect = go;

  for (u32 i = 0; i < kButtonCount; ++i) m_aButtons[i].m_sCommand = kCommands[i];
  const vost::Vec2 size = UIScale::Vec2(vost::Vec2{150.0f, 150.0f});
  m_aButtons[kOptions].m_Rect = Rect{r.x + r.width - size.x, r.y, size.x, size.y};

  m_pSelected = &m_aButtons[kPlay];
  m_bLayoutNeeded = false;
  m_aButtons[kLevel].m_uFlags |= kVisited;
}

void UIMainMenu::LayoutLoadoutBlock(const Rect& L) {
  const float innerW = std::max(0.0f, L.width - 2.0f * U(30.0f));
  const float innerH = std::max(0.0f, L.height - 2.0f * U(60.0f));
  const float y = L.y + U(60.0f) - U(30.0f);
  const Rect leftHalf{L.x + U(30.0f), y, innerW * 0.5f, innerH};
  const Rect rightHalf{L.x + U(30.0f) + innerW * 0.5f, y, innerW * (1.0f - 0.5f), innerH};
  m_aCells[kArmourCell] = Inset(rightHalf, U(20.0f), U(20.0f));

  const Rect left = Inset(leftHalf, U(20.0f), U(20.0f));
  const float hh = std::max(0.0f, left.height - 2.0f * U(20.0f)) * 0.5f;
  m_aCells[kPrimaryCell] = Rect{left.x, left.y, left.width, hh - U(20.0f)};
  m_aCells[kSecondaryCell] = Rect{left.x, left.y + hh + U(20.0f), left.width, hh - U(20.0f)};
  m_aCells[kCreditsStrip] = Rect{L.x, L.y + L.height - U(70.0f), L.width, U(70.0f)};
}

// --- Update and drawing ----------------------------------------------------------------------

void UIMainMenu::Update(SUIUpdateContext& context) {
  if (m_fFade < 1.0f) m_bLayoutNeeded = true;
  const float step = context.m_fDt * kFadeRate;
  if (m_bShown) {
    m_fFade = std::min(m_fFade + step, 1.0f);
  } else {
    m_fFade -= step;
    if (m_fFade <= 0.0f) {
      m_fFade = 0.0f;
      return;
    }
  }
  for (UIMenuButton& button : m_aButtons) button.m_bSelected = &button == m_pSelected;
  m_popups.Update(context);
  for (UIMenuButton& button : m_aButtons) button.Update(context);
}

void UIMainMenu::Draw(SUIDrawContext& context) {
  if (m_fFade <= 0.0f || !context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  if (m_bLayoutNeeded) Layout(draw.m_rcView, draw.IsWideScreen());
  context.m_fAlpha = m_fFade;
  m_popups.Draw(context);
}

// --- Input -----------------------------------------------------------------------------------

void UIMainMenu::Activate(UIMenuButton& button, SUIInputContext& context) {
  button.m_uFlags |= kVisited;
  // Copied: the command may reach this page (a reset, a layout).
  const String command = button.m_sCommand;
  // The play button always starts the selected floor, never a pending
  // challenge.
  if (command == "fe_startstage") SetChallengeGame(false);
  if (CEngineGameApp* app = CEngineGameApp::Get()) app->ExecuteCommandLine(command);
  Play(context, "MENU_action");
}

bool UIMainMenu::TapButton(UIMenuButton& button, SUIInputContext& context) {
  if (!button.HitTest(context)) return false;
  if (button.m_bActivated && !button.m_sCommand.IsEmpty()) Activate(button, context);
  return true;
}

bool UIMainMenu::OnTap(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_popups.OnTouch(context)) return true;
  for (const u32 i : {kPrimary, kSecondary, kArmour, kLeaderboard, kLevel, kPlay, kOptions}) {
    if (TapButton(m_aButtons[i], context)) break;
  }
  return true;
}

i32 UIMainMenu::CursorMove(i32 from, u32 action) {
  if (from < 0 || from >= static_cast<i32>(kButtonCount)) return from;
  u32 column = 0;
  switch (action) {
    case kActionUp:
      column = 0;
      break;
    case kActionDown:
      column = 1;
      break;
    case kActionLeft:
      column = 2;
      break;
    case kActionRight:
      column = 3;
      break;
    default:
      return from;
  }
  const i32 to = kMoves[from][column];
  return to == kNone ? from : to;
}

bool UIMainMenu::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  if (m_popups.OnAction(event, context)) return true;
  if (!input) return false;
  for (const u32 action : {kActionUp, kActionDown, kActionLeft, kActionRight}) {
    if (!input->IsKeyBoundToAction(action, event)) continue;
    const i32 from = GetSelected();
    const i32 to = CursorMove(from, action);
    if (to != from) {
      SetSelected(to);
      Play(context, "MENU_navigate");
    }
    return action == kActionUp || action == kActionDown;
  }
  if (input->IsKeyBoundToAction(kActionConfirm, event)) {
    if (m_pSelected && !m_pSelected->m_sCommand.IsEmpty()) Activate(*m_pSelected, context);
    return true;
  }
  if (input->IsKeyBoundToAction(kActionBack, event)) {
    OnBack(context);
    return true;
  }
  return false;
}

bool UIMainMenu::OnBack(SUIInputContext& context) {
  (void)context;
  return m_bShown;
}

void UIMainMenu::Reset(const Event_PlatformD* event) {
  (void)event;
  m_bLayoutNeeded = true;
}

}  // namespace vost
