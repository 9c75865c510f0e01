/*
 * Covers the byte buffer that holds a key, and the digest computed from key and data.
 * ComputeDigest hashes the key's bytes followed by the data with SHA-256 and writes 32 bytes;
 * VerifyDigest accepts the same data, key and digest length and refuses the altered ones tried
 * here. Refused calls must leave the caller's output as it was.
 */
#include "foundation/Digest.h"

#include "ExternalTool.h"
#include "foundation/ByteBuffer.h"
#include "foundation/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vost;
using namespace vost::test;

namespace {

const u8* Bytes(const char* text) { return reinterpret_cast<const u8*>(text); }

// SHA-256 of "abc" (FIPS 180-4).
const char kAbcDigest[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

}  // namespace

TEST(ByteBuffer, AssignCopiesAndAnEmptyAssignKeepsTheOldBytes) {
  // The buffer lives in an inner scope, so its destructor has run before the block counts are
  // compared.
  const i64 blocksBefore = GetLiveBlockCount();
  {
    CByteBuffer buffer;
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);

    char source[] = "key";
    buffer.Assign(Bytes(source), 3);
    source[0] = 'X';  // a copy, not a view
    ASSERT_EQ(buffer.GetSize(), 3u);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "key", 3), 0);

    buffer.Assign(Bytes("zzz"), 0);
    EXPECT_EQ(buffer.GetSize(), 3u);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "key", 3), 0);

    // The source lies inside the block being replaced, so its bytes must be copied before that
    // block is released.
    buffer.Assign(buffer.GetData() + 1, 2);  // a part of its own bytes
    ASSERT_EQ(buffer.GetSize(), 2u);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "ey", 2), 0);
  }
  EXPECT_EQ(GetLiveBlockCount(), blocksBefore);
}

TEST(Digest, TheKeyIsAPlainPrefixOfTheData) {
  // Digest of key "a" and data "bc" is the SHA-256 of "abc"; an empty key
  // hashes the data alone.
  CByteBuffer key;
  key.Assign(Bytes("a"), 1);
  u8 digest[40];
  // In and out value: the room in the buffer on entry, here 40, and the bytes written on return,
  // 32.
  u32 size = sizeof(digest);
  ASSERT_TRUE(ComputeDigest("bc", 2, digest, &size, key));
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(ToHex(digest, 32), kAbcDigest);
  EXPECT_TRUE(VerifyDigest("bc", 2, digest, 32, key));

  CByteBuffer empty;
  size = 32;
  ASSERT_TRUE(ComputeDigest("abc", 3, digest, &size, empty));
  EXPECT_EQ(ToHex(digest, 32), kAbcDigest);
  EXPECT_TRUE(VerifyDigest("abc", 3, digest, 32, empty));
}

TEST(Digest, RefusesBadArgumentsAndWritesNothing) {
  CByteBuffer key;
  key.Assign(Bytes("k"), 1);
  u8 digest[32];
  std::memset(digest, 0xEE, sizeof(digest));
  // One byte too few for a digest. The size stays 31, so a caller cannot read the needed size from
  // it.
  u32 size = 31;
  EXPECT_FALSE(ComputeDigest("abc", 3, digest, &size, key));
  EXPECT_EQ(size, 31u);
  size = 32;
  EXPECT_FALSE(ComputeDigest(nullptr, 3, digest, &size, key));
  EXPECT_FALSE(ComputeDigest("abc", 0, digest, &size, key));
  EXPECT_FALSE(ComputeDigest("abc", 3, nullptr, &size, key));
  EXPECT_FALSE(ComputeDigest("abc", 3, digest, nullptr, key));
  for (u8 b : digest) EXPECT_EQ(b, 0xEE);
}

TEST(Digest, VerifyAcceptsOnlyTheExactDigestOfExactlyThirtyTwoBytes) {
  CByteBuffer key;
  key.Assign(Bytes("save key"), 8);
  u8 digest[64] = {};
  u32 size = 32;
  ASSERT_TRUE(ComputeDigest("payload", 7, digest, &size, key));

  EXPECT_TRUE(VerifyDigest("payload", 7, digest, 32, key));
  // The length must be exactly 32; a longer one fails even though the digest at its start is
  // right.
  EXPECT_FALSE(VerifyDigest("payload", 7, digest, 64, key));  // first 32 bytes match
  EXPECT_FALSE(VerifyDigest("payload", 7, digest, 31, key));
  EXPECT_FALSE(VerifyDigest("payload", 7, digest, -1, key));
  EXPECT_FALSE(VerifyDigest("payload", 7, nullptr, 32, key));
  EXPECT_FALSE(VerifyDigest("payload", 0, digest, 32, key));
  EXPECT_FALSE(VerifyDigest(nullptr, 7, digest, 32, key));
  EXPECT_FALSE(VerifyDigest("paylaod", 7, digest, 32, key));  // other data
  CByteBuffer otherKey;
  otherKey.Assign(Bytes("save kez"), 8);
  EXPECT_FALSE(VerifyDigest("payload", 7, digest, 32, otherKey));
  // Flips one bit of the last byte, which shows that the comparison reaches the end of the digest.
  digest[31] ^= 1;
  EXPECT_FALSE(VerifyDigest("payload", 7, digest, 32, key));
}
