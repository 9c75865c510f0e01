#include "render/RenderDevice.h"

#include "foundation/MathConstants.h"
#include "render/IndexStream.h"
#include "render/RenderBufferData.h"
#include "render/VertexStream.h"

#include <cstdint>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CRenderDevice, "CRenderDevice", IObject);

CRenderDevice* CRenderDevice::ms_pDevice = nullptr;

CRenderDevice::~CRenderDevice() {
  if (ms_pDevice == this) ms_pDevice = nullptr;
}

const Matrix43* CRenderDevice::GetWorld() { return &kMatrix43Identity; }

TSmartPtr<IRenderTarget> CRenderDevice::CreateRenderTarget(const SRenderTargetDesc&) {
  return TSmartPtr<IRenderTarget>();
}

void CRenderDevice::SetPerspective(float a0, float a1, float a2, float a3, float a4, float a5) {
  SetProjection(Mat44::Perspective(a0, a1, a2, a3, a4, a5));
}

void CRenderDevice::SetOrtho(float a0, float a1, float a2, float a3) { SetProjection(Mat44::Ortho(a0, a1, a2, a3)); }

void CRenderDevice::SetScissorClamped(i32 x, i32 y, i32 w, i32 h, u32) {
  // In 64 bits: the rectangle comes from callers' arithmetic and may lie far
  // outside the target. The bound target's size, not the screen's: an
  // off-screen target's rows are counted from its own bottom.
  const i64 width = GetTargetWidth(), height = GetTargetHeight();
  i64 left = x, bottom = height - (static_cast<i64>(y) + h), w64 = w, h64 = h;
  if (left < 0) {
    w64 += left;
    left = 0;
  }
  if (bottom < 0) {
    h64 += bottom;
    bottom = 0;
  }
  if (left + w64 > width) w64 = width - left;
  if (bottom + h64 > height) h64 = height - bottom;
  auto narrow = [](i64 v) { return static_cast<i32>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v)); };
  SetScissor(narrow(left), narrow(bottom), narrow(w64), narrow(h64));
}

// --- Statistics hooks ------------------------------------------------------------

SRenderStats* CRenderDevice::SetStats(SRenderStats* stats) {
  SRenderStats* previous = m_pStats;
  m_pStats = stats;
  return previous;
}

void CRenderDevice::CountTargetSwitch() {
  if (!m_pStats) return;
  m_pStats->m_TargetSwitches.Increment();
  m_pStats->m_bTargetPending = 1;
}

void CRenderDevice::CountClear() {
  if (!m_pStats) return;
  m_pStats->m_Clears.Increment();
  m_pStats->m_bTargetPending = 0;
}

void CRenderDevice::CountCopy() {
  if (m_pStats) m_pStats->m_Copies.Increment();
}

// --- System-memory buffers ----------------------------------------------------------

namespace {

// A block of count x stride bytes; null when it would not fit a u32 size or
// cannot be had.
CRenderBufferData* NewBufferData(u32 count, u32 stride) {
  const u64 size = static_cast<u64>(count) * stride;
  if (size > 0xFFFFFFFFull) return nullptr;
  auto* data = new (std::nothrow) CRenderBufferData(static_cast<u32>(size));
  if (data && !data->HasData()) {
    delete data;
    return nullptr;
  }
  return data;
}

// Element `first` of a base buffer, when elements first .. first + count - 1
// lie inside it.
void* LockBufferData(IRenderBufferData* buffer, u32 stride, u32 first, u32 count) {
  auto* data = KindCast<CRenderBufferData>(buffer);
  if (!data || !data->HasData()) return nullptr;
  const u64 end = (static_cast<u64>(first) + count) * stride;
  if (end > data->GetSize()) return nullptr;
  return data->GetData() + static_cast<size_t>(first) * stride;
}

}  // namespace

bool CRenderDevice::CreateVertexBuffer(CVertexStream& stream) {
  ReleaseVertexBuffer(stream);
  stream.m_spBuffer = NewBufferData(stream.m_uCount, stream.m_uStride);
  return stream.m_spBuffer.Get() != nullptr;
}

void CRenderDevice::ReleaseVertexBuffer(CVertexStream& stream) { stream.m_spBuffer.Reset(); }

void* CRenderDevice::LockVertexBuffer(CVertexStream& stream, u32 first, u32 count) {
  return LockBufferData(stream.m_spBuffer.Get(), stream.m_uStride, first, count);
}

bool CRenderDevice::CreateIndexBuffer(CIndexStream& stream) {
  ReleaseIndexBuffer(stream);
  stream.m_spBuffer = NewBufferData(stream.m_uCount, stream.m_uStride);
  return stream.m_spBuffer.Get() != nullptr;
}

void CRenderDevice::ReleaseIndexBuffer(CIndexStream& stream) { stream.m_spBuffer.Reset(); }

void* CRenderDevice::LockIndexBuffer(CIndexStream& stream, u32 first, u32 count) {
  return LockBufferData(stream.m_spBuffer.Get(), stream.m_uStride, first, count);
}

}  // namespace vost
