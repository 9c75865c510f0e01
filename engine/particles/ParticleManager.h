#pragma once

// CParticleManager: owns every particle of one scene: a fixed pool of 1500
// particle records, the list of emitter instances that feed it, the
// particle materials read from the database ("particles.materials.mat%d"),
// the vertex and index streams all materials draw from and a table of sines
// by whole degree. Once per simulation step Update ages and moves the
// particles and lets the instances emit, slowing distant emitters when the
// pool is oversubscribed; once per frame Render draws them, one indexed draw
// per material (ParticleRender.cpp).
//
// The engine application makes one at start-up (through the creator
// RegisterParticleManagerCreator hands it) and keeps it for the life of the
// process; other owners may make managers of their own. Managers share only
// the particle random generator.
//
// CParticle: one record of the pool. CParticleMaterial: one material, its
// draw record and this frame's range in the shared streams.
//
// Allocation: the pool is part of the manager; LoadMaterials makes the
// streams and the materials, CreateEmitter the instances, Render a
// temporary sort list per frame. Nothing is allocated per particle. Owns the
// materials (counted) and the streams; the emitter list holds no
// references, and camera and culler are weak. Main thread only; no locks.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/LinkedList.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "particles/ParticleEmitterInstance.h"
#include "render/IndexStream.h"
#include "render/RenderCall.h"
#include "render/RenderTypes.h"
#include "render/VertexStream.h"

namespace vost {

class CDrawPlate;
class CSGCamera;
class CSGCullContext;
class CSGCuller;
class CSGObject;
class CTexture;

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
  /// Keeps the texture in the record's slot 0 alive; null for none.
  TSmartPtr<CTexture> m_spTexture;
};

struct CParticle {
  /// Texture rectangle of the atlas tile: umin, vmin, umax, vmax.
  float m_afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  /// Null: simulated, never drawn.
  CParticleMaterial* m_pMaterial = nullptr;
  /// World position, or the offset in the emitter's space without kWorldSpace.
  Vec3 m_vPosition;
  /// Units per second, in the position's space.
  Vec3 m_vVelocity;
  /// Seconds left.
  float m_fLife = 0.0f;
  /// Degrees, kept in 0..360.
  float m_fAngle = 0.0f;
  /// Degrees per 1/30 s.
  float m_fSpin = 0.0f;
  /// The emitter's flag word at emission.
  u32 m_uiFlags = 0;
  /// Reads null once the emitter is gone.
  TWeakPtr<CParticleEmitterInstance> m_wpEmitter;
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

/// One vertex of the shared stream (format 0x2121).
struct SParticleVertex {
  Vec3 m_vPosition;
  Vec3 m_vNormal;
  /// Bytes red, green, blue, alpha in memory.
  u32 m_uColor;
  float m_fU;
  float m_fV;
};
static_assert(sizeof(SParticleVertex) == 36, "the stride of format 0x2121");

class CParticleManager {
 public:
  static constexpr i32 kMaxParticles = 1500;
  /// Position 3 floats, normal 3 floats, colour bytes, one float UV pair.
  static constexpr u32 kVertexFormat =
      kVertexPosition3Float | kVertexNormalFloat | kVertexColor | kVertexUV0Float;  // 0x2121
  /// Whole degrees 0..359, then 0..89 again for the cosines.
  static constexpr u32 kSineEntries = 450;

  /// Empty list, no materials, empty pool, limit 1500, rate scale 1. The
  /// streams and the sine table wait for LoadMaterials.
  CParticleManager();
  CParticleManager(const CParticleManager&) = delete;
  CParticleManager& operator=(const CParticleManager&) = delete;
  /// Empties the pool, unlinks every instance without destroying it and
  /// releases the materials; the streams release their buffers.
  ~CParticleManager();

  // --- Set-up ----------------------------------------------------------------

  /// Makes the streams (and writes the index pattern) and the sine table,
  /// then adds "particles.materials.mat0", "mat1", ... of the application's
  /// database up to the first that does not resolve. Call once.
  void LoadMaterials();
  /// Appends a material for `node` (nothing for an invalid reference): its
  /// texture from "plate_ref" or "plate", blend from "additive", shader from
  /// "shader" or "lightmap".
  void AddMaterial(const CDBNodePtr& node);
  /// The first material whose node is named `name` (ignoring case); failing
  /// that, the first whose texture is the same as `plate`'s; else null.
  CParticleMaterial* FindMaterial(const CDrawPlate* plate, const String& name) const;
  u32 GetMaterialCount() const { return m_aMaterials.GetCount(); }
  CParticleMaterial* GetMaterial(u32 index) const {
    return index < m_aMaterials.GetCount() ? m_aMaterials[index].Get() : nullptr;
  }

  // --- Limits and scale --------------------------------------------------------

  i32 GetMaxParticles() const { return kMaxParticles; }
  i32 GetParticleLimit() const { return m_iParticleLimit; }
  /// Limit = `limit` clamped to 1..1500; records past it are discarded.
  void SetParticleLimit(i32 limit);
  /// Emission rates are multiplied by this; the owner sets it (1 or 0.5 by
  /// graphics quality).
  float m_fRateScale = 1.0f;

  // --- Camera and culler (set by the owner before Update and Render) ----------

  void SetCamera(CSGCamera* camera);
  void SetCuller(CSGCuller* culler);
  /// Null when none is set or it is gone.
  CSGCamera* GetCamera() const;

  // --- Emitters ----------------------------------------------------------------

  /// A new instance of `node` following `owner` (may be null), linked at the
  /// tail of the list and initialised, held by no one yet: the caller takes a
  /// reference. Null for an invalid reference or when out of memory.
  CParticleEmitterInstance* CreateEmitter(const CDBNodePtr& node, CSGObject* owner);
  /// CreateEmitter, then the instance's countdown started.
  CParticleEmitterInstance* CreateEmitterByRef(const CDBNodePtr& node, CSGObject* owner);
  /// Unlinks `instance` when it is in this manager's list.
  void RemoveEmitter(CParticleEmitterInstance* instance) { m_Emitters.Remove(instance); }
  const TLinkedList<CParticleEmitterInstance>& GetEmitters() const { return m_Emitters; }

  // --- Simulation ----------------------------------------------------------------

  /// A pool record filled with `instance`'s defaults, its position and
  /// velocity; replaces the record at the write index when the pool is full.
  CParticle* AllocParticle(CParticleEmitterInstance& instance);
  /// One simulation step of `dt` seconds; nothing without a camera.
  void Update(float dt);

  // --- Drawing (ParticleRender.cpp) ----------------------------------------------

  /// BuildQuads, then SubmitQuads with `params`.
  void Render(const CSGCullContext* params);
  /// Writes this frame's quads, sorted back to front within each material.
  /// Without a camera every material's quad count becomes 0.
  void BuildQuads();
  /// One indexed draw per material that has quads this frame, with the shader
  /// bound under `params` (null: a default block).
  void SubmitQuads(const CSGCullContext* params);

  // --- State ---------------------------------------------------------------------

  i32 GetLiveCount() const { return m_iLiveCount; }
  i32 GetWriteIndex() const { return m_iWriteIndex; }
  float GetEmissionLoad() const { return m_fEmissionLoad; }
  float GetEffectiveLoad() const { return m_fEffectiveLoad; }
  const CParticle& GetParticle(u32 index) const { return m_aPool[index < kMaxParticles ? index : 0]; }
  CParticle& GetParticle(u32 index) { return m_aPool[index < kMaxParticles ? index : 0]; }
  CVertexStream& GetVertexStream() { return m_VertexStream; }
  CIndexStream& GetIndexStream() { return m_IndexStream; }

  /// Sine and cosine of a whole degree, reduced into 0..359 first.
  float Sin(i32 degrees) const { return m_afSine[ReduceDegrees(degrees)]; }
  float Cos(i32 degrees) const { return m_afSine[ReduceDegrees(degrees) + 90]; }
  static u32 ReduceDegrees(i32 degrees) { return u32(((degrees % 360) + 360) % 360); }

  // --- The particle random generator ------------------------------------------------
  // One state for every manager and instance, stepped by QuickRand's
  // recurrence: 0 at start and never reseeded, so a network session's
  // reseed of the shared generator does not change how particles fall.
  // Back at 0 when the application's manager goes, for the next run.

  /// A draw in [0, 32767].
  static u32 NextRandom();
  /// A draw / 32768: in [0, 1).
  static float NextUniform();
  /// Back to the start state (tests, and the end of a run).
  static void ResetRandom() { ms_uRandomState = 0; }

 private:
  /// Takes record `index` out of its material's count.
  void ReleaseMaterialOf(CParticle& particle);
  void UpdateParticles(float dt);
  void StepParticle(CParticle& particle, float dt);
  void UpdateEmitters(float dt, CSGCamera& camera);
  /// Stores the instances' quad axes for this frame.
  void ComputeAxes(const CSGCamera& camera);

  TLinkedList<CParticleEmitterInstance> m_Emitters;
  TArray<TSmartPtr<CParticleMaterial>> m_aMaterials;
  CParticle m_aPool[kMaxParticles];
  i32 m_iLiveCount = 0;
  i32 m_iWriteIndex = 0;
  float m_fEmissionLoad = 0.0f;
  float m_fEffectiveLoad = 0.0f;
  i32 m_iParticleLimit = kMaxParticles;
  CVertexStream m_VertexStream;
  CIndexStream m_IndexStream;
  float m_afSine[kSineEntries] = {};
  TWeakPtr<CSGCamera> m_wpCamera;
  TWeakPtr<CSGCuller> m_wpCuller;

  static u32 ms_uRandomState;
};

/// Hands the application the creator and destroyer of its particle manager.
void RegisterParticleManagerCreator();

}  // namespace vost
