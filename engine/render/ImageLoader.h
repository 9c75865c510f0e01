#pragma once

// IImageLoader: what every image file format implements. Load reads an image
// from a stream's current position, Save writes one at its current position.
// Loaders keep no state of their own (the "ptx" loader holds the two it hands
// files to), so one loader may serve any number of loads. Counted objects: the
// texture manager keeps one of each by file extension.
//
// Failures are results, never messages: a null image or false (LoadExplained
// also hands back why, for the caller to report). A loader never
// hands out a partly read image; the stream is left wherever the failed read
// or write left it.

#include "foundation/IStream.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "render/Image.h"

namespace vost {

class IImageLoader : public CRefObject {
  VOST_DECLARE_RTTI();

 public:
  /// The image in the stream, named `name`; null on any failure (also for a
  /// null stream).
  virtual TSmartPtr<CImage> Load(IStream* stream, const String& name) = 0;
  /// Load, with the reason of a failure in `why`: the decoder's own message
  /// where the loader has one, else that the bytes are no image of the
  /// loader's format (or a damaged one).
  virtual TSmartPtr<CImage> LoadExplained(IStream* stream, const String& name, String& why);
  /// Writes `image` to the stream; false on any failure, and always for the
  /// formats that are only read.
  virtual bool Save(IStream* stream, const TSmartPtr<CImage>& image) = 0;
};

}  // namespace vost
