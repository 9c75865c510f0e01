#include "foundation/String.h"

// TString is a header template; this file only makes sure the header stands
// alone and that both forms compile.
namespace vost {

static_assert(sizeof(String) == 40);
static_assert(sizeof(StringW) == 72);

}  // namespace vost
