#include "particles/ParticleManager.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "app/EngineServices.h"
#include "database/DBURL.h"
#include "draw2d/DrawPlate.h"
#include "foundation/FastMath.h"
#include "foundation/QuickRand.h"
#include "foundation/Runtime.h"
#include "particles/DBParticleEmitter.h"
#include "platform/Platform.h"
#include "render/RenderTypes.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCuller.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace vost {

u32 CParticleManager::ms_uRandomState = 0;

namespace {

CParticleManager* CreateParticleManager() { return new (std::nothrow) CParticleManager(); }

// The application's manager goes with its run: the next run's particles
// start the sequence again, as the first run's did.
void DestroyParticleManager(CParticleManager* manager) {
  delete manager;
  CParticleManager::ResetRandom();
}

constexpr i32 kQuadIndices = 6;
constexpr i32 kQuadVertices = 4;
// Usage codes of the shared streams: the vertices are rewritten every frame,
// the indices written once.
constexpr u16 kVertexUsage = kUsageRespecify | kUsageRespecifyRange;
constexpr u16 kIndexUsage = kUsageStatic | kUsageRespecifyRange;
// Render-state bits of every particle material: blended, no depth writes,
// both faces.
constexpr u32 kMaterialFlags = RCF_TRANSPARENT | RCF_NO_DEPTH_WRITE | RCF_TWO_SIDED;
constexpr u32 kBlendAlpha = 1;
constexpr u32 kBlendAdditive = 3;
// The sine table's own constant, not pi.
constexpr float kTablePi = 3.1415f;
// The throttle's falloff with distance from the camera.
constexpr float kThrottleFalloff = 0.02f;

/// Whether the installed shader manager has a shader of its own for `id`
/// (every number it cannot name falls back to its default shader).
bool IsKnownShader(u32 id) {
  if (id == 0) return false;
  CShaderManager* manager = CShaderManager::Get();
  return id < manager->GetTypeCount() || std::strcmp(manager->GetTypeName(id), "INVALID") != 0;
}

}  // namespace

u32 CParticleManager::NextRandom() { return QuickRand::Next(ms_uRandomState); }

float CParticleManager::NextUniform() { return QuickRand::NextFloat(ms_uRandomState); }

// --- Construction -------------------------------------------------------------

CParticleManager::CParticleManager() = default;

CParticleManager::~CParticleManager() {
  m_iLiveCount = 0;
  m_iWriteIndex = 0;
  // The instances outlive the manager in their creators' hands: inert, and
  // without a pointer to a manager that is gone.
  while (CParticleEmitterInstance* instance = m_Emitters.GetFirst()) {
    instance->m_pManager = nullptr;
    instance->m_uTileCount = 0;
    instance->Unlink();
  }
  for (CParticle& particle : m_aPool) {
    particle.m_pMaterial = nullptr;
    particle.m_wpEmitter.Reset();
  }
  // Zeroed before they are released: a material still held elsewhere must
  // not claim records of a pool that is gone.
  for (TSmartPtr<CParticleMaterial>& material : m_aMaterials) {
    if (material) material->m_uiLiveCount = 0;
  }
  m_aMaterials.Clear();
}

void CParticleManager::LoadMaterials() {
  m_iLiveCount = 0;
  m_iWriteIndex = 0;
  m_fEmissionLoad = 0.0f;
  m_fEffectiveLoad = 0.0f;

  m_VertexStream.Clear();
  m_VertexStream.Create(kVertexFormat, u32(kMaxParticles * kQuadVertices), kPrimitiveTriangles, kVertexUsage);
  m_IndexStream.Clear();
  if (m_IndexStream.Create(kDataUInt16, u32(kMaxParticles * kQuadIndices), kPrimitiveTriangles, kIndexUsage)) {
    if (auto* indices = static_cast<u16*>(m_IndexStream.Lock(0, u32(kMaxParticles * kQuadIndices)))) {
      for (u32 quad = 0; quad < u32(kMaxParticles); ++quad) {
        const u16 first = u16(quad * kQuadVertices);
        const u16 pattern[kQuadIndices] = {first,          u16(first + 1), u16(first + 2),
                                           u16(first + 2), u16(first + 1), u16(first + 3)};
        std::memcpy(indices + quad * kQuadIndices, pattern, sizeof(pattern));
      }
      m_IndexStream.Unlock();
    }
  }

  for (u32 degree = 0; degree < 360; ++degree) m_afSine[degree] = std::sin(float(degree) * kTablePi / 180.0f);
  for (u32 degree = 360; degree < kSineEntries; ++degree) m_afSine[degree] = m_afSine[degree - 360];

  for (u32 number = 0;; ++number) {
    char path[48];
    std::snprintf(path, sizeof(path), "particles.materials.mat%u", number);
    const CDBNodePtr node = GetDBNode(CEngineGameApp::Get(), path);
    if (node.IsNull()) break;
    AddMaterial(node);
  }
}

void CParticleManager::AddMaterial(const CDBNodePtr& node) {
  if (node.IsNull()) return;
  TSmartPtr<CParticleMaterial> material = new (std::nothrow) CParticleMaterial();
  if (!material) return;
  material->m_Node = node;
  CRenderCall& record = material->m_RenderCall;
  record.m_uFlags |= kMaterialFlags;
  record.m_eColorMode = 0;

  CTexture* texture = nullptr;
  const CDrawPlate* plate =
      KindCast<CDrawPlate>(node.Resolve(CDBURL(node->GetString("plate_ref", String::GetEmpty()))).GetResource());
  if (plate) {
    texture = plate->GetTexture();
  } else {
    texture = KindCast<CTexture>(node.GetResourceByURL(CDBURL(node->GetString("plate", String::GetEmpty()))));
  }
  material->m_spTexture = texture;
  record.m_apTextures[0] = texture;

  record.m_eBlendMode = node->GetBool("additive", false) ? kBlendAdditive : kBlendAlpha;
  record.m_pVertexStream = &m_VertexStream;
  record.m_pIndexStream = &m_IndexStream;

  // The id is the name's four bytes in reading order ("aFLI" is 61 46 4C 49).
  const String& shader = node->GetString("shader", String::GetEmpty());
  u32 id = 0;
  if (shader.GetLength() == 4) std::memcpy(&id, shader.GetCStr(), sizeof(id));
  if (IsKnownShader(id)) {
    record.SetShaderFromMaterial(id, nullptr);
  } else {
    record.SetShaderFromMaterial(
        node->GetBool("lightmap", false) ? CShaderManager::kTypeLightMap : CShaderManager::kTypeDefault, nullptr);
  }
  m_aMaterials.Append(material);
}

CParticleMaterial* CParticleManager::FindMaterial(const CDrawPlate* plate, const String& name) const {
  if (!name.IsEmpty()) {
    for (const TSmartPtr<CParticleMaterial>& material : m_aMaterials) {
      const String& stored = material->m_Node.GetName();
      if (EqualsFoldedAscii(stored.GetCStr(), stored.GetLength(), name.GetCStr(), name.GetLength())) {
        return material.Get();
      }
    }
  }
  const CTexture* texture = plate ? plate->GetTexture() : nullptr;
  if (!texture) return nullptr;
  for (const TSmartPtr<CParticleMaterial>& material : m_aMaterials) {
    if (material->m_spTexture && texture->IsSame(material->m_spTexture.Get())) return material.Get();
  }
  return nullptr;
}

void CParticleManager::SetParticleLimit(i32 limit) {
  m_iParticleLimit = limit < 1 ? 1 : (limit > kMaxParticles ? kMaxParticles : limit);
  if (m_iLiveCount > m_iParticleLimit) {
    for (i32 i = m_iParticleLimit; i < m_iLiveCount; ++i) ReleaseMaterialOf(m_aPool[i]);
    m_iLiveCount = m_iParticleLimit;
  }
  if (m_iWriteIndex > m_iParticleLimit) m_iWriteIndex = m_iParticleLimit;
}

void CParticleManager::SetCamera(CSGCamera* camera) { m_wpCamera = camera; }

void CParticleManager::SetCuller(CSGCuller* culler) { m_wpCuller = culler; }

CSGCamera* CParticleManager::GetCamera() const { return m_wpCamera.Get(); }

// --- Emitters -----------------------------------------------------------------

CParticleEmitterInstance* CParticleManager::CreateEmitter(const CDBNodePtr& node, CSGObject* owner) {
  if (node.IsNull()) return nullptr;
  auto* instance = new (std::nothrow) CParticleEmitterInstance(this);
  if (!instance) return nullptr;
  m_Emitters.Append(instance);
  instance->Init(node, this, owner);
  return instance;
}

CParticleEmitterInstance* CParticleManager::CreateEmitterByRef(const CDBNodePtr& node, CSGObject* owner) {
  CParticleEmitterInstance* instance = CreateEmitter(node, owner);
  if (instance) instance->InitLifeTime();
  return instance;
}

// --- Simulation ---------------------------------------------------------------

void CParticleManager::ReleaseMaterialOf(CParticle& particle) {
  if (particle.m_pMaterial && particle.m_pMaterial->m_uiLiveCount > 0) --particle.m_pMaterial->m_uiLiveCount;
}

CParticle* CParticleManager::AllocParticle(CParticleEmitterInstance& instance) {
  // Only a full pool replaces records at the write index. Below the limit the
  // next free record is taken: after the limit was raised the write index may
  // still point into the live records, and writing there would drop a live
  // particle's material count and bring a dead record back.
  const bool full = m_iLiveCount >= m_iParticleLimit;
  const i32 k = full ? m_iWriteIndex : m_iLiveCount;
  CParticle& particle = m_aPool[k];
  if (full) ReleaseMaterialOf(particle);
  particle.m_wpEmitter = &instance;
  particle.m_fWidth = instance.m_fWidth;
  particle.m_fHeight = instance.m_fHeight;
  particle.m_fBaseWidth = instance.m_fBaseWidth;
  particle.m_fBaseHeight = instance.m_fBaseHeight;
  particle.m_fTotalLife = instance.m_fLifeTime;
  particle.m_fScaleUpTime = instance.m_fScaleUpTime;
  particle.m_fScaleDownTime = instance.m_fScaleDownTime;
  particle.m_fFadeInTime = instance.m_fFadeInTime;
  particle.m_fFadeOutTime = instance.m_fFadeOutTime;
  particle.m_fDrag = instance.m_fDrag;
  particle.m_fGravity = instance.m_fGravity;
  particle.m_fBounciness = instance.m_fBounciness;

  const u32 color = instance.m_uColor;
  particle.m_uiColor =
      PackParticleColor(float(color >> 24) / 255.0f * instance.m_fAlphaFactor, float(color & 0xFF) / 255.0f,
                        float((color >> 8) & 0xFF) / 255.0f, float((color >> 16) & 0xFF) / 255.0f);

  // A record of an instance without tiles (EmitAt) takes no material: it is
  // simulated but not drawn, rather than drawn with whatever tile the slot's
  // previous occupant showed.
  particle.m_pMaterial = nullptr;
  if (const u32 tiles = instance.GetTileCount(); tiles > 0) {
    const SParticleTile& tile = instance.GetTile(NextRandom() % tiles);
    std::memcpy(particle.m_afRect, tile.m_afRect, sizeof(particle.m_afRect));
    particle.m_pMaterial = tile.m_pMaterial;
  }
  if (particle.m_pMaterial) ++particle.m_pMaterial->m_uiLiveCount;

  if (instance.m_uFlags & CParticleEmitterInstance::kWorldSpace) {
    particle.m_vPosition = instance.GetEmissionPoint();
    particle.m_vVelocity = instance.m_vVelocity;
  } else {
    particle.m_vPosition = instance.m_vLocalOffset;
    particle.m_vVelocity = Vec3{};
  }
  particle.m_fLife = particle.m_fTotalLife;
  particle.m_fAngle = 0.0f;
  particle.m_fSpin = 0.0f;
  particle.m_uiFlags = instance.m_uFlags;

  m_iWriteIndex = k == m_iParticleLimit - 1 ? 0 : k + 1;
  if (m_iLiveCount < m_iParticleLimit) ++m_iLiveCount;
  return &particle;
}

void CParticleManager::Update(float dt) {
  CSGCamera* camera = m_wpCamera.Get();
  if (!camera) return;
  UpdateParticles(dt);
  UpdateEmitters(dt, *camera);
}

void CParticleManager::UpdateParticles(float dt) {
  for (i32 i = 0; i < m_iLiveCount;) {
    CParticle& particle = m_aPool[i];
    particle.m_fLife -= dt;
    if (particle.m_fLife <= 0.0f) {
      // Unordered removal: the last live record takes this slot and is
      // stepped in this same pass.
      ReleaseMaterialOf(particle);
      --m_iLiveCount;
      if (i != m_iLiveCount) particle = m_aPool[m_iLiveCount];
      m_aPool[m_iLiveCount].m_wpEmitter.Reset();
      m_aPool[m_iLiveCount].m_pMaterial = nullptr;
      m_iWriteIndex = m_iLiveCount;
      continue;
    }
    StepParticle(particle, dt);
    ++i;
  }
}

void CParticleManager::StepParticle(CParticle& particle, float dt) {
  particle.m_vPosition += particle.m_vVelocity * dt;
  particle.m_vVelocity.x *= particle.m_fDrag;
  particle.m_vVelocity.z *= particle.m_fDrag;
  particle.m_vVelocity.y = particle.m_vVelocity.y * particle.m_fDrag + particle.m_fGravity * dt;
  particle.m_fAngle += particle.m_fSpin * dt * 30.0f;
  if (particle.m_fAngle < 0.0f) {
    particle.m_fAngle += 360.0f;
  } else if (particle.m_fAngle > 360.0f) {
    particle.m_fAngle -= 360.0f;
  }

  if (!(particle.m_uiFlags & CParticleEmitterInstance::kBounce) || particle.m_vPosition.y >= 0.07f) return;
  Vec3& v = particle.m_vVelocity;
  v.x *= particle.m_fBounciness;
  v.z *= particle.m_fBounciness;
  particle.m_fSpin *= particle.m_fBounciness;
  v.y = std::fabs(v.y * particle.m_fBounciness);
  if (CPlatform* platform = CPlatform::Get()) {
    IRandom* random = platform->GetRandom();
    v.x += 0.1f * random->RandRangeF(-v.y, v.y);
    v.z += 0.1f * random->RandRangeF(-v.y, v.y);
  }
  if (v.LengthSquared() < 2.0f * 2.0f) {
    particle.m_vPosition.y = 0.075f;
    v.y = 0.0f;
    particle.m_fSpin = 0.0f;
    particle.m_fGravity = 0.0f;
  }
}

void CParticleManager::UpdateEmitters(float dt, CSGCamera& camera) {
  const float limit = float(m_iParticleLimit);
  float throttle = 1.0f;
  if (m_fEmissionLoad > limit) {
    throttle = (m_fEmissionLoad / limit) * (m_fEffectiveLoad / limit);
    if (throttle < 1.0f) throttle = 1.0f;
  }
  m_fEmissionLoad = 0.0f;
  m_fEffectiveLoad = 0.0f;

  CSGCuller* culler = m_wpCuller.Get();
  const Vec3 eye = camera.GetSpatial()->GetWorldPosition();
  for (CParticleEmitterInstance* instance = m_Emitters.GetFirst(); instance;) {
    // An instance's update may end it (a creator may react); take the next
    // one first.
    CParticleEmitterInstance* next = instance->GetNext();
    instance->m_uFlags &= ~CParticleEmitterInstance::kEmit;
    instance->Update(dt, &camera, culler);
    if (instance->m_uFlags & CParticleEmitterInstance::kEmit) {
      const float rate = instance->m_fEmitRate * m_fRateScale;
      if (instance->GetTileCount() > 0 && rate > 0.0001f) {
        const float q = (instance->GetWorldPosition() - eye).LengthSquared();
        const float distance = q < 0.0001f ? 0.0f : q * FastRSqrt(q);
        const float interval =
            (1.0f / rate) * throttle * (1.0f - (1.0f - 1.0f / throttle) / (1.0f + kThrottleFalloff * distance));
        instance->m_fAccumulator -= dt;
        while (instance->m_fAccumulator <= 0.0f) {
          instance->m_fAccumulator += interval;
          instance->EmitOne();
        }
        m_fEmissionLoad += rate * instance->m_fLifeTime;
        m_fEffectiveLoad += instance->m_fLifeTime / interval;
      }
    }
    instance = next;
  }
}

void RegisterParticleManagerCreator() {
  CEngineServices::SetParticleManager(&CreateParticleManager, &DestroyParticleManager);
}

}  // namespace vost
