/*
 * Makes the Metal objects the back end shares, hands out ring memory and counts the frames the GPU
 * still holds. Create may run again on a live record: it keeps the device, queue, library, white
 * texture and sampler it already has, but replaces the quad and ring buffers. GetDevice and
 * GetLibrary call it only while there is no device. WaitForFrame and SignalFrame are paired
 * through m_iInFlight, which Destroy empties too.
 */
#include "metal/FrameStateMETAL.h"

#include "metal/RenderMETAL.h"
#include "metal/StateKeysMETAL.h"

namespace vost {

namespace {

// The full-screen triangle strip: top left, bottom left, top right, bottom right.
constexpr float kQuad[8] = {-1, 1, -1, -1, 1, 1, 1, -1};
constexpr u32 kWhiteTexel = 0xFFFFFFFF;

}  // namespace

CMetalFrameState& CMetalFrameState::Get() {
  static CMetalFrameState s_State;
  return s_State;
}

bool CMetalFrameState::Create() {
  if (!m_pDevice) m_pDevice = CreateSystemDefaultMetalDevice();
  if (!m_pDevice) return false;
  if (!m_pQueue) m_pQueue = m_pDevice->NewCommandQueue();
  if (m_hQuad != 0) m_pDevice->ReleaseBuffer(m_hQuad);
  m_hQuad = m_pDevice->NewBufferWithBytes(kQuad, sizeof kQuad, kMTLResourceCPUCacheModeWriteCombined);
  if (!m_pLibrary) m_pLibrary = m_pDevice->NewDefaultLibrary();
  if (m_hWhite == 0) {
    SMetalTextureDesc desc;
    desc.m_uPixelFormat = kMTLPixelRGBA8Unorm;
    m_hWhite = m_pDevice->NewTexture(desc);
    if (m_hWhite != 0) m_pDevice->ReplaceRegion(m_hWhite, SMetalRegion{0, 0, 1, 1}, 0, &kWhiteTexel, 4);
  }
  if (m_hDefaultSampler == 0) {
    CRenderMETAL* device = CRenderMETAL::Get();
    m_hDefaultSampler = device ? device->GetSamplerState(0) : m_pDevice->NewSamplerState(SamplerDescFromFlags(0));
  }
  if (m_hRing != 0) m_pDevice->ReleaseBuffer(m_hRing);
  m_hRing = m_pDevice->NewBufferWithLength(kRingCapacity, kMTLResourceCPUCacheModeWriteCombined);
  // A new buffer needs a new allocator, so offsets start again at 0.
  m_Ring = CUniformRing(m_hRing != 0 ? kRingCapacity : 0);
  return true;
}

void CMetalFrameState::Destroy() {
  if (m_pDevice) {
    if (m_hQuad != 0) m_pDevice->ReleaseBuffer(m_hQuad);
    if (m_hRing != 0) m_pDevice->ReleaseBuffer(m_hRing);
    if (m_hWhite != 0) m_pDevice->ReleaseTexture(m_hWhite);
  }
  m_pView = nullptr;
  m_pCommandBuffer = nullptr;
  m_pEncoder = nullptr;
  m_pQueue = nullptr;
  m_pLibrary = nullptr;
  m_pDevice = nullptr;
  m_hQuad = m_hWhite = m_hDefaultSampler = m_hRing = 0;
  m_Ring = CUniformRing(0);
  // Taking the whole count in one exchange means a completion arriving now either gave back its
  // wait before or finds 0 and signals nothing. With two frames in flight, the loop signals twice
  // and the semaphore is back at three.
  for (i32 held = m_iInFlight.exchange(0); held > 0; --held) m_Semaphore.Signal();
}

IMetalDevice* CMetalFrameState::GetDevice() {
  CMetalFrameState& state = Get();
  if (!state.m_pDevice) state.Create();
  return state.m_pDevice;
}

IMetalLibrary* CMetalFrameState::GetLibrary() {
  CMetalFrameState& state = Get();
  if (!state.m_pDevice) state.Create();
  return state.m_pLibrary;
}

u8* CMetalFrameState::AllocRing(u32 size, u32& start) {
  if (m_hRing == 0 || !m_Ring.Alloc(size, start)) return nullptr;
  return static_cast<u8*>(m_pDevice->GetContents(m_hRing)) + start;
}

void CMetalFrameState::WaitForFrame() {
  m_Semaphore.Wait();
  ++m_iInFlight;
}

void CMetalFrameState::SignalFrame() {
  i32 held = m_iInFlight.load();
  // A failed exchange reloads held, so the test repeats on the current count, which never drops
  // below 0.
  while (held > 0) {
    if (m_iInFlight.compare_exchange_weak(held, held - 1)) {
      m_Semaphore.Signal();
      return;
    }
  }
}

}  // namespace vost
