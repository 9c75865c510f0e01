/*
 * Defines the run-time type information of CPlateTile, whose accessors are inline.
 */
#include "draw2d/PlateTile.h"

namespace vost {

VOST_DEFINE_RTTI(CPlateTile, "CPlateTile", IObject);

}  // namespace vost
