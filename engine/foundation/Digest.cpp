/*
 * Computes and checks SHA-256 digests over a key followed by data. Both public functions go
 * through KeyedSha256, so the order of the two updates is the same when writing and verifying.
 */
#include "foundation/Digest.h"

#include "foundation/Sha256.h"

#include <cstring>

namespace vost {

namespace {

void KeyedSha256(const void* data, u32 n, const CByteBuffer& key, u8 digest[CSha256::kDigestSize]) {
  CSha256 sha;
  sha.Update(key.GetData(), key.GetSize());
  sha.Update(data, n);
  sha.Final(digest);
}

}  // namespace

bool ComputeDigest(const void* data, u32 n, u8* digest, u32* digestSize, const CByteBuffer& key) {
  if (!data || n == 0 || !digest || !digestSize) return false;
  // On entry *digestSize is the buffer's capacity; on success it becomes the length written.
  if (*digestSize < CSha256::kDigestSize) return false;
  KeyedSha256(data, n, key, digest);
  *digestSize = CSha256::kDigestSize;
  return true;
}

bool VerifyDigest(const void* data, u32 n, const u8* expected, i32 expectedSize, const CByteBuffer& key) {
  if (!expected || !data || n == 0) return false;
  // Compared as signed values, so a negative size is rejected too.
  if (expectedSize != i32(CSha256::kDigestSize)) return false;
  u8 actual[CSha256::kDigestSize];
  KeyedSha256(data, n, key, actual);
  return std::memcmp(actual, expected, sizeof(actual)) == 0;
}

}  // namespace vost
