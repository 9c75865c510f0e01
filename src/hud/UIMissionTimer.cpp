#include "hud/UIMissionTimer.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"

#include <algorithm>

namespace vost {

namespace {

constexpr i32 kFontCaption = 2;
constexpr i32 kFontValue = 11;
/// The countdown blinks red below this many seconds.
constexpr float kWarning = 3.0f;
/// An expired countdown is shown as 0 until it passes this.
constexpr float kGone = -1.0f;
/// The par dots' distance from the column's centre line.
constexpr float kDotOffset = 11.0f;

/// Draws with the page's palette and opacity; the cursor runs down the
/// column.
class CColumn {
 public:
  CColumn(SUIDrawContext& context, CDraw2D& draw)
      : m_Draw(draw),
        m_fAlpha(context.m_fAlpha),
        m_pSetup(context.m_pSetup),
        m_vAt{static_cast<float>(draw.m_rcScreen.x) + static_cast<float>(draw.m_rcScreen.w) / 2.0f,
              static_cast<float>(draw.m_rcScreen.y) + 10.0f} {}

  u32 Colour(Color4 UISetup::*entry, float alpha) const {
    return PackColor(m_pSetup ? m_pSetup->*entry : Color4{1, 1, 1, 1}, alpha);
  }
  /// "LIGHTBLOB" at `scale` of its pixel size at `at`.
  void Blob(const Vec2& at, float scale, u32 colour) {
    CPlateTile* blob = UIAtlas_GetTile(EUIImage::LIGHTBLOB);
    m_Draw.m_iAlign = kAlignCentre;
    m_Draw.m_uColor0 = colour;
    m_Draw.m_fUniformScale = scale;
    m_Draw.DrawTileScaledAt(at, blob, kTileScaled, 0);
    if (blob) m_fBottom = std::max(m_fBottom, at.y + 0.5f * scale * static_cast<float>(blob->GetHeight()));
  }
  /// The lowest point drawn so far: the cursor, or a backdrop or par dot
  /// reaching below it.
  float Bottom() const { return std::max(m_fBottom, m_vAt.y); }
  void Backdrop(float scale) {
    Blob(Vec2{m_vAt.x, m_vAt.y + 30.0f}, scale, Colour(&UISetup::RGB_BOXBLUEDARK, m_fAlpha));
  }
  /// Font `font` in `colour`, centred on the cursor.
  CTextBuilder& Text(i32 font, u32 colour) {
    m_Draw.SetFont(font);
    m_Draw.m_iAlign = kAlignCentre;
    m_Draw.m_uColor0 = colour;
    return m_Draw.GetTextBuilder().Start();
  }
  /// A non-empty label, then the cursor past it.
  void Label(const String& label) {
    if (label.IsEmpty()) return;
    Text(kFontCaption, Colour(&UISetup::RGB_NORMAL, m_fAlpha)).Append(label.GetCStr()).Write(m_vAt.x, m_vAt.y, 0);
    m_vAt.y += 20.0f;
  }
  void Clock(float seconds) {
    Text(kFontValue, Colour(&UISetup::RGB_NORMAL, m_fAlpha)).AppendTime(seconds, false).Write(m_vAt.x, m_vAt.y, 0);
  }

  CDraw2D& m_Draw;
  float m_fAlpha;
  const UISetup* m_pSetup;
  Vec2 m_vAt;
  float m_fBottom = 0.0f;
};

void DrawObjectiveClock(CColumn& column, const CObjectiveList& list) {
  const float elapsed = list.GetElapsedTime();
  column.Backdrop(0.75f);
  column.m_vAt.y += 20.0f;
  CLocString caption("ui_hud_mission_time");
  column.Text(kFontCaption, column.Colour(&UISetup::RGB_NORMAL, column.m_fAlpha))
      .Start(caption.c_str())
      .Write(column.m_vAt.x, column.m_vAt.y, 0);
  column.m_vAt.y += 20.0f;
  column.Clock(elapsed);
  column.m_vAt.y += 24.0f;
  // The left dot is the harder par.
  const float pars[2] = {list.m_fParTime1, list.m_fParTime0};
  const float offsets[2] = {-kDotOffset, kDotOffset};
  for (int i = 0; i < 2; ++i) {
    const Vec2 at{column.m_vAt.x + offsets[i], column.m_vAt.y};
    column.Blob(at, 0.5f, column.Colour(&UISetup::RGB_BOXBLUEFILL, 0.5f * column.m_fAlpha));
    if (elapsed < pars[i]) column.Blob(at, 0.5f, column.Colour(&UISetup::RGB_NORMAL, column.m_fAlpha));
  }
}

void DrawCountdown(CColumn& column, const UIMissionTimer& countdown, const UISetup* setup) {
  const float remaining = countdown.m_fRemaining;
  column.Backdrop(0.5f);
  column.m_vAt.y += 20.0f;
  column.Label(countdown.m_sLabel);
  const float bounce = setup ? setup->m_fAbsSine : 0.0f;
  const u32 colour = remaining < kWarning ? column.Colour(&UISetup::RGB_RED, column.m_fAlpha * (0.5f + 0.5f * bounce))
                                          : column.Colour(&UISetup::RGB_NORMAL, column.m_fAlpha);
  column.Text(kFontValue, colour);
  // A number, not a text: rounded to whole seconds by the format.
  column.m_Draw.DrawTextf(column.m_vAt.x, column.m_vAt.y, u"%.0f", static_cast<double>(std::max(remaining, 0.0f)));
  column.m_vAt.y += 28.0f;
}

void DrawStopwatch(CColumn& column, const UIStopwatch& stopwatch) {
  column.Backdrop(0.5f);
  column.m_vAt.y += 20.0f;
  column.Label(stopwatch.m_sLabel);
  column.Clock(stopwatch.m_fElapsed);
  column.m_vAt.y += 28.0f;
}

}  // namespace

float UIMissionTimer::Draw(UIMissionTimer& countdown, const UIStopwatch& stopwatch, SUIDrawContext& context) {
  if (!context.m_pDraw) return 0.0f;
  CColumn column(context, *context.m_pDraw);
  const float top = column.m_vAt.y;
  const CGameWorld* world = context.m_pWorld;
  if (world && world->GetObjectiveList().IsTimed()) DrawObjectiveClock(column, world->GetObjectiveList());
  if (countdown.m_uActive && countdown.m_fRemaining > kGone) {
    DrawCountdown(column, countdown, context.m_pSetup);
  } else {
    countdown.m_uActive = 0;
  }
  if (stopwatch.m_uRunning && stopwatch.m_fElapsed >= 0.0f) DrawStopwatch(column, stopwatch);
  return column.m_vAt.y > top ? column.Bottom() : 0.0f;
}

}  // namespace vost
