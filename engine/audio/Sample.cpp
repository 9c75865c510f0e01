/*
 * Holds the one out-of-line definition of CSample's RTTI, with CSerializable as base.
 */
#include "audio/Sample.h"

namespace vost {

VOST_DEFINE_RTTI(CSample, "CSample", CSerializable);

}  // namespace vost
