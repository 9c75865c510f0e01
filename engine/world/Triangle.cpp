#include "world/Triangle.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"

#include <bit>

namespace vost {

VOST_DEFINE_RTTI(CTriangle, "CTriangle", IObject);
VOST_DEFINE_RTTI(CTriangleArray, "CTriangleArray", CSerializable);
VOST_DEFINE_CLASS_RECORD(CTriangleArray, "TRAR", nullptr);

namespace {

bool ReadFloat(CChunkReader& reader, float& value) {
  u32 word;
  if (!reader.ReadU32(word)) return false;
  value = std::bit_cast<float>(word);
  return true;
}

bool ReadFloatVec3(CChunkReader& reader, Vec3& v) {
  Vec3 read;
  if (!ReadFloat(reader, read.x) || !ReadFloat(reader, read.y) || !ReadFloat(reader, read.z)) return false;
  v = read;
  return true;
}

bool WriteFloatVec3(CChunkWriter& writer, const Vec3& v) {
  const float words[3] = {v.x, v.y, v.z};
  return writer.Write(words, sizeof words);
}

}  // namespace

// --- CTriangle ---------------------------------------------------------------

void CTriangle::ComputePlane() {
  m_vNormal = Normalise(Cross(m_vVertices[1] - m_vVertices[0], m_vVertices[2] - m_vVertices[0]));
  m_fOffset = -Dot(m_vNormal, m_vVertices[0]);
  ComputeEdgeNormals();
}

void CTriangle::ComputeEdgeNormals() {
  for (int j = 0; j < 3; ++j) {
    m_vEdgeNormals[j] = Normalise(Cross(m_vNormal, m_vVertices[j] - m_vVertices[(j + 1) % 3]));
  }
}

// --- CTriangleArray ----------------------------------------------------------

CTriangleArray::~CTriangleArray() { Clear(); }

bool CTriangleArray::SetSize(u32 count) {
  if (m_uCount == count && m_uStride == kTriangleStride) return true;
  return Allocate<CTriangle>(count, kTriangleStride);
}

void CTriangleArray::Clear() {
  if (m_pBlock) m_pfnFree(m_pBlock);
  m_pBlock = nullptr;
  m_uStride = 0;
  m_uCount = 0;
}

void CTriangleArray::Destroy() {
  Clear();
  delete this;
}

bool CTriangleArray::ReadTriangleExtra(CChunkReader&, CTriangle&) { return true; }

bool CTriangleArray::WriteTriangleExtra(CChunkWriter&, const CTriangle&) const { return true; }

bool CTriangleArray::Read(CChunkReader& reader) { return ReadTriangles(reader, reader.GetVersion(), false); }

bool CTriangleArray::Write(CChunkWriter& writer) const { return WriteTriangles(writer, false); }

bool CTriangleArray::ReadTriangles(CChunkReader& reader, u32 version, bool raw) {
  u32 count;
  u32 stride;
  if (!reader.ReadU32(count) || count < 1 || count > kMaxCount) return false;
  if (!reader.ReadU32(stride) || stride < kMinStride || stride > kMaxStride) return false;
  return ReadBodies(reader, count, version, raw);
}

bool CTriangleArray::ReadBodies(CChunkReader& reader, u32 count, u32 version, bool raw) {
  if (!SetSize(count)) return false;
  for (u32 i = 0; i < m_uCount; ++i) {
    if (!ReadBody(reader, (*this)[i], version, raw)) return false;
  }
  // Neighbours index this array: one outside it would send the contact code
  // of the collision world to a triangle that does not exist.
  for (u32 i = 0; i < m_uCount; ++i) {
    for (i32 neighbour : (*this)[i].m_iNeighbours) {
      if (neighbour < -1 || neighbour >= static_cast<i64>(m_uCount)) return false;
    }
  }
  return true;
}

bool CTriangleArray::ReadBody(CChunkReader& reader, CTriangle& triangle, u32 version, bool raw) {
  if (!reader.ReadU32(triangle.m_uFlags)) return false;
  // The gathered mark is a query's scratch; a stored one would hide the
  // triangle from every query.
  triangle.m_uFlags &= ~CTriangle::kGatheredBit;
  for (Vec3& v : triangle.m_vVertices) {
    if (!(raw ? ReadFloatVec3(reader, v) : reader.ReadVec3(v))) return false;
  }
  if (raw || version >= kNeighboursVersion) {
    for (i32& neighbour : triangle.m_iNeighbours) {
      u32 word;
      if (!reader.ReadU32(word)) return false;
      neighbour = static_cast<i32>(word);
    }
  } else {
    for (i32& neighbour : triangle.m_iNeighbours) neighbour = -1;
  }
  if (raw) {
    if (!ReadFloatVec3(reader, triangle.m_vNormal) || !ReadFloat(reader, triangle.m_fOffset)) return false;
  } else {
    Vec3 normal;
    float offset;
    if (!reader.ReadVec3(normal) || !reader.ReadReal(offset)) return false;
  }
  if (!reader.ReadU32(triangle.m_uValue) || !reader.ReadU32(triangle.m_uId)) return false;
  if (!ReadTriangleExtra(reader, triangle)) return false;
  if (raw) {
    triangle.ComputeEdgeNormals();
  } else {
    triangle.ComputePlane();
  }
  return true;
}

bool CTriangleArray::WriteTriangles(CChunkWriter& writer, bool raw) const {
  if (!writer.WriteU32(m_uCount) || !writer.WriteU32(m_uStride)) return false;
  for (u32 i = 0; i < m_uCount; ++i) {
    if (!WriteBody(writer, (*this)[i], raw)) return false;
  }
  return true;
}

bool CTriangleArray::WriteBody(CChunkWriter& writer, const CTriangle& triangle, bool raw) const {
  if (!writer.WriteU32(triangle.m_uFlags & ~CTriangle::kGatheredBit)) return false;
  for (const Vec3& v : triangle.m_vVertices) {
    if (!(raw ? WriteFloatVec3(writer, v) : writer.WriteVec3(v))) return false;
  }
  for (i32 neighbour : triangle.m_iNeighbours) {
    if (!writer.WriteU32(static_cast<u32>(neighbour))) return false;
  }
  if (raw) {
    if (!WriteFloatVec3(writer, triangle.m_vNormal) || !writer.Write(&triangle.m_fOffset, 4)) return false;
  } else {
    if (!writer.WriteVec3(triangle.m_vNormal) || !writer.WriteReal(triangle.m_fOffset)) return false;
  }
  return writer.WriteU32(triangle.m_uValue) && writer.WriteU32(triangle.m_uId) && WriteTriangleExtra(writer, triangle);
}

}  // namespace vost
