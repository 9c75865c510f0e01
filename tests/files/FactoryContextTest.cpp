// The resource factory: its registry and holder order, resource files read
// from the platform's file device, embedded objects with progress, and null
// references written as "#RES".

#include "FileTestSupport.h"
#include "database/ObjectStream.h"
#include "files/CollisionResource.h"
#include "files/DummyResource.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "files/FileDevice.h"
#include "files/TextureManagerBase.h"
#include "foundation/MemoryStream.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost {
namespace {

using test::Bytes;
using test::ScratchDir;

// --- Test classes that resource files of these tests hold ---------------------

CFactoryContext* ContextOf(const CChunkWriter& writer) {
  // A writer without a registry gives null here; the caller turns that into a failed write, so the
  // context is not dereferenced.
  return writer.GetRegistry() ? KindCast<CFactoryContext>(writer.GetRegistry()->GetContext()) : nullptr;
}

/// "TNOD": u32 count, then that many embedded objects (null allowed).
class CTestNode : public CSerializable {
  VOST_DECLARE_CLASS_RECORD()
 public:
  bool Read(CChunkReader& reader) override {
    CFactoryContext* context = CFactoryContext::FromReader(reader);
    u32 count = 0;
    if (!context || !reader.ReadU32(count)) return false;
    // Whatever ReadObject returns is stored, null included, so the children keep the file's order
    // and their number equals the count that was read.
    for (u32 i = 0; i < count; ++i) m_Children.emplace_back(context->ReadObject(reader));
    return true;
  }
  bool Write(CChunkWriter& writer) const override {
    CFactoryContext* context = ContextOf(writer);
    // The count goes out ahead of the children because Read needs it to know how many records to
    // ask for.
    if (!context || !writer.WriteU32(static_cast<u32>(m_Children.size()))) return false;
    for (const auto& child : m_Children) {
      // A null child is passed on as null and becomes a record of its own. Skipping it would leave
      // fewer records than the count already written.
      if (!context->WriteObject(child.Get(), writer)) return false;
    }
    return true;
  }
  std::vector<TSmartPtr<CSerializable>> m_Children;
};
VOST_DEFINE_CLASS_RECORD(CTestNode, "TNOD", nullptr);

/// "PROB": one u32, 0 failing the read; notes the texture manager's current
/// folder as it reads.
struct SProbeSeen {
  std::string folder = "<not read>";
  u32 depth = 0;
};
// Global because the factory creates the probe itself, and after a failed read the test gets no
// object to ask. SetUp resets it, so one test's folder does not show up in the next.
SProbeSeen g_Probe;

class CProbe : public CSerializable {
  VOST_DECLARE_CLASS_RECORD()
 public:
  bool Read(CChunkReader& reader) override {
    // Without a factory or a texture manager the probe keeps "<not read>", which cannot be
    // mistaken for a real folder.
    if (CFactoryContext* context = CFactoryContext::FromReader(reader); context && context->m_pTextureManager) {
      // Noted before the value is read, so a record that goes on to fail still shows which folder
      // was current.
      g_Probe.folder = context->m_pTextureManager->GetCurrentDirectory().GetCStr();
      g_Probe.depth = context->m_pTextureManager->GetDirectoryDepth();
    }
    return reader.ReadU32(m_uValue) && m_uValue != 0;
  }
  bool Write(CChunkWriter& writer) const override { return writer.WriteU32(m_uValue); }
  // Starts at 1 because 0 fails the read: a probe written without being touched can be read back.
  u32 m_uValue = 1;
};
VOST_DEFINE_CLASS_RECORD(CProbe, "PROB", nullptr);

/// "VERS": as PROB without the probe, but with versions 0 to 1, so writing
/// one makes the stream versioned.
class CVersioned : public CProbe {
  VOST_DECLARE_CLASS_RECORD()
 public:
  // Replaces the inherited Read, so 0 is accepted here and g_Probe stays untouched. Write still
  // comes from CProbe.
  bool Read(CChunkReader& reader) override { return reader.ReadU32(m_uValue); }
};
// Spelled out because the macro used for the other two classes has no arguments for a version
// range; here the range is 0 to 1.
CClassRecord CVersioned::ms_ClassRecord = {&TClassCreators<CVersioned>::kTable, 0, 1, FourCC("VERS"), nullptr, 0};

CTextureManagerBase* MakeBaseManager() { return new (std::nothrow) CTextureManagerBase(0xA); }

// Insert is given the record's address, so the record has static storage and outlasts any registry
// a test builds.
const CClassRecord kFakeTexture = {&TClassCreators<CSerializable>::kTable, 0, 0, FourCC("TEXT"), nullptr, 0};
void RegisterFakeTexture(CObjectRegistry& registry) { registry.Insert(&kFakeTexture); }

class CFilePlatform : public CPlatform {
 public:
  // One folder serves as both roots. The body runs after m_Device is built, so the platform
  // becomes current with its device ready.
  explicit CFilePlatform(const std::string& root) : m_Device(root.c_str(), root.c_str()) { SetInstance(this); }
  CFileSystem* GetFileDevice() override { return &m_Device; }
  // Lines are kept one by one because the tests compare the whole list: an extra or repeated
  // message fails them as surely as a missing one.
  void Log(const char* text) override { m_Lines.push_back(text); }
  CFileDevice m_Device;
  std::vector<std::string> m_Lines;
};

class CRecordProgress : public IFactoryProgressListener {
 public:
  void OnProgress(float fraction) override { m_Seen.push_back(fraction); }
  std::vector<float> m_Seen;
};

Bytes Words(std::initializer_list<u32> words) {
  Bytes bytes;
  for (u32 w : words) {
    // Lowest byte first, whatever the host's own order: 0x10045 becomes 45 00 01 00. FourCC keeps
    // its first character lowest, so a tag comes out as readable letters.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(w >> (8 * i)));
  }
  return bytes;
}

class FactoryContext : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the context is built, because the context gets its texture manager while it
    // is constructed. Without a creator m_pTextureManager stays null, as the FactoryHolders test
    // shows.
    CFactoryHolders::SetTextureManagerCreator(&MakeBaseManager);
    m_pContext = new CFactoryContext();
    m_pContext->m_Registry.Insert(&CTestNode::ms_ClassRecord);
    m_pContext->m_Registry.Insert(&CProbe::ms_ClassRecord);
    m_pContext->m_Registry.Insert(&CVersioned::ms_ClassRecord);
    g_Probe = SProbeSeen();
  }
  void TearDown() override {
    delete m_pContext;
    // The holders are static and outlive the fixture. A creator left behind would give the
    // FactoryHolders test a texture manager where it expects none.
    CFactoryHolders::Clear();
  }

  /// The file `name` in the platform's data folder.
  void Put(const std::string& name, const Bytes& bytes) { test::WriteFile(m_Dir.GetPath(), name, bytes); }

  // Declared before m_Platform, whose initializer asks for this folder's path; the folder is also
  // destroyed after the platform.
  ScratchDir m_Dir;
  CFilePlatform m_Platform{m_Dir.GetPath().string()};
  CFactoryContext* m_pContext = nullptr;
};

TEST_F(FactoryContext, HeaderVersionsOutsideTheRangeAreRefused) {
  // Both ends of the range are accepted: 0x10010 and 0x10045 load, while their neighbours 0x1000F
  // and 0x10046 do not.
  const std::pair<u32, bool> cases[] = {{0x1000F, false}, {0x10010, true}, {0x10045, true}, {0x10046, false}};
  for (const auto& [version, accepted] : cases) {
    // Two header words, the file tag and the version, then the root record: its tag and a payload
    // size of 0. The same name is rewritten in each round, so both refusals name core.res.
    Put("core.res", Words({0x1A2B3C4D, version, FourCC("CORE"), 0}));
    TSmartPtr<CSerializable> object(m_pContext->LoadFile("core.res"));
    EXPECT_EQ(object.Get() != nullptr, accepted) << std::hex << version;
    if (object) {
      EXPECT_TRUE(IsKindOf<CCollisionResource>(object.Get()));
    }
  }
  // The version is a good one here, so the refusal can come only from the first word.
  Put("other.res", Words({0xDA7ABA5E, 0x10045, FourCC("CORE"), 0}));
  EXPECT_EQ(m_pContext->LoadFile("other.res"), nullptr);
  EXPECT_EQ(m_pContext->LoadFile("missing.res"), nullptr);
  // A null path is refused without a message, which is why the list below has four lines for five
  // failed loads.
  EXPECT_EQ(m_pContext->LoadFile(nullptr), nullptr);
  // Each file that did not load is named once, with the reason.
  EXPECT_EQ(
      m_Platform.m_Lines,
      (std::vector<std::string>{"resource: cannot read 'core.res': its header's version is not one this reader takes",
                                "resource: cannot read 'core.res': its header's version is not one this reader takes",
                                "resource: cannot read 'other.res': its header's tag is not this kind of file's",
                                "resource: cannot read 'missing.res': it cannot be opened"}));
}

TEST_F(FactoryContext, FileFolderIsOnTheDirectoryStackWhileItLoads) {
  CTextureManagerBase& manager = *m_pContext->m_pTextureManager;
  // The two files differ in the last word alone: 1 lets CProbe::Read succeed, 0 makes it fail
  // after it has noted the folder.
  Put("levels/l1/good.res", Words({0x1A2B3C4D, 0x10045, FourCC("PROB"), 4, 1}));
  Put("levels/l1/bad.res", Words({0x1A2B3C4D, 0x10045, FourCC("PROB"), 4, 0}));

  // Asked for with backslashes, yet the folder is noted with forward slashes.
  TSmartPtr<CSerializable> good(m_pContext->LoadFile("levels\\l1\\good.res"));
  EXPECT_TRUE(good);
  EXPECT_EQ(g_Probe.folder, "levels/l1");
  // Depth 1 while the root is being read and 0 afterwards: the load pushes one folder and takes it
  // off again.
  EXPECT_EQ(g_Probe.depth, 1u);
  EXPECT_EQ(manager.GetDirectoryDepth(), 0u);

  // Both records are cleared so that the second half sees what the failing load did and nothing
  // left from the first.
  g_Probe = SProbeSeen();
  m_Platform.m_Lines.clear();
  EXPECT_EQ(m_pContext->LoadFile("levels/l1/bad.res"), nullptr);
  EXPECT_EQ(m_Platform.m_Lines,
            std::vector<std::string>{
                "resource: cannot read 'levels/l1/bad.res': its root record cannot be read (a kind not known here, or "
                "damage)"});
  EXPECT_EQ(g_Probe.folder, "levels/l1");  // it did read, and failed
  // The folder comes off on the failure path too; otherwise later loads would start with a stale
  // folder on the stack.
  EXPECT_EQ(manager.GetDirectoryDepth(), 0u);
}

TEST_F(FactoryContext, NullIsWrittenAsAnEmptyDummyAndReadsBackAsNull) {
  CMemoryStream stream;
  CChunkWriter writer;
  writer.SetRegistry(&m_pContext->m_Registry);
  writer.Attach(&stream);
  CProbe probe;
  probe.m_uValue = 7;
  // The null goes first, so reading the probe behind it shows that the null record is consumed to
  // its exact end.
  ASSERT_TRUE(m_pContext->WriteObject(nullptr, writer));
  ASSERT_TRUE(m_pContext->WriteObject(&probe, writer));
  // Tag and zero size make 8 bytes in all; what follows belongs to the probe.
  EXPECT_EQ(Bytes(stream.GetData(), stream.GetData() + 8), Bytes({'#', 'R', 'E', 'S', 0, 0, 0, 0}));

  // Writing left the position at the end, so the stream is rewound before reading.
  stream.Seek(0, IStream::kSeekStart);
  CChunkReader reader;
  reader.SetRegistry(&m_pContext->m_Registry);
  reader.Begin(&stream, true);
  EXPECT_EQ(m_pContext->ReadObject(reader), nullptr);
  TSmartPtr<CSerializable> next(m_pContext->ReadObject(reader));
  ASSERT_TRUE(next);
  // 7 differs from the default of 1, so the value must have come from the stream.
  EXPECT_EQ(static_cast<CProbe*>(next.Get())->m_uValue, 7u);
}

TEST_F(FactoryContext, ProgressCountsWholeKibibytes) {
  CRecordProgress progress;
  m_pContext->m_pProgressListener = &progress;
  const Bytes core = Words({FourCC("CORE"), 0});

  // A short stream reports 1 after each object, and nothing for null.
  CMemoryStream small;
  small.WriteAll(core.data(), 8);
  // A record with tag 0 and size 0 also reads as null, and the listener hears nothing of it.
  const Bytes null = Words({0, 0});
  small.WriteAll(null.data(), 8);
  small.Seek(0, IStream::kSeekStart);
  CChunkReader reader;
  reader.Begin(&small, true);
  TSmartPtr<CSerializable> first(m_pContext->ReadObject(reader));
  EXPECT_EQ(m_pContext->ReadObject(reader), nullptr);
  EXPECT_EQ(progress.m_Seen, std::vector<float>({1.0f}));

  // 10 KiB, read up to byte 5119: 4 whole KiB of 10.
  CMemoryStream large;
  Bytes bytes(10 * 1024, 0);
  // The 8-byte record ends at 5111 + 8 = 5119, one byte short of 5 KiB. Counting whole KiB gives 4
  // of 10, so 0.4; rounding would give 0.5.
  std::copy(core.begin(), core.end(), bytes.begin() + 5111);
  large.WriteAll(bytes.data(), static_cast<u32>(bytes.size()));
  large.Seek(5111, IStream::kSeekStart);
  reader.Begin(&large, true);
  TSmartPtr<CSerializable> second(m_pContext->ReadObject(reader));
  ASSERT_EQ(large.Tell(), 5119u);
  // The listener still holds the 1.0 from the short stream, so the new fraction is at index 1.
  ASSERT_EQ(progress.m_Seen.size(), 2u);
  EXPECT_FLOAT_EQ(progress.m_Seen[1], 0.4f);
}

TEST_F(FactoryContext, ReadersFindTheFactoryOnlyThroughItsRegistry) {
  CChunkReader reader;
  EXPECT_EQ(CFactoryContext::FromReader(reader), nullptr);
  reader.SetRegistry(&m_pContext->m_Registry);
  EXPECT_EQ(CFactoryContext::FromReader(reader), m_pContext);

  // Same tag and versions as the factory's own registry, so the context is what makes the
  // difference below.
  CObjectRegistry other(0x1A2B3C4D, 0x10045, 0x10010);
  // A context that is set but is no factory: FromReader must check its class, not just that it is
  // there.
  IObject notAFactory;
  other.SetContext(&notAFactory);
  reader.SetRegistry(&other);
  EXPECT_EQ(CFactoryContext::FromReader(reader), nullptr);

  // A class that needs the factory cannot be read through another registry.
  other.Insert(&CTestNode::ms_ClassRecord);
  CMemoryStream stream;
  // A well-formed node: 4 bytes of payload holding a count of 0. The read therefore fails because
  // CTestNode::Read finds no factory, not because of the data.
  const Bytes bytes = Words({FourCC("TNOD"), 4, 0});
  stream.WriteAll(bytes.data(), static_cast<u32>(bytes.size()));
  stream.Seek(0, IStream::kSeekStart);
  reader.Begin(&stream, true);
  EXPECT_EQ(CObjectStream::ReadObject(&other, reader), nullptr);
}

// Does not use the fixture, so neither a texture manager creator nor the test classes are set up.
TEST(FactoryHolders, RegisterInTableOrderThenTextureThenTypedValues) {
  // The holders get the addresses of these locals, so Clear has to run before the test returns.
  const CClassRecord mesh = {&TClassCreators<CSerializable>::kTable, 0, 0, FourCC("MESH"), nullptr, 0};
  const CClassRecord object = {&TClassCreators<CSerializable>::kTable, 0, 0, FourCC("SGOB"), nullptr, 0};
  const CClassRecord legacy = {&TClassCreators<CSerializable>::kTable, 0, 0, FourCC("LMAR"), nullptr, 0};
  // Handed in out of order, as libraries start up in their own order.
  CFactoryHolders::Set(EFactoryHolder::LegacyMaterialArray, &legacy);
  CFactoryHolders::Set(EFactoryHolder::SGObject, &object);
  CFactoryHolders::Set(EFactoryHolder::Mesh, &mesh);
  CFactoryHolders::SetTextureClassRegistrar(&RegisterFakeTexture);

  CFactoryContext context;
  EXPECT_EQ(context.m_pTextureManager, nullptr);  // no maker was handed in
  std::vector<std::string> tags;
  context.m_Registry.ForEachByTag([&](const CClassRecord* r) {
    const u32 tag = r->m_uTag;  // reading order: first character lowest
    // The lowest byte is the first character, so shifting up by 8 bits at a time spells the tag in
    // reading order.
    tags.push_back({char(tag), char(tag >> 8), char(tag >> 16), char(tag >> 24)});
  });
  // Fatal on failure, because the next check takes begin() + 5 and would run past the end of a
  // shorter list.
  ASSERT_GE(tags.size(), 5u);
  // LMAR was set first yet comes after SGOB: the holder table decides the order. CORE appears
  // although nobody set it here, and TEXT from the registrar follows the holders.
  EXPECT_EQ(std::vector<std::string>(tags.begin(), tags.begin() + 5),
            std::vector<std::string>({"MESH", "CORE", "SGOB", "LMAR", "TEXT"}));
  EXPECT_EQ(tags.size(), 5u + 34u);  // every typed-value kind
  // The tag used for null references is not registered, so a registry lookup cannot find a class
  // for it.
  EXPECT_EQ(context.m_Registry.FindByTag(FourCC("#RES")), nullptr);
  EXPECT_EQ(context.m_Registry.GetFileTag(), 0x1A2B3C4Du);
  EXPECT_EQ(context.m_Registry.GetMaxVersion(), 0x10045u);
  EXPECT_EQ(context.m_Registry.GetMinVersion(), 0x10010u);

  CFactoryHolders::Clear();
  EXPECT_EQ(CFactoryHolders::Get(EFactoryHolder::Mesh), nullptr);
  // The collision resource is a built-in entry that Clear leaves in place, unlike the mesh set
  // above.
  EXPECT_EQ(CFactoryHolders::Get(EFactoryHolder::CollisionResource), &CCollisionResource::ms_ClassRecord);
}

TEST_F(FactoryContext, WrittenFilesReadWithAnIndependentReader) {
  CTestNode root;
  TSmartPtr<CTestNode> inner(new CTestNode);
  TSmartPtr<CProbe> probe(new CProbe);
  probe->m_uValue = 5;
  TSmartPtr<CVersioned> versioned(new CVersioned);
  versioned->m_uValue = 9;
  inner->m_Children = {probe.Get(), versioned.Get()};
  // The same probe hangs under both inner and root. It is written out in full both times; the
  // printout shows two PROB records with value 5.
  root.m_Children = {new CCollisionResource, nullptr, inner.Get(), probe.Get()};

  CMemoryStream stream;
  ASSERT_TRUE(CObjectStream::WriteRoot(&m_pContext->m_Registry, &root, &stream));
  const std::string path = m_Dir.Write("written.res", Bytes(stream.GetData(), stream.GetData() + stream.GetLength()));
  const std::string printed = test::RunTool("/usr/bin/python3 " VOST_TEST_DATA_DIR "/resfile.py " + path);
  // The first PROB precedes the versioned class and holds its value alone, 4 bytes. The last one
  // follows it and carries a version word as well, v=0, which makes 8.
  EXPECT_EQ(printed,
            "file 00010045\n"
            "TNOD size=84\n"
            "  CORE size=0\n"
            "  #RES size=0\n"
            "  TNOD size=40\n"
            "    PROB size=4 value=5\n"
            "    VERS size=8 v=1 value=9\n"
            "  PROB size=8 v=0 value=5\n");

  // And the engine reads its own file back the same way.
  Put("written.res", Bytes(stream.GetData(), stream.GetData() + stream.GetLength()));
  TSmartPtr<CSerializable> back(m_pContext->LoadFile("written.res"));
  ASSERT_TRUE(back);
  const auto& children = static_cast<CTestNode*>(back.Get())->m_Children;
  ASSERT_EQ(children.size(), 4u);
  EXPECT_TRUE(IsKindOf<CCollisionResource>(children[0].Get()));
  // The null keeps its place at index 1, so the children after it do not move up.
  EXPECT_EQ(children[1].Get(), nullptr);
  EXPECT_EQ(static_cast<CProbe*>(children[3].Get())->m_uValue, 5u);
}

}  // namespace
}  // namespace vost
