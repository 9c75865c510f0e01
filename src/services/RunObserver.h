#pragma once

// IRunObserver: what a record of the run (the game program's transcript)
// hears from the game's folders below the application, as it happens:
// each popup a popup manager shows, each score posted to a board and each
// combo special the player uses or is refused. At most one observer at a
// time (Set), none by default; a caller that finds none reports nothing.
//
// Main thread only, like the screens and the social manager that report.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CMetaData;

class IRunObserver {
 public:
  /// A popup manager shows `popup`.
  virtual void OnPopupShown(const CMetaData& popup) = 0;
  /// `score` with `context` was posted to the board `board`.
  virtual void OnScorePosted(const String& board, i64 score, u64 context) = 0;
  /// The local player's combo special `name` of slot `slot` was used
  /// (`used`), or choosing it was refused.
  virtual void OnSpecialChosen(i32 slot, const String& name, bool used) = 0;

  static IRunObserver* Get() { return ms_pObserver; }
  /// `observer` hears from now on (null: none); it stays set until replaced.
  static void Set(IRunObserver* observer) { ms_pObserver = observer; }

 protected:
  ~IRunObserver() = default;

 private:
  static inline IRunObserver* ms_pObserver = nullptr;
};

}  // namespace vost
