#pragma once

// CParticleManager: owns every particle of one scene: a fixed pool of 1500
// particle records, the particle materials read from the database, the
// vertex and index streams all materials draw from. The engine application makes one at start-up (through the
// creator RegisterParticleManagerCreator hands it) and keeps it for the life
// of the process; other owners may make managers of their own.
//
// CParticle: one record of the pool. CParticleMaterial: one material, its
// draw record and this frame's range in the shared streams.
//
// Construction fills the pool with empty records; the streams get their
// buffers when the materials are loaded. Owns the materials (counted)
// and the streams. Main thread only; no locks.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "render/IndexStream.h"
#include "render/RenderCall.h"
#include "render/VertexStream.h"

namespace vost {

class CParticleMaterial : public CRefObject {
 public:
  CRenderCall m_RenderCall;
  /// Pool records using this material.
  u32 m_uiLiveCount = 0;
  /// This frame's range in the shared streams.
  u32 m_uiFirstIndex = 0;
  u32 m_uiNextVertex = 0;
  u32 m_uiQuads = 0;
  CDBNodePtr m_Node;
};

struct CParticle {
  /// Texture rectangle of the atlas tile: umin, vmin, umax, vmax.
  float m_afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  /// Null: simulated, never drawn.
  CParticleMaterial* m_pMaterial = nullptr;
  Vec3 m_vPosition;
  Vec3 m_vVelocity;
  float m_fLife = 0.0f;
  /// Degrees, kept in 0..360.
  float m_fAngle = 0.0f;
  /// Degrees per 1/30 s.
  float m_fSpin = 0.0f;
  u32 m_uiFlags = 0;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
  float m_fBaseWidth = 0.0f;
  float m_fBaseHeight = 0.0f;
  float m_fTotalLife = 0.0f;
  float m_fScaleUpTime = 0.0f;
  float m_fScaleDownTime = 0.0f;
  /// Alpha in bits 24..31, blue 16..23, green 8..15, red 0..7.
  u32 m_uiColor = 0;
  float m_fFadeInTime = 0.0f;
  float m_fFadeOutTime = 0.0f;
  float m_fDrag = 0.0f;
  float m_fGravity = 0.0f;
  float m_fBounciness = 0.0f;
};

class CParticleManager {
 public:
  static constexpr i32 kMaxParticles = 1500;

  CParticleManager() = default;
  CParticleManager(const CParticleManager&) = delete;
  CParticleManager& operator=(const CParticleManager&) = delete;
  /// Empties the pool and releases the materials; the streams release their
  /// buffers.
  ~CParticleManager();

  i32 GetMaxParticles() const { return kMaxParticles; }
  i32 GetParticleLimit() const { return m_iParticleLimit; }
  i32 GetLiveCount() const { return m_iLiveCount; }
  u32 GetMaterialCount() const { return m_aMaterials.GetCount(); }
  const CParticle& GetParticle(u32 index) const { return m_aPool[index < kMaxParticles ? index : 0]; }

  /// Emission rates are multiplied by this; the owner sets it (1 or 0.5 by
  /// graphics quality).
  float m_fRateScale = 1.0f;

 private:
  TArray<TSmartPtr<CParticleMaterial>> m_aMaterials;
  CParticle m_aPool[kMaxParticles];
  i32 m_iLiveCount = 0;
  i32 m_iWriteIndex = 0;
  i32 m_iParticleLimit = kMaxParticles;
  CVertexStream m_VertexStream;
  CIndexStream m_IndexStream;
};

/// Hands the application the creator and destroyer of its particle manager.
void RegisterParticleManagerCreator();

}  // namespace vost
