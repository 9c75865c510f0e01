#pragma once

// UIOptionItem: one entry of an options group, a button record that knows
// the database node it came from, what kind of entry it is and which
// parameter of which node it shows and edits. Values are never cached: each
// draw and each edit reads the linked parameter again, so a change made
// anywhere shows at the next frame.
//
// The kinds, from the entry's "type" word (exact, case counting): "text",
// "credits", "enum_string", "slider_unit", "slider", "checkbox", "url",
// "button", "version"; anything else, or no word, is a checkbox.
//
// A stepped slider's range is its node's "min" and "max" in either order;
// it shows one cell per value when it has 1 to kMaxSteps values, cell i
// standing for lo + i, and otherwise no cells, leaving only the key and pad
// actions to step it.
//
// BuildSteps and GetGraphicsLevelTextId are shared with the other screens.
//
// A plain record held by value in its list's array (trivially relocatable:
// engine strings and node references only). Main thread only; the face of
// the options screens.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "frontend/UIButton.h"

namespace vost {

struct SUIDrawContext;

enum EOptionKind : i32 {
  OPTION_TEXT = 0,
  OPTION_CREDITS = 1,
  OPTION_ENUM_STRING = 2,
  OPTION_SLIDER_UNIT = 3,
  OPTION_SLIDER = 4,
  OPTION_CHECKBOX = 5,
  OPTION_URL = 6,
  OPTION_BUTTON = 7,
  OPTION_VERSION = 8,
};

/// The kind a "type" word names; OPTION_CHECKBOX for any other text.
EOptionKind GetOptionKind(const String& type);

/// `n` equal columns of `r`, each x the one before plus r.w / n; none for
/// n of 0 or less.
TArray<Rect> BuildSteps(const Rect& r, i32 n);

/// The label key of a stepped slider's cell: "ui_gfx_low", "ui_gfx_mid",
/// "ui_gfx_high" for 0 to 2, else the empty key.
const char* GetGraphicsLevelTextId(i32 level);

/// A stepped slider's bounds, lo <= hi, and its value count (in 64 bits, so
/// the widest range counts 2^32 values).
struct SOptionRange {
  i32 lo = 0;
  i32 hi = 0;
  i64 count = 1;

  /// Whether the slider has cells to draw and to touch.
  bool HasCells() const;
};

struct UIOptionItem : UIButton {
  /// The wide-layout bit of the button's flags.
  static constexpr u32 kWideLayout = 8;
  /// The most values a stepped slider shows as cells.
  static constexpr i64 kMaxSteps = 100;
  /// A unit slider's step per key action.
  static constexpr float kUnitStep = 0.05f;
  /// The part of a unit slider's width a touch sweeps from 0 to 1.
  static constexpr float kTouchSpan = 0.85f;

  /// The entry's node.
  CDBNodePtr m_node;
  EOptionKind m_eKind = OPTION_CHECKBOX;
  /// The node the entry edits, or the popup a button shows; may be null.
  CDBNodePtr m_link;
  /// The edited parameter's URL within m_link, a web address or a script
  /// line.
  String m_strParam;
  /// An enum_string entry is the current choice (written by its drawing).
  u8 m_bCurrent = 0;

  // --- Values of m_link's parameter ------------------------------------------------------

  const String& GetString() const;
  void SetString(const String& value) const;
  /// The real value; not clamped.
  float GetReal() const;
  void SetReal(float value) const;
  bool GetBool() const;
  void SetBool(bool value) const;
  i32 GetInt() const;
  void SetInt(i32 value) const;
  /// The entry node's "min" and "max" in order.
  SOptionRange GetRange() const;
  /// The real value clamped to [0, 1].
  float GetUnitValue() const;

  // --- Drawing -------------------------------------------------------------------------

  /// Style 0, then the kind's renderer; button entries draw here.
  void Draw(SUIDrawContext& context);
  void DrawText(SUIDrawContext& context);
  void DrawCredits(SUIDrawContext& context);
  void DrawEnumString(SUIDrawContext& context);
  void DrawUnitSlider(SUIDrawContext& context);
  void DrawSlider(SUIDrawContext& context);
  void DrawCheckbox(SUIDrawContext& context);
  void DrawUrl(SUIDrawContext& context);
  void DrawVersion(SUIDrawContext& context);

  /// The bar of a slider drawn in `r` (the unit slider's clip and marker
  /// run along it).
  static Rect GetSliderBar(SUIDrawContext& context, const Rect& r);
};

}  // namespace vost
