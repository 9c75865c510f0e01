/*
 * Computes SHA-256 digests of messages that arrive in pieces of any size. Update compresses each
 * full 64-byte block into m_aState and keeps the remainder in m_aBlock; FinalBits adds the padding
 * and the length, then writes out the state. m_uCount, the bytes taken so far, also tells how full
 * m_aBlock is, so the two must change together. Final resets the object for another message, but
 * FinalBits does not: call Init before using it again.
 */
#include "foundation/Sha256.h"

#include "foundation/Assert.h"

#include <cstring>

namespace vost {

namespace {

// n must be 1 to 31, since a shift by 32 is undefined; the calls here use 2 to 25.
inline u32 Rotr(u32 x, int n) { return (x >> n) | (x << (32 - n)); }
// The bytes 12 34 56 78 load as 0x12345678 on a machine of either byte order. Each is widened
// before its shift, so a high byte of 0x80 or more does not overflow an int.
inline u32 LoadBE32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }
inline void StoreBE32(u8* p, u32 v) {
  p[0] = u8(v >> 24);
  p[1] = u8(v >> 16);
  p[2] = u8(v >> 8);
  p[3] = u8(v);
}

inline u32 BigSigma0(u32 x) { return Rotr(x, 2) ^ Rotr(x, 13) ^ Rotr(x, 22); }
inline u32 BigSigma1(u32 x) { return Rotr(x, 6) ^ Rotr(x, 11) ^ Rotr(x, 25); }
// The last term is a plain shift, not a rotation as in the big sigmas, so its low bits drop out.
inline u32 SmallSigma0(u32 x) { return Rotr(x, 7) ^ Rotr(x, 18) ^ (x >> 3); }
inline u32 SmallSigma1(u32 x) { return Rotr(x, 17) ^ Rotr(x, 19) ^ (x >> 10); }
inline u32 Ch(u32 x, u32 y, u32 z) { return (x & y) ^ (~x & z); }
inline u32 Maj(u32 x, u32 y, u32 z) { return (x & y) ^ (x & z) ^ (y & z); }

}  // namespace

// These starting values are fixed by the standard; a change to any of them changes the digests.
void CSha256::Init() {
  m_aState[0] = 0x6a09e667u;
  m_aState[1] = 0xbb67ae85u;
  m_aState[2] = 0x3c6ef372u;
  m_aState[3] = 0xa54ff53au;
  m_aState[4] = 0x510e527fu;
  m_aState[5] = 0x9b05688cu;
  m_aState[6] = 0x1f83d9abu;
  m_aState[7] = 0x5be0cd19u;
  m_uCount = 0;
  std::memset(m_aBlock, 0, sizeof(m_aBlock));
}

void CSha256::Update(const void* data, u64 n) {
  // Tested before the pointer, so null with a length of 0 is a valid empty update.
  if (n == 0) return;
  VOST_ASSERT(data);
  if (!data) return;
  const u8* in = static_cast<const u8*>(data);
  // Taken before the count grows. After 100 bytes fill is 36 and room is 28: 20 more bytes are
  // only stored, while 28 or more complete the block.
  u32 fill = u32(m_uCount % kBlockSize);
  m_uCount += n;
  if (fill) {
    const u32 room = kBlockSize - fill;
    if (n < room) {
      std::memcpy(m_aBlock + fill, in, size_t(n));
      return;
    }
    std::memcpy(m_aBlock + fill, in, room);
    Transform(m_aState, m_aBlock);
    in += room;
    n -= room;
  }
  // Whole blocks are compressed where they lie in the caller's memory, without a copy through
  // m_aBlock.
  for (; n >= kBlockSize; n -= kBlockSize, in += kBlockSize) Transform(m_aState, in);
  // The buffer holds nothing pending by now, so the tail of at most 63 bytes goes to its start.
  if (n) std::memcpy(m_aBlock, in, size_t(n));
}

// Ends a message that may stop in the middle of a byte: the bitCount extra bits are the top ones
// of bits. Writes 4 * words bytes of digest, so fewer than 8 words gives a shortened one.
void CSha256::FinalBits(u8 bits, u32 bitCount, u8* digest, u32 words) {
  VOST_ASSERT(bitCount <= 7 && words <= 8 && (digest || words == 0));
  if (bitCount > 7) bitCount = 7;
  if (words > 8) words = 8;

  u32 fill = u32(m_uCount % kBlockSize);
  const u64 lengthInBits = m_uCount * 8 + bitCount;
  // The message's last bits, then the single 1 bit that starts the padding.
  const u8 keep = u8(0xFF00u >> bitCount);
  // With bitCount 3, keep is 0xE0 and the marker 0x10, so bits 0xA0 stores 0xB0. With bitCount 0
  // the byte is 0x80. There is room for it, as fill is at most 63 beforehand.
  m_aBlock[fill++] = u8((bits & keep) | (0x80u >> bitCount));
  // The length needs the block's last 8 bytes. A tail of 55 bytes makes fill 56 and still fits;
  // one of 56 makes it 57, so this block is filled with zeros and the length goes into another.
  if (fill > kBlockSize - 8) {
    std::memset(m_aBlock + fill, 0, kBlockSize - fill);
    Transform(m_aState, m_aBlock);
    fill = 0;
  }
  std::memset(m_aBlock + fill, 0, kBlockSize - 8 - fill);
  // The length is stored big-endian, high word first.
  StoreBE32(m_aBlock + 56, u32(lengthInBits >> 32));
  StoreBE32(m_aBlock + 60, u32(lengthInBits));
  Transform(m_aState, m_aBlock);

  if (!digest) return;
  for (u32 i = 0; i < words; ++i) StoreBE32(digest + 4 * i, m_aState[i]);
}

void CSha256::Final(u8 digest[kDigestSize]) {
  FinalBits(0, 0, digest, 8);
  Init();
}

// One step of the compression: the eight working variables rotate by name
// instead of by assignment, so the 64 steps are spelled out below.
#define VOST_SHA256_STEP(a, b, c, d, e, f, g, h, i, k)        \
  do {                                                        \
    const u32 t1 = h + BigSigma1(e) + Ch(e, f, g) + k + w[i]; \
    const u32 t2 = BigSigma0(a) + Maj(a, b, c);               \
    d += t1;                                                  \
    h = t1 + t2;                                              \
  } while (0)

// Works only on its arguments, which lets Update pass either the buffer or the caller's memory.
void CSha256::Transform(u32 state[8], const u8 block[kBlockSize]) {
  u32 w[64];
  for (int i = 0; i < 16; ++i) w[i] = LoadBE32(block + 4 * i);
  // Stretches the block's 16 words to 64, each from four earlier ones: w[16] uses w[14], w[9],
  // w[1] and w[0]. Sums wrap modulo 2^32, as the algorithm requires.
  for (int i = 16; i < 64; ++i) w[i] = SmallSigma1(w[i - 2]) + w[i - 7] + SmallSigma0(w[i - 15]) + w[i - 16];

  // Working copies, because the old state is needed again for the sums at the end.
  u32 a = state[0], b = state[1], c = state[2], d = state[3];
  u32 e = state[4], f = state[5], g = state[6], h = state[7];

  // A step changes only the variables passed as d and h. The next call shifts the names by one
  // place, so the h just written serves as a and the changed d as e. Order, word index and
  // constant belong together in each line.
  VOST_SHA256_STEP(a, b, c, d, e, f, g, h, 0, 0x428a2f98u);
  VOST_SHA256_STEP(h, a, b, c, d, e, f, g, 1, 0x71374491u);
  VOST_SHA256_STEP(g, h, a, b, c, d, e, f, 2, 0xb5c0fbcfu);
  VOST_SHA256_STEP(f, g, h, a, b, c, d, e, 3, 0xe9b5dba5u);
  VOST_SHA256_STEP(e, f, g, h, a, b, c, d, 4, 0x3956c25bu);
  VOST_SHA256_STEP(d, e, f, g, h, a, b, c, 5, 0x59f111f1u);
  VOST_SHA256_STEP(c, d, e, f, g, h, a, b, 6, 0x923f82a4u);
  VOST_SHA256_STEP(b, c, d, e, f, g, h, a, 7, 0xab1c5ed5u);
  VOST_SHA256_STEP(a, b, c, d, e, f, g, h, 8, 0xd807aa98u);
  VOST_SHA256_STEP(h, a, b, c, d, e, f, g, 9, 0x12835b01u);
  VOST_SHA256_STEP(g, h, a, b, c, d, e, f, 10, 0x243185beu);
  VOST_SHA256_STEP(f, g, h, a, b, c, d, e, 11, 0x550c7dc3u);
  VOST_SHA256_STEP(e, f, g, h, a, b, c, d, 12, 0x72be5d74u);
  VOST_SHA256_STEP(d, e, f, g, h, a, b, c, 13, 0x80deb1feu);
  VOST_SHA256_STEP(c, d, e, f, g, h, a, b, 14, 0x9bdc06a7u);
  VOST_SHA256_STEP(b, c, d, e, f, g, h, a, 15, 0xc19bf174u);
  // From here on the steps use the stretched words instead of the block's own.
  VOST_SHA256_STEP(a, b, c, d, e, f, g, h, 16, 0xe49b69c1u);
  VOST_SHA256_STEP(h, a, b, c, d, e, f, g, 17, 0xefbe4786u);
  VOST_SHA256_STEP(g, h, a, b, c, d, e, f, 18, 0x0fc19dc6u);
  VOST_SHA256_STEP(f, g, h, a, b, c, d, e, 19, 0x240ca1ccu);
  VOST_SHA256_STEP(e, f, g, h, a, b, c, d, 20, 0x2de92c6fu);
  VOST_SHA256_STEP(d, e, f, g, h, a, b, c, 21, 0x4a7484aau);
  VOST_SHA256_STEP(c, d, e, f, g, h, a, b, 22, 0x5cb0a9dcu);
  VOST_SHA256_STEP(b, c, d, e, f, g, h, a, 23, 0x76f988dau);
  VOST_SHA256_STEP(a, b, c, d, e, f, g, h, 24, 0x983e5152u);
  VOST_SHA256_STEP(h, a, b, c, d, e, f, g, 25, 0xa831c66du);
  VOST_SHA256_STEP(g, h, a, b, c, d, e, f, 26, 0xb00327c8u);
  VOST_SHA256_STEP(f, g, h, a, b, c, d, e, 27, 0xbf597fc7u);
  VOST_SHA256_STEP(e, f, g, h, a, b, c, d, 28, 0xc6e00bf3u);
  VOST_SHA256_STEP(d, e, f, g, h, a, b, c, 29, 0xd5a79147u);
  VOST_SHA256_STEP(c, d, e, f, g, h, a, b, 30, 0x06ca6351u);
  VOST_SHA256_STEP(b, c, d, e, f, g, h, a, 31, 0x14292967u);
  VOST_SHA256_STEP(a, b, c, d, e, f, g, h, 32, 0x27b70a85u);
  VOST_SHA256_STEP(h, a, b, c, d, e, f, g, 33, 0x2e1b2138u);
  VOST_SHA256_STEP(g, h, a, b, c, d, e, f, 34, 0x4d2c6dfcu);
  VOST_SHA256_STEP(f, g, h, a, b, c, d, e, 35, 0x53380d13u);
  VOST_SHA256_STEP(e, f, g, h, a, b, c, d, 36, 0x650a7354u);
  VOST_SHA256_STEP(d, e, f, g, h, a, b, c, 37, 0x766a0abbu);
  VOST_SHA256_STEP(c, d, e, f, g, h, a, b, 38, 0x81c2c92eu);
  VOST_SHA256_STEP(b, c, d, e, f, g, h, a, 39, 0x92722c85u);
  VOST_SHA256_STEP(a, b, c, d, e, f, g, h, 40, 0xa2bfe8a1u);
  VOST_SHA256_STEP(h, a, b, c, d, e, f, g, 41, 0xa81a664bu);
  VOST_SHA256_STEP(g, h, a, b, c, d, e, f, 42, 0xc24b8b70u);
  VOST_SHA256_STEP(f, g, h, a, b, c, d, e, 43, 0xc76c51a3u);
  VOST_SHA256_STEP(e, f, g, h, a, b, c, d, 44, 0xd192e819u);
  VOST_SHA256_STEP(d, e, f, g, h, a, b, c, 45, 0xd6990624u);
  VOST_SHA256_STEP(c, d, e, f, g, h, a, b, 46, 0xf40e3585u);
  VOST_SHA256_STEP(b, c, d, e, f, g, h, a, 47, 0x106aa070u);
  VOST_SHA256_STEP(a, b, c, d, e, f, g, h, 48, 0x19a4c116u);
  VOST_SHA256_STEP(h, a, b, c, d, e, f, g, 49, 0x1e376c08u);
  VOST_SHA256_STEP(g, h, a, b, c, d, e, f, 50, 0x2748774cu);
  VOST_SHA256_STEP(f, g, h, a, b, c, d, e, 51, 0x34b0bcb5u);
  VOST_SHA256_STEP(e, f, g, h, a, b, c, d, 52, 0x391c0cb3u);
  VOST_SHA256_STEP(d, e, f, g, h, a, b, c, 53, 0x4ed8aa4au);
  VOST_SHA256_STEP(c, d, e, f, g, h, a, b, 54, 0x5b9cca4fu);
  VOST_SHA256_STEP(b, c, d, e, f, g, h, a, 55, 0x682e6ff3u);
  VOST_SHA256_STEP(a, b, c, d, e, f, g, h, 56, 0x748f82eeu);
  VOST_SHA256_STEP(h, a, b, c, d, e, f, g, 57, 0x78a5636fu);
  VOST_SHA256_STEP(g, h, a, b, c, d, e, f, 58, 0x84c87814u);
  VOST_SHA256_STEP(f, g, h, a, b, c, d, e, 59, 0x8cc70208u);
  VOST_SHA256_STEP(e, f, g, h, a, b, c, d, 60, 0x90befffau);
  VOST_SHA256_STEP(d, e, f, g, h, a, b, c, 61, 0xa4506cebu);
  VOST_SHA256_STEP(c, d, e, f, g, h, a, b, 62, 0xbef9a3f7u);
  VOST_SHA256_STEP(b, c, d, e, f, g, h, a, 63, 0xc67178f2u);

  // After 64 steps, eight full turns of the names, each variable is back in its own place. Adding
  // the old state chains this block to those before it and keeps the steps from simply being run
  // backwards.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

#undef VOST_SHA256_STEP

}  // namespace vost
