#pragma once

// UIComboSelector: the HUD button of the combo specials, which the local
// player's combo meter (the world's CComboState) pays for. Closed, it shows
// the current special's icon in a ring, the meter as a small ring of
// slices, one a special, and each special's icon beside its slice with a
// cooldown dial or a ready glow. A finger held on it (or the controller's
// combo key held, or a tap that toggles it) springs it open in a quarter
// of a second into a radial menu of those slices; pointing at a slice and
// letting go makes that special current and, when the finger went more
// than 120 units out, triggers it. A declined choice plays
// "HUD_combo_fail", at most once a second.
//
// Angles are radians from screen right toward screen down (y grows
// downwards), in [0, 6.283). The slices run clockwise from about 70
// degrees below right round the left side; the side toward the screen's
// right edge stays open. Open, the menu grows no closer to the screen's
// edges than the button stands from its right edge. The layout's lengths are UI units through the UI
// scale; the rectangle, taken from the HUD layout's aim-stick rectangle at
// every draw, is in pixels.
//
// Counted, held by the touch-controls overlay (hud/UIControls.h), which
// forwards its update, draw, taps and cancel. A world without a combo
// state shows the closed ring without slices, and choosing does nothing.
// Main thread only.

#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CComboSlot;
class CComboState;
class CDraw2D;
class IObject;
struct SUIContext;
struct SUIDrawContext;
struct SUIInputContext;
struct SUIUpdateContext;

class UIComboSelector : public CRefObject {
 public:
  /// One turn, and the arc's constants.
  static constexpr float kTurn = 6.283f;
  static constexpr float kPi = 3.1415f;
  static constexpr float kSpan = kPi * 1.2f / 5.0f;
  static constexpr float kFirstStart = kPi * 0.39f;
  /// The arc the controller's stick is held to: five slices' worth.
  static constexpr i32 kArcSlices = 5;
  /// The menu opens and closes at this rate a second.
  static constexpr float kOpenRate = 4.0f;
  /// The combo action of the game's bindings.
  static constexpr u32 kActionCombo = 5;

  /// A slice's state.
  enum EState : i32 { kUnavailable = 0, kReady = 1, kCooling = 2, kRunning = 3 };

  /// One special's slice, laid out for one draw.
  struct SSlice {
    float m_fStart = 0.0f;
    float m_fSpan = 0.0f;
    float m_fInner = 0.0f;
    float m_fOuter = 0.0f;
    Vec2 m_vLabel;
    /// The meter's range of the slice, [i / n, (i + 1) / n].
    float m_fRangeStart = 0.0f;
    float m_fRangeEnd = 0.0f;
    /// clamp(meter - i, 0, 1).
    float m_fFill = 0.0f;
    i32 m_iState = kUnavailable;
    /// The cooldown or running ratio.
    float m_fValue = 0.0f;
  };
  /// A UI sound with its own cooldown.
  struct SSound {
    float m_fTimer = 0.0f;
    float m_fCooldown = 1.0f;
    const char* m_pszName = "";
  };

  /// A closed selector; null without memory.
  static TSmartPtr<UIComboSelector> Create();
  UIComboSelector();

  // --- Operations ------------------------------------------------------------------

  /// The sounds' cooldowns, the controller (in its mode), then the opening.
  virtual void Update(SUIUpdateContext& context);
  /// Closed or open, at the context's opacity.
  virtual void Draw(SUIDrawContext& context);
  /// A reported touch: a tap on the button toggles the menu, a tap on a
  /// slice of the toggled menu chooses it, a held finger on the button
  /// points, its release chooses. Whether it was the selector's.
  virtual bool OnTouch(SUIInputContext& context);
  /// No finger held, no selection.
  virtual void Cancel();
  virtual Rect GetRect() const { return m_Rect; }
  virtual float GetOpen() const { return m_fOpen; }

  // --- Layout, for the tests ------------------------------------------------------

  /// The gap between slices at open fraction `t`.
  static float Gap(float t);
  /// Slice `index`'s angles and radii on the rectangle `rect` at open
  /// fraction `t` (clamped to 0..1), on a small screen or not.
  static SSlice Layout(const Rect& rect, float t, i32 index, bool small);
  /// The square the closed selector on `rect` covers: its ring and, round
  /// it, the specials' icons with their dials.
  static Rect Footprint(const Rect& rect);
  /// The angle of screen offset `v` of length `length` (> 0), wrapped into
  /// [0, kTurn).
  static float AngleOf(const Vec2& v, float length);
  /// How far the menu on `rect`, open by `t`, may grow on every side so
  /// that its ring stays as far inside the screen `screen` as the button
  /// stands from the right edge: at most `wanted`, at least 0.
  static float Growth(const Rect& rect, const Rect& screen, float t, float wanted);

  Rect m_Rect;
  float m_fOpen = 0.0f;
  bool m_bTouching = false;
  float m_fAngle = 0.0f;
  bool m_bHasDirection = false;
  bool m_bFar = false;
  i32 m_iSelected = -1;
  bool m_bToggled = false;
  float m_fHoldTime = 0.0f;
  /// The slices' hit squares of the last open draw.
  TArray<Rect> m_aSliceRects;
  SSound m_SelectSound;
  SSound m_FailSound;

 private:
  void UpdateGamepad(const SUIUpdateContext& context, bool& opening);
  /// Select `index`, then trigger when asked; a decline plays the fail
  /// sound. A world without a combo state declines silently.
  void Choose(const SUIContext& context, i32 index, bool trigger);
  void TriggerCurrent(const SUIContext& context);
  void PlayFail(const SUIContext& context);
  SSlice MakeSlice(CComboState& combo, const Rect& rect, float t, i32 index, bool small) const;
  void DrawClosed(SUIDrawContext& context, CComboState* combo);
  void DrawOpen(SUIDrawContext& context, CComboState* combo);
  void DrawSliceIcon(SUIDrawContext& context, CComboSlot& slot, const SSlice& slice);
  void DrawPings(SUIDrawContext& context, CComboState& combo, const Vec2& centre);
  void DrawTexts(SUIDrawContext& context, CComboSlot& slot, const Rect& layout);
};

}  // namespace vost
