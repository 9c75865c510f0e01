// Fuzz target: the compressed stream reading data it did not write.
//
// Input: one mode byte, then the bytes the stream reads (header or bare zlib
// data). The mode picks the read piece size and whether the stream is read as
// the loaders do (in one piece through CMemoryStream::ReadFrom) or in pieces,
// then rewound and read again, and whether a small size limit applies. Beyond not crashing, it checks that:
// - whatever the stream hands out is exactly what zlib inflates the same bytes
//   to, and a stream that ends cleanly ended where zlib's data ended;
// - a rewound stream gives the same bytes again;
// - the stream never allocates memory it does not give back.

#include "common/FuzzCheck.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/ZStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace vost;
using vost::fuzz::Check;

namespace {

constexpr u32 kPieces[4] = {1, 13, 512, CZStream::kWorkSize + 7};
// Small pieces are slow over megabytes of output; past this, stop reading.
constexpr u32 kPieceReadLimit = 1u << 16;
constexpr u32 kSmallLimit = 3000;

u32 LoadU32(const u8* bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<u32>(bytes[3]) << 24; }

bool HasHeader(const u8* data, u32 size) {
  return size >= CZStream::kHeaderSize && data[0] == 'Q' && (data[1] == 'v' || data[1] == 'L') && data[2] == 'Z' &&
         data[3] == 'P';
}

/// zlib's own reading of the stream's body: everything it inflates to, up to
/// `limit` bytes, and whether the zlib data ended.
struct SReference {
  std::vector<u8> bytes;
  bool ended = false;
};

SReference Inflate(const u8* data, u32 size, u32 limit) {
  SReference out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) std::abort();
  z.next_in = const_cast<u8*>(data);
  z.avail_in = size;
  u8 chunk[4096];
  for (;;) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    const int ret = inflate(&z, Z_SYNC_FLUSH);
    out.bytes.insert(out.bytes.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    if (ret == Z_STREAM_END) out.ended = true;
    if (ret != Z_OK || out.bytes.size() > limit) break;
  }
  inflateEnd(&z);
  return out;
}

/// Reads the stream to its end (or the piece limit) in `piece`-byte reads.
std::vector<u8> ReadPieces(CZStream& stream, u32 piece, bool& failed) {
  std::vector<u8> out;
  std::vector<u8> buffer(piece);
  failed = false;
  while (piece > 64 || out.size() < kPieceReadLimit) {
    const i32 got = stream.Read(buffer.data(), piece);
    if (got < 0) failed = true;
    if (got <= 0) break;
    Check(static_cast<u32>(got) <= piece);
    out.insert(out.end(), buffer.begin(), buffer.begin() + got);
  }
  return out;
}

void CheckAgainstZlib(const u8* body, u32 bodySize, const std::vector<u8>& got, bool cleanEnd, u32 claim) {
  const SReference reference = Inflate(body, bodySize, static_cast<u32>(got.size()) + 1);
  // The stream may stop early (a claim, a failure); what it gave is a prefix.
  Check(got.size() <= reference.bytes.size());
  Check(std::equal(got.begin(), got.end(), reference.bytes.begin()));
  if (cleanEnd) {
    Check(reference.ended && reference.bytes.size() == got.size());
    Check(claim == IStream::kUnknownLength || claim == got.size());
  }
}

void RunOnce(const u8* data, u32 size, u8 mode) {
  CStream source(const_cast<u8*>(data), size, false);
  CZStream stream(nullptr, false, 0, 0);
  // Bit 7: a size limit below what most of the data inflates to.
  if (mode & 0x80) stream.SetSizeLimit(kSmallLimit);
  if (!stream.Open(&source, false, 0, 0)) return;
  if (mode & 0x80) Check(stream.GetLength() == IStream::kUnknownLength || stream.GetLength() <= kSmallLimit);
  const bool header = HasHeader(data, size);
  const u8* body = header ? data + CZStream::kHeaderSize : data;
  const u32 bodySize = header ? size - CZStream::kHeaderSize : size;
  const u32 claim = header ? LoadU32(data + 4) : IStream::kUnknownLength;

  if ((mode & 4) == 0) {
    // The loaders' way: the whole data at once, sized by the claim.
    CMemoryStream whole;
    const bool read = whole.ReadFrom(&stream);
    const std::vector<u8> got(whole.GetData(), whole.GetData() + whole.GetLength());
    CheckAgainstZlib(body, bodySize, got, read && stream.GetResult() == CZStream::kResultEnded, claim);
    return;
  }

  bool failed = false;
  const u32 piece = kPieces[mode & 3];
  const std::vector<u8> first = ReadPieces(stream, piece, failed);
  Check(first.size() <= stream.GetSizeLimit());
  const bool ended = !failed && stream.GetResult() == CZStream::kResultEnded;
  CheckAgainstZlib(body, bodySize, first, ended, claim);
  if (failed) {
    Check(stream.Read(nullptr, 0) == -1 && !stream.Seek(0, IStream::kSeekStart));
    return;
  }
  // Backwards: the data again from its start, read in another piece size.
  if (!stream.Seek(0, IStream::kSeekStart)) return;
  Check(stream.Tell() == 0);
  const std::vector<u8> again = ReadPieces(stream, kPieces[(mode >> 4) & 3], failed);
  const size_t common = first.size() < again.size() ? first.size() : again.size();
  Check(std::equal(first.begin(), first.begin() + common, again.begin()));
  if (ended && !failed) Check(again.size() == first.size());
  // Forward and end-relative seeks over what is known.
  if (mode & 8) {
    stream.Seek(static_cast<i32>(first.size() / 2), IStream::kSeekStart);
    stream.Seek(-static_cast<i32>(mode >> 6), IStream::kSeekEnd);
    stream.Seek(static_cast<i32>(mode), IStream::kSeekCurrent);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const i64 blocks = GetLiveBlockCount();
  RunOnce(data + 1, static_cast<u32>(size - 1), data[0]);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
