#pragma once

// CUISoundBank: interface sounds by event name ("MENU_action", "MENU_back",
// "HUD_combo_gained" ...). The bank node (the game's "/game.ui.sounds") holds
// one string parameter per event whose value is the URL of a sample node or
// a sample group, resolved from the bank node. Playing an event resolves its
// name again at every call, so a change of the database takes effect at the
// next one, and plays the node through the engine application's sound
// manager as a plain 2D sound. An event without a parameter, with an empty
// one or with a link that leads nowhere plays nothing; so does every event
// when the bank node did not exist when the bank was made.
//
// The event names the game uses: MENU_action, MENU_locked, MENU_back,
// MENU_navigate, MENU_popup, MENU_counterloop (played while a count runs and
// stopped with Stop), MENU_showline, MENU_buy, HUD_weapon_switch,
// HUD_combo_select, HUD_combo_fail, HUD_combo_gained, HUD_combo_lost,
// HUD_combo_end, HEART_beat (at a volume of its own), RATING_fill,
// RATING_lost, ELEVATOR_open, ELEVATOR_close.
//
// One bank, made by the game once start-up has loaded the database. Counted;
// it holds its table, which holds the node reference. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"

namespace vost {

/// The bank's node reference (null when the node did not exist).
class CUISoundTable : public CRefObject {
 public:
  /// Resolves `path` in the engine application's database.
  explicit CUISoundTable(const char* path);

  /// The node the event `name` links to, or null.
  CDBNodePtr FindEvent(const char* name) const;
  const CDBNodePtr& GetNode() const { return m_Node; }

 private:
  CDBNodePtr m_Node;
};

class CUISoundBank : public CRefObject {
 public:
  /// The bank over the node at `path` ("/game.ui.sounds").
  explicit CUISoundBank(const char* path);

  /// Plays the event's node at `volume` (times the effect volume).
  void Play(const char* name, float volume);
  void Play(const char* name) { Play(name, 1.0f); }
  /// Stops the newest playing sound of the event; nothing when none plays.
  void Stop(const char* name);

  /// Whether the bank node existed when the bank was made.
  bool HasNode() const { return m_spTable && !m_spTable->GetNode().IsNull(); }

 private:
  TSmartPtr<CUISoundTable> m_spTable;
};

}  // namespace vost
