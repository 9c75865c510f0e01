#pragma once

// The screens' easing curves, on the engine's easing-curve interface
// (scenegraph/AnimCurve.h: Curve, Interpolate through Curve, GetName).
//
// CUIEffect is the cubic family: each curve names four control values A,
// B, C, D, and Curve(t), t clamped to 0..1, is the cubic through B at 0 and
// C at 1 whose slope is C - A at the start and D - B at the end, evaluated
// as B + (t (C - A) + (t^2 (t E) + t^2 F)) with E = B + ((D - C) - A) and
// F = (A - B) - E, in single precision; widgets that read the control
// values and evaluate the cubic themselves must use the same order.
//   "Deaccel" (-2, 0, 1, 0.3): fast start, gentle landing.
//   "Pulse" (-4, 0, 0, -4): up to 1 at the middle and back to 0.
//   "Slam" (1, 0, 0.98, -2): overshoots to about 1.138, settles at 0.98.
// CUIEffect_Smooth is "Smooth", the smoothstep c^2 (3 - 2c). Pulse and Slam
// turn back (TurnsBack): Pulse falls to 0 again, Slam settles below its
// overshoot; the others rise steadily.
//
// Stateless: made on the stack where a computation needs one. The face of
// every screen that eases.

#include "scenegraph/AnimCurve.h"

namespace vost {

class CUIEffect : public CAnimCurve {
 public:
  float Curve(float t) const override;

  virtual float GetCoefA() const = 0;
  virtual float GetCoefB() const = 0;
  virtual float GetCoefC() const = 0;
  virtual float GetCoefD() const = 0;
};

class CUIEffect_Deaccel final : public CUIEffect {
 public:
  String GetName() const override { return String("Deaccel"); }
  float GetCoefA() const override { return -2.0f; }
  float GetCoefB() const override { return 0.0f; }
  float GetCoefC() const override { return 1.0f; }
  float GetCoefD() const override { return 0.3f; }
};

class CUIEffect_Pulse final : public CUIEffect {
 public:
  String GetName() const override { return String("Pulse"); }
  bool TurnsBack() const override { return true; }
  float GetCoefA() const override { return -4.0f; }
  float GetCoefB() const override { return 0.0f; }
  float GetCoefC() const override { return 0.0f; }
  float GetCoefD() const override { return -4.0f; }
};

class CUIEffect_Slam final : public CUIEffect {
 public:
  String GetName() const override { return String("Slam"); }
  bool TurnsBack() const override { return true; }
  float GetCoefA() const override { return 1.0f; }
  float GetCoefB() const override { return 0.0f; }
  float GetCoefC() const override { return 0.98f; }
  float GetCoefD() const override { return -2.0f; }
};

class CUIEffect_Smooth final : public CAnimCurve {
 public:
  float Curve(float t) const override;
  String GetName() const override { return String("Smooth"); }
};

}  // namespace vost
