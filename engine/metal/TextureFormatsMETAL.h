#pragma once

// The engine image formats the Metal upload accepts, with the Metal pixel
// format each becomes and the row pitch of a level. Compressed PVRTC levels
// are uploaded with row pitch 0; every other format (24-bit RGB, S3TC, ATC,
// ETC and the other PVRTC variants) is not uploaded and binds as white.
//
// Internal to the metal library: the Metal texture upload's table.

#include "foundation/Types.h"

namespace vost {

struct SMetalTextureFormat {
  u32 m_uEngineFormat;
  u32 m_uPixelFormat;
  /// 0 for block-compressed formats: their row pitch is 0.
  u32 m_uBitsPerPixel;
};

/// The entry for an engine format code; null when Metal does not take it.
const SMetalTextureFormat* FindMetalTextureFormat(u32 engineFormat);

/// Bytes per row of a level `width` pixels wide; 0 for compressed formats.
u32 MetalRowPitch(const SMetalTextureFormat& format, u32 width);

}  // namespace vost
