// "MeleeAttack": close in, choose the weapon by distance, strike.

#include "ai/AICombatMelee.h"

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"

#include <algorithm>

namespace vost {

void CAIMeleeAttack::Start(const CAIToken& token) {
  // The brain calls this on every think; without the early return the timer would be zeroed each
  // time and no weapon choice would last.
  if (IsRunningFor(token)) return;
  m_fWeaponTimer = 0.0f;
  CAICombatState::Start(token);
}

void CAIMeleeAttack::SeekMeleePosition() {
  const CGameCharacter* character = GetCharacter();
  const CDBGameWeaponDef* weapon = character ? character->GetGear().GetCurrentWeaponDef() : nullptr;
  if (!weapon) return;
  CAIActionFindMeleePos& find = m_pController->m_FindMeleePos;
  find.m_fMinDistance = weapon->GetAIMinDist();
  find.m_fMaxDistance = weapon->GetAIMaxDist();
  RefreshPositions();
  find.Start(m_vThreatPos, m_vTargetPos, CAIToken(Noticed()));
}

void CAIMeleeAttack::Update(float dt) {
  if (!UpdateCommon(dt)) return;
  if (!m_pController->m_FindMeleePos.IsRunning()) SeekMeleePosition();
  if (!HasLivePerception()) {
    Finish(true);
    return;
  }
  // While a shot runs, the drift check, the weapon choice and its timer all stand still; only the
  // walk above may be renewed.
  if (m_pController->m_Shoot.IsRunning()) return;
  CAIPerception* threat = Threat();
  const CGameCharacter* character = GetCharacter();
  // The three steps below use the character without a null check of their own and rely on this
  // one.
  if (!threat || !character) return;
  const float distance = FlatDistance(character->GetPosition(), threat->m_vEstimatedPos);
  CheckPosition(*threat);
  ChooseWeapon(distance, dt);
  Fight(*threat, distance);
}

void CAIMeleeAttack::CheckPosition(const CAIPerception& threat) {
  CAIActionFindMeleePos& find = m_pController->m_FindMeleePos;
  if (!find.IsRunning()) return;
  const Vec3& target = threat.m_vEstimatedPos;
  // The closer the AI, the less drift it tolerates: 5 away allows 1.25, 1 away allows 1, and 0.3
  // away allows 0.75.
  const float drift = std::clamp(Distance(GetCharacter()->GetPosition(), target), kMinDrift, kMaxDrift);
  // The next update seeks a position against where the threat is now.
  if (Distance(find.GetTarget(), target) > drift) find.Stop();
}

void CAIMeleeAttack::ChooseWeapon(float distance, float dt) {
  // Counts down before the busy check, so time spent with a busy weapon shortens the wait too.
  m_fWeaponTimer -= dt;
  CGameCharacter* character = GetCharacter();
  const CGameWeapon* current = character->GetGear().GetCurrentWeapon();
  if (!current || current->IsBusy() || m_fWeaponTimer > 0.0f) return;
  const TArray<TSmartPtr<CGameWeapon>>& weapons = character->GetGear().GetWeapons();
  i32 now = 0;
  for (u32 i = 0; i < weapons.GetCount(); ++i) {
    if (weapons[i].Get() == current) now = static_cast<i32>(i);
  }
  i32 best = now;
  for (u32 i = 0; i < weapons.GetCount(); ++i) {
    const CGameWeapon* weapon = weapons[i].Get();
    const CDBGameWeaponDef* def = weapon ? weapon->GetWeaponDef() : nullptr;
    // Later entries overwrite earlier ones: with minimums 0, 2 and 5, all able to fire, a distance
    // of 3 picks the second. If none qualifies, the current weapon stays.
    if (def && weapon->CanFire() && distance >= def->GetAIMinDist()) best = static_cast<i32>(i);
  }
  if (best == now) {
    m_fWeaponTimer = kKeepWeaponTime;
    return;
  }
  character->GetGear().CanSelectWeapon(best);
  m_fWeaponTimer = kChangeWeaponTime;
}

void CAIMeleeAttack::Fight(CAIPerception& threat, float distance) {
  const Vec3 target = threat.m_vEstimatedPos;
  if (IsUnsteady()) {
    AimAt(target);
    return;
  }
  const CDBGameWeaponDef* weapon = GetCharacter()->GetGear().GetCurrentWeaponDef();
  if (!weapon) return;
  // With AI distances 1 to 2, strikes happen from 1 up to 3.
  if (distance < weapon->GetAIMinDist() || distance > weapon->GetAIMaxDist() + kReachSlack) {
    AimAt(target);
    return;
  }
  const bool insane = IsInsane();
  if (!IsClear(threat) && !insane) {
    AimAt(target);
    return;
  }
  // An insane character strikes at a record of any kind, even without a clear line.
  if (insane) {
    ShootAt(&threat, true);
  } else if (threat.m_eKind == kPerceptionEnemy) {
    ShootAt(&threat, false);
  } else {
    // An alarm or a disturbance is kept in sight, never struck.
    AimAt(target);
    return;
  }
  // Reached only after a strike; it replaces whatever was left of a longer wait after a weapon
  // change.
  m_fWeaponTimer = kShotWeaponTime;
}

}  // namespace vost
