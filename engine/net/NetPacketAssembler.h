#pragma once

// CNetPacketAssembler: cuts one sender's byte stream back into packets by
// their length word. A device keeps one per sender and feeds it the bytes in
// the order they were sent, in pieces of any size; each complete packet goes
// to the sink with its length.
//
// A length word below 12 or above 12 + 4096 cannot start a packet: the stream
// has lost its framing and nothing after it can be trusted, so the assembler
// drops what it holds and the rest of that feed and reports the fault; the
// next feed starts a new packet.
//
// Holds one packet's bytes inline; no allocation. One thread at a time.
//
// Internal to the net library: network devices cut their streams with it.

#include "foundation/Types.h"
#include "net/NetTypes.h"

#include <cstring>

namespace vost {

class CNetPacketAssembler {
 public:
  /// Feeds `size` bytes; calls `sink(const u8* packet, u32 length)` for each
  /// packet completed; the packet lives in this assembler, so the sink must
  /// not feed it. False when a bad length word was met (the bytes from there
  /// on are dropped).
  template <typename Sink>
  bool Feed(const void* data, u32 size, Sink&& sink) {
    const u8* at = static_cast<const u8*>(data);
    while (size > 0) {
      const u32 need = Wanted() - m_uFill;
      const u32 take = size < need ? size : need;
      std::memcpy(m_aBuffer + m_uFill, at, take);
      m_uFill += take;
      at += take;
      size -= take;
      if (m_uFill < 4) continue;
      const u32 length = LoadNetU32(m_aBuffer);
      if (length < kNetHeaderSize || length > kNetMaxPacket) {
        m_uFill = 0;
        return false;
      }
      if (m_uFill == length) {
        m_uFill = 0;
        sink(static_cast<const u8*>(m_aBuffer), length);
      }
    }
    return true;
  }

  /// Bytes of an unfinished packet held.
  u32 GetPending() const { return m_uFill; }
  void Reset() { m_uFill = 0; }

 private:
  /// The bytes that end the current step: the length word first, then the
  /// packet it announces.
  u32 Wanted() const { return m_uFill < 4 ? 4 : LoadNetU32(m_aBuffer); }

  u8 m_aBuffer[kNetMaxPacket];
  u32 m_uFill = 0;
};

}  // namespace vost
