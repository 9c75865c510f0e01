#pragma once

// CTriangle and CTriangleArray: the triangles of the level's static collision.
//
// A triangle keeps its three vertices, its plane (unit normal n and offset
// d = -n.V0), the outward unit normals of its three edges in its plane
// (Ej = normalised n x (Vj - V(j+1)), edge j running from Vj to the next
// vertex), the triangle across each edge (-1 for an open edge) and three words
// the collision users give meaning to: a value that is only carried, a flags
// word whose bits 0 to 3 the collision world and the dynamics read and whose
// bit 31 marks a triangle while a query holds it, and an identifier that
// contacts report.
//
// A triangle array owns one block of triangles of its class's kind: the base
// makes plain CTriangles, a subclass (the game's) makes larger ones by
// overriding SetSize and stores their extra fields through ReadTriangleExtra
// and WriteTriangleExtra. The block is allocated by SetSize and freed by
// Clear and the destructor; triangles handed out stay valid until then.
//
// Stored form ("TRAR"): u32 count (1 to 100000), u32 stride (24 to 1024; the
// writer stores the class's record size, the reader ignores it), then one body
// per triangle: u32 flags, three vertices, three i32 neighbours (files from
// 0x10021 on), the plane (4 reals, recomputed from the vertices on reading),
// u32 value, u32 identifier, the class's extra. Reals are 16.16 fixed words;
// the raw form of the static collision writes the same body with IEEE floats
// and keeps the stored plane. One thread at a time.

#include "foundation/Object.h"
#include "foundation/Serializable.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CChunkReader;
class CChunkWriter;

class CTriangle : public IObject {
  VOST_DECLARE_RTTI()

 public:
  /// The mark a query sets while it holds the triangle; never stored set.
  static constexpr u32 kGatheredBit = 0x80000000u;

  /// Recomputes the plane from the vertices, then the edge normals.
  void ComputePlane();
  /// Recomputes the edge normals from the vertices and the stored plane
  /// normal.
  void ComputeEdgeNormals();

  Vec3 m_vVertices[3];
  Vec3 m_vEdgeNormals[3];
  i32 m_iNeighbours[3] = {-1, -1, -1};
  Vec3 m_vNormal;
  float m_fOffset = 0;
  u32 m_uValue = 0;
  u32 m_uFlags = 1;
  u32 m_uId = 0;
};

class CTriangleArray : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The record size stored for plain triangles.
  static constexpr u32 kTriangleStride = 120;
  static constexpr u32 kMaxCount = 100000;
  static constexpr u32 kMinStride = 24;
  static constexpr u32 kMaxStride = 1024;
  /// Files from this version on store the neighbours of every triangle.
  static constexpr u32 kNeighboursVersion = 0x10021;

  CTriangleArray() = default;
  CTriangleArray(const CTriangleArray&) = delete;
  CTriangleArray& operator=(const CTriangleArray&) = delete;
  ~CTriangleArray() override;

  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;

  /// Makes `count` new triangles (flags 1), dropping the old ones, unless the
  /// array already holds `count` of its class's kind. False when the block
  /// cannot be allocated; the array is then empty.
  virtual bool SetSize(u32 count);
  /// Frees the triangles; count and stride become 0.
  virtual void Clear();
  /// Clears and deletes the array, for its owner (the static collision).
  virtual void Destroy();
  /// The fields a subclass's triangles add, after the identifier. The base
  /// has none and answers true.
  virtual bool ReadTriangleExtra(CChunkReader& reader, CTriangle& triangle);
  virtual bool WriteTriangleExtra(CChunkWriter& writer, const CTriangle& triangle) const;

  /// Reads `count` and `stride` with their limits, sizes the array and reads
  /// the bodies: the object form (`raw` false, fields of file `version`) or
  /// the raw form.
  bool ReadTriangles(CChunkReader& reader, u32 version, bool raw);
  /// Sizes the array to `count` and reads that many bodies.
  bool ReadBodies(CChunkReader& reader, u32 count, u32 version, bool raw);
  /// Writes count, stride and the bodies in the newest form.
  bool WriteTriangles(CChunkWriter& writer, bool raw) const;
  /// CTriangle::ComputePlane, or ComputeEdgeNormals, of every triangle, with
  /// the same results bit for bit, several triangles at a time. A read does
  /// it once its bodies are in.
  void ComputePlanes();
  void ComputeEdgeNormals();

  u32 GetCount() const { return m_uCount; }
  /// The record size of the class's triangles, as stored (0 when empty).
  u32 GetStride() const { return m_uStride; }
  /// Triangle `i`; null when `i` is not below the count.
  CTriangle* GetTriangle(u32 i) { return i < m_uCount ? m_pfnAt(m_pBlock, i) : nullptr; }
  const CTriangle* GetTriangle(u32 i) const { return i < m_uCount ? m_pfnAt(m_pBlock, i) : nullptr; }
  /// Triangle `i`, which must be below the count.
  CTriangle& operator[](u32 i) { return *m_pfnAt(m_pBlock, i); }
  const CTriangle& operator[](u32 i) const { return *m_pfnAt(m_pBlock, i); }

 protected:
  /// Replaces the block by `count` new T (a CTriangle or a subclass) whose
  /// stored record size is `stride`. False when the allocation fails.
  template <typename T>
  bool Allocate(u32 count, u32 stride) {
    Clear();
    if (count == 0) return true;
    T* block = new (std::nothrow) T[count];
    if (!block) return false;
    m_pBlock = block;
    m_uCount = count;
    m_uStride = stride;
    m_pfnAt = [](void* b, u32 i) -> CTriangle* { return static_cast<T*>(b) + i; };
    m_pfnFree = [](void* b) { delete[] static_cast<T*>(b); };
    return true;
  }

 private:
  /// A body without its plane and edge normals, which ReadBodies computes
  /// for the whole array afterwards.
  bool ReadBody(CChunkReader& reader, CTriangle& triangle, u32 version, bool raw);
  void ComputeAll(bool plane);
  bool WriteBody(CChunkWriter& writer, const CTriangle& triangle, bool raw) const;

  void* m_pBlock = nullptr;
  u32 m_uStride = 0;
  u32 m_uCount = 0;
  CTriangle* (*m_pfnAt)(void* block, u32 i) = nullptr;
  void (*m_pfnFree)(void* block) = nullptr;
};

}  // namespace vost
