#pragma once

// CIndexStream: the handle of one index buffer of the render device; the
// index counterpart of CVertexStream (see there for ownership and threads).
// Its element type is an EDataType code (1 to 8; the engine's own callers use
// kDataUInt16) and its element size follows from it, 0 for any other code.
// Its two 16-bit fields lie in the other order than the vertex handle's.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "render/RenderBufferData.h"

namespace vost {

class CChunkReader;
class CChunkWriter;

class CIndexStream {
 public:
  /// Stored streams hold fewer indices than this.
  static constexpr u32 kStoredCountLimit = 524288;

  CIndexStream() = default;
  CIndexStream(const CIndexStream&) = delete;
  CIndexStream& operator=(const CIndexStream&) = delete;
  /// Zeroes the description and releases the buffer through the device.
  ~CIndexStream();

  /// Every field 0 and no buffer; the device is not asked.
  void Clear();

  /// Releases the current buffer, zeroes the description, stores the new one
  /// with the element size of `type` and lets the device create a buffer of
  /// count x size bytes. False when there is no device or no buffer.
  bool Create(u32 type, u32 count, u16 primitive, u16 usage);
  /// Writable memory from index `first` on, for `count` indices; null without
  /// a buffer or when the range passes the end.
  void* Lock(u32 first, u32 count);
  void Unlock();
  /// Releases the buffer and zeroes the description.
  void Release();

  /// Reads a stored stream: u32 type, u32 count, u16 primitive, u16 usage,
  /// then count x size bytes. The usage is (stored usage without
  /// `clearUsage`) | `setUsage`, every bit kept. A count of kStoredCountLimit
  /// or more fails before anything changes.
  bool Read(CChunkReader& reader, u16 setUsage, u16 clearUsage);
  bool Write(CChunkWriter& writer);

  TSmartPtr<IRenderBufferData> m_spBuffer;
  u32 m_uType = 0;
  u16 m_uUsage = 0;
  u16 m_uPrimitive = 0;
  u32 m_uCount = 0;
  u32 m_uStride = 0;

 private:
  void ZeroDescription();
};

}  // namespace vost
