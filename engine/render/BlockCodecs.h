#pragma once

// Software block codecs: decoding S3TC (DXT1/3/5), PVRTC version 1 and ETC1 to
// RGBA8888, transcoding S3TC blocks to ATC in place, and encoding RGBA8888 to
// DXT1, DXT5, ATC and ETC1.
//
// Pixels are RGBA8888 (bytes R, G, B, A; rows of width pixels without gaps).
// S3TC, ATC and ETC1 blocks cover 4x4 pixels and follow one another left to
// right, then top to bottom; a side of such an image that is no multiple of 4
// counts as rounded up to whole blocks, as PixelFormat::GetDataSize counts
// them, and no decoder reads more source bytes than that size. PVRTC blocks
// lie in twiddled order over their block grid.
//
// Nothing here keeps state except the ETC1 encoder's tables, built once per
// process (ETC1Encoder::Init, thread-safe). The PVRTC and ETC1 decoders
// allocate a temporary image only below the minimum block grid.

#include "foundation/Types.h"

namespace vost {

// --- Decoding ------------------------------------------------------------
// Each returns false, with the destination untouched, on a null buffer or a
// code it does not take.

/// Decodes DXT1, DXT3 or DXT5 (`code`). For DXT3 and DXT5 `alpha` is set to
/// true; for DXT1 it is left as the caller set it. False for another code or
/// when a side above 4 is no multiple of 4.
bool DecompressDXT(u8* destination, const u8* source, u32 code, u32 width, u32 height, bool& alpha);

/// Decodes PVRTC version 1: 2-bit mode for PixelFormat::PVRTC2, 4-bit mode
/// for PVRTC4. `alpha` is set to `alphaRequested` (the data is not looked
/// at). False for another family, for the PVRTC-II codes (their blocks are
/// not version 1's) and for a block grid the twiddled order would address
/// past (its shorter side no power of two, or its last run longer than the
/// data).
bool DecompressPVRTCToRGBA(u8* destination, const u8* source, u32 code, u32 width, u32 height, bool alphaRequested,
                           bool& alpha);

/// Decodes ETC1 (`code` must be PixelFormat::ETC1); every pixel gets alpha 255.
bool DecompressETC1ToRGBA(u8* destination, const u8* source, u32 code, u32 width, u32 height);

/// Decodes PVRTC version 1 data. Returns the number of source bytes used:
/// the size raised to the minimum grid (16 x 8 in 2-bit mode, 8 x 8 in
/// 4-bit mode), / 4 or / 2; 0 with nothing written for a null buffer, a grid
/// the twiddled order would address past, or a failed allocation.
u32 DecompressPVRTC(const u8* source, bool twoBitMode, u32 width, u32 height, u8* destination);

/// Decodes ETC1 data; returns the number of source bytes used (0 for a null
/// buffer or a failed allocation).
u32 DecompressETC1(const u8* source, u32 width, u32 height, u8* destination);

// --- Transcoding -----------------------------------------------------------

/// Rewrites S3TC blocks as ATC blocks in place: DXT1 becomes ATC RGB, DXT3
/// ATC explicit alpha, DXT5 ATC interpolated alpha (only the colour half of a
/// 16-byte block changes), and `code` is set to the new code. The blocks are
/// those PixelFormat::GetDataSize counts. False for any other code.
bool TranscodeDXTToATC(u8* data, u32& code, u32 width, u32 height);

/// Rewrites one 8-byte S3TC colour block as an ATC colour block: colour0
/// becomes RGB555, colour1 stays, and each index i becomes {0, 3, 1, 2}[i].
void TranscodeDXTBlockToATC(u8* block);

// --- Encoding ----------------------------------------------------------------
// Each takes RGBA8888 (`sourceCode` must be PixelFormat::RGBA8888) and returns
// false for a null buffer, another source code or a side above 4 that is no
// multiple of 4; true without writing for a height of 0. Blocks at the edge of
// an image smaller than 4 x 4 repeat the last row and column.

/// DXT1 through stb_dxt (no alpha, no refinement): 8 bytes per block.
bool CompressDXT1(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height);
/// DXT5 through stb_dxt: 16 bytes per block.
bool CompressDXT5(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height);
/// ATC RGB: each block compressed as DXT1, then transcoded.
bool CompressATC(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height);
/// ATC interpolated alpha: each block compressed as DXT5, its colour half
/// then transcoded.
bool CompressATCInterpolated(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height);
/// ETC1 at low quality without dithering; source alpha is ignored.
bool CompressETC1(u8* destination, const u8* source, u32 sourceCode, u32 width, u32 height);

}  // namespace vost
