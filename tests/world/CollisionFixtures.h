/*
 * Carries static collision data between the engine and an external Python tool so that each side
 * can check the other's work. JSON specs go to the tool through scratch files and come back as
 * bytes. The load helpers turn such bytes into a CStaticCollision and the save helpers turn one
 * back into bytes, either as a whole resource file or as raw collision data without the object
 * wrapper. Dump writes a loaded collision as text to compare with the tool's own reading, so line
 * order, labels and number format must agree on both sides.
 */
#pragma once

// Static collision files for the world tests: written by the independent
// Python writer (data/stco.py), read back by the engine, and dumped in the
// Python reader's line format for comparison.

#include "database/ObjectRegistry.h"
#include "database/ObjectStream.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "world/StaticCollision.h"

#include "../foundation/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vost::test {

using Bytes = std::vector<unsigned char>;

inline const std::string kStcoTool = std::string("/usr/bin/python3 ") + VOST_TEST_DATA_DIR + "/stco.py";

/// The resource factory's file identity with the two collision classes.
class CollisionRegistry : public CObjectRegistry {
 public:
  CollisionRegistry() : CObjectRegistry(0x1A2B3C4D, 0x10045, 0x10010) {
    Insert(&CStaticCollision::ms_ClassRecord);
    Insert(&CTriangleArray::ms_ClassRecord);
  }
};

inline Bytes ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector and no error, so a tool run that wrote
  // nothing reaches the caller as empty bytes.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The bytes the Python writer makes of the JSON `spec`.
inline Bytes WriteWithPython(const std::string& spec) {
  ScratchDir dir;
  const std::string specPath = (dir.GetPath() / "spec.json").string();
  // The temporary stream closes at the end of this statement, so the spec is on disk before the
  // tool opens it.
  std::ofstream(specPath) << spec;
  const std::string out = (dir.GetPath() / "out.bin").string();
  RunTool(kStcoTool + " write " + specPath + " " + out);
  return ReadFile(out);
}

/// The bytes the Python writer makes of each spec, in one run.
inline std::vector<Bytes> WriteManyWithPython(const std::vector<std::string>& specs) {
  ScratchDir dir;
  const std::string specPath = (dir.GetPath() / "specs.json").string();
  std::string list = "[";
  // Before the first spec the list holds just the bracket, so a length above 1 means a comma is
  // due: specs a and b give [a,b].
  for (const std::string& spec : specs) list += (list.size() > 1 ? "," : "") + spec;
  std::ofstream(specPath) << list << "]";
  const std::string out = (dir.GetPath() / "out.bin").string();
  RunTool(kStcoTool + " write " + specPath + " " + out);
  std::vector<Bytes> files;
  // The outputs are numbered from 0 in spec order, out.bin.0 being the first, which keeps result i
  // paired with spec i.
  for (size_t i = 0; i < specs.size(); ++i) files.push_back(ReadFile(out + "." + std::to_string(i)));
  return files;
}

/// What the Python reader finds in `bytes`.
inline std::string ReadWithPython(const Bytes& bytes, bool raw) {
  ScratchDir dir;
  const std::string path = dir.Write("in.bin", bytes);
  return RunTool(kStcoTool + " read " + path + (raw ? " --raw" : ""));
}

/// A collision read from a whole resource file; null when it is refused.
inline TSmartPtr<CStaticCollision> LoadCollision(const Bytes& file) {
  CollisionRegistry registry;
  CStream stream(const_cast<unsigned char*>(file.data()), static_cast<u32>(file.size()), false);
  CSerializable* object = CObjectStream::ReadRoot(&registry, &stream);
  // Holds the object whatever its class, so that one which is not a collision is released on
  // return while the cast below yields null.
  TSmartPtr<CSerializable> held(object);
  return TSmartPtr<CStaticCollision>(KindCast<CStaticCollision>(object));
}

inline Bytes SaveCollision(const CStaticCollision& collision) {
  CollisionRegistry registry;
  CMemoryStream stream;
  // A failed write marks the test as failed but does not stop it; the bytes written so far are
  // still returned.
  EXPECT_TRUE(CObjectStream::WriteRoot(&registry, &collision, &stream));
  return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

inline Bytes SaveRaw(const CStaticCollision& collision) {
  CMemoryStream stream;
  CChunkWriter writer;
  writer.Attach(&stream);
  EXPECT_TRUE(collision.WriteRaw(writer));
  return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

// The caller supplies the collision to fill, because raw data passes through no registry that
// could create the object.
inline bool LoadRaw(CStaticCollision& collision, const Bytes& bytes) {
  CStream stream(const_cast<unsigned char*>(bytes.data()), static_cast<u32>(bytes.size()), false);
  CChunkReader reader;
  reader.Begin(&stream, true);
  return collision.ReadRaw(reader);
}

inline std::string Numbers(std::initializer_list<double> values) {
  std::string text;
  char buffer[64];
  for (double v : values) {
    // Six significant digits survive %g, so 0.1234567 prints as 0.123457 and finer differences do
    // not show in a comparison.
    std::snprintf(buffer, sizeof buffer, "%s%g", text.empty() ? "" : " ", v + 0.0);  // -0 prints as 0
    text += buffer;
  }
  return text;
}

inline std::string Numbers(const Vec3& v) { return Numbers({v.x, v.y, v.z}); }

/// The collision in the Python reader's line format.
inline std::string Dump(CStaticCollision& c, bool grid, bool bounds) {
  std::string text;
  auto line = [&](const std::string& s) { text += s + "\n"; };
  if (grid) {
    line("bits " + Numbers({double(c.GetAxisBits(0)), double(c.GetAxisBits(1)), double(c.GetAxisBits(2))}));
    line("size " + Numbers(c.GetCellSize()));
    line("offset " + Numbers(c.GetOffset()));
  }
  line("buckets " + std::to_string(c.GetBucketCount()));
  for (u32 i = 0; i < c.GetCellCount(); ++i) {
    const SStaticCell& cell = *c.GetCell(i);
    line("cell " + std::to_string(cell.m_uKey) + " " + std::to_string(cell.m_uFirst) + " " +
         std::to_string(cell.m_uFirstCount) + " " + std::to_string(cell.m_uSecondCount));
  }
  const CTriangleArray& triangles = *c.GetTriangles();
  line("stride " + std::to_string(triangles.GetStride()));
  for (u32 i = 0; i < triangles.GetCount(); ++i) {
    const CTriangle& t = triangles[i];
    line("triangle " + std::to_string(i) + " flags " + std::to_string(t.m_uFlags) + " v " + Numbers(t.m_vVertices[0]) +
         " " + Numbers(t.m_vVertices[1]) + " " + Numbers(t.m_vVertices[2]) + " n " +
         Numbers({double(t.m_iNeighbours[0]), double(t.m_iNeighbours[1]), double(t.m_iNeighbours[2])}) + " plane " +
         Numbers(t.m_vNormal) + " " + Numbers({t.m_fOffset}) + " value " + std::to_string(t.m_uValue) + " id " +
         std::to_string(t.m_uId));
  }
  std::string indices;
  for (u32 i = 0; i < c.GetIndexCount(); ++i) indices += (i ? " " : "") + std::to_string(c.GetIndices()[i]);
  line("indices " + indices);
  if (bounds) line("bounds " + Numbers(c.GetBoundsMin()) + " " + Numbers(c.GetBoundsMax()));
  return text;
}

/// A floor of two triangles sharing an edge and a wall standing on the
/// floor's far edge, facing it.
inline const char* kFloorAndWall = R"("triangles": [
    [[0, 0, 0], [0, 0, 10], [10, 0, 0]],
    [[10, 0, 0], [0, 0, 10], [10, 0, 10]],
    [[10, 0, 0], [10, 0, 10], [10, 5, 0]]])";
// Entry i belongs to the edge from vertex i to the next one, and -1 means no neighbour. Triangle 0
// meets triangle 1 along its edge 1, from (0, 0, 10) to (10, 0, 0), which is edge 0 of triangle 1.
inline const char* kFloorAndWallNeighbours = R"("neighbours": [[-1, 1, -1], [0, -1, 2], [1, -1, -1]])";
// The offset is half the extent of each axis, which centres the grid on the origin: 2048 cells of
// 7 span 14336, half of it 7168, and 1024 cells of 7 span 7168, half of it 3584.
inline const char* kWorldGrid = R"("bits": [11, 11, 10], "size": [7, 7, 7], "offset": [7168, 7168, 3584])";

}  // namespace vost::test
