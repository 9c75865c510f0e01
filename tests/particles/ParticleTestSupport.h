#pragma once

// The particle tests' world: an output-less render device (its buffers live
// in memory), an application whose database holds data/particles.hxx (two
// materials, a handful of emitters) and whose tile map holds "dot" and
// "spark" of a plate, a manager that loaded those materials, and a camera at
// (0, 0, -10) looking down +z. The particle generator starts from 0 in every
// test.

#include "app/EngineGameApp.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "files/FileDevice.h"
#include "kinds/EngineDBKinds.h"
#include "particles/DBParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vost::test {

/// An output-less device that notes each draw it is asked for.
class CDrawNotingDevice : public CRenderDevice {
 public:
  struct SDraw {
    u32 m_uFirst;
    u32 m_uCount;
    u32 m_uBlend;
  };
  void DrawEntry(const CRenderCall& record, u32 first, u32 count, u32) override {
    m_aDraws.push_back({first, count, record.m_eBlendMode});
  }
  std::vector<SDraw> m_aDraws;
};

class CParticleTestApp : public CEngineGameApp {
 public:
  CDBManager* GetDBManager() override { return m_pDatabase; }
  CDBManager* m_pDatabase = nullptr;
};

class ParticleTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 30.0f;

  void SetUp() override {
    CRenderDevice::Set(&m_Device);
    m_spTiles = new CTileMap(true);
    m_spPlate = new CDrawPlate();
    AddTile("dot", 0.0f, 0.0f);
    AddTile("spark", 0.5f, 0.0f);
    m_App.SetPlateRegistry(m_spTiles.Get());
    RegisterEngineDBKinds();
    m_spDatabase = std::make_unique<CDBManager>();
    m_spDatabase->SetFileSystem(&m_Files);
    ASSERT_TRUE(m_spDatabase->LoadFile("particles.hxx", m_spDatabase->GetRoot()));
    m_App.m_pDatabase = m_spDatabase.get();
    CParticleManager::ResetRandom();
    m_spManager = std::make_unique<CParticleManager>();
    m_spManager->LoadMaterials();
    m_spCamera = new CSGCamera();
    m_spCamera->LookAt({0, 0, -10}, {0, 0, 0});
    m_spCamera->Apply();
    m_spManager->SetCamera(m_spCamera.Get());
  }
  void TearDown() override {
    m_Instances.clear();
    m_spManager.reset();
    m_App.m_pDatabase = nullptr;
    m_App.SetPlateRegistry(nullptr);
    m_spTiles.Reset();
    m_spPlate.Reset();
    m_spDatabase.reset();
    CDBKindRegistry::Clear();
    CRenderDevice::Set(nullptr);
  }

  /// A half-by-half tile of the plate at (u, v).
  void AddTile(const char* name, float u, float v) {
    TSmartPtr<CPlateTile> tile = new CPlateTile();
    tile->m_fU = u;
    tile->m_fV = v;
    tile->m_fDU = tile->m_fDV = 0.5f;
    tile->m_pPlate = m_spPlate.Get();
    m_spTiles->AddTile(String(name), tile.Get());
  }

  CDBNodePtr Emitter(const char* name) const {
    return m_spDatabase->GetRoot().ResolveString(String("emitters.") + name);
  }
  /// An instance of emitter `name`, held by the test.
  CParticleEmitterInstance* Make(const char* name, bool byRef = false) {
    CParticleEmitterInstance* instance = byRef ? m_spManager->CreateEmitterByRef(Emitter(name), nullptr)
                                               : m_spManager->CreateEmitter(Emitter(name), nullptr);
    if (instance) m_Instances.emplace_back(instance);
    return instance;
  }
  void Step(int steps = 1, float dt = kStep) {
    for (int i = 0; i < steps; ++i) m_spManager->Update(dt);
  }
  CParticleManager& Manager() { return *m_spManager; }

  CDrawNotingDevice m_Device;
  TSmartPtr<CTileMap> m_spTiles;
  TSmartPtr<CDrawPlate> m_spPlate;
  CFileDevice m_Files{VOST_TEST_DATA_DIR, VOST_TEST_DATA_DIR};
  std::unique_ptr<CDBManager> m_spDatabase;
  CParticleTestApp m_App;
  std::unique_ptr<CParticleManager> m_spManager;
  TSmartPtr<CSGCamera> m_spCamera;
  std::vector<TSmartPtr<CParticleEmitterInstance>> m_Instances;
};

}  // namespace vost::test
