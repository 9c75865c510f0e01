/*
 * Draws the combo specials' button and its radial menu and turns touches or the controller's stick
 * into a chosen special. OnTouch and UpdateGamepad only record an angle and whether there is a
 * direction; the draw of the open menu then finds the slice under that angle and stores it in
 * m_iSelected, which the release passes to Choose. A choice therefore rests on the last open draw,
 * and so do the hit squares a tap is tested against. Update moves the open fraction, which decides
 * between the closed and the open drawing and feeds the layout of both.
 */
#include "hud/UIComboSelector.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/RectMath.h"
#include "frontend/ScreenServices.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/UIHudLayout.h"
#include "input/GameInput.h"
#include "items/ComboState.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"
#include "services/RunObserver.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

/// The quarter turn added to the pointing angle.
constexpr float kQuarter = 1.57075f;
/// UI units: the ring's outset from the button, its depths closed and
/// open, the icons' distance outside the ring, the dead zone and the
/// trigger distance of a finger, the menu's growth and the hit squares.
constexpr float kRingOutset = 20.0f;
constexpr float kDepthClosed = 16.0f;
constexpr float kDepthOpen = 40.0f;
constexpr float kDepthOpenSmall = 60.0f;
constexpr float kLabelOutset = 60.0f;
constexpr float kDeadZone = 10.0f;
// Measured from the button's centre, not its edge. Passing it sets m_bFar, which turns the centre
// icon yellow and makes the release trigger the special as well as select it.
constexpr float kFarDistance = 120.0f;
constexpr float kGrowth = 180.0f;
constexpr float kGrowthSmall = 300.0f;
constexpr float kHitSquare = 100.0f;
constexpr float kDialRadius = 50.0f;
constexpr float kBarInset = 30.0f;
constexpr float kTextMargin = 20.0f;
constexpr float kTextRise = 150.0f;
constexpr float kDescDrop = 50.0f;
/// The controller's stick counts beyond this squared length.
constexpr float kStickDeadZoneSq = 0.2f;
/// A controller press this long (seconds, exclusive) triggers the current
/// special.
constexpr float kQuickMin = 0.01f;
// At kOpenRate a closed menu is half open after 0.125 s and fully open after 0.25 s, so a press
// can pass the half-way point and still count as quick.
constexpr float kQuickMax = 0.25f;
constexpr u32 kRightStick = 1;
constexpr u32 kRingTurned = kTileRotated;
// The gradient flag goes with the drawer's second colour: DrawFill sets both m_uColor0 and
// m_uColor1 before using it.
constexpr u32 kRingRamped = kTileRotated | kTileGradientV;
constexpr i32 kNameFont = 6;
constexpr i32 kDescFont = 3;

/// The drawer's colour word (red in the low byte) of bytes at `alpha`.
u32 Pack(u32 r, u32 g, u32 b, float alpha) {
  // Only alpha is clamped. The three colour values are shifted in unmasked, so each must be 0 to
  // 255 or it spills into its neighbour's byte.
  return static_cast<u32>(255.0f * Clamp01(alpha)) << 24 | b << 16 | g << 8 | r;
}

/// `color`'s alpha byte scaled by `alpha`.
u32 Fade(u32 color, float alpha) {
  const float a8 = static_cast<float>(color >> 24);
  // The product is truncated, not rounded: 0xFF5A5A5A at 0.5 gives an alpha of 127, hence
  // 0x7F5A5A5A. The colour bytes pass through unchanged.
  return static_cast<u32>(a8 * Clamp01(alpha)) << 24 | (color & 0x00FFFFFFu);
}

/// The meter's colour at position `f` of a full slice.
u32 FullColor(float f) {
  const float t = Clamp01(f);
  // Mixing in float lets a channel fall as well as rise. Halfway, the colour is 95, 227, 252 after
  // truncation, with the last channel on its way down from 255 to 250.
  const auto mix = [t](float a, float b) { return static_cast<u32>(a + (b - a) * t); };
  return Pack(mix(90, 100), mix(200, 255), mix(255, 250), 1.0f);
}

CComboState* ComboOf(const SUIContext& context) {
  return context.m_pWorld ? context.m_pWorld->GetComboState() : nullptr;
}

CPlateTile* Icon(CComboSlot* slot) { return slot ? KindCast<CPlateTile>(slot->GetIcon()) : nullptr; }

}  // namespace

TSmartPtr<UIComboSelector> UIComboSelector::Create() { return new (std::nothrow) UIComboSelector(); }

UIComboSelector::UIComboSelector() {
  m_SelectSound.m_pszName = "HUD_combo_select";
  m_FailSound.m_pszName = "HUD_combo_fail";
}

// The gap narrows as the menu opens, from 0.005 of a turn (about 0.031 radians) to 0.002 (about
// 0.013). Slice starts depend on it, so every angle test must use the same open fraction as the
// layout.
float UIComboSelector::Gap(float t) { return kTurn * (0.005f + (0.002f - 0.005f) * t); }

UIComboSelector::SSlice UIComboSelector::Layout(const Rect& rect, float t, i32 index, bool small) {
  t = Clamp01(t);
  SSlice slice;
  slice.m_fOuter = rect.width / 2.0f + UIScale::Float(kRingOutset);
  const float deep = small ? kDepthOpenSmall : kDepthOpen;
  const float depth = UIScale::Float(kDepthClosed) + (UIScale::Float(deep) - UIScale::Float(kDepthClosed)) * t;
  // The inner radius stays at least 1 and, where there is room, 1 below the outer. The inner max
  // keeps the upper bound from dropping under the lower one, which std::clamp does not allow.
  slice.m_fInner = std::clamp(slice.m_fOuter - depth, 1.0f, std::max(1.0f, slice.m_fOuter - 1.0f));
  const float far = slice.m_fOuter + UIScale::Float(kLabelOutset);
  // The icon slides from outside the ring to inside it as the menu opens. With an outer radius of
  // 120 at a UI scale of 1 it sits 180 from the centre when closed and 78 when fully open.
  const float label = far + (0.65f * slice.m_fOuter - far) * t;
  slice.m_fSpan = kSpan;
  slice.m_fStart = kFirstStart + static_cast<float>(index) * (kSpan + Gap(t));
  const float middle = slice.m_fStart + kSpan / 2.0f;
  slice.m_vLabel = Centre(rect) + Vec2{std::cos(middle), std::sin(middle)} * label;
  return slice;
}

Rect UIComboSelector::Footprint(const Rect& rect) {
  const Vec2 centre = Centre(rect);
  // Icons are centred kLabelOutset beyond the ring and their dials reach kDialRadius further. A
  // button 200 wide at scale 1 gives 100 + 20 + 60 + 50 = 230 to each side. The small-screen flag
  // can be false here because it changes only the open depth.
  const float half = Layout(rect, 0.0f, 0, false).m_fOuter + UIScale::Float(kLabelOutset + kDialRadius);
  return Rect{centre.x - half, centre.y - half, 2.0f * half, 2.0f * half};
}

float UIComboSelector::Growth(const Rect& rect, const Rect& screen, float t, float wanted) {
  const Vec2 centre = Centre(rect);
  // Zero when the button touches or overhangs the right edge; the ring may then reach the screen's
  // edge.
  const float margin = std::max(screen.x + screen.width - (rect.x + rect.width), 0.0f);
  // The ring's ends lie nearest the open right side; it reaches its full
  // radius straight up and down.
  const float end = kFirstStart + static_cast<float>(kArcSlices) * kSpan + static_cast<float>(kArcSlices - 1) * Gap(t);
  // The larger cosine belongs to the arc end that reaches furthest right for a given radius. Both
  // ends lie right of the centre, so it is positive and the division below is sound.
  const float reach = std::max(std::cos(kFirstStart), std::cos(end));
  // With the button inside the screen the margin cancels out, leaving half its width divided by
  // the reach. Fully open, a button 200 wide gives 100 / 0.339, about 295; less 100 and the outset
  // of 20 at scale 1, it may grow by about 175, if the room above and below allows it.
  const float right = (screen.x + screen.width - margin - centre.x) / reach;
  const float down = std::min(centre.y - screen.y, screen.y + screen.height - centre.y) - margin;
  const float outer = std::min(right, down);
  return std::clamp(outer - rect.width / 2.0f - UIScale::Float(kRingOutset), 0.0f, wanted);
}

float UIComboSelector::AngleOf(const Vec2& v, float length) {
  // Swapping and negating the axes before adding the quarter turn gives 0 toward the right, a
  // quarter turn downward and half a turn to the left. Dividing by the length does not change the
  // angle, but the length must not be zero.
  float angle = std::atan2(-v.x / length, v.y / length) + kQuarter;
  if (angle < 0.0f) angle += kTurn;
  // Needed even after the line above: a tiny negative angle plus kTurn can round to kTurn itself,
  // which is outside the promised range.
  if (angle >= kTurn) angle -= kTurn;
  return angle;
}

// --- Update -------------------------------------------------------------------------------

void UIComboSelector::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  for (SSound* sound : {&m_SelectSound, &m_FailSound}) {
    // Stops counting once the timer is no longer positive. It may end slightly below zero, which
    // PlayFail treats as ready.
    if (sound->m_fTimer > 0.0f) sound->m_fTimer -= dt;
  }
  bool opening = m_bTouching || m_bToggled;
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  if (input && input->IsGamepadMode()) UpdateGamepad(context, opening);
  // UpdateGamepad runs before this, so it sees the open fraction of the previous tick. On release
  // that is the fraction the menu had reached while the key was still down.
  m_fOpen = Clamp01(m_fOpen + (opening ? kOpenRate : -kOpenRate) * dt);
}

void UIComboSelector::UpdateGamepad(const SUIUpdateContext& context, bool& opening) {
  // In controller mode only the held key keeps the menu open. A menu toggled open by a tap, or
  // held by a finger, starts closing on the next update.
  m_bToggled = false;
  opening = false;
  if (m_fOpen > 0.5f) {
    CPlatform* platform = CPlatform::Get();
    CInputDevice* device = platform ? platform->GetInputDevice() : nullptr;
    Vec2 stick;
    const bool read = device && device->ReadAxis(stick, kRightStick);
    // The stick's y is flipped to match the screen, where y grows downward, so that AngleOf serves
    // both finger and stick.
    const Vec2 d{stick.x, -stick.y};
    const float squared = d.x * d.x + d.y * d.y;
    if (!read || squared <= kStickDeadZoneSq) {
      m_bHasDirection = false;
    } else {
      const float end = kFirstStart + static_cast<float>(kArcSlices) * (kSpan + Gap(m_fOpen));
      const float angle = AngleOf(d, std::sqrt(squared));
      // The open side between the arc's ends snaps to the nearer end.
      if (angle < kFirstStart || angle > end) {
        // Both distances are measured through the open side, adding a turn where the path crosses
        // 0. An angle of 0.5 is about 0.73 before the first start but, fully open, about 1.73 past
        // the end, so it snaps to the first start.
        const float before = angle < kFirstStart ? kFirstStart - angle : kFirstStart + kTurn - angle;
        const float after = angle > end ? angle - end : angle + kTurn - end;
        m_fAngle = before < after ? kFirstStart : end;
      } else {
        m_fAngle = angle;
      }
      m_bHasDirection = true;
    }
  }
  // Not checked for null here: Update calls this only after finding both the setup and the input.
  const CGameInput* input = context.m_pSetup->m_pInput;
  if (!input->IsActionPressed(kActionCombo)) {
    // Only the tick the key comes up acts: a quick press triggers the
    // current special, a press that opened the menu over a slice chooses
    // it.
    if (m_fHoldTime > 0.0f) {
      // A menu no more than half open, or a centred stick, means no slice was pointed at, so only
      // the length of the press matters. A longer press then ends without doing anything.
      if (m_fOpen <= 0.5f || !m_bHasDirection) {
        if (m_fHoldTime > kQuickMin && m_fHoldTime < kQuickMax) TriggerCurrent(context);
      } else {
        Choose(context, m_iSelected, true);
      }
    }
    m_fHoldTime = 0.0f;
    return;
  }
  m_fHoldTime += context.m_fDt;
  if (m_bHasDirection) {
    CComboState* combo = ComboOf(context);
    // Pointing makes the special current while the key is still held, so the centre icon can
    // follow the stick. The range test is needed because the selection is -1 until an open draw
    // has found a slice. A refusal is ignored here; only the release can play the fail sound.
    if (combo && m_iSelected >= 0 && m_iSelected < combo->GetSlotCount()) combo->SelectSpecial(m_iSelected);
  }
  opening = true;
}

void UIComboSelector::Choose(const SUIContext& context, i32 index, bool trigger) {
  CComboState* combo = ComboOf(context);
  if (!combo) return;
  // The special must be made current first, since UseSpecial takes no index. If selecting is
  // refused, UseSpecial is not called, so the previously current special is not triggered by
  // mistake.
  const bool selected = index >= 0 && index < combo->GetSlotCount() && combo->SelectSpecial(index);
  if (selected && (!trigger || combo->UseSpecial())) return;
  PlayFail(context);
  if (IRunObserver* observer = IRunObserver::Get())
    observer->OnSpecialChosen(index, combo->GetSlot(index)->GetName(), false);
}

void UIComboSelector::TriggerCurrent(const SUIContext& context) {
  // The result is dropped, so unlike Choose a declined quick press plays no sound and is not
  // reported to the observer.
  if (CComboState* combo = ComboOf(context)) combo->UseSpecial();
}

void UIComboSelector::PlayFail(const SUIContext& context) {
  if (m_FailSound.m_fTimer > 0.0f) return;
  // The cooldown starts before the sound bank is looked up, so it runs even when there is no bank
  // to play from.
  m_FailSound.m_fTimer = m_FailSound.m_fCooldown;
  if (CUISoundBank* bank = context.m_pServices ? context.m_pServices->GetUISoundEvents() : nullptr)
    bank->Play(m_FailSound.m_pszName, 1.0f);
}

// Leaves m_bToggled alone, so a menu opened by a tap stays open; one held open by a finger closes.
void UIComboSelector::Cancel() {
  m_bTouching = false;
  m_iSelected = -1;
}

// --- Touch --------------------------------------------------------------------------------

bool UIComboSelector::OnTouch(SUIInputContext& context) {
  const CTrackedTouch* touch = context.m_pTouch;
  if (!touch) return false;
  // The touch belongs to the button by where it began. A finger that started there keeps steering
  // after it has left the rectangle.
  const Vec2 p = touch->m_Start.m_vScreen;
  const bool tap = touch->m_iState == CTrackedTouch::kTap;
  if (!Contains(m_Rect, p)) {
    m_bTouching = false;
    m_iSelected = -1;
    if (!tap || !m_bToggled) return false;
    for (u32 i = 0; i < m_aSliceRects.GetCount(); ++i) {
      if (!Contains(m_aSliceRects[i], p)) continue;
      // A slice's place in the list is its slot index, because DrawOpen appends one square per
      // slot in order. The menu stays toggled after the choice.
      Choose(context, static_cast<i32>(i), true);
      return true;
    }
    m_aSliceRects.Clear();
    m_bToggled = false;
    // A tap elsewhere closes the toggled menu but is reported as not handled, so the caller can
    // still offer it to something else.
    return false;
  }
  if (tap) {
    m_bToggled = !m_bToggled;
    return true;
  }
  const Vec2 v = touch->m_Current.m_vScreen - Centre(m_Rect);
  const float distance = std::sqrt(v.x * v.x + v.y * v.y);
  m_bFar = distance > UIScale::Float(kFarDistance);
  if (touch->m_bDown) {
    m_bTouching = true;
    m_bHasDirection = distance > UIScale::Float(kDeadZone);
    // The dead-zone test also guards AngleOf against a zero length when the finger is exactly on
    // the centre.
    if (m_bHasDirection) m_fAngle = AngleOf(v, distance);
    return true;
  }
  // Released within the far distance the special is only made current.
  if (m_bHasDirection) Choose(context, m_iSelected, m_bFar);
  // Cleared only after Choose has taken the selection. Resetting it earlier would hand over -1.
  m_bTouching = false;
  m_bHasDirection = false;
  m_iSelected = -1;
  return true;
}

// --- Drawing ------------------------------------------------------------------------------

UIComboSelector::SSlice UIComboSelector::MakeSlice(CComboState& combo, const Rect& rect, float t, i32 index,
                                                   bool small) const {
  SSlice slice = Layout(rect, t, index, small);
  const float n = static_cast<float>(combo.GetSlotCount());
  slice.m_fRangeStart = static_cast<float>(index) / n;
  slice.m_fRangeEnd = static_cast<float>(index + 1) / n;
  // Each slot stands for one unit of the meter. A total of 2.4 fills slices 0 and 1, fills slice 2
  // to 0.4 and leaves the rest empty.
  slice.m_fFill = Clamp01(combo.GetMeterTotal() - static_cast<float>(index));
  const CComboSlot* slot = combo.GetSlot(index);
  // A later true answer wins.
  if (slot->IsUnavailable()) slice.m_iState = kUnavailable;
  // Order sets the precedence: running beats cooling, cooling beats ready, and ready beats
  // unavailable. A slot that answers no to everything keeps the default, unavailable.
  if (slot->CanActivate()) slice.m_iState = kReady;
  if (slot->IsCoolingDown()) {
    slice.m_iState = kCooling;
    slice.m_fValue = slot->GetCooldownFraction();
  }
  if (slot->IsActive()) {
    slice.m_iState = kRunning;
    slice.m_fValue = slot->GetDurationFraction();
  }
  return slice;
}

void UIComboSelector::Draw(SUIDrawContext& context) {
  // Taken before the early return, so OnTouch has a current rectangle even when nothing can be
  // drawn.
  m_Rect = UIHudLayout::GetAimStickRect(context);
  // Only DrawOpen refills the list, so a closed menu leaves no slice squares to tap.
  m_aSliceRects.Clear();
  if (!context.m_pDraw || !context.m_pSetup) return;
  context.m_pDraw->m_iAlign = kAlignCentre;
  CComboState* combo = ComboOf(context);
  if (m_fOpen <= 0.0f) {
    DrawClosed(context, combo);
  } else {
    DrawOpen(context, combo);
  }
  // The slices leave their own start angle in the shared drawer; without this reset it would carry
  // over to whatever is drawn next.
  context.m_pDraw->m_fAngle = 0.0f;
}

namespace {

/// The slice's fill over its span, ramped from the colour of its range's
/// start to that of its end.
void DrawFill(CDraw2D& draw, CPlateTile* tile, const UIComboSelector::SSlice& slice, const Vec2& centre, float o,
              float inner) {
  if (!(slice.m_fFill > 0.0f)) return;
  // A full slice is ramped by its place in the whole meter, so neighbouring full slices meet in
  // the same colour. A partly filled one is a flat green covering only its filled share of the
  // span.
  const bool full = slice.m_fFill >= 1.0f;
  draw.m_uColor0 = Fade(full ? FullColor(slice.m_fRangeStart) : Pack(140, 250, 140, 1.0f), o);
  draw.m_uColor1 = Fade(full ? FullColor(slice.m_fRangeEnd) : Pack(140, 250, 140, 1.0f), o);
  draw.m_fAngle = slice.m_fStart;
  draw.DrawRingTiled(centre, tile, kRingRamped, inner, slice.m_fOuter, slice.m_fFill * slice.m_fSpan, 1.0f);
}

void DrawDial(SUIDrawContext& context, const Vec2& at, float value) {
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  CPlateTile* ring = UIAtlas_GetTile(EUIImage::LEVELUP_RING);
  const float radius = UIScale::Float(kDialRadius);
  draw.m_uColor0 = PackColor(setup.RGB_DARKGRAY, Clamp01(0.5f * context.m_fAlpha));
  draw.DrawRingTiled(at, ring, 0, 0.0f, radius, UIComboSelector::kTurn, 1.0f);
  draw.m_uColor0 = PackColor(setup.RGB_WHITE, Clamp01(0.75f * context.m_fAlpha));
  // The white sweep lies over the full dark disc, so the part not covered shows what is missing
  // from the ratio.
  draw.DrawRingTiled(at, ring, 0, 0.0f, radius, UIComboSelector::kTurn * value, 1.0f);
}

u32 StateColor(const UISetup& setup, i32 state, float o) {
  switch (state) {
    case UIComboSelector::kUnavailable:
      return Fade(0xFF5A5A5Au, o);
    case UIComboSelector::kReady:
      return PackColor(setup.RGB_COMBOREADY, o);
    case UIComboSelector::kCooling:
    case UIComboSelector::kRunning:
      return PackColor(setup.RGB_COMBOCOOLDOWN, o);
    default:
      return Fade(0xFF000000u, o);
  }
}

// Differs from StateColor for slices that are not ready: cooling turns red, and running falls
// through to black.
u32 SelectionColor(const UISetup& setup, i32 state, float o) {
  switch (state) {
    case UIComboSelector::kUnavailable:
      return Fade(0xFF5A5A5Au, o);
    case UIComboSelector::kReady:
      return PackColor(setup.RGB_COMBOSELECTED, o);
    case UIComboSelector::kCooling:
      return PackColor(setup.RGB_RED, o);
    default:
      return Fade(0xFF000000u, o);
  }
}

}  // namespace

void UIComboSelector::DrawSliceIcon(SUIDrawContext& context, CComboSlot& slot, const SSlice& slice) {
  CDraw2D& draw = *context.m_pDraw;
  const float o = context.m_fAlpha;
  if (slice.m_iState == kRunning || slice.m_iState == kCooling)
    DrawDial(context, slice.m_vLabel, Clamp01(slice.m_fValue));
  if (slice.m_iState == kReady) {
    const float pulse = context.m_pSetup->m_fPulse;
    draw.m_uColor0 = PackWhite(Clamp01(0.4f * o + 0.3f * pulse));
    draw.DrawTileScaled(0.8f + 0.1f * pulse, slice.m_vLabel, UIAtlas_GetTile(EUIImage::ADDITIVE_BLOB), 0, 0);
  }
  // The default case is the running state, whose icon is tinted green.
  switch (slice.m_iState) {
    case kUnavailable:
      draw.m_uColor0 = Pack(90, 90, 90, o);
      break;
    case kReady:
      draw.m_uColor0 = PackWhite(o);
      break;
    case kCooling:
      draw.m_uColor0 = PackColor(context.m_pSetup->RGB_COMBOCOOLDOWN, o);
      break;
    default:
      draw.m_uColor0 = Pack(0, 255, 0, o);
      break;
  }
  draw.DrawTileScaled(0.7f, slice.m_vLabel, Icon(&slot), 0, 0);
}

void UIComboSelector::DrawPings(SUIDrawContext& context, CComboState& combo, const Vec2& centre) {
  CDraw2D& draw = *context.m_pDraw;
  for (i32 i = 0; i < combo.GetSlotCount(); ++i) {
    const float v = combo.GetSlot(i)->GetFlash();
    if (!(v > 0.0f)) continue;
    const float a = 0.6f * Clamp01(v * context.m_fAlpha);
    if (!(a > 0.0f)) continue;
    draw.m_uColor0 = PackWhite(a);
    // The ping grows as the flash value falls: scale 0 at 1, 2.25 at 0.25, approaching 3 near 0,
    // while its alpha fades with the same value. Every slot's ping is centred on the button, not
    // on its slice.
    draw.DrawTileScaled(3.0f * (1.0f - v), centre, UIAtlas_GetTile(EUIImage::MM_PING), 0, 0);
  }
}

void UIComboSelector::DrawClosed(SUIDrawContext& context, CComboState* combo) {
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const float o = context.m_fAlpha;
  const Vec2 centre = Centre(m_Rect);
  draw.m_uColor0 = PackColor(setup.RGB_MEDIUMGRAY, o);
  draw.DrawTileScaled(1.25f, centre, UIAtlas_GetTile(EUIImage::LEVELUP_RING), 0, 0);
  // Without a combo state only the grey ring is shown.
  if (!combo) return;
  draw.m_uColor0 = PackWhite(o);
  draw.DrawTileScaled(1.0f, centre, Icon(combo->GetSelectedSlot()), 0, 0);
  DrawPings(context, *combo, centre);
  const bool small = draw.IsSmallScreen();
  CPlateTile* bar = UIAtlas_GetTile(EUIImage::COMBOBAR_BASE_SMALL);
  for (i32 i = 0; i < combo->GetSlotCount(); ++i) {
    const SSlice slice = MakeSlice(*combo, m_Rect, 0.0f, i, small);
    draw.m_uColor0 = Pack(127, 127, 127, o);
    draw.m_fAngle = slice.m_fStart;
    draw.DrawRingTiled(centre, bar, kRingTurned, slice.m_fInner, slice.m_fOuter, slice.m_fSpan, 1.0f);
    DrawFill(draw, bar, slice, centre, o, slice.m_fInner);
    DrawSliceIcon(context, *combo->GetSlot(i), slice);
  }
}

void UIComboSelector::DrawOpen(SUIDrawContext& context, CComboState* combo) {
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const float o = context.m_fAlpha;
  const bool small = draw.IsSmallScreen();
  const Rect screen{static_cast<float>(draw.m_rcScreen.x), static_cast<float>(draw.m_rcScreen.y),
                    static_cast<float>(draw.m_rcScreen.w), static_cast<float>(draw.m_rcScreen.h)};
  // Growth gives the limit for this open fraction; multiplying by the fraction again makes the
  // ring swell from the button's own size instead of jumping to full size.
  const float grow = Growth(m_Rect, screen, m_fOpen, UIScale::Float(small ? kGrowthSmall : kGrowth)) * m_fOpen;
  const Rect layout{m_Rect.x - grow, m_Rect.y - grow, m_Rect.width + 2.0f * grow, m_Rect.height + 2.0f * grow};
  const Vec2 centre = Centre(m_Rect);
  if (combo) {
    CPlateTile* fill = UIAtlas_GetTile(EUIImage::SLICE_BGFILL);
    CPlateTile* bar = UIAtlas_GetTile(EUIImage::COMBOBAR_BASE);
    const float hit = UIScale::Float(kHitSquare);
    for (i32 i = 0; i < combo->GetSlotCount(); ++i) {
      CComboSlot& slot = *combo->GetSlot(i);
      const SSlice slice = MakeSlice(*combo, layout, m_fOpen, i, small);
      const bool over = slice.m_fStart <= m_fAngle && m_fAngle <= slice.m_fStart + slice.m_fSpan;
      // This is where pointing becomes a selection. An angle in a gap or over an unavailable slice
      // changes nothing, so the earlier selection stands.
      if (m_bHasDirection && over && slice.m_iState != kUnavailable) m_iSelected = i;
      draw.m_fAngle = slice.m_fStart;
      draw.m_uColor0 = StateColor(setup, slice.m_iState, o);
      draw.DrawRingTiled(centre, fill, kRingTurned, 0.0f, slice.m_fInner, slice.m_fSpan, 1.0f);
      draw.m_uColor0 = Pack(127, 127, 127, o);
      // The bar reaches further inward than the meter fill drawn over it. The floor of 0 keeps a
      // small ring from getting a negative radius.
      const float barInner = std::max(0.0f, slice.m_fInner - UIScale::Float(kBarInset));
      draw.DrawRingTiled(centre, bar, kRingTurned, barInner, slice.m_fOuter, slice.m_fSpan, 1.0f);
      DrawFill(draw, bar, slice, centre, o, slice.m_fInner);
      DrawSliceIcon(context, slot, slice);
      // Exactly one square per slot, with none skipped: OnTouch uses the position in this list as
      // the slot index.
      m_aSliceRects.Append(Rect{slice.m_vLabel.x - hit / 2.0f, slice.m_vLabel.y - hit / 2.0f, hit, hit});
      if (m_iSelected == i) {
        draw.m_fAngle = slice.m_fStart;
        draw.m_uColor0 = SelectionColor(setup, slice.m_iState, o);
        draw.DrawRingTiled(centre, fill, kRingTurned, 0.0f, slice.m_fInner, slice.m_fSpan, 1.0f);
      }
      // Tests only the angle, so an unavailable slice still shows its name and description
      // although it cannot be selected.
      if (over) DrawTexts(context, slot, layout);
    }
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = m_bFar ? Pack(255, 255, 0, o) : PackWhite(o);
    draw.DrawTileScaled(1.0f, centre, Icon(combo->GetSelectedSlot()), 0, 0);
    DrawPings(context, *combo, centre);
  }
  // The grey ring of the closed button fades out twice as fast as the menu opens. At full opacity
  // it is at half strength when a quarter open and gone when half open.
  const float ring = Clamp01(o - 2.0f * m_fOpen);
  if (ring > 0.0f) {
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = PackColor(setup.RGB_MEDIUMGRAY, ring);
    draw.DrawTileScaled(1.25f, centre, UIAtlas_GetTile(EUIImage::LEVELUP_RING), 0, 0);
  }
}

void UIComboSelector::DrawTexts(SUIDrawContext& context, CComboSlot& slot, const Rect& layout) {
  CDraw2D& draw = *context.m_pDraw;
  const float screenRight = static_cast<float>(draw.m_rcScreen.x + draw.m_rcScreen.w);
  // Centres a block as wide as the menu against the screen's right edge. For a layout 550 wide at
  // scale 1 the centre is 275 from the edge and the text 530 wide, leaving 10 on each side.
  const float x = screenRight - layout.width / 2.0f;
  // Sits above the menu, but is held below the top margin when the menu reaches too high.
  const float y = std::max(layout.y - UIScale::Float(kTextRise),
                           static_cast<float>(draw.m_rcScreen.y) + UIScale::Float(kTextMargin));
  const float width = layout.width - UIScale::Float(kTextMargin);
  draw.m_iAlign = kAlignCentreX;
  draw.m_uColor0 = PackWhite(Clamp01(m_fOpen * context.m_fAlpha));
  CLocString name(slot.GetName().GetCStr());
  draw.SetFont(kNameFont);
  draw.GetTextBuilder().Start(name.c_str()).WriteFitted(x, y, width, 0);
  CLocString desc(slot.GetDesc().GetCStr());
  draw.SetFont(kDescFont);
  draw.GetTextBuilder().Start(desc.c_str()).WriteWrapped(x, y + UIScale::Float(kDescDrop), width, 0);
  // DrawOpen goes on to draw the remaining slices' icons with this drawer, and they are placed by
  // their centres.
  draw.m_iAlign = kAlignCentre;
}

}  // namespace vost
