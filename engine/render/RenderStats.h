#pragma once

// SRenderStats: the render statistics of one pass. Its owner (the world)
// keeps the block and points the device at it (CRenderDevice::SetStats)
// while it renders; the device only counts into it. A plain record.

#include "foundation/StatCounter.h"
#include "foundation/Types.h"

namespace vost {

struct SRenderStats {
  /// Clears that reached the back end (a clear with something to clear).
  CStatCounter m_Clears;
  /// Render-target binds.
  CStatCounter m_TargetSwitches;
  /// Render targets that received at least one draw after being bound.
  CStatCounter m_TargetsDrawn;
  /// Full-screen copies through a shader.
  CStatCounter m_Copies;
  /// Set by a target bind, cleared by a clear and by the first counted draw
  /// after the bind.
  u8 m_bTargetPending = 0;
  /// Draws Submit passed straight to the back end, and their primitives.
  CStatCounter m_ImmediateDraws;
  CStatCounter m_ImmediatePrimitives;
  /// Draws Submit placed in a queue (or drew because the queue was full).
  CStatCounter m_QueuedDraws;
  CStatCounter m_QueuedPrimitives;
  /// An immediate draw reaches the back end only when m_ImmediateDraws,
  /// after counting it, lies in (min, max]: a window for finding one draw.
  u32 m_uDrawWindowMin = 0;
  u32 m_uDrawWindowMax = 0xFFFFFFFF;
};

}  // namespace vost
