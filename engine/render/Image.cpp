// CImage: construction, mips, cloning and the power-of-two resizing.

#include "render/Image.h"

#include "foundation/Memory.h"
#include "render/PixelFormat.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vost {

VOST_DEFINE_RTTI(CImage, "CImage", IObject);

namespace {

// 1 for 0, else the smallest power of two not below v; 64-bit so that a
// value above 2^31 does not wrap.
u64 NextPowerOfTwo(u64 v) {
  u64 p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Also true for 0, so an image with no size counts as a power of two and the two resizing calls
// leave it alone.
bool IsPowerOfTwo(u32 v) { return (v & (v - 1)) == 0; }

}  // namespace

CImage::CImage(const String& name) : m_sName(name) {}

// A constructor cannot return Reset's result, so Resize checks GetPixels afterwards to learn
// whether the allocation worked.
CImage::CImage(u32 width, u32 height, u32 format, const String& name) : m_sName(name) { Reset(width, height, format); }

bool CImage::IsSizeAccepted(u32 width, u32 height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
  // Multiplied in 64 bits so that the product cannot wrap before the comparison.
  return u64(width) * u64(height) <= kMaxPixels;
}

u32 CImage::GetMaxLevelCount(u32 width, u32 height) {
  // Only the longer side counts, halved with rounding down: 5 x 3 goes 5, 2, 1 and gives 3 levels.
  u32 side = width > height ? width : height;
  u32 levels = 1;
  while (side > 1) {
    side >>= 1;
    ++levels;
  }
  return levels;
}

bool CImage::Reset(u32 width, u32 height, u32 format) { return Allocate(width, height, format, true); }

bool CImage::ResetForOverwrite(u32 width, u32 height, u32 format) { return Allocate(width, height, format, false); }

bool CImage::Allocate(u32 width, u32 height, u32 format, bool zero) {
  // The old pixels go first and the new size and format are recorded before the checks, so a
  // refused call leaves those values set with no pixels behind them.
  m_aData.Clear();
  m_eFormat = format;
  m_width = width;
  m_height = height;
  m_iAlphaMode = PixelFormat::HasAlpha(format) ? kImageAlphaChannel : kImageAlphaNone;
  m_bReady = true;
  if (!IsSizeAccepted(width, height)) return false;
  const u32 size = PixelFormat::GetDataSize(format, width, height);
  if (size == 0) return false;
  if (zero) return m_aData.SetCount(size);
  // A picture the size of a font atlas: huge pages, not thousands of faults.
  if (!m_aData.Reserve(size)) return false;
  // Comes after Reserve, when the block exists, and before the caller writes its pixels.
  AdviseWholeBlock(m_aData.GetData(), size);
  return m_aData.SetCountForOverwrite(size);
}

bool CImage::AddMip(const TSmartPtr<CImage>& mip) {
  // A null mip is skipped and counts as success; false means that the append failed.
  if (!mip) return true;
  return m_aMips.Append(mip) != nullptr;
}

TSmartPtr<CImage> CImage::Clone(bool withMips) const {
  TSmartPtr<CImage> copy = new (std::nothrow) CImage(m_sName);
  if (!copy) return nullptr;
  copy->m_aData = m_aData;
  // The array copy reports no error itself, so a differing count is how a failed copy is noticed.
  if (copy->m_aData.GetCount() != m_aData.GetCount()) return nullptr;
  copy->m_eFormat = m_eFormat;
  copy->m_width = m_width;
  copy->m_height = m_height;
  copy->m_iAlphaMode = m_iAlphaMode;
  copy->m_bReady = m_bReady;
  if (!withMips) return copy;
  // Reserving the full count up front gives the appends below their room, as their results are not
  // tested.
  if (!copy->m_aMips.Reserve(m_aMips.GetCount())) return nullptr;
  for (const TSmartPtr<CImage>& mip : m_aMips) {
    TSmartPtr<CImage> mipCopy;
    // A null entry is kept as null so that the levels keep their indices in the copy.
    if (mip) {
      mipCopy = mip->Clone(true);
      if (!mipCopy) return nullptr;
    }
    copy->m_aMips.Append(mipCopy);
  }
  return copy;
}

// Takes the pixels and what describes them. The name, the mips and m_bReady stay this object's
// own.
void CImage::TakePixels(CImage& other) {
  m_aData = std::move(other.m_aData);
  m_eFormat = other.m_eFormat;
  m_width = other.m_width;
  m_height = other.m_height;
  m_iAlphaMode = other.m_iAlphaMode;
}

bool CImage::IsPowerOfTwo() const { return vost::IsPowerOfTwo(m_width) && vost::IsPowerOfTwo(m_height); }

bool CImage::ScaleToPowerOfTwo(u32 maxSize) {
  if (IsPowerOfTwo()) return true;
  // The limit itself is rounded up, and each side is treated alone, so proportions may change:
  // 1500 x 300 with maxSize 1000 becomes 1024 x 512. An image already at powers of two returned
  // above, even if larger than the limit.
  const u64 limit = NextPowerOfTwo(maxSize);
  const u64 width = std::min(NextPowerOfTwo(m_width), limit);
  const u64 height = std::min(NextPowerOfTwo(m_height), limit);
  // A side above 2^31 rounds up to 2^32, which the casts below would turn into 0.
  if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu) return false;
  return Scale(u32(width), u32(height));
}

bool CImage::PadToPowerOfTwo(u32 maxSize, Rect& uvRect) {
  if (IsPowerOfTwo()) return true;
  const u64 limit = NextPowerOfTwo(maxSize);
  const u64 width = std::min(NextPowerOfTwo(m_width), limit);
  const u64 height = std::min(NextPowerOfTwo(m_height), limit);
  // Padding never shrinks: a limit below the image's own size fails here,
  // before the rectangle changes.
  if (width < m_width || height < m_height || width > 0xFFFFFFFFu || height > 0xFFFFFFFFu) return false;
  // Saved first because Pad replaces the image's size. Padding 300 to 512 sets the rectangle's
  // side to 300 / 512 = 0.5859375.
  const u32 oldWidth = m_width;
  const u32 oldHeight = m_height;
  if (!Pad(u32(width), u32(height))) return false;
  uvRect.width = float(oldWidth) / float(width);
  uvRect.height = float(oldHeight) / float(height);
  return true;
}

bool CImage::Scale(u32 width, u32 height) { return Resize(width, height, true); }

bool CImage::Pad(u32 width, u32 height) {
  if (width < m_width || height < m_height) return false;
  return Resize(width, height, false);
}

bool CImage::Resize(u32 width, u32 height, bool resample) {
  if (PixelFormat::IsCompressed(m_eFormat) || !GetPixels()) return false;
  // Works in a second, zero-filled image and takes its pixels only at the end, so a failure leaves
  // this one unchanged. Existing mips are not resized.
  CImage resized(width, height, m_eFormat, m_sName);
  if (!resized.GetPixels()) return false;
  if (resample) {
    PixelFormat::ResamplePixels(resized.GetPixels(), m_eFormat, width, height, GetPixels(), m_eFormat, m_width,
                                m_height);
  } else {
    PixelFormat::CopyPixels(resized.GetPixels(), m_eFormat, width, height, GetPixels(), m_eFormat, m_width, m_height);
  }
  TakePixels(resized);
  return true;
}

}  // namespace vost
