#pragma once

// CSha256: the SHA-256 hash of FIPS 180-4, fed in pieces.
//
// Holds the partial block, the hash state and the byte count; allocates
// nothing. A context belongs to one caller at a time. Besides whole bytes it
// can finish a message with up to 7 further bits (FinalBits), which is how the
// standard's bit-oriented messages are hashed.

#include "foundation/Types.h"

namespace vost {

class CSha256 {
 public:
  static constexpr u32 kDigestSize = 32;
  static constexpr u32 kBlockSize = 64;

  CSha256() { Init(); }

  /// Starts a new message: the standard initial hash value, count 0.
  void Init();

  /// Appends n bytes; `data` may be null only when n is 0.
  void Update(const void* data, u64 n);

  /// Ends the message with the top `bitCount` bits of `bits` (0 to 7), pads it
  /// and writes the first `words` words of the hash (at most 8), each
  /// big-endian, to `digest`. The context is finished afterwards: Init it
  /// before hashing again.
  void FinalBits(u8 bits, u32 bitCount, u8* digest, u32 words);

  /// The whole 32-byte hash of the bytes given so far; the context is then
  /// ready for a new message.
  void Final(u8 digest[kDigestSize]);

  /// The compression function: folds one 64-byte block into `state`.
  static void Transform(u32 state[8], const u8 block[kBlockSize]);

 private:
  u8 m_aBlock[kBlockSize];
  u32 m_aState[8];
  u64 m_uCount;  // bytes hashed so far; count % 64 is the fill of m_aBlock
};

}  // namespace vost
