// The application's share of every frame and event: the handlers CApp's
// listeners are bound to. Each turns its event into work on the engine's
// services and a call on the current app state; a state call is skipped
// while no state is current. The tick and draw handlers allocate nothing.

#include "analytics/AnalyticsReporter.h"
#include "draw2d/Draw2D.h"
#include "files/FactoryContext.h"
#include "files/TextureManagerBase.h"
#include "frontend/UIStore.h"
#include "gameapp/App.h"
#include "platform/Platform.h"
#include "progress/AchievementManager.h"
#include "progress/Profile.h"
#include "render/RenderDevice.h"
#include "social/Social.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"

#include <algorithm>

namespace vost {

void CApp::BindListeners() {
  m_TickListener.Bind(this, &CApp::OnTick);
  m_DrawListener.Bind(this, &CApp::OnDraw);
  m_TouchListener.Bind(this, &CApp::OnTouch);
  // Through the virtual table: a derived application's answer runs.
  m_PlatformListener.Bind(this, &CApp::OnPlatformEvent);
  m_EventAListener.Bind(this, &CApp::OnEventA);
  m_EventBListener.Bind(this, &CApp::OnEventB);
  m_KeyListener.Bind(this, &CApp::OnKey);
  m_EventCListener.Bind(this, &CApp::OnEventC);
  m_ShutdownListener.Bind(this, &CApp::OnShutdown);
  m_ActiveListener.Bind(this, &CApp::OnActiveChanged);
  m_EventDListener.Bind(this, &CApp::OnEventD);
  m_PurchaseListener.Bind(this, &CApp::OnPurchaseResult);
}

// --- The frame ----------------------------------------------------------------------------

void CApp::OnTick(const Event_Tick& event, CContext* context) {
  if (!m_sStartupFailure.IsEmpty()) {
    ShowStartupFailure();
    return;
  }
  CAppContext& app = *m_spContext;
  const float step = event.m_fStep;
  app.m_GameInput.GetFadeState().Update(step);
  if (app.m_spSocial) app.m_spSocial->Update(step);
  if (app.m_spAnimations) app.m_spAnimations->Update(step);
  app.m_States.ApplyPending(context);
  if (CAppState* state = app.m_States.GetCurrent()) state->OnTick(event, context);
  // The one place the sound manager is updated.
  if (CSoundManager* sound = GetSoundManager()) sound->Update(step);
  if (m_pAchievements) m_pAchievements->Update(step);
  if (m_spSave) m_SaveRetry.Update(*m_spSave, GetPlatform(), step);
  CFactoryContext* factory = GetFactoryContext();
  if (factory && factory->m_pTextureManager) factory->m_pTextureManager->ProcessPending();
  // Not clamped: it may end slightly below 0.
  if (app.m_fRatePromptCountdown > 0.0f) app.m_fRatePromptCountdown -= step;
  OnTickHook(event, context);
}

void CApp::ShowStartupFailure() {
  if (m_bStartupFailureShown) return;
  m_bStartupFailureShown = true;
  CPlatform* platform = GetPlatform();
  if (!platform) return;
  platform->ShowMessage("The game cannot start", "%s", m_sStartupFailure.GetCStr());
  platform->RequestExit(1);
}

void CApp::OnDraw(const Event_Draw& event, CContext* context) {
  UpdateFrameRate();
  // Without a render device (graphics types without one) there is no frame
  // to begin or end.
  CRenderDevice* device = CRenderDevice::Get();
  if (device) device->BeginFrame();
  if (CAppState* state = GetCurrentState()) state->OnDraw(event, context);
  OnDrawHook(event, context);
  if (m_spDraw2D) {
    m_spDraw2D->DrawBeginUntracked();
    m_spDraw2D->DrawEndUntracked(0);
  }
  if (device) device->EndFrame();
}

void CApp::UpdateFrameRate() {
  CPlatform* platform = GetPlatform();
  IClock* clock = platform ? platform->GetTimer() : nullptr;
  const u32 now = clock ? clock->GetElapsedMs() : 0;
  if (!m_bFrameClockStarted) {
    m_bFrameClockStarted = true;
    m_uiWindowStart = now;
  }
  if (m_iWindowFrames == kFrameWindow) {
    m_uiWindowLength = now - m_uiWindowStart;
    m_uiWindowStart = now;
    m_iWindowFrames = 0;
  }
  ++m_iWindowFrames;
  if (m_uiWindowLength != 0) {
    m_fFramesPerSecond = 1000.0f / (static_cast<float>(m_uiWindowLength) / static_cast<float>(kFrameWindow));
  }
}

// --- Input and activity -----------------------------------------------------------------------

void CApp::OnTouch(const STouchEvent& event, CContext* context) {
  m_spContext->m_GameInput.OnTouchInput();
  if (CAppState* state = GetCurrentState()) state->OnTouch(event, context);
}

void CApp::OnKey(const Event_Key& event, CContext* context) {
  m_spContext->m_GameInput.OnKeyInput(event);
  if (CAppState* state = GetCurrentState()) state->OnKey(event, context);
}

void CApp::OnActiveChanged(const Event_Active& event, CContext* context) {
  const bool active = event.m_uiInactive == 0;
  CSoundManager* sound = GetSoundManager();
  if (sound) sound->SetDeviceActive(active);
  if (CAppState* state = GetCurrentState()) state->OnActiveChanged(event, context);
  CPlatform* platform = GetPlatform();
  if (active) {
    if (sound) sound->ResumeAll();
    if (platform) platform->Resume();
    return;
  }
  // Before the frames stop: the save and the sound's pause come first.
  Save();
  if (sound) sound->PauseAll(true);
  if (CAppState* state = GetCurrentState()) {
    Event_Active suspend;
    suspend.m_uiInactive = 1;
    state->OnSuspend(suspend, context);
  }
  if (platform) platform->StopAfter(kStopDelay);
}

void CApp::OnShutdown(const Event_Shutdown&, CContext*) { Save(); }

void CApp::Save() {
  if (m_spSave) m_spSave->Save(0);
}

// --- Platform events --------------------------------------------------------------------------

void CApp::OnPlatformEvent(const Event_Platform& event, CContext* context) {
  CAppState* state = GetCurrentState();
  if (event.m_uiKind == Event_Platform::kKindLeave && event.m_uiFlag != 0 && (!state || !state->HandleBack())) {
    if (CPlatform* platform = GetPlatform()) platform->RequestExit(0);
  }
  // The state may have gone with the back request.
  if (CAppState* current = GetCurrentState()) current->OnPlatformEvent(event, context);
}

void CApp::OnEventA(const Event_PlatformA& event, CContext* context) {
  if (CAppState* state = GetCurrentState()) state->OnEventA(event, context);
}

void CApp::OnEventB(const Event_PlatformB& event, CContext* context) {
  if (CAppState* state = GetCurrentState()) state->OnEventB(event, context);
}

void CApp::OnEventC(const Event_PlatformC& event, CContext* context) {
  if (CAppState* state = GetCurrentState()) state->OnEventC(event, context);
}

void CApp::OnEventD(const Event_PlatformD& event, CContext*) {
  if (CAppState* state = GetCurrentState()) state->OnEventD(event, nullptr);
}

// --- Purchases ----------------------------------------------------------------------------------

void CApp::OnPurchaseResult(const Event_StorePurchaseCompleted& event, CContext*) {
  if (event.m_uiResult != kStorePurchaseCompleted) {
    const i32 error = static_cast<i32>(event.m_uiResult);
    ShowPopup(UIStore::ShowPurchaseError(*this, error), error);
    return;
  }
  IStoreOffer* offer = event.m_spOffer.Get();
  if (!offer) return;
  const CMetaDataLink& node = offer->GetNodeLink();
  const u32 credits = node.GetUI32("credits", 0);
  if (credits >= 1) {
    // Beyond the statistics' range the credits stop at its top.
    Stats::AddCredits(GetActiveProfile().Get(), static_cast<i32>(std::min<u32>(credits, 0x7FFFFFFFu)));
    ShowPopup(UIStore::ShowPurchaseComplete(*this, credits, node.GetString("icon", String::GetEmpty())), 0);
    // Paid for with money: kept at once rather than at the next save.
    Save();
  }
  if (m_pAnalytics) m_pAnalytics->ReportIAPBought(offer->GetProductId());
}

}  // namespace vost
