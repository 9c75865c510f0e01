#pragma once

// CDBGameFX_Simple ("gFX", "dbFX"): the steady effect. Up to two particle
// emitters, one light and one held, positioned sound, all kept at the
// effect (emitters and sound each raised by a height of their own), and,
// when its definition is a key frame (CDBGameFX_Keyframe), that key frame's
// damage once per second of active time. It serves placed effects (switched
// by a world channel where one is set: the channel's value is also the
// sound's volume) and effects a character or object holds for as long as it
// wants them; it never finishes by itself.
//
// Its parts are named by its own "emit", "emit2", "light" and "sound"; with
// "predef" and a key-frame definition the key frame's references and
// heights win, and a part the key frame leaves empty comes from the effect's
// own text. Every part is rebuilt at each start (the first update, after a
// Touch, on Restart). The light is made only once the effect knows its
// world, held apart from the world's lights, and handed to the world's
// frame lights at every render.
//
// Holds its emitters and light counted and its sound in an embedded handle;
// all go with the node. Main thread only.

#include "effects/DBGameFX.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "sound/SoundHandle.h"

namespace vost {

class CDBGameLight;
class CParticleEmitterInstance;

class CDBGameFX_Simple : public CDBGameFX {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Seconds of active time between two damage ticks.
  static constexpr float kDamageInterval = 1.0f;

  /// Declares "emit", "emit_Y", "emit2", "emit2_Y", "light", "sound",
  /// "sound_Y" and "predef" after the base's keys.
  explicit CDBGameFX_Simple(CGameEffects* owner = nullptr);
  /// The light is released, the sound reset, then the emitters released.
  ~CDBGameFX_Simple() override;

  TSmartPtr<CDBNode> Allocate() const override;
  /// Enters the class record in `database`'s registry.
  static void Register(CDBManager& database);

  /// Rebuilds every part from the current keys and definition.
  void Start() override;
  /// Follows its object, then, while active, keeps the parts at the effect
  /// and ticks the damage.
  void Update(float dt) override;
  /// Places the light and lists it among the world's frame lights.
  void Render(CSGCamera* camera, u32 flag) override;

  /// Whether the gates let the effect play: not paused, and a negative
  /// channel, no world, or a channel value above 0.
  bool IsActive() const;

  CParticleEmitterInstance* GetEmitter() const { return m_pEmitter.Get(); }
  CParticleEmitterInstance* GetEmitter2() const { return m_pEmitter2.Get(); }
  CDBGameLight* GetLight() const { return m_pLight.Get(); }
  const CSoundHandle& GetSound() const { return m_Sound; }
  float GetDamageTimer() const { return m_fDamageTimer; }
  float GetEmitY() const { return m_fEmitY; }
  float GetEmit2Y() const { return m_fEmit2Y; }
  float GetSoundY() const { return m_fSoundY; }

 private:
  /// The node `text` names (see LookupPath); null for "" and "/".
  CDBNodePtr LookupText(const String& text) const;
  /// The emitter of `node` in the slot, placed at `height`; the slot is
  /// emptied for none.
  void StartEmitter(const CDBNodePtr& node, float height, TSmartPtr<CParticleEmitterInstance>& slot);
  void PlaceEmitter(CParticleEmitterInstance& emitter, float height);
  /// Once a second of active time: the key frame's damage.
  void TickDamage(float dt);

  String m_sSound;
  String m_sLight;
  String m_sEmit;
  String m_sEmit2;
  bool m_bPredef = false;
  float m_fEmitY = 0.0f;
  float m_fEmit2Y = 0.0f;
  float m_fSoundY = 0.0f;
  TSmartPtr<CParticleEmitterInstance> m_pEmitter;
  TSmartPtr<CParticleEmitterInstance> m_pEmitter2;
  CSoundHandle m_Sound;
  TSmartPtr<CDBGameLight> m_pLight;
  float m_fDamageTimer = 0.0f;
};

}  // namespace vost
