#pragma once

// Shared by the mesh, material and poly-shape tests: a render device that
// records every draw with its whole record, a fixture that installs it next
// to a resource factory, textures with names, and stored records laid out
// by hand from the formats' tables.

#include "SGTestSupport.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/Texture.h"
#include "scenegraph/LinearCullMesh.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/RenderMaterialArray.h"

#include <memory>
#include <string>
#include <vector>

namespace vost::test {

/// One draw as the back end received it.
struct SDrawRecord {
  CRenderCall m_Call;
  u32 m_uFirst = 0;
  u32 m_uCount = 0;
  u32 m_uPrimitive = 0;
};

/// Records draws and the model-matrix calls around them, in order.
class CMeshRecordingDevice : public CRenderDevice {
 public:
  void DrawEntry(const CRenderCall& record, u32 first, u32 count, u32 primitive) override {
    m_aDraws.push_back({record, first, count, primitive});
    m_aEvents.push_back("draw");
  }
  void SetWorld(const Matrix43* world) override {
    m_pWorld = world;
    m_aEvents.push_back("world");
  }
  void SetWorldIdentity() override {
    m_pWorld = nullptr;
    m_aEvents.push_back("identity");
  }
  void SetPassMask(u16 mask) { m_uPassMask = mask; }

  std::vector<SDrawRecord> m_aDraws;
  std::vector<std::string> m_aEvents;
  const Matrix43* m_pWorld = nullptr;
};

/// A texture that carries a file name (as one read from a file would).
class CNamedTexture : public CTexture {
 public:
  explicit CNamedTexture(const char* name, u32 flags = 0) {
    m_sFileName.AssignCStr(name);
    m_Size.m_uFlags = flags;
  }
};

inline void RegisterTextureClass(CObjectRegistry& registry) { registry.Insert(&CTexture::ms_ClassRecord); }

/// The scene-graph factory with textures, and the recording device.
class MeshTest : public SceneGraphTest {
 protected:
  void SetUp() override {
    m_spDevice = std::make_unique<CMeshRecordingDevice>();
    CRenderDevice::Set(m_spDevice.get());
    CFactoryHolders::SetTextureClassRegistrar(&RegisterTextureClass);
    SceneGraphTest::SetUp();
  }
  void TearDown() override {
    SceneGraphTest::TearDown();
    m_spDevice.reset();
  }

  CMeshRecordingDevice& Device() { return *m_spDevice; }

  /// `object`'s stored form written by a writer at `version` (no header).
  Bytes Body(const CSerializable& object, u32 version = CFactoryContext::kVersion) {
    CMemoryStream stream(256);
    CChunkWriter writer;
    writer.SetRegistry(&m_pFactory->m_Registry);
    writer.Begin(&stream, CFactoryContext::kFileTag, version);
    EXPECT_TRUE(object.Write(writer));
    return Bytes(stream.GetData() + 8, stream.GetData() + stream.GetLength());
  }

 private:
  std::unique_ptr<CMeshRecordingDevice> m_spDevice;
};

// --- Stored records laid out from the tables ------------------------------------

/// A vertex stream record of `count` float positions (format 1) with the
/// given coordinates.
inline CBytes FloatPositions(const std::vector<Vec3>& points, u16 usage = 0) {
  CBytes b;
  b.U32(0x1).U32(static_cast<u32>(points.size())).U16(kPrimitiveTriangles).U16(usage);
  for (const Vec3& p : points) {
    float xyz[3] = {p.x, p.y, p.z};
    for (float f : xyz) {
      u32 word;
      std::memcpy(&word, &f, 4);
      b.U32(word);
    }
  }
  return b;
}

/// An index stream record of u16 indices.
inline CBytes Indices16(const std::vector<u16>& indices) {
  CBytes b;
  b.U32(kDataUInt16).U32(static_cast<u32>(indices.size())).U16(kPrimitiveTriangles).U16(0);
  for (u16 i : indices) b.U16(i);
  return b;
}

/// The fields of one current material entry ("RMAR").
struct SEntryBytes {
  u16 contextTexture = 3;
  u16 flags = 0;
  u32 color = 0x80402010;
  u32 values[3] = {11, 12, 13};
  float value0 = 1.5f;
  u32 shader = 0;
  u32 blend = 4;
  u32 colorMode = 1;
  float reals[5] = {0.25f, 0.5f, 0.75f, 1.25f, 2.5f};
  std::vector<u32> params = {7, 8};
  u32 options = 2;
  u32 first = 21;
  u32 second = 22;
};

/// A current entry as a stream of `version` holds it, with a null texture,
/// an empty property block and no extra textures.
inline CBytes CurrentEntry(u32 version, const SEntryBytes& e = SEntryBytes()) {
  CBytes b;
  b.U32(0).U32(0);  // the primary texture: none
  b.U16(e.contextTexture).U16(e.flags).U32(e.color).U32(e.values[0]).U32(e.values[1]).U32(e.values[2]);
  b.Real(e.value0).U32(e.shader).U32(e.blend).U32(e.colorMode);
  if (version > 0x1002F) b.Real(e.reals[0]);
  for (int i = 1; i < 5; ++i) b.Real(e.reals[i]);
  if (version > 0x10037) b.U32(0);  // no properties
  if (version >= 0x10045) {
    b.U32(e.options).U32(e.first).U32(e.second).U32(static_cast<u32>(e.params.size()));
    for (u32 v : e.params) b.U32(v);
  }
  return b;
}

/// An "RMAR" body of one entry.
inline CBytes MaterialArray(u32 version, const SEntryBytes& e = SEntryBytes()) {
  CBytes b;
  b.U32(1).U32(200).Append(CurrentEntry(version, e).Get());
  return b;
}

/// A legacy entry with a null texture.
inline CBytes LegacyEntry(u32 version, u16 flags, u16 passMask = 0) {
  CBytes b;
  b.U32(0).U32(0).U16(1).U16(flags).U32(0xFF0000FF).U32(1).U32(2).U32(3).U32(0).U32(0);
  b.Real(0.5f).Real(0.25f);
  if (version >= 0x10013) b.Real(0.125f).Real(0.0625f);
  b.U32(2);
  if (version >= 0x10018) b.U16(passMask);
  return b;
}

}  // namespace vost::test
