#pragma once

// CAppStateMap: "MAP", a bare menu of text rows read from the database on
// every frame. "map_menu" (under the database root) names the list to show
// in its "cursor"; each child of that list is a row with a "text" label and
// a "cmd" console command line. A tap that ends on a row runs its command,
// so rows may move the cursor to another list, which shows on the next
// frame. Reached only through the console's "state_switch".
//
// Keeps nothing between frames; no allocation of its own. Main thread only.

#include "app/AppState.h"
#include "database/DBNodePtr.h"
#include "foundation/Types.h"

namespace vost {

class CApp;
class IGameServices;

class CAppStateMap : public CAppState {
 public:
  /// The top of the first row and the smallest y a tap may have.
  static constexpr float kTop = 50.0f;
  /// From one row to the next.
  static constexpr float kRowStep = 65.0f;
  static constexpr float kDarkHeight = 63.0f;
  static constexpr float kLightHeight = 61.0f;
  static constexpr float kTextDrop = 32.5f;
  static constexpr i32 kFont = 11;

  /// The state `name` for `app` (the factory of "MAP"); null without memory.
  static CAppState* Create(const char* name, CApp* app);

  CAppStateMap(const char* name, IGameServices* app);

  void OnDraw(const Event_Draw& event, CContext* context) override;
  /// An ending touch on a row runs the row's "cmd".
  void OnTouch(const STouchEvent& event, CContext* context) override;

  /// The list "map_menu" "cursor" names; null when it names none.
  CDBNodePtr GetList() const;

 private:
  IGameServices* m_pGameApp;
};

}  // namespace vost
