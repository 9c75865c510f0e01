#pragma once

// CAIMeleeAttack ("MeleeAttack"): the AI closes in to its weapon's reach
// and strikes. It walks through "FindMeleePos" to a cell within its current
// weapon's AI distances of the threat, seeking anew when the threat has
// moved; it picks, among the weapons that can fire, the last in list order
// whose AI minimum distance the threat lies beyond (a choice kept 1 s, a
// change 2 s), and fires only from the minimum up to the maximum + 1.
//
// A member of the controller's behaviour list (see CAICombatState).
// Nothing allocated. Main thread only.

#include "ai/AICombatState.h"

namespace vost {

class CAIMeleeAttack final : public CAICombatState {
 public:
  /// The reach beyond the AI maximum distance within which it still fires.
  static constexpr float kReachSlack = 1.0f;
  /// Seconds until the next weapon choice: after keeping the weapon, after
  /// changing it and after a shot.
  static constexpr float kKeepWeaponTime = 1.0f;
  static constexpr float kChangeWeaponTime = 2.0f;
  static constexpr float kShotWeaponTime = 1.0f;
  /// How far the threat may move from where the walk was aimed, at the
  /// least and at the most, before a new position is sought.
  static constexpr float kMinDrift = 0.75f;
  static constexpr float kMaxDrift = 1.25f;

  CAIMeleeAttack() : CAICombatState("MeleeAttack") {}

  /// Nothing while it runs for `token`; otherwise the weapon choice is due
  /// at once and the common start follows.
  void Start(const CAIToken& token);
  /// Starts "FindMeleePos" toward the threat with the current weapon's AI
  /// distances; nothing without a current weapon.
  void SeekMeleePosition();

  void Update(float dt) override;

  float m_fWeaponTimer = 0.0f;

 private:
  /// Stops the walk when the threat has moved away from its goal.
  void CheckPosition(const CAIPerception& threat);
  /// The weapon for a threat `distance` away, when the timer allows.
  void ChooseWeapon(float distance, float dt);
  /// Aims, or strikes when the threat is within reach and clear.
  void Fight(CAIPerception& threat, float distance);
};

}  // namespace vost
