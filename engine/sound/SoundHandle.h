#pragma once

// CSoundHandle: the small value that game objects embed to control one sound
// over time. Set up once with a sound node (a sample or a group), it either
// holds one source (held mode: each Play keeps the sound alive for a hold
// time, 0.1 s by default; once that runs out the sound fades out in the
// manager's retiring list and an optional end sound plays once) or fires an
// independent sound through the manager with every Play (one-shot mode). A
// positioned handle keeps its held source at a position its owner updates;
// a handle set up with an object has its one-shot and end sounds follow it.
//
// The owner calls Update with its frame step and Reset from its destructor.
// The handle counts both nodes and the held source; the object is held
// weakly. The sound manager is the engine application's; without one the
// handle sets up and plays nothing. Main thread only; Update allocates
// nothing.

#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

#include <bit>

namespace vost {

class CSGObject;
class CSoundManager;
class CSoundSource;

class CSoundHandle {
 public:
  /// The keep-alive time a Play gives when the owner passes none.
  static constexpr float kDefaultHoldTime = 0.1f;

  CSoundHandle();
  ~CSoundHandle();
  CSoundHandle(const CSoundHandle&) = delete;
  CSoundHandle& operator=(const CSoundHandle&) = delete;

  /// Sets up a plain or object-following sound. Held mode makes a new source
  /// (one that follows `object` when it is given) unless `sound` is the node
  /// already held, whose source is then kept: a looping one plays on
  /// untouched, another is stopped so the manager starts it again. One-shot
  /// mode only records the object.
  void PlayAttached(const CDBNodePtr& sound, CSGObject* object, bool oneShot, const CDBNodePtr& endSound,
                    float holdTime);
  /// As PlayAttached, at `position` (null: the origin) and without an object.
  void Play3D(const CDBNodePtr& sound, const Vec3* position, bool oneShot, const CDBNodePtr& endSound, float holdTime);
  /// Held mode: keeps the sound for `time` seconds (below 0: the hold time)
  /// or what is left of an earlier Play, if longer, at `volume` and `pitch`.
  /// One-shot mode: fires the sound (following the object while it lives).
  /// Nothing until the handle is set up.
  void Play(float time, float pitch, float volume);
  /// As Play at a new position; a handle that is not positioned ignores it.
  void PlayAt(const Vec3* position, float time, float pitch, float volume);
  /// Once per frame: keeps a held sound going while its time lasts, else
  /// retires it (once: only the handle starts it again) and fires the end
  /// sound once.
  void Update(float step);
  /// Retires the held sound without its end sound; the handle plays nothing
  /// until it is set up again.
  void Stop();
  /// Stop, then releases both nodes and the object.
  void Reset();

  bool IsActive() const { return m_bActive; }
  bool IsOneShot() const { return m_bOneShot; }
  bool IsPositioned() const { return m_bPositioned; }
  bool IsReleased() const { return m_bReleased; }
  /// Whether an Update with a positive step would change nothing: not set
  /// up, one-shot, without a source, or released with its source retired
  /// and no time left (until the next set-up or Play).
  bool IsIdle() const {
    return !m_bActive || m_bOneShot || !m_spSource ||
           (m_bRetired && m_bReleased && std::bit_cast<u32>(m_fTimeLeft) == 0u);
  }
  float GetTimeLeft() const { return m_fTimeLeft; }
  float GetHoldTime() const { return m_fHoldTime; }
  CSoundSource* GetSource() const { return m_spSource.Get(); }
  const CDBNodePtr& GetSound() const { return m_Sound; }
  const Vec3& GetPosition() const { return m_vPosition; }

 private:
  static CSoundManager* GetManager();
  /// The held part of a set-up: keeps or replaces the source.
  void HoldSource(const CDBNodePtr& sound, CSGObject* object, const Vec3* position);
  void FireEndSound(CSoundManager& manager);

  bool m_bActive = false;
  bool m_bOneShot = false;
  bool m_bPositioned = false;
  TWeakPtr<CSGObject> m_wpObject;
  CDBNodePtr m_Sound;
  TSmartPtr<CSoundSource> m_spSource;
  float m_fVolume = 0.0f;
  float m_fPitch = 0.0f;
  float m_fTimeLeft = 0.0f;
  float m_fHoldTime = kDefaultHoldTime;
  CDBNodePtr m_EndSound;
  bool m_bReleased = true;
  /// The held source was retired since this handle last started it: it is
  /// out of the manager's active list until the next start.
  bool m_bRetired = false;
  Vec3 m_vPosition;
};

}  // namespace vost
