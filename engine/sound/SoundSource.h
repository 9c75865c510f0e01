#pragma once

// CSoundSource: one playing instance of a sample on one voice of the audio
// device, as the sound manager drives it once per fixed step. It carries the
// volume, pan and pitch its callers ask for, smooths its current volume
// toward the asked one (looping smooth samples move a fifth of the way per
// update), fades it out by 0.07 per update while paused, and after every
// update hands volume, pan, pitch shift and looping to the voice. The gain
// that reaches the device is clamp(sample volume x current volume x effects
// volume x master volume, 0, 1); music sources leave out the two settings,
// since the manager's music ramp already follows them.
//
// Fades run per update, not per second: the manager updates once per fixed
// step. Every device call goes to the platform's audio device.
//
// Only the sound manager makes sources (Play, CreateSource ...). A source is
// counted: the manager's lists and sound handles hold it. It owns its voice,
// which it stops and deletes when it goes. The manager pointer is not
// counted; the manager outlives its sources' use of it. Main thread only; an
// update allocates nothing.

#include "foundation/Types.h"
#include "sound/SoundSourceList.h"

namespace vost {

class CAudioDevice;
class CAudioVoiceBase;
class CDBNodePtr;
class CSample;
class CSoundManager;
class CSoundSource3D;

class CSoundSource : public CSoundListNode {
 public:
  /// Paused sources lose this much current volume per update.
  static constexpr float kPauseFade = 0.07f;
  /// Smoothing: the share of the gap closed per update, and the level below
  /// which a source fading to 0 drops to 0.
  static constexpr float kSmoothing = 0.2f;
  static constexpr float kSmoothFloor = 0.07f;

  /// Takes `voice` (null: a source that plays nothing); looping, smoothing
  /// and range come from its sample (none: not looping, smooth, range 0).
  CSoundSource(CAudioVoiceBase* voice, CSoundManager* manager);

  /// The asked volume (a positioned source: its source volume).
  virtual void SetVolume(float volume) { m_fVolume = volume; }
  virtual float GetVolume() const { return m_fVolume; }
  /// Added to the sample's pitch.
  virtual void SetPitch(float pitch) { m_fPitch = pitch; }
  virtual float GetPitch() const { return m_fPitch; }
  /// Once per manager update: the volume fade, then ApplyToVoice. `step` is
  /// not used by the plain source.
  virtual void Update(float step);
  /// This source as a positioned one, or null.
  virtual CSoundSource3D* AsPositioned() { return nullptr; }

  /// Stores `restart` for the next Start and asks the manager to (re)start
  /// the source: into its active list, started mark cleared.
  void RequestStart(bool restart);
  /// Asks the manager to move the source to its retiring list.
  void Retire();
  /// Marks the source started and, unless the voice has no sample or the
  /// sample's cooldown still runs, plays the voice (a music source never with
  /// restart) and sets its cooldown again.
  void Start();
  /// Marks the source started and stops the voice.
  void Stop();
  void Pause();
  void ApplyToVoice();

  bool IsPlaying() const;
  /// True without a voice: nothing plays.
  bool IsStopped() const;
  /// Started, not music, and the voice stopped.
  bool IsFinished() const;
  /// The voice's sample, or null.
  CSample* GetSample() const;
  /// Whether `node` is a sample node whose object is this source's sample.
  bool PlaysResource(const CDBNodePtr& node) const;

  CSoundManager* GetManager() const { return m_pManager; }
  void SetManager(CSoundManager* manager) { m_pManager = manager; }
  CAudioVoiceBase* GetVoice() const { return m_pVoice; }
  bool IsLooped() const { return m_bLooped; }
  bool IsSmooth() const { return m_bSmooth; }
  bool IsStarted() const { return m_bStarted; }
  void ClearStarted() { m_bStarted = false; }
  bool IsPaused() const { return m_bPaused; }
  void SetPaused(bool paused) { m_bPaused = paused; }
  bool IsMusic() const { return m_bMusic; }
  void SetMusic(bool music) { m_bMusic = music; }
  bool GetRestart() const { return m_bRestart; }
  float GetCurrentVolume() const { return m_fCurrentVolume; }
  float GetPan() const { return m_fPan; }
  /// -1 full left to +1 full right.
  void SetPan(float pan) { m_fPan = pan; }
  float GetRange() const { return m_fRange; }
  void SetRange(float range) { m_fRange = range; }

 protected:
  /// Stops and deletes the voice.
  ~CSoundSource() override;

  /// The platform's audio device, or null without a platform.
  static CAudioDevice* GetDevice();

  CSoundManager* m_pManager;
  CAudioVoiceBase* m_pVoice;
  bool m_bLooped;
  bool m_bPaused = false;
  bool m_bStarted = false;
  bool m_bMusic = false;
  bool m_bRestart = false;
  bool m_bSmooth;
  float m_fCurrentVolume = 0.0f;
  float m_fVolume = 1.0f;
  float m_fPan = 0.0f;
  float m_fPitch = 0.0f;
  float m_fRange;
};

}  // namespace vost
