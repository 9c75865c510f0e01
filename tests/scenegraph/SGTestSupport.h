#pragma once

// Shared by the scene-graph tests: a resource factory that knows the scene
// graph's kinds, files written and read through it, a builder for stored
// bytes laid out by hand, and objects that record the calls they receive.

#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Fixed.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGHolders.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vost::test {

using Bytes = std::vector<unsigned char>;

/// Little-endian bytes put together field by field.
class CBytes {
 public:
  CBytes& U8(u8 v) {
    m_Bytes.push_back(v);
    return *this;
  }
  CBytes& U16(u16 v) { return U8(static_cast<u8>(v)).U8(static_cast<u8>(v >> 8)); }
  CBytes& U32(u32 v) { return U16(static_cast<u16>(v)).U16(static_cast<u16>(v >> 16)); }
  /// Four characters in reading order.
  CBytes& Tag(const char* tag) { return U8(tag[0]).U8(tag[1]).U8(tag[2]).U8(tag[3]); }
  CBytes& Real(float v) { return U32(static_cast<u32>(FloatToFixed(v))); }
  CBytes& Vec(float x, float y, float z) { return Real(x).Real(y).Real(z); }
  /// u16 count with the zero, the bytes, the zero.
  CBytes& Str(const char* text) {
    const size_t n = std::strlen(text);
    U16(static_cast<u16>(n + 1));
    for (size_t i = 0; i < n; ++i) U8(static_cast<u8>(text[i]));
    return U8(0);
  }
  CBytes& Append(const Bytes& bytes) {
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  /// A tagged object: tag, size, body.
  CBytes& Record(const char* tag, const CBytes& body) { return Tag(tag).U32(body.Size()).Append(body.m_Bytes); }
  /// The identity local matrix.
  CBytes& Identity() { return Vec(1, 0, 0).Vec(0, 1, 0).Vec(0, 0, 1).Vec(0, 0, 0); }
  /// The common part of a scene-graph object as a file of `version` holds it
  /// (no properties).
  CBytes& Common(const char* name, u32 flags, u32 version, u32 layerMask = 0) {
    Str(name).U32(flags);
    if (version > 0x10023) U32(0);
    if (version >= 0x10044) U32(layerMask);
    return *this;
  }

  u32 Size() const { return static_cast<u32>(m_Bytes.size()); }
  const Bytes& Get() const { return m_Bytes; }

 private:
  Bytes m_Bytes;
};

/// Makes a resource factory with the scene graph's holders for each test.
class SceneGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSceneGraphFactoryHolders();
    m_pFactory = new CFactoryContext();
  }
  void TearDown() override {
    delete m_pFactory;
    CFactoryHolders::Clear();
  }

  /// `object` written as a resource file whose header says `version`.
  Bytes Write(const CSerializable* object, u32 version = CFactoryContext::kVersion) {
    CMemoryStream stream(256);
    CChunkWriter writer;
    writer.SetRegistry(&m_pFactory->m_Registry);
    writer.Begin(&stream, CFactoryContext::kFileTag, version);
    EXPECT_TRUE(CObjectStream::WriteObject(&m_pFactory->m_Registry, object, writer));
    return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
  }

  /// The root object of a resource file; `failed` tells whether the reader
  /// was marked failed.
  TSmartPtr<CSerializable> Read(const Bytes& bytes, bool* failed = nullptr) {
    Bytes copy = bytes;
    CStream stream(copy.data(), static_cast<u32>(copy.size()), false);
    CChunkReader reader;
    reader.SetRegistry(&m_pFactory->m_Registry);
    reader.Begin(&stream, false);
    TSmartPtr<CSerializable> object(CObjectStream::ReadObject(&m_pFactory->m_Registry, reader));
    if (failed) *failed = reader.HasFailed();
    return object;
  }

  /// A file header followed by `body`.
  static Bytes File(u32 version, const CBytes& body) {
    CBytes file;
    file.U32(CFactoryContext::kFileTag).U32(version).Append(body.Get());
    return file.Get();
  }

  CFactoryContext* m_pFactory = nullptr;
};

/// A leaf that counts the calls it receives and keeps the last cull context.
class CRecordingObject : public CSGObject {
 public:
  void Animate(float) override { ++m_iAnimated; }
  void Cull(CSGCamera*, CSGCullContext* context) override {
    ++m_iCulled;
    m_pLastContext = context;
    if (context) m_LastContext = *context;
  }
  void Render() override { ++m_iRendered; }
  u32 UpdateTransformFrom(CSGCamera*, const CBoundVolume&, u32) override {
    ++m_iUpdated;
    return m_uUpdateResult;
  }

  int m_iAnimated = 0;
  int m_iCulled = 0;
  int m_iRendered = 0;
  int m_iUpdated = 0;
  u32 m_uUpdateResult = 0;
  CSGCullContext* m_pLastContext = nullptr;
  CSGCullContext m_LastContext;
};

/// A spatial leaf placed at `position` with a local sphere of `radius`.
inline TSmartPtr<CSGSpatial> MakeSpatial(const char* name, const Vec3& position, float radius = 0) {
  TSmartPtr<CSGSpatial> spatial(new CSGSpatial());
  spatial->SetNameFromCString(name);
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = position;
  spatial->m_Spatial.SetLocalTransform(transform);
  spatial->m_Spatial.m_Local.m_Sphere.m_fRadius = radius;
  return spatial;
}

}  // namespace vost::test
