/*
 * Draws an animation as stacked rows of curves. The animation splits its rectangle by channel
 * count and gives each channel one row, the frame to show and the last frame as sample count. The
 * channel samples itself through Evaluate and paints in layers: background, graphs, key markers,
 * cursor, then text. Colour and alignment are fields of the shared drawer, so each step sets what
 * it needs before it draws.
 */
#include "draw2d/AnimCurveView.h"

#include "draw2d/AnimManager.h"
#include "draw2d/DBAnimation.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawBase.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/UIAtlas.h"

namespace vost {

namespace {

constexpr u32 kGraphColors[3] = {0xff0000ffu, 0xffff0000u, 0xff00ffffu};
constexpr u32 kKeyMarkerColor = 0xff007fffu;

/// `color` with its alpha byte halved.
u32 HalfAlpha(u32 color) {
  // An alpha of 255 gives 127.5, which the cast cuts to 127: 0xff800080 becomes 0x7f800080.
  const float alpha = static_cast<float>(color >> 24) / 255.0f * 0.5f * 255.0f;
  return (static_cast<u32>(alpha) << 24) | (color & 0x00ffffffu);
}

}  // namespace

TArray<Rect> SplitRectRows(const Rect& rect, i32 n) {
  TArray<Rect> rows;
  // Returning here also keeps the division below away from zero.
  if (n < 1) return rows;
  Rect row{rect.x, rect.y, rect.width, rect.height / static_cast<float>(n)};
  for (i32 i = 0; i < n; ++i) {
    rows.Append(row);
    // A height of 90 split in three gives rows at y, y + 30 and y + 60.
    row.y += row.height;
  }
  return rows;
}

void AnimDrawChannelGraphs(CDrawBase& draw, const Rect& rect, const TArray<Vec3>& samples, i32 components) {
  // DrawLineGraph takes one series of floats, so the vectors are split by component first; all
  // three series are filled even if fewer are drawn.
  TArray<float> values[3];
  for (const Vec3& s : samples) {
    values[0].Append(s.x);
    values[1].Append(s.y);
    values[2].Append(s.z);
  }
  // Capped because the colours and the series have three entries each.
  const i32 count = components < 3 ? components : 3;
  for (i32 c = 0; c < count; ++c) {
    draw.m_uColor0 = kGraphColors[c];
    draw.DrawLineGraph(rect, values[c], UIScale::Float(2.0f));
  }
}

void CDB_animation::DebugDraw(CDrawBase& draw, const Rect& rect, i32 frame) {
  const TArray<CDB_animchannel*> channels = GetChannels();
  const TArray<Rect> rows = SplitRectRows(rect, static_cast<i32>(channels.GetCount()));

  draw.m_iAlign = kAlignCentreX | kAlignBottom;
  draw.SetDefaultFont();
  draw.m_uColor0 = 0xffffffffu;
  draw.DrawTextf(Vec2{rect.x + rect.width * 0.5f, rect.y}, "%s", GetName().GetCStr());

  const i32 last = GetLastFrame();
  // A frame past the end shows as the last one, which puts the cursor on the right edge.
  const i32 shown = frame < last ? frame : last;
  for (u32 i = 0; i < channels.GetCount() && i < rows.GetCount(); ++i)
    channels[i]->DebugDraw(draw, rows[i], shown, last);
}

void CDB_animchannel::DebugDraw(CDrawBase& draw, const Rect& rect, i32 frame, i32 n) {
  // A negative count samples nothing either; only 0 is named, but both
  // would divide the row by nothing.
  if (n <= 0) return;
  const CAnimManager* manager = CAnimManager::GetCurrent();
  // The row's colour and label come from the manager's tables, so without one nothing is drawn,
  // although Evaluate could still answer.
  if (!manager) return;
  const SAnimChannelDesc& kind = manager->FindChannelKind(m_sChannel);

  draw.m_iAlign = 0;
  draw.m_uColor0 = HalfAlpha(kind.m_uColor);
  draw.DrawRect(rect, 0, 0);
  draw.m_uColor0 = 0xff000000u;
  draw.DrawRectOutline(rect, kSidesAll, UIScale::Float(2.0f));

  TArray<Vec3> samples;
  samples.Reserve(static_cast<u32>(n));
  // Evaluate returns converted values, so the graphs show drawer units, not the raw numbers of the
  // keys.
  for (i32 t = 0; t < n; ++t) samples.Append(Evaluate(t));
  draw.m_uColor0 = 0xff0000ffu;
  const u32 id = GetChannelId();
  const bool pair = id == CAnimManager::kChannelScale || id == CAnimManager::kChannelPosition;
  // Scale and position use x and y; for the other kinds only x carries a value, as in
  // CDB_animation::Apply.
  AnimDrawChannelGraphs(draw, rect, samples, pair ? 2 : 1);

  const float fn = static_cast<float>(n);
  CPlateTile* marker = UIAtlas_GetTile(EUIImage::MM_HERO);
  for (const SAnimKey& key : GetKeys()) {
    draw.m_uColor0 = kKeyMarkerColor;
    draw.m_iAlign = kAlignCentre;
    // With n = 40, a key at frame 10 in a row 200 wide sits 50 from the left edge.
    const Vec2 at{rect.x + (static_cast<float>(key.m_iFrame) / fn) * rect.width, rect.y + rect.height * 0.5f};
    draw.DrawTileScaled(0.5f, at, marker, kTileTurnMinus, 0);
  }

  const float cursor = UIScale::Float(4.0f);
  draw.m_iAlign = 0;
  // Shifted left by half its width so that the bar's middle marks the frame.
  draw.DrawRect(
      Rect{rect.x + rect.width * (static_cast<float>(frame) / fn) - cursor * 0.5f, rect.y, cursor, rect.height}, 0, 0);

  draw.m_iAlign = kAlignCentreY;
  draw.SetDefaultFont();
  draw.m_uColor0 = 0xffffffffu;
  draw.DrawTextf(Vec2{rect.x + UIScale::Float(4.0f), rect.y + rect.height * 0.5f}, "%s", kind.m_sName.GetCStr());

  draw.m_iAlign = kAlignRight | kAlignCentreY;
  CTextBuilder& text = draw.GetTextBuilder();
  // Evaluated anew instead of read from the samples: `frame` may equal n, one past the last
  // sample.
  text.Start(static_cast<const char16_t*>(nullptr)).AppendVec(Evaluate(frame), 2);
  text.Write(rect.x + rect.width - UIScale::Float(4.0f), rect.y + rect.height * 0.5f, 0);
}

}  // namespace vost
