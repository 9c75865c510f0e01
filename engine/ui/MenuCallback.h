#pragma once

// CMenuCallback: what a menu runs when a fade ends, registered under a name
// with its page stack and handed to the menu's fader. A counted engine
// object: the stack's table and the fader each hold a count. A concrete menu
// derives the callbacks it runs. Main thread only.

#include "foundation/RefObject.h"

namespace vost {

class CMenuCallback : public CRefObject {
  VOST_DECLARE_RTTI()
};

}  // namespace vost
