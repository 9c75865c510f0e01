// A full particle pool simulated and built, frame after frame.
//
// The manager's pool of 1500 is kept full by six emitters in front of the
// camera (two materials, one additive; spherical bursts with gravity, drag,
// spin, growth and fading), each emitting 300 particles a second that live
// two seconds, so the pool is oversubscribed and the manager throttles as in
// a busy scene. The materials and emitters are database nodes parsed from
// text, as the game's are; the device is output-less. After two seconds of
// simulation that are not timed, each iteration is one 1/30 s step
// (CParticleManager::Update) and the frame's quads (BuildQuads): sorted back
// to front per material and written into the shared vertex stream.
//
// Goals: under 1 ms a frame, and no heap allocation but the frame's sort list
// (the counter "allocs" is the blocks taken per frame, counted at the C
// library). BM_ParticleFrameSubmitted adds the draw records (SubmitQuads) to
// show what the submission costs on top.

#include "BenchRatio.h"
#include "HeapCount.h"
#include "app/EngineGameApp.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "foundation/Stream.h"
#include "kinds/EngineDBKinds.h"
#include "particles/ParticleManager.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGCamera.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace vost;

namespace {

const char* const kParticleSource = R"(
particles
{
	materials
	{
		mat0 { }
		mat1 { bool additive = true }
	}
}
emitters
{
	emitter smoke
	{
		real emit_rate = 300
		real life_time = 2
		real width = 0.6
		real height = 0.6
		real base_width = 0.2
		real scale_up_time = 0.5
		real fade_in_time = 0.2
		real fade_out_time = 0.5
		bool active_when_visible = true
		bool spherical = true
		vec3 min_yaw_pitch_radius = 0, 0, 0
		vec3 max_yaw_pitch_radius = 360, 90, 0.5
		vec3 min_yaw_pitch_speed = 0, 30, 1
		vec3 max_yaw_pitch_speed = 360, 90, 3
		real drag = 0.02
		real min_angle_velocity = -4
		real max_angle_velocity = 4
		string material = "mat0"
		string box0 = "dot"
		string box1 = "spark"
	}
	emitter sparks
	{
		real emit_rate = 300
		real life_time = 2
		real width = 0.2
		real height = 0.2
		real fade_out_time = 0.5
		real gravity = -10
		bool active_when_visible = true
		bool spherical = true
		vec3 min_yaw_pitch_speed = 0, 20, 4
		vec3 max_yaw_pitch_speed = 360, 80, 8
		bool bounce = true
		real bounciness = 0.5
		string material = "mat1"
		string box0 = "spark"
	}
}
)";

/// The application the manager reads its database and tiles from.
class CParticleBenchApp : public CEngineGameApp {
 public:
  CDBManager* GetDBManager() override { return m_pDatabase; }
  CDBManager* m_pDatabase = nullptr;
};

/// A device that draws nothing.
class CSilentDevice : public CRenderDevice {
 public:
  void DrawEntry(const CRenderCall&, u32, u32, u32) override {}
};

class CParticleScene {
 public:
  CParticleScene() {
    CRenderDevice::Set(&m_Device);
    m_spTiles = new CTileMap(true);
    m_spPlate = new CDrawPlate();
    AddTile("dot", 0.0f, 0.0f);
    AddTile("spark", 0.5f, 0.0f);
    m_App.SetPlateRegistry(m_spTiles.Get());
    RegisterEngineDBKinds();
    CDBParser::BuildGrammar();
    m_spDatabase = new CDBManager();
    {
      std::string text = kParticleSource;
      CDBParser parser(m_spDatabase.Get());
      CStream stream(text.data(), static_cast<u32>(text.size()), false);
      parser.ParseStream(&stream, 0, String("particles.hxx"));
    }
    m_App.m_pDatabase = m_spDatabase.Get();
    CParticleManager::ResetRandom();
    m_spManager = std::make_unique<CParticleManager>();
    m_spManager->LoadMaterials();
    m_spCamera = new CSGCamera();
    m_spCamera->LookAt({0, 4, -25}, {0, 2, 0});
    m_spCamera->Apply();
    m_spManager->SetCamera(m_spCamera.Get());
    const char* names[] = {"smoke", "sparks"};
    for (int i = 0; i < 6; ++i) {
      CDBNodePtr node = m_spDatabase->GetRoot().ResolveString(String("emitters.") + names[i % 2]);
      TSmartPtr<CParticleEmitterInstance> instance(m_spManager->CreateEmitter(node, nullptr));
      if (!instance) return;
      instance->m_uFlags |= CParticleEmitterInstance::kNeverCulled;
      instance->m_Transform.Translation() = {float(i - 3) * 4.0f, 0.0f, float(i % 3) * 3.0f};
      m_Instances.push_back(instance);
    }
    for (int i = 0; i < 60; ++i) m_spManager->Update(1.0f / 30.0f);
    m_bReady = m_spManager->GetMaterialCount() == 2 && m_spManager->GetLiveCount() > 1400;
  }
  ~CParticleScene() {
    m_Instances.clear();
    m_spManager.reset();
    m_App.m_pDatabase = nullptr;
    m_App.SetPlateRegistry(nullptr);
    m_spDatabase.Reset();
    CDBKindRegistry::Clear();
    CRenderDevice::Set(nullptr);
  }

  bool IsReady() const { return m_bReady; }
  CParticleManager& Manager() { return *m_spManager; }

 private:
  void AddTile(const char* name, float u, float v) {
    TSmartPtr<CPlateTile> tile = new CPlateTile();
    tile->m_fU = u;
    tile->m_fV = v;
    tile->m_fDU = tile->m_fDV = 0.5f;
    tile->m_pPlate = m_spPlate.Get();
    m_spTiles->AddTile(String(name), tile.Get());
  }

  CSilentDevice m_Device;
  TSmartPtr<CTileMap> m_spTiles;
  TSmartPtr<CDrawPlate> m_spPlate;
  TSmartPtr<CDBManager> m_spDatabase;
  CParticleBenchApp m_App;
  std::unique_ptr<CParticleManager> m_spManager;
  TSmartPtr<CSGCamera> m_spCamera;
  std::vector<TSmartPtr<CParticleEmitterInstance>> m_Instances;
  bool m_bReady = false;
};

void RunFrames(benchmark::State& state, bool submit) {
  CParticleScene scene;
  if (!scene.IsReady()) {
    state.SkipWithError("the particle scene could not be made");
    return;
  }
  CParticleManager& manager = scene.Manager();
  const int64_t before = bench::GetHeapAllocationCount();
  double live = 0;
  double quads = 0;
  for (auto _ : state) {
    manager.Update(1.0f / 30.0f);
    if (submit) {
      manager.Render(nullptr);
    } else {
      manager.BuildQuads();
    }
    live += manager.GetLiveCount();
    quads += manager.GetMaterial(0)->m_uiQuads + manager.GetMaterial(1)->m_uiQuads;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs"] = static_cast<double>(bench::GetHeapAllocationCount() - before) / frames;
  state.counters["live"] = live / frames;
  state.counters["quads"] = quads / frames;
}

void BM_ParticleFrame(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_ParticleFrameSubmitted(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_ParticleFrameSubmitted)->Unit(benchmark::kMicrosecond);

VOST_BENCH_TIME_GOAL(BM_ParticleFrame, 0.001);
VOST_BENCH_COUNTER_GOAL(BM_ParticleFrame, "allocs", 1);

}  // namespace
