#include "foundation/MemoryStream.h"

#include "foundation/Assert.h"
#include "foundation/Memory.h"

#include <cstring>

namespace vost {

CMemoryStream::CMemoryStream(u32 size, bool growable, u32 growStep) { Reset(size, growable, growStep); }

CMemoryStream::~CMemoryStream() { FreeBuffer(); }

void CMemoryStream::FreeBuffer() {
  Free(m_pData);
  m_pData = nullptr;
  m_nCapacity = 0;
}

void CMemoryStream::Reset(u32 size, bool growable, u32 growStep) {
  FreeBuffer();
  m_bGrowable = growable;
  m_nGrowStep = growStep;
  m_nLength = 0;
  m_nPosition = 0;
  if (size == 0) return;
  m_pData = static_cast<u8*>(Alloc(size));
  if (m_pData) m_nCapacity = size;
}

bool CMemoryStream::Resize(u32 size) {
  if (!m_bGrowable) return false;
  if (m_nCapacity >= size) return true;
  void* block = Realloc(m_pData, size);
  if (!block) return false;
  m_pData = static_cast<u8*>(block);
  m_nCapacity = size;
  return true;
}

bool CMemoryStream::EnsureCapacity(u64 need, u64 request) {
  if (need <= m_nCapacity) return true;
  if (need > 0xFFFFFFFFu) return false;
  if (request > 0xFFFFFFFFu) request = 0xFFFFFFFFu;
  return Resize(static_cast<u32>(request)) && need <= m_nCapacity;
}

bool CMemoryStream::Grow(u64 need) {
  if (need <= m_nCapacity) return true;
  const u64 doubled = static_cast<u64>(m_nCapacity) * 2;
  const u64 stepped = need + m_nGrowStep;
  if (doubled > stepped && EnsureCapacity(need, doubled)) return true;
  return EnsureCapacity(need, stepped);
}

i32 CMemoryStream::Write(const void* data, u32 n) {
  if (n > kMaxTransfer) return -1;
  if (!Grow(static_cast<u64>(m_nPosition) + n)) return -1;
  return CStream::Write(data, n);
}

bool CMemoryStream::Advance(u32 n) {
  if (!Grow(static_cast<u64>(m_nPosition) + n)) return false;
  return CStream::Advance(n);
}

bool CMemoryStream::ReadInto(IStream* source, u32 end) {
  while (m_nLength < end) {
    u32 want = end - m_nLength;
    if (want > kMaxTransfer) want = kMaxTransfer;
    const i32 got = source->Read(m_pData + m_nLength, want);
    if (got < 0) return false;
    if (got == 0) return true;
    m_nLength += static_cast<u32>(got);
  }
  return true;
}

bool CMemoryStream::ReadUnknownLength(IStream* source) {
  // Nothing says how much will come: grow by half again (at least 4 KiB) so
  // that a long source is not copied over once per piece.
  constexpr u64 kMinPiece = 4096;
  m_nLength = 0;
  m_nPosition = 0;
  for (;;) {
    if (m_nLength == m_nCapacity) {
      const u64 extra = m_nCapacity / 2 > kMinPiece ? m_nCapacity / 2 : kMinPiece;
      if (!EnsureCapacity(static_cast<u64>(m_nCapacity) + 1, m_nCapacity + extra)) {
        // Full and unable to grow: a success only when the source has ended.
        u8 probe;
        return source->Read(&probe, 1) == 0;
      }
    }
    if (!ReadInto(source, m_nCapacity)) return false;
    if (m_nLength < m_nCapacity) return true;  // the source stopped short: its end
  }
}

bool CMemoryStream::ReadFrom(IStream* source) {
  VOST_ASSERT(source != this);
  if (!source) return false;
  const u32 length = source->GetLength();
  if (length == kUnknownLength) return ReadUnknownLength(source);
  if (m_nCapacity < length && !Resize(length)) return false;
  m_nLength = 0;
  m_nPosition = 0;
  if (!ReadInto(source, length) || m_nLength != length) return false;
  // A source may learn of a failure only after its last byte went out (a
  // compressed stream whose data runs on past its stated size): a read of
  // nothing asks for its state.
  u8 probe;
  return source->Read(&probe, 0) >= 0;
}

bool CMemoryStream::CopyFrom(const CStream& other) {
  if (&other == this) return true;
  const u32 capacity = other.GetCapacity();
  u8* block = nullptr;
  if (capacity > 0) {
    block = static_cast<u8*>(Alloc(capacity));
    if (!block) return false;
    std::memcpy(block, other.GetData(), capacity);
  }
  FreeBuffer();
  m_pData = block;
  m_nCapacity = capacity;
  m_nLength = other.GetLength();
  m_nPosition = other.Tell();
  return true;
}

bool CMemoryStream::CopyFrom(const CMemoryStream& other) {
  if (!CopyFrom(static_cast<const CStream&>(other))) return false;
  m_bGrowable = other.m_bGrowable;
  return true;
}

}  // namespace vost
