// What a character does when an affliction starts, and the slowdown a
// weapon's hit leaves. Insanity and stuns bring a short stun of their own;
// burning, freezing and electrification show an effect on the character,
// kept in its slot until the next start of the same kind replaces it or the
// affliction ends. A protected character (immortal, unharmed, or under
// status effect 2 or the respawn cloak) gets no timer, only the effect.

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "effects/GameEffects.h"
#include "gameworld/GameWorld.h"

#include <algorithm>

namespace vost {

namespace {

/// The stun insanity and stunning impose, at least this long.
constexpr float kShortStun = 1.0f;
constexpr u32 kAfflictionStun = 1;
constexpr i32 kAfflictionInsane = 2;
constexpr i32 kAfflictionStunned = 5;
constexpr i32 kAfflictionBurning = 3;
constexpr i32 kAfflictionFrozen = 4;
constexpr i32 kAfflictionElectrified = 11;
constexpr i32 kAfflictionSlowdown = 12;
/// The effect slots: burning, electrified, frozen.
constexpr u32 kFxBurning = 0;
constexpr u32 kFxElectrified = 1;
constexpr u32 kFxFrozen = 2;

}  // namespace

void CGameCharacter::OnAffliction(i32 kind, u32 source) {
  if (m_pAI) m_pAI->OnStateChanged(kind, 1);
  switch (kind) {
    case kAfflictionInsane:
    case kAfflictionStunned:
      StartFollowUpAffliction(kAfflictionStun, kShortStun);
      break;
    case kAfflictionBurning: {
      CWorldObject* from = m_pWorld ? KindCast<CWorldObject>(m_pWorld->FindObjectById(source)) : nullptr;
      if (from == this) return;
      if (!IsImmuneToAfflictions()) {
        float& insanity = m_afAfflictionTimers[kAfflictionInsane];
        const bool wasSane = insanity <= 0.0f;
        insanity = std::max(insanity, m_afAfflictionTimers[kAfflictionBurning]);
        NoteAffliction(kAfflictionInsane);
        if (wasSane && insanity > 0.0f) OnAffliction(kAfflictionInsane, 0);
      }
      PlayAfflictionFx(kFxBurning, m_BurnFx, from);
      break;
    }
    case kAfflictionFrozen:
      PlayAfflictionFx(kFxFrozen, m_FreezeFx, this);
      break;
    case kAfflictionElectrified:
      PlayAfflictionFx(kFxElectrified, m_ElectrifyFx,
                       m_pWorld ? KindCast<CWorldObject>(m_pWorld->FindObjectById(source)) : nullptr);
      break;
    default:
      break;
  }
}

void CGameCharacter::PlayAfflictionFx(u32 slot, const CDBNodePtr& definition, CWorldObject* instigator) {
  CGameWorld* world = GetGameWorld();
  if (!definition.IsValid() || !world || !world->m_spEffects) return;
  TSmartPtr<CDBGameFX> effect = world->m_spEffects->Spawn(definition);
  m_pAfflictFx[slot] = effect.Get();
  if (!effect) return;
  effect->SetAttach(this);
  effect->SetSource(instigator ? instigator : this);
  effect->Start();
}

void CGameCharacter::ApplySlowdown(float amount, float seconds) {
  StartFollowUpAffliction(kAfflictionSlowdown, seconds);
  m_fSlowdown = amount;
}

}  // namespace vost
