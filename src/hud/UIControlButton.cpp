/*
 * Draws press-reactive HUD buttons in two layers, frame then icon, through one shared routine; the
 * reset-camera and pause variants only pick the icon and, for pause, supply the rectangle and
 * press value.
 */
#include "hud/UIControlButton.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/UIAtlas.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UISetup.h"
#include "hud/UIHudLayout.h"

#include <algorithm>

namespace vost {

void UIControlButton::Draw(SUIDrawContext& context, const UIControlButton& button, CPlateTile* icon) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect& r = button.m_Rect;
  const float inset = UIScale::Float(30.0f);
  const float grow = button.m_fPress * UIScale::Float(10.0f);
  // The floor at zero comes before the press growth, so a rectangle narrower than both insets adds
  // no negative size. With a UI scale of 1, width 200 at half press gives 140 + 10 = 150.
  const float w = std::max(r.width - 2.0f * inset, 0.0f) + 2.0f * grow;
  const float h = std::max(r.height - 2.0f * inset, 0.0f) + 2.0f * grow;
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(std::clamp(context.m_fAlpha * 0.5f, 0.0f, 1.0f));
  UIDraw::DrawAnchored(draw, Rect{r.x + inset - grow, r.y + inset - grow, w, h});

  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(context.m_fAlpha);
  // A negative press leaves the icon at its normal size; full press gives 1.1.
  const float scale = 1.0f + std::clamp(button.m_fPress * 0.1f, 0.0f, 1.0f);
  draw.DrawTileScaled(scale, Vec2{r.x + r.width / 2.0f, r.y + r.height / 2.0f}, icon, 0, 0);
}

void UIControlButton::DrawResetCamera(SUIDrawContext& context, const UIControlButton& button) {
  Draw(context, button, UIAtlas_GetTile(EUIImage::ICON_RESETCAMERA));
}

void UIPauseButton::Draw(UIPauseButton& button, SUIDrawContext& context) {
  // Must be placed first: the temporary button below copies this rectangle.
  button.m_Rect = UIHudLayout::GetPauseButtonRect(context);
  UIControlButton::Draw(context, UIControlButton{button.m_Rect, button.m_fHighlight},
                        UIAtlas_GetTile(EUIImage::ICON_HUDPAUSE));
}

}  // namespace vost
