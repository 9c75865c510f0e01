// The AI's sight: the view range and cone in force, whether a point can be
// seen, and the look of every perception pass: searched positions, the
// characters in the cone and the projectiles in flight. Sight only posts
// stimuli and keeps contacts; the think digests them.

#include "ai/AIController.h"

#include "ai/SightCone.h"
#include "characters/GameCharacter.h"
#include "effects/GameProjectiles.h"
#include "foundation/FastMath.h"
#include "gameworld/GameWorld.h"
#include "items/GameProjectile.h"

#include <algorithm>

namespace vost {

namespace {

constexpr float kEpsilon = 0.0001f;
/// The two afflictions that blind a character.
constexpr u32 kAfflictionBlind = 5;
constexpr u32 kAfflictionBlindToo = 9;
/// Within 2 m the cone opens to this cosine whatever the view cosine.
constexpr float kNearRangeSq = 4.0f;
constexpr float kNearCos = -0.75f;
/// Heights count for a hundredth in the cone: the view is a ground cone.
constexpr float kVerticalWeight = 0.01f;
/// Searched positions are looked at this far above the cell's floor.
constexpr float kSearchLift = 0.1f;

bool IsBlinded(const CGameCharacter* character) {
  return character && (character->IsAfflicted(kAfflictionBlind) || character->IsAfflicted(kAfflictionBlindToo));
}

/// Whether a look's characters are hostile by faction, as IsHostileTo
/// answers: the relations stay as they are through a look (seeing changes
/// none), and a floor's characters belong to a few factions, so the answer
/// for the last faction asked is kept.
class CHostilityOfLook {
 public:
  /// Asks of `faction` at once (a pure query), so that every later answer
  /// is kept or asked again by its faction alone.
  CHostilityOfLook(const CGameWorld& world, i32 ownFaction, i32 faction) : m_World(world), m_iOwn(ownFaction) {
    Ask(faction);
  }
  bool IsHostile(i32 faction) {
    if (faction != m_iAsked) Ask(faction);
    return m_bHostile;
  }

 private:
  void Ask(i32 faction) {
    m_iAsked = faction;
    m_bHostile = m_World.GetFactionRelation(m_iOwn, faction) == kRelationHostile;
  }

  const CGameWorld& m_World;
  const i32 m_iOwn;
  i32 m_iAsked = 0;
  bool m_bHostile = false;
};

/// The facing as a ground direction; false, leaving the flag set, when it
/// has none.
bool RefreshViewDir(CAIController& ai) {
  const Vec3& facing = ai.m_pCharacter->m_Motion.m_vFacing;
  const Vec3 ground{facing.x, facing.y * kSightVerticalWeight, facing.z};
  const float lengthSq = ground.LengthSquared();
  if (lengthSq <= kEpsilon) return false;
  ai.m_vViewDir = ground * FastRSqrt(lengthSq);
  ai.m_bViewDirDirty = 0;
  return true;
}

/// Whether the offset `d` (squared length `dSq`) from the eyes lies in the
/// view cone; `dot` receives its cosine to the view direction.
bool InViewCone(CAIController& ai, const Vec3& d, float dSq, float& dot) {
  return InSightCone(ai.m_vViewDir, ai.GetViewCos(), d, dSq, dot);
}

/// Whether `point`, known in range of `eyes` (its offset `d` from them,
/// of squared length `dSq`), lies in the view cone and in the line of
/// sight: CanSeePoint's last steps, which a look asks with the eyes it
/// found once for all it sees.
bool SeesInRange(CAIController& ai, const Vec3& eyes, const Vec3& point, const Vec3& d, float dSq) {
  float dot = 0.0f;
  return InViewCone(ai, d, dSq, dot) && ai.m_pCharacter->m_Motion.HasLineOfSightFrom(eyes, point, dSq);
}

bool CanLook(CAIController& ai) { return ai.m_pCharacter && ai.GetViewRange() > 0.0f && ai.GetViewCos() < 1.0f; }

Vec3 FlightDirection(const CGameProjectile& projectile) {
  const float speedSq = projectile.m_vVelocity.LengthSquared();
  return speedSq > kEpsilon ? projectile.m_vVelocity * FastRSqrt(speedSq) : Vec3{};
}

}  // namespace

float CAIController::GetViewRange() { return IsBlinded(m_pCharacter) ? 0.0f : m_fViewRange; }

bool CAIController::CanSeePoint(const Vec3& point) {
  if (!CanLook(*this)) return false;
  if (m_bViewDirDirty && !RefreshViewDir(*this)) return false;
  const Vec3 eyes = m_pCharacter->m_Motion.GetEyePos();
  const float range = GetViewRange();
  const Vec3 d = point - eyes;
  const float dSq = d.LengthSquared();
  if (dSq > range * range) return false;
  return SeesInRange(*this, eyes, point, d, dSq);
}

void CAIController::Perceive(float dt) {
  if (IsBlinded(m_pCharacter)) m_fNoiseLevel = std::max(m_fNoiseLevel, 0.4f);
  m_fHearingThreshold += (m_fNoiseLevel - m_fHearingThreshold) * 0.1f;
  m_fNoiseLevel -= m_fNoiseLevel * dt;

  for (const TSmartPtr<CAIPerception>& record : m_aPerceptions) {
    if (record) record->m_bVisible = 0;
  }
  for (const TSmartPtr<CAIStimulus>& stimulus : m_aStimuli) {
    if (stimulus && !stimulus->m_bIgnored) stimulus->m_bDirect = 0;
  }
  // Suspicion builds with the evidence and, below certainty, fades; once
  // the disguise is seen through it stays so.
  for (const TSmartPtr<CAIContact>& contact : m_aSuspicions) {
    if (!contact) continue;
    float s = contact->m_fSuspicion + contact->m_fExposure * (m_fAlertness + 1.0f) * dt;
    if (s < 1.0f) s -= 0.25f * dt;
    contact->m_fSuspicion = s;
    contact->m_fExposure = 0.0f;
  }

  Look(dt);
}

void CAIController::Look(float dt) {
  m_bViewDirDirty = 1;
  if (!CanLook(*this) || !RefreshViewDir(*this)) return;

  // A believed position in plain view where nothing was seen has been
  // searched; a sighting in this pass clears the flags again.
  for (const TSmartPtr<CAIPerception>& record : m_aPerceptions) {
    if (!record || record->m_eKind != kPerceptionEnemy) continue;
    if (!CanSeePoint(record->m_vEstimatedCell + Vec3{0, kSearchLift, 0})) continue;
    record->m_vHeading = Vec3{};
    if (!record->m_bSearched) {
      record->m_bSearched = 1;
    } else {
      record->m_bSearchedAgain = 1;
    }
  }

  CGameWorld* world = m_pCharacter->GetGameWorld();
  if (!world) return;
  const Vec3 eyes = m_pCharacter->m_Motion.GetEyePos();
  const float range = GetViewRange();
  const float rangeSq = range * range;
  // The characters in view, in the active list's order: seeing adds and
  // removes no world object, turns neither the view nor its cone and moves
  // nobody, so the answer stays valid through the loop.
  const CSightBound view(eyes, m_vViewDir, GetViewCos(), range, CSightGrid::kSlack);
  // The grid's array unless a look is under way already (this look's own
  // then: a look inside a look keeps its answer).
  CSightGrid& grid = world->m_SightGrid;
  TArray<SSeenCharacter>* const lent = grid.LendSeen();
  TArray<SSeenCharacter>& seenList = lent ? *lent : m_aSeen;
  grid.FindSeen(*world, view, eyes, m_vViewDir, GetViewCos(), seenList);
  const u32 numbering = grid.GetNumbering();
  if (!seenList.IsEmpty()) {
    // The character is a loop constant.
    const CGameCharacter* const self = m_pCharacter;
    CHostilityOfLook hostility(*world, self->GetFaction(), seenList[0].m_iFaction);
    for (const SSeenCharacter& seen : seenList) {
      CGameCharacter* character = seen.m_pCharacter;
      if (character == self) continue;
      // SeeCharacter, its question of the relation answered for the look.
      if (hostility.IsHostile(seen.m_iFaction)) {
        SeeEnemy(*character, dt, seen.m_fDistanceSq, seen.m_fDot);
      } else if (seen.m_bDead != 0 || seen.m_bAfflicted != 0) {
        SeeFriend(*character, true, dt, seen.m_bMayReport != 0, seen.m_uEntry, numbering);
      } else {
        // SeeFriend's and KnowAlly's first steps for a living friend,
        // without their calls: its report, then nothing more once met
        // before (HasMetEntry), as most friends a look sees were.
        if (seen.m_bMayReport != 0) TakeTargetReport(character);
        const u32 entry = seen.m_uEntry;
        if (HasMetEntry(entry, numbering)) continue;
        SeeFriend(*character, false, dt, false, entry, numbering);
      }
    }
  }
  if (lent) grid.ReturnSeen();

  // Projectiles come and go between two looks of a tick (every guard may
  // fire), so they are walked, not sorted: the range test comes first, the
  // same sums CanSeePoint makes, so that the projectiles out of range (most
  // of a busy floor's) cost a subtraction and a product.
  // Seeing fires nothing, so the list stays as it is through the walk.
  // Most are out of range along x alone: one difference, not the sum.
  const float reach = SightAxisReach(range);
  for (const TSmartPtr<CGameProjectile>& held : world->m_Projectiles.GetAll()) {
    const CGameProjectile* projectile = held.Get();
    if (!projectile || std::fabs(projectile->m_vPosition.x - eyes.x) > reach) continue;
    const Vec3 d = projectile->m_vPosition - eyes;
    const float dSq = d.LengthSquared();
    if (dSq > rangeSq || !projectile->IsNoticeable()) continue;
    CGameCharacter* owner = KindCast<CGameCharacter>(projectile->GetOwner());
    if (owner == m_pCharacter || !SeesInRange(*this, eyes, projectile->m_vPosition, d, dSq)) continue;
    if (IsHostile(owner)) {
      AddStimulus(owner, projectile->m_bGrenade ? kStimulusBlast : kStimulusShot, projectile->m_vPosition,
                  FlightDirection(*projectile), false, 1.0f);
    } else {
      AddAlly(owner);
      TakeTargetReport(owner);
    }
  }
}

void CAIController::TakeTargetReport(const CGameCharacter* character) {
  // The record itself, not GetThreatObject: a look asks every friend in
  // view, and the call would read the friend's table of operations too.
  const CAIController* other = character ? character->m_pAI.Get() : nullptr;
  const CAIPerception* threat = other ? other->m_pThreat.Get() : nullptr;
  if (!threat || threat->m_eKind != kPerceptionEnemy || threat->m_fThreat < 0.5f) return;
  CWorldObject* const source = threat->m_pPerceived.Get();
  if (!source) return;
  AddStimulus(source, kStimulusReport, threat->m_vLastKnownCell, threat->m_vHeading, threat->m_bVisible != 0, 1.0f);
}

void CAIController::SeeCharacter(CGameCharacter* character, float dt, float distanceSq, float dot, bool mayReport) {
  if (!character || !m_pCharacter) return;
  if (m_pCharacter->IsHostileTo(character)) {
    SeeEnemy(*character, dt, distanceSq, dot);
  } else {
    SeeFriend(*character, character->IsDead() || character->m_Vitals.IsAnyAfflicted(), dt, mayReport);
  }
}

void CAIController::SeeEnemy(CGameCharacter& other, float dt, float distanceSq, float dot) {
  if (other.IsDead()) return;
  CGameCharacter* const character = &other;
  const float visibility = m_pCharacter->m_Motion.GetVisibilityOf(character);
  if (visibility <= kEpsilon) return;
  const float range = GetViewRange();
  const float strength = std::clamp(dot, 0.25f, 1.0f) * visibility * (1.0f - distanceSq / (range * range));
  if (strength > 0.0f && character->GetApparentFaction(m_pCharacter->GetFaction()) != character->GetFaction()) {
    // A disguise gives itself away by aiming, crouching and running.
    float k = character->IsAiming() ? 4.75f : 0.75f;
    if (character->m_Motion.m_bCrouched) k += 1.5f;
    const float move = character->m_Motion.GetMoveAmount();
    if (move > 0.5f) k *= 2.0f * move + 2.0f;
    AddSuspicion(character, strength * k, 0.0f);
  }
  if (IsHostile(character)) {
    const Vec3 velocity = *character->m_Motion.GetFrameMove() * (dt <= kEpsilon ? 30.0f : 1.0f / dt);
    AddStimulus(character, kStimulusContact, character->GetPosition(), velocity, true, strength);
  }
}

void CAIController::SeeFriend(CGameCharacter& character, bool casualty, float dt, bool mayReport, u32 entry,
                              u32 numbering) {
  // A friend down or afflicted is a casualty to look into. A living one is
  // known as an ally once a look: knowing it again after the casualty would
  // find its report already taken and its contact already kept.
  if (!casualty && !mayReport) {
    // KnowAlly's answer for a friend met before: nothing to do.
    if (HasMetEntry(entry, numbering)) return;
    const CProxyObject* const known = character.m_pProxy;
    if (known && HasMetAlly(known)) {
      MeetEntry(entry, numbering);
      return;
    }
  }
  if (casualty && m_pCharacter->m_Motion.GetVisibilityOf(&character) <= kEpsilon) return;
  KnowAlly(character, mayReport, entry, numbering);
  if (casualty) AddStimulus(&character, kStimulusCasualty, character.GetPosition(), Vec3{}, true, 0.2f * dt);
}

}  // namespace vost
