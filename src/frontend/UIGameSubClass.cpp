#include "frontend/UIGameSubClass.h"

namespace vost {

VOST_DEFINE_RTTI(UIGameSubClass, "UIGameSubClass", IObject);

}  // namespace vost
