#pragma once

// The character tests' world: the puppet "boxman" as the build makes it
// (sgbuild writes its scene and clips into a scratch folder once per run,
// and the game's data/db/puppets.hxx names them), read through the engine
// application's resource factory from a platform whose file device is that
// folder and whose random source the tests script; the test characters of
// data/characters.hxx; and puppets built from them.

#include "../../foundation/ExternalTool.h"
#include "app/EngineGameApp.h"
#include "characters/GamePuppet.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/FactoryContext.h"
#include "files/FileDevice.h"
#include "foundation/Random.h"
#include "gameapp/GameKinds.h"
#include "gameworld/BareServices.h"
#include "kinds/EngineDBKinds.h"
#include "platform/Platform.h"
#include "render/RenderDevice.h"
#include "render/VertexStream.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vost::test {

/// Answers the draws the test queues, then 0.
class CScriptedRandom final : public IRandom {
 public:
  void Seed(u32) override {}
  u32 GetSeed() override { return 0; }
  i32 NextSigned() override { return Take(m_Signed, 0); }
  u32 Next() override { return static_cast<u32>(Take(m_Signed, 0)) & 0x7FFFFFFF; }
  float NextFloat() override { return Take(m_Floats, 0.0f); }

  std::deque<i32> m_Signed;
  std::deque<float> m_Floats;

 private:
  template <typename T>
  static T Take(std::deque<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    const T value = queue.front();
    queue.pop_front();
    return value;
  }
};

/// Files from one folder, the scripted random source.
class CCharacterPlatform : public CPlatform {
 public:
  explicit CCharacterPlatform(const std::string& root) : m_Files(root.c_str(), root.c_str()) { SetInstance(this); }
  CFileSystem* GetFileDevice() override { return &m_Files; }
  IRandom* GetRandom() override { return &m_Random; }
  void Log(const char*) override {}

  CFileDevice m_Files;
  CScriptedRandom m_Random;
};

/// The folder sgbuild wrote into (with the scenes of data/slabs), once per
/// run.
inline const std::string& SgbuildFolder() {
  static ScratchDir folder;
  static const std::string path = folder.GetPath().string();
  static const bool written = (RunTool("'" VOST_SGBUILD "' '" + path + "' '" VOST_SOURCE_DIR "/data/slabs/'*/"), true);
  (void)written;
  return path;
}

/// The process's application: a database of the engine's and the game's
/// kinds and a resource factory.
class CCharacterTestApp : public CEngineGameApp {
 public:
  explicit CCharacterTestApp(CPlatform* platform) : CEngineGameApp(platform), m_pDatabase(MakeDatabase()) {
    RegisterEngineFactoryHolders();
    SetFactoryContext(new CFactoryContext());
  }
  CDBManager* GetDBManager() override { return m_pDatabase.get(); }
  CDBNodePtr Root() { return m_pDatabase->GetRoot(); }

  /// Reads the text source `name` of `folder` into the root.
  void Load(const std::string& folder, const char* name) {
    CFileDevice device(folder.c_str(), nullptr);
    m_pDatabase->SetFileSystem(&device);
    EXPECT_TRUE(m_pDatabase->LoadFile(name, m_pDatabase->GetRoot())) << name;
    m_pDatabase->SetFileSystem(nullptr);
  }

 private:
  static CDBManager* MakeDatabase() {
    RegisterEngineDBKinds();
    CDBManager* database = new CDBManager();
    RegisterGameKinds(*database);
    return database;
  }

  std::unique_ptr<CDBManager> m_pDatabase;

 public:
  /// What the worlds of the tests reach the application through.
  CBareServices m_Services{this};
};

/// A drawn part of a figure: its node's name and the corners of its mesh
/// where the scene's last transform update put them.
struct SDrawnPart {
  std::string m_sName;
  std::vector<Vec3> m_aCorners;
};

/// Every drawn part under `scene`, its corners in the world.
inline std::vector<SDrawnPart> DrawnParts(CSGObject* scene) {
  std::vector<SDrawnPart> parts;
  SG::ForEach(
      scene,
      [](CSGObject* object, void* user) {
        const auto* shape = KindCast<CSGPolyShape>(object);
        CPolyMesh* mesh = shape ? shape->m_spMesh.Get() : nullptr;
        CVertexStream* stream = mesh && mesh->GetVertexStreamCount() ? mesh->GetVertexStream(0) : nullptr;
        if (!stream) return;
        const u8* v = static_cast<const u8*>(stream->Lock(0, stream->m_uCount));
        if (!v) return;
        SDrawnPart part;
        const CSGObject* parent = shape->GetParentGroup();
        part.m_sName = parent ? parent->GetName().GetCStr() : "";
        const Matrix43& world = shape->m_Spatial.m_World.m_Transform;
        for (u32 i = 0; i < stream->m_uCount; ++i) {
          Vec3 corner;
          std::memcpy(&corner, v + i * stream->m_uStride + stream->GetAttributeOffset(0), sizeof corner);
          part.m_aCorners.push_back(world.TransformPoint(corner));
        }
        stream->Unlock();
        static_cast<std::vector<SDrawnPart>*>(user)->push_back(part);
      },
      &parts);
  return parts;
}

/// The application over sgbuild's folder with the puppets and the test
/// characters loaded; Build makes puppets of the characters.
class PuppetFixture : public ::testing::Test {
 protected:
  PuppetFixture() {
    CRenderDevice::Set(&m_Device);
    m_App.Load(VOST_SOURCE_DIR "/data/db", "puppets.hxx");
    m_App.Load(VOST_SOURCE_DIR "/tests/game/characters/data", "characters.hxx");
  }
  ~PuppetFixture() override { CRenderDevice::Set(nullptr); }

  CDBNodePtr Def(const char* name) { return m_App.Root().ResolveString(String("/characters.") + name); }
  /// A puppet built from the test character `name`; null when Build fails.
  TSmartPtr<CGamePuppet> Build(const char* name) { return Build(Def(name)); }
  TSmartPtr<CGamePuppet> Build(const CDBNodePtr& def) {
    TSmartPtr<CGamePuppet> puppet(new CGamePuppet());
    EXPECT_TRUE(def.IsValid());
    if (!puppet->Build(def, m_App.GetFactoryContext())) return TSmartPtr<CGamePuppet>();
    return puppet;
  }
  CScriptedRandom& Random() { return m_Platform.m_Random; }

  CRenderDevice m_Device;
  CCharacterPlatform m_Platform{SgbuildFolder()};
  CCharacterTestApp m_App{&m_Platform};
};

}  // namespace vost::test
