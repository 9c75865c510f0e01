#include "frontend/UIMinimap.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "frontend/UIContext.h"

#include <algorithm>

namespace vost {

void UIMinimap::DrawCountLabel(SUIDrawContext& context, const Rect& rect, i32 count) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  CPlateTile* icon = UIAtlas_GetTile(EUIImage::ICON_LEVEL);
  const float gap = UIScale::Float(kCountGap);
  const float iconWidth = draw.GetTileSize(icon).x;
  draw.SetFont(kCountFont);
  CTextBuilder& text = draw.GetTextBuilder().Start().AppendInt(count, false);
  const float room = std::max(0.0f, rect.width - (gap + iconWidth));
  const float textWidth = std::min(text.Measure(), room);
  const float x = rect.x + 0.5f * rect.width - 0.5f * (iconWidth + gap + textWidth);
  const float y = rect.y + 0.5f * rect.height;
  draw.m_iAlign = kAlignCentreY;
  const float drawn = draw.DrawTile(Vec2{x, y}, icon, 0, 0);
  text.WriteFitted(x + drawn + gap, y, room, 0);
}

}  // namespace vost
