#include "foundation/String.h"

namespace vost {

template class TString<char, string>;
template class TString<char16_t, stringW>;

}  // namespace vost
