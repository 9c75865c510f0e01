#pragma once

// The device calls behind the vertex and index stream handles, written once:
// a handle makes, locks, unlocks and releases its buffer through the global
// render device's entry points for its kind (SStreamCalls), and does nothing
// (or fails) without a device. Main thread only, like the handles.
//
// Internal to the render library: CVertexStream and CIndexStream are its
// callers.

#include "foundation/Types.h"
#include "render/RenderDevice.h"

namespace vost {

/// The device's entry points for one kind of stream handle.
template <typename Stream>
struct SStreamCalls {
  bool (CRenderDevice::*m_Create)(Stream&);
  void (CRenderDevice::*m_Release)(Stream&);
  void* (CRenderDevice::*m_Lock)(Stream&, u32, u32);
  void (CRenderDevice::*m_Unlock)(Stream&, u32);
};

/// Releases the handle's buffer, lets `describe` store the new description
/// and has the device create the buffer. False without a device or buffer.
template <typename Stream, typename Describe>
bool CreateStreamBuffer(Stream& stream, const SStreamCalls<Stream>& calls, Describe describe) {
  CRenderDevice* device = CRenderDevice::Get();
  if (!device) return false;
  (device->*calls.m_Release)(stream);
  describe();
  return (device->*calls.m_Create)(stream);
}

template <typename Stream>
void* LockStreamBuffer(Stream& stream, const SStreamCalls<Stream>& calls, u32 first, u32 count) {
  CRenderDevice* device = CRenderDevice::Get();
  return device ? (device->*calls.m_Lock)(stream, first, count) : nullptr;
}

template <typename Stream>
void UnlockStreamBuffer(Stream& stream, const SStreamCalls<Stream>& calls) {
  if (CRenderDevice* device = CRenderDevice::Get()) (device->*calls.m_Unlock)(stream, 0);
}

/// Has the device release the buffer; without a device (or with one that
/// kept it) the handle still lets go.
template <typename Stream>
void ReleaseStreamBuffer(Stream& stream, const SStreamCalls<Stream>& calls) {
  if (CRenderDevice* device = CRenderDevice::Get()) (device->*calls.m_Release)(stream);
  stream.m_spBuffer.Reset();
}

}  // namespace vost
