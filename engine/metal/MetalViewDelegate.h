#pragma once

// VOSTMETALDelegate: what the Metal device needs of the view that owns the
// screen: the render pass of the current drawable (taking the layer's next
// drawable on the frame's first request), the drawable itself, and a hook for
// commands of the view's own before the frame's command buffer is committed.
// The view implements it (platform/linux/VOSTMetalView.h) and links itself
// into the frame state (CMetalFrameState::SetView). Main thread only.

#include "metal/MetalInterface.h"

namespace vost {

class VOSTMETALDelegate {
 public:
  virtual void AddCustomCommandsToBuffer(IMetalCommandBuffer* buffer) = 0;
  /// The pass that draws into the current drawable; null before the first
  /// drawable. The view keeps it; the device may change its actions.
  virtual SMetalRenderPassDesc* GetRenderPassDescriptor() = 0;
  /// The drawable of this frame, taken from the layer when none is kept;
  /// null when the layer gives none.
  virtual IMetalDrawable* CurrentDrawable() = 0;

 protected:
  ~VOSTMETALDelegate() = default;
};

}  // namespace vost
