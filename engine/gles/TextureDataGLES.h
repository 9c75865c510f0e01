#pragma once

// CTextureDataGLES: texture data whose device copy is one OpenGL ES texture.
// Upload sends the image, with its mip levels, in whatever engine pixel format
// GL takes (compressed formats as they are, rows tightly packed); the image's
// pixels are let go once GL has them. A failed upload deletes the texture it
// made and keeps the image, so a later bind tries again. The data deletes its
// GL texture when destroyed.
//
// Made and used on the thread whose context is current (CLinuxGLContext);
// binds go through the GL state layer.
//
// Internal to the gles library: the device's textures hold it.

#include "foundation/Types.h"
#include "render/TextureData.h"

namespace vost {

class CTextureDataGLES : public CTextureData {
  VOST_DECLARE_RTTI()

 public:
  /// The GL name before an upload succeeded.
  static constexpr u32 kNoTexture = 0xFFFFFFFF;

  CTextureDataGLES() = default;
  ~CTextureDataGLES() override;

  void ReleaseGPU() override { ReleaseGL(); }
  /// Deletes the GL texture when there is one.
  void ReleaseGL();
  /// Makes the GL texture from the image while `loader` allows uploads (and
  /// still does after each step). Flags: 0x1 clamps S, 0x2 clamps T, 0x4
  /// filters linearly (between mip levels too when the image has some).
  /// False without image, pixels or loader, or when GL reports an error.
  bool Upload(CTextureManager* loader, u32 flags) override;
  bool HasDeviceTexture() const override { return m_uGLName != kNoTexture; }
  u64 GetTag() const override { return m_uTag; }
  void SetTag(u64 tag) override { m_uTag = tag; }

  u32 GetGLName() const { return m_uGLName; }

  /// The GL format and type of an engine pixel format code (type 0 for the
  /// compressed ones); format 0 for codes GL has no form of.
  static void GetGLFormat(u32 code, u32& format, u32& type);

 private:
  /// Sends one level; false only for a GL error.
  bool UploadLevel(i32 level, const CImage& image, u32 topFormat);

  u32 m_uGLName = kNoTexture;
  u64 m_uTag = 0;
};

}  // namespace vost
