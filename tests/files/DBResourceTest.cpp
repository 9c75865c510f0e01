// Resource nodes: what a url names, links and their failures (a node linking
// to itself, cycles), file loads through the factory with the textures they
// record, readiness, the scene graph's name narrowing, sample nodes over the
// audio device, and the registration of the kinds.

#include "FileTestSupport.h"
#include "audio/AudioDevice.h"
#include "audio/Sample.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "files/DBResource.h"
#include "files/DBSample.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "files/FileDevice.h"
#include "files/ResourceReadiness.h"
#include "files/TextureManagerBase.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::Bytes;
using test::ScratchDir;

// --- What the tests load ---------------------------------------------------------

/// "TEXR": a texture as the texture manager would make it while a resource
/// file loads: it records itself in the current resource list. Whether it is
/// ready is up to the test.
class CFakeTexture : public IResourceReadiness {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()
 public:
  bool Read(CChunkReader& reader) override {
    CFactoryContext* context = CFactoryContext::FromReader(reader);
    if (context && context->m_pTextureManager) CResourceList::Add(*context->m_pTextureManager, this);
    return true;
  }
  bool IsReady() override { return m_bReady; }
  bool m_bReady = true;
};
VOST_DEFINE_RTTI(CFakeTexture, "CFakeTexture", IResourceReadiness);
VOST_DEFINE_CLASS_RECORD(CFakeTexture, "TEXR", nullptr);

CTextureManagerBase* MakeBaseManager() { return new (std::nothrow) CTextureManagerBase(0xA); }

/// Samples for the names in `m_Files` (others come without audio data); counts
/// the loads.
class CSampleDevice : public CAudioDevice {
 public:
  TSmartPtr<CSample> LoadSample(const String& name, const CSample&) override {
    ++m_uLoads;
    TSmartPtr<CSample> sample(new CSample());
    if (m_Files.count(name.GetCStr())) {
      sample->m_spAudioData = new CAudioData();
    } else {
      sample->m_sLoadFailure = "the file cannot be opened";
    }
    return sample;
  }
  std::map<std::string, bool> m_Files = {{"sounds/click.psn", true}};
  u32 m_uLoads = 0;
};

class CResourcePlatform : public CPlatform {
 public:
  explicit CResourcePlatform(const std::string& root) : m_Files(root.c_str(), root.c_str()) { SetInstance(this); }
  CFileSystem* GetFileDevice() override { return &m_Files; }
  CAudioDevice* GetAudioDevice() override { return &m_Audio; }
  void Log(const char* text) override { m_Lines.push_back(text); }
  CFileDevice m_Files;
  CSampleDevice m_Audio;
  std::vector<std::string> m_Lines;
};

/// A resource file whose root object is an empty "TEXR".
Bytes TextureFile() {
  Bytes bytes;
  for (u32 word : {0x1A2B3C4Du, 0x10045u, FourCC("TEXR"), 0u}) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(word >> (8 * i)));
  }
  return bytes;
}

/// The file layer's part of the start-up kind table (the whole table lives
/// above the renderer).
void RegisterFileResourceKinds(CDBManager& database) {
  RegisterDBResource(database);
  RegisterDBSample(database);
}

class DBResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDBKindRegistry::Set(EDBKindSlot::Resources, &RegisterFileResourceKinds);
    CFactoryHolders::SetTextureManagerCreator(&MakeBaseManager);
    m_pContext = new CFactoryContext();
    m_pContext->m_Registry.Insert(&CFakeTexture::ms_ClassRecord);
    m_pDatabase = new CDBManager();
    m_Root = m_pDatabase->GetRoot();
    test::WriteFile(m_Dir.GetPath(), "models/props/crate.res", TextureFile());
  }
  void TearDown() override {
    m_Root.Reset();
    delete m_pDatabase;
    delete m_pContext;
    CFactoryHolders::Clear();
    CDBKindRegistry::Clear();
    CDBResource::SetNodeFinder(nullptr);
  }

  /// A new node of `kind` named `name` under the root, with "url" set.
  template <typename T>
  T* Add(const char* name, const char* url) {
    CDBNodePtr node = m_Root.FindOrCreateChild(T::ms_ClassRecord.m_pszKindName, name);
    node->SetString("url", url);
    return KindCast<T>(node.Get());
  }

  ScratchDir m_Dir;
  CResourcePlatform m_Platform{m_Dir.GetPath().string()};
  CFactoryContext* m_pContext = nullptr;
  CDBManager* m_pDatabase = nullptr;
  CDBNodePtr m_Root;
};

// --- Urls and links -------------------------------------------------------------------

TEST_F(DBResourceTest, OnlyFileAndAColonInLowerCaseNameAFile) {
  const std::pair<const char*, bool> cases[] = {{"file:a", true}, {"file:", true},  {"File:a", false},
                                                {"file", false},  {"fil:a", false}, {"", false}};
  for (const auto& [url, isFile] : cases) EXPECT_EQ(CDBResource::IsFileURL(String(url)), isFile) << url;

  // "file:" is a file with an empty path, which the file layer cannot open.
  EXPECT_FALSE(Add<CDBResource>("empty", "file:")->Load(m_pContext, 0));
  // "file" is a link: to the sibling of that name.
  CDBResource* target = Add<CDBResource>("file", "file:models/props/crate.res");
  CDBResource* link = Add<CDBResource>("link", "file");
  ASSERT_TRUE(link->Load(m_pContext, 0));
  EXPECT_NE(target->GetObject(), nullptr);
  EXPECT_EQ(link->GetObject(), target->GetObject());
  EXPECT_EQ(link->GetSourceResource(), target);
}

TEST_F(DBResourceTest, ALinkToItselfFails) {
  CDBResource* self = Add<CDBResource>("self", "self");
  EXPECT_FALSE(self->Load(m_pContext, 0));
  EXPECT_EQ(self->GetObject(), nullptr);
  EXPECT_EQ(self->GetSourceResource(), self);
}

TEST_F(DBResourceTest, ACycleOfLinksFailsAtTheDepthLimit) {
  // Two nodes, three, and a link to the node's own parent, whose subtree
  // holds the node again.
  Add<CDBResource>("a", "b");
  Add<CDBResource>("b", "a");
  Add<CDBSample>("c", "d");
  Add<CDBSample>("d", "e");
  Add<CDBSample>("e", "c");
  CDBNodePtr folder = m_Root.FindOrCreateChild("node", "folder");
  CDBNodePtr up = folder.FindOrCreateChild("res", "up");
  up->SetString("url", "/folder");

  for (const char* name : {"a", "c", "folder.up"}) {
    SCOPED_TRACE(name);
    CDBResource* node = KindCast<CDBResource>(m_Root.ResolveString(String(name)).Get());
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->Load(m_pContext, 0));
    EXPECT_EQ(node->GetObject(), nullptr);
    EXPECT_EQ(node->GetSourceResource(), nullptr);
  }
  EXPECT_FALSE(m_Root.LoadResources(m_pContext, 0));
}

TEST_F(DBResourceTest, ALinkedObjectStaysWhenTheTargetIsUnloaded) {
  CDBResource* target = Add<CDBResource>("target", "file:models/props/crate.res");
  CDBResource* link = Add<CDBResource>("link", "target");
  ASSERT_TRUE(target->Load(m_pContext, 0));
  // Reading the link takes the object over without a load.
  IObject* object = link->GetObject();
  ASSERT_NE(object, nullptr);
  target->Unload();
  EXPECT_EQ(target->GetObject(), nullptr);
  EXPECT_EQ(link->GetObject(), object);
}

// --- File loads, dependencies and readiness -------------------------------------------------

TEST_F(DBResourceTest, AFileLoadRecordsItsTexturesAndWaitsForThem) {
  CDBResource* node = Add<CDBResource>("crate", "file:models/props/crate.res");
  EXPECT_TRUE(node->IsReady());  // nothing loaded, nothing to wait for
  ASSERT_TRUE(node->Load(m_pContext, 0));
  auto* texture = KindCast<CFakeTexture>(node->GetObject());
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(node->GetDependencies().GetCount(), 1u);
  EXPECT_EQ(node->GetDependencies().Get(0), texture);

  texture->m_bReady = false;
  EXPECT_FALSE(node->IsReady());
  texture->m_bReady = true;
  EXPECT_TRUE(node->IsReady());

  // Loaded already: the file is not read again, whatever the url says now.
  node->SetString("url", "file:missing.res");
  EXPECT_TRUE(node->Load(m_pContext, 0));
  EXPECT_EQ(node->GetObject(), texture);

  // A copy shares the object but waits on nothing.
  TSmartPtr<CDBNode> copy = node->Clone();
  ASSERT_NE(KindCast<CDBResource>(copy.Get()), nullptr);
  EXPECT_EQ(KindCast<CDBResource>(copy.Get())->GetObject(), texture);
  EXPECT_EQ(KindCast<CDBResource>(copy.Get())->GetDependencies().GetCount(), 0u);

  node->Unload();
  EXPECT_EQ(node->GetDependencies().GetCount(), 0u);
  EXPECT_EQ(node->GetObject(), nullptr);
}

TEST_F(DBResourceTest, ANestedLoadGivesTheOuterLoadItsTextureStateBack) {
  // The link's load runs the target's file load inside it; afterwards the
  // texture manager records into the list that was current before either.
  Add<CDBResource>("crate", "file:models/props/crate.res");
  CDBResource* link = Add<CDBResource>("link", "crate");
  CTextureManagerBase& manager = *m_pContext->m_pTextureManager;
  CResourceList outer;
  manager.SetResourceList(&outer);
  manager.SetLoadFlag(1);

  ASSERT_TRUE(link->Load(m_pContext, 0));
  EXPECT_EQ(manager.GetResourceList(), &outer);
  EXPECT_TRUE(manager.UsesLoadFlag(0));
  manager.ClearResourceList();

  // A failed file load puts it back as well.
  CDBResource* missing = Add<CDBResource>("missing", "file:missing.res");
  manager.SetResourceList(&outer);
  EXPECT_FALSE(missing->Load(m_pContext, 1));
  EXPECT_EQ(manager.GetResourceList(), &outer);
  manager.ClearResourceList();
}

TEST_F(DBResourceTest, AFileNeedsAFactory) {
  EXPECT_FALSE(Add<CDBResource>("crate", "file:models/props/crate.res")->Load(nullptr, 0));
  EXPECT_FALSE(Add<CDBResource>("none", "")->Load(m_pContext, 0));
}

TEST_F(DBResourceTest, TheRootFolderIsTheFirstFolderOfAFilePath) {
  const std::pair<const char*, const char*> cases[] = {
      {"file:models\\props\\crate.res", "models"},
      {"file:models/crate.res", "models"},
      {"file:crate.res", nullptr},
      {"crate", nullptr},
  };
  for (const auto& [url, folder] : cases) {
    SCOPED_TRACE(url);
    String out("unchanged");
    EXPECT_EQ(Add<CDBResource>("r", url)->GetRootFolder(out), folder != nullptr);
    EXPECT_STREQ(out.GetCStr(), folder ? folder : "unchanged");
  }
}

// --- Named parts of scene-graph objects -----------------------------------------------------------

IObject* g_pAsked = nullptr;
std::string g_Name;

IObject* FindPart(IObject* object, const char* name) {
  g_pAsked = object;
  g_Name = name;
  return object;
}

TEST_F(DBResourceTest, ANodeNameAsksTheSceneGraphForThePart) {
  CDBResource* node = Add<CDBResource>("crate", "file:models/props/crate.res");
  ASSERT_TRUE(node->Load(m_pContext, 0));
  IObject* whole = node->GetObject();
  node->SetString("nodename", "lid");
  // Without the scene graph no object can have named parts.
  EXPECT_EQ(node->GetObject(), nullptr);
  CDBResource::SetNodeFinder(&FindPart);
  EXPECT_EQ(node->GetObject(), whole);
  EXPECT_EQ(g_pAsked, whole);
  EXPECT_EQ(g_Name, "lid");
}

// --- Samples ----------------------------------------------------------------------------

TEST_F(DBResourceTest, SamplesOfOneFileShareTheFirstNodesSettings) {
  CDBSample* first = Add<CDBSample>("first", "file:sounds/click.psn");
  first->SetReal("volume", 0.5f);
  first->SetBool("loop", true);
  CDBSample* second = Add<CDBSample>("second", "file:sounds/click.psn");
  second->SetReal("volume", 0.9f);
  CDBSample* quiet = Add<CDBSample>("quiet", "file:sounds/click.psn");

  ASSERT_TRUE(m_Root.LoadResources(m_pContext, 0));
  auto* sample = KindCast<CSample>(first->GetObject());
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(second->GetObject(), sample);
  EXPECT_EQ(quiet->GetObject(), sample);
  EXPECT_EQ(m_Platform.m_Audio.m_uLoads, 1u);
  EXPECT_FLOAT_EQ(sample->m_fVolume, 0.5f);
  EXPECT_TRUE(sample->m_bLoop);
  EXPECT_TRUE(sample->m_bSmooth);
  EXPECT_STREQ(sample->m_sName.GetCStr(), "sounds/click.psn");

  // A node that does not set the volume is silent.
  first->Unload();
  EXPECT_EQ(m_Platform.m_Audio.GetSampleCount(), 0u);
  second->Unload();
  ASSERT_TRUE(quiet->Load(m_pContext, 0));
  EXPECT_NE(quiet->GetObject(), nullptr);
  quiet->Unload();
  ASSERT_TRUE(quiet->Load(m_pContext, 0));
  EXPECT_FLOAT_EQ(KindCast<CSample>(quiet->GetObject())->m_fVolume, 0.0f);
}

TEST_F(DBResourceTest, ASampleWithoutSoundFailsAndALinkedSampleIsShared) {
  EXPECT_FALSE(Add<CDBSample>("gone", "file:sounds/gone.psn")->Load(m_pContext, 0));
  // The silence is named: the file, the node and the reason.
  EXPECT_EQ(m_Platform.m_Lines,
            (std::vector<std::string>{"sound: cannot load 'sounds/gone.psn' for /gone: the file cannot be opened"}));
  EXPECT_FALSE(Add<CDBSample>("none", "")->Load(m_pContext, 0));

  CDBSample* target = Add<CDBSample>("click", "file:sounds/click.psn");
  CDBSample* link = Add<CDBSample>("alias", "click");
  ASSERT_TRUE(link->Load(m_pContext, 0));
  EXPECT_NE(link->GetObject(), nullptr);
  EXPECT_EQ(link->GetObject(), target->GetObject());
  // A link to a node without a sample still loads, empty.
  CDBSample* toEmpty = Add<CDBSample>("toGone", "gone");
  EXPECT_TRUE(toEmpty->Load(m_pContext, 0));
  EXPECT_EQ(toEmpty->GetObject(), nullptr);
  EXPECT_FALSE(Add<CDBSample>("nowhere", "missing")->Load(m_pContext, 0));
}

// --- Kinds -------------------------------------------------------------------------------

TEST_F(DBResourceTest, EveryDatabaseMadeAfterRegistrationKnowsTheKinds) {
  const std::pair<const char*, const CRTTI*> kinds[] = {{"res", &CDBResource::ms_RTTI},
                                                        {"sample", &CDBSample::ms_RTTI}};
  for (const auto& [kind, type] : kinds) {
    CDBNodePtr node = m_Root.FindOrCreateChild(kind, kind);
    EXPECT_TRUE(node.Get() && node->GetRTTI() == type) << kind;
  }
  // A sample node lists its settings with their defaults.
  CDBNodePtr sample = m_Root.ResolveChild("sample");
  EXPECT_FLOAT_EQ(sample->GetReal("volume", -1.0f), 0.0f);
  EXPECT_TRUE(sample->GetBool("smooth", false));
  EXPECT_EQ(sample->Find("nodename"), nullptr);
  EXPECT_NE(m_Root.ResolveChild("res")->Find("nodename"), nullptr);
}

}  // namespace
}  // namespace vost
