/*
 * Blends linearly from the colour showing when a change is asked for to the new one, and fills the
 * screen with the result.
 */
#include "hud/UIScreenTint.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"

#include <algorithm>

namespace vost {

namespace {

constexpr float kInstant = 0.0001f;

}  // namespace

void UIScreenTint::Set(const Color4& color, float seconds) {
  // Starting from the colour now showing, not from the old target, keeps a fade that interrupts
  // another from jumping.
  m_From = m_Current;
  m_Target = color;
  if (seconds > kInstant) {
    m_fT = 0.0f;
    m_fRate = 1.0f / seconds;
    return;
  }
  m_fT = 1.0f;
  m_fRate = 0.0f;
  m_Current = color;
}

void UIScreenTint::Update(float dt) {
  if (m_fRate <= kInstant) return;
  // Set over 2 s gives a rate of 0.5, so 0.5 s later m_fT is 0.25. The rate stays set after the
  // end; the clamp then holds the colour at the target.
  m_fT = std::clamp(m_fT + m_fRate * dt, 0.0f, 1.0f);
  m_Current = Color4{m_From.a + (m_Target.a - m_From.a) * m_fT, m_From.r + (m_Target.r - m_From.r) * m_fT,
                     m_From.g + (m_Target.g - m_From.g) * m_fT, m_From.b + (m_Target.b - m_From.b) * m_fT};
}

void UIScreenTint::Draw(CDraw2D& draw) const {
  if (m_Current.a <= kInstant) return;
  draw.m_iAlign = 0;
  draw.m_uColor0 = MakeDrawColor(m_Current.a, m_Current.r, m_Current.g, m_Current.b);
  const SDrawIntRect& s = draw.m_rcScreen;
  draw.DrawRect(
      Rect{static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.w), static_cast<float>(s.h)}, 0, 0);
}

}  // namespace vost
