#pragma once

// IMenuPageListener: told by a menu page stack of every page change, before
// the pages themselves are. Names are the pages' C texts; either may be null.
// Not owned by the stack. Main thread only.

#include "foundation/Types.h"

namespace vost {

class IMenuPageListener {
 public:
  virtual ~IMenuPageListener() = default;
  /// A push from `from` (null when the push names no source page) to `to`.
  /// `root`: the push restarted the stack; `added`: the page counts as added
  /// to the history.
  virtual void OnPagePush(const char* from, const char* to, bool root, bool added) = 0;
  /// A return `steps` pages down the stack, from `from` to `to`.
  virtual void OnPageBack(const char* from, const char* to, u32 steps) = 0;
};

}  // namespace vost
