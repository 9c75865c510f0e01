// The character object: its records, construction, destruction, its kind's
// registration, the local-player test and the floating texts over it.

#include "characters/GameCharacter.h"

#include "ai/AIController.h"
#include "characters/GamePuppet.h"
#include "characters/NoiseMessage.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectRegistry.h"
#include "effects/DamageMessage.h"
#include "files/LocString.h"
#include "draw2d/UIAtlas.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameWorld.h"
#include "services/GameServices.h"
#include "shaders/ASInstanceEnv.h"

#include <cmath>

namespace vost {

namespace {

constexpr Color4 kTextColour{1.0f, 1.0f, 1.0f, 1.0f};
/// The popup icon kind of a heal.
constexpr i32 kIconHeart = 1;

/// "+" and the amount in decimal.
StringW PlusAmount(i32 amount) {
  String text;
  text.Format("+%d", amount);
  StringW wide;
  wide.AssignWideFromUtf8(text.GetCStr());
  return wide;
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
  for (u32 i = kAfflictFxCount; i-- > 0;) m_Vitals.m_pAfflictFx[i].Reset();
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
  m_FireRequest.m_pAimTarget.Reset();
  m_NoiseRightFoot.Leave();
  m_NoiseLeftFoot.Leave();
  m_Gear.m_pTouchObject.Reset();
  m_Gear.m_pTouchItem.Reset();
  m_aZones.Clear();
  for (u32 i = kHookCount; i-- > 0;) m_aHookScripts[i].Reset();
  m_Scripts.Clear();
  m_Gear.m_aItems.Clear();
  m_Gear.m_aEquipment.Clear();
  m_Gear.m_aWeapons.Clear();
  m_pFloatingMessages.Reset();
}

void CGameCharacter::OnMessage(CWorldMsg* message) {
  if (!m_pPuppet || m_pPuppet->IsDead()) return;
  if (const WMsg_Damage* damage = KindCast<WMsg_Damage>(message)) {
    m_Vitals.TakeHit(*damage);
  } else if (const WMsg_Noise* noise = KindCast<WMsg_Noise>(message)) {
    // No one to hear it: the base does not see it either.
    if (!m_pAI) return;
    m_pAI->OnNoise(*noise);
  }
  CWorldActor::OnMessage(message);
}

void CGameCharacter::ShowFloatingText(CLocString text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                                      CPlateTile* iconAfter, float scale, float lifetime) {
  if (m_pFloatingMessages) ShowFloatingMessage(text.ToString(), colour, stack, iconBefore, iconAfter, scale, lifetime);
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

void CGameCharacter::ShowHealNumber(float amount) {
  if (!m_pFloatingMessages) return;
  ShowFloatingMessage(PlusAmount(static_cast<i32>(std::ceil(amount))), kTextColour, true,
                      UIAtlas_GetTile(EUIImage::HEART_STATE_1), nullptr, 1.0f, 2.0f);
  m_pFloatingMessages->AddPopupRequests(kIconHeart, static_cast<i32>(amount + 0.5f));
}

void CGameCharacter::ShowFloatingMessage(const StringW& text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                                         CPlateTile* iconAfter, float scale, float lifetime) {
  if (m_pFloatingMessages)
    m_pFloatingMessages->AddAtOwner(text, colour, stack, iconBefore, iconAfter, scale, lifetime, 0);
}

}  // namespace vost
