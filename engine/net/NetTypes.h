#pragma once

// The records the network manager shares with mailboxes, listeners and
// devices, and the packet layout.
//
// A packet is [u32 length, u32 tag, u32 id, payload of 0 to 4096 bytes], all
// words little-endian, length = 12 + payload size. Tags and ids are four
// characters in reading order, first character in the lowest byte ("netm" is
// 0x6d74656e); the id of a "netp" message is a player id instead.

#include "foundation/FourCC.h"
#include "foundation/Types.h"

namespace vost {

inline constexpr u32 kNetHeaderSize = 12;
inline constexpr u32 kNetMaxPayload = 4096;
inline constexpr u32 kNetMaxPacket = kNetHeaderSize + kNetMaxPayload;
/// A player id that names no player.
inline constexpr u32 kNetNoPlayer = 0xffffffffu;

/// The tags reserved for the manager's own messages.
inline constexpr u32 kNetTagManager = FourCC("netm");
inline constexpr u32 kNetTagPlayerInfo = FourCC("netp");

/// The ids of "netm" messages.
inline constexpr u32 kNetIdRoomInfo = FourCC("rinf");
inline constexpr u32 kNetIdLock = FourCC("lock");
inline constexpr u32 kNetIdUnlock = FourCC("unlo");
inline constexpr u32 kNetIdClockRequest = FourCC("clrq");
inline constexpr u32 kNetIdClock = FourCC("cloc");
inline constexpr u32 kNetIdClockReset = FourCC("clrs");
inline constexpr u32 kNetIdClockOffset = FourCC("clof");
inline constexpr u32 kNetIdKeepAlive = FourCC("keal");
inline constexpr u32 kNetIdPayload = FourCC("payl");

struct SNetMailboxKey {
  u32 m_uTag = 0;
  u32 m_uId = 0;

  friend bool operator==(const SNetMailboxKey& a, const SNetMailboxKey& b) {
    return a.m_uTag == b.m_uTag && a.m_uId == b.m_uId;
  }
};

/// A message as mailbox listeners receive it; `m_pData` is valid only during
/// the call.
struct SNetMessage {
  u32 m_uTag = 0;
  u32 m_uId = 0;
  u32 m_uSender = 0;
  u32 m_uSize = 0;
  const void* m_pData = nullptr;
};

/// What the manager's listeners hear: a code of NetEvents.h and what the
/// device passed with it (or, for the manager's own player events, a pointer
/// to the player's node reference).
struct SNetEvent {
  i32 m_iCode = 0;
  void* m_pData = nullptr;
};

/// Traffic counters, in this order. The manager counts whole packets (header
/// included); a mailbox counts payload bytes.
struct SNetStats {
  u32 m_uPacketsIn = 0;
  u32 m_uBytesIn = 0;
  u32 m_uLargestIn = 0;
  u32 m_uPacketsOut = 0;
  u32 m_uBytesOut = 0;
  u32 m_uLargestOut = 0;

  void CountIn(u32 bytes) {
    ++m_uPacketsIn;
    m_uBytesIn += bytes;
    if (bytes > m_uLargestIn) m_uLargestIn = bytes;
  }
  void CountOut(u32 bytes) {
    ++m_uPacketsOut;
    m_uBytesOut += bytes;
    if (bytes > m_uLargestOut) m_uLargestOut = bytes;
  }
};

/// The words of packets are little-endian whatever the host's order.
inline u32 LoadNetU32(const u8* bytes) {
  return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 | static_cast<u32>(bytes[2]) << 16 |
         static_cast<u32>(bytes[3]) << 24;
}

inline void StoreNetU32(u8* bytes, u32 value) {
  bytes[0] = static_cast<u8>(value);
  bytes[1] = static_cast<u8>(value >> 8);
  bytes[2] = static_cast<u8>(value >> 16);
  bytes[3] = static_cast<u8>(value >> 24);
}

}  // namespace vost
