#pragma once

// CWorld: the container of a running level. So far only its module's
// start-up hook exists: the engine application calls it first in its
// initialisation, through the slot RegisterStartupHook fills.

namespace vost {

class CWorld {
 public:
  /// Does nothing and answers true; the application ignores the answer.
  static bool InitHook();
  /// Hands InitHook to the engine application's service slots.
  static void RegisterStartupHook();
};

}  // namespace vost
