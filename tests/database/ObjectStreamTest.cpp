/*
 * Checks how objects become records in a stream and how they are read back. A file is an 8-byte
 * header of tag and version, then a record of tag, body size and body; after a marker record, each
 * body starts with a version word. The tests build the expected bytes by hand and compare them
 * with what was written, or feed them to a reader that takes one record after another. Small
 * classes supply a versioned object, a nested one and a write that fails, and hooks decide whether
 * a read object is kept. The fixture gives each test a fresh registry.
 */
#include "database/ObjectStream.h"
#include "database/VariantFactory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/VariantKinds.h"
#include "foundation/ZStream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vost;

namespace {

using Bytes = std::vector<u8>;

// Counts the live CVersioned objects, so a test can see that a rejected one was destroyed.
int g_alive = 0;

// A class that accepts stored versions 1 to 2 and holds one word.
class CVersioned : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CVersioned() { ++g_alive; }
  ~CVersioned() override { --g_alive; }
  bool Read(CChunkReader& reader) override {
    // Has to be taken during the read: the reader's version returns to its former value once the
    // object is done.
    m_uVersionSeen = reader.GetObjectVersion();
    return reader.ReadU32(m_uValue);
  }
  bool Write(CChunkWriter& writer) const override { return writer.WriteU32(m_uValue); }
  u32 m_uValue = 0;
  u32 m_uVersionSeen = 0;
};
VOST_DEFINE_RTTI(CVersioned, "CVersioned", CSerializable);
// Written out in full to give the version range 1 to 2. Writing stores the upper end, so the round
// trip below expects a 2 in front of the value.
CClassRecord CVersioned::ms_ClassRecord = {&TClassCreators<CVersioned>::kTable, 1, 2, FourCC("TVER"), "versioned", 0};

// Holds one nested object, read and written through the object stream.
class CBox : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Read(CChunkReader& reader) override {
    // ReadObject returns an object without references, and m_child takes the first one. The result
    // is not tested, so a box reads successfully even when its child is null, unknown or rejected.
    m_child = CObjectStream::ReadObject(reader.GetRegistry(), reader);
    return true;
  }
  bool Write(CChunkWriter& writer) const override {
    // A null child is written as the null object, so a later read finds a record here in either
    // case.
    return CObjectStream::WriteObject(writer.GetRegistry(), m_child.Get(), writer);
  }
  TSmartPtr<CSerializable> m_child;
};
VOST_DEFINE_RTTI(CBox, "CBox", CSerializable);
VOST_DEFINE_CLASS_RECORD(CBox, "BOXX", "box");

// Writes part of itself and then fails.
class CBroken : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Write(CChunkWriter& writer) const override {
    // Leaves bytes in the stream before failing, so that WriteObject has something to take back.
    writer.Write("xyz", 3);
    return false;
  }
};
VOST_DEFINE_RTTI(CBroken, "CBroken", CSerializable);
VOST_DEFINE_CLASS_RECORD(CBroken, "BRKN", nullptr);

class CHook : public IRegistryHook {
 public:
  explicit CHook(bool accept) : m_bAccept(accept) {}
  bool Adopt(CSerializable*) override { return m_bAccept; }
  bool m_bAccept;
};

// Counts the objects it adopts; passes over the 32-bit integers.
class CPassingHook : public IRegistryHook {
 public:
  bool Adopt(CSerializable*) override {
    ++m_iAdopted;
    return true;
  }
  // Compares addresses, so exactly this type matches and a type derived from it would not.
  bool PassesOver(const CRTTI* type) const override { return type == &CVariantI32::ms_RTTI; }
  int m_iAdopted = 0;
};

// Shifting the value puts the lowest byte first on any machine: 0x10000 becomes 00 00 01 00.
Bytes Le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// The size counts the body without the 8 bytes of tag and size. A record around Le32(5) says 4 and
// is 12 bytes long.
Bytes Record(u32 tag, Bytes body) { return Cat({Le32(tag), Le32(u32(body.size())), body}); }
Bytes Contents(const CMemoryStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

// What the fixture's registry writes: tag 0xDA7ABA5E, then version 0x10000, both lowest byte
// first.
const Bytes kDatabaseHeader = {0x5E, 0xBA, 0x7A, 0xDA, 0x00, 0x00, 0x01, 0x00};

class ObjectStreamTest : public ::testing::Test {
 protected:
  // Highest and lowest version are equal, so a root header passes only with exactly 0x10000.
  ObjectStreamTest() : m_registry(0xDA7ABA5E, 0x10000, 0x10000) {
    CVariantFactory::RegisterBasicTypes(m_registry);
    m_registry.Insert(&CVersioned::ms_ClassRecord);
    m_registry.Insert(&CBox::ms_ClassRecord);
    m_registry.Insert(&CBroken::ms_ClassRecord);
  }

  // Reads objects from `bytes` one after another (no header).
  struct Reader {
    // The stream points into the bytes member, so that member must be declared, and thereby
    // initialized, before the stream. The parameter b is already moved from by then and must not
    // be used for it.
    Reader(CObjectRegistry& registry, Bytes b)
        : m_pRegistry(&registry), bytes(std::move(b)), stream(bytes.data(), u32(bytes.size()), false) {
      reader.SetRegistry(&registry);
      reader.Begin(&stream, true);
    }
    // Takes over the unreferenced object, so that it is destroyed with the caller's pointer. A
    // null result becomes an empty pointer.
    TSmartPtr<CSerializable> Next() { return TSmartPtr<CSerializable>(CObjectStream::ReadObject(m_pRegistry, reader)); }
    CObjectRegistry* m_pRegistry;
    Bytes bytes;
    CStream stream;
    CChunkReader reader;
  };

  CObjectRegistry m_registry;
};

}  // namespace

TEST_F(ObjectStreamTest, RootHeaderIsCheckedAgainstTheRegistry) {
  CVariantI32 value(-7, nullptr);
  CMemoryStream s;
  ASSERT_TRUE(CObjectStream::WriteRoot(&m_registry, &value, &s));
  const Bytes file = Contents(s);
  // 20 bytes in all: 8 of header, 8 of tag and size, and -7 as F9 FF FF FF.
  EXPECT_EQ(file, Cat({kDatabaseHeader, Record(FourCC("SI32"), Le32(u32(-7)))}));

  struct Case {
    u32 tag;
    u32 version;
    bool accepted;
  } cases[] = {
      {0xDA7ABA5E, 0x10000, true},
      {0xDA7ABA5E, 0xFFFF, false},
      {0xDA7ABA5E, 0x10001, false},
      {0xDA7ABA5F, 0x10000, false},
  };
  for (const Case& c : cases) {
    // Puts the case's header in front of the unchanged record, so a refusal can only come from the
    // tag or the version.
    Bytes bytes = Cat({Le32(c.tag), Le32(c.version), Bytes(file.begin() + 8, file.end())});
    CStream in(bytes.data(), u32(bytes.size()), false);
    TSmartPtr<CSerializable> read(CObjectStream::ReadRoot(&m_registry, &in));
    EXPECT_EQ(bool(read), c.accepted) << std::hex << c.version;
    if (read) {
      EXPECT_TRUE(KindCast<CVariant>(read.Get())->Equals(&value));
    }
  }

  CStream empty;
  EXPECT_EQ(CObjectStream::ReadRoot(&m_registry, &empty), nullptr);
}

TEST_F(ObjectStreamTest, TheNullObjectIsEightZeroBytes) {
  CMemoryStream s;
  ASSERT_TRUE(CObjectStream::WriteRoot(&m_registry, nullptr, &s));
  EXPECT_EQ(Contents(s), Cat({kDatabaseHeader, Bytes(8, 0)}));

  Reader r(m_registry, Cat({Bytes(8, 0), Record(FourCC("SI32"), Le32(5))}));
  EXPECT_FALSE(r.Next());
  // A null result alone does not tell a null object from a failed read. The position shows that
  // just its 8 bytes were consumed, and the next record then reads normally.
  EXPECT_EQ(r.reader.Tell(), 8u);
  EXPECT_TRUE(r.Next());

  // Room for only half of the eight bytes a null object needs.
  u8 small[4];
  CStream full(small, 4, true);
  CChunkWriter w;
  w.Attach(&full);
  EXPECT_FALSE(CObjectStream::WriteObject(&m_registry, nullptr, w));  // a failed write is not a success
}

TEST_F(ObjectStreamTest, UnknownTagsAreSkippedBySize) {
  Reader r(m_registry, Cat({Record(FourCC("ZZZZ"), Bytes(12, 0xEE)), Record(FourCC("SI32"), Le32(9))}));
  EXPECT_FALSE(r.Next());
  // 8 bytes of tag and size plus a body of 12 lead to 20, where the integer's record starts.
  EXPECT_EQ(r.reader.Tell(), 20u);
  TSmartPtr<CSerializable> known = r.Next();
  ASSERT_TRUE(known);
  EXPECT_EQ(KindCast<CVariant>(known.Get())->AsInt(), 9);

  // A size that runs past the end leaves the reader at the end.
  Reader past(m_registry, Cat({Le32(FourCC("ZZZZ")), Le32(100), Bytes(6, 1)}));
  EXPECT_FALSE(past.Next());
  // The 8 bytes of tag and size and the 6 that are there make 14, while the claimed size would
  // lead to 108.
  EXPECT_EQ(past.reader.Tell(), 14u);
  EXPECT_FALSE(past.Next());
}

TEST_F(ObjectStreamTest, AnUnknownRecordTooLongToSkipLeavesAStreamOfUnknownLengthAtItsEnd) {
  // A bare zlib stream (the compressed stream without its header) has no
  // length until its end was read, so the rest cannot be counted out.
  const Bytes plain = Cat({Le32(FourCC("ZZZZ")), Le32(0x80000000u), Record(FourCC("SI32"), Le32(5))});
  CMemoryStream packed;
  {
    CZStream z(&packed, true, 0, 0);
    ASSERT_EQ(z.Write(plain.data(), u32(plain.size())), i32(plain.size()));
    // The compressed data is complete only once the stream is closed, so the bytes are taken from
    // packed afterwards.
    ASSERT_TRUE(z.Close());
  }
  // Cuts off the header that CZStream wrote in front, which leaves nothing to tell the reading
  // stream its length.
  Bytes bare(packed.GetData() + CZStream::kHeaderSize, packed.GetData() + packed.GetLength());
  CStream source(bare.data(), u32(bare.size()), false);
  CZStream unpacked(&source, false, 0, 0);
  ASSERT_EQ(unpacked.GetLength(), IStream::kUnknownLength);
  CChunkReader reader;
  reader.SetRegistry(&m_registry);
  reader.Begin(&unpacked, true);
  EXPECT_EQ(CObjectStream::ReadObject(&m_registry, reader), nullptr);
  // The claimed size of 0x80000000 does not fit a signed 32-bit number, and only 12 bytes follow.
  // The skip ends after 8 + 12 = 20 bytes, having taken the integer's record for part of the
  // unknown body.
  EXPECT_EQ(reader.Tell(), plain.size());
  EXPECT_TRUE(reader.IsEnd());
  EXPECT_EQ(CObjectStream::ReadObject(&m_registry, reader), nullptr);
}

TEST_F(ObjectStreamTest, TheVersionMarkerMakesEveryLaterRecordCarryAVersion) {
  const u32 tver = FourCC("TVER");
  // The version word counts towards the record's size, so a refused version can be passed over
  // like an unknown tag. The marker is recognized by its tag together with size 0.
  Reader r(m_registry, Cat({Le32(FourCC("NFO0")), Le32(0),                    // marker
                            Record(tver, Cat({Le32(2), Le32(77)})),           // version 2, accepted
                            Record(tver, Cat({Le32(3), Le32(88)})),           // version 3, skipped whole
                            Record(FourCC("SI32"), Cat({Le32(0), Le32(5)})),  // variants carry version 0
                            Record(FourCC("NFO0"), Le32(1)),                  // sized: an unknown record
                            Record(tver, Cat({Le32(1), Le32(99)}))}));
  // One call gets past the marker and returns the object behind it; the marker does not show up as
  // a null result of its own.
  TSmartPtr<CSerializable> first = r.Next();
  ASSERT_TRUE(first);
  auto* versioned = KindCast<CVersioned>(first.Get());
  ASSERT_NE(versioned, nullptr);
  EXPECT_EQ(versioned->m_uValue, 77u);
  EXPECT_EQ(versioned->m_uVersionSeen, 2u);
  EXPECT_EQ(r.reader.GetObjectVersion(), 0u);  // restored after the object

  EXPECT_FALSE(r.Next());
  EXPECT_EQ(r.reader.Tell(), 8u + 16 + 16);  // at the next record
  TSmartPtr<CSerializable> five = r.Next();
  ASSERT_TRUE(five);
  EXPECT_EQ(KindCast<CVariant>(five.Get())->AsInt(), 5);
  // The NFO0 record with a body comes back as null and does not switch the versions off: the last
  // record is still read with its version word in front.
  EXPECT_FALSE(r.Next());
  TSmartPtr<CSerializable> last = r.Next();
  ASSERT_TRUE(last);
  EXPECT_EQ(KindCast<CVersioned>(last.Get())->m_uValue, 99u);
  EXPECT_EQ(r.reader.Tell(), r.bytes.size());
}

TEST_F(ObjectStreamTest, NestedRecordsSizesAndTheMarkerRoundTrip) {
  TSmartPtr<CBox> box(new CBox);
  TSmartPtr<CBox> inner(new CBox);
  box->m_child = inner.Get();
  TSmartPtr<CVersioned> leaf(new CVersioned);
  leaf->m_uValue = 0xABCD;
  inner->m_child = leaf.Get();

  CMemoryStream s;
  ASSERT_TRUE(CObjectStream::WriteRoot(&m_registry, box.Get(), &s));
  const u32 boxx = FourCC("BOXX");
  // The marker goes right before the first versioned object, inside the boxes,
  // and each box's size counts everything nested in it.
  const Bytes leafRecord = Record(FourCC("TVER"), Cat({Le32(2), Le32(0xABCD)}));
  // The leaf's record is 8 + 8 = 16 bytes. With the 8 of the marker the inner box has size 24, and
  // with its own tag and size it gives the outer box size 32.
  const Bytes innerRecord = Record(boxx, Cat({Le32(FourCC("NFO0")), Le32(0), leafRecord}));
  EXPECT_EQ(Contents(s), Cat({kDatabaseHeader, Record(boxx, innerRecord)}));

  // Writing left the position at the end, and ReadRoot expects the header at the current position.
  s.Seek(0, IStream::kSeekStart);
  TSmartPtr<CSerializable> read(CObjectStream::ReadRoot(&m_registry, &s));
  auto* outer = KindCast<CBox>(read.Get());
  ASSERT_NE(outer, nullptr);
  auto* middle = KindCast<CBox>(outer->m_child.Get());
  ASSERT_NE(middle, nullptr);
  auto* readLeaf = KindCast<CVersioned>(middle->m_child.Get());
  ASSERT_NE(readLeaf, nullptr);
  EXPECT_EQ(readLeaf->m_uValue, 0xABCDu);
}

TEST_F(ObjectStreamTest, AFailedObjectWriteReturnsToTheRecordStart) {
  CMemoryStream s;
  CChunkWriter w;
  w.Attach(&s);
  CVariantI32 one(1, nullptr);
  ASSERT_TRUE(CObjectStream::WriteObject(&m_registry, &one, w));
  CBroken broken;
  EXPECT_FALSE(CObjectStream::WriteObject(&m_registry, &broken, w));
  // The first record takes 8 + 4 = 12 bytes. The position is back there after the failure, so the
  // next object overwrites what the broken one left.
  EXPECT_EQ(w.Tell(), 12u);
  CVariantI32 two(2, nullptr);
  ASSERT_TRUE(CObjectStream::WriteObject(&m_registry, &two, w));
  // Two records of 12 bytes must lie side by side, with nothing of the failed one between them.
  EXPECT_EQ(Bytes(s.GetData(), s.GetData() + 24),
            Cat({Record(FourCC("SI32"), Le32(1)), Record(FourCC("SI32"), Le32(2))}));
}

TEST_F(ObjectStreamTest, TheHookDecidesWhetherAReadObjectIsKept) {
  const Bytes bytes = Record(FourCC("TVER"), Le32(1));  // unversioned: no version test

  CHook reject(false);
  m_registry.SetPostLoadHook(&reject);
  Reader rejected(m_registry, bytes);
  EXPECT_FALSE(rejected.Next());
  // The smart pointer got nothing to release, so the rejecting read itself must have destroyed the
  // object.
  EXPECT_EQ(g_alive, 0);

  CHook accept(true);
  m_registry.SetPostLoadHook(&accept);
  Reader accepted(m_registry, bytes);
  // Called directly and not through Next, whose smart pointer would add a reference and hide the
  // count of 0.
  CSerializable* object = CObjectStream::ReadObject(&m_registry, accepted.reader);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->m_uiRefCnt, 0u);  // the caller takes it over
  // Without any reference no release will ever destroy the object, so the test deletes it itself.
  delete object;
  EXPECT_EQ(g_alive, 0);
}

TEST_F(ObjectStreamTest, AFileReadLeavesTheHookOutOnlyForTheKindsItPassesOver) {
  // A box in a box around an integer: both boxes reach the hook, the
  // integer is read without it.
  Bytes file = Cat({kDatabaseHeader, Record(FourCC("BOXX"), Record(FourCC("BOXX"), Record(FourCC("SI32"), Le32(7))))});
  CPassingHook hook;
  m_registry.SetPostLoadHook(&hook);
  CStream stream(file.data(), u32(file.size()), false);
  TSmartPtr<CSerializable> outer(CObjectStream::ReadRoot(&m_registry, &stream));
  ASSERT_TRUE(outer);
  // Three objects are read, but only the two boxes are counted; a 3 would mean that the integer
  // was offered too.
  EXPECT_EQ(hook.m_iAdopted, 2);
  auto* inner = KindCast<CBox>(KindCast<CBox>(outer.Get())->m_child.Get());
  ASSERT_TRUE(inner);
  auto* value = KindCast<CVariantI32>(inner->m_child.Get());
  ASSERT_TRUE(value);
  // Being passed over concerns only the hook: the integer's value is read as usual.
  EXPECT_EQ(*value->m_pValue, 7);
}
