#pragma once

// IMusicDevice: the engine's music interface. The audio subsystem's music
// player derives from it; this base answers every operation silently, so a
// platform without music still has a device to talk to.
//
// It is also the source of the playback-state event. Allocation: only the
// event's listener array. Main thread only.

#include "foundation/Event.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// Playback state of the user's own music, as the device reports it.
struct Event_MusicState {
  i32 m_iState;
};

class IMusicDevice {
 public:
  IMusicDevice() = default;
  IMusicDevice(const IMusicDevice&) = delete;
  IMusicDevice& operator=(const IMusicDevice&) = delete;
  /// Unlinks the state event's listeners.
  virtual ~IMusicDevice() = default;

  /// Plays `name` in a loop; `duration` (may be null) receives its length in
  /// seconds. The base sets it to 0 and returns false.
  virtual bool PlayTrack(const String& name, float* duration);
  virtual void Stop() {}
  virtual void Pause() {}
  virtual void Resume() {}
  virtual bool SetVolume(float) { return false; }
  virtual float GetVolume() { return 0.0f; }
  /// Whether music of the user's own (another player) is playing.
  virtual bool IsUserMusicPlaying() { return false; }
  virtual void PauseUserMusic() {}

  TEventHandler<Event_MusicState>& GetStateEvent() { return m_StateEvent; }

  /// Tells the state event's listeners of `state`, passing `extra` on.
  void FireState(i32 state, CContext* extra) { m_StateEvent.Fire(Event_MusicState{state}, extra); }

 private:
  TEventHandler<Event_MusicState> m_StateEvent;
};

}  // namespace vost
