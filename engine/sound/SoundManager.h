#pragma once

// CSoundManager: where sounds are started, kept and ended. It turns sample
// nodes into playing sources: a node whose resource is a sample plays that
// sample; a node with children is a group, of which one child is picked at
// random (never the one picked last, so the child after it comes up twice as
// often as each other), with an optional cooldown shared by every group of
// the same name. It keeps the sources it started in its active list, retires
// them with a fade (x 0.85 per update for smooth sounds) through its retiring
// list, starts waiting sources while no more than 23 device channels are in
// use, holds the listener that positioned sources are heard from, plays the
// music as a pair of mono sources panned hard left and right with linear
// ramps (1.0 per second) when it changes, and quiets sources when the game
// pauses or the application leaves the foreground.
//
// One manager exists; the engine application owns it and every user reaches
// it there. Update runs once per fixed step. The lists own their sources; the
// current music pair holds its two as well; the sources the play operations
// return are not counted for the caller and stay valid while a list or
// another owner holds them. Allocates a source and a voice per play, a
// group-table entry at a group's first pick, and at a music switch its two
// sources; Update allocates nothing else. Main thread only, no locks.

#include "database/DBNodePtr.h"
#include "foundation/Map.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "sound/SoundSource.h"
#include "sound/SoundSourceList.h"

namespace vost {

class CSample;
class CSGObject;

/// A music pair: the left and right sample nodes (samples or groups) and,
/// for the current pair, the sources that play them.
struct SMusicPair {
  void Clear() {
    m_Left.Reset();
    m_Right.Reset();
    m_spLeft.Reset();
    m_spRight.Reset();
  }

  CDBNodePtr m_Left;
  CDBNodePtr m_Right;
  TSmartPtr<CSoundSource> m_spLeft;
  TSmartPtr<CSoundSource> m_spRight;
  /// Carried from the request to the current pair: the start option of the
  /// music sources, which always start without restart anyway.
  bool m_bFlag = true;
};

/// A group's state, by the group node's name.
struct SSoundGroupState {
  bool operator==(const SSoundGroupState&) const = default;

  /// Seconds until the group may be picked again; may run below 0.
  float m_fCooldown = 0.0f;
  /// The child picked last, -1 for none.
  i32 m_iLastPicked = -1;
};

class CSoundManager {
 public:
  /// A waiting source starts only while at most this many channels play.
  static constexpr u32 kMaxBusyChannels = 23;
  /// Retiring smooth sources lose this share of their volume per update and
  /// stop below kRetireFloor.
  static constexpr float kRetireFade = 0.85f;
  static constexpr float kRetireFloor = 0.005f;

  CSoundManager();
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;
  /// Clear, then the members.
  virtual ~CSoundManager();

  /// Called once right after construction; nothing to prepare.
  virtual void Init() {}
  /// As Clear.
  virtual void Shutdown() { Clear(); }
  /// Stops and forgets everything at once: the music, both lists without
  /// fades, the group table.
  void Clear();

  /// Once per fixed step (`step` seconds): group cooldowns, the music, the
  /// samples' cooldowns, then the active and the retiring list.
  void Update(float step);

  // --- Settings and listener ------------------------------------------------------

  /// "sound": 1 on, 0 off.
  void SetMasterVolume(float volume) { m_fMasterVolume = volume; }
  void SetMusicVolume(float volume) { m_fMusicVolume = volume; }
  void SetSfxVolume(float volume) { m_fSfxVolume = volume; }
  float GetMasterVolume() const { return m_fMasterVolume; }
  float GetMusicVolume() const { return m_fMusicVolume; }
  float GetSfxVolume() const { return m_fSfxVolume; }
  /// Row 0 is the listener's right, row 3 its position; `step` is not used.
  void SetListener(const Matrix43& transform, float step);
  const Matrix43& GetListener() const { return m_Listener; }

  // --- Playing ----------------------------------------------------------------------

  /// The sample to play for a sample node or a group; a picked child replaces
  /// `node`. Null when there is nothing to play: a null node, a node that is
  /// neither, a group whose cooldown runs (nothing is stored and no random
  /// number drawn then), or a picked child without a sample (one level of
  /// grouping only).
  CSample* PickSample(CDBNodePtr& node);

  /// A 2D source for `node`, started at the next update; null when nothing
  /// is picked. The result is not counted for the caller.
  CSoundSource* Play(CDBNodePtr node, float volume, float pitch);
  /// A positioned source at `position`, its range the sample's times
  /// `rangeScale`.
  CSoundSource* PlayAt(CDBNodePtr node, const Vec3* position, float volume, float rangeScale, float pitch);
  /// A source that follows `object` (a world object or any scene-graph
  /// object).
  CSoundSource* PlayAttached(CDBNodePtr node, CSGObject* object, float volume, float rangeScale, float pitch);

  /// New sources in no list, not started, for a sound handle to start later;
  /// made even when nothing is picked (their voice then plays nothing).
  TSmartPtr<CSoundSource> CreateSource(CDBNodePtr node);
  TSmartPtr<CSoundSource> CreateSource3D(CDBNodePtr node, const Vec3* position);
  TSmartPtr<CSoundSource> CreateSourceAttached(CDBNodePtr node, CSGObject* object);

  /// A source not in the active list becomes this manager's, its started mark
  /// cleared, and joins the active list (leaving the retiring list).
  void Activate(CSoundSource* source);
  /// An active source moves to the retiring list; others are left alone.
  void Retire(CSoundSource* source);
  /// Retires the newest active source that plays the node's sample or one of
  /// its children's; one at most.
  void Stop(CDBNodePtr node);
  /// Retires every active source, the music's included.
  void StopAll();

  // --- Pausing -------------------------------------------------------------------------

  /// Pauses every active source (fading it out); music sources only when
  /// `pauseMusic` is set (false clears their mark).
  void PauseAll(bool pauseMusic);
  void ResumeAll();
  /// Resumes (true) or suspends (false) the audio device.
  void SetDeviceActive(bool active);

  // --- Music -----------------------------------------------------------------------------

  /// The requested pair; Update switches to it.
  void SetMusic(CDBNodePtr left, CDBNodePtr right, bool flag);
  /// Retires the current pair (its resources are unloaded as its sources
  /// stop) and forgets the request.
  void StopMusic();

  const CSoundSourceList& GetActiveList() const { return m_Active; }
  const CSoundSourceList& GetRetiringList() const { return m_Retiring; }
  const SMusicPair& GetCurrentMusic() const { return m_CurrentMusic; }
  bool IsMusicHeld() const { return m_bMusicHeld; }
  /// The group state of `name`, {0, -1} when it has none.
  SSoundGroupState GetGroupState(const String& name) const;

 private:
  /// The source of `kind` for a picked sample (null: a voice without one).
  template <typename Source, typename... Args>
  TSmartPtr<CSoundSource> MakeSource(CSample* sample, Args... args);
  /// What the Play functions share: picks the sample, makes the source of
  /// `Source`, sets its volume, its range (the sample's times `rangeScale`,
  /// positioned kinds only) and pitch, and asks it to start.
  template <typename Source, typename... Args>
  CSoundSource* PlaySource(CDBNodePtr node, float volume, float rangeScale, float pitch, Args... args);
  void UpdateGroups(float step);
  void UpdateMusic(float step);
  void UpdateActive(float step);
  void UpdateRetiring(float step);
  /// Unloads the resources under the stopping pair's node this music source
  /// played.
  void ReleaseStoppedMusic(CSoundSource* source);
  /// A music source for `node` (a group picks a child), or null.
  TSmartPtr<CSoundSource> StartMusicSource(const CDBNodePtr& node, bool restart);
  static void RetireSource(const TSmartPtr<CSoundSource>& source);

  float m_fMasterVolume = 1.0f;
  float m_fMusicVolume = 1.0f;
  float m_fSfxVolume = 1.0f;
  Matrix43 m_Listener;
  CSoundSourceList m_Active;
  CSoundSourceList m_Retiring;
  SMusicPair m_CurrentMusic;
  SMusicPair m_RequestedMusic;
  SMusicPair m_StoppingMusic;
  bool m_bMusicHeld = false;
  TMap<String, SSoundGroupState> m_Groups;
};

}  // namespace vost
