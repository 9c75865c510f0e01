// CImage::Convert: pixel format conversion across families.
//
// A request names a concrete code, a class code (0x05200000: the packed
// 16-bit formats) or a family code (0x12000000: any S3TC). An image that
// already answers the request is left alone. Otherwise:
// - to S3TC, ATC or ETC1 the image is first turned into RGBA8888 in place and
//   then encoded; a class or family request picks the code by the alpha mode
//   (an ETC1 request for an image with alpha gives RGBA4444 instead, since
//   ETC1 has none). S3TC blocks reach ATC by transcoding, without decoding.
// - to a plain format, block data is decoded to RGBA8888 first (PVRTC, S3TC,
//   ETC1; ATC and ETC2 cannot be decoded) and then converted pixel by pixel.
// PVRTC and ETC2 are never produced. Every step writes a new image of the
// same size and name; the image takes the last one's pixels at the end.

#include "render/BlockCodecs.h"
#include "render/Image.h"
#include "render/PixelFormat.h"

namespace vost {

namespace {

bool IsGroupCode(u32 code) { return PixelFormat::IsFamilyCode(code) || PixelFormat::IsClassCode(code); }

// The plain formats pixels can be converted into and out of.
bool IsPlainFormat(u32 code) {
  switch (code) {
    case PixelFormat::RGB888:
    case PixelFormat::RGBA8888:
    case PixelFormat::L8:
    case PixelFormat::LA88:
    case PixelFormat::RGB565:
    case PixelFormat::RGB555:
    case PixelFormat::RGBA5551:
    case PixelFormat::RGBA4444:
      return true;
    default:
      return false;
  }
}

// The concrete plain code a plain class request stands for; 0 for a class
// that has none.
u32 ResolvePlainClass(u32 target, bool alpha) {
  switch (target) {
    case PixelFormat::CLASS_PACKED16:
      return alpha ? PixelFormat::RGBA4444 : PixelFormat::RGB565;
    case PixelFormat::CLASS_LUMINANCE:
      return alpha ? PixelFormat::LA88 : PixelFormat::L8;
    default:
      return 0;
  }
}

}  // namespace

bool CImage::Convert(u32 target, bool withMips) {
  if (PixelFormat::IsCompatible(m_eFormat, target)) return true;
  CImage result(m_sName);
  u32 mipTarget = target;
  bool converted = false;
  switch (PixelFormat::GetFamily(target)) {
    case PixelFormat::FAMILY_S3TC:
      converted = ConvertToS3TC(target, result, mipTarget);
      break;
    case PixelFormat::FAMILY_ATC:
      converted = ConvertToATC(target, result, mipTarget);
      break;
    case PixelFormat::FAMILY_ETC1:
      if (!Convert(PixelFormat::RGBA8888, false)) return false;
      if (IsGroupCode(target) && HasAlpha()) {
        // ETC1 keeps no alpha: an image that has some goes to 16 bits instead.
        return Convert(PixelFormat::RGBA4444, withMips);
      }
      mipTarget = IsGroupCode(target) ? PixelFormat::ETC1 : target;
      converted = Encode(mipTarget, result);
      break;
    case PixelFormat::FAMILY_PLAIN:
      converted = ConvertToPlain(target, result, mipTarget);
      break;
    default:
      // PVRTC and ETC2 are never produced.
      return false;
  }
  if (!converted) return false;
  if (result.GetPixels()) TakePixels(result);
  if (withMips) {
    for (TSmartPtr<CImage>& mip : m_aMips) {
      if (mip) mip->Convert(mipTarget, true);
    }
  }
  return true;
}

bool CImage::ConvertToS3TC(u32 target, CImage& result, u32& mipTarget) {
  if (!Convert(PixelFormat::RGBA8888, false)) return false;
  mipTarget = IsGroupCode(target) ? (HasAlpha() ? PixelFormat::DXT5 : PixelFormat::DXT1) : target;
  return Encode(mipTarget, result);
}

bool CImage::ConvertToATC(u32 target, CImage& result, u32& mipTarget) {
  if (PixelFormat::GetFamily(m_eFormat) == PixelFormat::FAMILY_S3TC && GetPixels()) {
    // The block kind decides the ATC code, not the request; the pixel block
    // stays and the mips follow the request as it was made.
    u32 code = m_eFormat;
    if (TranscodeDXTToATC(GetPixels(), code, m_width, m_height)) {
      m_eFormat = code;
      return true;
    }
  }
  if (!Convert(PixelFormat::RGBA8888, false)) return false;
  mipTarget = IsGroupCode(target) ? (HasAlpha() ? PixelFormat::ATC_INTERPOLATED_ALPHA : PixelFormat::ATC_RGB) : target;
  return Encode(mipTarget, result);
}

bool CImage::Encode(u32 code, CImage& result) {
  if (m_eFormat != PixelFormat::RGBA8888 || !GetPixels()) return false;
  bool (*encode)(u8*, const u8*, u32, u32, u32) = nullptr;
  switch (code) {
    case PixelFormat::DXT1:
      encode = CompressDXT1;
      break;
    case PixelFormat::DXT5:
      encode = CompressDXT5;
      break;
    case PixelFormat::ATC_RGB:
      encode = CompressATC;
      break;
    case PixelFormat::ATC_INTERPOLATED_ALPHA:
      encode = CompressATCInterpolated;
      break;
    case PixelFormat::ETC1:
      encode = CompressETC1;
      break;
    default:
      return false;
  }
  if (!result.Reset(m_width, m_height, code)) return false;
  return encode(result.GetPixels(), GetPixels(), m_eFormat, m_width, m_height);
}

bool CImage::ConvertToPlain(u32 target, CImage& result, u32& mipTarget) {
  const u32 family = PixelFormat::GetFamily(m_eFormat);
  if (family == PixelFormat::FAMILY_PLAIN) return ConvertPlainToPlain(target, result, mipTarget);
  if (!GetPixels()) return false;
  if (!result.Reset(m_width, m_height, PixelFormat::RGBA8888)) return false;
  bool decoded = false;
  if (family == PixelFormat::FAMILY_PVRTC) {
    // A request that wants no alpha skips the alpha decode.
    const bool alphaRequested = PixelFormat::HasAlpha(target) || IsGroupCode(target);
    bool alpha = false;
    decoded =
        DecompressPVRTCToRGBA(result.GetPixels(), GetPixels(), m_eFormat, m_width, m_height, alphaRequested, alpha);
    if (alphaRequested) result.m_iAlphaMode = kImageAlphaDecoded;
  } else if (family == PixelFormat::FAMILY_S3TC) {
    bool alpha = true;
    decoded = DecompressDXT(result.GetPixels(), GetPixels(), m_eFormat, m_width, m_height, alpha);
    result.m_iAlphaMode = kImageAlphaDecoded;
  } else if (family == PixelFormat::FAMILY_ETC1) {
    decoded = DecompressETC1ToRGBA(result.GetPixels(), GetPixels(), m_eFormat, m_width, m_height);
    result.m_iAlphaMode = kImageAlphaDecodedOpaque;
  }
  // ATC and ETC2 cannot be decoded.
  return decoded && result.Convert(target, false);
}

bool CImage::ConvertPlainToPlain(u32 target, CImage& result, u32& mipTarget) {
  if (target == PixelFormat::FAMILY_PLAIN) return true;
  const u32 code = PixelFormat::IsClassCode(target) ? ResolvePlainClass(target, HasAlpha()) : target;
  if (!IsPlainFormat(code) || !IsPlainFormat(m_eFormat) || !GetPixels()) return false;
  if (!result.Reset(m_width, m_height, code)) return false;
  if (!PixelFormat::ConvertPixels(result.GetPixels(), code, GetPixels(), m_eFormat, m_width, m_height)) return false;
  // What decoding found out about alpha outlives a format that has a channel
  // for it.
  if (result.m_iAlphaMode == kImageAlphaChannel &&
      (m_iAlphaMode == kImageAlphaDecoded || m_iAlphaMode == kImageAlphaDecodedOpaque)) {
    result.m_iAlphaMode = m_iAlphaMode;
  }
  mipTarget = code;
  return true;
}

}  // namespace vost
