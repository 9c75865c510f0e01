/*
 * Serves small reads from a buffer filled from the source and passes large ones straight through.
 * Both paths move m_uWindowStart on by what was consumed, so the window's start plus its length
 * stays equal to the source's own position. Seek relies on that equality when it hands a relative
 * offset to the source. Once m_bSourceDone is set, the source is not read again until a seek
 * reaches it.
 */
#include "foundation/ReadAheadStream.h"

#include "foundation/Memory.h"

namespace vost {

CReadAheadStream::CReadAheadStream(IStream* source, u32 window)
    : m_pSource(source),
      m_pWindow(window > 0 ? static_cast<u8*>(Alloc(window)) : nullptr),
      m_uWindowSize(m_pWindow ? window : 0),
      m_uWindowStart(source ? source->Tell() : 0),
      m_Window(m_pWindow, m_uWindowSize, true) {}

CReadAheadStream::~CReadAheadStream() { Free(m_pWindow); }

// Called only with the window used up: the start moves by the whole length, so unread bytes would
// be skipped.
void CReadAheadStream::DropWindow() const {
  m_uWindowStart += m_Window.GetLength();
  m_Window.Seek(0, kSeekStart);
  m_Window.Clear();
}

bool CReadAheadStream::Refill() const {
  DropWindow();
  if (m_bSourceDone || !m_pSource || m_uWindowSize == 0) return false;
  const i32 got = m_pSource->Read(m_pWindow, m_uWindowSize);
  if (got <= 0) {
    m_bSourceDone = true;
    return false;
  }
  m_Window.Advance(static_cast<u32>(got));
  m_Window.Seek(0, kSeekStart);
  return true;
}

i32 CReadAheadStream::Read(void* buffer, u32 n) {
  if (n > kMaxTransfer) n = kMaxTransfer;
  auto* out = static_cast<u8*>(buffer);
  u32 done = 0;
  while (done < n) {
    const u32 left = WindowLeft();
    if (left > 0) {
      const u32 take = left < n - done ? left : n - done;
      m_Window.ReadAllDirect(out + done, take);
      done += take;
      continue;
    }
    // With a window of 64 bytes, a remainder of 10 refills it and one of 64 bypasses it. Without a
    // window the size is 0, so this branch is never taken.
    if (n - done < m_uWindowSize) {
      if (!Refill()) break;
      continue;
    }
    // A window or more: straight from the source.
    DropWindow();
    if (m_bSourceDone || !m_pSource) break;
    const i32 got = m_pSource->Read(out + done, n - done);
    if (got <= 0) {
      m_bSourceDone = true;
      break;
    }
    m_uWindowStart += static_cast<u32>(got);
    done += static_cast<u32>(got);
  }
  return static_cast<i32>(done);
}

bool CReadAheadStream::ReadAll(void* buffer, u32 n) {
  if (WindowLeft() >= n) return m_Window.ReadAllDirect(buffer, n);
  return n <= kMaxTransfer && static_cast<u32>(Read(buffer, n)) == n;
}

u32 CReadAheadStream::GetLength() const {
  if (m_bSourceDone) return m_uWindowStart + m_Window.GetLength();
  return m_pSource ? m_pSource->GetLength() : 0;
}

bool CReadAheadStream::IsEOF() const {
  if (WindowLeft() > 0) return false;
  // Without a window the source answers for itself.
  if (m_uWindowSize == 0) return m_bSourceDone || !m_pSource || m_pSource->IsEOF();
  return !Refill();
}

bool CReadAheadStream::Seek(i32 offset, u32 origin) {
  if (origin == kSeekStart || origin == kSeekCurrent) {
    const i64 target = (origin == kSeekStart ? 0 : static_cast<i64>(Tell())) + offset;
    const i64 inWindow = target - m_uWindowStart;
    // The window's end counts as inside, so seeking there leaves the source alone.
    if (inWindow >= 0 && inWindow <= m_Window.GetLength()) {
      return m_Window.Seek(static_cast<i32>(inWindow), kSeekStart);
    }
  }
  if (!m_pSource) return false;
  // The source stands at the window's end.
  i64 sourceOffset = offset;
  // With a window of 100 bytes at 1000 and the position at 1040, a seek by +100 becomes +40,
  // because the source already stands at 1100.
  if (origin == kSeekCurrent) sourceOffset -= WindowLeft();
  if (sourceOffset < -static_cast<i64>(kMaxTransfer) - 1 || sourceOffset > kMaxTransfer) return false;
  const u32 before = m_pSource->Tell();
  const bool moved = m_pSource->Seek(static_cast<i32>(sourceOffset), origin);
  // A source that failed without moving leaves the window as it was.
  if (!moved && m_pSource->Tell() == before) return false;
  m_Window.Seek(0, kSeekStart);
  m_Window.Clear();
  m_uWindowStart = m_pSource->Tell();
  m_bSourceDone = false;
  return moved;
}

}  // namespace vost
