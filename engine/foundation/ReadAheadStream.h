#pragma once

// CReadAheadStream: reads another stream (the source) a window at a time and
// hands the window out as a memory view, so that a reader taking a few bytes
// at a time (an object file's reader) takes them without a call through the
// stream interface, and without first copying the whole source into memory:
// a large compressed file is inflated a window at a time, each window read
// while it is still in the cache.
//
// Positions, lengths and the end are the source's: Tell is the source's
// position at the window's start plus the position in the window. GetLength
// is the source's, and once the source has run out, where it ran out. IsEOF
// is exact: with the window used up it reads ahead to learn whether the source
// has more. A source read that fails (-1) ends the stream there, the bytes
// before the failure kept.
//
// The memory view (GetMemoryView) holds the bytes read ahead, from the current
// position; its end is not the stream's: a reader that finds too few bytes in
// it reads through Read, which refills the window. Seeking within the window
// moves in it; any other seek is the source's, after which the window starts
// again where the source stands (a seek the source fails may have moved it
// too). Writing fails.
//
// Allocates the window (through vost::Alloc) while it lives; without it every
// read goes to the source. The source is not owned and must outlive the
// stream. One thread at a time.

#include "foundation/IStream.h"
#include "foundation/Stream.h"
#include "foundation/Types.h"

namespace vost {

class CReadAheadStream : public IStream {
 public:
  static constexpr u32 kDefaultWindow = 64 * 1024;

  /// Reads `source` from its current position, `window` bytes at a time.
  explicit CReadAheadStream(IStream* source, u32 window = kDefaultWindow);
  ~CReadAheadStream() override;

  i32 Write(const void*, u32) override { return -1; }
  /// min(n, bytes left) bytes; -1 only when the source fails before any byte.
  i32 Read(void* buffer, u32 n) override;
  bool ReadAll(void* buffer, u32 n) override;
  u32 GetLength() const override;
  bool CanRead() const override { return m_pSource != nullptr; }
  bool CanWrite() const override { return false; }
  bool IsEOF() const override;
  bool Advance(u32) override { return false; }
  bool Seek(i32 offset, u32 origin) override;
  u32 Tell() const override { return m_uWindowStart + m_Window.Tell(); }
  /// The window, from the current position; null without one.
  CStream* GetMemoryView() override { return m_pWindow ? &m_Window : nullptr; }

 private:
  u32 WindowLeft() const { return m_Window.GetLength() - m_Window.Tell(); }
  /// Empties the window, which then starts where the source stands.
  void DropWindow() const;
  /// Reads the next window from the source; false when no byte came.
  bool Refill() const;

  IStream* m_pSource;
  u8* m_pWindow;
  u32 m_uWindowSize;
  // Mutable: IsEOF reads ahead.
  /// The source's position at the window's first byte.
  mutable u32 m_uWindowStart;
  mutable CStream m_Window;
  /// The source gave nothing more (its end, or a failure).
  mutable bool m_bSourceDone = false;
};

}  // namespace vost
