#pragma once

// CParticleEmitterInstance: one live emitter of a scene. A particle manager
// makes it from an "emitter" node (CDBParticleEmitter), links it into its
// emitter list and initialises it; the instance copies the node's
// parameters, may follow a scene object, decides once per simulation step
// whether it emits and puts particles into its manager's pool with random
// position, velocity, angle and spin.
//
// Lifetime: made through CParticleManager::CreateEmitter or CreateEmitterByRef
// with no reference held; the creator takes one (TSmartPtr) and releases it
// to end the emitter. Destruction unlinks it from the manager's list and its
// weak-reference proxy stops resolving, so its particles see it gone. The
// owner is not counted: whoever sets one keeps it alive while the instance
// follows it. The definition node is not counted either; the database keeps
// it. Allocates nothing after construction. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/LinkedList.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "particles/DBParticleEmitter.h"

namespace vost {

class CParticleEmitterInstance;
class CParticleManager;
class CSGCamera;
class CSGCuller;
class CSGObject;
class CParticleMaterial;

/// The intrusive link an instance lies in its manager's emitter list by.
using CParticleEmitterLink = TLinkedListNode<CParticleEmitterInstance>;

/// An atlas tile an instance may give its particles: texture rectangle and
/// the material that draws it.
struct SParticleTile {
  float m_afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  CParticleMaterial* m_pMaterial = nullptr;
};

class CParticleEmitterInstance : public CParticleEmitterLink, public CRefObject, public SParticleEmission {
 public:
  /// The flag word. Each particle copies it at emission; the bits marked
  /// "particle" act on the particle, the others on the instance.
  enum EFlags : u32 {
    kHidden = 0x1,             // the owner's hidden bit, refreshed by Update
    kEmit = 0x2,               // emit in this step
    kActiveWhenVisible = 0x4,  // emits continuously while visible
    kFollowOwner = 0x8,        // the transform is copied from the owner
    kWorldSpace = 0x10,        // particle: lives in world coordinates
    kSpark = 0x40,             // particle
    kSpark2 = 0x80,            // particle
    kSizeFromObject = 0x100,   // stored only
    kRotationFromVelocity = 0x400,
    kNeverCulled = 0x800,  // set by a creator: always visible
    kAlignUp = 0x1000,
    kDisableWhenCulled = 0x2000,
    kCulled = 0x4000,         // result of the visibility test
    kSpark3 = 0x8000,         // particle
    kBounce = 0x10000,        // particle
    kNormalUp = 0x20000,      // particle
    kAlignUpWorld = 0x40000,  // particle
  };
  static constexpr u32 kMaxTiles = 4;

  /// Inert until Init: no tiles, rate 0, follow-owner set.
  explicit CParticleEmitterInstance(CParticleManager* manager) : m_pManager(manager) {}
  ~CParticleEmitterInstance() override = default;

  /// Takes manager and owner (the transform becomes the owner's world
  /// transform), then, when the node is an emitter, copies its parameters,
  /// colour, flag keys and tiles. Any other node leaves the instance inert.
  virtual void Init(const CDBNodePtr& node, CParticleManager* manager, CSGObject* owner);
  /// Emits one particle with random offset, velocity, angle and spin.
  virtual void EmitOne();
  /// Refreshes visibility and decides whether to emit in this step (sets
  /// kEmit); moves with the owner. Camera and culler may be null.
  virtual void Update(float dt, CSGCamera* camera, CSGCuller* culler);
  /// One particle at `position` with `velocity` (the record's space), aged by
  /// -`timeOffset`; nothing when the particle's life would not be positive.
  virtual void EmitAt(const Vec3& position, const Vec3& velocity, float timeOffset);

  /// Starts the emission countdown unless one is running.
  void InitLifeTime() {
    if (m_fCountdown <= 0.0f) m_fCountdown = m_fDuration;
  }
  /// Stops the countdown.
  void ResetLifeTime() { m_fCountdown = 0.0f; }

  /// Null once the manager is gone.
  CParticleManager* GetManager() const { return m_pManager; }
  /// The node this instance was made from, or null for an inert one.
  const CDBParticleEmitter* GetDefinition() const { return m_pDefinition; }
  u32 GetTileCount() const { return m_uTileCount; }
  const SParticleTile& GetTile(u32 index) const { return m_aTiles[index < kMaxTiles ? index : 0]; }
  /// The transform's translation.
  const Vec3& GetWorldPosition() const { return m_Transform.Translation(); }
  /// Where world-space particles start: the local offset carried by the
  /// transform.
  Vec3 GetEmissionPoint() const;

  const CDBParticleEmitter* m_pDefinition = nullptr;
  u32 m_uFlags = kFollowOwner;
  /// Seconds of emission left.
  float m_fCountdown = 0.0f;
  /// Run down by the manager's update; an emission each time it passes 0.
  float m_fAccumulator = 0.0f;
  /// The emitter's own velocity; a creator may set it.
  Vec3 m_vVelocity;
  /// The quad axes the renderer works out once per frame.
  Vec3 m_vAxisA;
  Vec3 m_vAxisB;
  /// Alpha in bits 24..31, blue 16..23, green 8..15, red 0..7.
  u32 m_uColor = 0;
  /// Multiplies the alpha of every emitted particle.
  float m_fAlphaFactor = 1.0f;
  /// Axis rows X, Y, Z and translation; the owner's, or written by the
  /// creator when there is none.
  Matrix43 m_Transform = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
  CSGObject* m_pOwner = nullptr;

 private:
  // The manager forgets itself in its instances when it goes.
  friend class CParticleManager;

  /// Looks the tile keys up in the application's tile map.
  void InitTiles(const CDBParticleEmitter& emitter);
  /// A uniform value in [lo, hi) from the particle generator.
  static float Uniform(float lo, float hi);

  CParticleManager* m_pManager = nullptr;
  SParticleTile m_aTiles[kMaxTiles];
  u32 m_uTileCount = 0;
};

/// Packs a colour's components, each clamped to 0..1, scaled by 255 and
/// truncated: alpha << 24 | blue << 16 | green << 8 | red.
u32 PackParticleColor(float a, float r, float g, float b);

}  // namespace vost
