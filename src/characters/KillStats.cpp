#include "characters/KillStats.h"

#include "characters/GameCharacter.h"
#include "effects/DamageMessage.h"
#include "gameworld/GameWorld.h"
#include "items/ComboState.h"
#include "items/Inventory.h"
#include "progress/Profile.h"
#include "progress/ProgressData.h"

namespace vost {

namespace {

/// The definition name of the character's current weapon; empty when it
/// holds none.
String CurrentWeaponName(const CGameCharacter& character) {
  const CWorldObject* weapon = character.GetGear().GetCurrentWeapon();
  const CDBNodePtr def = weapon ? weapon->GetDef() : CDBNodePtr();
  return def ? def.GetName() : String();
}

}  // namespace

void Stats::OnCharacterKilled(CDB_profile* profile, CGameCharacter* victim, const WMsg_Damage& damage) {
  if (!victim) return;
  CGameWorld* world = victim->GetGameWorld();
  CGameCharacter* killer = world ? KindCast<CGameCharacter>(world->FindObjectById(damage.GetSender())) : nullptr;
  // The tracker hears the kill before the combo state.
  if (world && world->m_spStageStats) world->m_spStageStats->OnCharacterKilled(victim);
  if (world && world->m_spComboState) world->m_spComboState->OnKill(victim, killer);
  if (!killer || victim->IsPlayer() || !killer->IsPlayer()) return;
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(profile);
  if (stats) stats->m_iGorranKills = ProgressData::AddSaturating(stats->m_iGorranKills, 1);
  // A player without a weapon counts the kill on no weapon.
  const String weapon = CurrentWeaponName(*killer);
  if (!weapon.IsEmpty()) Profile::AddWeaponKill(profile, weapon);
}

}  // namespace vost
