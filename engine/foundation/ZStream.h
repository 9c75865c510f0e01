#pragma once

// CZStream: a byte stream that deflates what is written to it into another
// stream (the target), or inflates another stream (the source) while it is
// read. It is the engine's one compressed format. On the target it writes
//   offset 0: "QvZP"; 4: u32 uncompressed size; 8: u32 compressed size;
//   12: a zlib stream (RFC 1950) made at level 1,
// little-endian, wherever the target's position stood when writing began.
// Reading also takes "QLZP" in place of "QvZP", and data without either magic
// as a bare zlib stream from its first byte.
//
// Writing goes to the target as it is compressed (buffer size 0) or, with a
// buffer size, is collected in an embedded memory stream and compressed in one
// pass by Close. Close then patches the header's size words, which leaves the
// target just after the header, not at its end.
//
// The header's uncompressed size is a claim: a claim above 1032 times the
// compressed bytes the source still holds (deflate's best ratio) or above the
// size limit is refused at opening, and data that inflates to more or fewer
// bytes than claimed fails. Data without a claim may inflate up to the limit.
// GetLength reports the claim, kUnknownLength while there is none.
//
// Reading seeks forward by inflating and backwards by inflating again from the
// start of the data, which needs a source that seeks.
//
// Allocates the zlib state (through vost::Alloc) and one 4096-byte work buffer
// while open (a source with a memory view is inflated where it lies), and the embedded buffer in buffered mode. The
// source or target is not owned and must outlive the stream until Close. One thread at a time.

#include "foundation/IStream.h"
#include "foundation/MemoryStream.h"
#include "foundation/Types.h"

struct z_stream_s;

namespace vost {

class CZStream : public IStream {
 public:
  static constexpr u32 kWorkSize = 4096;
  static constexpr u32 kHeaderSize = 12;
  static constexpr u32 kDefaultSizeLimit = 256u << 20;
  /// No deflate stream inflates to more than this many bytes per input byte.
  static constexpr u32 kMaxRatio = 1032;

  /// Last results besides zlib's own: flowing, and the end of the data.
  static constexpr i32 kResultFlowing = 0;
  static constexpr i32 kResultEnded = 1;

  /// With a null stream nothing opens (see Open).
  CZStream(IStream* stream, bool write, u32 bufferSize, u32 growStep);
  ~CZStream() override;

  /// Closes what was open, then opens for reading, for direct writing
  /// (bufferSize 0) or for buffered writing into a buffer of bufferSize bytes
  /// that grows by growStep (not at all for 0). Reading and direct writing
  /// take in the header at once. False for a null stream, when the source
  /// holds nothing, when its size claim is refused, when the placeholder
  /// header cannot be written, and when memory runs out.
  bool Open(IStream* stream, bool write, u32 bufferSize, u32 growStep);
  /// Finishes and forgets the stream; a written stream gets its size words.
  /// False when any of the written data or header could not be put on the
  /// target, or the compression failed. Closing again does nothing.
  bool Close();

  /// Bytes taken (n), or -1. A write of 0 bytes finishes the zlib stream;
  /// later writes take nothing (0).
  i32 Write(const void* data, u32 n) override;
  /// Bytes produced, or -1 once failed. After a failure that produced bytes
  /// those are returned and the next call gives -1; 0 at the end.
  i32 Read(void* buffer, u32 n) override;
  /// The uncompressed size: claimed by the header, or known once the end was
  /// read; kUnknownLength before that and while writing directly. 0 when not
  /// open; the buffer's length in buffered mode.
  u32 GetLength() const override;
  bool CanRead() const override;
  bool CanWrite() const override;
  /// True once the data ended or failed.
  bool IsEOF() const override;
  /// Buffered mode only.
  bool Advance(u32 n) override;
  /// A reading stream that has not failed seeks in the uncompressed data;
  /// kSeekEnd takes offsets of 0 or below and, without a known size, reads
  /// on to the end. True when the data ends before the target.
  bool Seek(i32 offset, u32 origin) override;
  u32 Tell() const override;
  /// Reads on to the end of the data, dropping what comes; true only when
  /// the zlib stream ended there with its checksum and the header's size
  /// claim met. A reader that stops where its own format ends learns so
  /// whether the data it took was whole.
  bool ReadToEnd();

  /// Most bytes a reading stream accepts, claimed or not; set before Open.
  void SetSizeLimit(u32 limit) { m_uSizeLimit = limit; }
  u32 GetSizeLimit() const { return m_uSizeLimit; }
  /// kResultFlowing, kResultEnded, or a negative zlib error.
  i32 GetResult() const { return m_iResult; }
  bool IsBuffered() const { return m_bBuffered; }
  /// The buffered write's collection buffer.
  const CMemoryStream& GetBuffer() const { return m_Buffer; }

 private:
  bool AllocateState();
  /// Frees everything, forgets the stream and leaves `result`; false.
  bool Abandon(i32 result);
  void ReleaseState();
  bool OpenDeflate();
  bool OpenInflate();
  /// Refills the work buffer from the source until at least `want` bytes are
  /// there or the source stops; returns the count.
  u32 FillWork(u32 want);
  bool IsClaimPlausible() const;
  /// Hands all of the data to deflate, writing out full work buffers.
  bool Deflate(const void* data, u32 n);
  /// Runs deflate to the end of the zlib stream and writes out the rest.
  bool FinishDeflate();
  bool FlushWork();
  bool WriteSizes();
  /// The claimed size, or the size limit without a claim.
  u32 ReadLimit() const;
  /// Inflates into `buffer` until `n` bytes came or inflate stops; sets the
  /// result and returns the count produced.
  u32 Inflate(u8* buffer, u32 n);
  /// At the read limit the data must end; fails the stream when it does not.
  void SettleAtLimit();
  bool Rewind();

  bool m_bWriting = false;
  bool m_bBuffered = false;
  bool m_bZReady = false;  // the zlib state is initialised
  IStream* m_pStream = nullptr;
  z_stream_s* m_pZ = nullptr;
  u8* m_pWork = nullptr;
  u8* m_pCursor = nullptr;
  i32 m_iResult = kResultFlowing;
  u32 m_uUncompressedSize = kUnknownLength;
  u32 m_uCompressedSize = 0;
  u32 m_uPending = 0;
  i32 m_iDataPosition = 0;
  u32 m_uTotal = 0;
  u32 m_uSizeLimit = kDefaultSizeLimit;
  CMemoryStream m_Buffer;
};

}  // namespace vost
