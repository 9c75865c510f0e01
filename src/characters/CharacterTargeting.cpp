// Where a character is aimed and hit, what it sees, whose side it is on and
// where it could take cover. Everything here only reads the character, but
// for the aim point it stores and the probe results it fills.

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameworld/GameWorld.h"
#include "gameworld/GridQuery.h"
#include "platform/Platform.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/PhysicsNode.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

const Vec3 kNoVector{};
/// Sight reaches 50 units.
constexpr float kSightRangeSq = 2500.0f;
/// A cover face must reach this far above the probe's origin.
constexpr float kMinCoverHeight = 0.3f;

/// GetHeadPos's answer, inline in both its callers: the looks ask for the
/// eyes every tick, and a call costs more than these few loads.
[[gnu::always_inline]] inline Vec3 HeadOrPosition(const CGameCharacter& character) {
  const CGamePuppet* puppet = character.m_pPuppet.Get();
  const CSGObject* head = puppet ? puppet->GetHeadBone() : nullptr;
  if (!head) return character.GetPosition();
  const CSGSpatialBlock* spatial = puppet->GetHeadBlock();
  if (!spatial) spatial = head->GetSpatial();
  return spatial ? spatial->m_World.m_Transform[3] : kNoVector;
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

const Vec3& CGameCharacter::GetRight() const {
  const CSGSpatialBlock* spatial = GetSpatialBlock();
  return spatial ? spatial->m_World.m_Transform[0] : kNoVector;
}

Vec3 CGameCharacter::GetTargetPoint() const {
  if (m_pBodyNode) return m_pBodyNode->GetPosition();
  return GetPosition() + Vec3{0, 1, 0};
}

Vec3 CGameCharacter::GetFrameVelocity() const {
  // The configuration's tick rate: one update is one tick.
  CPlatform* platform = CPlatform::Get();
  const float rate = platform ? static_cast<float>(platform->GetProjectInfo().m_uiTickRate) : 0.0f;
  return (GetPosition() - m_vPrevPosition) * rate;
}

Vec3 CGameCharacter::GetHeadPos() const { return HeadOrPosition(*this); }

Vec3 CGameCharacter::GetEyePos() const {
  if (m_fFixedEyes < 0.0f) return HeadOrPosition(*this);
  return GetPosition() + Vec3{0, m_fFixedEyes, 0};
}

float CGameCharacter::GetCurrentHitHeight() const {
  if (!m_pPuppet || m_pPuppet->IsDead()) return 0.2f;
  return m_pPuppet->IsCrouched(true) ? m_fHitHeightCrouch : m_fHitHeight;
}

// Beside the hit height, so that the sight grid, which asks it of every
// character at its sort and at each notice, makes one call.
Vec3 CGameCharacter::GetSightPoint() const { return SightPointAt(GetPosition()); }

Vec3 CGameCharacter::SightPointAt(const Vec3& position) const {
  return Vec3{position.x, position.y + 0.8f * GetCurrentHitHeight(), position.z};
}

void CGameCharacter::NoteSightPoint() const {
  if (CGameWorld* world = GetGameWorld()) world->m_SightGrid.NoteMoved(*this);
}

void CGameCharacter::NoteSightFacts() const {
  if (CGameWorld* world = GetGameWorld()) world->m_SightGrid.NoteFacts(*this);
}

void CGameCharacter::GetHitSize(float& width, float& height) const {
  width = 2.0f * m_fHitRadius;
  height = GetCurrentHitHeight();
}

Vec3 CGameCharacter::GetAimDir() const { return m_pPuppet ? *m_pPuppet->GetAimTarget() : kNoVector; }

const Vec3& CGameCharacter::GetAimPoint() {
  if (!m_bHasAimTarget) m_vAimPoint = m_vAimOffset + GetMuzzlePos();
  return m_vAimPoint;
}

Vec3 CGameCharacter::GetCenterPoint() const { return GetPosition() + Vec3{0, 0.75f * GetCurrentHitHeight(), 0}; }

bool CGameCharacter::IsAmbushable(const Vec3& direction) const {
  return m_bAmbushable && Dot(m_vFacing, direction) > 0.0f;
}

bool CGameCharacter::HasLineOfSight(const Vec3& point) const {
  const Vec3 eyes = GetEyePos();
  return HasLineOfSightFrom(eyes, point, (point - eyes).LengthSquared());
}

bool CGameCharacter::HasLineOfSightFrom(const Vec3& eyes, const Vec3& point, float distanceSq) const {
  if (distanceSq > kSightRangeSq) return false;
  CGameWorld* world = GetGameWorld();
  return world && !world->m_GridQueries.LineOfSight(eyes, point, kGridMaskSight);
}

float CGameCharacter::GetVisibilityOf(const CGameCharacter* target) const {
  if (!target) return 0.0f;
  float submerge = 1.0f;
  if (target->m_fSubmergeTimer < target->m_fSubmergeDur) {
    submerge = 1.0f - std::clamp(1.5f * target->m_fSubmergeTimer, 0.0f, 1.0f);
  }
  const float cloak = std::clamp(1.0f - target->m_fCloakShown, 0.0f, 1.0f);
  const float fade = std::clamp(1.0f - target->m_fDeadFade, 0.0f, 1.0f);
  const float v = std::min(submerge * cloak, fade);
  if (v <= kEpsilon) return 0.0f;
  const Vec3 eyes = GetEyePos();
  const Vec3 seen = target->GetPosition() + Vec3{0, 0.8f * target->GetCurrentHitHeight(), 0};
  if ((seen - eyes).LengthSquared() > kSightRangeSq) return 0.0f;
  CGameWorld* world = GetGameWorld();
  if (!world || world->m_GridQueries.LineOfSight(eyes, seen, kGridMaskSight)) return 0.0f;
  return v;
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

namespace {

/// The cast both probes share; `mask` decides whether ledges count.
bool CastProbe(const CGameCharacter& self, const Vec3& origin, const Vec3& direction, SCoverHit& result, float range,
               u32 mask) {
  result.m_bValid = false;
  const Vec3 ground{direction.x, 0.0f, direction.z};
  const float lengthSq = (ground).LengthSquared();
  if (lengthSq <= CGameCharacter::kEpsilon) return false;
  CGameWorld* world = self.GetGameWorld();
  if (!world) return false;
  const Vec3 start = origin + Vec3{0, kMinCoverHeight - CGameCharacter::kEpsilon, 0};
  SGridHit hit;
  if (!world->m_GridQueries.RayCastGrid(start, ground * (1.0f / std::sqrt(lengthSq)), hit, mask, range)) return false;
  return self.EvaluateCoverHit(origin, hit, result);
}

}  // namespace

bool CGameCharacter::ProbeCover(const Vec3& origin, const Vec3& direction, SCoverHit& result, float range) const {
  return CastProbe(*this, origin, direction, result, range, kGridMaskWallProbe);
}

bool CGameCharacter::ProbeObstacle(const Vec3& origin, const Vec3& direction, SCoverHit& result, float range) const {
  return CastProbe(*this, origin, direction, result, range, kGridMaskLedgeProbe);
}

Vec3 CGameCharacter::FaceDirection(u32 face) { return SGridFace::Normal(face); }

bool CGameCharacter::EvaluateCoverHit(const Vec3& origin, const SGridHit& hit, SCoverHit& result) const {
  constexpr u32 kVerticalBit = 0x40;
  const SGridFace& face = hit.m_Face;
  if (!(face.m_uFlags & kVerticalBit)) return false;
  const float r = m_fColRadius + 0.1f;
  const Vec3 n = FaceDirection(face.m_uOrientation);
  // A wall face's half extent b runs up: its reference point is the foot of
  // the face, below the centre, and its height twice that half extent.
  const Vec3 reference{face.m_vCentre.x, face.m_vCentre.y - face.m_fHalfB, face.m_vCentre.z};
  const float faceHeight = 2.0f * face.m_fHalfB;
  result.m_Face = face;
  result.m_fHeight = reference.y + faceHeight - origin.y;
  result.m_fHitDistance = hit.m_fT;
  const float d = -((reference.x - origin.x) * n.x + (reference.z - origin.z) * n.z);
  result.m_fDistance = d;
  result.m_vCoverPoint = {reference.x + r * n.x, origin.y + r * n.y, reference.z + r * n.z};
  result.m_vStandPoint = origin - n * d + n * r;
  result.m_bValid = result.m_fHeight >= kMinCoverHeight;
  return result.m_bValid;
}

}  // namespace vost
