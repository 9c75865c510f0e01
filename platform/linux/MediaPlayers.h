#pragma once

// CMediaPlayers: the user's media players on the desktop's session bus, as
// MPRIS gives them. Every bus name under "org.mpris.MediaPlayer2." is a
// player; its PlaybackStatus ("Playing", "Paused" or "Stopped", a property
// of "org.mpris.MediaPlayer2.Player" at "/org/mpris/MediaPlayer2") is asked
// when the player is first seen and then followed through its
// PropertiesChanged signals, and the bus's NameOwnerChanged signals tell of
// players that appear and go.
//
// Start asks the bus for its players and their states and waits a short
// time (kFirstAnswerMs) for the answers; from then on the state follows
// what the bus sends as its owner polls it (the frame does), never waiting.
// The players answer one question together: whether one of them plays
// (IsPlaying). The change handler hears every change of that answer after
// Start: a player that starts playing or appears playing, or the last
// playing one that pauses, stops or goes. Pause asks every player that
// plays to pause; while such a request waits for its answers another is
// refused.
//
// Every player counts, whatever it belongs to (a browser's media too), and
// one connection to the bus (its unique name) is one player however many
// names it owns. Without a connected bus there are no players.
//
// The bus is not owned and must outlive it. Main thread only.

#include "foundation/Types.h"

#include <functional>
#include <string>
#include <vector>

struct DBusMessage;

namespace vost {

class CDesktopBus;

class CMediaPlayers {
 public:
  /// How long start-up waits for the players' first answers.
  static constexpr i32 kFirstAnswerMs = 500;

  enum class EStatus : u8 { kStopped, kPaused, kPlaying };

  /// Told whether a player plays, when that changes.
  using ChangeHandler = std::function<void(bool playing)>;

  CMediaPlayers() = default;
  /// Leaves the bus's signals and forgets its calls still waiting.
  ~CMediaPlayers();
  CMediaPlayers(const CMediaPlayers&) = delete;
  CMediaPlayers& operator=(const CMediaPlayers&) = delete;

  /// Follows the players of `bus` (null or not connected: there are none).
  void Start(CDesktopBus* bus);

  bool IsPlaying() const;
  /// The players known, one a connection.
  u32 GetPlayerCount() const;

  /// Asks every player that plays to pause. False, asking nothing, while an
  /// earlier request still waits for an answer.
  bool Pause();
  bool IsPausing() const { return m_uPausesWaiting > 0; }

  /// The one change handler and who it belongs to; a later one replaces it.
  void SetChangeHandler(const void* owner, ChangeHandler handler);
  /// Drops the change handler when it is `owner`'s.
  void RemoveChangeHandler(const void* owner);

 private:
  struct SPlayer {
    /// The well-known name, "org.mpris.MediaPlayer2." and the player's own.
    std::string m_sName;
    /// The unique name of the connection that owns it.
    std::string m_sOwner;
    EStatus m_eStatus = EStatus::kStopped;
  };

  /// Asks the player named `name` for its state.
  void AskStatus(const char* name);
  void OnNames(DBusMessage* reply);
  void OnStatus(const std::string& name, DBusMessage* reply);
  void OnSignal(DBusMessage* signal);
  void OnOwnerChanged(DBusMessage* signal);
  void OnPropertiesChanged(DBusMessage* signal);
  /// Tells the change handler when whether a player plays has changed.
  void Changed();

  CDesktopBus* m_pBus = nullptr;
  std::vector<SPlayer> m_Players;
  const void* m_pChangeOwner = nullptr;
  ChangeHandler m_ChangeHandler;
  u32 m_uPausesWaiting = 0;
  bool m_bStarted = false;
  /// The answer last told.
  bool m_bPlayingTold = false;
};

}  // namespace vost
