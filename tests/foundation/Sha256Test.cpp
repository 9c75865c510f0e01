/*
 * Checks CSha256 against fixed digests, Python's hashlib, the sha256sum tool and a bit-level
 * reference script. A message goes in through Update calls and ends with Final, or with FinalBits,
 * which can take up to seven more bits. The tests that use an outside tool write their random
 * bytes to a scratch file, so both sides hash the same data.
 */
#include "foundation/Sha256.h"

#include "ExternalTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

// Final ends the message and readies the context for another, so calling this twice would give the
// digest of an empty message the second time.
std::string HashHex(CSha256& sha) {
  u8 digest[32];
  sha.Final(digest);
  return ToHex(digest, sizeof(digest));
}

std::string HashOf(const void* data, size_t n) {
  CSha256 sha;
  sha.Update(data, n);
  return HashHex(sha);
}

// getline adds no empty piece after the last line feed, so the count equals the number of digests
// printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(Sha256, MatchesTheStandardsExamples) {
  struct Case {
    std::string message;
    // Ten 'a' fed 100000 times make the million-byte example.
    int repeat;
    const char* digest;
  };
  const Case cases[] = {
      // FIPS 180-4 examples.
      {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"aaaaaaaaaa", 100000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      // NIST CAVP byte-oriented short messages.
      {"\xd3", 1, "28969cdfa74a12c82f3bad960b0b000aca2ac329deea5c2328ebc6f2ba9802c1"},
      {"\x11\xaf", 1, "5ca7133fa735326081558ac312c620eeca9970d1e70a4b95533d956f072d1f98"},
      {"\xb4\x19\x0e", 1, "dff2e73091f6c05e528896c4c831b9448653dc2ff043528f6769437bc7b975c2"},
      {"\x74\xba\x25\x21", 1, "b16aa56be3880d18cd41e68384cf1ec8c17680c45a02b1575dc1518923ae8b0e"},
  };
  for (const Case& c : cases) {
    CSha256 sha;
    for (int i = 0; i < c.repeat; ++i) sha.Update(c.message.data(), c.message.size());
    EXPECT_EQ(HashHex(sha), c.digest) << c.message;
  }
}

TEST(Sha256, FinalBitsHashesTheBitOrientedVector) {
  // CAVP bit-oriented: Len = 5, Msg = 68.
  CSha256 sha;
  u8 digest[32];
  // 0x68 is 01101000 and the message is its top five bits, 01101. The 8 asks for all eight digest
  // words.
  sha.FinalBits(0x68, 5, digest, 8);
  EXPECT_EQ(ToHex(digest, 32), "d6d3e02a31a84a8caa9718ed6c2057be09db45e7823eb5079ce7a573a3760f95");
}

TEST(Sha256, FinalBitsWritesOnlyTheWordsAsked) {
  CSha256 sha;
  sha.Update("abc", 3);
  u8 digest[32];
  std::memset(digest, 0xEE, sizeof(digest));
  // No extra bits, so the message ends on a whole byte. Three words are 12 bytes, and the 0xEE
  // fill shows whether anything past them was touched.
  sha.FinalBits(0, 0, digest, 3);
  EXPECT_EQ(ToHex(digest, 12), "ba7816bf8f01cfea414140de");
  for (int i = 12; i < 32; ++i) EXPECT_EQ(digest[i], 0xEE) << i;
}

TEST(Sha256, FinalLeavesTheContextReadyForANewMessage) {
  CSha256 sha;
  // The 76 bytes include the terminator: one full block and 12 bytes more, none of which may leak
  // into the next digest.
  sha.Update("some earlier message that spans more than one block of sixty-four bytes....", 76);
  u8 ignored[32];
  sha.Final(ignored);
  sha.Update("abc", 3);
  EXPECT_EQ(HashHex(sha), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, EqualsHashlibForEveryLengthAroundTheBlockEdges) {
  const std::vector<unsigned char> data = RandomBytes(300, 1);
  ScratchDir dir;
  const std::string path = dir.Write("data.bin", data);
  const std::vector<std::string> expected =
      Lines(RunTool("/usr/bin/python3 -c \"import hashlib,sys; d=open(sys.argv[1],'rb').read(); "
                    "[print(hashlib.sha256(d[:n]).hexdigest()) for n in range(len(d)+1)]\" " +
                    path));
  // 300 bytes have 301 prefixes, counting the empty one, and the loop indexes them all.
  ASSERT_EQ(expected.size(), data.size() + 1);
  for (size_t n = 0; n <= data.size(); ++n) {
    // Fed in uneven pieces so the block's fill level varies at every call.
    CSha256 sha;
    // The sizes run 1, 8, 57, 12, 85 and so on; `at` moves by the old piece before the next size
    // is worked out. For n = 64 the pieces are 1, 8 and 55.
    for (size_t at = 0, piece = 1; at < n; at += piece, piece = piece * 7 % 97 + 1) {
      sha.Update(data.data() + at, std::min(piece, n - at));
    }
    EXPECT_EQ(HashHex(sha), expected[n]) << n << " bytes";
  }
}

TEST(Sha256, EqualsSha256sumOnALargeFile) {
  const std::vector<unsigned char> data = RandomBytes(3 * 1024 * 1024 + 17, 2);
  ScratchDir dir;
  const std::string expected = RunTool("sha256sum " + dir.Write("big.bin", data)).substr(0, 64);
  EXPECT_EQ(HashOf(data.data(), data.size()), expected);
}

// Padding adds one bit and a 64-bit length. 55 bytes and 7 bits are the longest message that fits
// one block with them (447 + 1 + 64 = 512), while 56 bytes and 4 bits need a second block.
TEST(Sha256, FinalBitsEqualsTheBitLevelReferenceAtBlockEdges) {
  const std::vector<unsigned char> data = RandomBytes(140, 3);
  ScratchDir dir;
  const std::string path = dir.Write("bits.bin", data);
  // Whole bytes then 1 to 7 bits, where the padding bit, the length and the
  // extra padding block meet.
  const u32 lengths[] = {1, 7, 8 * 54 + 3, 8 * 55 + 1, 8 * 55 + 7, 8 * 56 + 4, 8 * 63 + 7, 8 * 64 + 2, 8 * 119 + 5};
  std::string command = "/usr/bin/python3 " VOST_TEST_DATA_DIR "/sha256_bits.py " + path;
  for (u32 bits : lengths) {
    command += ' ';
    command += std::to_string(bits);
  }
  const std::vector<std::string> expected = Lines(RunTool(command));
  ASSERT_EQ(expected.size(), std::size(lengths));
  for (size_t i = 0; i < std::size(lengths); ++i) {
    // 957 bits give 119 whole bytes and 5 bits; 0xFF >> 5 then sets the three unused low bits.
    const u32 bytes = lengths[i] / 8, extra = lengths[i] % 8;
    CSha256 sha;
    sha.Update(data.data(), bytes);
    u8 digest[32];
    // The bits past the message's end must not matter.
    sha.FinalBits(data[bytes] | u8(0xFF >> extra), extra, digest, 8);
    EXPECT_EQ(ToHex(digest, 32), expected[i]) << lengths[i] << " bits";
  }
}
