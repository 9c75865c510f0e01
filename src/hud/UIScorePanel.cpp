/*
 * Draws the stage score beside its label on a scaled tile, laying everything out anew on each call
 * from the tile's size and the screen's left edge. The label goes first because the number's place
 * depends on how wide the label came out. The caller gets back the point where the next widget can
 * be stacked.
 */
#include "hud/UIScorePanel.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "floors/StageStats.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "hud/UIHudWidget.h"

namespace vost {

namespace {

constexpr i32 kFontLabel = 1;
constexpr i32 kFontScore = 9;
/// The plate's share of the image's size.
constexpr float kPlateScale = 0.75f;
constexpr u32 kPlateFlags = 1;

}  // namespace

void UIScorePanel::Draw(UIScorePanel&, SUIDrawContext& context, Vec2& below) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const float alpha = context.m_fAlpha;
  const float sx = static_cast<float>(draw.m_rcScreen.x);
  CPlateTile* plate = UIAtlas_GetTile(EUIImage::BUTTON_BASE);
  const Vec2 size = draw.GetTileSize(plate) * kPlateScale;
  const float top = UIScale::Float(40.0f);
  draw.m_iAlign = 0;
  draw.m_uColor0 = UIHudWidget::PackBlack(alpha);
  draw.CDrawBase::DrawTile(Rect{sx, top, size.x, size.y}, plate, kPlateFlags, 0);

  const float x = sx + UIScale::Float(30.0f);
  // Without a setup there is no palette, so the label falls back to white.
  const Color4 green = context.m_pSetup ? context.m_pSetup->RGB_LIGHTGREEN : Color4{1, 1, 1, 1};
  draw.m_uColor0 = PackColor(green, alpha);
  draw.SetFont(kFontLabel);
  draw.m_iAlign = kAlignBottom;
  CLocString label("ui_hud_score");
  // Write's result is kept as the label's width and pushes the number right, so a longer
  // translation does not run into it.
  const float width =
      draw.GetTextBuilder().Start(label.c_str()).Write(x + UIScale::Float(30.0f), top + UIScale::Float(42.0f), 0);

  draw.SetFont(kFontScore);
  draw.m_iAlign = kAlignCentreY;
  draw.GetTextBuilder()
      .Start()
      .AppendNumber(CStageStats::GetCounter(), 0, false)
      .Write(2.0f * x + UIScale::Float(40.0f) + width, top + size.y / 2.0f, 0);
  // The point keeps the S(30) indent from the plate's left edge and leaves a gap of S(6) under it.
  below = Vec2{x, top + size.y + UIScale::Float(6.0f)};
}

void UIScorePanel::Update(UIScorePanel&, SUIUpdateContext&) {}

}  // namespace vost
