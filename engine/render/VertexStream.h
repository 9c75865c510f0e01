#pragma once

// CVertexStream: the handle of one vertex buffer of the render device. It
// describes the vertices (format mask, count, stride, primitive kind, usage
// hints) and holds a counted reference to the buffer object the current
// device made for it; the vertex memory itself belongs to the device. Meshes,
// the 2D and 3D drawers and the particles own handles and fill them between
// Lock and Unlock.
//
// Vertex format mask: each attribute has a bit field, and a vertex holds the
// attributes present in this order, packed without gaps:
//
//   attribute       bits   values                                   bytes
//   0 position      0-3    0 three 16.16, 1 three floats,            12
//                          2 two 16.16, 3 two floats, 4-15 as 0      (8 for 2, 3)
//   1 normal        4-7    1 three 16.16, 2 three floats             12
//   2 colour        8-11   1 four unsigned bytes                     4
//   3..6 UV sets    12-19  two bits per set: 1 two 16.16, 2 floats   8 each
//   10              20     three floats                              12
//   11              21-22  1 or 2: four unsigned bytes               4
//   12              23     four unsigned bytes                       4
//
// Other values of a field mean the attribute is absent; the position is
// always there. Attribute numbers 7 to 9 name nothing. The fields' values
// have names (EVertexFormat, render/RenderTypes.h).
//
// Not copyable (the buffer would be released twice). Every operation goes to
// the global render device and does nothing (or fails) without one. Main
// thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "render/RenderBufferData.h"

namespace vost {

class CChunkReader;
class CChunkWriter;

class CVertexStream {
 public:
  /// The most vertices a stored stream may hold.
  static constexpr u32 kMaxStoredCount = 300000;

  CVertexStream() = default;
  CVertexStream(const CVertexStream&) = delete;
  CVertexStream& operator=(const CVertexStream&) = delete;
  /// Releases the buffer through the device.
  ~CVertexStream();

  /// Every field 0 and no buffer; the device is not asked.
  void Clear();

  /// Releases the current buffer, stores the description, computes the
  /// stride and lets the device create a buffer of count x stride bytes.
  /// False when there is no device or it could not make the buffer.
  bool Create(u32 format, u32 count, u16 primitive, u16 usage);
  /// Writable memory from vertex `first` on, for `count` vertices; null
  /// without a buffer or when the range passes the end (see the device).
  /// Pair every successful Lock with one Unlock.
  void* Lock(u32 first, u32 count);
  void Unlock();
  /// Releases the buffer; the description stays.
  void Release();

  /// Reads a stored stream: u32 format, u32 count, u16 primitive, u16 usage,
  /// then count x stride bytes. Fixed-point positions (value 0), normals and
  /// first UV sets are turned into floats on the way; of the stored usage
  /// only the static bit survives, after `clearUsage` is taken off, and
  /// `setUsage` is added. A count above kMaxStoredCount fails before
  /// anything changes; a short read fails and keeps what was created.
  bool Read(CChunkReader& reader, u16 setUsage, u16 clearUsage);
  /// Writes the record Read takes (usage reduced to its static bit).
  bool Write(CChunkWriter& writer);

  /// Bytes per vertex of a format.
  static u32 GetFormatStride(u32 format);
  /// Byte offset of an attribute in a vertex of this stream's format: the
  /// sizes of the attributes present before it. 0 for the position and for
  /// numbers 7 to 9 and above 12.
  u32 GetAttributeOffset(u32 attribute) const { return GetFormatAttributeOffset(m_uFormat, attribute); }
  static u32 GetFormatAttributeOffset(u32 format, u32 attribute);
  /// The component type (kGLFloat, kGLFixed or kGLUnsignedByte), 0 when the
  /// attribute is absent. Attributes 11 and 12 always answer unsigned bytes.
  u32 GetAttributeType(u32 attribute) const;
  /// Components of an attribute: 3 for 1 and 10, 4 for 2, 11 and 12, 2 for
  /// the UV sets, the position's count (2 or 3) for everything else.
  u32 GetAttributeComponents(u32 attribute) const;

  TSmartPtr<IRenderBufferData> m_spBuffer;
  u32 m_uFormat = 0;
  u16 m_uPrimitive = 0;
  u16 m_uUsage = 0;
  u32 m_uCount = 0;
  u32 m_uStride = 0;
};

}  // namespace vost
