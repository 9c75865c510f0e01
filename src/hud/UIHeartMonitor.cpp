/*
 * Draws the beating heart with the health bar beside it, and times the beats. Draw turns the
 * health ratio into the beat interval; Update counts that interval down, restarts the pulse and
 * plays the sound. The pulse set by Update in turn picks the heart image in the next Draw. Both
 * call ReadRanges first, so either may come first.
 */
#include "hud/UIHeartMonitor.h"

#include "app/DBLookup.h"
#include "database/DBNode.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/UIAtlas.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "hud/UIHudWidget.h"
#include "sound/UISoundBank.h"

#include <algorithm>

namespace vost {

namespace {

/// Single-precision thresholds of the heart's images.
constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;
/// A volume range this narrow or less plays at full volume.
constexpr float kNarrowRange = 0.0001f;
constexpr float kBarWidth = 500.0f;
constexpr const char* kBeatSound = "HEART_beat";

}  // namespace

// Without services it returns before setting the flag, so a later call tries again. The flag is
// set before the lookup, so a missing node is not searched for again and the defaults stay.
void UIHeartMonitor::ReadRanges(UIHeartMonitor& monitor, const SUIContext& context) {
  if (monitor.m_bRead || !context.m_pServices) return;
  monitor.m_bRead = true;
  const CDBNodePtr node = GetDBNode(context.m_pServices->GetEngineApp(), kPath);
  if (node.IsNull()) return;
  monitor.m_vRateRange = node->GetVec2("heartrate_range", monitor.m_vRateRange);
  monitor.m_vVolumeRange = node->GetVec2("heartrate_volume", monitor.m_vVolumeRange);
}

// A beat sets the pulse to 1 and it falls to 0, so the images run STATE_1, STATE_2 (at 0.5, say),
// STATE_3 (at 0.2) and back to STATE_1 at rest.
CPlateTile* UIHeartMonitor::GetHeartTile(float pulse) {
  if (pulse > 0.0f && pulse <= kThird) return Image(EUIImage::HEART_STATE_3);
  if (pulse > kThird && pulse <= kTwoThirds) return Image(EUIImage::HEART_STATE_2);
  return Image(EUIImage::HEART_STATE_1);
}

// Silent at zero health and from range.x up. With (0.75, 0.15), health 0.45 gives 1 - 0.3 / 0.6 =
// 0.5.
float UIHeartMonitor::GetBeatVolume(float ratio, const Vec2& range) {
  if (ratio <= 0.0f || ratio >= range.x) return 0.0f;
  const float span = range.x - range.y;
  if (span <= kNarrowRange) return 1.0f;
  return std::clamp(1.0f - (ratio - range.y) / span, 0.0f, 1.0f);
}

void UIHeartMonitor::Draw(UIHeartMonitor& monitor, SUIDrawContext& context, const Vec2& at) {
  if (!context.m_pDraw) return;
  ReadRanges(monitor, context);
  CDraw2D& draw = *context.m_pDraw;
  const float ratio = UIHudWidget::GetHealthRatio(context.m_pWorld);
  CPlateTile* heart = GetHeartTile(monitor.m_fPulse);
  const float rate = monitor.m_vRateRange.x + (monitor.m_vRateRange.y - monitor.m_vRateRange.x) * ratio;
  // At the default range half health gives 120 beats a minute and an interval of 0.5 s. A rate of
  // 1 or less keeps the former interval, which also avoids dividing by zero.
  if (rate > 1.0f) monitor.m_fBeatInterval = 60.0f / rate;

  // The bar is measured at the scale it is drawn at.
  draw.m_fUniformScale = UIScale::Get();
  CPlateTile* start = Image(EUIImage::HEALTHBAR_STARTPART);
  CPlateTile* mid = Image(EUIImage::HEALTHBAR_MID);
  CPlateTile* end = Image(EUIImage::HEALTHBAR_END);
  const Vec2 bar = draw.GetThreePartSize(UIScale::Float(kBarWidth), start, mid, end, kTileScaled);

  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(context.m_fAlpha);
  Vec2 p = at;
  p.x += draw.DrawTile(p, heart, 0, 0);

  const float left = p.x + UIScale::Float(-4.0f);
  draw.DrawBarUIScaled(Vec2{left, p.y + UIScale::Float(7.0f)}, Image(EUIImage::HEALTHBAR_STARTFRAME),
                       Image(EUIImage::HEALTHBAR_MIDFRAME), Image(EUIImage::HEALTHBAR_ENDFRAME), 0, 0, 0,
                       bar.x + UIScale::Float(2.0f));
  const float top = p.y + UIScale::Float(10.0f);
  const float fill = ratio * bar.x;
  // The bar is drawn at full width and cut by the clip, so its parts keep their shape: a 400 wide
  // bar at ratio 0.25 shows its first 100. The clip must be reset before the glow, which reaches
  // beyond the fill.
  draw.SetClipRect(Rect{left, top, fill, 100.0f});
  draw.DrawFrameUIScaled(Vec2{left, top}, start, mid, end, 0, 0, 0, bar.x);
  draw.ResetClipRect();

  // An almost empty bar gets no glow, whose margins would otherwise still be drawn around nothing.
  if (fill <= 1.0f) return;
  const float bounce = context.m_pSetup ? context.m_pSetup->m_fAbsSine : 0.0f;
  draw.m_iAlign = 0;
  draw.m_uColor0 = MakeDrawColor(context.m_fAlpha * bounce, 1.0f, 0.0f, 0.0f);
  const float glow = UIScale::Float(40.0f);
  const float rise = UIScale::Float(20.0f);
  draw.DrawThreePartBar(Rect{left - glow, top - rise, fill + 2.0f * glow, bar.y + 2.0f * rise});
}

void UIHeartMonitor::Update(UIHeartMonitor& monitor, SUIUpdateContext& context) {
  ReadRanges(monitor, context);
  // Returning before the countdown freezes the pulse too, so the heart image holds during a pause.
  if (UIHudWidget::IsWorldPaused(context.m_pWorld)) return;
  const float dt = context.m_fDt;
  monitor.m_fCountdown -= dt;
  monitor.m_fPulse = std::clamp(monitor.m_fPulse - dt * monitor.m_fDecay, 0.0f, 1.0f);
  // While the stage is complete the pulse still fades and the countdown runs below zero, so a beat
  // falls due at once when the flag clears.
  if (monitor.m_fCountdown > 0.0f || context.m_uStageComplete) return;
  monitor.m_fPulse = 1.0f;
  // Set anew, not added to, so a long frame yields one beat and no burst to catch up.
  monitor.m_fCountdown = monitor.m_fBeatInterval;
  // Without a local player the heart still flashes but makes no sound.
  if (!UIHudWidget::GetLocalPlayer(context.m_pWorld)) return;
  const float volume = GetBeatVolume(UIHudWidget::GetHealthRatio(context.m_pWorld), monitor.m_vVolumeRange);
  if (volume <= 0.0f) return;
  if (CUISoundBank* sounds = context.m_pServices ? context.m_pServices->GetUISoundEvents() : nullptr)
    sounds->Play(kBeatSound, volume);
}

}  // namespace vost
