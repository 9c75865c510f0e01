// CImageCodecSet: PNG or JPEG, chosen by the stream's first bytes.

#include "render/ImageCodecSet.h"

#include <png.h>

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CImageCodecSet, "CImageCodecSet", IImageLoader);

CImageCodecSet::CImageCodecSet()
    : m_spJPEG(new (std::nothrow) CJPEGLoader()), m_spPNG(new (std::nothrow) CPNGLoader()) {}

TSmartPtr<CImage> CImageCodecSet::Load(IStream* stream, const String& name) {
  if (!stream) return nullptr;
  u8 start[8];
  if (!stream->Peek(start, sizeof(start))) return nullptr;
  if (png_sig_cmp(start, 0, sizeof(start)) == 0) return m_spPNG ? m_spPNG->Load(stream, name) : nullptr;
  if (start[0] == 0xFF && start[1] == 0xD8) return m_spJPEG ? m_spJPEG->Load(stream, name) : nullptr;
  return nullptr;
}

bool CImageCodecSet::Save(IStream*, const TSmartPtr<CImage>&) { return false; }

}  // namespace vost
