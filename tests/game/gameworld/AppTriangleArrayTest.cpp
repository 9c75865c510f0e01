// The game's triangle array ("_sta"): its triangles carry one more word,
// stored raw after each triangle's base fields, and a level's static
// collision holds one through the resource factory's registry.

#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "foundation/Fixed.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "gameworld/AppTriangleArray.h"
#include "world/StaticCollision.h"
#include "world/WorldHolders.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost {
namespace {

using Bytes = std::vector<unsigned char>;

void U32(Bytes& b, u32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
}
void Real(Bytes& b, float v) { U32(b, static_cast<u32>(FloatToFixed(v))); }
void Record(Bytes& b, const char* tag, const Bytes& body) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(tag[i]));
  U32(b, static_cast<u32>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
}

/// A "_sta" array's body laid out from the format's tables: a floor and a
/// wall triangle with the extra words 7 and 0xA5A5A5A5.
Bytes TrianglesBody() {
  Bytes triangles;
  U32(triangles, 2);
  U32(triangles, 128);
  const float vertices[2][9] = {{0, 0, 0, 0, 0, 2, 2, 0, 0}, {0, 0, 0, 0, 2, 0, 0, 0, 2}};
  const float planes[2][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}};
  const u32 extras[2] = {7, 0xA5A5A5A5u};
  for (int t = 0; t < 2; ++t) {
    U32(triangles, 1);  // flags
    for (float v : vertices[t]) Real(triangles, v);
    for (int j = 0; j < 3; ++j) U32(triangles, 0xFFFFFFFFu);
    for (float p : planes[t]) Real(triangles, p);
    U32(triangles, 0x100 + t);
    U32(triangles, 1000 + t);
    U32(triangles, extras[t]);
  }
  return triangles;
}

Bytes File(const char* tag, const Bytes& body) {
  Bytes file;
  U32(file, CFactoryContext::kFileTag);
  U32(file, 0x10045);
  Record(file, tag, body);
  return file;
}

/// A static collision of version 0x10045: one cell of a grid of cell size 7
/// holding the floor (ground) and the wall of TrianglesBody.
Bytes CollisionFile() {
  Bytes body;
  for (u32 v : {1u, 2u, 1u, 16u, 0u, 16u}) U32(body, v);  // cells, indices, buckets, axis bits
  for (float v : {7.0f, 7.0f, 7.0f, 7168.0f, 7168.0f, 7168.0f}) Real(body, v);
  U32(body, 1);  // the one bucket's chain
  const u32 key = (1024u << 16) | 1024u;
  for (u32 v : {key, 0u, 1u, 1u}) U32(body, v);
  Record(body, "_sta", TrianglesBody());
  U32(body, 0);
  U32(body, 1);
  for (float v : {-7.0f, -7.0f, -7.0f, 14.0f, 14.0f, 14.0f}) Real(body, v);
  return File("STCO", body);
}

class AppTriangleArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWorldFactoryHolders();
    m_pFactory = new CFactoryContext();
    CAppTriangleArray::Register(*m_pFactory);
  }
  void TearDown() override {
    delete m_pFactory;
    CFactoryHolders::Clear();
  }

  CFactoryContext* m_pFactory = nullptr;
};

TEST_F(AppTriangleArrayTest, AStaticCollisionReadsAndWritesTheGamesTriangles) {
  const Bytes file = CollisionFile();
  CStream stream(const_cast<unsigned char*>(file.data()), static_cast<u32>(file.size()), false);
  TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&m_pFactory->m_Registry, &stream));
  CStaticCollision* collision = KindCast<CStaticCollision>(object.Get());
  ASSERT_NE(collision, nullptr);
  auto* triangles = KindCast<CAppTriangleArray>(collision->GetTriangles());
  ASSERT_NE(triangles, nullptr);
  ASSERT_EQ(triangles->GetCount(), 2u);
  EXPECT_EQ(triangles->GetStride(), 128u);
  EXPECT_EQ(triangles->At(0).m_uExtra, 7u);
  EXPECT_EQ(triangles->At(1).m_uExtra, 0xA5A5A5A5u);
  EXPECT_EQ(triangles->At(1).m_uId, 1001u);
  EXPECT_EQ(triangles->At(1).m_vNormal, (Vec3{1, 0, 0}));

  CMemoryStream written;
  ASSERT_TRUE(CObjectStream::WriteRoot(&m_pFactory->m_Registry, collision, &written));
  EXPECT_EQ(Bytes(written.GetData(), written.GetData() + written.GetLength()), file);
}

TEST_F(AppTriangleArrayTest, AnArrayCutInsideItsLastExtraWordIsRefused) {
  Bytes body = TrianglesBody();
  for (size_t cut : {size_t{0}, size_t{2}}) {
    SCOPED_TRACE(cut);
    body.resize(body.size() - cut);
    Bytes file = File("_sta", body);
    CStream stream(file.data(), static_cast<u32>(file.size()), false);
    TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&m_pFactory->m_Registry, &stream));
    EXPECT_EQ(KindCast<CAppTriangleArray>(object.Get()) != nullptr, cut == 0);
  }
}

TEST(AppTriangleArray, NewTrianglesHaveFlagsOneAndExtraZero) {
  TSmartPtr<CAppTriangleArray> array(new CAppTriangleArray());
  ASSERT_TRUE(array->SetSize(3));
  array->At(2).m_uExtra = 9;
  CTriangle* kept = &(*array)[2];
  // The same size keeps the triangles; another size makes new ones.
  ASSERT_TRUE(array->SetSize(3));
  EXPECT_EQ(&(*array)[2], kept);
  EXPECT_EQ(array->At(2).m_uExtra, 9u);
  ASSERT_TRUE(array->SetSize(5));
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_EQ(array->At(i).m_uFlags, 1u);
    EXPECT_EQ(array->At(i).m_uExtra, 0u);
  }
  EXPECT_EQ(array->GetStride(), CAppTriangleArray::kAppTriangleStride);
}

}  // namespace
}  // namespace vost
