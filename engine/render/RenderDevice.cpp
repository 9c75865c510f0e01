/*
 * Supplies the device's neutral parts: projection builders, scissor clamping, statistics hooks and
 * the buffers behind vertex and index streams. Creating a buffer drops the stream's old one,
 * checks the size, has a virtual maker build the new one and stores it in the stream; locks and
 * unlocks then reach it through a check of its kind. A back end can thus replace the makers and
 * the kind and keep the rest.
 */
#include "render/RenderDevice.h"

#include "foundation/MathConstants.h"
#include "platform/Platform.h"
#include "render/IndexStream.h"
#include "render/RenderBufferData.h"
#include "render/VertexStream.h"

#include <cstdint>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CRenderDevice, "CRenderDevice", IObject);

CRenderDevice* CRenderDevice::ms_pDevice = nullptr;

CRenderDevice::~CRenderDevice() {
  // Destroying a device that is not the installed one must leave the installed one reachable.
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
  // off-screen target's rows are counted from its own bottom or top.
  const i64 width = GetTargetWidth(), height = GetTargetHeight();
  i64 left = x, w64 = w, h64 = h;
  // With a bottom-left origin the row is that of the rectangle's lower edge: height 600, y 10 and
  // h 100 give 490.
  i64 row = IsTargetOriginBottomLeft() ? height - (static_cast<i64>(y) + h) : y;
  // Moving a negative corner to 0 shortens the side by the same amount, so the far edge stays put:
  // x -20 with w 100 becomes 0 with 80. A rectangle wholly outside ends with a negative side,
  // which SetScissor counts as 0.
  if (left < 0) {
    w64 += left;
    left = 0;
  }
  if (row < 0) {
    h64 += row;
    row = 0;
  }
  if (left + w64 > width) w64 = width - left;
  if (row + h64 > height) h64 = height - row;
  // The flipped row can still exceed 32 bits: y at INT32_MIN with h 0 gives height + 2147483648,
  // which is capped rather than wrapped to a negative.
  auto narrow = [](i64 v) { return static_cast<i32>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v)); };
  SetScissor(narrow(left), narrow(row), narrow(w64), narrow(h64));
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
  // Set by a switch and reset by CountClear, so the order of the two calls matters: a clear
  // counted before the switch leaves the flag at 1.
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

u32 CRenderDevice::GetScreenWidth() {
  CPlatform* platform = CPlatform::Get();
  const i32 width = platform ? platform->GetScreenWidth() : 0;
  // A negative size must not reach the cast, which would turn -1 into 4294967295.
  return width > 0 ? static_cast<u32>(width) : 0;
}

u32 CRenderDevice::GetScreenHeight() {
  CPlatform* platform = CPlatform::Get();
  const i32 height = platform ? platform->GetScreenHeight() : 0;
  return height > 0 ? static_cast<u32>(height) : 0;
}

// --- Buffers ---------------------------------------------------------------------------

namespace {

// The size of count x stride bytes; false when it does not fit in 32 bits.
bool BufferSize(u32 count, u32 stride, u32& size) {
  // A wrapped product would give a buffer far smaller than the stream believes: 65536 elements of
  // 65536 bytes would come out as 0.
  const u64 bytes = static_cast<u64>(count) * stride;
  if (bytes > 0xFFFFFFFFull) return false;
  size = static_cast<u32>(bytes);
  return true;
}

// `data` when its block could be had; otherwise it goes and null is left.
CRenderBufferData* WithBlock(CRenderBufferData* data) {
  // The object can exist although its block could not be allocated. No stream has counted it yet,
  // so it is deleted directly.
  if (data && !data->HasData()) {
    delete data;
    return nullptr;
  }
  return data;
}

}  // namespace

CRenderBufferData* CRenderDevice::MakeVertexBufferData(u32 size, const CVertexStream&) {
  return new (std::nothrow) CRenderBufferData(size);
}

CRenderBufferData* CRenderDevice::MakeIndexBufferData(u32 size, const CIndexStream&) {
  return new (std::nothrow) CRenderBufferData(size);
}

// Must name a class that the buffers from both makers belong to, or LockableBuffer refuses the
// device's own buffers.
const CRTTI& CRenderDevice::GetBufferKind() const { return CRenderBufferData::ms_RTTI; }

CRenderBufferData* CRenderDevice::LockableBuffer(IRenderBufferData* buffer) const {
  return IsKindOf(buffer, &GetBufferKind()) ? static_cast<CRenderBufferData*>(buffer) : nullptr;
}

bool CRenderDevice::CreateVertexBuffer(CVertexStream& stream) {
  // Released before the size check, so a failed creation leaves the stream without a buffer
  // instead of with its old one.
  ReleaseVertexBuffer(stream);
  u32 size = 0;
  if (BufferSize(stream.m_uCount, stream.m_uStride, size)) {
    stream.m_spBuffer = WithBlock(MakeVertexBufferData(size, stream));
  }
  return stream.m_spBuffer.Get() != nullptr;
}

void CRenderDevice::ReleaseVertexBuffer(CVertexStream& stream) { stream.m_spBuffer.Reset(); }

void* CRenderDevice::LockVertexBuffer(CVertexStream& stream, u32 first, u32 count) {
  CRenderBufferData* buffer = LockableBuffer(stream.m_spBuffer.Get());
  return buffer ? buffer->Lock(stream.m_uStride, first, count) : nullptr;
}

void CRenderDevice::UnlockVertexBuffer(CVertexStream& stream, u32 count) {
  CRenderBufferData* buffer = LockableBuffer(stream.m_spBuffer.Get());
  if (!buffer) return;
  // A count past the buffer asks for all of it; the buffer cuts it there.
  const u64 length = static_cast<u64>(stream.m_uStride) * count;
  // Capped, not cut to 32 bits: stride 16 times count 0x10000000 is 0x100000000, whose low half is
  // 0, and 0 asks for the range written under the locks.
  buffer->Unlock(0, length > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(length));
}

bool CRenderDevice::CreateIndexBuffer(CIndexStream& stream) {
  ReleaseIndexBuffer(stream);
  u32 size = 0;
  if (BufferSize(stream.m_uCount, stream.m_uStride, size)) {
    stream.m_spBuffer = WithBlock(MakeIndexBufferData(size, stream));
  }
  return stream.m_spBuffer.Get() != nullptr;
}

void CRenderDevice::ReleaseIndexBuffer(CIndexStream& stream) { stream.m_spBuffer.Reset(); }

void* CRenderDevice::LockIndexBuffer(CIndexStream& stream, u32 first, u32 count) {
  CRenderBufferData* buffer = LockableBuffer(stream.m_spBuffer.Get());
  return buffer ? buffer->Lock(stream.m_uStride, first, count) : nullptr;
}

void CRenderDevice::UnlockIndexBuffer(CIndexStream& stream, u32) {
  if (CRenderBufferData* buffer = LockableBuffer(stream.m_spBuffer.Get())) buffer->Unlock(0, 0);
}

}  // namespace vost
