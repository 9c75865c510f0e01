// The image loader interface's type record.

#include "render/ImageLoader.h"

namespace vost {

VOST_DEFINE_RTTI(IImageLoader, "IImageLoader", IObject);

}  // namespace vost
