#include "hud/TutorialArrow.h"

#include <cmath>

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/UIAtlas.h"

namespace vost {

namespace {

/// Below this squared length there is no direction to draw.
constexpr float kMinLengthSq = 0.1f;
/// The body stops this far (times the UI scale) short of the head's centre.
constexpr float kHeadLength = 16.0f;
/// The images point up the screen: flipped they point along +y, where the
/// drawer's angle 0 points.
constexpr u32 kHeadFlags = kTileRotated | kTileMirrorY;
constexpr u32 kBodyFlags = kTileMirrorY;

}  // namespace

Vec2 DrawTutorialArrow(CDraw2D& draw, const Vec2& from, const Vec2& to, bool textOnLeft) {
  const Vec2 d = to - from;
  const float lengthSq = Dot(d, d);
  if (lengthSq < kMinLengthSq) return to;
  const float scale = UIScale::Get();
  CPlateTile* head = UIAtlas_GetTile(EUIImage::ARROW_HEAD);
  CPlateTile* body = UIAtlas_GetTile(EUIImage::ARROW_BODY);

  draw.m_fAngle = std::atan2(-d.x, d.y);
  draw.m_iAlign = kAlignCentre;
  if (head) draw.DrawTile(to, head, kHeadFlags, 0);

  const Vec2 tip = to - d * (kHeadLength * scale / std::sqrt(lengthSq));
  draw.m_iAlign = 0;
  if (body) draw.DrawTileLineAB(from, tip, body, kBodyFlags, draw.GetTileSize(body).x);

  const Vec2 size = draw.GetTileSize(head);
  const float side = textOnLeft ? 1.0f : -1.0f;
  return Vec2{to.x - side * 0.5f * size.x, to.y - 0.5f * size.y};
}

}  // namespace vost
