#pragma once

// Four-character codes as u32 words. Stored formats use two byte orders, and
// each format says which one it uses:
//
// - Reading order (FourCC): the first character is the lowest byte, so the
//   word stored little-endian spells the tag. FourCC("DBNO") is 0x4F4E4244,
//   stored as the bytes 44 42 4E 4F. Class records, chunk tags and mailbox
//   keys use this order.
// - Most-significant-first order (FourCCMsbFirst): the first character is the
//   top byte, as in a C multi-character constant, so the stored bytes come out
//   reversed. FourCCMsbFirst("BARC") is 0x42415243, stored as 43 52 41 42.
//
// Both take exactly four characters and are usable in constant expressions
// (switch cases, static tables).

#include "foundation/Types.h"

namespace vost {

constexpr u32 FourCC(const char (&tag)[5]) {
  return static_cast<u32>(static_cast<u8>(tag[0])) | static_cast<u32>(static_cast<u8>(tag[1])) << 8 |
         static_cast<u32>(static_cast<u8>(tag[2])) << 16 | static_cast<u32>(static_cast<u8>(tag[3])) << 24;
}

constexpr u32 FourCCMsbFirst(const char (&tag)[5]) {
  return static_cast<u32>(static_cast<u8>(tag[0])) << 24 | static_cast<u32>(static_cast<u8>(tag[1])) << 16 |
         static_cast<u32>(static_cast<u8>(tag[2])) << 8 | static_cast<u32>(static_cast<u8>(tag[3]));
}

}  // namespace vost
