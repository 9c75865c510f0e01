/*
 * Turns an engine image into an OpenGL ES texture and deletes that texture again. Upload checks
 * the image and the loader, translates the pixel format through one table, then creates the
 * texture, sets its filters and sends the top level and the mips through UploadLevel. A running
 * flag skips the remaining steps after the first failure and leads to one cleanup. The GL name is
 * stored and the image released only at the very end.
 */
#include "gles/TextureDataGLES.h"

#include "gles/GLES.h"
#include "gles/GLState.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

#include <GLES2/gl2ext.h>

namespace vost {

namespace {

// The ES 3 names of the ETC2 formats (the code stays on the ES 2 headers).
constexpr u32 kGLCompressedRGB8ETC2 = 0x9274;
constexpr u32 kGLCompressedRGB8PunchthroughAlpha1ETC2 = 0x9276;
constexpr u32 kGLCompressedRGBA8ETC2EAC = 0x9278;

struct SGLForm {
  u32 m_uCode;
  u32 m_uFormat;
  u32 m_uType;
};

// Compressed formats have type 0 because glCompressedTexImage2D takes none. RGB555 has no row:
// Upload converts it to RGBA5551 before it looks here.
constexpr SGLForm kForms[] = {
    {PixelFormat::RGB888, GL_RGB, GL_UNSIGNED_BYTE},
    {PixelFormat::RGBA8888, GL_RGBA, GL_UNSIGNED_BYTE},
    {PixelFormat::L8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {PixelFormat::LA88, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {PixelFormat::RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {PixelFormat::RGBA5551, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {PixelFormat::RGBA4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {PixelFormat::PVRTC2, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0},
    {PixelFormat::PVRTC4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0},
    {PixelFormat::PVRTCII2, GL_COMPRESSED_RGBA_PVRTC_2BPPV2_IMG, 0},
    {PixelFormat::PVRTCII4, GL_COMPRESSED_RGBA_PVRTC_4BPPV2_IMG, 0},
    {PixelFormat::DXT1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0},
    {PixelFormat::DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0},
    {PixelFormat::DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0},
    {PixelFormat::ATC_RGB, GL_ATC_RGB_AMD, 0},
    {PixelFormat::ATC_EXPLICIT_ALPHA, GL_ATC_RGBA_EXPLICIT_ALPHA_AMD, 0},
    {PixelFormat::ATC_INTERPOLATED_ALPHA, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0},
    {PixelFormat::ETC1, GL_ETC1_RGB8_OES, 0},
    {PixelFormat::ETC2_RGB8, kGLCompressedRGB8ETC2, 0},
    {PixelFormat::ETC2_RGB8A1, kGLCompressedRGB8PunchthroughAlpha1ETC2, 0},
    {PixelFormat::ETC2_RGBA8, kGLCompressedRGBA8ETC2EAC, 0},
};

/// Drops the errors that earlier calls left, so that a check sees this
/// upload's own.
void DropStaleErrors() {
  // The bound ends the loop even when glGetError keeps answering with an error, as it can without
  // a usable context.
  for (int i = 0; i < 16 && GLES::GetError() != GL_NO_ERROR; ++i) {
  }
}

// Reading an error clears it, so each check covers only the calls since the last one.
bool HasError() { return GLES::GetError() != GL_NO_ERROR; }

bool IsReady(CTextureManager* loader) { return loader && loader->IsUploadEnabled(); }

}  // namespace

VOST_DEFINE_RTTI(CTextureDataGLES, "CTextureDataGLES", CTextureData);

CTextureDataGLES::~CTextureDataGLES() { ReleaseGL(); }

void CTextureDataGLES::GetGLFormat(u32 code, u32& format, u32& type) {
  format = 0;
  type = 0;
  for (const SGLForm& form : kForms) {
    if (form.m_uCode == code) {
      format = form.m_uFormat;
      type = form.m_uType;
      return;
    }
  }
}

void CTextureDataGLES::ReleaseGL() {
  if (m_uGLName != kNoTexture && GLES::IsTexture(m_uGLName)) GLState::DeleteTextures(1, &m_uGLName);
  // Cleared whether or not GL knew the name, so a second release, such as the destructor's after
  // ReleaseGPU, does nothing.
  m_uGLName = kNoTexture;
}

bool CTextureDataGLES::UploadLevel(i32 level, const CImage& image, u32 topFormat) {
  const u32 code = image.GetFormat();
  const i32 width = static_cast<i32>(image.GetWidth());
  const i32 height = static_cast<i32>(image.GetHeight());
  if (PixelFormat::IsCompressed(code)) {
    GLES::CompressedTexImage2D(GL_TEXTURE_2D, level, topFormat, width, height, 0, static_cast<i32>(image.GetDataSize()),
                               image.GetPixels());
  } else {
    u32 format, type;
    GetGLFormat(code, format, type);
    // ES 2 requires the internal format to equal the format, so the same value goes in twice.
    GLES::TexImage2D(GL_TEXTURE_2D, level, static_cast<i32>(format), width, height, 0, format, type, image.GetPixels());
  }
  return !HasError();
}

bool CTextureDataGLES::Upload(CTextureManager* loader, u32 flags) {
  if (!m_spImage || !IsReady(loader) || !m_spImage->GetPixels()) return false;
  CImage& image = *m_spImage;
  // GL would read RGB 5:5:5 as three bytes a pixel; as RGBA 5:5:5:1 (opaque)
  // it keeps every bit.
  if (image.GetFormat() == PixelFormat::RGB555 && !image.Convert(PixelFormat::RGBA5551, true)) return false;

  u32 format, type;
  // Must follow the conversion, so that a former RGB555 image is sent as GL_RGBA. A code without a
  // row gives format 0, which GL refuses at level 0, and the upload fails.
  GetGLFormat(image.GetFormat(), format, type);

  DropStaleErrors();
  u32 name = kNoTexture;
  GLES::GenTextures(1, &name);
  GLState::ActiveTexture(GL_TEXTURE0);
  GLState::BindTexture(GL_TEXTURE_2D, name);
  bool ok = !HasError();

  if (ok) {
    const bool linear = (flags & kTextureLinear) != 0;
    const bool mips = image.GetMipCount() > 0;
    // A mipmap filter on a texture with only level 0 would make it incomplete, so the mip filters
    // need at least one mip. Flags 0x5 on an image with three mips give GL_LINEAR_MIPMAP_LINEAR, S
    // clamped and T repeated.
    const i32 minFilter =
        linear ? (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : (mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & kTextureClampU) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & kTextureClampV) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    ok = !HasError() && IsReady(loader);
  }
  if (ok) {
    // Rows are packed as the image holds them, whatever their length.
    GLES::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ok = UploadLevel(0, image, format) && IsReady(loader);
  }
  if (ok) {
    // A level GL refuses leaves the chain incomplete but is not a failure.
    for (u32 i = 0; i < image.GetMipCount(); ++i) {
      const CImage* mip = image.GetMipLevel(i);
      // Mip i is GL level i + 1, since level 0 is the image itself: three mips fill levels 1 to 3.
      if (mip && mip->GetPixels()) UploadLevel(static_cast<i32>(i + 1), *mip, format);
    }
    ok = IsReady(loader);
  }
  if (!ok) {
    GLState::DeleteTextures(1, &name);
    return false;
  }
  GLState::BindTexture(GL_TEXTURE_2D, 0);
  // Without its image a further Upload returns false at the first check.
  m_spImage.Reset();
  m_uGLName = name;
  return true;
}

}  // namespace vost
