#pragma once

// CDBGameFX_Keyframe ("gFX_key", "dbXK"): one step of a keyframed effect. A
// sequence definition holds its key frames as children and plays them in
// child order; a simple effect whose definition is a key frame takes its
// emitters, sound, light and damage from it, and weapon definitions read the
// damage keys of the key frames under their effect node.
//
// Every key is a bound parameter: reading the node, or any later set of a
// parameter, writes the field directly. The four references ("emit",
// "emit2", "sound", "light") are resolved from the application's database
// on first use and cached as counted node pointers; Touch drops the caches
// so that a changed text names the new node. A text that resolves to
// nothing is looked up again at the next call; "" and "/" name nothing.
//
// Counted like every node; main thread only.

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDBManager;

class CDBGameFX_Keyframe : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Declares the 22 keys with their defaults, in their written order.
  CDBGameFX_Keyframe();

  TSmartPtr<CDBNode> Allocate() const override;
  /// Enters the class record in `database`'s registry.
  static void Register(CDBManager& database);

  /// Raises the change counter and drops the four cached references.
  void Touch() override;

  // --- References (resolved once, cached until a Touch) --------------------------

  CDBNodePtr GetEmit() { return Resolve(m_sEmit, m_EmitCache); }
  CDBNodePtr GetEmit2() { return Resolve(m_sEmit2, m_Emit2Cache); }
  CDBNodePtr GetSound() { return Resolve(m_sSound, m_SoundCache); }
  CDBNodePtr GetLight() { return Resolve(m_sLight, m_LightCache); }

  // --- Raw key values, without an effect's scale factors ---------------------------

  float GetDamage() const { return m_fDamage; }
  float GetRadius() const { return m_fRadius; }
  u32 GetDamageType() const { return m_uDamageType; }
  u32 GetDamageContext() const { return m_uDamageContext; }
  const Vec2& GetDuration() const { return m_vDuration; }
  float GetDamageTick() const { return m_fDamageTick; }
  float GetAfflictionDuration() const { return m_fAfflictDuration; }
  u32 GetAffliction() const { return m_uAffliction; }
  float GetForce() const { return m_fForce; }
  float GetRumble() const { return m_fRumble; }
  float GetNoiseRadius() const { return m_fNoiseRadius; }
  u32 GetNoiseType() const { return m_uNoiseType; }
  float GetEmitY() const { return m_fEmitY; }
  float GetEmit2Y() const { return m_fEmit2Y; }
  float GetSoundY() const { return m_fSoundY; }
  float GetSoundDuration() const { return m_fSoundDuration; }
  bool GetFriendlyFire() const { return m_bFriendlyFire; }
  bool GetIgnoreCollision() const { return m_bIgnoreCollision; }

 private:
  /// The cache, else the node `text` names from the root of the key
  /// frame's own database (cached); null for "" and "/".
  CDBNodePtr Resolve(const String& text, CDBNodePtr& cache) const;

  String m_sSound;
  String m_sLight;
  String m_sEmit;
  String m_sEmit2;
  Vec2 m_vDuration;
  float m_fRadius = 0.0f;
  float m_fDamageTick = -1.0f;
  float m_fDamage = 0.0f;
  u32 m_uDamageType = 0;
  u32 m_uDamageContext = 0;
  float m_fAfflictDuration = 0.0f;
  u32 m_uAffliction = 0;
  float m_fForce = 0.0f;
  float m_fRumble = 0.0f;
  float m_fNoiseRadius = 0.0f;
  u32 m_uNoiseType = 0;
  float m_fEmitY = 0.0f;
  float m_fEmit2Y = 0.0f;
  float m_fSoundY = 0.0f;
  float m_fSoundDuration = 0.1f;
  bool m_bFriendlyFire = true;
  bool m_bIgnoreCollision = false;
  CDBNodePtr m_LightCache;
  CDBNodePtr m_SoundCache;
  CDBNodePtr m_EmitCache;
  CDBNodePtr m_Emit2Cache;
};

}  // namespace vost
