// The small kinds: curves and their segment tables, the light's 73-byte
// record, markers, text and collision holders.

#include "MeshTestSupport.h"
#include "files/CollisionResource.h"
#include "scenegraph/SGCollision.h"
#include "scenegraph/SGCurve.h"
#include "scenegraph/SGLight.h"
#include "scenegraph/SGMeta.h"
#include "scenegraph/SGPolyShape.h"

namespace vost {
namespace {

using test::Bytes;
using test::CBytes;

class SGKindsTest : public test::SceneGraphTest {
 protected:
  // Wraps the body in a record and a file, reads it and returns the object as T. The result is
  // null both when the read fails and when the object is of another kind. The returned pointer
  // takes its reference before the temporary from Read is released at the end of the statement.
  template <typename T>
  TSmartPtr<T> ReadKind(const char* tag, const CBytes& body, u32 version = 0x10045) {
    CBytes file;
    file.Record(tag, body);
    return TSmartPtr<T>(KindCast<T>(Read(File(version, file)).Get()));
  }
};

CBytes CurveBody(const std::vector<Vec3>& points, u32 sections = 0) {
  CBytes b;
  b.Common("path", 0, 0x10045).U32(static_cast<u32>(points.size()));
  for (const Vec3& p : points) b.Vec(p.x, p.y, p.z);
  b.U32(sections);
  // Each section's last value is its index, so a test can tell the sections apart after reading.
  for (u32 i = 0; i < sections; ++i) b.U32(1).Vec(1, 2, 3).Real(0.5f).Real(static_cast<float>(i));
  return b;
}

TEST_F(SGKindsTest, CurvesCloseWithinTenUnits) {
  struct SCase {
    float gap;
    bool closed;
    u32 segments;
  };
  // The limit is exclusive: a gap of 9.9 between the last point and the first adds a third,
  // closing segment, while exactly 10 leaves the curve open with two.
  for (const SCase& c : {SCase{9.9f, true, 3}, SCase{10.0f, false, 2}}) {
    SCOPED_TRACE(c.gap);
    TSmartPtr<CSGCurve> curve = ReadKind<CSGCurve>("SGCU", CurveBody({{0, 0, 0}, {20, 0, 0}, {0, c.gap, 0}}));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->m_bClosed, c.closed);
    ASSERT_EQ(curve->m_aSegments.GetCount(), c.segments);
    // For the 9.9 gap this is 20 + 22.32 + 9.9, about 52.22. For 10 it is 20 + 22.36, about 42.36,
    // with no closing part.
    const float expectedLength = 20 + std::sqrt(400 + c.gap * c.gap) + (c.closed ? c.gap : 0);
    EXPECT_NEAR(curve->m_fLength, expectedLength, 1e-3f);
  }
}

TEST_F(SGKindsTest, ZeroLengthSegmentsHaveNoInverse) {
  TSmartPtr<CSGCurve> curve =
      ReadKind<CSGCurve>("SGCU", CurveBody({{0, 0, 0}, {30, 0, 0}, {30, 0, 0}, {30, 40, 0}}, 2));
  ASSERT_TRUE(curve);
  // The ends lie 50 apart, so the curve stays open and its four points give three segments.
  ASSERT_EQ(curve->m_aSegments.GetCount(), 3u);
  const SCurveSegment& zero = curve->m_aSegments[1];
  EXPECT_EQ(zero.m_fLength, 0.0f);
  // The inverse is 0 where a plain division would give infinity.
  EXPECT_EQ(zero.m_fInverse, 0.0f);
  // The two equal points add nothing, so the running length is 30 both before and after this
  // segment.
  EXPECT_FLOAT_EQ(zero.m_fCumulative, 30.0f);
  EXPECT_FLOAT_EQ(curve->m_aSegments[2].m_fInverse, 1.0f / 40);
  EXPECT_FLOAT_EQ(curve->m_fLength, 70.0f);
  ASSERT_EQ(curve->m_aSections.GetCount(), 2u);
  EXPECT_FLOAT_EQ(curve->m_aSections[1]->m_fSecondValue, 1.0f);

  // Written as read; a copy appends copies of the sections.
  EXPECT_EQ(Write(curve.Get()),
            File(0x10045, CBytes().Record("SGCU", CurveBody({{0, 0, 0}, {30, 0, 0}, {30, 0, 0}, {30, 40, 0}}, 2))));
  TSmartPtr<CSGCurve> copy(new CSGCurve());
  copy->CopyFrom(*curve, true);
  // The second copy shows what is replaced and what grows: points and length stay at 4 and 70,
  // while the sections go from 2 to 4.
  copy->CopyFrom(*curve, true);
  EXPECT_EQ(copy->m_aSections.GetCount(), 4u);
  EXPECT_EQ(copy->m_aPoints.GetCount(), 4u);
  EXPECT_FLOAT_EQ(copy->m_fLength, 70.0f);
}

TEST_F(SGKindsTest, CurveCountLimits) {
  // Identical points are enough here, since zero-length segments are allowed. 15000 is the highest
  // count accepted.
  std::vector<Vec3> many(15000, Vec3{0, 0, 0});
  EXPECT_TRUE(ReadKind<CSGCurve>("SGCU", CurveBody(many)));
  many.push_back({});
  EXPECT_FALSE(ReadKind<CSGCurve>("SGCU", CurveBody(many)));
  EXPECT_FALSE(ReadKind<CSGCurve>("SGCU", CurveBody({{0, 0, 0}}, 1001)));
  CBytes truncated = CurveBody({{0, 0, 0}, {1, 1, 1}});
  // The body ends in the 4-byte section count. Cutting 5 bytes removes that count and one byte of
  // the last point.
  EXPECT_FALSE(ReadKind<CSGCurve>("SGCU", CBytes().Append(Bytes(truncated.Get().begin(), truncated.Get().end() - 5))));
}

/// The spatial part with an identity matrix and no controller (an empty
/// record; the factory writes "#RES" for none).
CBytes Spatial(const char* name, u32 version = 0x10045, bool written = false) {
  CBytes b;
  b.Common(name, 0, version).Real(1).Vec(0, 0, 0).Vec(1, 1, 1).Identity();
  // Records from 0x10028 on carry one more byte here. The tests with older versions rely on its
  // absence, or what follows would be read one byte off.
  if (version >= 0x10028) b.U8(0);
  return written ? b.Tag("#RES").U32(0) : b.U32(0).U32(0);
}

TEST_F(SGKindsTest, LightRecordIsSeventyThreeBytes) {
  CBytes own;
  // Two words make 8 bytes, three colours of four floats 48, and the remaining float, byte, two
  // floats and word 17, which gives 73.
  own.U32(2).U32(0xABCD).Vec(1, 0.5f, 0.25f).Real(0.125f).Vec(1, 1, 0).Real(1).Vec(1, 0, 1).Real(0);
  own.Real(3).U8(7).Real(4).Real(250).U32(0x12345678);
  ASSERT_EQ(own.Size(), 73u);
  TSmartPtr<CSGLight> light = ReadKind<CSGLight>("SGLI", CBytes().Append(Spatial("lamp").Get()).Append(own.Get()));
  ASSERT_TRUE(light);
  EXPECT_EQ(light->m_uiType, 2u);
  EXPECT_EQ(light->m_uiSecondWord, 0xABCDu);
  EXPECT_EQ(light->m_FirstColour, (Color4{1, 0.5f, 0.25f, 0.125f}));
  EXPECT_EQ(light->m_ThirdColour, (Color4{1, 0, 1, 0}));
  // The stored 7 is reduced to 1, so the record is not written back byte for byte.
  EXPECT_EQ(light->m_bFlag, 1);
  EXPECT_FLOAT_EQ(light->m_fThirdReal, 250);
  EXPECT_EQ(light->m_uiLastWord, 0x12345678u);

  // Written back with the flag as 1; every shorter record fails.
  Bytes written = Write(light.Get());
  Bytes expected =
      File(0x10045, CBytes().Record("SGLI", CBytes().Append(Spatial("lamp", 0x10045, true).Get()).Append(own.Get())));
  // Two floats and a word, 12 bytes, follow the flag, so it is the 13th byte from the end of the
  // file.
  expected[expected.size() - 13] = 1;
  EXPECT_EQ(written, expected);
  // The cuts run 1, 9, 17 and so on up to 73. The last one leaves the light with its spatial part
  // and none of its own data.
  for (u32 cut = 1; cut <= 73; cut += 8) {
    const Bytes shorter(own.Get().begin(), own.Get().end() - cut);
    EXPECT_FALSE(ReadKind<CSGLight>("SGLI", CBytes().Append(Spatial("lamp").Get()).Append(shorter))) << cut;
  }

  const CSGLight defaults{};
  EXPECT_EQ(defaults.m_FirstColour, (Color4{1, 0, 0, 0}));
  EXPECT_FLOAT_EQ(defaults.m_fThirdReal, 100.0f);
}

TEST_F(SGKindsTest, MetaMarkersTakeOldPropertyBlocksAfterTheTransform) {
  // 0x10023: the block follows the spatial part (one int entry "hp" = 5).
  CBytes block;
  // One entry: the count, then the name, then the value as a typed record.
  block.U32(1).Str("hp").Record("SI32", CBytes().U32(5));
  CBytes old = Spatial("m", 0x10023);
  old.Append(block.Get());
  TSmartPtr<CSGMeta> meta = ReadKind<CSGMeta>("SGME", old, 0x10023);
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->GetInt("hp", 0), 5);

  // 0x10024: the block is in the common part; nothing follows.
  CBytes current;
  // The common part is written out by hand so that the block can stand between the flags and the
  // spatial fields. At 0x10024 the extra byte of 0x10028 is still absent.
  current.Str("m").U32(0).Append(block.Get()).Real(1).Vec(0, 0, 0).Vec(1, 1, 1).Identity().U32(0).U32(0);
  meta = ReadKind<CSGMeta>("SGME", current, 0x10024);
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->GetInt("hp", 0), 5);
  // Written at the current version: the block stays in the common part.
  const Bytes written = Write(meta.Get());
  TSmartPtr<CSGMeta> back(KindCast<CSGMeta>(Read(written).Get()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetInt("hp", 0), 5);
}

TEST_F(SGKindsTest, ReferenceMarkersAndTextSurviveTheirOwnData) {
  TSmartPtr<CSGMetaRef> ref = ReadKind<CSGMetaRef>("SGMR", CBytes().Append(Spatial("r").Get()).Str("door_a"));
  ASSERT_TRUE(ref);
  EXPECT_STREQ(ref->m_strRef.GetCStr(), "door_a");
  // A marker whose own string is missing still reads, with an empty string, whereas a light with
  // missing data is refused.
  TSmartPtr<CSGMetaRef> cut = ReadKind<CSGMetaRef>("SGMR", Spatial("r"));
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->m_strRef.IsEmpty());

  TSmartPtr<CSGText> text = ReadKind<CSGText>("TXT3", CBytes().Append(Spatial("t").Get()).Str("Hi").U32(9));
  ASSERT_TRUE(text);
  EXPECT_STREQ(text->m_strText.GetCStr(), "Hi");
  EXPECT_EQ(text->m_uiTextFlags, 9u);
  TSmartPtr<CSGObject> copy = text->Clone();
  // The cast is unchecked and relies on Clone returning an object of the same kind.
  EXPECT_EQ(static_cast<CSGText*>(copy.Get())->m_uiTextFlags, 9u);
  EXPECT_TRUE(ReadKind<CSGText>("TXT3", Spatial("t")));
}

TEST_F(SGKindsTest, CollisionHoldersKeepOnlyCollisionResources) {
  CBytes common;
  common.Common("walls", 0, 0x10045);
  TSmartPtr<CSGCollision> holder =
      ReadKind<CSGCollision>("SGCO", CBytes().Append(common.Get()).Record("CORE", CBytes()));
  ASSERT_TRUE(holder);
  ASSERT_TRUE(holder->m_spCollision);
  TSmartPtr<CSGObject> copy = holder->Clone();
  // The clone shares the collision resource with the original instead of copying it.
  EXPECT_EQ(static_cast<CSGCollision*>(copy.Get())->m_spCollision.Get(), holder->m_spCollision.Get());

  // A mesh in its place reads as an empty holder, written with an empty
  // record.
  CBytes mesh;
  mesh.Real(0).Vec(0, 0, 0).Vec(0, 0, 0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  holder = ReadKind<CSGCollision>("SGCO", CBytes().Append(common.Get()).Record("MESH", mesh));
  ASSERT_TRUE(holder);
  EXPECT_FALSE(holder->m_spCollision);
  // The empty holder writes a zero tag and a zero length. This differs from the spatial part,
  // which writes "#RES" when it has no controller.
  EXPECT_EQ(Write(holder.Get()), File(0x10045, CBytes().Record("SGCO", CBytes().Append(common.Get()).U32(0).U32(0))));
}

TEST_F(SGKindsTest, AWriteThatRunsOutOfRoomInAKindsOwnDataFails) {
  // A file whose last object lost its own data on the way must not be
  // reported written.
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetFov(60);
  TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
  TSmartPtr<CSGMetaRef> marker(new CSGMetaRef());
  marker->m_strRef = "door_a";
  TSmartPtr<CSGText> text(new CSGText());
  text->m_strText = "Hi";
  TSmartPtr<CSGCollision> holder(new CSGCollision());
  TSmartPtr<CPolyMesh> mesh(new CPolyMesh());
  // The casts give the list a single element type, as the pointers are to different classes.
  for (const CSerializable* object :
       {static_cast<const CSerializable*>(camera.Get()), static_cast<const CSerializable*>(shape.Get()),
        static_cast<const CSerializable*>(marker.Get()), static_cast<const CSerializable*>(text.Get()),
        static_cast<const CSerializable*>(holder.Get()), static_cast<const CSerializable*>(mesh.Get())}) {
    const size_t whole = Write(object).size();
    // Tries the twelve sizes just short of the full one, so the loss falls at the end of the
    // object. The subtraction cannot wrap: the file's tag and version and the record's tag and
    // length already take 16 bytes.
    for (size_t room = whole - 12; room < whole; ++room) {
      Bytes buffer(room);
      CStream stream(buffer.data(), static_cast<u32>(room), true);
      CChunkWriter writer;
      writer.SetRegistry(&m_pFactory->m_Registry);
      writer.Begin(&stream, CFactoryContext::kFileTag, CFactoryContext::kVersion);
      // The result must be false at each size, even when just one byte is lacking.
      EXPECT_FALSE(CObjectStream::WriteObject(&m_pFactory->m_Registry, object, writer))
          << object->GetRTTI()->m_pszName << " in " << room << " of " << whole << " bytes";
    }
  }
}

}  // namespace
}  // namespace vost
