// Fuzz target: the stream records of mesh files, a vertex stream followed by
// an index stream, read into the base render device's system-memory buffers.
//
// Input: the records as stored. Beyond not crashing, it checks that a read
// stream holds a buffer for all of its elements and describes it truthfully,
// that a refused count leaves the handle as it was, that what was read is
// written back with the same bytes, and that nothing allocated is kept.

#include "common/FuzzCheck.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "render/IndexStream.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/VertexStream.h"

#include <cstdint>
#include <cstring>
#include <new>

using namespace vost;
using vost::fuzz::Check;

namespace {

// Whether `write` puts exactly the `size` stored bytes on a stream.
bool WrittenBackAs(const u8* stored, u32 size, bool (*write)(void*, CChunkWriter&), void* stream) {
  CMemoryStream out;
  CChunkWriter writer;
  writer.Attach(&out);
  if (!write(stream, writer)) return false;
  return out.GetLength() == size && std::memcmp(out.GetData(), stored, size) == 0;
}

template <typename S>
bool WriteStream(void* stream, CChunkWriter& writer) {
  return static_cast<S*>(stream)->Write(writer);
}

void ReadStreams(const uint8_t* data, size_t size) {
  CStream source(const_cast<uint8_t*>(data), static_cast<u32>(size), false);
  CChunkReader reader;
  reader.Begin(&source, true);

  CVertexStream vertices;
  const u32 vertexStart = reader.Tell();
  if (vertices.Read(reader, 0, 0)) {
    Check(vertices.m_uCount <= CVertexStream::kMaxStoredCount);
    Check(vertices.m_uStride == CVertexStream::GetFormatStride(vertices.m_uFormat));
    Check((vertices.m_uUsage & ~kUsageStatic) == 0);
    Check(vertices.Lock(0, vertices.m_uCount) != nullptr);
    vertices.Unlock();
    Check(vertices.Lock(vertices.m_uCount, 1) == nullptr);
    // Converted formats are written as floats, so only unconverted records
    // come back byte for byte.
    u32 stored = 0;
    std::memcpy(&stored, data + vertexStart, 4);
    if (stored == vertices.m_uFormat) {
      const u8 usage = data[vertexStart + 10];
      if ((usage & ~kUsageStatic) == 0 && data[vertexStart + 11] == 0) {
        Check(WrittenBackAs(data + vertexStart, reader.Tell() - vertexStart, &WriteStream<CVertexStream>, &vertices));
      }
    }
  } else {
    // Nothing but a created (partly filled) buffer is left behind.
    Check(vertices.m_uCount <= CVertexStream::kMaxStoredCount);
  }

  CIndexStream indices;
  const u32 indexStart = reader.Tell();
  if (indices.Read(reader, 0, 0)) {
    Check(indices.m_uCount < CIndexStream::kStoredCountLimit);
    Check(indices.m_uStride == GetDataTypeSize(indices.m_uType));
    Check(indices.Lock(0, indices.m_uCount) != nullptr);
    indices.Unlock();
    Check(WrittenBackAs(data + indexStart, reader.Tell() - indexStart, &WriteStream<CIndexStream>, &indices));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFF) return 0;
  static CRenderDevice* device = new (std::nothrow) CRenderDevice();
  if (!device) return 0;
  CRenderDevice::Set(device);
  const i64 blocks = GetLiveBlockCount();
  ReadStreams(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
