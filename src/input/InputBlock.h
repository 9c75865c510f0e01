#pragma once

// SInputBlock: the part of a UI root's set-up block (frontend/UISetup.h)
// that the game input resets when the root is made
// (CGameInput::ResetTouchState): the input-blocked flag, the five animation
// phases the root writes every update, the player's six control settings
// and the root's pointer to the game input.
//
// Plain data. Main thread only.

#include "foundation/Types.h"

namespace vost {

class CGameInput;

struct SInputBlock {
  /// Set by a page that covers the play area during its update; the root
  /// clears it once per update.
  bool m_bInputBlocked = false;

  /// The animation phases, recomputed by the root every update.
  float m_fPulse = 0.0f;
  float m_fAbsSine = 0.0f;
  float m_fSecondFraction = 0.0f;
  float m_fTenSecondFraction = 0.0f;
  float m_fSpin = 0.0f;

  /// The control settings of "/savegame.settings".
  bool m_bFlipSticks = false;
  bool m_bStaticSticks = false;
  bool m_bDragSticks = false;
  float m_fMoveSens = 0.0f;
  float m_fAimSens = 0.0f;
  bool m_bGunAfterThrow = false;

  /// The application's input state; not owned.
  CGameInput* m_pInput = nullptr;
};

}  // namespace vost
