/*
 * A dialog box driven by two fields: the visible flag is the target, and the fade trails it in
 * Update. Tap and OnAction only clear the flag, and Draw looks only at the fade, so a dismissed
 * box stays on screen while it fades out. During that time both input methods already answer
 * false.
 */
#include "hud/UIMessageBox.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIEffect.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"

#include <algorithm>

namespace vost {

namespace {

constexpr i32 kFont = 6;
constexpr float kFadeRate = 4.0f;
/// A fade at or below this is not drawn.
constexpr float kHidden = 0.0001f;
constexpr u32 kActionConfirm = 1;

}  // namespace

void UIMessageBox::Draw(UIMessageBox& box, SUIDrawContext& context) {
  const float f = box.m_fFade;
  if (f <= kHidden || !context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const SDrawIntRect& screen = draw.m_rcScreen;
  // Squaring the fade delays the opening: at a fade of 0.5 the curve is read at 0.25. The size
  // starts from a twentieth of the full box, and the max calls below keep it from going negative
  // should the curve dip under 0.
  const float k = 0.05f + 0.95f * CUIEffect_Slam().Curve(Clamp01(f * f));
  const float w = std::max(UIScale::Float(900.0f) * k, 0.0f);
  const float h = std::max(UIScale::Float(500.0f) * k, 0.0f);
  const float cx = static_cast<float>(screen.x) + static_cast<float>(screen.w) / 2.0f;
  const float cy = static_cast<float>(screen.y) + 0.35f * static_cast<float>(screen.h);
  const Rect r{cx - w / 2.0f, cy - h / 2.0f, w, h};
  const float header = 0.15f * h;
  draw.DrawDialogBox(r, header, f);

  // The title, body and prompt stay invisible for the first half of the fade, while the box is
  // still small; at 0.75 they are half opaque.
  const float u = Clamp01(2.0f * (f - 0.5f));
  draw.SetFont(kFont);
  draw.m_uColor0 = PackWhite(u);
  draw.m_iAlign = kAlignCentreY;
  draw.GetTextBuilder().Start(box.m_Title.c_str()).Write(r.x + UIScale::Float(30.0f), r.y + header / 2.0f, 0);
  draw.m_iAlign = 0;
  const float portrait = draw.GetTileSize(UIAtlas_GetTile(EUIImage::CHAR_MYSTERYMAN)).x;
  const float margin = UIScale::Float(10.0f);
  draw.GetTextBuilder()
      .Start(box.m_Body.c_str())
      .WriteWrapped(r.x + margin, r.y + header + margin, r.width - portrait - 2.0f * margin, 0);
  const float strip = UIScale::Float(60.0f);
  UIDraw::TapToContinue(context, Rect{r.x, r.y + r.height - strip, r.width, strip}, u);
}

void UIMessageBox::Update(UIMessageBox& box, SUIUpdateContext& context) {
  const float step = kFadeRate * context.m_fDt;
  box.m_fFade = Clamp01(box.m_fFade + (box.m_uVisible ? step : -step));
}

bool UIMessageBox::Tap(UIMessageBox& box, SUIInputContext& context) {
  if (!box.m_uVisible) return false;
  // Without a touch, or with the finger still down, the box stays open but the tap is still taken.
  if (context.m_pTouch && !context.m_pTouch->m_bDown) box.m_uVisible = 0;
  return true;
}

bool UIMessageBox::OnAction(UIMessageBox& box, const Event_Key& event, SUIInputContext& context) {
  if (!box.m_uVisible) return false;
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  // Without a setup or an input no key can match, so the action is taken and the box stays.
  if (input && input->IsKeyBoundToAction(kActionConfirm, event)) box.m_uVisible = 0;
  return true;
}

}  // namespace vost
