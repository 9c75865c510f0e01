#pragma once

// CImage: a decoded picture in memory. One pixel format code (render/
// PixelFormat.h), the size of the top level, the top level's bytes, an
// optional chain of smaller mip images, a name (as a rule the path it was
// loaded from), how its alpha channel is to be treated and whether its pixels
// may be uploaded yet.
//
// Every image file loader produces one; the texture manager converts it to a
// format the device samples, rounds its sides up to powers of two when asked,
// and the back ends upload it while it is ready. The image owns its pixel
// block (from vost::Alloc, through TArray) and holds counted references to its
// mips. Counted object: hold it through TSmartPtr<CImage>. One thread at a
// time.
//
// Sizes are bounded: an image whose sides pass kMaxSide, or whose pixel count
// passes kMaxPixels, gets no pixel block, so nothing reading outside input can
// make it allocate more than kMaxPixels x 4 bytes.

#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// How an image's alpha channel is to be treated. Wherever a choice depends
/// on alpha, a negative value counts as no alpha and any other as alpha.
enum EImageAlpha : i32 {
  kImageAlphaUnknown = 0,        // an image made from a name alone
  kImageAlphaChannel = 1,        // the format has an alpha channel
  kImageAlphaNone = -1,          // the format has none
  kImageAlphaDecoded = 2,        // decoded from a block format; alpha carries information
  kImageAlphaDecodedOpaque = -2  // decoded from a block format; opaque
};

class CImage : public CRefObject {
  VOST_DECLARE_RTTI();

 public:
  /// The longest side an image may have.
  static constexpr u32 kMaxSide = 16384;
  /// The most pixels an image may have (4096 x 4096; 64 MiB as RGBA8888).
  static constexpr u64 kMaxPixels = u64(1) << 24;

  /// Format 0, size 0 x 0, alpha unknown, no pixels, no mips, ready.
  explicit CImage(const String& name);
  /// As Reset(width, height, format) on an image of that name.
  CImage(u32 width, u32 height, u32 format, const String& name);

  /// Whether an image of this size may be made: both sides 1 to kMaxSide and
  /// at most kMaxPixels pixels. Counted in 64 bits.
  static bool IsSizeAccepted(u32 width, u32 height);
  /// The most levels (top level included) a chain from a width x height top
  /// level can have: log2 of the longer side + 1.
  static u32 GetMaxLevelCount(u32 width, u32 height);

  /// Frees the pixel block and allocates one of PixelFormat::GetDataSize
  /// (format, width, height) bytes (contents not meant to be read); stores the
  /// format and size, sets the alpha mode from the format and the image ready.
  /// The mips stay. False, with no pixel block, when the size is not
  /// accepted, the format has no size (0, group codes) or the allocation
  /// fails.
  bool Reset(u32 width, u32 height, u32 format);
  /// Reset without zeroing the new pixel block, for a loader that writes
  /// every byte of it (a 2048 x 2048 atlas is 16 MiB of zeros otherwise).
  bool ResetForOverwrite(u32 width, u32 height, u32 format);

  u32 GetFormat() const { return m_eFormat; }
  u32 GetWidth() const { return m_width; }
  u32 GetHeight() const { return m_height; }
  i32 GetAlphaMode() const { return m_iAlphaMode; }
  /// Whether the alpha mode counts as having alpha (it is not negative).
  bool HasAlpha() const { return m_iAlphaMode >= 0; }
  const String& GetName() const { return m_sName; }

  /// The top level's bytes; null when the image has none.
  u8* GetPixels() { return m_aData.GetData(); }
  const u8* GetPixels() const { return m_aData.GetData(); }
  /// Byte count of the top level (0 without pixels).
  u32 GetDataSize() const { return m_aData.GetCount(); }

  u32 GetMipCount() const { return m_aMips.GetCount(); }
  /// The mip image at `index` (level index + 1); null past the end, or for a
  /// null entry.
  CImage* GetMipLevel(u32 index) const { return index < m_aMips.GetCount() ? m_aMips[index].Get() : nullptr; }
  /// Appends a counted reference; a null image is not added. False when the
  /// list cannot grow.
  bool AddMip(const TSmartPtr<CImage>& mip);

  bool IsReady() const { return m_bReady; }
  void SetReady() { m_bReady = true; }
  void ClearReady() { m_bReady = false; }

  /// A new image with the same name, pixel bytes, format, size, alpha mode and
  /// ready flag; with `withMips` every mip is cloned the same way and appended
  /// in order (a null entry as null). Null when any allocation fails.
  TSmartPtr<CImage> Clone(bool withMips) const;

  /// Converts the image in place to `target`: a concrete code, a class code or
  /// a family code (render/ImageConvert.cpp has the rules). With `withMips`
  /// the mips are converted after it; their results do not count. False when
  /// the conversion is not possible or a step fails; a failed encode leaves
  /// the image as RGBA8888, any other failure leaves it as it was.
  bool Convert(u32 target, bool withMips);

  /// Both sides are powers of two (0 counts as one).
  bool IsPowerOfTwo() const;
  /// Scales the top level to the next powers of two, each side at most the
  /// next power of two of `maxSize`. True without change when already
  /// power-of-two sized.
  bool ScaleToPowerOfTwo(u32 maxSize);
  /// Resamples the top level bilinearly to width x height in its own format;
  /// the mips stay. False for a block-compressed image or a size that cannot
  /// be made (the image unchanged).
  bool Scale(u32 width, u32 height);
  /// Pads the top level to the next powers of two, each side at most the next
  /// power of two of `maxSize`, and sets the size of `uvRect` to the part the
  /// picture covers. True without change when already power-of-two sized;
  /// false, with the image and `uvRect` unchanged, when a side would have to
  /// shrink.
  bool PadToPowerOfTwo(u32 maxSize, Rect& uvRect);
  /// Copies the top level into the top-left corner of a width x height block;
  /// the rest of the block is zero. False, with the image unchanged, for a
  /// block-compressed image, a side smaller than the image's own, or a size
  /// that cannot be made.
  bool Pad(u32 width, u32 height);

 private:
  // The conversion steps (ImageConvert.cpp). Each returns false on failure;
  // on success `result` holds the converted image, or stays empty when the
  // image was converted in place, and `mipTarget` the code the mips get.
  bool ConvertToS3TC(u32 target, CImage& result, u32& mipTarget);
  bool ConvertToATC(u32 target, CImage& result, u32& mipTarget);
  bool ConvertToPlain(u32 target, CImage& result, u32& mipTarget);
  bool ConvertPlainToPlain(u32 target, CImage& result, u32& mipTarget);
  bool Encode(u32 code, CImage& result);
  /// Takes over `other`'s pixel block, format, size and alpha mode.
  void TakePixels(CImage& other);
  /// Shared by Scale and Pad: a new block of width x height, filled by
  /// `resample` or by the corner copy.
  bool Resize(u32 width, u32 height, bool resample);
  /// Reset's steps; the new block is zeroed when `zero` is set.
  bool Allocate(u32 width, u32 height, u32 format, bool zero);

  u32 m_eFormat = 0;
  u32 m_width = 0;
  u32 m_height = 0;
  i32 m_iAlphaMode = kImageAlphaUnknown;
  TArray<u8> m_aData;
  TArray<TSmartPtr<CImage>> m_aMips;
  bool m_bReady = true;
  String m_sName;
};

}  // namespace vost
