#pragma once

// UIHighValuesNotice: the line at the top of the screen that counts the
// floor's high-value targets eliminated ("ui_hud_high_values_eliminated"
// and "(n/total)" after it, with an icon). A change of the count starts it
// (at once from the first notice on; before that only once the last one
// is over); it lasts four seconds, turning from white to the palette's
// light colour and fading out in its last second.
//
// A record of the HUD page with free operations (the HUD's widget
// convention): the page updates it, every tick, paused or not. Main thread
// only.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CPlateTile;
struct SUIDrawContext;
struct SUIUpdateContext;

struct UIHighValuesNotice {
  /// The world's tier of high-value targets.
  static constexpr u32 kTier = 1;
  static constexpr const char* kTextKey = "ui_hud_high_values_eliminated";

  /// Visible while above 0; 1 at the start, falling by a quarter a second.
  float m_fTimer = 0.0f;
  i32 m_iLastCount = 0;
  CPlateTile* m_pIcon = nullptr;
  StringW m_sText;
  /// 1 once a notice has shown.
  i32 m_iMode = 0;

  /// Centred at the top of the drawer's screen at the context's opacity;
  /// nothing while the timer is out.
  static void Draw(UIHighValuesNotice& notice, SUIDrawContext& context);
  /// The timer falls; a new count of the world's eliminated targets starts
  /// a notice.
  static void Update(UIHighValuesNotice& notice, SUIUpdateContext& context);
};

}  // namespace vost
