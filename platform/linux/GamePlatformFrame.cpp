// The running half of the game platform: the fixed-step frame, the game
// controller's keys, touches, orientation, activity, the delayed stop and
// shutdown.

#include "app/EngineGameApp.h"
#include "platform/linux/DesktopWebView.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/MotionSensors.h"
#include "platform/linux/PlatformViews.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vost {

namespace {

/// Stick positions beyond this are a direction held.
constexpr float kStickThreshold = 0.5f;

/// `value` truncated toward zero, held within the range of i32 (0 for NaN).
i32 TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  constexpr float kLow = static_cast<float>(std::numeric_limits<i32>::min());
  constexpr float kHigh = 2147483520.0f;  // the largest float below 2^31
  return static_cast<i32>(std::clamp(value, kLow, kHigh));
}

}  // namespace

// --- The frame --------------------------------------------------------------------------

void CGamePlatform::Frame() {
  GetTouches().ReplayHeld(this);
  IClock* clock = GetTimer();
  const double now = clock->GetSeconds();
  // A long stall loses time rather than running many steps at once.
  m_dAccumulator = std::min(m_dAccumulator + (now - m_dLastTime), kMaxStepsPerFrame * m_dStep);
  m_dLastTime = now;
  if (GetProjectInfo().m_uiWholeStepsOnly && m_dAccumulator < m_dStep) return;
  const u32 steps = m_dStep > 0.0 ? static_cast<u32>(m_dAccumulator / m_dStep) : 0;
  m_dAccumulator -= steps * m_dStep;

  const float step = static_cast<float>(m_dStep);
  const float gameTime = static_cast<float>(steps * m_dStep);
  GetPreUpdateEvent().Fire(Event_PreUpdate{gameTime}, m_pEngineContext);
  const u32 tickClock = clock->GetElapsedMs();
  Event_Tick tick;
  tick.m_fStep = step;
  tick.m_uiSteps = steps;
  tick.m_fRealSeconds = static_cast<float>(tickClock - m_uiLastTickClock) * 0.001f;
  m_uiLastTickClock = tickClock;
  GetConsoleDevice()->Update();

  for (u32 i = 0; i < steps; ++i) {
    GetInputDevice()->Tick(step);
    PollGamepad(step);
    GetTickEvent().Fire(tick, m_pEngineContext);
    GetLeaderboards()->Update(step);
    if (CStoreDeviceLocal* store = m_Context.m_pLocalStore) store->Update();
    if (CIAPDeviceLocal* iap = m_Context.m_pLocalIAP) iap->Update();
    GetAudioDevice()->Update();
    if (m_fShutdownCountdown > 0.0f) {
      // The tick's own f32 step counts down, so the stop comes in the step
      // the listeners see as the last.
      m_fShutdownCountdown -= tick.m_fStep;
      if (m_fShutdownCountdown <= 0.0f) {
        m_fShutdownCountdown = 0.0f;
        clock->Stop();
        m_uiRunning = 0;
      }
    }
    GetTouches().Age(step);
  }

  Platform::UpdateBusyIndicator();
  const u32 renderClock = clock->GetElapsedMs();
  Event_Render render;
  render.m_fGameTime = gameTime;
  render.m_fRealSeconds = static_cast<float>(renderClock - m_uiLastRenderClock) * 0.001f;
  render.m_uiMsPerTick = m_uiMsPerTick;
  render.m_uiClockMs = renderClock;
  m_uiLastRenderClock = renderClock;
  Platform::AdvanceViews(render.m_fRealSeconds);
  GetRenderEvent().Fire(render, m_pEngineContext);
  DrawAndPresent();
  GetTouches().MarkHeld();
  UpdateFrameServices();
}

void CGamePlatform::DrawAndPresent() {
  if (!m_Context.m_uiDrawingEnabled) return;
  GetDrawEvent().Fire(Event_Draw{}, m_pEngineContext);
  PresentIfReady();
}

void CGamePlatform::UpdateFrameServices() {
  UpdateServices();
  Platform::UpdateWebViews();
  m_Context.m_TweetSharing.Update();
  CLinuxCloudStorage* cloud = GetLinuxCloudStorage();
  if (cloud && cloud->IsAsking()) cloud->AnswerPermission(GetSettings().m_bCloudAllowed);
}

void CGamePlatform::PresentIfReady() {
  // The Linux platform presents once the display is ready (EnablePresent).
  if (m_Context.m_uiDrawingEnabled) CLinuxPlatform::Present();
}

// --- Game controller ----------------------------------------------------------------------

void CGamePlatform::PollGamepad(float step) {
  CInputDevice* input = GetInputDevice();
  TEventHandler<Event_Key>& keys = GetKeyEvent();
  // The keyboard's keys may stand for touch play: their events say so.
  const u32 source = input->GetKeySource();
  for (u32 i = 0; i < 12; ++i) {
    const u32 key = 1u << i;
    if (key & (kKeyLeft | kKeyRight | kKeyUp | kKeyDown)) continue;
    if (input->WasButtonPressed(0, key)) {
      keys.Fire(Event_Key{static_cast<u16>(key), Event_Key::kFlagDown, source}, nullptr);
    } else if (input->WasButtonReleased(0, key)) {
      keys.Fire(Event_Key{static_cast<u16>(key), 0, source}, nullptr);
    }
  }
  for (u32 direction : {kKeyLeft, kKeyRight, kKeyUp, kKeyDown}) {
    UpdateKeyRepeat(direction, false, input->IsButtonDown(0, direction));
  }
  float x = 0.0f, y = 0.0f, z = 0.0f;
  if (input->ReadStick(0, x, y, z, 0)) {
    UpdateKeyRepeat(kKeyLeft, true, x <= -kStickThreshold);
    UpdateKeyRepeat(kKeyRight, true, x >= kStickThreshold);
    UpdateKeyRepeat(kKeyUp, true, y >= kStickThreshold);
    UpdateKeyRepeat(kKeyDown, true, y <= -kStickThreshold);
  }
  for (u32 i = 0; i < CPlatformContext::kKeyRepeatCount; ++i) {
    Event_Key event;
    SKeyRepeat& record = m_Context.GetKeyRepeat(i);
    record.m_uiSource = static_cast<u8>(source);
    if (record.Update(event, step)) keys.Fire(event, nullptr);
  }
}

void CGamePlatform::UpdateKeyRepeat(u32 code, bool stick, bool down) {
  if (SKeyRepeat* record = m_Context.FindKeyRepeat(code, stick)) record->SetDown(down);
}

// --- Touches and orientation --------------------------------------------------------------

void CGamePlatform::OnTouch(u32 code, float x, float y) {
  const i32 px = TruncateToInt(static_cast<float>(TruncateToInt(x)) / m_fInputScaleX);
  const i32 py = TruncateToInt(static_cast<float>(TruncateToInt(y)) / m_fInputScaleY);
  if ((code & 3) == 2) {
    GetTouches().Move(px, py, code, this, 1);
  } else {
    GetTouches().BeginOrEnd(px, py, 0, code, this, 1);
  }
}

void CGamePlatform::BroadcastTouch(const STouchEvent& event) { GetTouchEvent().Fire(event, m_pEngineContext); }

void CGamePlatform::SetOrientation(u32 bit) {
  if ((GetProjectInfo().m_uiAllowedOrientations & bit) == 0 || bit == m_uiOrientation) return;
  m_uiOrientation = bit;
  Event_Orientation event;
  event.m_uiOrientation = bit;
  GetOrientationEvent().Fire(event, m_pEngineContext);
}

// --- Activity, stopping and shutdown ------------------------------------------------------

void CGamePlatform::OnWheel(i32 delta) {
  if (delta == 0) return;
  Event_PlatformB event;
  event.m_iDelta = delta;
  GetPlatformEventB().Fire(event, m_pEngineContext);
}

void CGamePlatform::SetActive(bool active) {
  if (active) {
    m_fShutdownCountdown = 0.0f;
    m_Context.m_uiDrawingEnabled = 1;
    GetInputDevice()->OnActive();
    if (CMotionSensors* motion = CMotionSensors::sharedInstanceOrNil()) motion->pause(false);
    // The game network reports the sign-in state anew on return.
    if (CLeaderboardsLocal* network = m_Context.m_pLocalLeaderboards) network->GetNetwork().authenticationChanged();
  } else {
    m_Context.m_uiDrawingEnabled = 0;
    GetInputDevice()->OnInactive();
    // The sensors rest while the game is away, as the phone's do in the
    // background.
    if (CMotionSensors* motion = CMotionSensors::sharedInstanceOrNil()) motion->pause(true);
    if (CLeaderboardsLocal* network = m_Context.m_pLocalLeaderboards) network->GetNetwork().enteredBackground();
  }
  Event_Active event;
  event.m_uiInactive = active ? 0 : 1;
  GetActiveEvent().Fire(event, m_pEngineContext);
}

void CGamePlatform::StopAfter(float seconds) {
  m_fShutdownCountdown = seconds;
  if (seconds <= 0.0f) {
    GetTimer()->Stop();
    m_uiRunning = 0;
  }
}

void CGamePlatform::RequestExit(i32 code) {
  m_bExitRequested = true;
  m_iExitCode = code;
}

void CGamePlatform::Resume() {
  GetTimer()->Resume();
  m_uiRunning = 1;
}

void CGamePlatform::StepTimed(float value) {
  IClock* clock = GetTimer();
  const u32 ms = clock->GetElapsedMs();
  if (ms < m_uiNextDue) return;
  const u32 ticks = (m_uiMsPerTick ? (ms - m_uiNextDue) / m_uiMsPerTick : 0) + 1;
  m_uiNextDue += ticks * m_uiMsPerTick;
  Event_TimedStep event;
  event.m_fTime = static_cast<float>(m_dStep * ticks);
  event.m_fValue = value;
  GetTimedStepEvent().Fire(event, nullptr);
  DrawAndPresent();
}

void CGamePlatform::Shutdown() {
  GetShutdownEvent().Fire(Event_Shutdown{}, m_pEngineContext);
  if (CEngineGameApp* app = GetApp()) app->Shutdown();
  GetOpenALDevice().Shutdown();
  // Nothing owns the network device any more: its log goes with the
  // application's parser.
  m_Context.m_NetDevice.SetLog(nullptr);
}

}  // namespace vost
