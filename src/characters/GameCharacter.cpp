// The character object: its records, construction, destruction, its kind's
// registration and the local-player test; its faction as others see it and
// its relations; the floating texts over it; and what others ask of it:
// where it stands and looks, whether it is dead, aiming or hostile, which
// status effects run, its modifiers, and the guard that hides its collision
// nodes from ray casts.

#include "characters/GameCharacter.h"

#include "ai/AIController.h"
#include "characters/GamePuppet.h"
#include "characters/NoiseMessage.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "database/ObjectRegistry.h"
#include "draw2d/UIAtlas.h"
#include "effects/DamageMessage.h"
#include "effects/GameEffects.h"
#include "files/LocString.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGSpatialBlock.h"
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

void CGameCharacter::SetPuppet(const TSmartPtr<CGamePuppet>& puppet) { m_pPuppet = puppet; }

void CGameCharacter::SetAI(const TSmartPtr<CAIController>& ai) { m_pAI = ai; }

CGameCharacter::~CGameCharacter() {
  // The puppet goes, and at the end the proxy lets go of the character:
  // those who hold it see it gone.
  CGamePuppet::NoteLifeWrite();
  // Spelled out, so that the sound handles retire their sources and the
  // members go in one order whatever their places: the AI first, then the
  // effects, sounds and shader blocks, the puppet, and the carried gear last.
  m_pAI.Reset();
  for (u32 i = kAfflictFxCount; i-- > 0;) m_Vitals.m_pAfflictFx[i].Reset();
  m_Look.m_IdleSound.Reset();
  for (CDBNodePtr* node : {&m_DeathSound, &m_HitSound, &m_FreezeFx, &m_ElectrifyFx, &m_BurnFx, &m_DeathFx,
                           &m_InteractOkSample, &m_InteractFailSample, &m_Look.m_BodyCoverSample}) {
    node->Reset();
  }
  for (SCharacterFx* list : {m_Look.m_aMotionFx, m_Look.m_aStepFx}) {
    for (u32 i = CCharacterLook::kStepFxCount; i-- > 0;) {
      list[i].m_pFxInstance.Reset();
      list[i].m_FxNode.Reset();
      list[i].m_Sound.Reset();
    }
  }
  m_Look.m_pShaderEnv2.Reset();
  m_Look.m_pShaderEnv.Reset();
  m_Look.m_pTintBlock = nullptr;
  m_pShieldVisual.Reset();
  m_pPuppet.Reset();
  m_Spawner.m_aSpawned.Clear();
  m_Spawner.m_SpawnType.Reset();
  m_Spawner.m_Owner.Reset();
  m_pCheckpoint.Reset();
  m_Motion.m_FireRequest.m_pAimTarget.Reset();
  m_NoiseRightFoot.Leave();
  m_NoiseLeftFoot.Leave();
  m_Gear.m_pTouchObject.Reset();
  m_Gear.m_pTouchItem.Reset();
  m_Motion.m_aZones.Clear();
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
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): the float sum takes 0.49999997 to 1, std::lround to 0.
  m_pFloatingMessages->AddPopupRequests(kIconHeart, static_cast<i32>(amount + 0.5f));
}

void CGameCharacter::ShowFloatingMessage(const StringW& text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                                         CPlateTile* iconAfter, float scale, float lifetime) {
  if (m_pFloatingMessages)
    m_pFloatingMessages->AddAtOwner(text, colour, stack, iconBefore, iconAfter, scale, lifetime, 0);
}

const CSGSpatialBlock* CGameCharacter::FindSpatialBlock() const {
  m_pSpatialOf = GetSceneNode();
  m_pSpatialBlock = GetSpatial();
  return m_pSpatialBlock;
}

bool CGameCharacter::IsDead() const { return !m_pPuppet || m_pPuppet->IsDead(); }

bool CGameCharacter::IsAiming() const { return m_Motion.m_bAiming && !(m_pPuppet && m_pPuppet->IsReloading()); }

void CGameCharacter::ReadBaseStats(SCharacterModifiers& record) const {
  record.m_fMaxHealth = CDBNode::GetRealByURL(m_Def, CDBURL("max_health"), 100.0f);
  record.m_fHealthRegen = CDBNode::GetRealByURL(m_Def, CDBURL("health_regen"), 0.0f);
  record.m_fMaxShield = CDBNode::GetRealByURL(m_Def, CDBURL("max_shield"), 50.0f);
  record.m_fShieldRegen = CDBNode::GetRealByURL(m_Def, CDBURL("shield_regen"), 1.0f);
}

void CGameCharacter::PushAttachmentFlag(SAttachmentGuard& guard, CWorldObject* object) {
  guard.m_pCharacter = KindCast<CGameCharacter>(object);
  guard.m_abHidden[0] = guard.m_abHidden[1] = 0;
  if (!guard.m_pCharacter) return;
  const SCollisionNodeState state = guard.m_pCharacter->GetMotion().DisableCollisionNodes();
  for (u32 i = 0; i < 2; ++i) guard.m_abHidden[i] = state.m_abWasClear[i];
}

void CGameCharacter::PopAttachmentFlag(SAttachmentGuard& guard) {
  if (!guard.m_pCharacter) return;
  SCollisionNodeState state;
  for (u32 i = 0; i < 2; ++i) state.m_abWasClear[i] = guard.m_abHidden[i];
  guard.m_pCharacter->GetMotion().EnableCollisionNodes(&state);
  guard.m_abHidden[0] = guard.m_abHidden[1] = 0;
}

bool CGameCharacter::IsHostileTo(const CGameCharacter* other) const {
  const CGameWorld* world = GetGameWorld();
  if (!other || !world) return false;
  return world->GetFactionRelation(m_iFaction, other->GetFaction()) == kRelationHostile;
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

}  // namespace vost
