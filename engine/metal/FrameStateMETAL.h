#pragma once

// CMetalFrameState: the Metal objects everything in the back end shares, one
// record per process: the system's device, its command queue and default
// shader library; the full-screen quad (four corners of two floats, a
// triangle strip), a 1 x 1 white texture and the default sampler (nearest,
// no mips, repeat); the weak link to the view that owns the screen; the
// frame's command buffer and the current pass's render command encoder; the
// 3 MiB ring that uniform blocks and dynamic vertex data take 64-byte-aligned
// blocks from; and the semaphore (count 3) that paces frames.
//
// Create makes what is missing (the quad and the ring anew); Destroy
// releases everything and leaves the record as it started, which the
// device's end does, since the device lives as long as the process. The
// device, queue and library are the layer's; the view is not owned. The ring
// wraps to offset 0 when a block does not fit before its end; nothing waits
// for the GPU before a wrapped block is reused. Main thread only, except the
// semaphore, which completion handlers signal from Metal's thread.

#include "foundation/Semaphore.h"
#include "foundation/Types.h"
#include "metal/MetalInterface.h"
#include "metal/UniformRingMETAL.h"

#include <atomic>

namespace vost {

class VOSTMETALDelegate;

class CMetalFrameState {
 public:
  static constexpr u32 kRingCapacity = CUniformRing::kCapacity;
  /// Command buffers committed and not yet completed before BeginFrame waits.
  static constexpr i32 kFramesInFlight = 3;

  static CMetalFrameState& Get();

  /// Makes the device (the system's) and what hangs off it where missing;
  /// the quad and the ring are made anew. False without a system device.
  bool Create();
  /// Releases every object, clears the view link and the frame's objects,
  /// and gives the semaphore its full count again.
  void Destroy();

  /// The device and the library, made first when there is no device yet;
  /// null on a system without Metal.
  static IMetalDevice* GetDevice();
  static IMetalLibrary* GetLibrary();
  /// The view the device reaches the screen through (weak).
  static void SetView(VOSTMETALDelegate* view) { Get().m_pView = view; }
  VOSTMETALDelegate* GetView() const { return m_pView; }

  IMetalDevice* Device() const { return m_pDevice; }
  IMetalCommandQueue* GetQueue() const { return m_pQueue; }
  MetalHandle GetQuadBuffer() const { return m_hQuad; }
  MetalHandle GetWhiteTexture() const { return m_hWhite; }
  MetalHandle GetDefaultSampler() const { return m_hDefaultSampler; }
  MetalHandle GetRingBuffer() const { return m_hRing; }
  u32 GetRingOffset() const { return m_Ring.GetOffset(); }

  IMetalCommandBuffer* GetCommandBuffer() const { return m_pCommandBuffer; }
  void SetCommandBuffer(IMetalCommandBuffer* buffer) { m_pCommandBuffer = buffer; }
  IMetalEncoder* GetEncoder() const { return m_pEncoder; }
  void SetEncoder(IMetalEncoder* encoder) { m_pEncoder = encoder; }

  /// A block of `size` bytes rounded up to 64 from the ring: its start in
  /// `start` and its CPU address. Null (nothing taken) for size 0, a block
  /// larger than the ring, or without a ring.
  u8* AllocRing(u32 size, u32& start);

  /// Waits while three frames are in flight; taken by BeginFrame.
  void WaitForFrame();
  /// A frame's command buffer has completed (any thread).
  void SignalFrame();

 private:
  CMetalFrameState() = default;

  IMetalDevice* m_pDevice = nullptr;
  IMetalCommandQueue* m_pQueue = nullptr;
  IMetalLibrary* m_pLibrary = nullptr;
  MetalHandle m_hQuad = 0;
  MetalHandle m_hWhite = 0;
  MetalHandle m_hDefaultSampler = 0;
  VOSTMETALDelegate* m_pView = nullptr;
  IMetalCommandBuffer* m_pCommandBuffer = nullptr;
  IMetalEncoder* m_pEncoder = nullptr;
  MetalHandle m_hRing = 0;
  CUniformRing m_Ring{0};
  CSemaphore m_Semaphore{kFramesInFlight};
  /// Waits taken and not given back yet: Destroy gives them back, and a
  /// completion that comes after that is ignored.
  std::atomic<i32> m_iInFlight{0};
};

}  // namespace vost
