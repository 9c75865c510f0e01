/*
 * Works out afresh at every call where the HUD's touch areas lie. Each function places its
 * rectangle by fractions of the drawer's screen and by sizes scaled with UIScale. Nothing is
 * stored, so a new screen size or scale shows at the next call.
 */
#include "hud/UIHudLayout.h"

#include "draw2d/Draw2D.h"
#include "frontend/UIContext.h"

namespace vost::UIHudLayout {

namespace {

/// The screen rectangle of the context's drawer.
struct SScreen {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  bool small = false;
};

bool GetScreen(const SUIDrawContext& context, SScreen& screen) {
  const CDraw2D* draw = context.m_pDraw;
  if (!draw) return false;
  screen.x = static_cast<float>(draw->m_rcScreen.x);
  screen.y = static_cast<float>(draw->m_rcScreen.y);
  screen.w = static_cast<float>(draw->m_rcScreen.w);
  screen.h = static_cast<float>(draw->m_rcScreen.h);
  screen.small = draw->IsSmallScreen();
  return true;
}

/// A w x h rectangle at x whose bottom lies S(60) above the screen's.
Rect AboveBottom(const SScreen& s, float x, float w, float h) {
  // On a screen 1080 high at scale 1, a height of 180 gives y = 1080 - (60 + 180) = 840, so the
  // bottom is at 1020.
  return Rect{x, s.y + s.h - (UIScale::Float(60.0f) + h), w, h};
}

}  // namespace

Rect GetPauseButtonRect(const SUIDrawContext& context) {
  SScreen s;
  if (!GetScreen(context, s)) return {};
  const float size = UIScale::Float(180.0f);
  return AboveBottom(s, s.x + 0.25f * s.w, size, size);
}

Rect GetWeaponPanelRect(const SUIDrawContext& context) {
  SScreen s;
  if (!GetScreen(context, s)) return {};
  return AboveBottom(s, s.x + 0.55f * s.w, UIScale::Float(400.0f), UIScale::Float(120.0f));
}

Rect GetWeaponButtonRect(const SUIDrawContext& context) {
  const Rect panel = GetWeaponPanelRect(context);
  // Without a drawer the panel is already empty; returning here also avoids reading the null
  // drawer below.
  if (!context.m_pDraw) return panel;
  const float dx = UIScale::Float(context.m_pDraw->IsWideScreen() ? 120.0f : 100.0f);
  const float dy = UIScale::Float(100.0f);
  // Grown on both sides: at scale 1 the 400 x 120 panel becomes 600 x 320, or 640 x 320 on a wide
  // screen.
  return Rect{panel.x - dx, panel.y - dy, panel.width + 2.0f * dx, panel.height + 2.0f * dy};
}

Rect GetMoveStickRect(const SUIDrawContext& context) {
  SScreen s;
  if (!GetScreen(context, s)) return {};
  const float size = UIScale::Float(s.small ? 220.0f : 180.0f);
  // The fraction places the top edge here, whereas the aim stick's places its centre.
  return Rect{s.x + UIScale::Float(40.0f), s.y + (s.small ? 0.46f : 0.54f) * s.h, size, size};
}

Rect GetAimStickRect(const SUIDrawContext& context) {
  SScreen s;
  if (!GetScreen(context, s)) return {};
  const float size = UIScale::Float(200.0f) + (s.small ? UIScale::Float(20.0f) : 0.0f);
  return Rect{s.x + s.w - (UIScale::Float(40.0f) + size), s.y + (s.small ? 0.45f : 0.55f) * s.h - size / 2.0f, size,
              size};
}

}  // namespace vost::UIHudLayout
