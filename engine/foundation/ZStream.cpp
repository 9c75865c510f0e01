#include "foundation/ZStream.h"

#include "foundation/Memory.h"
#include "foundation/Stream.h"

#include <zlib.h>

#include <cstring>

namespace vost {

namespace {

constexpr u8 kMagic[4] = {'Q', 'v', 'Z', 'P'};
// Older files carry "QLZP": the same header with L as its second byte.
constexpr u8 kOtherSecondByte = 'L';
constexpr u32 kSeekStep = 512;
constexpr int kLevel = 1;
// What a target that refuses bytes leaves as the last result.
constexpr i32 kTargetFailed = Z_DATA_ERROR;

voidpf ZAlloc(voidpf, uInt items, uInt size) { return Alloc(static_cast<size_t>(items) * size); }

void ZFree(voidpf, voidpf block) { Free(block); }

bool HasMagic(const u8* bytes) {
  return bytes[0] == kMagic[0] && (bytes[1] == kMagic[1] || bytes[1] == kOtherSecondByte) && bytes[2] == kMagic[2] &&
         bytes[3] == kMagic[3];
}

u32 LoadU32(const u8* bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<u32>(bytes[3]) << 24; }

bool WriteU32(IStream* stream, u32 value) {
  const u8 bytes[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
                       static_cast<u8>(value >> 24)};
  return stream->Write(bytes, 4) == 4;
}

}  // namespace

CZStream::CZStream(IStream* stream, bool write, u32 bufferSize, u32 growStep) {
  if (stream) Open(stream, write, bufferSize, growStep);
}

CZStream::~CZStream() { Close(); }

bool CZStream::Open(IStream* stream, bool write, u32 bufferSize, u32 growStep) {
  Close();
  m_iResult = kResultFlowing;
  m_uUncompressedSize = kUnknownLength;
  m_uCompressedSize = 0;
  m_iDataPosition = 0;
  m_uTotal = 0;
  if (!stream) return false;
  m_pStream = stream;
  m_bWriting = write;
  if (!write) return OpenInflate();
  if (bufferSize == 0) return OpenDeflate();
  m_Buffer.Reset(bufferSize, growStep != 0, growStep);
  if (m_Buffer.GetCapacity() != bufferSize) {
    m_pStream = nullptr;
    return false;
  }
  m_bBuffered = true;
  return true;
}

bool CZStream::AllocateState() {
  m_pWork = static_cast<u8*>(Alloc(kWorkSize));
  m_pZ = static_cast<z_stream*>(Alloc(sizeof(z_stream)));
  if (!m_pWork || !m_pZ) return false;
  std::memset(m_pZ, 0, sizeof(z_stream));
  m_pZ->zalloc = ZAlloc;
  m_pZ->zfree = ZFree;
  m_pCursor = m_pWork;
  m_uPending = 0;
  return true;
}

bool CZStream::Abandon(i32 result) {
  m_bZReady = false;  // zlib's own memory is already released, or was never taken
  ReleaseState();
  m_iResult = result;
  return false;
}

void CZStream::ReleaseState() {
  Free(m_pZ);
  Free(m_pWork);
  m_pZ = nullptr;
  m_pWork = nullptr;
  m_pCursor = nullptr;
  m_uPending = 0;
  m_pStream = nullptr;
}

bool CZStream::OpenDeflate() {
  // The size words are patched through a signed seek offset.
  const u32 position = m_pStream->Tell();
  if (position > kMaxTransfer - kHeaderSize) return Abandon(kTargetFailed);
  m_iDataPosition = static_cast<i32>(position);
  if (!AllocateState()) return Abandon(Z_MEM_ERROR);
  const int init = deflateInit(m_pZ, kLevel);
  if (init != Z_OK) return Abandon(init);
  for (int i = 0; i < 3; ++i) {
    if (m_pStream->Write(kMagic, 4) != 4) {
      m_iDataPosition = -1;
      deflateEnd(m_pZ);
      return Abandon(kTargetFailed);
    }
  }
  m_bZReady = true;
  m_pZ->next_out = m_pWork;
  m_pZ->avail_out = kWorkSize;
  return true;
}

bool CZStream::OpenInflate() {
  const u32 position = m_pStream->Tell();
  // A start the signed seek offset cannot reach is never rewound to.
  m_iDataPosition = position <= kMaxTransfer - kHeaderSize ? static_cast<i32>(position) : -1;
  if (!AllocateState()) return Abandon(Z_MEM_ERROR);
  if (FillWork(kHeaderSize) == 0) return Abandon(kResultEnded);
  if (m_uPending >= kHeaderSize && HasMagic(m_pCursor)) {
    m_uUncompressedSize = LoadU32(m_pCursor + 4);
    m_uCompressedSize = LoadU32(m_pCursor + 8);
    m_pCursor += kHeaderSize;
    m_uPending -= kHeaderSize;
    if (m_iDataPosition >= 0) m_iDataPosition += kHeaderSize;
    if (!IsClaimPlausible()) return Abandon(Z_DATA_ERROR);
  }
  const int init = inflateInit(m_pZ);
  if (init != Z_OK) return Abandon(init);
  m_bZReady = true;
  return true;
}

u32 CZStream::FillWork(u32 want) {
  // A source in memory is inflated where it lies, all of it in one call of
  // zlib's (4 KiB at a time cost a call per 4 KiB and zlib's copy of every
  // output byte into its window). The source moves past what it hands over,
  // as a read would.
  if (CStream* view = m_pStream->GetMemoryView()) {
    u32 left = 0;
    const u8* bytes = view->PeekDirect(left);
    if (bytes && left >= want) {
      view->SkipDirect(left);
      m_pCursor = const_cast<u8*>(bytes);
      m_uPending = left;
      return left;
    }
  }
  u32 have = 0;
  while (have < want) {
    const i32 got = m_pStream->Read(m_pWork + have, kWorkSize - have);
    if (got <= 0) break;
    have += static_cast<u32>(got);
  }
  m_pCursor = m_pWork;
  m_uPending = have;
  return have;
}

bool CZStream::IsClaimPlausible() const {
  // kUnknownLength is this stream's own "no claim".
  if (m_uUncompressedSize == kUnknownLength) return true;
  if (m_uUncompressedSize > m_uSizeLimit) return false;
  const u32 length = m_pStream->GetLength();
  if (length == kUnknownLength) return true;
  const u32 at = m_pStream->Tell();
  const u64 available = m_uPending + static_cast<u64>(length > at ? length - at : 0);
  return m_uUncompressedSize <= available * kMaxRatio;
}

bool CZStream::Close() {
  bool ok = true;
  if (m_bBuffered) {
    m_bBuffered = false;
    ok = OpenDeflate();
    const u32 length = m_Buffer.GetLength();
    if (ok && length > 0) ok = Write(m_Buffer.GetData(), length) == static_cast<i32>(length);
    m_Buffer.Reset(0, true, CMemoryStream::kDefaultGrowStep);
  }
  if (m_bZReady) {
    if (m_bWriting) {
      if (m_iResult == kResultFlowing) FinishDeflate();
      ok = ok && m_iResult == kResultEnded;
      if (m_iDataPosition >= 0 && !WriteSizes()) ok = false;
      deflateEnd(m_pZ);
    } else {
      inflateEnd(m_pZ);
    }
    m_bZReady = false;
  }
  ReleaseState();
  return ok;
}

i32 CZStream::Write(const void* data, u32 n) {
  if (m_bBuffered) return m_Buffer.Write(data, n);
  if (!m_bZReady || !m_bWriting || m_iResult < 0) return -1;
  if (m_iResult == kResultEnded) return 0;
  if (n == 0) return FinishDeflate() ? 0 : -1;
  // The size word must hold the total and must not read as "unknown".
  if (n > kMaxTransfer || static_cast<u64>(m_uTotal) + n >= kUnknownLength) return -1;
  if (!Deflate(data, n)) return -1;
  m_uTotal += n;
  m_uCompressedSize = static_cast<u32>(m_pZ->total_out);
  return static_cast<i32>(n);
}

bool CZStream::Deflate(const void* data, u32 n) {
  m_pZ->next_in = static_cast<Bytef*>(const_cast<void*>(data));
  m_pZ->avail_in = n;
  while (m_pZ->avail_in > 0) {
    const int ret = deflate(m_pZ, Z_NO_FLUSH);
    if (ret != Z_OK) {
      m_iResult = ret;
      return false;
    }
    if (m_pZ->avail_out == 0 && !FlushWork()) return false;
  }
  return true;
}

bool CZStream::FinishDeflate() {
  m_pZ->next_in = nullptr;
  m_pZ->avail_in = 0;
  for (;;) {
    const int ret = deflate(m_pZ, Z_FINISH);
    if (ret != Z_OK && ret != Z_STREAM_END) {
      m_iResult = ret;
      return false;
    }
    if (!FlushWork()) return false;
    if (ret == Z_STREAM_END) break;
  }
  m_iResult = kResultEnded;
  m_uCompressedSize = static_cast<u32>(m_pZ->total_out);
  return true;
}

bool CZStream::FlushWork() {
  const u32 used = kWorkSize - m_pZ->avail_out;
  if (used > 0 && !m_pStream->WriteAll(m_pWork, used)) {
    m_iResult = kTargetFailed;
    return false;
  }
  m_pZ->next_out = m_pWork;
  m_pZ->avail_out = kWorkSize;
  return true;
}

bool CZStream::WriteSizes() {
  // A failed seek must not put the words wherever the target stands.
  if (!m_pStream->Seek(m_iDataPosition + 4, kSeekStart)) return false;
  const bool total = WriteU32(m_pStream, m_uTotal);
  return WriteU32(m_pStream, m_uCompressedSize) && total;
}

u32 CZStream::ReadLimit() const { return m_uUncompressedSize != kUnknownLength ? m_uUncompressedSize : m_uSizeLimit; }

i32 CZStream::Read(void* buffer, u32 n) {
  if (m_bBuffered) return m_Buffer.Read(buffer, n);
  if (!m_bZReady || m_bWriting || m_iResult < 0) return -1;
  if (m_iResult == kResultFlowing && m_uTotal >= ReadLimit()) SettleAtLimit();
  if (m_iResult < 0) return -1;
  if (m_iResult == kResultEnded || n == 0) return 0;
  u32 want = ReadLimit() - m_uTotal;
  if (want > n) want = n;
  if (want > kMaxTransfer) want = kMaxTransfer;
  const u32 produced = Inflate(static_cast<u8*>(buffer), want);
  if (m_iResult == kResultFlowing && m_uTotal >= ReadLimit()) SettleAtLimit();
  if (m_iResult < 0 && produced == 0) return -1;
  return static_cast<i32>(produced);
}

u32 CZStream::Inflate(u8* buffer, u32 n) {
  m_pZ->next_out = buffer;
  m_pZ->avail_out = n;
  while (m_pZ->avail_out > 0) {
    // With no input left zlib gets nothing, which ends the data in an error:
    // the source stopped before the zlib stream did.
    if (m_uPending == 0) FillWork(1);
    m_pZ->next_in = m_pCursor;
    m_pZ->avail_in = m_uPending;
    const int ret = inflate(m_pZ, Z_SYNC_FLUSH);
    m_pCursor += m_uPending - m_pZ->avail_in;
    m_uPending = m_pZ->avail_in;
    if (ret != Z_OK) {
      // A preset dictionary is nothing this format uses.
      m_iResult = ret == Z_NEED_DICT ? Z_DATA_ERROR : ret;
      break;
    }
  }
  const u32 produced = n - m_pZ->avail_out;
  m_uTotal += produced;
  if (m_iResult == kResultEnded) {
    if (m_uUncompressedSize == kUnknownLength) {
      m_uUncompressedSize = m_uTotal;
    } else if (m_uTotal != m_uUncompressedSize) {
      m_iResult = Z_DATA_ERROR;  // fewer bytes than the header claimed
    }
  }
  return produced;
}

void CZStream::SettleAtLimit() {
  // At the claimed size (or the limit) the data must end: inflate once more
  // into a single byte to see whether it does.
  u8 probe;
  const u32 produced = Inflate(&probe, 1);
  if (produced > 0) {
    m_uTotal -= produced;
    m_iResult = Z_DATA_ERROR;
  }
}

u32 CZStream::GetLength() const {
  if (m_bBuffered) return m_Buffer.GetLength();
  if (!m_pStream) return 0;
  return m_uUncompressedSize;
}

u32 CZStream::Tell() const {
  if (m_bBuffered) return m_Buffer.Tell();
  if (!m_pStream) return 0;
  return m_uTotal;
}

bool CZStream::IsEOF() const { return m_iResult != kResultFlowing; }

bool CZStream::CanRead() const { return m_bBuffered || (m_pStream && !m_bWriting); }

bool CZStream::CanWrite() const { return m_bBuffered || (m_pStream && m_bWriting); }

bool CZStream::Advance(u32 n) { return m_bBuffered && m_Buffer.Advance(n); }

bool CZStream::Seek(i32 offset, u32 origin) {
  if (m_bBuffered) return m_Buffer.Seek(offset, origin);
  if (!m_bZReady || m_bWriting || m_iResult < 0) return false;
  i64 target;
  switch (origin) {
    case kSeekEnd:
      if (offset > 0) return false;
      if (m_uUncompressedSize == kUnknownLength || m_uUncompressedSize == 0) {
        target = kMaxTransfer;  // reads on to the end, wherever it is
      } else {
        target = static_cast<i64>(m_uUncompressedSize) + offset;
      }
      break;
    case kSeekCurrent:
      target = static_cast<i64>(m_uTotal) + offset;
      break;
    default:
      target = offset;
      break;
  }
  if (target < 0) return false;
  // A seek that moves nowhere changes nothing, the end state included.
  if (target == m_uTotal) return true;
  if (target < m_uTotal && !Rewind()) return false;
  m_iResult = kResultFlowing;
  u8 scratch[kSeekStep];
  while (m_uTotal < target) {
    const u32 step = target - m_uTotal < kSeekStep ? static_cast<u32>(target - m_uTotal) : kSeekStep;
    if (Read(scratch, step) != static_cast<i32>(step)) break;  // the data ended, or failed
  }
  return m_iResult >= 0;
}

bool CZStream::ReadToEnd() {
  if (!m_bZReady || m_bWriting) return false;
  u8 scratch[kSeekStep];
  while (m_iResult == kResultFlowing && Read(scratch, kSeekStep) > 0) {
  }
  return m_iResult == kResultEnded;
}

bool CZStream::Rewind() {
  if (m_iDataPosition < 0 || !m_pStream->Seek(m_iDataPosition, kSeekStart)) return false;
  if (m_pStream->Tell() != static_cast<u32>(m_iDataPosition)) {
    // The source moved somewhere else: nothing read from it now is the data.
    m_iResult = Z_STREAM_ERROR;
    return false;
  }
  inflateReset(m_pZ);
  m_pZ->avail_in = 0;
  m_pCursor = m_pWork;
  m_uPending = 0;
  m_uTotal = 0;
  return true;
}

}  // namespace vost
