#pragma once

// The keyed digest that marks data as written by the game: the SHA-256 of the
// key's bytes followed by the data. The key is a plain prefix; this is not
// HMAC. Pure functions; safe from any thread as long as the key is not being
// changed meanwhile.

#include "foundation/ByteBuffer.h"
#include "foundation/Types.h"

namespace vost {

/// Writes the 32-byte digest of key + data to `digest` and sets *digestSize to
/// 32. Returns false, writing nothing, when data is null, n is 0, digest or
/// digestSize is null, or *digestSize is below 32. An empty key hashes the data
/// alone.
bool ComputeDigest(const void* data, u32 n, u8* digest, u32* digestSize, const CByteBuffer& key);

/// True only when expectedSize is exactly 32 and the 32 bytes at `expected`
/// equal the digest of key + data. False for a null `expected`, null or empty
/// data, and any other size.
bool VerifyDigest(const void* data, u32 n, const u8* expected, i32 expectedSize, const CByteBuffer& key);

}  // namespace vost
