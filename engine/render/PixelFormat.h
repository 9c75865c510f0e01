#pragma once

// Pixel format codes and the operations on plain (uncompressed) pixels.
//
// Every image and texture names its pixel layout with one u32 code:
//   bits 24-31 family (0x05 plain, 0x11 PVRTC, 0x12 S3TC, 0x13 ATC, 0x14 ETC1,
//              0x15 ETC2); bit 28 is set in every block-compressed family
//   bits 20-23 class within the family (plain: 0 eight bits per channel,
//              1 luminance, 2 packed 16-bit)
//   bits 16-19 alpha bits (non-zero: the format has alpha)
//   bits  8-15 bits per pixel
//   bits  0-7  variant
// A family code has only bits 24-31 set and a class code only bits 20-31; both
// are requests that an image conversion resolves to a concrete code. Code 0 is
// no format. The codes are stored in files, so their values never change.
//
// A plain pixel unpacks into an RGBA word: R in bits 0-7, G 8-15, B 16-23,
// A 24-31. 16-bit pixels are little-endian words. Everything here is a pure
// function of its arguments and allocates nothing. The block codecs are in
// render/BlockCodecs.h.

#include "foundation/Types.h"

namespace vost::PixelFormat {

// Plain formats, bytes in memory order.
constexpr u32 RGB888 = 0x05001801;    // R, G, B
constexpr u32 RGBA8888 = 0x05082001;  // R, G, B, A
constexpr u32 L8 = 0x05100800;        // luminance
constexpr u32 LA88 = 0x05181000;      // luminance, alpha
constexpr u32 RGB565 = 0x05201001;    // R 11-15, G 5-10, B 0-4
constexpr u32 RGB555 = 0x05201002;    // R 10-14, G 5-9, B 0-4, bit 15 unused
constexpr u32 RGBA5551 = 0x05211001;  // R 11-15, G 6-10, B 1-5, A 0
constexpr u32 RGBA4444 = 0x05241002;  // R 12-15, G 8-11, B 4-7, A 0-3

// Block-compressed formats.
constexpr u32 PVRTC2 = 0x11010202;                  // PVRTC version 1, 2 bits per pixel
constexpr u32 PVRTC4 = 0x11040404;                  // PVRTC version 1, 4 bits per pixel
constexpr u32 PVRTCII2 = 0x11010208;                // PVRTC version 2, 2 bits per pixel
constexpr u32 PVRTCII4 = 0x11040410;                // PVRTC version 2, 4 bits per pixel
constexpr u32 DXT1 = 0x12000401;                    // S3TC BC1, 8-byte blocks
constexpr u32 DXT3 = 0x12040803;                    // S3TC BC2, 16-byte blocks
constexpr u32 DXT5 = 0x12040805;                    // S3TC BC3, 16-byte blocks
constexpr u32 ATC_RGB = 0x13000401;                 // 8-byte blocks
constexpr u32 ATC_EXPLICIT_ALPHA = 0x13040803;      // 16-byte blocks
constexpr u32 ATC_INTERPOLATED_ALPHA = 0x13040805;  // 16-byte blocks
constexpr u32 ETC1 = 0x14000401;                    // 8-byte blocks
constexpr u32 ETC2_RGB8 = 0x15000402;               // 8-byte blocks
constexpr u32 ETC2_RGB8A1 = 0x15010401;             // 8-byte blocks, punch-through alpha
constexpr u32 ETC2_RGBA8 = 0x15040801;              // 16-byte blocks

// Group codes used as conversion requests.
constexpr u32 FAMILY_PLAIN = 0x05000000;
constexpr u32 FAMILY_PVRTC = 0x11000000;
constexpr u32 FAMILY_S3TC = 0x12000000;
constexpr u32 FAMILY_ATC = 0x13000000;
constexpr u32 FAMILY_ETC1 = 0x14000000;
constexpr u32 FAMILY_ETC2 = 0x15000000;
constexpr u32 CLASS_LUMINANCE = 0x05100000;
constexpr u32 CLASS_PACKED16 = 0x05200000;

constexpr bool IsCompressed(u32 code) { return (code & 0x10000000u) != 0; }
constexpr bool IsUncompressed(u32 code) { return (code & 0x10000000u) == 0; }
constexpr bool IsFamilyCode(u32 code) { return code == (code & 0xFF000000u); }
constexpr bool IsClassCode(u32 code) { return code == (code & 0xFFF00000u); }
constexpr u32 GetFamily(u32 code) { return code & 0xFF000000u; }
constexpr bool IsPVRTC(u32 code) { return GetFamily(code) == FAMILY_PVRTC; }
constexpr bool IsETC1(u32 code) { return GetFamily(code) == FAMILY_ETC1; }
constexpr bool IsETC2(u32 code) { return GetFamily(code) == FAMILY_ETC2; }
constexpr bool HasAlpha(u32 code) { return (code & 0x000F0000u) != 0; }
constexpr u32 GetBitsPerPixel(u32 code) { return (code >> 8) & 0xFF; }

/// Whether an image in format `a` already satisfies a request for `b`: same
/// family, and then either one of them is a family code, or the same class
/// with one of them a class code, or the same code.
bool IsCompatible(u32 a, u32 b);

/// Byte count of one level of `width` x `height` pixels. Block formats count
/// whole blocks: a side below the block grid's minimum counts as the minimum,
/// and a side of a 4x4-block format that is no multiple of 4 is rounded up to
/// whole blocks. Plain and other codes take (w x bpp x h + 7) / 8 with each
/// side at least 1; code 0 and group codes give 0. A size beyond u32 gives 0.
u32 GetDataSize(u32 code, u32 width, u32 height);

/// The RGBA word of the plain pixel at `pixel`: 5-bit fields scale by 8.25
/// ((x * 132) >> 4), 6-bit fields by 4.0625, 4-bit fields by 17; formats
/// without alpha give A = 255. Any other code gives 0 and reads nothing.
u32 UnpackPixel(u32 code, const u8* pixel);

/// Stores the RGBA word as one plain pixel, keeping the top bits of each
/// channel; L8 and LA88 store L = (R + G + B) / 3. Any other code writes
/// nothing.
void PackPixel(u32 code, u32 rgba, u8* pixel);

/// Converts width x height pixels, in order, from `sourceCode` to
/// `destinationCode`. False for a null buffer or a compressed source code
/// (nothing written); true otherwise, also for 0 pixels.
bool ConvertPixels(u8* destination, u32 destinationCode, const u8* source, u32 sourceCode, u32 width, u32 height);

/// Bilinear resampling of a plain image into another size (and plain format):
/// destination pixel (i, j) samples the source at (i x sw / dw, j x sh / dh)
/// with clamped neighbours. Does nothing for a zero-sized source or
/// destination or a null buffer.
void ResamplePixels(u8* destination, u32 destinationCode, u32 destinationWidth, u32 destinationHeight, const u8* source,
                    u32 sourceCode, u32 sourceWidth, u32 sourceHeight);

/// Copies the source image, converted pixel by pixel, into the top-left
/// corner of the destination; rows and columns that fall outside the
/// destination are left out. Nothing else of the destination is written.
void CopyPixels(u8* destination, u32 destinationCode, u32 destinationWidth, u32 destinationHeight, const u8* source,
                u32 sourceCode, u32 sourceWidth, u32 sourceHeight);

}  // namespace vost::PixelFormat
