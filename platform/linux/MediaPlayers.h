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
// (IsPlaying). The change handlers hear every change of that answer after
// Start: a player that starts playing or appears playing, or the last
// playing one that pauses, stops or goes. Pause asks every player that
// plays to pause; while such a request waits for its answers another is
// refused.
//
// A player is its owner: the connection (its unique name) that owns the
// player's name, as the bus told (NameOwnerChanged) or, for a name listed
// at Start, the one that answered for it. An answer counts only while the
// connection that gave it still owns the name as far as the bus has told:
// a player whose owner gives up its name or leaves the bus (the bus tells
// of each name a leaving connection owned) is gone, whatever answers were
// still on the way from it.
//
// Every player counts, whatever it belongs to (a browser's media too), and
// one connection to the bus is one player however many names it owns.
// Without a connected bus there are no players.
//
// The bus is not owned and must outlive it. Main thread only.

#include "foundation/Types.h"
#include "platform/linux/MediaPlayerMessages.h"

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

  using EStatus = MediaPlayerMessages::EStatus;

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

  /// `owner`'s change handler; a later one of the same owner replaces it.
  /// The handlers hear a change in the order they were first set.
  void SetChangeHandler(const void* owner, ChangeHandler handler);
  /// Drops `owner`'s change handler.
  void RemoveChangeHandler(const void* owner);

 private:
  /// A name under "org.mpris.MediaPlayer2.": a player once it answered.
  struct SPlayer {
    /// The well-known name, "org.mpris.MediaPlayer2." and the player's own.
    std::string m_sName;
    /// The unique name of the connection that owns it; empty while only
    /// the bus's list named it and no answer came.
    std::string m_sOwner;
    /// Stopped until it answered.
    EStatus m_eStatus = EStatus::kStopped;
    bool m_bAnswered = false;
  };

  struct SChangeHandler {
    const void* m_pOwner;
    ChangeHandler m_Handler;
  };

  /// Takes `name`, owned by `owner` (empty: not known yet), as a player
  /// that has not answered, and asks it for its state.
  void AddName(const char* name, const char* owner);
  /// Asks the player named `name` for its state.
  void AskStatus(const char* name);
  void OnNames(DBusMessage* reply);
  void OnStatus(const std::string& name, DBusMessage* reply);
  void OnSignal(DBusMessage* signal);
  void OnOwnerChanged(DBusMessage* signal);
  void OnPropertiesChanged(DBusMessage* signal);
  /// Tells the change handlers when whether a player plays has changed.
  void Changed();

  CDesktopBus* m_pBus = nullptr;
  std::vector<SPlayer> m_Players;
  std::vector<SChangeHandler> m_ChangeHandlers;
  u32 m_uPausesWaiting = 0;
  bool m_bStarted = false;
  /// The answer last told.
  bool m_bPlayingTold = false;
};

}  // namespace vost
