#pragma once

// CDBGameFX ("CDBGameFX", "dbIX"): a game effect as a database node. The one
// class serves three ways: as the "instance" child of an effect definition
// (the template live effects are cloned from), as a placed effect under a
// level's "effects" node (the node itself plays), and as a live effect that
// the effects container (effects/GameEffects.h) spawned and keeps in its
// list. It is the base of the simple and the key-framed effect kinds; the
// base itself plays nothing.
//
// What every kind shares: its place ("pos", "dir"), the path of its
// definition ("def"; resolved once from the application's database and
// cached until a Touch or Restart), the gates "pause" (taken at each start)
// and "channel" (the world channel that switches it; negative: never), four
// scale factors given by whoever plays it ([0] sound volume, [1] damage,
// [2] damage radius, [3] noise radius), weak links to the object that caused
// it (source), the one it was played on (target) and the one that carries
// it (attached), a noise source of its own, the container that lists it
// (owner) and the world it plays in. Each Update first starts it when it
// needs to, then follows its live target, or else its live attached object:
// position and forward axis are copied from the object's world transform.
//
// The direction the instance base reports (GetLookAt) stays the zero vector:
// an effect points with "dir" (SetDir), which is never normalised here.
//
// Counted like every node. Source, target and attached object are weak;
// owner and world are plain pointers the container keeps valid. A node
// destroyed while its owner still lists it leaves the list without a second
// destruction. Main thread only.

#include "characters/Noise.h"
#include "database/DBNodePtr.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "gameworld/GameInstance.h"
#include "world/WorldObject.h"

namespace vost {

class CDBManager;
class CGameEffects;
class CGameWorld;
class CParticleManager;
class CSGCamera;

class CDBGameFX : public IDBGameLocator {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr const char* kDefaultDef = "/game.fx.default";
  static constexpr u32 kScaleCount = 4;
  /// The scale factors' slots.
  enum EScale : u32 { kScaleVolume, kScaleDamage, kScaleRadius, kScaleNoise };

  /// "pos" (0, 0, 0), "dir" (0, 0, 1), "pause" false, "channel" -1, "def"
  /// kDefaultDef, declared in that order; scale factors 1, needs start and
  /// keep set, listed by `owner` (none from the class record and cloning).
  explicit CDBGameFX(CGameEffects* owner = nullptr);
  /// A still-set owner drops the node from its list first.
  ~CDBGameFX() override;

  TSmartPtr<CDBNode> Allocate() const override;
  /// Enters the class record in `database`'s registry.
  static void Register(CDBManager& database);

  /// Raises the change counter, drops the cached definition and makes the
  /// next Update start the effect again.
  void Touch() override;

  // --- The instance base -------------------------------------------------------

  void SetPosition(const Vec3& position) override { m_vPosition = position; }
  Vec3 GetPosition() const override { return m_vPosition; }
  /// The cached definition; looked up by the path ("def") while the cache
  /// is null, so a path that names nothing is looked up at every call.
  CDBNodePtr GetDef() override;

  // --- The effect's lifecycle ------------------------------------------------------

  /// Starts when it needs to, then follows the live target or else the live
  /// attached object.
  virtual void Update(float dt);
  /// Draws the effect with the world render's camera and flag; the base
  /// draws nothing.
  virtual void Render(CSGCamera* camera, u32 flag);
  /// Whether the effect has finished; never for the base.
  virtual bool IsDone() const { return false; }
  /// Drops the cached definition and starts at once.
  virtual void Restart();
  /// Needs start cleared, "pause" copied into the paused flag. Derived kinds
  /// call it first.
  virtual void Start();

  // --- Set-up ---------------------------------------------------------------------------

  /// The node's absolute path becomes "def" and the node the cached
  /// definition; nothing for null or a node without a path.
  void SetDefinition(const CDBNodePtr& definition);
  /// The object (none: clear) becomes the source and the noise's maker.
  void SetSource(CWorldObject* object);
  /// The object becomes the target and, when it lives, the noise's maker;
  /// none clears the target only.
  void SetTarget(CWorldObject* object);
  void SetAttach(CSGObject* object) { m_Attached = object; }
  void SetDir(const Vec3& direction) { m_vDirection = direction; }
  void SetScaleFactors(float volume, float damage, float radius, float noise);
  void SetScaleFactors(const float factors[kScaleCount]);
  void SetOwner(CGameEffects* owner) { m_pOwner = owner; }
  void SetWorld(CGameWorld* world) { m_pWorld = world; }
  void SetKeep(bool keep) { m_bKeep = keep; }

  // --- Reads -------------------------------------------------------------------------------

  const String& GetDefPath() const { return m_sDefPath; }
  const Vec3& GetDir() const { return m_vDirection; }
  bool GetPauseRequest() const { return m_bPause; }
  bool IsPaused() const { return m_bPaused; }
  i32 GetChannel() const { return m_iChannel; }
  float GetScaleFactor(u32 slot) const { return slot < kScaleCount ? m_afScale[slot] : 0.0f; }
  bool NeedsStart() const { return m_bNeedsStart; }
  bool GetKeep() const { return m_bKeep; }
  CWorldObject* GetSource() const { return m_Source.Get(); }
  CWorldObject* GetTarget() const { return m_Target.Get(); }
  CSGObject* GetAttached() const { return m_Attached.Get(); }
  CNoiseSource& GetNoise() { return m_Noise; }
  CGameEffects* GetOwner() const { return m_pOwner; }
  CGameWorld* GetWorld() const { return m_pWorld; }
  /// The node `path` names in the effect's own database or, for an effect
  /// made outside one, its world's; null without either.
  CDBNodePtr LookupPath(const char* path) const;
  /// The particle manager of the world's application; null without.
  CParticleManager* GetWorldParticles() const;

 private:
  /// Copies position and forward axis of the object's world transform;
  /// false when it is gone or has no transform.
  bool FollowObject(const CSGObject* object);

  String m_sDefPath;
  Vec3 m_vPosition;
  Vec3 m_vDirection{0, 0, 1};
  bool m_bPause = false;
  i32 m_iChannel = -1;
  float m_afScale[kScaleCount] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool m_bNeedsStart = true;
  bool m_bPaused = false;
  CDBNodePtr m_Definition;
  TWeakPtr<CWorldObject> m_Source;
  TWeakPtr<CWorldObject> m_Target;
  CNoiseSource m_Noise;
  CGameEffects* m_pOwner = nullptr;
  CGameWorld* m_pWorld = nullptr;
  bool m_bKeep = true;
  TWeakPtr<CSGObject> m_Attached;
};

}  // namespace vost
