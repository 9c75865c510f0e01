#pragma once

// CDBGameFX_Sequence ("gFX_seq", "dbQX"): an effect that plays the key
// frames (CDBGameFX_Keyframe) under its definition one after the other.
// Each entered key frame sets the sequence's emitters, sound and light,
// deals its damage (again every "damage_tick" while it lasts), shakes the
// chase camera and makes its noise, and lasts a time drawn from its
// "duration" with the platform's random source. The definition's "loop"
// starts it over after the last key frame; without it the sequence is done
// then. Its "ending_light" lets a key frame without light put out the light
// of an earlier one.
//
// Time is world time handed to Update; only updates move it on, and at most
// one key frame is entered per update (the excess carries over). A key frame
// is child i of the definition; a child of another kind (the "instance"
// child, say) enters nothing and the step after it is tried once the
// current duration has passed again.
//
// Holds its two emitters (the particle manager's list holds none) and its
// light counted, and its sound in an embedded handle; all three go with the
// node. A spawned world object is left to the world. Main thread only.

#include "effects/DBGameFX.h"
#include "foundation/RefObject.h"
#include "sound/SoundHandle.h"

namespace vost {

class CDBGameFX_Keyframe;
class CDBGameLight;
class CParticleEmitterInstance;
class CParticleManager;

class CDBGameFX_Sequence : public CDBGameFX {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  explicit CDBGameFX_Sequence(CGameEffects* owner = nullptr);
  /// The sound is reset, then the light and the emitters released.
  ~CDBGameFX_Sequence() override;

  TSmartPtr<CDBNode> Allocate() const override;
  /// Enters the class record in `database`'s registry.
  static void Register(CDBManager& database);

  /// Back before the first key frame, not done; "loop" and "ending_light"
  /// taken from the definition. Emitters, light and sound stay for the next
  /// key frame to deal with.
  void Start() override;
  /// The sound handle, then (unless done) the base step, the gates, the
  /// stepping, the placement of what the key frames started and the damage
  /// ticks.
  void Update(float dt) override;
  bool IsDone() const override { return m_bDone; }

  /// Enters child `index` of the definition (the index is kept even when
  /// this fails); false when it is no key frame. Null `manager`: the
  /// application's particle manager.
  bool EnterKeyFrame(i32 index, CParticleManager* manager);
  /// The particle manager whose list the key frames' emitters join when
  /// Update enters them; null (the default): the application's. A screen
  /// that draws its own particles (the rating stars) sets its own, which
  /// must outlive the emitters' use of it.
  void SetParticleManager(CParticleManager* manager) { m_pParticles = manager; }
  CParticleManager* GetParticleManager() const { return m_pParticles; }
  /// Deals the current key frame's damage once and restarts the tick
  /// countdown; nothing when the index names no key frame.
  void ApplyKeyFrameDamage();

  i32 GetKeyFrame() const { return m_iKeyFrame; }
  float GetKeyDuration() const { return m_fKeyDuration; }
  float GetKeyTime() const { return m_fKeyTime; }
  float GetDamageTimer() const { return m_fDamageTimer; }
  bool GetLoop() const { return m_bLoop; }
  bool GetEndingLight() const { return m_bEndingLight; }
  CParticleEmitterInstance* GetEmitter() const { return m_pEmitter.Get(); }
  CParticleEmitterInstance* GetEmitter2() const { return m_pEmitter2.Get(); }
  CDBGameLight* GetLight() const { return m_pLight.Get(); }
  const CSoundHandle& GetSound() const { return m_Sound; }

 private:
  /// Child `index` of the definition when it is a key frame.
  CDBGameFX_Keyframe* KeyFrameAt(i32 index);
  void EnterSound(CDBGameFX_Keyframe& key);
  void EnterLight(CDBGameFX_Keyframe& key);
  /// One emitter slot: keeps, replaces or drops its emitter, or spawns the
  /// world object a non-emitter node defines.
  void EnterSlot(const CDBNodePtr& node, float height, TSmartPtr<CParticleEmitterInstance>& slot,
                 CParticleManager* manager);
  void EnterNoise(CDBGameFX_Keyframe& key);
  /// The slot's emitter at the effect, raised by `height`, and re-armed.
  void PlaceEmitter(CParticleEmitterInstance& emitter, float height);

  bool m_bLoop = false;
  CParticleManager* m_pParticles = nullptr;
  TSmartPtr<CParticleEmitterInstance> m_pEmitter;
  TSmartPtr<CParticleEmitterInstance> m_pEmitter2;
  TSmartPtr<CDBGameLight> m_pLight;
  CSoundHandle m_Sound;
  float m_fEmitY = 0.0f;
  float m_fEmit2Y = 0.0f;
  float m_fSoundY = 0.0f;
  float m_fDamageTimer = 0.0f;
  float m_fKeyDuration = 0.0f;
  float m_fKeyTime = 0.0f;
  i32 m_iKeyFrame = -1;
  bool m_bDone = false;
  bool m_bEndingLight = false;
};

}  // namespace vost
