#pragma once

// Internal to the render library: what the image file loaders share. Headers
// are little-endian and read through the byte helpers; pixel levels are
// read only after their size has passed CImage's limits and the stream has
// been seen to hold that many bytes, so a lying header allocates nothing
// large.

#include "foundation/Array.h"
#include "foundation/IStream.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "render/Image.h"

namespace vost::ImageFileIO {

inline u32 LoadU16(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8); }
inline u32 LoadU32(const u8* p) { return LoadU16(p) | (LoadU16(p + 2) << 16); }
inline void StoreU16(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline void StoreU32(u8* p, u32 v) {
  StoreU16(p, v);
  StoreU16(p + 2, v >> 16);
}

/// Whether `bytes` more bytes lie between the stream's position and its
/// length; true for a stream that cannot tell its length (its read then says).
bool HasBytesLeft(const IStream& stream, u64 bytes);

/// A new image named `name` of the level's size and format holding the next
/// PixelFormat::GetDataSize bytes of the stream; null when the size is not
/// accepted, the stream holds fewer bytes, no pixel block can be had or the
/// read falls short.
TSmartPtr<CImage> ReadLevel(IStream& stream, const String& name, u32 width, u32 height, u32 format);

/// Writes `count` bytes of whole pixels at `to`, transformed from those at
/// `from`; the two are the same block or do not overlap.
using PixelTransform = void (*)(u8* to, const u8* from, u32 count);
/// The most bytes of a level ReadLevel hands to its transform at once: whole
/// pixels of every size up to 4 bytes (a multiple of 48).
constexpr u32 kTransformPiece = 48 * 1024;
/// As ReadLevel, the bytes passing through `transform` piece by piece: from
/// a memory stream straight into the image (one pass over the pixels), from
/// any other stream in place as soon as a piece is read, while it is still
/// in the cache.
TSmartPtr<CImage> ReadLevel(IStream& stream, const String& name, u32 width, u32 height, u32 format,
                            PixelTransform transform);

/// Reads the rest of the stream into `bytes`; false when it is longer than
/// `limit` (nothing large is allocated then), when the buffer cannot be had
/// or a read fails.
bool ReadWhole(IStream& stream, u32 limit, TArray<u8>& bytes);

}  // namespace vost::ImageFileIO
