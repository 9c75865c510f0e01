#pragma once

// CStatCounter: a per-frame statistic (draw calls, updates ...) with the
// smallest non-zero and the largest value seen, and an optional ring of the
// last 20 frames' values. A plain record: copyable, no allocation; the ring is
// owned by whoever attaches it. One thread.

#include "foundation/Types.h"

namespace vost {

/// The last kFrames values of a counter; `m_uiPosition` is the next slot to
/// overwrite once all are filled.
struct SStatHistory {
  static constexpr u32 kFrames = 20;
  u32 m_aValues[kFrames] = {};
  u32 m_uiPosition = 0;
  u32 m_uiFilled = 0;
};

struct CStatCounter {
  /// Everything 0, no history.
  void Reset() {
    m_uiValue = m_uiMin = m_uiMax = 0;
    m_pHistory = nullptr;
  }
  void Increment() { ++m_uiValue; }
  void Add(u32 n) { m_uiValue += n; }

  /// Closes the current frame (its value goes to the ring and the extremes)
  /// and starts the next with `value`. Frames with the value 0 never set the
  /// minimum; a minimum of 0 means no such frame has been seen yet.
  void NextFrame(u32 value);

  u32 m_uiValue = 0;
  u32 m_uiMin = 0;
  u32 m_uiMax = 0;
  SStatHistory* m_pHistory = nullptr;
};

}  // namespace vost
