#pragma once

// The shared math constants: zero and unit vectors, rectangles, identity
// matrices, the colour palette, the 16.16 scalars and the fixed forms of the
// vector and matrix constants. All are constant-initialised, so they hold
// their values before any dynamic initialiser of any file runs.

#include "foundation/Color.h"
#include "foundation/Fixed.h"
#include "foundation/Matrix.h"
#include "foundation/Rect.h"
#include "foundation/Vector.h"

namespace vost {

// --- Vectors and rectangles --------------------------------------------------

inline constexpr Vec3 kVec3Zero{0, 0, 0};
inline constexpr Vec3 kVec3UnitY{0, 1, 0};
inline constexpr Vec3 kVec3UnitX{1, 0, 0};
inline constexpr Vec3 kVec3One{1, 1, 1};
inline constexpr Vec2 kVec2Zero{0, 0};
inline constexpr Vec2 kVec2UnitY{0, 1};
inline constexpr Vec2 kVec2UnitX{1, 0};
inline constexpr Rect kRectZero{0, 0, 0, 0};
inline constexpr Rect kRectUnit{0, 0, 1, 1};

// --- Matrices ----------------------------------------------------------------

inline constexpr Matrix33 kMatrix33Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline constexpr Matrix43 kMatrix43Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
inline constexpr Mat44 kMat44Identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// --- Palette (a, r, g, b) ----------------------------------------------------

inline constexpr Color4 kColorWhite{1, 1, 1, 1};
inline constexpr Color4 kColorBlack{1, 0, 0, 0};
inline constexpr Color4 kColorRed{1, 1, 0, 0};
inline constexpr Color4 kColorGreen{1, 0, 1, 0};
inline constexpr Color4 kColorBlue{1, 0, 0, 1};
inline constexpr Color4 kColorYellow{1, 1, 1, 0};
inline constexpr Color4 kColorCyan{1, 0, 1, 1};
inline constexpr Color4 kColorMagenta{1, 1, 0, 1};
inline constexpr Color4 kColorOrange{1, 1, 0.5f, 0};
inline constexpr Color4 kColorGrey{1, 0.5f, 0.5f, 0.5f};
inline constexpr Color4 kColorLightRed{1, 1, 0.5f, 0.5f};
inline constexpr Color4 kColorLightGreen{1, 0.5f, 1, 0.5f};
inline constexpr Color4 kColorLightBlue{1, 0.5f, 0.5f, 1};
inline constexpr Color4 kColorLightYellow{1, 1, 1, 0.5f};
inline constexpr Color4 kColorLightCyan{1, 0.5f, 1, 1};
inline constexpr Color4 kColorLightMagenta{1, 1, 0.5f, 1};
inline constexpr Color4 kColorPink{1, 1, 0.75f, 1};
inline constexpr Color4 kColorLightGrey{1, 0.75f, 0.75f, 0.75f};
inline constexpr Color4 kColorDarkRed{1, 0.5f, 0, 0};
inline constexpr Color4 kColorDarkGreen{1, 0, 0.5f, 0};
inline constexpr Color4 kColorDarkBlue{1, 0, 0, 0.5f};
inline constexpr Color4 kColorDarkYellow{1, 0.5f, 0.5f, 0};
inline constexpr Color4 kColorDarkCyan{1, 0, 0.5f, 0.5f};
inline constexpr Color4 kColorDarkMagenta{1, 0.5f, 0, 0.5f};
inline constexpr Color4 kColorPurple{1, 0.5f, 0.25f, 0.5f};
inline constexpr Color4 kColorDarkGrey{1, 0.25f, 0.25f, 0.25f};
inline constexpr Color4 kColorWhiteHalf{0.5f, 1, 1, 1};
inline constexpr Color4 kColorWhiteQuarter{0.25f, 1, 1, 1};
inline constexpr Color4 kColorTransparent{0, 0, 0, 0};

// --- 16.16 scalars, as stored words --------------------------------------------

// Pi is 3.1415 (205881), not the nearest word (205887); stored data was made
// with this value.
inline constexpr Fixed kFixedPi{205881};
inline constexpr Fixed kFixedTwoPi{411762};
inline constexpr Fixed kFixedHalfPi{102940};
inline constexpr Fixed kFixedInvPi{20861};
inline constexpr Fixed kFixedInvTwoPi{10430};
inline constexpr Fixed kFixedZero{0};
inline constexpr Fixed kFixedHalf{32768};
inline constexpr Fixed kFixedOne{65536};
inline constexpr Fixed kFixedTwo{131072};
inline constexpr Fixed kFixedEpsilon{6};  // about 0.0001
inline constexpr Fixed kFixedSmall{65};   // about 0.001
inline constexpr Fixed kFixedMax{0x7FFFFFFF};
inline constexpr Fixed kFixedStep{1};
inline constexpr Fixed kFixedInv255{257};  // about 1/255
inline constexpr Fixed kFixed255{0xFF0000};
inline constexpr Fixed kFixedDegToRad{1143};  // about pi/180

// --- Fixed forms of the vector and matrix constants ------------------------------

inline constexpr Vec3x kVec3xZero = ToFixed(kVec3Zero);
inline constexpr Vec3x kVec3xUnitY = ToFixed(kVec3UnitY);
inline constexpr Vec3x kVec3xUnitX = ToFixed(kVec3UnitX);
inline constexpr Vec3x kVec3xOne = ToFixed(kVec3One);
inline constexpr Vec2x kVec2xZero = ToFixed(kVec2Zero);
inline constexpr Vec2x kVec2xUnitY = ToFixed(kVec2UnitY);
inline constexpr Vec2x kVec2xUnitX = ToFixed(kVec2UnitX);
inline constexpr Matrix33x kMatrix33xIdentity = ToFixed(kMatrix33Identity);
inline constexpr Matrix43x kMatrix43xIdentity = ToFixed(kMatrix43Identity);

}  // namespace vost
