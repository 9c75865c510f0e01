/*
 * Flies a weapon's shot from launch to its end; bullets, flames and grenades share the code and
 * differ by the values SetupKind gives them. Setup has to come before a launch, which sets the
 * position and velocity that Update works on. Update calls Move, Move calls Sweep to cast the step
 * and answer a hit, and the part of the step left after a bounce is flown in the same update. Once
 * the linger or the life has run out, ReportKills is called.
 */
#include "items/GameProjectile.h"

#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "foundation/FastMath.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"
#include "shaders/ASProjectileProperties.h"
#include "world/Triangle.h"

#include <algorithm>
#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CGameProjectile, "CGameProjectile", IObject);

namespace {

constexpr Vec3 kUp{0, 1, 0};

Vec3 FastNormalise(const Vec3& v) {
  const float length2 = Dot(v, v);
  return length2 > 0.0f ? v * FastRSqrt(length2) : v;
}

/// The cell's surface height in units: floor plus what stands on it.
float SurfaceHeight(const CWorldGrid::SGridCell& cell) {
  // Both heights are in 256ths of a unit: a floor of 512 with an occupant of 128 on it gives 2.5.
  return (static_cast<float>(cell.m_iFloor) + static_cast<float>(cell.m_iOccupantHeight)) / 256.0f;
}

}  // namespace

float CGameProjectile::GetGrenadeDragArea() {
  static const float area = 0.47f * (6.283f * 0.04f);
  return area;
}

CGameProjectile::CGameProjectile() : m_spShaderProperties(new (std::nothrow) CASProjectile_Properties()) {}

CGameProjectile::~CGameProjectile() {
  m_apCharactersHit.Clear();
  m_spShaderProperties.Reset();
  m_Weapon.Reset();
  m_Owner.Reset();
  m_spTravelFx.Reset();
  m_spMesh.Reset();
  m_Def = CDBNodePtr();
  m_AimTarget.Reset();
}

CDBGameWeaponDef* CGameProjectile::GetWeaponDef() const { return KindCast<CDBGameWeaponDef>(m_Def.Get()); }

bool CGameProjectile::IsNoticeable() const {
  const CDBGameWeaponDef* def = GetWeaponDef();
  return def && def->m_bVisibleProjectile;
}

CWorldObject* CGameProjectile::GetOwner() const { return m_Owner.Get(); }

CGameWeapon* CGameProjectile::GetWeapon() const { return KindCast<CGameWeapon>(m_Weapon.Get()); }

CGameCharacter* CGameProjectile::GetLocalPlayer() const { return m_pWorld ? m_pWorld->m_LocalPlayer.Get() : nullptr; }

float CGameProjectile::GetUpgradeFactor() const {
  const CGameWeapon* weapon = GetWeapon();
  // Looked up when needed and not stored at launch: a shot whose weapon is gone, or has no
  // definition, counts with factor 1.
  const CDBGameWeaponDef* def = weapon ? weapon->GetWeaponDef() : nullptr;
  return def ? def->GetUpgradeDamageFactor(weapon->GetUpgradeLevel()) : 1.0f;
}

// --- Set-up and launch -----------------------------------------------------------------

bool CGameProjectile::Setup(CWorldObject* owner, CGameWorld* world, const CDBNodePtr& definition, float damage) {
  m_Def = definition;
  m_pWorld = world;
  m_Owner = owner;
  if (const CGameCharacter* character = KindCast<CGameCharacter>(owner))
    m_Weapon = character->GetGear().GetCurrentWeapon();
  if (m_spShaderProperties) {
    m_spShaderProperties->m_vPrevPosition = Vec3{};
    m_spShaderProperties->m_Colour = Color4{1, 1, 0, 0};
    m_spShaderProperties->m_fScale = 1.0f;
  }
  m_fDamage = damage;
  if (CDBGameWeaponDef* def = GetWeaponDef()) {
    def->ReadFX();
    m_fThickness = def->m_fProjectileThickness;
    // A stretch above 1 would make the tail in Update grow away from the projectile at each step.
    m_fStretch = std::clamp(def->m_fProjectileStretch, 0.0f, 1.0f);
    m_fSpeed = std::clamp(def->m_fProjectileSpeed, 1.0f, 500.0f);
    m_fGlow = def->m_fProjectileGlow;
    m_fLinger = def->m_fProjectileLinger;
    m_Colour = def->m_ProjectileColor;
    m_FarColour = def->m_ProjectileColor2;
    if (m_spShaderProperties) m_spShaderProperties->m_Colour = m_Colour;
    m_fEffRange = def->m_fEffRange;
  }
  m_fInvRange = m_fEffRange > 0.0001f ? 1.0f / m_fEffRange : 0.0f;
  m_fLife = CDBNode::GetRealByURL(m_Def, CDBURL("life"), kDefaultLife);

  const CDBNodePtr travel = CDBNode::GetLinkByURL(m_Def, CDBURL("fx_travel"), CDBNodePtr());
  if (travel.IsValid() && m_pWorld && m_pWorld->m_spEffects) {
    m_vTravelFxOffset = GetVec3ByKey(m_Def, "fx_travel_off", Vec3{});
    m_spTravelFx = m_pWorld->m_spEffects->Spawn(travel);
    if (m_spTravelFx) m_spTravelFx->SetSource(owner);
  }
  SetupKind();
  if (m_fGlow > 0.0001f) m_uRenderMask |= kPassLightMap;
  if (m_bGrenade) {
    m_spMesh = CloneMeshByKey(m_Def, "mesh");
  } else if (const CDBGameWeaponDef* def = GetWeaponDef()) {
    if (CSGObject* mesh = KindCast<CSGObject>(def->m_ProjectileMesh.GetResource())) m_spMesh = mesh->Clone();
  }
  return true;
}

// The definition's keys choose between grenade, flame and bullet, and the grenade key wins over a
// flamethrower type. A detonation time of 0 tells Update and Sweep that there is no fuse, so the
// projectile acts on impact.
void CGameProjectile::SetupKind() {
  const bool grenade = CDBNode::GetBoolByURL(m_Def, CDBURL("grenade"), false);
  const bool flame = !grenade && CDBNode::GetStringByURL(m_Def, CDBURL("m_type"), String()) == "flamethrower";
  if (grenade) {
    m_fMass = kGrenadeMass;
    m_fDragArea = GetGrenadeDragArea();
    // A count of -1 means bounces without limit, since Sweep does not count it down; 0 ends the
    // flight at the first solid hit.
    m_iBounces = CDBNode::GetIntByURL(m_Def, CDBURL("bounces"), -1);
    m_fDetonationTimer = CDBNode::GetRealByURL(m_Def, CDBURL("deto_time"), kGrenadeDetonation);
    m_bBounceCharacters = CDBNode::GetBoolByURL(m_Def, CDBURL("bounce_characters"), true);
    m_bGrenade = true;
    m_uRenderMask |= kPassShadow;
  } else {
    m_fMass = flame ? kFlameMass : kBulletMass;
    m_fDragArea = flame ? kFlameDragArea : 0.0f;
    m_iBounces = CDBNode::GetIntByURL(m_Def, CDBURL("bounces"), 0);
    m_fDetonationTimer = 0.0f;
    m_bBounceCharacters = CDBNode::GetBoolByURL(m_Def, CDBURL("bounce_characters"), false);
  }
  m_fInvMass = 1.0f / m_fMass;
}

void CGameProjectile::Launch(const Vec3& from, const Vec3& to, const Vec3& direction) {
  LaunchWithVelocity(from, to, direction * m_fSpeed);
}

void CGameProjectile::LaunchWithAddedVelocity(const Vec3& from, const Vec3& to, const Vec3& direction,
                                              const Vec3& added) {
  LaunchWithVelocity(from, to, direction * m_fSpeed + added);
}

void CGameProjectile::LaunchWithVelocity(const Vec3& from, const Vec3& to, const Vec3& velocity) {
  m_fSpin = 0.0f;
  m_vOrigin = m_vPosition = from;
  // The stretch between the two points is swept first, so that a wall between them is not jumped
  // over. Sweep reflects m_vVelocity on a bounce, so it holds that stretch for now, and
  // m_bMeasuring is off to keep the stretch out of m_fTravelled.
  m_vVelocity = to - from;
  m_bMeasuring = false;
  m_bStopped = false;
  m_bBounced = false;
  Sweep(to, false);
  if (!m_bBounced && !m_bStopped) {
    m_vOrigin = m_vPosition = to;
    m_vVelocity = velocity;
    m_fTravelled = 0.0f;
    m_bMeasuring = true;
  }
  if (m_spShaderProperties) m_spShaderProperties->m_vPrevPosition = m_vPosition;
  if (CSGSpatialBlock* spatial = m_spMesh ? m_spMesh->GetSpatial() : nullptr) {
    const float length2 = Dot(m_vVelocity, m_vVelocity);
    const Vec3 forward = length2 > 0.0f ? m_vVelocity * (1.0f / std::sqrt(length2)) : Vec3{0, 0, 1};
    if (std::fabs(forward.y) > 0.99f) {
      // Straight up or down: no horizontal part to take the sides from.
      OrientMesh(-forward);
    } else {
      Matrix43 transform = spatial->m_Local.m_Transform;
      // The third row ends up along the velocity: for (0, 0, 1) the cross product is (-1, 0, 0),
      // so the rows become (1, 0, 0), (0, 1, 0) and (0, 0, 1).
      transform.rows[0] = -FastNormalise(Cross(m_vVelocity, kUp));
      transform.rows[1] = -FastNormalise(Cross(transform.rows[0], m_vVelocity));
      transform.rows[2] = Cross(transform.rows[0], transform.rows[1]);
      spatial->SetLocalTransform(transform);
    }
    Matrix43 transform = spatial->m_Local.m_Transform;
    transform.Translation() = m_vPosition;
    spatial->SetLocalTransform(transform);
  }
  if (m_spTravelFx) {
    PlaceTravelFx(Vec3{});
    const float length2 = Dot(m_vVelocity, m_vVelocity);
    m_spTravelFx->SetDir(length2 > 0.0f ? m_vVelocity * (1.0f / std::sqrt(length2)) : m_vVelocity);
  }
}

// --- Flight ----------------------------------------------------------------------------------

void CGameProjectile::OrientMesh(const Vec3& forward) {
  // Callers pass the reverse of the flight direction, as the third row comes out opposite to
  // forward: without spin, (0, 0, -1) gives the rows (1, 0, 0), (0, 1, 0) and (0, 0, 1).
  CSGSpatialBlock* spatial = m_spMesh ? m_spMesh->GetSpatial() : nullptr;
  if (!spatial) return;
  Matrix43 transform = spatial->m_Local.m_Transform;
  Matrix33 rows = transform.GetAxes();
  rows.rows[0] = std::fabs(forward.y) <= 0.99f ? FastNormalise(Cross(forward, kUp)) : FastNormalise(rows.rows[2]);
  rows.rows[1] = FastNormalise(Cross(rows.rows[0], forward));
  rows.rows[2] = Cross(rows.rows[0], rows.rows[1]);
  RotateRowsAboutAxis(rows, rows.rows[0], m_fSpin);
  transform.SetAxes(rows);
  spatial->SetLocalTransform(transform);
}

void CGameProjectile::PlaceTravelFx(const Vec3& lead) {
  if (!m_spTravelFx) return;
  Vec3 at = m_vPosition + m_vTravelFxOffset;
  // With a mesh the offset runs along the mesh's axes from its place, so the mesh transform has to
  // be written before this call; without one it is added along the world's axes.
  if (const CSGSpatialBlock* spatial = m_spMesh ? m_spMesh->GetSpatial() : nullptr) {
    const Matrix43& m = spatial->m_Local.m_Transform;
    const Vec3& o = m_vTravelFxOffset;
    at = m.rows[0] * o.x + m.rows[1] * o.y + m.rows[2] * o.z + m.rows[3];
  }
  m_spTravelFx->SetPosition(at + lead);
}

void CGameProjectile::Update(float dt) {
  if (IsFinished()) {
    ReportKills();
    return;
  }
  m_bBounced = false;
  if (m_bStopped) {
    m_fLinger -= dt;
  } else {
    // Move returns the time not flown because of a bounce, and forces act for the time that was
    // flown. If a step of 0.016 s hits at a quarter of its way, 0.012 s is left and ApplyForces
    // gets 0.004.
    float left = Move(dt);
    ApplyForces(dt - left);
    u32 stalls = 0;
    float consumed = dt - left;
    while (left >= 0.001f && stalls < 3) {
      // A projectile caught between surfaces can bounce without using up time; after three such
      // passes the rest of the step is dropped, which keeps the loop finite.
      if (consumed < 0.001f) ++stalls;
      const float next = Move(left);
      ApplyForces(left - next);
      consumed = left - next;
      left = next;
    }
    const float speed2 = Dot(m_vVelocity, m_vVelocity);
    if (m_spMesh && speed2 > 0.0001f) {
      const float speed = std::sqrt(speed2);
      if (m_bGrenade && speed > 1.0f) m_fSpin += 2.0f * speed * dt;
      OrientMesh(m_vVelocity * (-1.0f / speed));
    }
    if (CSGSpatialBlock* spatial = m_spMesh ? m_spMesh->GetSpatial() : nullptr) {
      Matrix43 transform = spatial->m_Local.m_Transform;
      transform.Translation() = m_vPosition;
      spatial->SetLocalTransform(transform);
    }
    if (m_spTravelFx) {
      PlaceTravelFx(m_vVelocity * dt);
      if (m_spShaderProperties) m_spTravelFx->SetDir(m_vPosition - m_spShaderProperties->m_vPrevPosition);
    }
    m_fLife -= dt;
  }
  if (m_fDetonationTimer > 0.0f) {
    const float before = m_fDetonationTimer;
    m_fDetonationTimer -= dt;
    if (m_fDetonationTimer <= 0.0f) {
      Detonate();
    } else if (m_iBounces == -1) {
      ShowCountdown(before, m_fDetonationTimer);
    }
  }
  if (IsFinished()) ReportKills();
  if (dt > 0.01f && m_spShaderProperties) {
    // Shortens the tail in steps of 1/60 s, at most three, so that a longer update shortens it
    // more: with a stretch of 0.5, an update of 1/30 s takes two steps and leaves a quarter of the
    // length.
    float rest = dt;
    for (u32 i = 0; i < 3 && rest > 0.01f; ++i, rest -= 1.0f / 60.0f) {
      if (m_bStopped) m_fStretch = std::max(0.0f, m_fStretch - 1.0f / 15.0f);
      Vec3& tail = m_spShaderProperties->m_vPrevPosition;
      tail = m_vPosition + (tail - m_vPosition) * m_fStretch;
    }
  }
}

void CGameProjectile::ShowCountdown(float before, float after) {
  CGameCharacter* player = GetLocalPlayer();
  UIFloatingMessages* messages = player ? player->m_pFloatingMessages.Get() : nullptr;
  if (!messages) return;
  static const struct {
    float at;
    const char16_t* text;
  } kMarks[] = {{1.5f, u"3"}, {1.0f, u"2"}, {0.5f, u"1"}};
  for (const auto& mark : kMarks) {
    // True only in the update that crosses the mark, so each digit appears once: going from 1.51
    // to 1.49 shows the 3.
    if (before > mark.at && after <= mark.at) {
      messages->AddAt(m_vPosition, StringW(mark.text), Color4{1, 1, 0, 0}, false, nullptr, nullptr, 2.0f, 1.0f, 4.0f);
    }
  }
}

bool CGameProjectile::IsFinished() const { return (m_bStopped && m_fLinger <= 0.0f) || m_fLife <= 0.0f; }

float CGameProjectile::Move(float dt) {
  const Vec3 target = m_vPosition + m_vVelocity * dt;
  const float left = Sweep(target, m_bMayHitOwner);
  if (m_uMedium != kOpenAir && m_pWorld) {
    const u32 targetKey = CWorldGrid::KeyFromPoint(target.x, target.z);
    if (CWorldGrid::KeyFromPoint(m_vPosition.x, m_vPosition.z) != targetKey) {
      const CWorldGrid::SGridCell& cell = m_pWorld->m_Grid.FindCell(targetKey);
      if (SurfaceHeight(cell) < target.y || cell.m_uOccupantSurface != m_uMedium) {
        m_fDensity = kAirDensity;
        m_uMedium = kOpenAir;
      }
    }
  }
  return left * dt;
}

void CGameProjectile::ApplyForces(float t) {
  if (m_fDragArea > 0.0001f) {
    const float k = m_fInvMass * m_fDensity * m_fDragArea * 0.5f * t;
    // Drag acts on each axis by itself and against its sign: with k at 0.01, a component of -4
    // goes to -3.84.
    for (float* v : {&m_vVelocity.x, &m_vVelocity.y, &m_vVelocity.z}) {
      *v -= k * *v * *v * (*v < 0.0f ? -1.0f : 1.0f);
    }
  }
  m_vVelocity.y -= kGravity * t;
}

// Flies one straight step to the target, or to the first thing in the way, and returns the
// fraction still to be flown after a bounce. It returns 0 when the step is done, when the
// projectile stops and when what it meets ends the step.
float CGameProjectile::Sweep(const Vec3& target, bool mayHitOwner) {
  const Vec3 delta = target - m_vPosition;
  const float length2 = Dot(delta, delta);
  // A step too short to cast is not flown: flown without a cast, a grenade
  // at rest sinks into the surface it lies on and its next cast starts
  // behind it. Gravity lengthens a slow projectile's step past the limit
  // within a few updates.
  if (length2 <= 0.0001f) return 0.0f;
  const Vec3 u = delta * FastRSqrt(length2);
  SDirectionalCast cast;
  // The cast reaches 0.0001 past both ends, so a surface lying exactly at the start or the target
  // is still met.
  cast.m_vFrom = m_vPosition - u * 0.0001f;
  cast.m_vTo = target + u * 0.0001f;
  cast.m_bGroupA = cast.m_bGroupB = cast.m_bTestNodes = cast.m_bAheadOnly = 1;
  cast.m_uNodeMask = 2;
  CGameCollisionWorld* collision = m_pWorld ? m_pWorld->GetCollisionWorld() : nullptr;
  SAttachmentGuard guard;
  if (!mayHitOwner) CGameCharacter::PushAttachmentFlag(guard, m_Owner.Get());
  // A piercing projectile flies on from inside the characters it has hit:
  // their bodies are hidden from its casts as the owner's is, or it would
  // meet its first victim again at every later step and never get past.
  TArray<SAttachmentGuard> passed;
  if (passed.SetCount(m_apCharactersHit.GetCount())) {
    for (u32 i = 0; i < passed.GetCount(); ++i) {
      CGameCharacter::PushAttachmentFlag(passed[i], m_apCharactersHit[i].Get());
    }
  }
  const bool hit = collision && collision->DirectionalCast(cast);
  // The flags come off in the reverse order of pushing, the owner's last, and before the returns
  // below could leave them set.
  for (u32 i = passed.GetCount(); i-- > 0;) CGameCharacter::PopAttachmentFlag(passed[i]);
  if (!mayHitOwner) CGameCharacter::PopAttachmentFlag(guard);
  const Vec3 before = m_vPosition;
  if (!hit) {
    m_vPosition = target;
    if (m_bMeasuring) m_fTravelled += Distance(before, m_vPosition);
    return 0.0f;
  }
  const float t = cast.m_fFraction;
  m_vPosition = cast.m_vFrom + (cast.m_vTo - cast.m_vFrom) * t;
  if (cast.m_pTriangle) m_vPosition = m_vPosition + cast.m_pTriangle->m_vNormal * 0.001f;
  if (m_bMeasuring) m_fTravelled += Distance(before, m_vPosition);

  CWorldObject* object = collision->GetHitObject();
  const SGridHit* grid = collision->GetGridHit();
  const u32 surface = grid ? grid->m_Face.m_uSurface : 0;
  // A hit off the grid counts as passed through when it has an object, and so uses up no bounce.
  const bool passThrough = grid ? CGameWorld::IsWaterOccupantHit(*grid) : object != nullptr;
  CGameCharacter* character = m_bBounceCharacters ? nullptr : KindCast<CGameCharacter>(object);
  const CDBGameWeaponDef* def = GetWeaponDef();
  const bool piercing = def && def->m_bPiercingProjectiles;

  if (m_fDetonationTimer < 0.0001f || m_iBounces == 0 || character) {
    if (character) {
      // Catches a character whose body could not be hidden above, so that it is not hit twice.
      if (WasHit(character)) return 0.0f;
      m_apCharactersHit.Append(TWeakPtr<CGameCharacter>(character));
    }
    const bool stop = (!passThrough && m_iBounces == 0) || (character && !piercing);
    OnHit(object, surface, stop);
    if (stop) {
      m_bStopped = true;
      return 0.0f;
    }
  }
  if (!passThrough) {
    // With 2 bounces, two solid hits bring the count to 0 and the third one stops the flight.
    if (m_iBounces != -1) --m_iBounces;
    // From the first bounce on, the player's own grenades and ricochets can
    // come back at the player.
    if (m_Owner.Get() && m_Owner.Get() == GetLocalPlayer()) m_bMayHitOwner = true;
  }
  if (Dot(m_vVelocity, m_vVelocity) < 0.01f) {
    m_vVelocity = Vec3{};
    return 0.0f;
  }
  PlayImpactFX(surface);
  if (piercing && m_iBounces == 0) return 0.0f;

  const Vec3 n = grid ? SGridFace::Normal(grid->m_Face.m_uOrientation) : -u;
  m_vLastNormal = n;
  m_bBounced = true;
  const Vec3 v = m_vVelocity;
  Vec3 kept = v;
  if (surface == kWater && passThrough) {
    // Twice the 0.0001 by which a cast backs off, so along an unchanged direction the next one
    // starts beyond the water face.
    m_vPosition = m_vPosition + u * 0.0002f;
    kept = v * kWaterSlowdown;
    m_fDensity = kWaterDensity;
    m_uMedium = kWater;
  }
  // Dot(n, v) is negative on the way in, so this adds speed along the normal. A kBounceNormal of 1
  // would slide along the surface and 2 would mirror the velocity, before damping.
  m_vVelocity = (kept - n * (kBounceNormal * Dot(n, v))) * kBounceDamping;
  if (m_spShaderProperties) m_spShaderProperties->m_vPrevPosition = m_vPosition;
  return std::clamp(1.0f - t, 0.0f, 1.0f);
}

bool CGameProjectile::WasHit(const CGameCharacter* character) const {
  for (const TWeakPtr<CGameCharacter>& hit : m_apCharactersHit) {
    if (hit.Get() == character) return true;
  }
  return false;
}

// Stopping keeps Update from moving the projectile, and the timer, now at or below 0, keeps this
// from running again. The mesh goes at once, while m_fLinger still delays the end.
void CGameProjectile::Detonate() {
  m_bStopped = true;
  const CDBGameWeaponDef* def = GetWeaponDef();
  if (def && def->m_DetonateFx.IsValid() && m_pWorld && m_pWorld->m_spEffects) {
    const float factors[4] = {1.0f, GetUpgradeFactor(), 1.0f, 1.0f};
    m_pWorld->m_spEffects->SpawnAt(def->m_DetonateFx, m_vPosition, m_Owner.Get(), factors);
  }
  m_spMesh.Reset();
}

// --- Free functions ------------------------------------------------------------------------

Vec3 GetVec3ByKey(const CDBNodePtr& node, const char* key, const Vec3& def) {
  return CDBNode::GetVec3ByURL(node, CDBURL(key), def);
}

TSmartPtr<CSGObject> CloneMeshByKey(const CDBNodePtr& node, const char* key) {
  if (!node.IsValid()) return TSmartPtr<CSGObject>();
  CSGObject* mesh = KindCast<CSGObject>(node.GetResourceByURL(CDBURL(key)));
  return mesh ? mesh->Clone() : TSmartPtr<CSGObject>();
}

// Turns each row about the axis, which must have unit length. About (1, 0, 0) by a right angle,
// (0, 1, 0) becomes (0, 0, 1). The axis may itself be one of the rows, as in OrientMesh: turned
// about itself it comes back unchanged but for rounding, so the rows after it see the same axis.
void RotateRowsAboutAxis(Matrix33& rows, const Vec3& axis, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  for (Vec3& row : rows.rows) {
    const Vec3 kept = row;
    row = kept * c + Cross(axis, kept) * s + axis * (Dot(axis, kept) * (1.0f - c));
  }
}

}  // namespace vost
