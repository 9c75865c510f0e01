#pragma once

// The shared widgets every page embeds by value:
//
// UIGleamTimer: the gleam that sweeps a button now and then: 1 when it
// starts, decaying at 2 per second; the next one comes a whole period after
// the last one started.
//
// UIButton: a touchable rectangle with its press, selection, visibility and
// gleam animations. It draws nothing: the UIDraw routines and the pages read
// its fields. Pages set the rectangle and the selection every layout and
// update; HitTest decides whether the touch in an input context is the
// button's and whether it completed a tap (activated).
//
// UIMenuButton: a button that carries a console command line and the
// database node it stands for; its owner runs the command when it is
// activated.
//
// Plain records (no table of operations); a button owns its strings, a menu
// button its node reference. Main thread only; the face of every page.

#include "database/DBNodePtr.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "frontend/TextReveal.h"

namespace vost {

class CPlateTile;
struct SUIInputContext;
struct SUIUpdateContext;

struct UIGleamTimer {
  /// Gleam decay, per second.
  static constexpr float kDecay = 2.0f;

  /// A random period in [5, 15) from the platform's random source (5 without
  /// one).
  UIGleamTimer();

  /// Decays a running gleam, else counts down to the next one.
  void Update(float dt);
  /// period = countdown = `seconds`.
  void SetPeriod(float seconds);

  float m_fGleam = 0.0f;
  float m_fPeriod = 0.0f;
  float m_fCountdown = 0.0f;
};

struct UIButton {
  /// The shown bit of m_uFlags; the other bits are the owning page's.
  static constexpr u32 kShown = 2;
  /// Press and selection rates, per second.
  static constexpr float kPressRate = 8.0f;
  /// Visibility rate, per second.
  static constexpr float kVisibilityRate = 6.0f;

  /// Drawing styles of the shared routines.
  enum EStyle : u32 { kStyleNormal = 0, kStyleGray = 1, kStyleRed = 2, kStyleTinted = 3 };

  /// Whether the input context's touch is this button's (a null touch never
  /// is). m_bActivated tells whether it completed a tap; a locked button
  /// plays "MENU_locked" while the touch rests on it and answers false.
  bool HitTest(const SUIInputContext& context);
  /// Press, selection, visibility, reveal and gleam by the context's dt.
  void Update(const SUIUpdateContext& context);
  void Update(float dt);
  /// Caption = `key`; the reveal restarts with the key's localised text.
  void SetCaption(const char* key);
  bool IsShown() const { return (m_uFlags & kShown) != 0; }
  /// Whether key navigation may stop on it: enabled and not locked.
  bool CanSelect() const { return m_bEnabled && !m_bLocked; }

  Rect m_Rect;
  bool m_bActivated = false;
  bool m_bInside = false;
  float m_fPress = 0.0f;
  /// Keeps the press rising to 1 after an activation.
  bool m_bPressHold = false;
  bool m_bLocked = false;
  /// Drawn without the press slide (popup buttons).
  bool m_bFixed = false;
  /// The key or pad cursor is on it.
  bool m_bSelected = false;
  float m_fSelection = 0.0f;
  /// Key navigation skips buttons that are not enabled.
  bool m_bEnabled = true;
  /// Localisation key of the text.
  String m_sCaption;
  UIGleamTimer m_Gleam;
  /// An image of the UI table drawn on the button; weak, may be null.
  CPlateTile* m_pIcon = nullptr;
  /// Typewriter copy of the caption's text.
  CTextReveal m_Reveal;
  u32 m_uFlags = kShown;
  float m_fVisibility = 1.0f;
  u32 m_uStyle = kStyleNormal;
};

struct UIMenuButton : UIButton {
  /// Run as a console command line when activated; none when empty.
  String m_sCommand;
  /// The node the button stands for; may be null.
  CDBNodePtr m_Node;
};

}  // namespace vost
