// The image loader interface's type record.

#include "render/ImageLoader.h"

namespace vost {

VOST_DEFINE_RTTI(IImageLoader, "IImageLoader", IObject);

TSmartPtr<CImage> IImageLoader::LoadExplained(IStream* stream, const String& name, String& why) {
  TSmartPtr<CImage> image = Load(stream, name);
  if (!image) why = "not an image of its kind that can be read, or a damaged one";
  return image;
}

}  // namespace vost
