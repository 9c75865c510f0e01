#include "foundation/Checksum.h"

#include "foundation/Assert.h"

#include <zlib.h>

#include <array>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VOST_ADLER32_AVX2 1
#endif

namespace vost {

namespace {

constexpr u32 BitReverse(u32 value) {
  u32 result = 0;
  for (int k = 0; k < 32; ++k) {
    if (value & (1u << k)) result |= 1u << (31 - k);
  }
  return result;
}

// Built by the compiler, so there is no first-use race between threads.
constexpr std::array<u32, 256> MakeChecksumTable() {
  std::array<u32, 256> table{};
  for (u32 i = 0; i < 256; ++i) table[i] = BitReverse(i);
  return table;
}

constexpr std::array<u32, 256> kChecksumTable = MakeChecksumTable();

static_assert(kChecksumTable[1] == 0x80000000u && kChecksumTable[0x80] == 0x01000000u &&
              kChecksumTable[0xFF] == 0xFF000000u);

constexpr u32 kAdlerBase = 65521;
// The most bytes whose sums fit 32 bits before they are reduced (zlib's NMAX).
constexpr size_t kAdlerBlock = 5552;

void AdlerScalar(u32& a, u32& b, const u8* data, size_t n) {
  while (n > 0) {
    const size_t block = n < kAdlerBlock ? n : kAdlerBlock;
    for (size_t i = 0; i < block; ++i) {
      a += data[i];
      b += a;
    }
    a %= kAdlerBase;
    b %= kAdlerBase;
    data += block;
    n -= block;
  }
}

#ifdef VOST_ADLER32_AVX2
// Inflating a compressed file spent a fifth of its time in zlib's byte-at-a-
// time check. Here 32 bytes a step: for a block of k steps of N = 32k bytes,
//   a' = a + sum of bytes,
//   b' = b + N a + 32 (sum over steps of the bytes of the steps before it)
//          + sum over steps of (32 - j) x byte j of the step.
// Lane sums stay far below 2^32 within a block of 173 steps.
constexpr size_t kAdlerStep = 32;
constexpr size_t kAdlerVectorBlock = (kAdlerBlock / kAdlerStep) * kAdlerStep;

[[gnu::target("avx2")]] u32 HorizontalSum(__m256i v) {
  __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<u32>(_mm_cvtsi128_si32(sum));
}

[[gnu::target("avx2")]] void AdlerAvx2(u32& a, u32& b, const u8* data, size_t n) {
  const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                           13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  while (n >= kAdlerStep) {
    const size_t block = n < kAdlerVectorBlock ? n - n % kAdlerStep : kAdlerVectorBlock;
    __m256i sums = zero;      // bytes, in four 64-bit lanes
    __m256i prefixes = zero;  // the sums before each step
    __m256i weighted = zero;
    for (size_t i = 0; i < block; i += kAdlerStep) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
      prefixes = _mm256_add_epi32(prefixes, sums);
      sums = _mm256_add_epi32(sums, _mm256_sad_epu8(bytes, zero));
      weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
    }
    const u64 before = a;
    a = static_cast<u32>((before + HorizontalSum(sums)) % kAdlerBase);
    b = static_cast<u32>((b + block * before + 32ull * HorizontalSum(prefixes) + HorizontalSum(weighted)) % kAdlerBase);
    data += block;
    n -= block;
  }
  AdlerScalar(a, b, data, n);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

u32 Checksum32(const u8* data, u32 n) {
  if (n == 0) return 0;
  VOST_ASSERT(data);
  if (!data) return 0;
  u32 c = 0xFFFFFFFFu;
  for (u32 i = 0; i < n; ++i) c = kChecksumTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

u32 Crc32(const u8* data, u32 n) {
  if (n == 0) return 0;
  VOST_ASSERT(data);
  if (!data) return 0;
  const uLong start = crc32(0L, Z_NULL, 0);
  return static_cast<u32>(crc32(start, data, n));
}

u32 Adler32(u32 running, const u8* data, size_t n) {
  if (n == 0) return running;
  VOST_ASSERT(data);
  if (!data) return running;
  u32 a = running & 0xFFFF;
  u32 b = running >> 16;
#ifdef VOST_ADLER32_AVX2
  if (HasAvx2()) {
    AdlerAvx2(a, b, data, n);
    return b << 16 | a;
  }
#endif
  AdlerScalar(a, b, data, n);
  return b << 16 | a;
}

}  // namespace vost
