/*
 * Runs one emitter made from an emitter node: it decides each step whether to emit, and gives new
 * particles their place, motion and spin. Init copies the node's parameters, turns its switches
 * into flag bits and looks up the tiles. Update then works out visibility and the emit flag from
 * those bits. EmitOne draws random values within the node's ranges, while EmitAt takes position
 * and velocity from its caller; both get their particle from the manager and do nothing when it
 * has none to give.
 */
#include "particles/ParticleEmitterInstance.h"

#include "app/EngineGameApp.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "foundation/Bounds.h"
#include "particles/DBParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"

#include <cmath>

namespace vost {

namespace {

/// The owner's world transform; null for an owner without a spatial part.
const Matrix43* OwnerTransform(const CSGObject* owner) {
  const CSGSpatialBlock* spatial = owner ? owner->GetSpatial() : nullptr;
  // Points into the owner's spatial block, so it is used at once and not kept.
  return spatial ? &spatial->m_World.m_Transform : nullptr;
}

u32 ToByte(float f) {
  const float clamped = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  // Truncates rather than rounds: 0.5 gives 127, and only 1 or more gives 255.
  return u32(clamped * 255.0f);
}

void SetFlag(u32& flags, u32 bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

/// sqrt(q + uniform x (1 - q)) x max with q = min / max, or 0 for a maximum
/// of 0.0001 or less (and then nothing is drawn).
float RootRange(float lo, float hi) {
  // Also keeps the division below away from zero. With lo 0 and hi 2, a draw of 0.25 gives
  // sqrt(0.25) x 2 = 1, so results crowd towards the maximum.
  if (hi <= 0.0001f) return 0.0f;
  const float q = lo / hi;
  return std::sqrt(q + CParticleManager::NextUniform() * (1.0f - q)) * hi;
}

}  // namespace

u32 PackParticleColor(float a, float r, float g, float b) {
  // Red ends up in the lowest byte and alpha in the highest: opaque red packs to 0xFF0000FF.
  return ToByte(a) << 24 | ToByte(b) << 16 | ToByte(g) << 8 | ToByte(r);
}

float CParticleEmitterInstance::Uniform(float lo, float hi) { return lo + (hi - lo) * CParticleManager::NextUniform(); }

// --- Initialisation ------------------------------------------------------------

void CParticleEmitterInstance::Init(const CDBNodePtr& node, CParticleManager* manager, CSGObject* owner) {
  // Manager, owner and transform are stored before the node is checked, so an instance given a
  // node of another kind is still placed but has no definition or tiles. InitTiles, called last,
  // needs the manager set here.
  m_pManager = manager;
  m_pOwner = owner;
  if (const Matrix43* transform = OwnerTransform(owner)) m_Transform = *transform;

  const CDBParticleEmitter* emitter = KindCast<CDBParticleEmitter>(node.GetNode());
  if (!emitter) return;
  m_pDefinition = emitter;
  CopyEmission(*emitter);

  const Color4& c = emitter->m_Color;
  m_uColor = PackParticleColor(c.a, c.r, c.g, c.b);

  SetFlag(m_uFlags, kActiveWhenVisible, emitter->m_bActiveWhenVisible);
  SetFlag(m_uFlags, kDisableWhenCulled, emitter->m_bDisableWhenCulled);
  // The flag is the inverse of the key, so a node that leaves "local" unset emits in world space.
  SetFlag(m_uFlags, kWorldSpace, !emitter->m_bLocal);
  SetFlag(m_uFlags, kSizeFromObject, emitter->m_bSizeFromObject);
  SetFlag(m_uFlags, kRotationFromVelocity, emitter->m_bRotationFromVelocity);
  SetFlag(m_uFlags, kSpark, emitter->m_bSpark);
  SetFlag(m_uFlags, kSpark2, emitter->m_bSpark2);
  SetFlag(m_uFlags, kSpark3, emitter->m_bSpark3);
  SetFlag(m_uFlags, kBounce, emitter->m_bBounce);
  SetFlag(m_uFlags, kNormalUp, emitter->m_bNormalUp);
  SetFlag(m_uFlags, kAlignUp, emitter->m_bAlignUp);
  SetFlag(m_uFlags, kAlignUpWorld, emitter->m_bAlignUpWorld);

  InitTiles(*emitter);
}

// --- Per step ------------------------------------------------------------------

void CParticleEmitterInstance::Update(float dt, CSGCamera* camera, CSGCuller* culler) {
  if (!(m_uFlags & kNeverCulled)) {
    if (m_pOwner) SetFlag(m_uFlags, kHidden, m_pOwner->IsHidden());
    // Tested where the transform stood before this step, because following the owner comes at the
    // end of the method.
    const CBoundSphere sphere(m_Transform.Translation(), m_fRadius);
    bool visible = !camera || camera->TestSphere(sphere);
    // The culler's test is by position: the part of the level holding the
    // sphere's centre.
    if (visible && camera && culler) visible = culler->IsPositionVisible(sphere.m_vCentre);
    SetFlag(m_uFlags, kCulled, !visible);
  } else {
    // Clearing kHidden as well means such an emitter ignores its owner being hidden.
    m_uFlags &= ~(kHidden | kCulled);
  }

  // This only switches emission on. Going out of view later does not clear kEmit here unless
  // kDisableWhenCulled is set too.
  if ((m_uFlags & kActiveWhenVisible) && !(m_uFlags & (kHidden | kCulled))) m_uFlags |= kEmit;
  // The step in which the countdown runs out still emits: with 0.05 left and a dt of 0.1, kEmit is
  // set and the countdown ends at -0.05.
  if (m_fCountdown > 0.0f) {
    m_uFlags |= kEmit;
    m_fCountdown -= dt;
  }
  // Has to follow the two rules above, since it overrides both. The countdown keeps running while
  // the emitter is culled, and an owner that is merely hidden does not stop emission here.
  if ((m_uFlags & kDisableWhenCulled) && (m_uFlags & kCulled)) m_uFlags &= ~kEmit;

  if (m_uFlags & kFollowOwner) {
    if (const Matrix43* transform = OwnerTransform(m_pOwner)) m_Transform = *transform;
  }
  // The local offset moves where world-space particles start (see
  // GetEmissionPoint), not the transform: added to the transform every
  // emitting step, it would carry an emitter without owner away by the
  // offset each step until its creator placed it again.
}

Vec3 CParticleEmitterInstance::GetEmissionPoint() const {
  // The offset turns with the emitter, as it is given in the emitter's own axes.
  return m_Transform.Translation() + m_Transform.TransformVector(m_vLocalOffset);
}

void CParticleEmitterInstance::EmitOne() {
  CParticle* particle = m_pManager ? m_pManager->AllocParticle(*this) : nullptr;
  if (!particle) return;
  const Matrix43* owner = OwnerTransform(m_pOwner);
  // The owner's current transform is preferred even when the emitter does not follow it; its own
  // serves when the owner has none.
  const Matrix43& basis = owner ? *owner : m_Transform;
  const bool world = (m_uFlags & kWorldSpace) != 0;
  const CParticleManager& table = *m_pManager;

  Vec3 offset;
  if (m_bSpherical) {
    const float yaw = Uniform(m_vMinYawPitchRadius.x, m_vMaxYawPitchRadius.x);
    const float pitch = Uniform(m_vMinYawPitchRadius.y, m_vMaxYawPitchRadius.y);
    const float radius = RootRange(m_vMinYawPitchRadius.z, m_vMaxYawPitchRadius.z);
    // The tables take whole degrees, so the fraction is dropped: 45.9 becomes 45.
    const i32 y = i32(yaw);
    const i32 p = i32(pitch);
    // Yaw turns about the vertical axis and pitch lifts: yaw 90, pitch 0 and radius 2 give (0, 0,
    // 2).
    offset = Vec3{table.Cos(y) * table.Cos(p), table.Sin(p), table.Sin(y) * table.Cos(p)} * radius;
  } else {
    offset = {Uniform(m_vMinPosition.x, m_vMaxPosition.x), Uniform(m_vMinPosition.y, m_vMaxPosition.y),
              Uniform(m_vMinPosition.z, m_vMaxPosition.z)};
  }
  // Added to the position AllocParticle left in the particle, not written over it. A local
  // particle keeps the offset in the emitter's space, untransformed.
  particle->m_vPosition += world ? basis.TransformVector(offset) : offset;

  Vec3 velocity;
  if (m_bSpherical) {
    const i32 e = i32(Uniform(m_vMinYawPitchSpeed.y, m_vMaxYawPitchSpeed.y));
    const float speed = RootRange(m_vMinYawPitchSpeed.z, m_vMaxYawPitchSpeed.z);
    // Built from the offset, radius included: a particle flies out along its
    // own direction from the emitter, lifted by the elevation.
    velocity = Vec3{offset.x * table.Cos(e), table.Sin(e) + offset.y * table.Cos(e), offset.z * table.Cos(e)} * speed;
  } else {
    velocity = {Uniform(m_vMinVelocity.x, m_vMaxVelocity.x), Uniform(m_vMinVelocity.y, m_vMaxVelocity.y),
                Uniform(m_vMinVelocity.z, m_vMaxVelocity.z)};
  }
  particle->m_vVelocity += world ? basis.TransformVector(velocity) : velocity;

  particle->m_fAngle = Uniform(m_fMinAngle, m_fMaxAngle);
  particle->m_fSpin = Uniform(m_fMinAngleVelocity, m_fMaxAngleVelocity);
}

void CParticleEmitterInstance::EmitAt(const Vec3& position, const Vec3& velocity, float timeOffset) {
  // Checked before allocating, so a particle that would already be dead takes no place: a life
  // time of 2 with an offset of -2 emits nothing, while -0.5 passes and shortens the life by 0.5.
  if (m_fLifeTime <= -timeOffset || !m_pManager) return;
  CParticle* particle = m_pManager->AllocParticle(*this);
  if (!particle) return;
  particle->m_fLife += timeOffset;
  // Replaces what AllocParticle set, and applies neither the basis nor the world-space flag: the
  // caller's values are used as they are.
  particle->m_vPosition = position;
  particle->m_vVelocity = velocity;
  particle->m_fAngle = Uniform(m_fMinAngle, m_fMaxAngle);
  particle->m_fSpin = Uniform(m_fMinAngleVelocity, m_fMaxAngleVelocity);
}

void CParticleEmitterInstance::InitTiles(const CDBParticleEmitter& emitter) {
  // Reset before the early return, so without an application, registry or manager the instance has
  // no tiles. The loop adds at most one entry per tile key, which m_aTiles must have room for.
  m_uTileCount = 0;
  CEngineGameApp* app = CEngineGameApp::Get();
  const CTileMap* tiles = app ? app->GetPlateRegistry() : nullptr;
  if (!tiles || !m_pManager) return;
  for (const String& name : emitter.m_astrBox) {
    const CPlateTile* tile = tiles->FindTile(name.GetCStr());
    if (!tile) break;
    CParticleMaterial* material = m_pManager->FindMaterial(tile->GetPlate(), emitter.m_strMaterial);
    // A tile no material draws is skipped; the names after it still count.
    if (!material) continue;
    SParticleTile& entry = m_aTiles[m_uTileCount++];
    entry.m_afRect[0] = tile->m_fU;
    entry.m_afRect[1] = tile->m_fV;
    // The tile stores origin and size, the entry two corners: a U of 0.25 with a width of 0.5
    // gives 0.25 and 0.75.
    entry.m_afRect[2] = tile->m_fU + tile->m_fDU;
    entry.m_afRect[3] = tile->m_fV + tile->m_fDV;
    entry.m_pMaterial = material;
  }
}

}  // namespace vost
