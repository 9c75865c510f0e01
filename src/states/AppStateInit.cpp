#include "states/AppStateInit.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/TileMap.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/FXAtlas.h"
#include "online/CloudStorage.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "render/RenderDevice.h"
#include "services/GameServices.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

constexpr const char* kFontsPath = "/game.fonts";
/// The progress bar's bottom edge above the screen's bottom edge.
constexpr float kBarLift = 80.0f;
/// The caption's bottom edge above the bar.
constexpr float kCaptionLift = 10.0f;
constexpr i32 kCaptionFont = 1;
constexpr u32 kGrey = 0xFF7F7F7Fu;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr i32 kBlendNormal = 0;
constexpr i32 kBlendAdd = 1;

CPlatform* PlatformOf(IGameServices* app) { return app ? app->GetPlatform() : nullptr; }

/// SPLASH: shows the busy indicator.
class CLoadStepSplash : public CLoadStep {
 public:
  using CLoadStep::CLoadStep;
  void Begin() override {
    if (CPlatform* platform = PlatformOf(GetApp())) platform->ShowBusyIndicator();
    m_pState->Advance();
  }
};

/// GENDEF: the front-end plates into the shared tile map, the UI images
/// from it, then the fonts over it.
class CLoadStepGendef : public CLoadStep {
 public:
  using CLoadStep::CLoadStep;
  void Begin() override {
    IGameServices* app = GetApp();
    if (app) {
      CAppStateInit::LoadFlagged(app, "load_plates");
      UIAtlas_Load(app->GetPlates());
      CFontRegistry::ReadFontDefs(app->GetFontSet(), GetDBNode(app->GetEngineApp(), kFontsPath), app->GetPlates());
    }
    m_pState->Advance();
  }
};

/// CLOUD: waits, without a time-out, until the cloud storage is ready and
/// idle; then the saves are read.
class CLoadStepCloud : public CLoadStep {
 public:
  using CLoadStep::CLoadStep;
  String GetText() override { return String("Waiting for Cloud"); }
  void Update(float) override {
    IGameServices* app = GetApp();
    CPlatform* platform = PlatformOf(app);
    CCloudStorage* cloud = platform ? platform->GetCloudStorage() : nullptr;
    if (cloud && (!cloud->IsReady() || cloud->IsBusy())) return;
    if (app) app->StartSaveLoad();
    m_pState->Advance();
  }
};

/// PARTICLES: the particle plates, the effect images and the particle
/// materials.
class CLoadStepParticles : public CLoadStep {
 public:
  using CLoadStep::CLoadStep;
  String GetText() override { return String("Init Particles"); }
  void Begin() override {
    if (IGameServices* app = GetApp()) {
      CAppStateInit::LoadFlagged(app, "load_particle_plates");
      FXAtlas_Load(app->GetPlates());
      if (CParticleManager* particles = app->GetParticleManager()) particles->LoadMaterials();
    }
    m_pState->Advance();
  }
};

/// RESOLVE_SAVEGAME: waits until the cloud storage is idle, then settles
/// which copy of the save holds.
class CLoadStepResolveSavegame : public CLoadStep {
 public:
  using CLoadStep::CLoadStep;
  String GetText() override { return String("Checking profile"); }
  void Update(float) override {
    IGameServices* app = GetApp();
    if (app && app->IsCloudBusy()) return;
    if (app) app->ResolveSave();
    m_pState->Advance();
  }
};

template <typename T>
TSmartPtr<CLoadStep> MakeStep(CAppStateInit* state, const char* name) {
  return TSmartPtr<CLoadStep>(new (std::nothrow) T(state, name));
}

}  // namespace

// --- CLoadStep ---------------------------------------------------------------------------------

IGameServices* CLoadStep::GetApp() const { return m_pState ? m_pState->GetGameApp() : nullptr; }

// --- RESOURCE ----------------------------------------------------------------------------------

void CLoadStepResource::Begin() {
  m_Resources.Clear();
  m_iNextResource = 0;
  IGameServices* app = GetApp();
  CDBManager* database = app ? app->GetDBManager() : nullptr;
  if (!database) return;
  TArray<CDBNodePtr> flagged;
  database->GetRoot().CollectByFlag("load_at_init", true, flagged);
  // A resource below two flagged nodes is listed twice; the second entry is
  // then found loaded and costs nothing.
  for (const CDBNodePtr& node : flagged) node.CollectResources(m_Resources);
}

void CLoadStepResource::Update(float) {
  const u32 count = m_Resources.GetCount();
  while (m_iNextResource < count && m_Resources[m_iNextResource].IsResourceLoaded()) ++m_iNextResource;
  if (m_iNextResource >= count) {
    m_pState->Advance();
    return;
  }
  IGameServices* app = GetApp();
  m_Resources[m_iNextResource].LoadResources(app ? app->GetFactoryContext() : nullptr, 0);
  ++m_iNextResource;
}

float CLoadStepResource::GetProgress(float share) {
  const u32 count = m_Resources.GetCount();
  if (count == 0) return 0.0f;
  const float done = static_cast<float>(m_iNextResource) / static_cast<float>(count);
  return share * std::clamp(done, 0.0f, 1.0f);
}

// --- CAppStateInit -----------------------------------------------------------------------------

CAppState* CAppStateInit::Create(const char* name, CApp* app) {
  return new (std::nothrow) CAppStateInit(name, IGameServices::Of(app));
}

CAppStateInit::CAppStateInit(const char* name, IGameServices* app)
    : CAppState(name, app ? app->GetEngineApp() : nullptr), m_pGameApp(app) {
  BuildSteps();
}

CAppStateInit::~CAppStateInit() {
  m_spNextStep.Reset();
  m_spActiveStep.Reset();
  m_Steps.Clear();
}

void CAppStateInit::BuildSteps() {
  const TSmartPtr<CLoadStep> steps[kStepCount] = {
      MakeStep<CLoadStepSplash>(this, "SPLASH"),     MakeStep<CLoadStepGendef>(this, "GENDEF"),
      MakeStep<CLoadStepCloud>(this, "CLOUD"),       MakeStep<CLoadStepParticles>(this, "PARTICLES"),
      MakeStep<CLoadStepResource>(this, "RESOURCE"), MakeStep<CLoadStepResolveSavegame>(this, "RESOLVE_SAVEGAME")};
  // A step that could not be made is left out: the others still run.
  for (const TSmartPtr<CLoadStep>& step : steps) {
    if (step) m_Steps.Append(step);
  }
}

void CAppStateInit::OnEnter(CAppState*, CContext*) { Advance(); }

void CAppStateInit::Advance() {
  const u32 count = m_Steps.GetCount();
  if (!m_spActiveStep) {
    m_spNextStep = count > 0 ? m_Steps[0] : TSmartPtr<CLoadStep>();
    return;
  }
  u32 next = 0;
  for (u32 i = 0; i < count; ++i) {
    if (m_Steps[i] == m_spActiveStep) next = i + 1;
  }
  if (next < count) {
    m_iNextStep = next;
    m_spNextStep = m_Steps[next];
    return;
  }
  // All done; the step stays active, so a second entry finishes again.
  m_iNextStep = count;
  if (m_pGameApp) {
    m_pGameApp->SwitchToMenu();
    m_pGameApp->FinishStartup();
  }
  if (CPlatform* platform = PlatformOf(m_pGameApp)) platform->HideBusyIndicator();
}

void CAppStateInit::OnTick(const Event_Tick& event, CContext*) {
  if (m_bWaitForDraw) return;
  m_bWaitForDraw = true;
  if (m_spNextStep && m_spNextStep != m_spActiveStep) {
    m_spActiveStep = m_spNextStep;
    // Held here: Begin may advance, replacing the next step.
    const TSmartPtr<CLoadStep> step = m_spActiveStep;
    ++m_uiStepOperations;
    step->Begin();
  } else if (m_spActiveStep && m_iNextStep < m_Steps.GetCount()) {
    // Once all steps are done the last one is not run again: without a
    // "MENU" to go to, it would finish the start-up again every frame.
    const TSmartPtr<CLoadStep> step = m_spActiveStep;
    ++m_uiStepOperations;
    step->Update(event.m_fStep);
  }
}

void CAppStateInit::OnPlatformEvent(const Event_Platform& event, CContext*) {
  if (m_spActiveStep) m_spActiveStep->OnEvent(event);
}

void CAppStateInit::OnTouch(const STouchEvent& event, CContext*) {
  if (m_spActiveStep) m_spActiveStep->OnTouch(event);
}

float CAppStateInit::GetProgress() const {
  const u32 count = m_Steps.GetCount();
  if (count == 0) return 0.0f;
  const float share = 1.0f / static_cast<float>(count);
  float progress = static_cast<float>(m_iNextStep) * share;
  if (m_spActiveStep) progress += m_spActiveStep->GetProgress(share);
  return std::clamp(progress, 0.0f, 1.0f);
}

// --- The start-up screen -----------------------------------------------------------------------

void CAppStateInit::OnDraw(const Event_Draw&, CContext*) {
  m_bWaitForDraw = false;
  CDraw2D* draw = m_pGameApp ? m_pGameApp->GetDraw2D() : nullptr;
  // Nothing to show before GENDEF has filled the tile map.
  if (!draw || !draw->m_spTileMap || draw->m_spTileMap->GetTileCount() == 0) return;
  draw->DrawBeginUntracked();
  DrawScreen();
  draw->DrawEndUntracked(0);
  if (CPlatform* platform = PlatformOf(m_pGameApp)) platform->EnablePresent();
}

void CAppStateInit::DrawScreen() {
  CDraw2D& draw = *m_pGameApp->GetDraw2D();
  if (CRenderDevice* device = CRenderDevice::Get()) {
    device->SetClearColor(Color4{1.0f, 0.0f, 0.0f, 0.0f});
    device->Clear(true, true);
  }
  const Rect& screen = draw.m_rcView;
  CPlateTile* bar = UIAtlas_GetTile(EUIImage::BIOHAZARD_SPINNER);
  const Vec2 size = draw.GetTileSize(bar);
  const Vec2 at{screen.x + screen.width * 0.5f - size.x * 0.5f, (screen.y + screen.height) - (size.y + kBarLift)};
  const float progress = GetProgress();

  draw.m_iAlign = 0;
  draw.m_uColor0 = kGrey;
  draw.DrawTile(at, bar, 0, 0);
  draw.m_uColor0 = kWhite;
  draw.SetRenderMode(kBlendAdd, 0);
  draw.DrawTileStretched(at, Vec2{progress, 1.0f}, bar, 0, 0);
  draw.SetRenderMode(kBlendNormal, 0);

  draw.SetFont(kCaptionFont);
  draw.m_uColor0 = kWhite;
  draw.m_iAlign = kAlignCentreX | kAlignBottom;
  CLocString caption("ui_loading");
  draw.GetTextBuilder().Start(caption.c_str()).Write(at.x + size.x * 0.5f, at.y - kCaptionLift, kTextShadow);
}

void CAppStateInit::LoadFlagged(IGameServices* app, const char* flag) {
  CDBManager* database = app ? app->GetDBManager() : nullptr;
  if (!database) return;
  TArray<CDBNodePtr> flagged;
  database->GetRoot().CollectByFlag(flag, true, flagged);
  for (const CDBNodePtr& node : flagged) node.LoadResources(app->GetFactoryContext(), 0);
}

}  // namespace vost
