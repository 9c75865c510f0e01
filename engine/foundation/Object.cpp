/*
 * Defines the root type record, whose null parent ends ancestor walks.
 */
#include "foundation/Object.h"

namespace vost {

const CRTTI IObject::ms_RTTI = {"vost::IObject", nullptr};

}  // namespace vost
