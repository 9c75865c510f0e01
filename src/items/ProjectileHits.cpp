// How a projectile's hits land: the damage of one projectile (range falloff,
// critical and ambush multipliers, the local player's rules, the share of
// one shot), the hit and impact effects, the kills it causes and the aim
// statistics kept under "game.dbg.gad".

#include "characters/GameCharacter.h"
#include "effects/DamageMessage.h"
#include "effects/GameEffects.h"
#include "effects/GameProjectiles.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"
#include "items/GameWeapon.h"
#include "progress/AchievementManager.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

// The hit grades: OnHit sends one with the damage message, and RecordStats tells "crit" from "hit"
// by it.
constexpr i32 kHitNormal = 1;
constexpr i32 kHitCritical = 2;
/// Beyond this the line of flight misses the target's centre.
constexpr float kDeadCentre = 0.03f;

/// Adds `amount` to the real sums of one statistics node.
void AddAimSums(const CDBNodePtr& node, float inaccuracy, float assist) {
  CDBNode* bag = node.GetNode();
  if (!bag) return;
  // Sums are kept beside their counts so that an average can be had as sum / count; the counts are
  // reals too.
  bag->SetReal("inaccuracy_sum", bag->GetReal("inaccuracy_sum", 0.0f) + inaccuracy);
  bag->SetReal("inaccuracy_cnt", bag->GetReal("inaccuracy_cnt", 0.0f) + 1.0f);
  bag->SetReal("assist_sum", bag->GetReal("assist_sum", 0.0f) + assist);
  bag->SetReal("assist_cnt", bag->GetReal("assist_cnt", 0.0f) + 1.0f);
}

}  // namespace

// Full damage up to the effective range, then a straight fall to one half, never lower. With
// m_fEffRange 10 and m_fInvRange 0.1, a flight of 15 gives 0.75 and one of 20 or more gives 0.5.
float CGameProjectile::GetRangeFactor() const {
  if (m_fTravelled <= m_fEffRange) return 1.0f;
  return 1.0f - 0.5f * std::clamp((m_fTravelled - m_fEffRange) * m_fInvRange, 0.0f, 1.0f);
}

// Grades the hit, works out the damage, sends it, and counts a kill before the statistics and the
// detonation. A null target means that no object was hit: only the impact effect plays, but the
// shot is still recorded, as a miss.
void CGameProjectile::OnHit(CWorldObject* target, u32 surface, bool stop) {
  const float factor = GetRangeFactor();
  CGameCharacter* player = GetLocalPlayer();
  CGameCharacter* character = KindCast<CGameCharacter>(target);
  CWorldObject* owner = m_Owner.Get();
  CDBGameWeaponDef* def = GetWeaponDef();
  i32 kind = kHitNormal;
  if (!target) {
    PlayImpactFX(surface);
  } else {
    float m = 1.0f;
    // The local player takes neither the critical nor the ambush multiplier. Objects that are not
    // characters can still be hit critically.
    if (character != player) {
      if (m_fTravelled < kPointBlank) {
        kind = kHitCritical;
      } else if (const CSGSpatialBlock* spatial = target->GetSpatial()) {
        // `s` is the flight direction turned a quarter in the ground plane and `w` runs from
        // m_vOrigin to the target. Their normalised dot product is the sine of the angle between
        // flight and target, so 0.03 allows about 1.7 degrees, or 0.3 units aside at a distance of
        // 10. Height plays no part.
        const Vec3 s{-m_vVelocity.z, 0.0f, m_vVelocity.x};
        const Vec3& at = spatial->m_World.m_Transform.Translation();
        const Vec3 w{at.x - m_vOrigin.x, 0.0f, at.z - m_vOrigin.z};
        const float s2 = Dot(s, s);
        const float w2 = Dot(w, w);
        // The length checks keep a vertical flight, or a target right above the origin, from
        // dividing by zero.
        if (s2 > 0.0001f && w2 > 0.0001f && std::fabs(Dot(s, w)) / std::sqrt(s2 * w2) < kDeadCentre) {
          kind = kHitCritical;
        }
      }
      if (kind == kHitCritical) m = def ? def->m_fDamageCrit : 1.0f;
    }
    const bool ambush = character && character->GetMotion().IsAmbushable(m_vVelocity);
    // Multiplies on top of a critical: factors of 2 and 1.5 make 3. The message below carries the
    // ambush flag for the player too, though his damage does not rise.
    if (ambush && character != player) m *= def ? def->m_fDamageAmbush : 2.0f;
    float damage = m_fDamage;
    // The player hit by his own shot: a player who is there. Without a local
    // player and with the owner gone, the two absent parties are no match,
    // or an orphaned shot would leave every object it hits unharmed.
    if (owner && owner == player && character == player) {
      damage = 0.0f;
      m = 0.0f;
    } else if (owner != player && character != player) {
      // Between parties that are both not the local player, damage is halved but kept at 1 or more
      // before the other factors: 10 becomes 5, and 1.5 becomes 1.
      damage = std::max(damage * 0.5f, 1.0f);
    }
    // The projectiles of one shot share its damage: 80 over 8 projectiles is 10 each, and with a
    // range factor of 0.75 and a critical of 2 it is 15. The minimum of 1 prevents a division by
    // zero.
    const i32 count = def ? std::max(def->m_iFireCount, 1) : 1;
    const float dealt = std::max(factor * m * damage / static_cast<float>(count), 0.0f);

    WMsg_Damage message;
    message.SetTarget(target->GetId());
    message.SetAmount(std::min(dealt, kMaxDamage));
    message.SetHitGrade(kind);
    message.SetAmbush(ambush);
    message.SetAttacker(owner ? owner->GetId() : 0);
    const float speed2 = Dot(m_vVelocity, m_vVelocity);
    message.SetDirection(speed2 > 0.0001f ? m_vVelocity * (1.0f / std::sqrt(speed2)) : Vec3{0, 1, 0});
    message.SetPosition(m_vPosition);
    if (def) {
      message.SetShieldPierce(std::clamp(def->m_fShieldPierce, 0.0f, 1.0f));
      message.SetAffliction(def->m_iAffliction);
      message.SetAfflictionTime(def->m_fAfflictionDuration);
    }
    const CGameCharacter* shooter = KindCast<CGameCharacter>(owner);
    // A character the shooter may not damage gets an effect but no message. Hitting oneself passes
    // this test, and for the local player the amount is then 0.
    if (character && shooter && shooter != character && !shooter->CanDamage(character)) {
      PlayImpactFX(CGameProjectiles::kNoSurface);
    } else if (m_pWorld) {
      // Read before the damage goes out, so that only a change from alive to dead counts as a
      // kill. A target that is no character counts as dead already, which also keeps the test
      // below from using a null character.
      const bool wasDead = !character || character->IsDead();
      m_pWorld->m_Projectiles.SendDamage(owner, owner, target, message, GetWeapon(), surface);
      if (!wasDead && character->IsDead()) ++m_iKills;
    }
  }
  RecordStats(target, factor, kind);
  if (stop) Detonate();
}

// Files the hit under its range class, its aim class and the pair of both. A critical hit on the
// aimed target with factor 0.8 and aim time 0.7 raises "crit" under "medium"/"quick", while the
// aim sums grow in all three nodes.
void CGameProjectile::RecordStats(const CWorldObject* target, float factor, i32 kind) {
  if (!m_bRecordStats) return;
  CDBManager* database = m_Def.GetDatabase();
  if (!database) return;
  const CDBNodePtr gad = CDBNodePtr(database).GetOrAddChild("game").GetOrAddChild("dbg").GetOrAddChild("gad");
  const char* range = factor >= 1.0f ? "short" : factor >= 0.75f ? "medium" : "long";
  const CWorldObject* aimed = m_AimTarget.Get();
  const char* aim = !aimed ? "free" : m_fAimTime <= 0.5f ? "swipe" : m_fAimTime <= 1.0f ? "quick" : "snipe";
  // With an aim target, hitting anything else counts as a miss, even if it did damage; without
  // one, any object hit counts.
  const char* result = (!target || (aimed && aimed != target)) ? "miss" : kind == kHitCritical ? "crit" : "hit";
  const CDBNodePtr rangeNode = gad.GetOrAddChild(range);
  const CDBNodePtr aimNode = gad.GetOrAddChild(aim);
  const CDBNodePtr both = rangeNode.GetOrAddChild(aim);
  if (CDBNode* counters = both.GetNode()) counters->SetI32(result, counters->GetInt(result, 0) + 1);
  AddAimSums(rangeNode, m_fInaccuracy, m_fAssist);
  AddAimSums(aimNode, m_fInaccuracy, m_fAssist);
  AddAimSums(both, m_fInaccuracy, m_fAssist);
}

void CGameProjectile::PlayImpactFX(u32 surface) {
  // In a medium other than open air, only hits on that medium's own surface show an effect.
  if (m_uMedium != kOpenAir && surface != m_uMedium) return;
  CDBGameWeaponDef* def = GetWeaponDef();
  if (!def || !m_pWorld || !m_pWorld->m_spEffects) return;
  const CDBNodePtr effect = def->GetHitFX(surface);
  if (!effect.IsValid()) return;
  const float speed2 = Dot(m_vVelocity, m_vVelocity);
  const Vec3 direction = speed2 > 0.0001f ? m_vVelocity * (1.0f / std::sqrt(speed2)) : Vec3{0, 1, 0};
  const float factors[4] = {1.0f, GetUpgradeFactor(), 1.0f, 1.0f};
  m_pWorld->m_spEffects->PlayFX(effect, m_vPosition, direction, m_Owner.Get(), factors, nullptr);
}

// Hands over the kills OnHit has counted so far; a count of 0 or 1 is reported as well, since no
// threshold is tested here.
void CGameProjectile::ReportKills() {
  const IGameServices* app = m_pWorld ? m_pWorld->GetServices() : nullptr;
  if (CAchievementManager* achievements = app ? app->GetAchievements() : nullptr) {
    achievements->ReportStat("multi_kill", m_iKills);
  }
}

}  // namespace vost
