// The character object: its records, construction, destruction, its kind's
// registration, the local-player test, its faction as others see it and
// its relations.

#include "characters/GameCharacter.h"

#include "ai/AIController.h"
#include "characters/GamePuppet.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectRegistry.h"
#include "effects/GameEffects.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameWorld.h"
#include "services/GameServices.h"
#include "shaders/ASInstanceEnv.h"

namespace vost {

namespace {

bool Wears(float disguise) { return disguise > CGameCharacter::kEpsilon; }

/// The faction this character acts as: "Insane" while insanity runs.
i32 OwnFaction(const CGameCharacter& character) {
  return character.IsAfflicted(CGameCharacter::kAfflictionInsane) ? 6 : character.GetFaction();
}

i32 TableRelation(const CGameCharacter& self, const CGameCharacter& other) {
  const CGameWorld* world = self.GetGameWorld();
  const i32 shown = other.GetApparentFaction(self.GetFaction());
  return world ? world->GetFactionRelation(OwnFaction(self), shown) : kRelationHostile;
}

}  // namespace

// Stored in reading order: the bytes 67 6D 43 48.
VOST_DEFINE_RTTI(CGameCharacter, "CGameCharacter", CWorldActor);
VOST_DEFINE_CLASS_RECORD(CGameCharacter, "gmCH", "game_char");

CGameCharacter::CGameCharacter() { m_uiLayerMask = kLayerMask; }

CGameCharacter::~CGameCharacter() {
  // The puppet goes, and at the end the proxy lets go of the character:
  // those who hold it see it gone.
  CGamePuppet::NoteLifeWrite();
  // Spelled out, so that the sound handles retire their sources and the
  // members go in one order whatever their places: the AI first, then the
  // effects, sounds and shader blocks, the puppet, and the carried gear last.
  m_pAI.Reset();
  for (u32 i = kAfflictFxCount; i-- > 0;) m_pAfflictFx[i].Reset();
  m_IdleSound.Reset();
  for (CDBNodePtr* node : {&m_DeathSound, &m_HitSound, &m_FreezeFx, &m_ElectrifyFx, &m_BurnFx, &m_DeathFx,
                           &m_InteractOkSample, &m_InteractFailSample, &m_BodyCoverSample}) {
    node->Reset();
  }
  for (SCharacterFx* list : {m_aMotionFx, m_aStepFx}) {
    for (u32 i = kStepFxCount; i-- > 0;) {
      list[i].m_pFxInstance.Reset();
      list[i].m_FxNode.Reset();
      list[i].m_Sound.Reset();
    }
  }
  m_pShaderEnv2.Reset();
  m_pShaderEnv.Reset();
  m_pTintBlock = nullptr;
  m_pShieldVisual.Reset();
  m_pPuppet.Reset();
  m_Spawner.m_aSpawned.Clear();
  m_Spawner.m_SpawnType.Reset();
  m_Spawner.m_Owner.Reset();
  m_pCheckpoint.Reset();
  m_Motion.m_FireRequest.m_pAimTarget.Reset();
  m_NoiseRightFoot.Leave();
  m_NoiseLeftFoot.Leave();
  m_pTouchObject.Reset();
  m_pTouchItem.Reset();
  m_Motion.m_aZones.Clear();
  for (u32 i = kHookCount; i-- > 0;) m_aHookScripts[i].Reset();
  m_Scripts.Clear();
  m_aItems.Clear();
  m_aEquipment.Clear();
  m_aWeapons.Clear();
  m_pFloatingMessages.Reset();
}

void CGameCharacter::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

IGameServices* CGameCharacter::GetServices() const {
  const CGameWorld* world = GetGameWorld();
  return world ? world->GetServices() : nullptr;
}

CDBManager* CGameCharacter::GetWorldDatabase() const {
  const CGameWorld* world = GetGameWorld();
  return world ? world->GetDatabase() : nullptr;
}

CFactoryContext* CGameCharacter::GetFactoryContext() const {
  IGameServices* services = GetServices();
  return services ? services->GetFactoryContext() : nullptr;
}

CGameWorld* CGameCharacter::CastGameWorld() const {
  m_pGameWorldOf = m_pWorld;
  m_pGameWorld = KindCast<CGameWorld>(m_pWorld);
  m_pLocalPlayerOf = m_pGameWorld ? &m_pGameWorld->m_LocalPlayer : nullptr;
  return m_pGameWorld;
}

void CGameCharacter::NoteSightFacts() const {
  if (CGameWorld* world = GetGameWorld()) world->m_SightGrid.NoteFacts(*this);
}

i32 CGameCharacter::GetApparentFaction(i32 viewerFaction) const {
  if (IsAfflicted(kAfflictionInsane)) return 6;
  if (m_iFaction != viewerFaction) {
    if (Wears(m_Modifiers.m_fDisguiseBandit)) return 2;
    if (Wears(m_Modifiers.m_fDisguiseGraywater)) return 3;
  }
  if (viewerFaction == 5 && Wears(m_Modifiers.m_fDisguiseCritter)) return 5;
  return m_iFaction;
}

i32 CGameCharacter::GetRelationTo(const CGameCharacter* other, float* level) const {
  if (level) *level = 0.0f;
  if (!other) return kRelationNone;
  if (m_pAI) return m_pAI->GetAwareness(const_cast<CGameCharacter*>(other), level);
  return TableRelation(*this, *other);
}

bool CGameCharacter::CanDamage(const CGameCharacter* other) const {
  if (!other) return false;
  if (m_pAI) return m_pAI->IsHostile(const_cast<CGameCharacter*>(other));
  return TableRelation(*this, *other) == kRelationHostile;
}

void SCharacterFx::Play(CGameCharacter* owner, const Vec3& position) const {
  if (!m_bUsed) return;
  if (m_Sound.IsActive()) {
    // Played once: the handle's own state does not change the slot.
    const_cast<CSoundHandle&>(m_Sound).PlayAt(&position, -1.0f, 1.0f, 1.0f);
    return;
  }
  CGameWorld* world = owner ? owner->GetGameWorld() : nullptr;
  if (!world || !world->m_spEffects || !m_FxNode) return;
  world->m_spEffects->PlayFX(m_FxNode, position, owner->GetForward(), owner, nullptr, nullptr);
}

}  // namespace vost
