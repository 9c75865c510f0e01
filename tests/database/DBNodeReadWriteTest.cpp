// The node record: exact bytes, the read limits and partial reads.

#include "database/DBNode.h"
#include "database/DBNodeKinds.h"
#include "foundation/ReadAheadStream.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include "DBFixtures.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace vost;
using namespace vost::test;

namespace {

/// A node kind that notes the bytes the process has allocated when its read
/// begins (known only under the address sanitizer).
class CAllocationProbe : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Read(CChunkReader& reader) override {
#if defined(__SANITIZE_ADDRESS__)
    ms_uBytesAtRead = __sanitizer_get_current_allocated_bytes();
#endif
    return CDBNode::Read(reader);
  }
  [[maybe_unused]] static inline size_t ms_uBytesAtRead = 0;
};
VOST_DEFINE_RTTI(CAllocationProbe, "CAllocationProbe", CDBNode);
VOST_DEFINE_CLASS_RECORD(CAllocationProbe, "PROB", nullptr);

class CUnstored : public CDBNode {
 public:
  bool IsSerializable() const override { return false; }
};

TSmartPtr<CDBNode> ReadNode(CObjectRegistry& registry, const Bytes& record, bool* failed = nullptr) {
  ByteReader in(registry, record);
  TSmartPtr<CSerializable> object(CObjectStream::ReadObject(&registry, in.reader));
  if (failed) *failed = in.reader.HasFailed();
  return TSmartPtr<CDBNode>(KindCast<CDBNode>(object.Get()));
}

/// A chain in which the deepest node ("leaf") has `ancestors` ancestors.
Bytes Chain(u32 ancestors) {
  Bytes record = Record("DBNO", NodeBody("leaf", 0));
  for (u32 i = 0; i < ancestors; ++i) record = Record("DBNO", NodeBody("n", 1, record));
  return record;
}

u32 Depth(const CDBNode* node) {
  u32 depth = 0;
  while (node->ChildCount() > 0) {
    node = node->ChildAt(0);
    ++depth;
  }
  return depth;
}

/// Every difference between two trees, as test failures: kinds, names, each
/// entry's name bytes, value kind and value, and the children in order.
void ExpectSameTree(const CDBNode* a, const CDBNode* b, const std::string& path) {
  SCOPED_TRACE(path);
  ASSERT_EQ(a->GetRTTI(), b->GetRTTI());
  ASSERT_EQ(std::string(a->GetName().GetCStr()), std::string(b->GetName().GetCStr()));
  ASSERT_EQ(a->Count(), b->Count());
  for (u32 i = 0; i < a->Count(); ++i) {
    ASSERT_STREQ(a->GetNameAt(i), b->GetNameAt(i)) << i;
    const CVariant* x = a->GetValueAt(i);
    const CVariant* y = b->GetValueAt(i);
    ASSERT_TRUE(x && y) << i;
    ASSERT_EQ(x->GetRTTI(), y->GetRTTI()) << a->GetNameAt(i);
    EXPECT_TRUE(x->Equals(y)) << a->GetNameAt(i);
  }
  ASSERT_EQ(a->ChildCount(), b->ChildCount());
  for (u32 i = 0; i < a->ChildCount(); ++i)
    ExpectSameTree(a->ChildAt(i), b->ChildAt(i), path + "/" + std::to_string(i));
}

/// One entry of each scalar kind a database file holds, values depending on `i`
/// (the reals whole or halves, so that 16.16 holds them exactly).
void AddEveryKind(CDBNode& node, int i) {
  const auto add = [&node](const char* name, CVariant* value) {
    node.InsertValue(node.Count(), SMetaEntry(String(name), TSmartPtr<CVariant>(value)));
  };
  const float f = 0.5f * float(i);
  Matrix33 m33;
  Matrix43 m43;
  for (int r = 0; r < 3; ++r) m33.rows[r] = Vec3{f, -f, float(r)};
  for (int r = 0; r < 4; ++r) m43.rows[r] = Vec3{float(r), f, -1.5f};
  add("i8", new CVariantI8(i8(-i), nullptr));
  add("u8", new CVariantUI8(u8(200 + i), nullptr));
  add("i16", new CVariantI16(i16(-300 * i), nullptr));
  add("u16", new CVariantUI16(u16(65000 + i), nullptr));
  add("i64", new CVariantI64(-(i64(1) << 40) - i, nullptr));
  add("u64", new CVariantUI64((u64(1) << 63) + u64(i), nullptr));
  add("rect", new CVariantRect(Rect{f, 0.25f, 2.0f, -f}, nullptr));
  add("m33", new CVariantMatrix33(m33, nullptr));
  add("m43", new CVariantMatrix43(m43, nullptr));
  add("wide", new CVariantStringW(StringW(i % 2 ? u"wide text" : u""), nullptr));
  add("half", new CVariantReal(-f, nullptr));
  add("odd", new CVariantBool(i % 2 == 1, nullptr));
}

/// Takes the real kind out of the registry when it adopts a node; passes
/// over values.
class CForgetRealsHook : public IRegistryHook {
 public:
  explicit CForgetRealsHook(CObjectRegistry& registry) : m_registry(registry) {}
  bool Adopt(CSerializable* object) override {
    if (KindCast<CDBNode>(object)) m_registry.Remove(&CVariantReal::ms_ClassRecord);
    return true;
  }
  bool PassesOver(const CRTTI* type) const override { return !IsTypeKindOf(type, &CDBNode::ms_RTTI); }

 private:
  CObjectRegistry& m_registry;
};

}  // namespace

// A load takes names, short strings and values by shortcuts (names shared
// by their place in a bag, strings straight from the read-ahead window, a
// value's kind known from its type). Whatever the window, the tree read back
// equals the tree written, node by node: bags of two kinds in turn, optional
// entries moving the places, three names taking turns at one place, a name
// of two kinds at one place, names differing in case only, strings on both
// sides of the inline length, more entries than places remembered.
TEST(DBNodeReadWriteTest, ATreeReadBackEqualsTheTreeWrittenNodeByNode) {
  DatabaseRegistry registry;
  TSmartPtr<CDBNode> root(new CDBNode());
  root->SetName("root");
  for (int i = 0; i < 60; ++i) {
    TSmartPtr<CDBNode> node(i % 3 == 0 ? new CDBGreaterNode() : new CDBNode());
    node->SetName(("item_" + std::to_string(i)).c_str());
    const std::string text(size_t(i % 40), char('a' + i % 26));
    if (i % 2 == 0) {
      node->SetI32("count", i);
      node->SetReal("speed", 0.5f * float(i));
      if (i % 4 == 0) node->SetUI32("flags", 7u * u32(i));
      node->SetString("label", text.c_str());
      node->SetVec3("pos", Vec3{float(i), -2.5f, 0.25f});
      node->SetBool("on", i % 3 == 0);
    } else {
      // A third name taking turns at the first places, on some as another kind.
      if (i % 6 == 1) {
        node->SetI32("frames", i);
      } else if (i % 10 == 3) {
        node->SetReal("frames", 0.25f * float(i));
      }
      node->SetString("Label", text.c_str());
      node->SetI32("COUNT", -i);
      if (i % 3 == 0) node->SetColor4("tint", Color4{1.0f, 0.5f, 0.25f, 1.0f});
      node->SetVec2("size", Vec2{1.5f, float(i)});
    }
    if (i % 5 == 0) {
      for (int k = 0; k < 20; ++k) node->SetI32(("p" + std::to_string((k * 7 + i) % 20)).c_str(), k);
    }
    if (i % 9 == 4) AddEveryKind(*node, i);
    if (i % 7 == 0) {
      TSmartPtr<CDBNode> anim(new CDBNode());
      anim->SetName("anim");
      anim->SetI32("frames", i);
      anim->SetReal("rate", 12.5f);
      node->AttachChild(anim);
    }
    root->AttachChild(node);
  }
  CMemoryStream file;
  ASSERT_TRUE(CObjectStream::WriteRoot(&registry, root.Get(), &file));
  const Bytes written = Contents(file);

  for (const u32 window : {7u, 64u, CReadAheadStream::kDefaultWindow}) {
    SCOPED_TRACE(window);
    Bytes bytes = written;
    CStream in(bytes.data(), u32(bytes.size()), false);
    CReadAheadStream ahead(&in, window);
    TSmartPtr<CSerializable> back(CObjectStream::ReadRoot(&registry, &ahead));
    ASSERT_TRUE(back);
    ExpectSameTree(root.Get(), KindCast<CDBNode>(back.Get()), "root");
  }

  // Cut anywhere, the file reads without a read past the cut: the tree is
  // refused, or its children before the one cut off are the ones written.
  for (size_t cut = 0; cut < written.size(); cut += 7) {
    SCOPED_TRACE(cut);
    Bytes bytes(written.begin(), written.begin() + std::ptrdiff_t(cut));
    CStream in(bytes.data(), u32(bytes.size()), false);
    TSmartPtr<CSerializable> back(CObjectStream::ReadRoot(&registry, &in));
    const CDBNode* node = KindCast<CDBNode>(back.Get());
    if (!node) continue;
    ASSERT_LE(node->ChildCount(), root->ChildCount());
    for (u32 i = 0; i + 1 < node->ChildCount(); ++i) ExpectSameTree(root->ChildAt(i), node->ChildAt(i), "cut");
  }
}

// A bag's values are made straight from their records, and what the bag
// reads after another object (a node, whose hook may change the registry)
// sees the registry as it is then: a kind taken out is skipped by its size,
// as is a kind never known.
TEST(DBNodeReadWriteTest, ABagSeesTheRegistryAsItIsAfterEachOtherObject) {
  DatabaseRegistry registry;
  CForgetRealsHook hook(registry);
  registry.SetPostLoadHook(&hook);
  const Bytes real = Record("REAL", Le32(3u << 15));  // 1.5
  const Bytes entries = Cat({Le32(5), Str("a"), real, Str("odd"), Record("ZZZZ", Le32(7)), Str("n"),
                             Record("DBNO", NodeBody("inner", 0)), Str("b"), real, Str("c"), Record("SI32", Le32(9))});
  const Bytes file = Cat({DatabaseHeader(), Record("DBNO", Cat({Str("root"), entries, Le32(0)}))});
  Bytes bytes = file;
  CStream in(bytes.data(), u32(bytes.size()), false);
  TSmartPtr<CSerializable> back(CObjectStream::ReadRoot(&registry, &in));
  const CDBNode* root = KindCast<CDBNode>(back.Get());
  ASSERT_TRUE(root);
  ASSERT_EQ(root->Count(), 2u);
  EXPECT_STREQ(root->GetNameAt(0), "a");
  EXPECT_EQ(root->GetReal("a", 0), 1.5f);
  EXPECT_STREQ(root->GetNameAt(1), "c");
  EXPECT_EQ(root->GetInt("c", 0), 9);
  EXPECT_EQ(in.Tell(), u32(file.size()));
}

TEST(DBNodeReadWriteTest, EmptyRootFileIs27Bytes) {
  DatabaseRegistry registry;
  TSmartPtr<CDBNode> root(new CDBNode());
  CMemoryStream file;
  ASSERT_TRUE(CObjectStream::WriteRoot(&registry, root.Get(), &file));
  const Bytes expected = {0x5E, 0xBA, 0x7A, 0xDA, 0x00, 0x00, 0x01, 0x00, 0x44, 0x42, 0x4E, 0x4F, 0x0B, 0x00,
                          0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Contents(file), expected);

  Bytes bytes = expected;
  CStream in(bytes.data(), u32(bytes.size()), false);
  TSmartPtr<CSerializable> back(CObjectStream::ReadRoot(&registry, &in));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetRTTI(), &CDBNode::ms_RTTI);
  const CDBNode* node = static_cast<CDBNode*>(back.Get());
  EXPECT_TRUE(node->GetName().IsEmpty());
  EXPECT_EQ(node->Count(), 0u);
  EXPECT_EQ(node->ChildCount(), 0u);
  EXPECT_EQ(in.Tell(), 27u);
}

TEST(DBNodeReadWriteTest, TreeRecordBytesAndKindsRoundTrip) {
  DatabaseRegistry registry;
  TSmartPtr<CDBNode> root(new CDBGreaterNode());
  root->SetName("r");
  root->SetI32("x", 1);
  TSmartPtr<CDBNode> plain(new CDBNode()), lesser(new CDBLesserNode()), unstored(new CUnstored());
  plain->SetName("c");
  lesser->SetName("l");
  unstored->SetName("f");
  root->AttachChild(plain);
  root->AttachChild(unstored);
  root->AttachChild(lesser);

  ByteWriter out(&registry);
  ASSERT_TRUE(CObjectStream::WriteObject(&registry, root.Get(), out.writer));
  const Bytes expected = Record("DBNG", Cat({Str("r"), Le32(1), Str("x"), Record("SI32", Le32(1)), Le32(2),
                                             Record("DBNO", NodeBody("c", 0)), Record("DBNL", NodeBody("l", 0))}));
  EXPECT_EQ(out.Written(), expected);

  TSmartPtr<CDBNode> back = ReadNode(registry, expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetRTTI(), &CDBGreaterNode::ms_RTTI);
  EXPECT_EQ(back->GetInt("x", 0), 1);
  ASSERT_EQ(back->ChildCount(), 2u);
  EXPECT_EQ(back->ChildAt(0)->GetRTTI(), &CDBNode::ms_RTTI);
  EXPECT_EQ(back->ChildAt(1)->GetRTTI(), &CDBLesserNode::ms_RTTI);
  EXPECT_EQ(back->ChildAt(1)->GetName(), "l");
  EXPECT_EQ(back->ChildAt(1)->Parent(), back.Get());
}

// Read through a read-ahead window of any size, a file gives the tree read
// from memory: records, names and values that straddle the window's edge
// are read whole.
TEST(DBNodeReadWriteTest, AFileReadThroughAnyReadAheadWindowGivesTheSameTree) {
  DatabaseRegistry registry;
  TSmartPtr<CDBNode> root(new CDBGreaterNode());
  root->SetName("root");
  for (int i = 0; i < 30; ++i) {
    TSmartPtr<CDBNode> child(new CDBNode());
    child->SetName(("child_with_a_longer_name_" + std::to_string(i)).c_str());
    child->SetI32("count", i);
    child->SetString("text", std::string(size_t(i * 3), 'x').c_str());
    child->SetVec3("at", Vec3{1.0f * i, 2.0f, -3.5f});
    child->SetBool("on", i % 2 == 0);
    root->AttachChild(child);
  }
  CMemoryStream file;
  ASSERT_TRUE(CObjectStream::WriteRoot(&registry, root.Get(), &file));
  const Bytes written = Contents(file);

  for (const u32 window : {1u, 2u, 5u, 13u, 64u, 4096u}) {
    SCOPED_TRACE(window);
    Bytes bytes = written;
    CStream in(bytes.data(), u32(bytes.size()), false);
    CReadAheadStream ahead(&in, window);
    TSmartPtr<CSerializable> back(CObjectStream::ReadRoot(&registry, &ahead));
    ASSERT_TRUE(back);
    CMemoryStream again;
    ASSERT_TRUE(CObjectStream::WriteRoot(&registry, back.Get(), &again));
    EXPECT_EQ(Contents(again), written);
    EXPECT_EQ(ahead.Tell(), u32(written.size()));
  }
}

TEST(DBNodeReadWriteTest, WriteFailuresAreReported) {
  DatabaseRegistry registry;
  TSmartPtr<CDBNode> unstored(new CUnstored());
  ByteWriter out(&registry);
  EXPECT_FALSE(unstored->Write(out.writer));
  EXPECT_TRUE(out.Written().empty());

  TSmartPtr<CDBNode> node(new CDBNode());
  node->SetName("a name that does not fit in the buffer");
  u8 small[16];
  CStream tight(small, sizeof small, true);
  CChunkWriter writer;
  writer.SetRegistry(&registry);
  writer.Attach(&tight);
  EXPECT_FALSE(node->Write(writer));
}

TEST(DBNodeReadWriteTest, ChildLimitIs150000) {
  DatabaseRegistry registry;
  const Bytes child = Record("DBNO", NodeBody("", 0));
  Bytes children;
  children.reserve(child.size() * CDBNode::kMaxChildren);
  for (u32 i = 0; i < CDBNode::kMaxChildren; ++i) children.insert(children.end(), child.begin(), child.end());

  bool failed = true;
  TSmartPtr<CDBNode> full = ReadNode(registry, Record("DBNO", NodeBody("root", 150000, children)), &failed);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->ChildCount(), 150000u);
  EXPECT_FALSE(failed);

  ByteReader in(registry, Record("DBNO", NodeBody("root", 150001, children)));
  EXPECT_EQ(CObjectStream::ReadObject(&registry, in.reader), nullptr);
  EXPECT_TRUE(in.reader.HasFailed());
  EXPECT_EQ(in.reader.Tell(), 8u + 7u + 4u + 4u);  // stopped right after the count
}

TEST(DBNodeReadWriteTest, ChildrenAboveTheReadLimitAreNotWritten) {
  DatabaseRegistry registry;
  // Read, since the list grows by 8 at a time when attached to one by one.
  const Bytes child = Record("DBNO", NodeBody("", 0));
  Bytes children;
  children.reserve(child.size() * CDBNode::kMaxChildren);
  for (u32 i = 0; i < CDBNode::kMaxChildren; ++i) children.insert(children.end(), child.begin(), child.end());
  TSmartPtr<CDBNode> root = ReadNode(registry, Record("DBNO", NodeBody("", CDBNode::kMaxChildren, children)));
  ASSERT_TRUE(root);
  root->AttachChild(CDBNodePtr(new CDBNode()));
  // A buffer of its own: the memory stream would grow by 64 bytes at a time.
  Bytes buffer(children.size() + 64);
  CStream out(buffer.data(), u32(buffer.size()), true);
  CChunkWriter writer;
  writer.SetRegistry(&registry);
  writer.Attach(&out);
  EXPECT_FALSE(root->Write(writer));

  // Children that are not stored do not count.
  root->RemoveChildAt(0);
  root->AttachChild(CDBNodePtr(new CUnstored()));
  out.Seek(0, IStream::kSeekStart);
  ASSERT_TRUE(root->Write(writer));
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + out.Tell()), NodeBody("", CDBNode::kMaxChildren, children));
}

TEST(DBNodeReadWriteTest, NestingLimitIs256AncestorsAndTheCounterRecovers) {
  DatabaseRegistry registry;
  bool failed = true;
  TSmartPtr<CDBNode> deep = ReadNode(registry, Chain(256), &failed);
  ASSERT_TRUE(deep);
  EXPECT_FALSE(failed);
  EXPECT_EQ(Depth(deep.Get()), 256u);

  // The deepest node is refused, and with it every read around it: a chain
  // that stopped there would pass for the whole file.
  TSmartPtr<CDBNode> tooDeep = ReadNode(registry, Chain(257), &failed);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(tooDeep);
  EXPECT_EQ(CDBNode::ms_iRecursionCounter, 0);

  deep = ReadNode(registry, Chain(256), &failed);
  ASSERT_TRUE(deep);
  EXPECT_FALSE(failed);
  EXPECT_EQ(Depth(deep.Get()), 256u);
}

TEST(DBNodeReadWriteTest, TreesDeeperThanTheReadLimitAreNotWritten) {
  DatabaseRegistry registry;
  for (u32 ancestors : {256u, 257u}) {
    SCOPED_TRACE(ancestors);
    TSmartPtr<CDBNode> root(new CDBNode());
    CDBNode* at = root.Get();
    for (u32 i = 0; i < ancestors; ++i) {
      CDBNode* child = new CDBNode();
      at->AttachChild(CDBNodePtr(child));
      at = child;
    }
    ByteWriter out(&registry);
    const bool written = CObjectStream::WriteObject(&registry, root.Get(), out.writer);
    EXPECT_EQ(CDBNode::ms_iRecursionCounter, 0);
    if (ancestors == 257u) {
      EXPECT_FALSE(written);
      continue;
    }
    ASSERT_TRUE(written);
    bool failed = true;
    TSmartPtr<CDBNode> back = ReadNode(registry, out.Written(), &failed);
    EXPECT_FALSE(failed);
    ASSERT_TRUE(back);
    EXPECT_EQ(Depth(back.Get()), 256u);
  }
}

TEST(DBNodeReadWriteTest, NodesNestedThroughParameterValuesAreCounted) {
  DatabaseRegistry registry;
  Bytes record = Record("DBNO", NodeBody("inner", 0));
  for (int i = 0; i < 300; ++i) record = Record("DBNO", Cat({Str("p"), Le32(1), Str("v"), record, Le32(0)}));
  bool failed = false;
  ReadNode(registry, record, &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(CDBNode::ms_iRecursionCounter, 0);

  // Within the limit such a value is read and then dropped: a node is not a value.
  TSmartPtr<CDBNode> node = ReadNode(
      registry, Record("DBNO", Cat({Str("p"), Le32(1), Str("v"), Record("DBNO", NodeBody("inner", 0)), Le32(0)})));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->Count(), 0u);
}

TEST(DBNodeReadWriteTest, CutOffLastChildStillReads) {
  DatabaseRegistry registry;
  const Bytes whole = Record("DBNO", NodeBody("a", 0));
  const Bytes cut = Cat({Le32(FourCC("DBNO")), Le32(11)});  // the stream ends after the record head

  TSmartPtr<CDBNode> complete = ReadNode(registry, Record("DBNO", NodeBody("p", 2, Cat({whole, whole}))));
  ASSERT_TRUE(complete);
  EXPECT_EQ(complete->GetChangeCounter(), 2u);  // the parameter read, then once after the children

  TSmartPtr<CDBNode> lastCut = ReadNode(registry, Record("DBNO", NodeBody("p", 2, Cat({whole, cut}))));
  ASSERT_TRUE(lastCut);
  EXPECT_EQ(lastCut->ChildCount(), 1u);
  EXPECT_EQ(lastCut->GetChangeCounter(), 1u);  // no final touch

  EXPECT_FALSE(ReadNode(registry, Record("DBNO", NodeBody("p", 3, Cat({whole, cut})))));
}

TEST(DBNodeReadWriteTest, ChildrenOfOtherKindsAreSkippedOrDropped) {
  DatabaseRegistry registry;
  const Bytes children =
      Cat({Record("ZZZZ", Le32(1)), Record("SI32", Le32(2)), Bytes(8, 0), Record("DBNO", NodeBody("k", 0))});
  TSmartPtr<CDBNode> node = ReadNode(registry, Record("DBNO", NodeBody("p", 4, children)));
  ASSERT_TRUE(node);
  ASSERT_EQ(node->ChildCount(), 1u);
  EXPECT_EQ(node->ChildAt(0)->GetName(), "k");
}

TEST(DBNodeReadWriteTest, AnnouncedChildrenTakeRoomOnlyAsTheyAreRead) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocated bytes are known under the address sanitizer only";
#else
  // 200 nested nodes each announce 150000 children, and a record of 1.2 MB
  // that nothing knows follows the deepest: every level sees the bytes left
  // and, reserving for its count, would hold room for 150000 children while
  // the levels below it are read (about 240 MB at the deepest).
  DatabaseRegistry registry;
  registry.Insert(&CAllocationProbe::ms_ClassRecord);
  Bytes record = Record("PROB", NodeBody("deepest", 0));
  for (int i = 0; i < 200; ++i) record = Record("DBNO", NodeBody("n", CDBNode::kMaxChildren, record));
  record = Cat({record, Le32(FourCC("ZZZZ")), Le32(1200000), Bytes(1200000, 0)});

  ByteReader in(registry, record);
  const size_t before = __sanitizer_get_current_allocated_bytes();
  CAllocationProbe::ms_uBytesAtRead = 0;
  TSmartPtr<CSerializable> object(CObjectStream::ReadObject(&registry, in.reader));
  EXPECT_FALSE(object);  // the counts are not met
  ASSERT_GT(CAllocationProbe::ms_uBytesAtRead, 0u);
  EXPECT_LT(CAllocationProbe::ms_uBytesAtRead - before, size_t(4) << 20);
#endif
}

namespace {

/// A stream in no memory the writer can see (as a file is), counting the
/// calls that reach it.
class CCountingFile : public IStream {
 public:
  i32 Write(const void* data, u32 n) override {
    ++m_uWrites;
    return m_Bytes.Write(data, n);
  }
  i32 Read(void* buffer, u32 n) override { return m_Bytes.Read(buffer, n); }
  u32 GetLength() const override { return m_Bytes.GetLength(); }
  bool CanRead() const override { return true; }
  bool CanWrite() const override { return true; }
  bool Advance(u32 n) override {
    ++m_uMoves;
    return m_Bytes.Advance(n);
  }
  bool Seek(i32 offset, u32 origin) override {
    ++m_uMoves;
    return m_Bytes.Seek(offset, origin);
  }
  u32 Tell() const override { return m_Bytes.Tell(); }

  CMemoryStream m_Bytes;
  u32 m_uWrites = 0;
  u32 m_uMoves = 0;
};

}  // namespace

TEST(DBNodeReadWriteTest, AFileTakesAHundredThousandNodeTreeInAFewLargeWrites) {
  // Each record's size is patched in once its body is written: straight
  // onto a file that was eight writes and eight seeks a node.
  DatabaseRegistry registry;
  TSmartPtr<CDBNode> root(new CDBNode());
  for (int i = 0; i < 1000; ++i) {
    TSmartPtr<CDBNode> group(new CDBNode());
    group->SetName(("g" + std::to_string(i)).c_str());
    for (int j = 0; j < 99; ++j) {
      TSmartPtr<CDBNode> leaf(new CDBNode());
      leaf->SetName("n");
      leaf->SetI32("v", j);
      group->AttachChild(leaf);
    }
    root->AttachChild(group);
  }
  CMemoryStream memory;
  ASSERT_TRUE(CObjectStream::WriteRoot(&registry, root.Get(), &memory));
  CCountingFile file;
  ASSERT_TRUE(CObjectStream::WriteRoot(&registry, root.Get(), &file));
  EXPECT_LT(file.m_uWrites, 100u);
  EXPECT_EQ(file.m_uMoves, 0u);
  EXPECT_EQ(Contents(file.m_Bytes), Contents(memory)) << "the same bytes as written in memory";
  EXPECT_GT(memory.GetLength(), 2000000u);
}
