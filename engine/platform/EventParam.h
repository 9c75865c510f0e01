#pragma once

// CEventParam: one parameter of a named usage event. An event's parameters
// travel to the platform as a TArray<CEventParam> in the order added.

#include "foundation/String.h"

namespace vost {

struct CEventParam {
  String m_sKey;
  /// Integers are written as decimal text, "-" first when negative.
  String m_sValue;
};

}  // namespace vost
