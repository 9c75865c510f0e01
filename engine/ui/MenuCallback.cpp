/*
 * Defines the type record of CMenuCallback, with IObject as its parent.
 */
#include "ui/MenuCallback.h"

namespace vost {

VOST_DEFINE_RTTI(CMenuCallback, "CMenuCallback", IObject);

}  // namespace vost
