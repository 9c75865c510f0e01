// Meshes read from bytes laid out by hand at each version that changed the
// format, their limits, their newest written form, and what one draw of a
// mesh hands the render device.

#include "MeshTestSupport.h"
#include "render/ShaderManager.h"
#include "scenegraph/SGCullContext.h"

namespace vost {
namespace {

using test::Bytes;
using test::CBytes;

// One part as the tests state it, in the order the words are stored. The fields are u32 for each
// version; MeshBody decides how wide they are written and which of them are left out.
struct SPart {
  u32 primitive, material, count, first, vertexStream, indexStream, low, high;
};

// The first vertex stream has four points, so the indices 0 1 2, 2 1 3 make two triangles sharing
// the edge 1-2.
const std::vector<Vec3> kQuad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

/// A "MESH" body of a file of `version`, from the format table: two vertex
/// streams and one index stream where counts are stored (else one each),
/// the given materials bytes, the parts, and `bones` from 0x10045.
CBytes MeshBody(u32 version, const CBytes& materials, const std::vector<SPart>& parts, const CBytes& bones = CBytes()) {
  CBytes b;
  b.Real(2.0f).Vec(1, 2, 3).Vec(4, 5, 6);
  // Without stored counts a file has one stream of each kind, so its parts carry no stream numbers
  // either. The same flag therefore governs the second vertex stream and two words of each part
  // below.
  const bool counts = version >= 0x10023;
  if (counts) b.U32(2).U32(1);
  b.Append(test::FloatPositions(kQuad).Get());
  // One point instead of four, so that the two vertex streams can be told apart.
  if (counts) b.Append(test::FloatPositions({{5, 5, 5}}).Get());
  b.Append(test::Indices16({0, 1, 2, 2, 1, 3}).Get());
  b.Append(materials.Get());
  b.U32(static_cast<u32>(parts.size()));
  const bool wide = version >= 0x10043;
  // Writes one part word at the width of this version. Narrow words keep their low 16 bits, so
  // 0x12345 is stored as 0x2345.
  auto word = [&](u32 v) {
    if (wide) {
      b.U32(v);
    } else {
      b.U16(static_cast<u16>(v));
    }
  };
  for (const SPart& p : parts) {
    word(p.primitive);
    word(p.material);
    word(p.count);
    word(p.first);
    if (counts) {
      word(p.vertexStream);
      word(p.indexStream);
    }
    // The vertex range follows the stream numbers, so older parts end sooner: four words before
    // 0x10023, six up to 0x10024, eight from 0x10025.
    if (version >= 0x10025) {
      word(p.low);
      word(p.high);
    }
  }
  // `bones` must bring its own count. The default is no bytes at all, so a caller at 0x10045
  // passes at least a zero u32.
  if (version >= 0x10045) b.Append(bones.Get());
  return b;
}

/// The materials a mesh of `version` holds: the inline legacy body before
/// 0x10029, a tagged "RMAR" record after.
CBytes Materials(u32 version) {
  CBytes b;
  if (version < 0x10029) {
    // The legacy body has two counted lists, here of one entry each. The second decides what the
    // array ends up with, as the test with a zero second count shows.
    b.U32(1).U32(232).Append(test::LegacyEntry(version, 0).Get()).U32(1).Append(test::LegacyEntry(version, 0).Get());
  } else {
    b.Record("RMAR", test::MaterialArray(version));
  }
  return b;
}

class PolyMeshTest : public test::MeshTest {
 protected:
  // Wraps `body` in a record with `tag` and a file header of `version`, then reads it through the
  // factory. A refused file gives a null pointer, which the limit tests rely on.
  TSmartPtr<CPolyMesh> ReadMesh(u32 version, const CBytes& body, const char* tag = "MESH") {
    CBytes file;
    file.Record(tag, body);
    return TSmartPtr<CPolyMesh>(KindCast<CPolyMesh>(Read(File(version, file)).Get()));
  }
};

TEST_F(PolyMeshTest, ReadsEachVersionOfTheFormat) {
  // Values that differ from zero wherever a version may omit the word, so that a field read from
  // the wrong place or not defaulted shows up.
  const SPart part{5, 0, 6, 0, 1, 0, 2, 3};
  // The versions lie on both sides of each change: stream counts at 0x10023, ranges at 0x10025,
  // tagged materials at 0x10029, wide words at 0x10043 and bones by 0x10045.
  for (u32 version : {0x10022u, 0x10024u, 0x10025u, 0x10028u, 0x10029u, 0x10042u, 0x10043u, 0x10045u}) {
    SCOPED_TRACE(version);
    CBytes bones;
    // A count, then one bone: value, name, three axis rows and the translation. MeshBody drops
    // these bytes below 0x10045.
    bones.U32(1).U32(9).Str("hand").Vec(1, 0, 0).Vec(0, 1, 0).Vec(0, 0, 1).Vec(7, 8, 9);
    TSmartPtr<CPolyMesh> mesh = ReadMesh(version, MeshBody(version, Materials(version), {part}, bones));
    ASSERT_TRUE(mesh);
    EXPECT_FLOAT_EQ(mesh->m_Sphere.m_fRadius, 2.0f);
    EXPECT_EQ(mesh->m_Box.m_vMin, (Vec3{1, 2, 3}));  // the sphere's centre
    EXPECT_EQ(mesh->m_Box.m_vMax, (Vec3{4, 5, 6}));
    const bool counts = version >= 0x10023;
    EXPECT_EQ(mesh->GetVertexStreamCount(), counts ? 2u : 1u);
    EXPECT_EQ(mesh->GetIndexStreamCount(), 1u);
    EXPECT_EQ(mesh->GetVertexStream(0)->m_uCount, 4u);
    EXPECT_EQ(mesh->GetIndexStream(0)->m_uCount, 6u);
    ASSERT_TRUE(mesh->m_spMaterials);
    EXPECT_EQ(IsKindOf<CLegacyMaterialArray>(mesh->m_spMaterials.Get()), version < 0x10029);
    ASSERT_EQ(mesh->GetPartCount(), 1u);
    const SMeshPart& read = mesh->GetPart(0);
    EXPECT_EQ(read.m_uPrimitive, 5u);
    EXPECT_EQ(read.m_uIndexCount, 6u);
    // The vertex stream's number is stored before the index stream's.
    EXPECT_EQ(read.m_uVertexStream, counts ? 1u : 0u);
    EXPECT_EQ(read.m_uIndexStream, 0u);
    // A range the file does not store reads as zero.
    EXPECT_EQ(read.m_uRangeLow, version >= 0x10025 ? 2u : 0u);
    EXPECT_EQ(read.m_uRangeHigh, version >= 0x10025 ? 3u : 0u);
    if (version >= 0x10045) {
      ASSERT_EQ(mesh->m_aBones.GetCount(), 1u);
      EXPECT_EQ(mesh->m_aBones[0].m_uValue, 9u);
      EXPECT_STREQ(mesh->m_aBones[0].m_strName.GetCStr(), "hand");
      EXPECT_EQ(mesh->m_aBones[0].m_Offset.Translation(), (Vec3{7, 8, 9}));
    } else {
      EXPECT_TRUE(mesh->m_aBones.IsEmpty());
    }
  }
}

TEST_F(PolyMeshTest, PartWordsAreWideFrom0x10043) {
  // 0x12345 does not fit a u16: it survives only in the wide form.
  const SPart part{0, 0, 3, 0x12345, 0, 0, 0, 0x12345};
  TSmartPtr<CPolyMesh> wide = ReadMesh(0x10043, MeshBody(0x10043, Materials(0x10043), {part}));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->GetPart(0).m_uFirstIndex, 0x12345u);
  EXPECT_EQ(wide->GetPart(0).m_uRangeHigh, 0x12345u);
  // MeshBody has already cut the word to 16 bits; what is tested here is that the reader takes two
  // bytes per word and still finds the fields in step.
  TSmartPtr<CPolyMesh> narrow = ReadMesh(0x10042, MeshBody(0x10042, Materials(0x10042), {part}));
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->GetPart(0).m_uFirstIndex, 0x2345u);
}

TEST_F(PolyMeshTest, FixedPositionsAndRealsBecomeFloats) {
  CBytes stream;
  // Format 0 stores positions as 16.16 fixed point: 65536 / 65536 is 1, and 0xFFFF8000 is -32768
  // as a signed word, so -0.5.
  stream.U32(0x0).U32(1).U16(kPrimitiveTriangles).U16(0).U32(65536).U32(0xFFFF8000).U32(0);
  CBytes body;
  // The radius is fixed point too, 0x8000 / 0x10000 = 0.5. The four closing zeros are two words
  // for no materials, then the part and bone counts.
  body.U32(0x8000).Vec(0, 0, 0).Vec(0, 0, 0).U32(1).U32(0).Append(stream.Get()).U32(0).U32(0).U32(0).U32(0);
  TSmartPtr<CPolyMesh> mesh = ReadMesh(0x10045, body);
  ASSERT_TRUE(mesh);
  EXPECT_FLOAT_EQ(mesh->m_Sphere.m_fRadius, 0.5f);
  const CVertexStream& vertices = *mesh->GetVertexStream(0);
  // Reading the vertex as floats is valid only because loading has converted the stored
  // fixed-point words.
  const float* xyz = static_cast<const float*>(const_cast<CVertexStream&>(vertices).Lock(0, 1));
  ASSERT_NE(xyz, nullptr);
  EXPECT_EQ(xyz[0], 1.0f);
  EXPECT_EQ(xyz[1], -0.5f);
  const_cast<CVertexStream&>(vertices).Unlock();
}

TEST_F(PolyMeshTest, CountLimits) {
  // A mesh of `n` empty vertex streams and nothing else. Version 0x10044 has stream counts but no
  // bone count, so the body can end after the parts.
  auto streams = [](u32 n) {
    CBytes b;
    b.Real(1).Vec(0, 0, 0).Vec(0, 0, 0).U32(n).U32(0);
    for (u32 i = 0; i < n; ++i) b.Append(test::FloatPositions({}).Get());
    return b.U32(0).U32(0).U32(0);  // no materials, no parts
  };
  // The limit is inclusive: 1000 streams load, 1001 do not.
  EXPECT_TRUE(ReadMesh(0x10044, streams(1000)));
  EXPECT_FALSE(ReadMesh(0x10044, streams(1001)));

  CBytes parts;
  parts.Real(1).Vec(0, 0, 0).Vec(0, 0, 0).U32(0).U32(0).U32(0).U32(0).U32(50001);
  EXPECT_FALSE(ReadMesh(0x10044, parts));

  // `n` is the count written and `stored` the number of bone records that follow, so the two can
  // disagree.
  auto bones = [](u32 n, u32 stored) {
    CBytes b;
    b.Real(1).Vec(0, 0, 0).Vec(0, 0, 0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(n);
    for (u32 i = 0; i < stored; ++i) b.U32(0).Str("b").Identity();
    return b;
  };
  EXPECT_TRUE(ReadMesh(0x10045, bones(2, 2)));
  // The bone count has no limit of its own.
  TSmartPtr<CPolyMesh> many = ReadMesh(0x10045, bones(4000, 4000));
  ASSERT_TRUE(many);
  EXPECT_EQ(many->m_aBones.GetCount(), 4000u);
  // A count the bytes cannot hold fails before anything is reserved.
  EXPECT_FALSE(ReadMesh(0x10045, bones(1000, 2)));
  EXPECT_FALSE(ReadMesh(0x10045, bones(0xFFFFFFFF, 2)));
}

TEST_F(PolyMeshTest, AnOldMeshWhoseLegacyMaterialsEndEmptyLoadsAndDrawsNothing) {
  CBytes materials;
  // One entry in the first list and none in the second, which leaves the array present but empty.
  materials.U32(1).U32(232).Append(test::LegacyEntry(0x10028, 0).Get()).U32(0);
  TSmartPtr<CPolyMesh> mesh = ReadMesh(0x10028, MeshBody(0x10028, materials, {{0, 0, 6, 0, 0, 0, 0, 0}}, CBytes()));
  ASSERT_TRUE(mesh);
  ASSERT_TRUE(mesh->m_spMaterials);
  EXPECT_EQ(mesh->m_spMaterials->GetCount(), 0u);
  CSGCullContext context;
  // The part has six indices and valid streams, so the missing material alone keeps it from being
  // drawn.
  mesh->Render(nullptr, kMatrix43Identity, &context);
  EXPECT_TRUE(Device().m_aDraws.empty());
}

TEST_F(PolyMeshTest, AClearedMeshHoldsNoPartsAndKeepsItsBones) {
  // The part records go with their count: a count left behind would have
  // the writer read records that are gone.
  CBytes bones;
  bones.U32(1).U32(9).Str("hand").Identity();
  TSmartPtr<CPolyMesh> mesh =
      ReadMesh(0x10045, MeshBody(0x10045, Materials(0x10045), {{0, 0, 6, 0, 0, 0, 0, 0}}, bones));
  ASSERT_TRUE(mesh);
  mesh->Clear();
  EXPECT_EQ(mesh->GetPartCount(), 0u);
  EXPECT_EQ(mesh->GetVertexStreamCount(), 0u);
  EXPECT_FALSE(mesh->m_spMaterials);
  ASSERT_EQ(mesh->m_aBones.GetCount(), 1u);
  // Body leaves out the 8-byte file header, so ReadMesh can wrap the bytes again. It writes at the
  // factory's kVersion, whose layout has to match the 0x10045 used for reading.
  const Bytes written = Body(*mesh);
  CBytes body;
  body.Append(written);
  TSmartPtr<CPolyMesh> back = ReadMesh(0x10045, body);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetPartCount(), 0u);
  EXPECT_EQ(back->m_aBones.GetCount(), 1u);
}

TEST_F(PolyMeshTest, MaterialsOfAnotherClassLeaveTheMeshWithoutAny) {
  CBytes other;
  // A well-formed record of a class that is no material array. The reader must still get past it
  // to find the parts behind it.
  other.Record("SGOB", CBytes().Common("x", 0, 0x10045));
  TSmartPtr<CPolyMesh> mesh = ReadMesh(0x10045, MeshBody(0x10045, other, {{0, 0, 3, 0, 0, 0, 0, 0}}, CBytes().U32(0)));
  ASSERT_TRUE(mesh);
  EXPECT_FALSE(mesh->m_spMaterials);
  // Without materials Render leaves the device alone entirely, not even setting the world matrix.
  mesh->Render(nullptr, kMatrix43Identity, nullptr);
  EXPECT_TRUE(Device().m_aDraws.empty());
  EXPECT_TRUE(Device().m_aEvents.empty());
}

TEST_F(PolyMeshTest, WritesTheNewestLayout) {
  const SPart part{5, 0, 6, 0, 0, 0, 0, 0};
  // Starting from the oldest layout makes the writer supply what the file never held: stream
  // counts, stream numbers, ranges and a bone count.
  TSmartPtr<CPolyMesh> old = ReadMesh(0x10022, MeshBody(0x10022, Materials(0x10022), {part}));
  ASSERT_TRUE(old);
  const Bytes body = Body(*old);
  // Up to the materials the newest form of one stream pair.
  CBytes head;
  head.Real(2.0f).Vec(1, 2, 3).Vec(4, 5, 6).U32(1).U32(1);
  head.Append(test::FloatPositions(kQuad).Get()).Append(test::Indices16({0, 1, 2, 2, 1, 3}).Get());
  // Guards the iterators below. The head is also longer than the 40-byte tail, so the tail
  // comparison stays inside the body as well.
  ASSERT_GE(body.size(), head.Size() + 4);
  EXPECT_EQ(Bytes(body.begin(), body.begin() + head.Size()), head.Get());
  // Legacy materials stay legacy when written: they gain a record tag but are not turned into
  // "RMAR".
  EXPECT_EQ(Bytes(body.begin() + head.Size(), body.begin() + head.Size() + 4), CBytes().Tag("LMAR").Get());
  // The tail: one part as eight u32 (vertex stream before index stream), no
  // bones.
  CBytes tail;
  tail.U32(1).U32(5).U32(0).U32(6).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  EXPECT_EQ(Bytes(body.end() - tail.Size(), body.end()), tail.Get());

  TSmartPtr<CPolyMesh> again = ReadMesh(0x10045, CBytes().Append(body));
  ASSERT_TRUE(again);
  EXPECT_TRUE(IsKindOf<CLegacyMaterialArray>(again->m_spMaterials.Get()));
  // The bytes between the tag and the tail are not compared above; writing the reread mesh to the
  // same bytes covers them.
  EXPECT_EQ(Body(*again), body);
}

TEST_F(PolyMeshTest, OneDrawSubmitsEachDrawablePartInOrder) {
  std::vector<SPart> parts = {
      {0, 0, 6, 0, 0, 0, 0, 0},  // drawn indexed
      {0, 0, 0, 0, 0, 0, 0, 0},  // no indices: skipped
      {0, 7, 3, 0, 0, 0, 0, 0},  // no such material: skipped
      {0, 0, 3, 0, 5, 0, 0, 0},  // no such vertex stream: skipped
      {2, 1, 4, 1, 1, 9, 0, 0},  // no such index stream: drawn without
  };
  CBytes materials;
  test::SEntryBytes marked;
  // Only the second entry carries the mark, so the flag in a draw tells which material it came
  // from.
  marked.flags = kMaterialRecordMark;
  CBytes array;
  array.U32(2).U32(200).Append(test::CurrentEntry(0x10045).Get()).Append(test::CurrentEntry(0x10045, marked).Get());
  materials.Record("RMAR", array);
  TSmartPtr<CPolyMesh> mesh = ReadMesh(0x10045, MeshBody(0x10045, materials, parts, CBytes().U32(0)));
  ASSERT_TRUE(mesh);

  CSGCullContext context;
  CSGObject submitter;
  context.m_pSubmitting = &submitter;
  context.m_SubmitRef = &submitter;
  context.m_fDistanceScale = 0.5f;
  // The override slots are offset u, offset v, scale u, scale v. Setting the first and last gives
  // offset (0.25, 0) and scale (1, 2) below.
  context.m_bOverride = 1;
  context.m_afOverride[0] = 0.25f;
  context.m_afOverride[3] = 2.0f;
  Matrix43 world = kMatrix43Identity;
  world.Translation() = {1, 2, 3};
  // Set by hand to see that Render clears it; Update depends on that to advance the materials
  // again.
  mesh->m_bUpdated = 1;
  mesh->Render(nullptr, world, &context);

  EXPECT_EQ(mesh->m_bUpdated, 0);
  // The world matrix is set once around all parts, and the skipped parts leave no event.
  EXPECT_EQ(Device().m_aEvents, (std::vector<std::string>{"world", "draw", "draw", "identity"}));
  ASSERT_EQ(Device().m_aDraws.size(), 2u);
  const test::SDrawRecord& first = Device().m_aDraws[0];
  // The record points at the caller's matrix itself, so the matrix has to outlive the use of the
  // record.
  EXPECT_EQ(first.m_Call.m_pWorld, &world);
  EXPECT_EQ(first.m_Call.m_pVertexStream, mesh->GetVertexStream(0));
  EXPECT_EQ(first.m_Call.m_pIndexStream, mesh->GetIndexStream(0));
  EXPECT_EQ(first.m_uFirst, 0u);
  EXPECT_EQ(first.m_uCount, 6u);
  EXPECT_EQ(first.m_uPrimitive, 0u);  // the part's: the device takes the stream's
  EXPECT_EQ(first.m_Call.m_pOwner, &submitter);
  EXPECT_EQ(first.m_Call.m_wpContextObject.Get(), &submitter);
  EXPECT_FLOAT_EQ(first.m_Call.m_fFactor, 0.5f);
  EXPECT_EQ(first.m_Call.m_uFlags & (static_cast<u32>(RCF_UVANIM) | static_cast<u32>(kRecordMaterialMark)),
            static_cast<u32>(RCF_UVANIM));
  EXPECT_EQ(first.m_Call.m_vUVOffset, (Vec2{0.25f, 0}));
  EXPECT_EQ(first.m_Call.m_vUVScale, (Vec2{1, 2}));

  const test::SDrawRecord& last = Device().m_aDraws[1];
  EXPECT_EQ(last.m_Call.m_pVertexStream, mesh->GetVertexStream(1));
  // With no index stream, first and count pass through unchanged as 1 and 4. The device only
  // records them, so it does not matter that this stream holds a single point.
  EXPECT_EQ(last.m_Call.m_pIndexStream, nullptr);
  EXPECT_EQ(last.m_uFirst, 1u);
  EXPECT_EQ(last.m_uCount, 4u);
  EXPECT_EQ(last.m_uPrimitive, 2u);
  EXPECT_TRUE(last.m_Call.m_uFlags & kRecordMaterialMark);
}

// Update works once until the next Render, so shapes sharing a mesh do not speed up its scrolling.
// At speed 1, two updates of 0.25 s give 0.25; after a Render the third gives 0.5.
TEST_F(PolyMeshTest, MaterialsAdvanceOnceBetweenDraws) {
  TSmartPtr<CPolyMesh> mesh(new CPolyMesh());
  TSmartPtr<CLegacyMaterialArray> materials(new CLegacyMaterialArray());
  ASSERT_TRUE(materials->Resize(1));
  CLegacyMaterial& entry = static_cast<CLegacyMaterial&>(*materials->GetEntry(0));
  entry.m_uFlags = kMaterialScrollUV;
  entry.m_vUVSpeed = {1, 0};
  mesh->m_spMaterials = materials;
  mesh->Update(0.25f);
  mesh->Update(0.25f);  // a second shape of the same mesh in the same frame
  EXPECT_FLOAT_EQ(entry.m_vUVOffset.x, 0.25f);
  // The mesh has no parts, yet Render still opens the way for the next Update.
  mesh->Render(nullptr, kMatrix43Identity, nullptr);
  mesh->Update(0.25f);
  EXPECT_FLOAT_EQ(entry.m_vUVOffset.x, 0.5f);
}

}  // namespace
}  // namespace vost
