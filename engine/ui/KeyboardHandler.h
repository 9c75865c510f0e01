#pragma once

// IKeyboardHandler: an object that follows a keyboard request. Whoever hands
// one to a request owns it (a "ShowKeyboard" menu action deletes its own);
// the keyboard only points at it. Main thread only.

#include "foundation/String.h"

namespace vost {

class CKeyboardDisplay;

class IKeyboardHandler {
 public:
  virtual ~IKeyboardHandler() = default;
  /// A request starts for the parameter at `paramURL`, on `display`.
  virtual void OnKeyboardStart(String paramURL, CKeyboardDisplay* display) = 0;
};

}  // namespace vost
