/*
 * Defines the runtime type information that places IResourceReadiness directly under
 * CSerializable.
 */
#include "files/ResourceReadiness.h"

namespace vost {

VOST_DEFINE_RTTI(IResourceReadiness, "IResourceReadiness", CSerializable);

}  // namespace vost
