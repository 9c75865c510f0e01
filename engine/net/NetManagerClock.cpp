// CNetManager: clock synchronisation. Every player keeps an estimate of the
// host's room clock: it asks with "clrq" (its request timer's milliseconds),
// the host answers "cloc" {that stamp, its room clock}, and each reply weighs
// 1/n in a running mean of the host's clock plus half the round trip, laid
// over the room clock as it has run on meanwhile.

#include "net/NetManager.h"

#include <cstring>

namespace vost {

namespace {

u32 ReadMs(ITimer* timer) { return timer ? timer->GetElapsedMs() : 0; }

/// The timer reads `ms` now (a fresh reading is taken first, so that time
/// since the last one is not added on top).
void SetMs(ITimer* timer, u32 ms) {
  if (!timer) return;
  timer->Update(true);
  timer->SetElapsedMs(ms);
}

}  // namespace

bool CNetManager::RequestClockSync() {
  if (!m_spRoom || !m_pDevice || IsHost()) return false;
  const u32 stamp = ReadMs(m_spRequestTimer.Get());
  u8 request[4];
  StoreNetU32(request, stamp);
  if (!SendPacket(ETarget::Host, 0, SNetMailboxKey{kNetTagManager, kNetIdClockRequest}, request, sizeof request)) {
    return false;
  }
  m_uLastRequestStamp = stamp;
  ++m_uClockRequests;
  return true;
}

void CNetManager::AnswerClockRequest(const SNetMessage& message) {
  if (!HasPayload(message, 4)) return;
  const u32 requester = message.m_uSender;
  if (m_bAnswerClock) {
    u8 reply[8];
    StoreNetU32(reply, LoadNetU32(static_cast<const u8*>(message.m_pData)));
    StoreNetU32(reply + 4, ReadMs(m_spRoomClock.Get()));
    SendPacket(ETarget::Player, requester, SNetMailboxKey{kNetTagManager, kNetIdClock}, reply, sizeof reply);
    return;
  }
  const float resetValue = 5.0f;
  u32 bits;
  std::memcpy(&bits, &resetValue, sizeof bits);
  u8 reply[4];
  StoreNetU32(reply, bits);
  SendPacket(ETarget::Player, requester, SNetMailboxKey{kNetTagManager, kNetIdClockReset}, reply, sizeof reply);
  Print("netman : Ignoring clock synch request from 0x%08x.\r\n", requester);
}

void CNetManager::OnClockReply(const SNetMessage& message) {
  if (m_uClockReplies >= m_uClockRequests) {
    Print("netman : Mismatch clock msg from host.\r\n");
    return;
  }
  if (!HasPayload(message, 8)) return;
  const u8* payload = static_cast<const u8*>(message.m_pData);
  const u32 stamp = LoadNetU32(payload);
  const u32 hostMs = LoadNetU32(payload + 4);
  if (stamp != m_uLastRequestStamp) {
    Print("netman : Ignoring mismatch clock msg from host. (Due to reset?)\r\n");
    return;
  }
  const u32 n = ++m_uClockReplies;
  const u32 a = ReadMs(m_spRequestTimer.Get());
  const u32 b = ReadMs(m_spRoomClock.Get());
  if (a < stamp) {
    Print("netman : Temporal disorder, RUN!! Clock synch recieved from the future.\r\n");
    return;
  }
  if (n == 0) {
    Print("netman : Clock receive counter wrapped. Have you been connected 4.55years? Time to take a break...\r\n");
    return;
  }
  const u32 roundTrip = a - stamp;
  const u32 clock = b - b / n + (hostMs + (roundTrip >> 1)) / n;
  SetMs(m_spRoomClock.Get(), clock);
  Print("netman : clock : Clock=%.2f | Roundtrip %dms.\r\n", clock / 1000.0, static_cast<i32>(roundTrip));
}

void CNetManager::OnClockOffset(const SNetMessage& message) {
  if (!HasPayload(message, 4)) return;
  const i32 offset = static_cast<i32>(LoadNetU32(static_cast<const u8*>(message.m_pData)));
  const i32 clock = static_cast<i32>(ReadMs(m_spRoomClock.Get()));
  if (clock < 0) {
    ResetClockState();
    Print("netman : Problematic time offset (1) - resynching.\r\n");
    return;
  }
  i64 shifted = static_cast<i64>(clock) + offset;
  if (shifted < -100) {
    ResetClockState();
    Print("netman : Problematic time offset (2) - resynching.\r\n");
    return;
  }
  if (shifted < 0) shifted = 0;
  SetMs(m_spRoomClock.Get(), static_cast<u32>(shifted));
  Print("netman : clock : Offset clock by %dms\r\n", offset);
}

void CNetManager::OnClockReset(const SNetMessage& message) {
  if (!HasPayload(message, 4)) return;
  const u32 bits = LoadNetU32(static_cast<const u8*>(message.m_pData));
  std::memcpy(&m_fClockReset, &bits, sizeof bits);
  m_uLastRequestStamp = 0;
  ResetClockState();
}

void CNetManager::ResetClockState() {
  m_uClockReplies = 0;
  m_uClockRequests = 0;
  SetMs(m_spRequestTimer.Get(), 0);
  SetMs(m_spRoomClock.Get(), 0);
}

void CNetManager::ResetRoomFlags() {
  m_bPlayerInfoChanged = 1;
  m_bRoomInfoChanged = 1;
  m_bLocked = 0;
  m_bLockAnnounced = 0;
  m_bAnswerClock = 1;
  m_fClockReset = 0.0f;
}

void CNetManager::ResetRoomState() {
  ResetRoomFlags();
  ResetClockState();
}

}  // namespace vost
