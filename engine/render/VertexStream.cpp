/*
 * Describes vertices by a packed format mask and moves them between a device buffer and a stored
 * record. The stride, the offsets and the component types are all derived from the mask, with
 * AttributeSize and kAttributeOrder as the one source for sizes and order. Create, Lock, Unlock
 * and Release go through shared stream helpers and a table of device calls. Read creates the
 * buffer, fills it under a lock and turns some 16.16 attributes into floats in place; Write locks
 * the same buffer and saves it as it stands.
 */
#include "render/VertexStream.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/StreamBuffer.h"

#include <cstring>

namespace vost {

namespace {

// --- Format fields ------------------------------------------------------------

u32 PositionKind(u32 format) { return format & 0xF; }
bool HasTwoComponentPosition(u32 format) { return PositionKind(format) == 2 || PositionKind(format) == 3; }
bool IsFloatPosition(u32 format) { return PositionKind(format) == 1 || PositionKind(format) == 3; }
u32 NormalKind(u32 format) { return (format >> 4) & 0xF; }
// Set 0 sits at bits 12-13 and each further set two bits higher, so set 2 is read with a shift of
// 16.
u32 UVKind(u32 format, u32 set) { return (format >> (12 + 2 * set)) & 3; }
bool IsPairKind(u32 kind) { return kind == 1 || kind == 2; }

constexpr SStreamCalls<CVertexStream> kCalls = {&CRenderDevice::CreateVertexBuffer, &CRenderDevice::ReleaseVertexBuffer,
                                                &CRenderDevice::LockVertexBuffer, &CRenderDevice::UnlockVertexBuffer};

// The attributes in the order a vertex holds them.
constexpr u32 kAttributeOrder[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12};

// Bytes of one attribute in a vertex of `format`; 0 when absent.
u32 AttributeSize(u32 format, u32 attribute) {
  switch (attribute) {
    case 0:
      // The position has no absent value: kinds 2 and 3 take 8 bytes and every other kind 12, so a
      // stride is never 0.
      return HasTwoComponentPosition(format) ? 8 : 12;
    case 1:
      return IsPairKind(NormalKind(format)) ? 12 : 0;
    case 2:
      return ((format >> 8) & 0xF) == 1 ? 4 : 0;
    case 3:
    case 4:
    case 5:
    case 6:
      return IsPairKind(UVKind(format, attribute - 3)) ? 8 : 0;
    case 10:
      return (format & 0x100000) ? 12 : 0;
    case 11:
      return IsPairKind((format >> 21) & 3) ? 4 : 0;
    case 12:
      return (format & 0x800000) ? 4 : 0;
    default:
      return 0;
  }
}

// Turns `words` 16.16 words at `at` into floats, in place.
void FixedToFloat(u8* at, size_t words) {
  for (size_t i = 0; i < words; ++i) {
    // Copied through a local because the byte pointer promises neither alignment nor a type that
    // may be read directly.
    i32 word;
    std::memcpy(&word, at + 4 * i, 4);
    // A 16.16 word counts 65536ths: 0x00018000 is 98304, which becomes 1.5.
    const float value = static_cast<float>(word) * (1.0f / 65536.0f);
    std::memcpy(at + 4 * i, &value, 4);
  }
}

// The stored format with its fixed-point position (value 0), normal and
// first UV set read as floats; sizes do not change.
u32 NormaliseStoredFormat(u32 format) {
  // Only these three fields change: a two-component 16.16 position (kind 2) and UV sets 1 to 3
  // stay fixed-point. Stored 0x1010 (position 0, normal 1, first UV set 1) becomes 0x2021.
  if (PositionKind(format) == 0) format |= 1;
  if (NormalKind(format) == 1) format = (format & ~0xF0u) | 0x20;
  if (UVKind(format, 0) == 1) format = (format & ~0x3000u) | 0x2000;
  return format;
}

}  // namespace

// --- Format queries ------------------------------------------------------------

u32 CVertexStream::GetFormatStride(u32 format) {
  u32 stride = 0;
  // For 0x2121 this adds 12 for the position, 12 for the normal, 4 for the colour and 8 for the
  // first UV set: 36 bytes.
  for (u32 attribute : kAttributeOrder) stride += AttributeSize(format, attribute);
  return stride;
}

u32 CVertexStream::GetFormatAttributeOffset(u32 format, u32 attribute) {
  // These numbers are not in kAttributeOrder, so the loop below would never stop at them and would
  // return the whole stride.
  if ((attribute >= 7 && attribute <= 9) || attribute > 12) return 0;
  u32 offset = 0;
  for (u32 before : kAttributeOrder) {
    if (before == attribute) break;
    offset += AttributeSize(format, before);
  }
  // An absent attribute gets the place it would have had, so a caller must check its type before
  // using the offset. In 0x2121, attribute 3 lies at 12 + 12 + 4 = 28.
  return offset;
}

u32 CVertexStream::GetAttributeType(u32 attribute) const {
  switch (attribute) {
    case 0:
      return IsFloatPosition(m_uFormat) ? kGLFloat : kGLFixed;
    case 1:
      return NormalKind(m_uFormat) == 1 ? kGLFixed : NormalKind(m_uFormat) == 2 ? kGLFloat : 0;
    case 2:
      return AttributeSize(m_uFormat, 2) ? kGLUnsignedByte : 0;
    case 3:
    case 4:
    case 5:
    case 6: {
      const u32 kind = UVKind(m_uFormat, attribute - 3);
      return kind == 1 ? kGLFixed : kind == 2 ? kGLFloat : 0;
    }
    case 10:
      return AttributeSize(m_uFormat, 10) ? kGLFloat : 0;
    case 11:
    case 12:
      return kGLUnsignedByte;
    default:
      return 0;
  }
}

u32 CVertexStream::GetAttributeComponents(u32 attribute) const {
  switch (attribute) {
    case 1:
    case 10:
      return 3;
    case 2:
    case 11:
    case 12:
      return 4;
    case 3:
    case 4:
    case 5:
    case 6:
      return 2;
    default:
      return HasTwoComponentPosition(m_uFormat) ? 2 : 3;
  }
}

// --- Device operations ------------------------------------------------------------

CVertexStream::~CVertexStream() { Release(); }

void CVertexStream::Clear() {
  // Drops only this handle's reference, without the device's release call that Release goes
  // through.
  m_spBuffer.Reset();
  m_uFormat = 0;
  m_uPrimitive = 0;
  m_uUsage = 0;
  m_uCount = 0;
  m_uStride = 0;
}

bool CVertexStream::Create(u32 format, u32 count, u16 primitive, u16 usage) {
  return CreateStreamBuffer(*this, kCalls, [&] {
    m_uFormat = format;
    m_uCount = count;
    m_uPrimitive = primitive;
    m_uUsage = usage;
    // Kept beside the format because Read and Write size their transfers from it; a format changed
    // without it would misplace every vertex.
    m_uStride = GetFormatStride(format);
  });
}

void* CVertexStream::Lock(u32 first, u32 count) { return LockStreamBuffer(*this, kCalls, first, count); }

void CVertexStream::Unlock() { UnlockStreamBuffer(*this, kCalls); }

void CVertexStream::Release() { ReleaseStreamBuffer(*this, kCalls); }

// --- Stored form ------------------------------------------------------------

bool CVertexStream::Read(CChunkReader& reader, u16 setUsage, u16 clearUsage) {
  u32 format = 0, count = 0;
  u16 primitive = 0, usage = 0;
  if (!reader.ReadU32(format) || !reader.ReadU32(count) || !reader.Read(&primitive, 2) || !reader.Read(&usage, 2)) {
    return false;
  }
  // Checked before Create, so a refused record leaves the current buffer alone. It also keeps the
  // byte count below within 32 bits: the widest vertex is 80 bytes, and 300000 of them make
  // 24000000.
  if (count > kMaxStoredCount) return false;
  const u32 storedFormat = format;
  format = NormaliseStoredFormat(format);
  // The stream is created with the converted format, so types and offsets already describe floats
  // while the memory still receives the stored words.
  if (!Create(format, count, primitive, static_cast<u16>(((usage & ~clearUsage) & kUsageStatic) | setUsage))) {
    return false;
  }
  u8* data = static_cast<u8*>(Lock(0, count));
  if (!data) return false;
  if (!reader.Read(data, count * m_uStride)) {
    // Each exit after a successful Lock must unlock, this failure included.
    Unlock();
    return false;
  }
  // Where each converted attribute lies; the sizes are those of the stored
  // format, so the offsets are the same in both.
  const bool position = PositionKind(storedFormat) == 0;
  const bool normal = NormalKind(storedFormat) == 1;
  const bool uv0 = UVKind(storedFormat, 0) == 1;
  const u32 normalOffset = GetAttributeOffset(1);
  const u32 uvOffset = GetAttributeOffset(3);
  // A vertex of nothing but converted attributes (the exporter's fixed-point
  // meshes) is converted as one run of words, which the compiler vectorises.
  if ((position ? 12u : 0u) + (normal ? 12u : 0u) + (uv0 ? 8u : 0u) == m_uStride) {
    // Stored 0x1010 has a stride of 12 + 12 + 8 = 32, so 100 vertices are 3200 bytes, or 800 words
    // in one run.
    FixedToFloat(data, static_cast<size_t>(count) * m_uStride / 4);
    Unlock();
    return true;
  }
  // Other attributes lie between the converted ones, and colour bytes must not be read as 16.16
  // words. With nothing to convert, the loop leaves the data unchanged.
  for (u32 i = 0; i < count; ++i) {
    u8* vertex = data + static_cast<size_t>(i) * m_uStride;
    if (position) FixedToFloat(vertex, 3);
    if (normal) FixedToFloat(vertex + normalOffset, 3);
    if (uv0) FixedToFloat(vertex + uvOffset, 2);
  }
  Unlock();
  return true;
}

bool CVertexStream::Write(CChunkWriter& writer) {
  // Runtime usage hints are not saved; Read's caller supplies them again through `setUsage`.
  const u16 usage = m_uUsage & kUsageStatic;
  if (!writer.WriteU32(m_uFormat) || !writer.WriteU32(m_uCount) || !writer.Write(&m_uPrimitive, 2) ||
      !writer.Write(&usage, 2)) {
    return false;
  }
  // The vertices are written in the handle's current format, so a stream that Read converted is
  // saved with those floats and is not converted again when loaded.
  const void* data = Lock(0, m_uCount);
  if (!data) return false;
  const bool written = writer.Write(data, m_uCount * m_uStride);
  Unlock();
  return written;
}

}  // namespace vost
