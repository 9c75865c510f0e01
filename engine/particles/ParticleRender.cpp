// CParticleManager's drawing: the live records become camera-facing or
// oriented quads, sorted back to front, written into the shared vertex
// stream in each material's range, and drawn with one call per material.

#include "foundation/FastMath.h"
#include "foundation/Saturate.h"
#include "particles/ParticleManager.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGSpatialBlock.h"

#include <algorithm>
#include <cstring>

namespace vost {

namespace {

using I = CParticleEmitterInstance;

/// What the quads are built from: the camera's axes, position, range and
/// planes.
struct SParticleView {
  Vec3 m_vRight;
  Vec3 m_vUp;
  Vec3 m_vForward;
  Vec3 m_vEye;
  float m_fNear;
  float m_fFar;
  const CSGCamera::SPlane* m_pPlanes;
};

struct SSortEntry {
  const CParticle* m_pParticle;
  Vec3 m_vPosition;
  float m_fDepth;
};

/// A record drawn a little outside a side plane still shows: its quad has a
/// size.
constexpr float kPlaneMargin = -0.5f;
constexpr float kTiny = 0.0001f;

/// The depth's bits as a key in the order of the depths, total even for a
/// NaN (which sorts to one end instead of breaking the sort's ordering).
u32 DepthKey(float depth) {
  u32 bits;
  std::memcpy(&bits, &depth, sizeof bits);
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

/// Farther first; records at one depth keep their pool order, as the stable
/// sort this replaces left them. An in-place sort: the C library's stable
/// qsort takes a heap buffer for a list of this size every frame.
bool DrawsBefore(const SSortEntry& a, const SSortEntry& b) {
  const u32 ka = DepthKey(a.m_fDepth);
  const u32 kb = DepthKey(b.m_fDepth);
  return ka != kb ? ka > kb : a.m_pParticle < b.m_pParticle;
}

/// v scaled by the fast inverse square root of its squared length; a zero
/// vector stays zero.
Vec3 FastNormalise(const Vec3& v) {
  const float q = v.LengthSquared();
  return q > 0.0f ? v * FastRSqrt(q) : v;
}

SParticleView MakeView(CSGCamera& camera) {
  const Matrix43& world = camera.GetSpatial()->m_World.m_Transform;
  return {world.rows[0], world.rows[1], world.rows[2], world.rows[3], camera.m_fNear, camera.m_fFar, camera.m_Planes};
}

bool InsideSides(const SParticleView& view, const Vec3& p) {
  // Left, right and top; a particle below the view is left to the clipper.
  for (u32 plane : {CSGCamera::kPlaneSide0, CSGCamera::kPlaneSide1, CSGCamera::kPlaneSide3}) {
    if (Dot(view.m_pPlanes[plane].m_vNormal, p) + view.m_pPlanes[plane].m_fD < kPlaneMargin) return false;
  }
  return true;
}

/// The record's colour with its alpha faded in after birth or out before
/// death.
u32 FadedColor(const CParticle& particle, float age) {
  const float alpha = float(particle.m_uiColor >> 24) / 255.0f;
  float faded;
  if (particle.m_fFadeInTime > kTiny && age < particle.m_fFadeInTime) {
    faded = alpha * age / particle.m_fFadeInTime;
  } else if (particle.m_fFadeOutTime > kTiny && particle.m_fLife < particle.m_fFadeOutTime) {
    faded = alpha * particle.m_fLife / particle.m_fFadeOutTime;
  } else {
    return particle.m_uiColor;
  }
  return (particle.m_uiColor & 0x00FFFFFFu) | (u32(faded * 255.0f) & 0xFFu) << 24;
}

float SizeScale(const CParticle& particle, float age) {
  if (particle.m_fScaleUpTime > kTiny && age < particle.m_fScaleUpTime) return age / particle.m_fScaleUpTime;
  if (particle.m_fScaleDownTime > kTiny && particle.m_fLife < particle.m_fScaleDownTime) {
    return particle.m_fLife / particle.m_fScaleDownTime;
  }
  return 1.0f;
}

}  // namespace

// --- Axes of the instances ----------------------------------------------------

void CParticleManager::ComputeAxes(const CSGCamera& camera) {
  const Matrix43& world = camera.GetSpatial()->m_World.m_Transform;
  const Vec3& right = world.rows[0];
  const Vec3& up = world.rows[1];
  const Vec3& forward = world.rows[2];
  const Vec3& eye = world.rows[3];
  for (CParticleEmitterInstance* instance = m_Emitters.GetFirst(); instance; instance = instance->GetNext()) {
    const Vec3& v = instance->m_vVelocity;
    const Matrix43& transform = instance->m_Transform;
    if (instance->m_uFlags & I::kSpark) {
      const Vec3 d = (instance->GetWorldPosition() - eye) * 0.01f;
      const float speed = v.Length();
      const Vec3 a = speed > kTiny ? v * (0.2f / speed + 0.1f) : up;
      const Vec3 b = Cross(d, a);
      instance->m_vAxisA = a;
      instance->m_vAxisB = b.Length() > kTiny ? Normalise(b) : right;
    } else if (instance->m_uFlags & I::kRotationFromVelocity) {
      Vec3 m = (instance->m_vMinVelocity + instance->m_vMaxVelocity) * 0.5f;
      if (!(instance->m_uFlags & I::kWorldSpace)) m = transform.TransformVector(m);
      m += v;
      instance->m_vAxisB = m.Length() > kTiny ? Normalise(m) : m;
      const Vec3 a = Cross(instance->m_vAxisB, forward);
      instance->m_vAxisA = a.Length() > kTiny ? Normalise(a) : a;
    } else if (instance->m_uFlags & I::kAlignUp) {
      instance->m_vAxisA = transform.rows[2];
      instance->m_vAxisB = transform.rows[0];
    } else {
      instance->m_vAxisA = right;
      instance->m_vAxisB = up;
    }
  }
}

namespace {

/// Writes the four vertices of `particle` seen at world position `p`; the
/// manager lends its sine table.
void WriteQuad(const CParticleManager& table, const SParticleView& view, const CParticle& particle, const Vec3& p,
               SParticleVertex* out) {
  const CParticleEmitterInstance* emitter = particle.m_wpEmitter.Get();
  Vec3 a = emitter ? emitter->m_vAxisA : view.m_vRight;
  Vec3 b = emitter ? emitter->m_vAxisB : view.m_vUp;
  const Vec3 v = emitter ? emitter->m_vVelocity : Vec3{};
  if (particle.m_uiFlags & I::kAlignUpWorld) {
    a = {1, 0, 0};
    b = {0, 0, 1};
  }
  const float age = particle.m_fTotalLife - particle.m_fLife;
  const float s = SizeScale(particle, age);
  const float w = particle.m_fWidth * s + particle.m_fBaseWidth;
  const float h = particle.m_fHeight * s + particle.m_fBaseHeight;
  const u32 color = FadedColor(particle, age);
  a *= w;
  b *= h;

  Vec3 q[4];
  Vec3 n[4];
  const u32 flags = particle.m_uiFlags;
  if (flags & I::kSpark) {
    a += (v - particle.m_vVelocity) * 0.1f;
    q[0] = p - a + b;
    q[1] = p + b;
    q[2] = p - a - b;
    q[3] = p - b;
    for (Vec3& normal : n) normal = -view.m_vForward;
  } else if (flags & I::kSpark2) {
    const float px = particle.m_vPosition.x;
    const float py = particle.m_vPosition.y;
    const Vec3 d = view.m_vRight * px + view.m_vUp * py;
    const Vec3 side = view.m_vRight * -py + view.m_vUp * px;
    q[0] = p + side * h;
    q[1] = p + side * h + d * w;
    q[2] = p - side * h;
    q[3] = p - side * h + d * w;
    for (Vec3& normal : n) normal = -view.m_vForward;
  } else if (flags & I::kSpark3) {
    const float speed = particle.m_vVelocity.Length();
    const Vec3 u = speed < kTiny ? Vec3{0, -1, 0} : particle.m_vVelocity;
    const float length = speed < kTiny ? 1.0f : speed;
    const Vec3 e = FastNormalise(p - view.m_vEye);
    const Vec3 side = FastNormalise(Cross(u, e)) * w;
    const float along = Dot(u * (1.0f / length), e);
    const float g = 1.0f + length * (1.0f - (along < 0.0f ? -along : along));
    const Vec3 l = FastNormalise(Cross(side, e)) * (h * g);
    const float k = 0.05f * length < 1.0f ? 0.05f * length : 1.0f;
    const Vec3 centre = p + l * k;
    const Vec3 corners[4] = {l - side, side + l, -side - l, side - l};
    for (int i = 0; i < 4; ++i) {
      q[i] = centre + corners[i];
      n[i] = FastNormalise(corners[i] + Vec3{0, 1, 0});
    }
  } else {
    if (particle.m_fAngle != 0.0f) {
      const i32 degree = SaturatingCast<i32>(particle.m_fAngle);
      const float sine = table.Sin(degree);
      const float cosine = table.Cos(degree);
      const Vec3 turnedA = a * cosine + b * sine;
      b = b * cosine - a * sine;
      a = turnedA;
    }
    q[0] = p - a + b;
    q[1] = p + a + b;
    q[2] = p - a - b;
    q[3] = p + a - b;
    const Vec3 lean = (flags & I::kNormalUp) ? Vec3{0, 1, 0} : -view.m_vForward;
    for (int i = 0; i < 4; ++i) n[i] = FastNormalise(q[i] - p + lean);
  }

  const float* rect = particle.m_afRect;
  const float uv[4][2] = {{rect[0], rect[1]}, {rect[2], rect[1]}, {rect[0], rect[3]}, {rect[2], rect[3]}};
  for (int i = 0; i < 4; ++i) out[i] = {q[i], n[i], color, uv[i][0], uv[i][1]};
}

}  // namespace

// --- Building -----------------------------------------------------------------

void CParticleManager::BuildQuads() {
  CSGCamera* camera = m_wpCamera.Get();
  u32 quads = 0;
  for (TSmartPtr<CParticleMaterial>& material : m_aMaterials) {
    material->m_uiQuads = 0;
    if (!camera || material->m_uiLiveCount == 0) continue;
    material->m_uiFirstIndex = 6 * quads;
    material->m_uiNextVertex = 4 * quads;
    quads += material->m_uiLiveCount;
  }
  // Without a camera nothing is drawn, rather than last frame's quads.
  if (!camera || m_iLiveCount == 0) return;

  ComputeAxes(*camera);
  if (camera->m_uiCamFlags & CSGCamera::kFrustumBits) camera->UpdateFrustum();
  auto* vertices = static_cast<SParticleVertex*>(m_VertexStream.Lock(0, u32(m_iLiveCount) * 4));
  if (!vertices) return;

  const SParticleView view = MakeView(*camera);
  TArray<SSortEntry> entries;
  entries.Reserve(u32(m_iLiveCount));
  const float eyeDepth = Dot(view.m_vForward, view.m_vEye);
  for (i32 i = 0; i < m_iLiveCount; ++i) {
    const CParticle& particle = m_aPool[i];
    if (!particle.m_pMaterial) continue;
    const CParticleEmitterInstance* emitter = particle.m_wpEmitter.Get();
    const bool world = (particle.m_uiFlags & I::kWorldSpace) != 0;
    // A local record has no place without its emitter.
    if (!emitter && !world) continue;
    const Vec3 p = world ? particle.m_vPosition : emitter->m_Transform.TransformPoint(particle.m_vPosition);
    const float depth = Dot(view.m_vForward, p) - eyeDepth;
    if (depth < view.m_fNear || depth > view.m_fFar || !InsideSides(view, p)) continue;
    entries.Append({&particle, p, depth});
  }
  std::sort(entries.begin(), entries.end(), &DrawsBefore);

  for (const SSortEntry& entry : entries) {
    CParticleMaterial& material = *entry.m_pParticle->m_pMaterial;
    // The range was sized by the live count; a record beyond it (none is
    // expected) is left out rather than written into the next range.
    if (material.m_uiQuads >= material.m_uiLiveCount) continue;
    WriteQuad(*this, view, *entry.m_pParticle, entry.m_vPosition, vertices + material.m_uiNextVertex);
    material.m_uiNextVertex += 4;
    ++material.m_uiQuads;
  }
  m_VertexStream.Unlock();
}

// --- Submission ---------------------------------------------------------------

void CParticleManager::SubmitQuads(const CSGCullContext* params) {
  CRenderDevice* device = CRenderDevice::Get();
  if (!device) return;
  static const CSGCullContext kDefaultParams;
  const CSGCullContext* block = params ? params : &kDefaultParams;
  for (TSmartPtr<CParticleMaterial>& material : m_aMaterials) {
    if (material->m_uiQuads == 0) continue;
    CRenderCall& record = material->m_RenderCall;
    // The binding multiplies the block's tint into the record's colour and
    // adds its projector: start each frame from the material's own state, or
    // a dimmed pass would darken the particles a little more every frame.
    record.m_Color = Color4{1.0f, 1.0f, 1.0f, 1.0f};
    record.m_wpProjector[0].Reset();
    record.m_wpProjector[1].Reset();
    record.SetShader(record.m_pShader, block);
    record.m_wpContextObject = block->m_SubmitRef;
    device->Submit(record, material->m_uiFirstIndex, 6 * material->m_uiQuads, kPrimitiveFromStream, RQ_IMMEDIATE);
  }
}

void CParticleManager::Render(const CSGCullContext* params) {
  BuildQuads();
  SubmitQuads(params);
}

}  // namespace vost
