/*
 * Runs a character's weapon from set-up to drawing: rounds, reload, upgrade value, heat, wind-up,
 * sounds, particle emitters, lights and the player's flashlight. InitFromDef has to succeed first,
 * because the ticks do nothing without the definition it finds. TickHeld and TickHolstered then
 * advance the same timers: a holstered weapon still cools, counts its fire cooldown and updates
 * its sounds, but loses its wind-up. Reload starts a timer that the ticks count down, and the
 * magazine is filled when it ends, except for grenades, which are filled at once. CullHeld turns
 * the timers into the visible muzzle flash and wind-up glow.
 */
#include "items/GameWeapon.h"

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBFactory.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "database/ObjectRegistry.h"
#include "draw2d/PlateTile.h"
#include "effects/DBGameFX.h"
#include "effects/LaserSightRenderer.h"
#include "files/FactoryContext.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameLights.h"
#include "gameworld/GameWorld.h"
#include "input/GameInput.h"
#include "items/DBGameWeaponDef.h"
#include "items/Inventory.h"
#include "items/PerkTable.h"
#include "notices/UIHudEvents.h"
#include "notices/UINotifications.h"
#include "particles/ParticleEmitterInstance.h"
#include "particles/ParticleManager.h"
#include "progress/AchievementManager.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"
#include "shaders/ASInstanceEnv.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CGameWeapon, "CGameWeapon", CGameEquipment);
// Stored in reading order: the bytes 67 6D 57 50.
VOST_DEFINE_CLASS_RECORD(CGameWeapon, "gmWP", "game_weapon");

namespace {

/// The flags the flashlight texture is asked for.
constexpr u32 kFlashlightTextureFlags = 0xf;
/// The pass flag of the shadow pass.
constexpr u32 kShadowPass = 0x2;

/// The world's lamp when `owner` is the local player: the lamp is also the
/// player's flashlight. Null before the world has loaded its lamp.
CLaserSightRenderer* PlayerLamp(const CGameCharacter* owner) {
  if (!owner || !owner->IsPlayer()) return nullptr;
  const CGameWorld* world = owner->GetGameWorld();
  return world ? world->m_spLightObject.Get() : nullptr;
}

/// The saved value when it is finite and not negative, else 0: -1 would
/// divide by zero at the next pickup.
float SoundUpgradeValue(float value) { return std::isfinite(value) && value >= 0.0f ? value : 0.0f; }

}  // namespace

CGameWeapon::CGameWeapon() { m_uiLayerMask = kLayerMask; }

// The light is made from an empty definition node, so the caller has to give it colour, position
// and range. The result is null without a world or its light list, so test it before use.
TSmartPtr<CDBGameLight> CGameWeapon::MakeLight(CGameWorld* world) {
  if (!world || !world->m_spLights) return TSmartPtr<CDBGameLight>();
  return world->m_spLights->CreateLight(CDBNodePtr(), false);
}

// True just for the player in gamepad mode with a weapon that wants no wind-up there. UpdateWindup
// then returns early and leaves m_fWindupRemaining at its last value.
bool CGameWeapon::SkipsWindup() const {
  const CGameCharacter* owner = GetOwnerCharacter();
  IGameServices* app = GetServices();
  return owner && owner->IsPlayer() && app && app->GetGameInput().IsGamepadMode() && m_pWeaponDef &&
         !m_pWeaponDef->m_bGamepadWindup;
}

CGameWeapon::~CGameWeapon() {
  // The mesh hangs in a scene group that does not belong to the weapon, so it has to be taken out
  // here or the group would keep it after the weapon is gone.
  if (CSGObject* mesh = GetSceneNode()) {
    if (CSGGroup* parent = mesh->GetParentGroup()) parent->RemoveChild(mesh);
  }
  m_spFlashlightTexture.Reset();
  m_OverheatFx.Reset();
  m_spMuzzleEmitter.Reset();
  m_spWindupEmitter.Reset();
  m_NoiseSource.Leave();
  m_spMuzzleLight.Reset();
  m_spWindupLight.Reset();
}

void CGameWeapon::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

// --- Set-up ---------------------------------------------------------------------------------

bool CGameWeapon::InitFromDef() {
  if (!CGameEquipment::InitFromDef()) return false;
  const CDBNode* node = KindCast<CDBNode>(m_Def.Get());
  if (!node || !node->GetDatabase()) return false;
  m_pWeaponDef = KindCast<CDBGameWeaponDef>(m_Def.Get());
  if (!m_pWeaponDef) return false;
  CDBGameWeaponDef& def = *m_pWeaponDef;
  def.ReadFX();

  IGameServices* app = GetServices();
  if (CParticleManager* particles = app ? app->GetParticleManager() : nullptr) {
    const CDBNodePtr muzzle = def.m_FxSet.IsValid() ? def.m_FxSet.ResolveChild("muzzle") : CDBNodePtr();
    const CDBNodePtr emitter = CDBNode::GetLinkByURL(muzzle, CDBURL("emitter"), CDBNodePtr());
    if (emitter.IsValid()) m_spMuzzleEmitter = particles->CreateEmitter(emitter, nullptr);
    const CDBNodePtr windup = CDBNode::GetLinkByURL(def.m_FxSet, CDBURL("windup_emitter"), CDBNodePtr());
    if (windup.IsValid()) m_spWindupEmitter = particles->CreateEmitter(windup, nullptr);
  }

  m_WindupSound.PlayAttached(def.m_WindupSound, this, false, CDBNodePtr(), kSoundFade);
  m_FireLoopSound.PlayAttached(def.m_FireLoopSound, this, false, def.m_FireLoopEndSound, kSoundFade);
  m_ReloadSound.PlayAttached(def.m_ReloadSound, this, false, CDBNodePtr(), kSoundFade);
  // With every bit set, the first UpdateSounds visits all three handles and clears the bits of
  // those that are idle.
  m_uSoundsTicked = kAllSounds;
  m_bEmittersPlaced = 0;

  if (app) m_uWeaponClass = app->GetModifierTable().GetWeaponClass(def.m_sWeaponType);

  m_NoiseSource.m_uKind = kNoiseKind;
  // The radius grows by 2 for each point of noise from a floor of 3: a noise of 5 gives 13.
  m_NoiseSource.m_fRadius = 2.0f * static_cast<float>(def.m_iNoise) + 3.0f;
  m_NoiseSource.m_fLoudness = 1.0f;
  m_NoiseSource.m_fDuration = kNoiseDuration;
  m_NoiseSource.m_fDecayFactor = kNoiseDecayFactor;
  m_NoiseSource.m_fDecayRate = kNoiseDecayRate;
  m_NoiseSource.m_Source = this;

  CSGObject* mesh = GetSceneNode();
  m_pMuzzleNode = SG::FindByName(mesh, "muzzle");
  m_pMuzzleSpatial = m_pMuzzleNode ? m_pMuzzleNode->GetSpatial() : nullptr;
  // The flash mesh may be named "flame" or "flash", and "flame" wins when both exist. It starts
  // hidden, and CullHeld shows it while the flash timer runs.
  m_pFlashNode = SG::FindByName(mesh, "flame");
  if (!m_pFlashNode) m_pFlashNode = SG::FindByName(mesh, "flash");
  if (m_pFlashNode) m_pFlashNode->SetHidden(true);

  m_iMagazine = def.m_iMagazine;
  m_iAmmo = def.GetAmmoMax();
  if (const TSmartPtr<CDB_profile> profile = GetActiveProfile()) {
    m_fUpgradeValue = SoundUpgradeValue(Profile::GetUpgradeLevel(profile.Get(), m_Def.GetName()));
  }

  CFactoryContext* factory = app ? app->GetFactoryContext() : nullptr;
  if (CTextureManager* textures = factory ? KindCast<CTextureManager>(factory->m_pTextureManager) : nullptr) {
    m_spFlashlightTexture = textures->CreateTexture(def.m_sFlashlightTexture.GetCStr(), kFlashlightTextureFlags);
  }
  // A grenade's mesh stays out of sight until Reload puts one in the hand.
  if (def.m_bGrenade && mesh) mesh->SetHidden(true);
  return true;
}

void CGameWeapon::SetOwner(CWorldObject* owner) {
  CGameEquipment::SetOwner(owner);
  // Noise is attributed to whoever carries the weapon, and falls back to the weapon itself when
  // the owner is cleared.
  m_NoiseSource.m_Source = owner ? owner : this;
  m_fFireCooldown = 0.0f;
  m_fRecoil = 0.0f;
  m_bEmittersPlaced = 0;
}

void CGameWeapon::FollowOwner() {
  m_bEmittersPlaced = 0;
  CGameEquipment::FollowOwner();
}

void CGameWeapon::SetActive(bool active) {
  m_bActive = active;
  m_bEmittersPlaced = 0;
  if (active) {
    CLaserSightRenderer* lamp = PlayerLamp(GetOwnerCharacter());
    if (!lamp || !m_pWeaponDef) return;
    // The one lamp serves whichever weapon the player holds, so each activation has to set
    // texture, angles, power and colour together; a setting left out would remain from the weapon
    // before. Deactivating does not touch the lamp.
    lamp->SetLightTexture(m_spFlashlightTexture.Get());
    lamp->SetFovTilt(m_pWeaponDef->m_fFlashlightFov, m_pWeaponDef->m_fFlashlightPitch);
    lamp->SetIntensity(m_pWeaponDef->m_fFlashlightPower);
    lamp->SetColor(m_pWeaponDef->m_FlashlightColor);
    return;
  }
  // TickHolstered does not drop the muzzle light, so a flash still burning when the weapon is put
  // away would stay lit without this.
  m_spMuzzleLight.Reset();
  m_spWindupLight.Reset();
}

// --- Queries --------------------------------------------------------------------------------

CGameCharacter* CGameWeapon::GetOwnerCharacter() const { return KindCast<CGameCharacter>(GetTickOwner()); }

// False also when there is no owner or the owner is not a character, so a running reload then ends
// as it does for a dead one.
bool CGameWeapon::IsOwnerAlive() const {
  const CGameCharacter* owner = GetOwnerCharacter();
  return owner && !owner->IsDead();
}

// Only the player's rounds are counted. For anyone else m_iAmmo is ignored, so ammunition checks
// must go through here and not read the field.
i32 CGameWeapon::GetAmmo() const {
  const CGameCharacter* owner = GetOwnerCharacter();
  return owner && owner->IsPlayer() ? m_iAmmo : kEndlessAmmo;
}

float CGameWeapon::GetUpgradeLevel() const { return CDBGameWeaponDef::GetUpgradeLevel(m_fUpgradeValue); }

float CGameWeapon::GetOverheatFraction() const {
  if (!m_pWeaponDef || m_pWeaponDef->m_fOverheatDuration <= 0.0001f) return 0.0f;
  return m_fOverheatTimer / m_pWeaponDef->GetOverheatDuration(GetUpgradeLevel());
}

float CGameWeapon::GetWindupFraction() const {
  const float windup = m_pWeaponDef ? m_pWeaponDef->m_fWindup : 0.0f;
  const float left = m_fWindupRemaining;
  // Both ends give 0: a wind-up that has not begun and one that has finished. In between the value
  // rises toward 1; with a wind-up of 2 seconds and 0.5 left it is 0.75.
  if (windup <= 0.0001f || left + 0.0001f >= windup || left <= 0.0001f) return 0.0f;
  return std::clamp(1.0f - left / windup, 0.0f, 1.0f);
}

bool CGameWeapon::IsMeleeCharging() const {
  return m_pWeaponDef && m_pWeaponDef->m_fMeleeRadius > 0.0f && m_fMeleeChargeTimer > 0.0f;
}

float CGameWeapon::GetFlashlightPower() const {
  const float power = m_pWeaponDef ? m_pWeaponDef->m_fFlashlightPower : 1.0f;
  // Full power lasts as long as the muzzle flash, and TickHeld passes the result to the lamp each
  // tick, so the flashlight brightens with a shot.
  return m_fFlashTimer > 0.0f ? power : power * kFlashlightDim;
}

// --- Ammunition and reload ------------------------------------------------------------------

i32 CGameWeapon::AddAmmo(bool full, float factor) {
  if (!m_pWeaponDef) return 0;
  const float most = static_cast<float>(m_pWeaponDef->GetAmmoMax());
  // A pickup is worth at least one round however small the factor. With room for 90, 80 held, a
  // pickup of 30 and a factor of 0.5, the 15 rounds are cut to the 10 that fit, and 10 is
  // returned.
  const float amount = full ? most : std::max(1.0f, static_cast<float>(m_pWeaponDef->m_iAmmoPickup) * factor);
  const float current = static_cast<float>(GetAmmo());
  const float now = std::min(current + amount, most);
  if (now <= current) return 0;
  m_iAmmo = static_cast<i32>(now);
  const i32 gained = static_cast<i32>(now - current);
  // m_iAmmo includes the rounds in the magazine, so the magazine may never be set above it.
  if (full) m_iMagazine = std::min(m_pWeaponDef->m_iMagazine, GetAmmo());
  return gained;
}

bool CGameWeapon::IsMagazineEmpty() const { return m_pWeaponDef && m_pWeaponDef->m_iMagazine > 0 && m_iMagazine <= 0; }

void CGameWeapon::Reload() {
  if (!m_pWeaponDef) return;
  // The total includes the loaded rounds, so a reload needs at least one round outside the
  // magazine.
  if (GetAmmo() > m_iMagazine) {
    m_fReloadTime = m_pWeaponDef->m_fReloadDuration;
    if (m_pWeaponDef->m_bGrenade) {
      m_iMagazine = std::min(m_pWeaponDef->m_iMagazine, GetAmmo());
      if (CSGObject* mesh = GetSceneNode()) mesh->SetHidden(false);
    } else if (m_fReloadTime <= 0.0f) {
      // No time to wait: a timer that never ran would never refill it.
      m_fReloadTime = 0.0f;
      CompleteReload();
    }
    return;
  }
  // Nothing is left to load, so the weapon clicks instead. The cooldown spaces the clicks out when
  // the call is repeated, and it starts even if a dead owner kept the click silent.
  if (m_fClickCooldown > 0.0f) return;
  if (IsOwnerAlive()) PlayAtOwner(m_pWeaponDef->m_ClickSound);
  m_fClickCooldown = kClickCooldown;
}

void CGameWeapon::UpdateReload(float dt) {
  if (m_fReloadTime <= 0.0f) return;
  m_fReloadTime -= dt;
  const bool alive = IsOwnerAlive();
  // Death cuts the wait short: the magazine is still filled in this tick, but CompleteReload
  // leaves out the end sound.
  if (!alive) m_fReloadTime = 0.0f;
  if (alive && m_fReloadTime > 0.0f) {
    m_ReloadSound.Play(-1.0f, 0.0f, 1.0f);
    m_uSoundsTicked |= kSoundReload;
    return;
  }
  CompleteReload();
}

void CGameWeapon::CompleteReload() {
  if (!m_pWeaponDef) return;
  // Fills from the total without reducing it: a magazine of 30 with 12 rounds left holds 12.
  // Grenades were already filled in Reload.
  if (!m_pWeaponDef->m_bGrenade) m_iMagazine = std::min(m_pWeaponDef->m_iMagazine, GetAmmo());
  if (IsOwnerAlive()) PlayAtOwner(m_pWeaponDef->m_ReloadEndSound);
}

void CGameWeapon::PlayAtOwner(const CDBNodePtr& sample) const {
  const CGameCharacter* owner = GetOwnerCharacter();
  IGameServices* app = GetServices();
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  if (!owner || !sound || sample.IsNull()) return;
  const Vec3 position = owner->GetPosition();
  sound->PlayAt(sample, &position, 1.0f, 1.0f, 0.0f);
}

// --- Upgrades -------------------------------------------------------------------------------

bool CGameWeapon::AddUpgrade() {
  const i32 level = static_cast<i32>(std::trunc(m_fUpgradeValue));
  if (IsUpgradeLevelMaxed(level)) return false;
  const float scale = m_pWeaponDef ? m_pWeaponDef->m_fUpgradeScale : 1.0f;
  // Each pickup adds less than the one before. With a scale of 1 the value goes 0, 1, 1.5, 1.9,
  // 2.24, so level 1 takes one pickup and level 2 takes three more.
  const float value = m_fUpgradeValue + scale / (m_fUpgradeValue + 1.0f);
  const i32 reached = static_cast<i32>(std::trunc(value));
  // One pickup can pass several levels when the scale is large, and just the highest is announced.
  if (reached > level) AnnounceLevel(reached);
  m_fUpgradeValue = value;
  return true;
}

void CGameWeapon::AnnounceLevel(i32 level) const {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  // Below this number of pickups the banner and the achievement report are both skipped, though
  // AddUpgrade still raises the value.
  if (!stats || stats->m_iWeaponPickups < kAnnouncePickups) return;
  const String& name = m_Def.GetName();
  UIHudEvents::OnWeaponUpgraded(name);
  IGameServices* app = GetServices();
  if (UINotifications* banners = app ? app->GetNotifications() : nullptr) {
    SNotificationData data;
    data.m_Icon = m_pWeaponDef ? KindCast<CPlateTile>(m_pWeaponDef->GetIcon()) : nullptr;
    // The step past kMaxUpgradeLevel has its own banner, which carries no level number.
    if (level != kMaxUpgradeLevel + 1) data.m_iKills = level;
    banners->Push(level != kMaxUpgradeLevel + 1 ? kBannerUpgrade : kBannerMaxed, data);
  }
  if (CAchievementManager* achievements = app ? app->GetAchievements() : nullptr) {
    achievements->ReportStat("weapon_upgrade", level);
  }
}

// --- Per frame ------------------------------------------------------------------------------

void CGameWeapon::Update(float dt) {
  CGameItem::Update(dt);
  m_fClickCooldown -= dt;
  m_fFireCooldown = 0.0f;
  m_bEmittersPlaced = 0;
}

void CGameWeapon::UpdateHeat(float dt) {
  if (!m_pWeaponDef) return;
  // While overheated the heat stays frozen, and it drops to 0 in one step when the timer passes
  // below zero. Until then the smoke effect is kept at the muzzle.
  if (m_fOverheatTimer > 0.0f) {
    m_fOverheatTimer -= dt;
    if (m_fOverheatTimer < 0.0f) m_fHeat = 0.0f;
  }
  if (m_fOverheatTimer > 0.0f) {
    CDBGameFX* fx = m_OverheatFx.Get();
    const CGameCharacter* owner = GetOwnerCharacter();
    if (fx && owner) {
      fx->SetPosition(owner->GetMotion().GetMuzzlePos());
      fx->SetDir(owner->GetMotion().GetAimDir());
    }
    return;
  }
  // A cold weapon (+0) stays +0 for any cooling a forward finite step
  // gives: the held weapon of every guard is cold most ticks.
  if (std::bit_cast<u32>(m_fHeat) == 0u && dt > 0.0f && dt <= FLT_MAX) return;
  const float cooling = m_pWeaponDef->GetCoolingDuration(GetUpgradeLevel());
  // Heat falls linearly, from 1 to 0 in `cooling` seconds: 0.5 becomes 0.45 after 0.1 seconds at a
  // cooling time of 2. A cooling time near zero clears it at once and avoids the division.
  m_fHeat = cooling > 0.0001f ? std::clamp(m_fHeat - dt / cooling, 0.0f, 1.0f) : 0.0f;
}

void CGameWeapon::UpdateWindup(float dt) {
  // The definition is not tested here; TickHeld has already done so.
  const CDBGameWeaponDef& def = *m_pWeaponDef;
  if (def.m_fWindup <= 0.0f) return;
  if (SkipsWindup()) return;
  const CGameCharacter* owner = GetOwnerCharacter();
  // Letting go of the trigger throws away all progress, so the next press winds up from the start.
  if (m_fTriggerHold <= 0.0f) {
    m_spWindupLight.Reset();
    m_fWindupRemaining = def.m_fWindup;
    return;
  }
  if (m_fWindupRemaining <= 0.0f) {
    m_spWindupLight.Reset();
    // The count goes on below zero while the trigger is held, which keeps the weapon wound up
    // until release.
    m_fWindupRemaining -= dt;
    return;
  }
  m_WindupSound.Play(-1.0f, 0.0f, 1.0f);
  m_uSoundsTicked |= kSoundWindup;
  if (m_spWindupEmitter) m_spWindupEmitter->InitLifeTime();
  if (def.m_fWindupRadius > 0.0f) {
    if (!m_spWindupLight) m_spWindupLight = MakeLight(GetGameWorld());
    if (m_spWindupLight && owner) {
      m_spWindupLight->m_Color = def.m_WindupColor;
      m_spWindupLight->SetPosition(owner->GetMotion().GetMuzzlePos());
      // The glow widens with progress but never below 1: a radius of 4 gives 3 at 0.75 and is
      // raised from 0.4 to 1 at 0.1.
      m_spWindupLight->SetRange(std::max(1.0f, def.m_fWindupRadius * GetWindupFraction()));
    }
  }
  m_fWindupRemaining -= dt;
}

void CGameWeapon::TickHeld(float dt) {
  CWorldObject* owner = GetTickOwner();
  if (!owner || !m_pWeaponDef) return;
  UpdateHeat(dt);
  // Reads the trigger hold before it is counted down below, so a hold shorter than one tick still
  // counts for a tick.
  UpdateWindup(dt);
  m_fTriggerHold -= dt;
  m_fClickCooldown -= dt;
  CGameEquipment::TickHeld(dt);
  if (CLaserSightRenderer* lamp = PlayerLamp(KindCast<CGameCharacter>(owner))) lamp->SetIntensity(GetFlashlightPower());
  // Runs on past zero to -2, so a held weapon keeps a measure of how long it has been ready.
  // TickHolstered stops at 0 and wipes that.
  m_fFireCooldown = std::max(m_fFireCooldown - dt, -2.0f);
  m_fFlashTimer = std::max(m_fFlashTimer - dt, 0.0f);
  m_fRecoil = std::max(m_fRecoil - dt, 0.0f);
  UpdateReload(dt);
  PlaceEmitters();
  // Has to follow UpdateWindup and UpdateReload, which set the bits of the sounds they play;
  // earlier, a sound started in this tick would wait for the next one.
  UpdateSounds(dt);
  if (m_fFlashTimer <= 0.0f) m_spMuzzleLight.Reset();
  if (m_pWeaponDef->m_fMeleeRadius > 0.0f) UpdateMelee(dt);
}

void CGameWeapon::TickHolstered(float dt) {
  if (!GetOwner() || !m_pWeaponDef) return;
  m_bEmittersPlaced = 0;
  UpdateHeat(dt);
  m_fFireCooldown = std::max(m_fFireCooldown - dt, 0.0f);
  m_spWindupLight.Reset();
  m_fWindupRemaining = m_pWeaponDef->m_fWindup;
  m_fTriggerHold = 0.0f;
  m_bFreshPress = true;
  UpdateSounds(dt);
  // Other weapons keep their reload timer where it stood and go on with it once held again.
  if (m_pWeaponDef->m_fMeleeRadius > 0.0f) UpdateReload(dt);
}

void CGameWeapon::PlaceEmitters() {
  if (!m_spMuzzleEmitter && !m_spWindupEmitter) return;
  // A held mesh moves only when its owner places it (FollowOwner) and its
  // nodes only when it animates more than its materials (this tick's
  // Animate said whether): until either, the muzzle's world is the one the
  // emitters hold, and its lines stay unread.
  if (m_bEmittersPlaced && m_HeldMesh.IsStill()) return;
  CSGObject* mesh = m_pMuzzleNode ? nullptr : GetSceneNode();
  const CSGSpatialBlock* spatial = m_pMuzzleNode ? m_pMuzzleSpatial : mesh ? mesh->GetSpatial() : nullptr;
  if (!spatial) return;
  for (CParticleEmitterInstance* emitter : {m_spMuzzleEmitter.Get(), m_spWindupEmitter.Get()}) {
    if (emitter) emitter->m_Transform = spatial->m_World.m_Transform;
  }
  // Set only with a muzzle node; when the whole mesh stands in for it, the transform is read again
  // every tick.
  m_bEmittersPlaced = m_pMuzzleNode && m_HeldMesh.IsStill() ? 1 : 0;
}

void CGameWeapon::UpdateSounds(float dt) {
  // A step that is zero, negative or not a number updates all three handles, even those already
  // dropped as idle.
  if (!(dt > 0.0f)) m_uSoundsTicked = kAllSounds;
  const struct {
    CSoundHandle& handle;
    u8 bit;
  } sounds[] = {{m_WindupSound, kSoundWindup}, {m_FireLoopSound, kSoundFireLoop}, {m_ReloadSound, kSoundReload}};
  for (const auto& sound : sounds) {
    if (!(m_uSoundsTicked & sound.bit)) continue;
    sound.handle.Update(dt);
    if (sound.handle.IsIdle()) m_uSoundsTicked = static_cast<u8>(m_uSoundsTicked & ~sound.bit);
  }
}

// --- Drawing --------------------------------------------------------------------------------

void CGameWeapon::CullHeld(CSGCamera* camera, CSGCullContext* context) {
  m_bEmittersPlaced = 0;
  const CGameCharacter* owner = GetOwnerCharacter();
  if (!owner || !GetSceneNode() || !m_pWeaponDef) return;
  if (owner->GetPuppet() && owner->GetPuppet()->IsWeaponHidden()) return;
  // An empty-handed player shows no grenade.
  if (m_pWeaponDef->m_bGrenade && owner->IsPlayer() && GetAmmo() <= 0) return;
  if (m_pFlashNode) {
    // The flash is hidden in the shadow pass too, so it casts no shadow. This is decided anew on
    // each call because the passes share the node.
    const bool shadow = context && (context->m_uiLayerMask & kShadowPass) != 0;
    m_pFlashNode->SetHidden(m_fFlashTimer <= 0.0f || shadow);
  }
  if (CASInstanceEnv* env = context ? KindCast<CASInstanceEnv>(context->m_SubmitRef) : nullptr) {
    const float glow = GetWindupFraction();
    env->m_WindupColour = Color4{glow, glow, glow, glow};
    // The scale runs from 0.2 at rest toward 2.2: a glow of 0.5 gives 1.2.
    env->m_fWindupScale = 2.0f * glow + 0.2f;
  }
  CGameEquipment::CullHeld(camera, context);
}

}  // namespace vost
