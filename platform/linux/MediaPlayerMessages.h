#pragma once

// What the session bus's messages about media players say, read with
// libdbus's iterators: the bus's list of names (ListNames) and its news of
// a name changing hands (NameOwnerChanged), and a player's PlaybackStatus,
// as the answer to a properties Get or inside a PropertiesChanged.
//
// Each reader takes any message, of any shape (a peer writes it), and
// answers false when it is not of the shape read. Texts that a reader hands
// out point into the message and live as long as it does. Allocates only
// the list of names.

#include "foundation/Types.h"

#include <string>
#include <vector>

struct DBusMessage;

namespace vost::MediaPlayerMessages {

/// Where a player answers on the bus, and the property its state is in.
inline constexpr const char* kPlayerPath = "/org/mpris/MediaPlayer2";
inline constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
inline constexpr const char* kStatusProperty = "PlaybackStatus";

enum class EStatus : u8 { kStopped, kPaused, kPlaying };

/// "Playing", "Paused" or "Stopped"; false for any other text or null.
bool ParseStatus(const char* text, EStatus& status);

/// Whether `name` is a player's: "org.mpris.MediaPlayer2." and more.
bool IsPlayerName(const char* name);

/// The names of a ListNames answer, in its order.
bool ReadNames(DBusMessage* reply, std::vector<std::string>& names);

/// A bus name changing hands: its owner before and after ("" for none).
struct SOwnerChange {
  const char* m_pName = nullptr;
  const char* m_pOldOwner = nullptr;
  const char* m_pNewOwner = nullptr;
};

/// A NameOwnerChanged signal sent by the bus itself: only the bus speaks
/// for its names.
bool ReadOwnerChange(DBusMessage* signal, SOwnerChange& change);

/// The answer to a Get of PlaybackStatus.
bool ReadStatusReply(DBusMessage* reply, EStatus& status);

/// What a PropertiesChanged says of the playback status.
struct SStatusChange {
  /// It holds a status (m_eStatus).
  bool m_bChanged = false;
  /// It says the status changed without giving it.
  bool m_bInvalidated = false;
  EStatus m_eStatus = EStatus::kStopped;
};

/// A PropertiesChanged of the player interface on the player's object, with
/// a sender; `sender` points at it.
bool ReadStatusChange(DBusMessage* signal, const char*& sender, SStatusChange& change);

}  // namespace vost::MediaPlayerMessages
