#include "foundation/Stream.h"

#include "foundation/Assert.h"

#include <cstring>

namespace vost {

CStream::CStream(void* data, u32 capacity, bool empty)
    : m_pData(static_cast<u8*>(data)), m_nCapacity(capacity), m_nLength(empty ? 0 : capacity) {
  VOST_ASSERT(data || capacity == 0);
}

i32 CStream::Write(const void* data, u32 n) {
  if (n > kMaxTransfer) return -1;
  if (static_cast<u64>(m_nPosition) + n > m_nCapacity) return -1;
  if (n > 0) std::memcpy(m_pData + m_nPosition, data, n);
  m_nPosition += n;
  if (m_nLength < m_nPosition) m_nLength = m_nPosition;
  return static_cast<i32>(n);
}

i32 CStream::Read(void* buffer, u32 n) {
  const u32 end = ReadableEnd();
  if (n == 0 || m_nPosition >= end) return 0;
  u32 count = end - m_nPosition;
  if (count > n) count = n;
  if (count > kMaxTransfer) count = kMaxTransfer;
  detail::CopyBytes(static_cast<u8*>(buffer), m_pData + m_nPosition, count);
  m_nPosition += count;
  return static_cast<i32>(count);
}

bool CStream::Advance(u32 n) {
  if (static_cast<u64>(m_nPosition) + n > m_nCapacity) return false;
  m_nPosition += n;
  if (m_nLength < m_nPosition) m_nLength = m_nPosition;
  return true;
}

bool CStream::Seek(i32 offset, u32 origin) {
  i64 target;
  switch (origin) {
    case kSeekStart:
      target = offset;
      break;
    case kSeekCurrent:
      target = static_cast<i64>(m_nPosition) + offset;
      break;
    case kSeekEnd:
      target = static_cast<i64>(m_nLength) - offset;
      break;
    default:
      target = m_nPosition;
      break;
  }
  if (target < 0 || target > m_nLength) return false;
  m_nPosition = static_cast<u32>(target);
  return true;
}

bool CStream::ReadFrom(IStream* source) {
  VOST_ASSERT(source != this);
  if (!source) return false;
  const u32 length = source->GetLength();
  if (length > m_nCapacity) return false;
  const bool complete = source->ReadAll(m_pData, length);
  // A short read would leave stale bytes counted as data: keep none of them.
  m_nLength = complete ? length : 0;
  m_nPosition = 0;
  if (!complete) return false;
  // A source may learn of a failure only after its last byte went out (a
  // compressed stream whose data runs on past its stated size): a read of
  // nothing asks for its state.
  u8 probe;
  return source->Read(&probe, 0) >= 0;
}

bool CStream::CopyFrom(const CStream& other) {
  m_pData = other.m_pData;
  m_nCapacity = other.m_nCapacity;
  m_nLength = other.m_nLength;
  m_nPosition = other.m_nPosition;
  return true;
}

}  // namespace vost
