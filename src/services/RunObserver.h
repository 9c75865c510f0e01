#pragma once

// IRunObserver: what a record of the run (the game program's transcript)
// hears from the game's folders below the application, as it happens:
// each popup a popup manager shows, each score posted to a board, each
// combo special the player uses or is refused, each hit the local player
// takes or deals and each change of an AI's mode. At most one observer at a
// time (Set), none by default; a caller that finds none reports nothing.
//
// Main thread only, like the screens and the social manager that report.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CMetaData;

/// A hit that took health or shield: the character struck and the hit's
/// maker (each by its definition's name and world id; an empty name and id
/// 0 when the hit has no maker), what it took and what it left.
struct SRunHurt {
  String m_sTarget;
  u32 m_uTargetId = 0;
  String m_sAttacker;
  u32 m_uAttackerId = 0;
  float m_fDamage = 0.0f;
  float m_fHealth = 0.0f;
  float m_fShield = 0.0f;
};

class IRunObserver {
 public:
  /// A popup manager shows `popup`.
  virtual void OnPopupShown(const CMetaData& popup) = 0;
  /// `score` with `context` was posted to the board `board`.
  virtual void OnScorePosted(const String& board, i64 score, u64 context) = 0;
  /// The local player's combo special `name` of slot `slot` was used
  /// (`used`), or choosing it was refused.
  virtual void OnSpecialChosen(i32 slot, const String& name, bool used) = 0;
  /// A hit on the local player, or by it, took health or shield.
  virtual void OnCharacterHurt(const SRunHurt& hurt) = 0;
  /// The AI of the character `name` (`id`) changed its mode to `mode`
  /// ("investigate", "attack", ...), running the behaviour `task` ("-"
  /// when none runs).
  virtual void OnAIMode(const String& name, u32 id, const char* mode, const char* task) = 0;

  static IRunObserver* Get() { return ms_pObserver; }
  /// `observer` hears from now on (null: none); it stays set until replaced.
  static void Set(IRunObserver* observer) { ms_pObserver = observer; }

 protected:
  ~IRunObserver() = default;

 private:
  static inline IRunObserver* ms_pObserver = nullptr;
};

}  // namespace vost
