// The user interface's frame cost over the benchmarks' generated floor, on
// a device that records what it is asked to draw and draws nothing, so the
// figures are the interface's own work (the drawers' batching included):
//  - BM_MinimapRebuild/6 and /3: UIMinimap::UpdateResources, the pause
//    page's map painted whole into its target around the floor's focus
//    point, on the 1024 x 648 content window (a region of 1210 pixels), at
//    cell size 6 (zoom 1) and 3 (the smallest); "quads" counts the pieces
//    painted a rebuild, "cells_x" and "cells_z" the grid's extent. Goal
//    4 ms, printed, not gated.
//  - BM_FrontendFrame: the front end with its six pages shown (main menu,
//    world, options, social, loadout, armour) and a popup up, one update of
//    1/60 s and one draw a frame, with the application's drawer; the
//    world page has no scene here (the front end is made without a world),
//    so the figure is the pages' and the popup's. Goal 2 ms, printed, not
//    gated.
//  - BM_HudCharacters: the HUD page over the floor (its update and draw)
//    with 100 characters on the screen of a 1024 x 768 frame, each with two
//    floating messages drawn through the page's hook in the world pass, and
//    an edge arrow for each of the 100 beside the screen in the 2D pass,
//    through the application's fonts and plates. Goal 2 ms for the
//    interface's frame, printed, not gated.

#include "BenchFloor.h"
#include "BenchRatio.h"
#include "app/DBLookup.h"
#include "characters/GameCharacter.h"
#include "characters/UIFloatingMessages.h"
#include "draw2d/Draw2D.h"
#include "draw2d/Draw3D.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/UIAtlas.h"
#include "frontend/FrontendPages.h"
#include "frontend/UIContext.h"
#include "frontend/UIFrontend.h"
#include "frontend/UIMinimap.h"
#include "frontend/UISetup.h"
#include "gameapp/App.h"
#include "hud/UIHud.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGSpatialBlock.h"
#include "states/AppStateInit.h"
#include "world/WorldActor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace vost;

namespace {

constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;
constexpr u32 kCharacters = 100;

/// A texture that only knows its size.
class CSizedTexture : public CTexture {
 public:
  CSizedTexture(u32 w, u32 h) {
    m_Size.m_width = w;
    m_Size.m_height = h;
  }
};

/// A colour target that holds nothing but its size.
class CBenchTarget : public IRenderTarget {
 public:
  explicit CBenchTarget(const SRenderTargetDesc& desc)
      : m_Desc(desc), m_spTexture(new CSizedTexture(desc.m_uWidth, desc.m_uHeight)) {}
  bool IsValid() override { return true; }
  u32 GetWidth() override { return m_Desc.m_uWidth; }
  u32 GetHeight() override { return m_Desc.m_uHeight; }
  bool Create(const SRenderTargetDesc& desc) override {
    m_Desc = desc;
    return true;
  }
  CTexture* GetAsTexture() override { return m_spTexture.Get(); }
  u32 GetSampleCount() override { return 1; }
  void Finish() override {}
  void Bind() override {}
  bool AttachCubeFace(u32) override { return false; }
  void BindTexture() override {}
  void BindTextureUnit(u32) override {}
  bool HasDepth() override { return false; }
  bool HasStencil() override { return false; }
  i32 GetType() override { return kTypeColor; }
  u32 GetInternalFormat() override { return 0; }

  SRenderTargetDesc m_Desc;
  TSmartPtr<CSizedTexture> m_spTexture;
};

/// Counts the indices it is asked to draw, binds targets by name only.
class CUIRecordingDevice : public CRenderDevice {
 public:
  void DrawEntry(const CRenderCall&, u32, u32 count, u32) override { m_uIndices += count; }
  u32 GetWidth() override { return u32(kScreenWidth); }
  u32 GetHeight() override { return u32(kScreenHeight); }
  TSmartPtr<IRenderTarget> CreateRenderTarget(const SRenderTargetDesc& desc) override {
    return TSmartPtr<IRenderTarget>(new CBenchTarget(desc));
  }
  IRenderTarget* SetRenderTarget(IRenderTarget* target, bool, bool) override {
    IRenderTarget* previous = m_pTarget;
    m_pTarget = target;
    return previous;
  }

  IRenderTarget* m_pTarget = nullptr;
  u64 m_uIndices = 0;
};

/// The recording device in place of the floor's for its life.
class CDeviceSwap {
 public:
  CDeviceSwap() : m_pPrevious(CRenderDevice::Get()), m_spDevice(std::make_unique<CUIRecordingDevice>()) {
    CRenderDevice::Set(m_spDevice.get());
  }
  ~CDeviceSwap() { CRenderDevice::Set(m_pPrevious); }
  CUIRecordingDevice& Device() { return *m_spDevice; }

 private:
  CRenderDevice* m_pPrevious;
  // Three queues of records make a large object: on the heap.
  std::unique_ptr<CUIRecordingDevice> m_spDevice;
};

/// The floor's application with what the game's start-up loads for its
/// interface (the front end's plates, the UI images, the fonts), which a
/// headless floor leaves out; null without the floor.
CApp* UIApp() {
  static bool loaded = false;
  CApp* app = bench::GetBenchFloor() ? CApp::Get() : nullptr;
  if (app && !loaded) {
    loaded = true;
    CAppStateInit::LoadFlagged(app, "load_plates");
    UIAtlas_Load(app->GetPlates());
    CFontRegistry::ReadFontDefs(app->GetFontSet(), GetDBNode(app, "/game.fonts"), app->GetPlates());
  }
  return app;
}

/// A camera over the focus point looking along +x and down.
TSmartPtr<CSGCamera> MakeCamera(const Vec3& focus) {
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetFov(60);
  camera->SetAspect(kScreenWidth / kScreenHeight);
  camera->LookAt(Vec3{focus.x - 8.0f, focus.y + 9.0f, focus.z}, focus);
  camera->UpdateTransform(nullptr, 0);
  return camera;
}

void BM_MinimapRebuild(benchmark::State& state) {
  CFloorSim* floor = bench::GetBenchFloor();
  CApp* app = UIApp();
  if (!floor || !app) {
    state.SkipWithError("the floor did not load");
    return;
  }
  CGameWorld& world = *floor->GetWorld();
  CDeviceSwap swap;
  {
    TSmartPtr<CDraw2D> draw(new CDraw2D(4096, true, 1.0f, 1.0f));
    draw->Init(nullptr, app->GetPlateRegistry(), false);
    draw->SetScreenSize(Rect{0, 0, kScreenWidth, kScreenHeight}, false);
    const TSmartPtr<CSGCamera> camera = MakeCamera(world.m_vFocusPoint);
    SUIDrawContext context;
    context.m_pDraw = draw.Get();
    context.m_pWorld = &world;
    context.m_pCamera = camera.Get();
    context.m_pServices = app;
    TSmartPtr<UIMinimap> map = UIMinimap::Create(*app);
    map->Show(true);
    // The first draw in the pause page's content window sizes the target.
    Draw_Begin(draw.Get());
    map->DrawMap(context, Vec2{512.0f, 444.0f}, 1024, 648);
    Draw_End(draw.Get(), 0);
    CMinimapSettings* settings = map->GetSettings();
    if (!settings || map->GetRegion()[0] != 1210) {
      state.SkipWithError("the map did not take the content window");
      return;
    }
    settings->m_fZoom = state.range(0) == 6 ? 1.0f : CMinimapSettings::kMinZoom;
    settings->UpdateCellSize();
    if (settings->m_aiCellSize[0] != state.range(0)) {
      state.SkipWithError("the zoom does not give the cell size");
      return;
    }
    map->UpdateResources(context);
    swap.Device().m_uIndices = 0;
    for (auto _ : state) map->UpdateResources(context);
    state.counters["quads"] = double(swap.Device().m_uIndices / 6) / double(state.iterations());
    const CWorldGrid::SBounds& bounds = world.m_Grid.GetBounds();
    state.counters["cells_x"] = bounds.m_iWidth;
    state.counters["cells_z"] = bounds.m_iHeight;
  }
}
BENCHMARK(BM_MinimapRebuild)->Arg(6)->Arg(3)->Unit(benchmark::kMicrosecond);

/// A controller that answers nothing: the edge arrow is drawn only for a
/// controlled character.
class CQuietController : public IWorldActorController {
 public:
  void OnActorSpawned() override {}
  void OnActorDestroyed() override {}
  void OnActorContact(SCollisionContact*, CRigidbody*) override {}
};

TSmartPtr<CGameCharacter> Standing(const Vec3& at, IWorldActorController* controller) {
  TSmartPtr<CGameCharacter> character(new CGameCharacter());
  character->GetMotion().m_fFixedEyes = 1.5f;
  character->SetController(controller);
  Matrix43 transform = kMatrix43Identity;
  transform.rows[3] = at;
  character->SetTransform(transform);
  character->UpdateTransform(nullptr, 0);
  return character;
}

void BM_HudCharacters(benchmark::State& state) {
  CFloorSim* floor = bench::GetBenchFloor();
  CApp* app = UIApp();
  CDraw2D* ui = app ? app->GetUIDrawer() : nullptr;
  if (!floor || !ui) {
    state.SkipWithError("the floor or the application's drawer is missing");
    return;
  }
  CGameWorld& world = *floor->GetWorld();
  CDeviceSwap swap;
  {
    UISetup setup;
    UISetup_Load(setup, GetDBNode(app, "/game.ui"));
    const Rect screen = ui->m_rcScreen.w > 0 ? Rect{float(ui->m_rcScreen.x), float(ui->m_rcScreen.y),
                                                    float(ui->m_rcScreen.w), float(ui->m_rcScreen.h)}
                                             : Rect{0, 0, kScreenWidth, kScreenHeight};
    ui->SetScreenSize(Rect{0, 0, kScreenWidth, kScreenHeight}, false);
    TSmartPtr<CSGCamera> camera(new CSGCamera());
    camera->SetFov(60);
    camera->SetAspect(kScreenWidth / kScreenHeight);
    camera->LookAt({0, 14, -16}, {0, 0, 0});
    camera->UpdateTransform(nullptr, 0);
    TSmartPtr<CDraw3D> world3D(new CDraw3D());
    world3D->Init(app->GetFontSet(), app->GetPlateRegistry(), false);
    world3D->SetScreenSize(Rect{0, 0, kScreenWidth, kScreenHeight}, false);
    const Matrix43& view = camera->GetSpatial()->m_World.m_Transform;
    world3D->SetSlotAxes(1, view[0], view[1], Vec2{0.01f, 0.01f});

    // A crowd of 10 x 10 in front of the camera, two messages over each.
    TSmartPtr<CQuietController> controller(new CQuietController());
    std::vector<TSmartPtr<CGameCharacter>> crowd;
    for (u32 i = 0; i < kCharacters; ++i) {
      const Vec3 at{float(i % 10) * 1.6f - 7.2f, 0.0f, float(i / 10) * 1.4f - 6.0f};
      crowd.push_back(Standing(at, controller.Get()));
      UIFloatingMessages* messages = UIFloatingMessages::GetOrCreate(crowd.back().Get(), &setup);
      if (!messages) continue;
      messages->AddAt(Vec3{at.x, 2.4f, at.z}, u"125", Color4{1, 1, 0.35f, 0.2f}, true, nullptr, nullptr, 1.0f, 60.0f,
                      0.5f);
      messages->AddAt(Vec3{at.x, 2.6f, at.z}, u"+15 XP", Color4{1, 0.4f, 1, 0.4f}, true, nullptr, nullptr, 0.8f, 60.0f,
                      0.0f);
    }
    setup.m_pInput = &app->GetGameInput();
    TSmartPtr<UIHud> hud = UIHud::Create();
    if (!hud) {
      state.SkipWithError("no HUD");
      return;
    }
    SUIWorldDrawContext pass;
    pass.m_pDraw = ui;
    pass.m_pSetup = &setup;
    pass.m_pWorld = &world;
    pass.m_pCamera = camera.Get();
    pass.m_apDraw3D[0] = world3D.Get();
    pass.m_pServices = app;
    SUIDrawContext context;
    context.m_pDraw = ui;
    context.m_pSetup = &setup;
    context.m_pWorld = &world;
    context.m_pCamera = camera.Get();
    context.m_pServices = app;
    SUIUpdateContext tick;
    tick.m_fDt = 1.0f / 60.0f;
    tick.m_pSetup = &setup;
    tick.m_pWorld = &world;
    tick.m_pServices = app;

    // The page's update, its characters' hooks in the world pass, then its
    // 2D draw with the arrows, as the in-game root calls them.
    auto frame = [&] {
      hud->Update(tick);
      world3D->Begin3D(camera.Get());
      for (const TSmartPtr<CGameCharacter>& character : crowd) hud->OnCharacterRendered(pass, *character, 0);
      world3D->End3D();
      Draw_Begin(ui);
      hud->Draw(context);
      // The same crowd beside the screen, all round it.
      for (u32 i = 0; i < kCharacters; ++i) {
        const float a = 6.2831853f * float(i) / float(kCharacters);
        const Vec2 at{0.5f + 0.6f * std::cos(a), 0.5f + 0.6f * std::sin(a)};
        hud->DrawEdgeIndicator(context, at, *crowd[i]);
      }
      Draw_End(ui, 0);
    };
    // The page faded in.
    for (u32 i = 0; i < 60; ++i) hud->Update(tick);
    frame();
    swap.Device().m_uIndices = 0;
    for (auto _ : state) frame();
    state.counters["quads"] = double(swap.Device().m_uIndices / 6) / double(state.iterations());
    for (const TSmartPtr<CGameCharacter>& character : crowd) character->SetController(nullptr);
    ui->SetScreenSize(screen, false);
  }
}
BENCHMARK(BM_HudCharacters)->Unit(benchmark::kMicrosecond);

void BM_FrontendFrame(benchmark::State& state) {
  CFloorSim* floor = bench::GetBenchFloor();
  CApp* app = UIApp();
  CDraw2D* ui = app ? app->GetDraw2D() : nullptr;
  if (!floor || !ui) {
    state.SkipWithError("the floor or the application's drawer is missing");
    return;
  }
  CDeviceSwap swap;
  {
    UIFrontend::SetPages(SFrontendPages::Defaults());
    TSmartPtr<UIFrontend> frontend = UIFrontend::Create(*app, nullptr);
    if (!frontend) {
      state.SkipWithError("no front end");
      return;
    }
    frontend->ShowMain();
    frontend->ShowOptions();
    frontend->ShowSocial();
    frontend->ShowWeaponSelect(std::nullopt);
    frontend->ShowArmorSelect();
    const CDBNodePtr popup = GetDBNode(app, UIFrontend::kRateGamePopup);
    frontend->ShowPopup(popup, 0);
    // The pages and the popup faded in.
    for (u32 i = 0; i < 120; ++i) frontend->Update(1.0f / 60.0f);
    const Event_Draw draw;
    swap.Device().m_uIndices = 0;
    for (auto _ : state) {
      frontend->Update(1.0f / 60.0f);
      frontend->OnEvent(draw);
    }
    state.counters["quads"] = double(swap.Device().m_uIndices / 6) / double(state.iterations());
    state.counters["popup"] = frontend->GetPopups().IsShowing() ? 1 : 0;
  }
}
BENCHMARK(BM_FrontendFrame)->Unit(benchmark::kMicrosecond);

VOST_BENCH_TIME_GOAL(BM_MinimapRebuild, 0.004);
VOST_BENCH_TIME_GOAL(BM_FrontendFrame, 0.002);
VOST_BENCH_TIME_GOAL(BM_HudCharacters, 0.002);

}  // namespace
