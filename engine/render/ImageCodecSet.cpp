// CImageCodecSet: PNG or JPEG, chosen by the stream's first bytes.

#include "render/ImageCodecSet.h"

#include <png.h>

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CImageCodecSet, "CImageCodecSet", IImageLoader);

// Either pointer is null when its allocation fails; LoadExplained tests the one it picks before
// using it.
CImageCodecSet::CImageCodecSet()
    : m_spJPEG(new (std::nothrow) CJPEGLoader()), m_spPNG(new (std::nothrow) CPNGLoader()) {}

TSmartPtr<CImage> CImageCodecSet::Load(IStream* stream, const String& name) {
  String why;
  return LoadExplained(stream, name, why);
}

TSmartPtr<CImage> CImageCodecSet::LoadExplained(IStream* stream, const String& name, String& why) {
  if (!stream) return nullptr;
  u8 start[8];
  // Set before the peek, so a stream too short for 8 bytes gives this reason too.
  why = "its first bytes are neither a PNG's nor a JPEG's";
  if (!stream->Peek(start, sizeof(start))) return nullptr;
  // png_sig_cmp returns 0 on a match. The cast gives both loader pointers a common type, which the
  // conditional operator needs.
  IImageLoader* loader = png_sig_cmp(start, 0, sizeof(start)) == 0 ? m_spPNG.Get()
                         : start[0] == 0xFF && start[1] == 0xD8    ? static_cast<IImageLoader*>(m_spJPEG.Get())
                                                                   : nullptr;
  return loader ? loader->LoadExplained(stream, name, why) : nullptr;
}

bool CImageCodecSet::Save(IStream*, const TSmartPtr<CImage>&) { return false; }

}  // namespace vost
