/*
 * Binds a weapon's figures to its database keys, finds weapon definitions by name and derives the
 * values that menus, HUD and effects use. ReadFX fills the effect members from a shared set;
 * GetHitFX calls it itself, but code that reads those members directly has to call it first. The
 * upgrade-scaled figures are computed afresh at each call from the bound keys and a level
 * fraction. UpdateStatRanges runs them over a list of definitions and keeps the extremes in static
 * members shared by the whole process.
 */
#include "items/DBGameWeaponDef.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "effects/DBGameFXKeyframe.h"
#include "files/LocString.h"
#include "progress/ContentRange.h"
#include "scenegraph/SGObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 57 50.
VOST_DEFINE_RTTI(CDBGameWeaponDef, "CDBGameWeaponDef", CDBGameEquipmentDef);
VOST_DEFINE_CLASS_RECORD(CDBGameWeaponDef, "dbWP", "game_weapon_def");

float CDBGameWeaponDef::ms_fHighestDamageRate = 0.0f;
float CDBGameWeaponDef::ms_fHighestFireRate = 0.0f;
float CDBGameWeaponDef::ms_fHighestHeatScore = 0.0f;
// Starts at the largest float so that the first score compared replaces it; starting at 0 would
// hide every positive score.
float CDBGameWeaponDef::ms_fLowestHeatScore = FLT_MAX;
float CDBGameWeaponDef::ms_fHighestTimeToOverheat = 0.0f;

namespace {

CDBNodePtr Node(CDBManager* database, const char* path) { return GetDBNodeIn(database, path); }

CDBNodePtr LinkOf(const CDBNodePtr& start, const char* key) {
  return CDBNode::GetLinkByURL(start, CDBURL(key), CDBNodePtr());
}

// The start node may be null: ReadFX and its helpers call this, LinkOf and Colour even when the
// set or one of its branches is missing.
float Real(const CDBNodePtr& start, const char* key, float def) {
  return CDBNode::GetRealByURL(start, CDBURL(key), def);
}

Color4 Colour(const CDBNodePtr& start, const char* key, const Color4& def) {
  return CDBNode::GetColor4ByURL(start, CDBURL(key), def);
}

}  // namespace

CDBGameWeaponDef::CDBGameWeaponDef() {
  // The base constructors have already set "type"; this runs after them, so the weapon's value is
  // the one that stands.
  SetString("type", "game_weapon");
  SetString("anim_class", "", &m_sAnimClass);
  SetString("fx", "", &m_sFx);
  SetI32("noise", 0, &m_iNoise);
  SetString("m_type", "handgun", &m_sWeaponType);
  SetString("type_displayname", "", &m_sTypeDisplayName);
  SetI32("magazine", 0, &m_iMagazine);
  SetI32("ammo_max", 120, &m_iAmmoMax);
  SetI32("ammo_pu", 12, &m_iAmmoPickup);
  SetI32("fire_count", 0, &m_iFireCount);
  SetReal("fire_rate", 0.0f, &m_fFireRate);
  SetReal("windup", 0.0f, &m_fWindup);
  SetReal("attack_delay", 0.0f, &m_fAttackDelay);
  SetReal("reload_dur", 0.0f, &m_fReloadDuration);
  SetReal("weight_factor", 0.0f, &m_fWeightFactor);
  SetBool("automatic", false, &m_bAutomatic);
  SetBool("grenade", false, &m_bGrenade);
  SetBool("visible_proj", true, &m_bVisibleProjectile);
  SetBool("show_laser_sight", true, &m_bShowLaserSight);
  SetBool("piercing_projectiles", false, &m_bPiercingProjectiles);
  SetBool("play_recoil_anim", true, &m_bPlayRecoilAnim);
  SetBool("gamepad_windup", false, &m_bGamepadWindup);
  SetString("dmg_type", "", &m_sDamageType);
  SetReal("dmg_min", 0.0f, &m_fDamageMin);
  SetReal("ui_damage", 0.0f, &m_fUIDamage);
  SetReal("dmg_crit", 0.0f, &m_fDamageCrit);
  SetReal("dmg_ambush", 2.0f, &m_fDamageAmbush);
  SetReal("shield_pierce", 0.0f, &m_fShieldPierce);
  SetReal("eff_range", 0.0f, &m_fEffRange);
  SetReal("bullet_spread", 0.0f, &m_fBulletSpread);
  // The negative defaults mean "not set". GetAIMinDist then answers 1, and GetAIMaxDist works from
  // the effective range: with "eff_range" 10 it gives 10 * 1.5 + 5 = 20.
  SetReal("ai_mindist", -1.0f, &m_fAIMinDist);
  SetReal("ai_maxdist", -1.0f, &m_fAIMaxDist);
  SetReal("sniper_scope", 0.0f, &m_fSniperScope);
  SetReal("aff_dur", 0.0f, &m_fAfflictionDuration);
  SetI32("aff", 0, &m_iAffliction);
  SetReal("melee_radius", 0.0f, &m_fMeleeRadius);
  SetReal("melee_charge_vel", 0.0f, &m_fMeleeChargeVel);
  SetReal("melee_charge_dur", 0.0f, &m_fMeleeChargeDur);
  SetReal("heat_per_shot", 0.0f, &m_fHeatPerShot);
  SetReal("overheat_duration", 0.0f, &m_fOverheatDuration);
  SetReal("heat_cooling_duration", 0.0f, &m_fHeatCoolingDuration);
  SetI32("upgrade_type", kUpgradeDamage, &m_iUpgradeType);
  SetReal("upgrade_effect", 0.3f, &m_fUpgradeEffect);
  SetReal("upgrade_scale", 1.0f, &m_fUpgradeScale);
  SetReal("slowdown_amount", 0.0f, &m_fSlowdownAmount);
  SetReal("slowdown_duration", 0.0f, &m_fSlowdownDuration);
  SetString("flashlight_texture", "data/textures/projector_spotlight.pvr", &m_sFlashlightTexture);
  SetReal("flashlight_pitch", 0.0f, &m_fFlashlightPitch);
  SetReal("flashlight_fov", 90.0f, &m_fFlashlightFov);
  SetReal("flashlight_power", 1.0f, &m_fFlashlightPower);
  SetColor4("flashlight_color", Color4{1, 1, 1, 1}, &m_FlashlightColor);
}

TSmartPtr<CDBNode> CDBGameWeaponDef::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameWeaponDef());
}

void CDBGameWeaponDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

// --- Look-ups ---------------------------------------------------------------------------

CDBGameWeaponDef* CDBGameWeaponDef::Find(CDBManager* database, const String& name) {
  const CDBNodePtr root = Node(database, "/");
  // Empty names are ordinary input, since CollectEffects passes unfilled loadout slots without
  // testing them.
  if (root.IsNull() || name.IsEmpty()) return nullptr;
  if (name.GetCStr()[0] == '/') return KindCast<CDBGameWeaponDef>(root.ResolveString(name).Get());
  const CDBNodePtr game = root.ResolveString("game");
  if (game.IsNull()) return nullptr;
  for (const char* list : {"weapon1h", "weapon2h", "grenade"}) {
    const CDBNodePtr group = game.ResolveString(list);
    if (group.IsNull()) continue;
    const CDBNodePtr found = group.Resolve(CDBURL(name));
    // The first group that resolves the name ends the search, whatever it found. A node in
    // "weapon1h" that is not a weapon definition therefore gives null, even if "weapon2h" holds a
    // weapon of the same name.
    if (found.IsValid()) return KindCast<CDBGameWeaponDef>(found.Get());
  }
  return nullptr;
}

// Children of other classes are skipped. The array is not emptied first, which lets
// GetLoadoutWeapons gather two lists into one.
void CDBGameWeaponDef::CollectDefs(TArray<CDBGameWeaponDef*>& out, const CDBNodePtr& list) {
  const u32 count = list.GetChildCount();
  for (u32 i = 0; i < count; ++i) {
    if (CDBGameWeaponDef* def = KindCast<CDBGameWeaponDef>(list.GetChild(i).Get())) out.Append(def);
  }
}

TArray<CDBGameWeaponDef*> CDBGameWeaponDef::GetLoadoutWeapons(CDBManager* database) {
  TArray<CDBGameWeaponDef*> out;
  CollectDefs(out, Node(database, "/game.weapon1h"));
  CollectDefs(out, Node(database, "/game.weapon2h"));
  return out;
}

i32 CDBGameWeaponDef::GetAmmoMax() const {
  // The upper bound is 16777216, up to which a float holds every whole number; 16777217 would
  // already round to its neighbour. The report flag is mutable so that this const getter can hand
  // it on.
  return ClampContentValue(*this, "ammo_max", m_iAmmoMax, 0, kMaxAmmo, m_bAmmoMaxReported);
}

StringW CDBGameWeaponDef::GetTypeDisplayName() const { return CLocString(m_sTypeDisplayName).ToString(); }

// --- The effect set ---------------------------------------------------------------------

void CDBGameWeaponDef::ReadFX() {
  // The set pointer doubles as the "already read" mark. While no set is found it stays null, and
  // every call repeats all the reads below.
  if (m_FxSet.IsValid()) return;
  const CDBNodePtr sets = Node(GetDatabase(), "/game.weapon_fx");
  // This has to come before the other reads, which all start from this pointer. With an empty "fx"
  // or no such set they still run, from a null node, and leave the members at their fallbacks.
  m_FxSet = sets.IsValid() && !m_sFx.IsEmpty() ? sets.ResolveChild(m_sFx.GetCStr()) : CDBNodePtr();
  m_FireSound = LinkOf(m_FxSet, "fire");
  m_ReloadSound = LinkOf(m_FxSet, "reload");
  m_ReloadEndSound = LinkOf(m_FxSet, "reload_end");
  // Unlike the other sounds, the click falls back to a shared sample when the set has none.
  m_ClickSound = CDBNode::GetLinkByURL(m_FxSet, CDBURL("click"), Node(GetDatabase(), "/samples.click"));
  m_FireLoopSound = LinkOf(m_FxSet, "fireloop");
  m_FireLoopEndSound = LinkOf(m_FxSet, "fireloop_end");
  m_WindupSound = LinkOf(m_FxSet, "windup_snd");
  m_WindupColor = Colour(m_FxSet, "windup_col", Color4{1, 1, 1, 1});
  m_fWindupRadius = Real(m_FxSet, "windup_radius", 0.0f);
  m_fRumble = Real(m_FxSet, "rumble", 0.0f);
  ReadHits();
  ReadMuzzleAndProjectile();
  ReadHints();
}

void CDBGameWeaponDef::ReadHits() {
  // The names must stay in the order of EHitFx, because the enumerators index this table and the
  // effect array alike.
  static constexpr const char* kNames[kHitFxCount] = {"default", "dirt",   "metal", "stone",
                                                      "flesh",   "gorran", "wood",  "water"};
  const CDBNodePtr hit = m_FxSet.IsValid() ? m_FxSet.ResolveChild("hit") : CDBNodePtr();
  // Read ahead of the loop because each surface without an effect of its own borrows this one. If
  // the default is missing too, those entries are null.
  m_aHitFx[kHitDefault] = LinkOf(hit, kNames[kHitDefault]);
  for (u32 i = kHitDirt; i < kHitFxCount; ++i) {
    const CDBNodePtr entry = LinkOf(hit, kNames[i]);
    m_aHitFx[i] = entry.IsValid() ? entry : m_aHitFx[kHitDefault];
  }
}

void CDBGameWeaponDef::ReadMuzzleAndProjectile() {
  const CDBNodePtr muzzle = m_FxSet.IsValid() ? m_FxSet.ResolveChild("muzzle") : CDBNodePtr();
  // The member's present value serves as the fallback, so a set without "light_radius" keeps the
  // initial 4. The projectile values below fall back to fixed constants instead.
  m_fMuzzleLightRadius = Real(muzzle, "light_radius", m_fMuzzleLightRadius);
  m_MuzzleLightColor = Colour(muzzle, "light_color", m_MuzzleLightColor);
  m_OverheatFx = LinkOf(muzzle, "overheat_fx");

  const CDBNodePtr projectile = m_FxSet.IsValid() ? m_FxSet.ResolveChild("projectile") : CDBNodePtr();
  m_ProjectileMesh = projectile.IsValid() ? projectile.ResolveChild("mesh") : CDBNodePtr();
  m_fProjectileThickness = Real(projectile, "thickness", 0.0f);
  m_fProjectileStretch = Real(projectile, "stretch", 0.0f);
  m_fProjectileSpeed = Real(projectile, "speed", 0.0f);
  m_fProjectileGlow = Real(projectile, "glow", 0.0f);
  m_fProjectileLinger = Real(projectile, "linger", 0.0f);
  m_ProjectileColor = Colour(projectile, "color", Color4{1, 1, 1, 1});
  // Needs the first colour already read: a projectile that gives only "color" uses it for both.
  m_ProjectileColor2 = Colour(projectile, "color2", m_ProjectileColor);
}

void CDBGameWeaponDef::ReadHints() {
  const CDBNodePtr self(this);
  // Cleared because the loop below adds to the damage, and this method runs again at each ReadFX
  // call until a set is found. Without the reset, a blast of 80 would show as 160 the second time.
  m_fHintRadius = 0.0f;
  m_fHintDamage = 0.0f;
  m_StickyFx = LinkOf(self, "fx_sticky");
  if (m_StickyFx.IsValid()) {
    m_iStickyHintDamageType = CDBNode::GetIntByURL(m_StickyFx, CDBURL("hint_damage_type"), 0);
  }
  m_DetonateFx = LinkOf(self, "fx_detonate");
  // Without a detonation effect, radius and damage stay 0 and the damage type is left as it was.
  if (m_DetonateFx.IsNull()) return;
  // An effect that sets "hint" states its figures itself, and its key frames are then not looked
  // at.
  if (CDBNode::GetBoolByURL(m_DetonateFx, CDBURL("hint"), false)) {
    m_fHintDamage = static_cast<float>(CDBNode::GetIntByURL(m_DetonateFx, CDBURL("hint_damage"), 0));
    m_iHintDamageType = CDBNode::GetIntByURL(m_DetonateFx, CDBURL("hint_damage_type"), 0);
    m_fHintRadius = Real(m_DetonateFx, "hint_radius", 0.0f);
    return;
  }
  // The strongest key frame names the blast's type; a tie keeps the earlier.
  float best = 0.0f;
  const u32 count = m_DetonateFx.GetChildCount();
  for (u32 i = 0; i < count; ++i) {
    const CDBGameFX_Keyframe* frame = KindCast<CDBGameFX_Keyframe>(m_DetonateFx.GetChild(i).Get());
    // A frame that does no damage is left out entirely, so its radius cannot widen the hint.
    if (!frame || frame->GetDamage() <= 0.0f) continue;
    const float damage = frame->GetDamage();
    // Damage adds up, while the radius takes the widest frame. Frames of 30 damage at radius 4 and
    // 50 at radius 2 give 80 damage, radius 4 and the damage type of the second.
    m_fHintDamage += damage;
    m_fHintRadius = std::max(m_fHintRadius, frame->GetRadius());
    if (damage > best) {
      m_iHintDamageType = static_cast<i32>(frame->GetDamageType());
      best = damage;
    }
  }
}

CDBNodePtr CDBGameWeaponDef::GetHitFX(u32 surface) {
  ReadFX();
  // Surface codes are not EHitFx values: code 1 is wood, whereas enumerator 1 is dirt. They have
  // to be translated here and cannot index the array.
  switch (surface) {
    case 1:
      return m_aHitFx[kHitWood];
    case 2:
      return m_aHitFx[kHitMetal];
    case 3:
      return m_aHitFx[kHitStone];
    case 4:
      return m_aHitFx[kHitWater];
    case 77:
      return m_aHitFx[kHitFlesh];
    case 88:
      return m_aHitFx[kHitGorran];
    default:
      return m_aHitFx[kHitDirt];
  }
}

// --- The mesh -----------------------------------------------------------------------------

CSGObject* CDBGameWeaponDef::GetMesh() {
  // Looked up at each call, and so at each DrawMesh; the definition keeps no mesh pointer of its
  // own.
  return KindCast<CSGObject>(CDBNodePtr(this).GetResourceByURL(CDBURL("mesh")));
}

void CDBGameWeaponDef::DrawMesh(const Matrix43& transform, CSGCuller* culler, CSGCullContext* context) {
  DrawMeshAt(GetMesh(), transform, culler, context);
}

// --- Upgrade-scaled figures ---------------------------------------------------------------

float CDBGameWeaponDef::GetUpgradeLevel(float value) { return std::trunc(value) / 10.0f; }

// Returns 1 for other upgrade types, so callers can multiply without testing the type. An upgrade
// value of 7.9 gives level 0.7, and with the default effect of 0.3 a factor of 1.21.
float CDBGameWeaponDef::GetUpgradeDamageFactor(float level) const {
  return m_iUpgradeType == kUpgradeDamage ? GetUpgradeFactor(level) : 1.0f;
}

float CDBGameWeaponDef::GetUIFireRate(float level) const {
  return m_iUpgradeType == kUpgradeFireRate ? m_fFireRate * GetUpgradeFactor(level) : m_fFireRate;
}

float CDBGameWeaponDef::GetUIDamageRate(float level) const {
  // A weapon has one upgrade type, so the product is scaled once whichever of its two terms
  // improves. Damage 20 at rate 5 gives 100, and 130 at level 1 with effect 0.3.
  const bool scaled = m_iUpgradeType == kUpgradeDamage || m_iUpgradeType == kUpgradeFireRate;
  return m_fUIDamage * m_fFireRate * (scaled ? GetUpgradeFactor(level) : 1.0f);
}

float CDBGameWeaponDef::GetHeatPerShot(float level) const {
  // A fire-rate upgrade divides the heat by the same factor that GetUIFireRate multiplies by, so
  // faster fire produces no more heat per second. A heat upgrade leaves the rate alone and really
  // lowers it.
  const bool scaled = m_iUpgradeType == kUpgradeFireRate || m_iUpgradeType == kUpgradeHeat;
  return scaled ? m_fHeatPerShot / GetUpgradeFactor(level) : m_fHeatPerShot;
}

float CDBGameWeaponDef::GetOverheatDuration(float level) const {
  return m_iUpgradeType == kUpgradeHeat ? m_fOverheatDuration / GetUpgradeFactor(level) : m_fOverheatDuration;
}

float CDBGameWeaponDef::GetCoolingDuration(float level) const {
  return m_iUpgradeType == kUpgradeHeat ? m_fHeatCoolingDuration / GetUpgradeFactor(level) : m_fHeatCoolingDuration;
}

float CDBGameWeaponDef::GetTimeToOverheat(float level) const {
  const float cooling = GetCoolingDuration(level);
  // Guards the division below. A cooling duration of 0, the default, counts as never overheating,
  // whatever the heat per shot.
  if (cooling > 0.0001f) {
    // Heat runs from 0 to 1, so cooling removes 1 / duration per second. With 0.1 heat per shot,
    // rate 5, one projectile and 4 seconds of cooling, the net gain is 0.5 - 0.25 = 0.25, and
    // overheating takes 4 seconds.
    const float net = GetHeatPerShot(level) * GetUIFireRate(level) * static_cast<float>(m_iFireCount) - 1.0f / cooling;
    if (net > 0.0001f) return 1.0f / net;
  }
  return FLT_MAX;
}

float CDBGameWeaponDef::GetHeatScore(float level) const {
  // A higher score means a hotter weapon. Heat 0.1, rate 5 and one projectile give 25; an overheat
  // of 3 seconds and a cooling of 4 bring it to 32.
  return 50.0f * GetHeatPerShot(level) * GetUIFireRate(level) * static_cast<float>(m_iFireCount) +
         GetOverheatDuration(level) + GetCoolingDuration(level);
}

// These values must match the initial ones of the static members, or ranges measured after a reset
// would differ from those of a fresh start.
void CDBGameWeaponDef::ResetStatRanges() {
  ms_fHighestDamageRate = 0.0f;
  ms_fHighestFireRate = 0.0f;
  ms_fHighestHeatScore = 0.0f;
  ms_fLowestHeatScore = FLT_MAX;
  ms_fHighestTimeToOverheat = 0.0f;
}

void CDBGameWeaponDef::UpdateStatRanges(const CDBNodePtr& list) {
  TArray<CDBGameWeaponDef*> defs;
  CollectDefs(defs, list);
  for (const CDBGameWeaponDef* def : defs) {
    // Level 1 stands for an upgrade value of 10, so the damage and fire-rate maxima include the
    // gain from upgrades.
    ms_fHighestDamageRate = std::max(ms_fHighestDamageRate, def->GetUIDamageRate(1.0f));
    ms_fHighestFireRate = std::max(ms_fHighestFireRate, def->GetUIFireRate(1.0f));
    // A positive upgrade effect can only lower the heat score, so the highest is taken at level 0
    // and the lowest at level 1.
    ms_fHighestHeatScore = std::max(ms_fHighestHeatScore, def->GetHeatScore(0.0f));
    ms_fLowestHeatScore = std::min(ms_fLowestHeatScore, def->GetHeatScore(1.0f));
    ms_fHighestTimeToOverheat = std::max(ms_fHighestTimeToOverheat, def->GetTimeToOverheat(0.0f));
  }
}

}  // namespace vost
