#include "frontend/UIFrontend.h"

#include "analytics/AnalyticsReporter.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "draw2d/Draw2D.h"
#include "frontend/UIContext.h"
#include "frontend/UIElevator.h"
#include "frontend/UIGameSubClass.h"
#include "input/GameInput.h"
#include "items/Inventory.h"
#include "notices/UINotifications.h"
#include "particles/ParticleManager.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"
#include "sound/SoundManager.h"

#include <new>

namespace vost {

namespace {

constexpr const char* kSource = "src/UIFrontend";
constexpr const char* kFunction = "OnEvent";
constexpr const char* kUIPath = "/game.ui";
constexpr Color4 kDarkBlue{1.0f, 0.0f, 0.0f, 0.5f};

struct SFrontendCommand {
  u32 m_uId;
  const char* m_pszName;
};

constexpr SFrontendCommand kCommands[] = {{UIFrontend::kCmdSocial, "fe_social"},
                                          {UIFrontend::kCmdStartStage, "fe_startstage"}};

}  // namespace

TSmartPtr<UIFrontend> UIFrontend::Create(CGameWorld* world) {
  return TSmartPtr<UIFrontend>(new (std::nothrow) UIFrontend(world));
}

UIFrontend::UIFrontend(CGameWorld* world) : UIGame(world) {
  CGameInput::ResetTouchState(m_Setup);
  m_spTouch = CTouchController::Create(GetWorld(), this);
  IGameServices* app = IGameServices::Get();
  if (app) {
    m_Setup.m_pInput = &app->GetGameInput();
    UISetup_Load(m_Setup, GetDBNode(app->GetEngineApp(), kUIPath));
  }
  m_spCamera = new (std::nothrow) CSGCamera();
  m_spSocial = UISocial::Create();
  AddPage(m_spSocial.Get());
  RegisterCommands();
}

UIFrontend::~UIFrontend() {
  m_aPopupQueue.Clear();
  // A destroyed listener would leave its commands listed, reaching nobody.
  IGameServices* app = IGameServices::Get();
  if (CDBManager* database = app ? app->GetDBManager() : nullptr)
    database->GetCommands().RemoveOwner(m_CommandListener);
}

void UIFrontend::RegisterCommands() {
  IGameServices* app = IGameServices::Get();
  CDBManager* database = app ? app->GetDBManager() : nullptr;
  if (!database || !m_CommandListener.Bind(this, &UIFrontend::OnCommand)) return;
  for (const SFrontendCommand& command : kCommands) {
    database->GetCommands().Register(command.m_uId, command.m_pszName, "", m_CommandListener);
  }
}

void UIFrontend::FillContext(SUIContext& context) {
  context.m_pWorld = GetWorld();
  context.m_pSetup = &m_Setup;
  context.m_pCamera = m_spCamera.Get();
  IGameServices* app = IGameServices::Get();
  context.m_pNotifications = app ? app->GetNotifications() : nullptr;
}

// --- Frame --------------------------------------------------------------------------------

void UIFrontend::FillInput(SUIInputContext& context, CTrackedTouch& touch) {
  FillContext(context);
  context.m_pTouch = &touch;
  IGameServices* app = IGameServices::Get();
  context.m_pSounds = app ? app->GetUISoundEvents() : nullptr;
}

void UIFrontend::Update(float dt) {
  // Reports of this tick reach OnTouchReport before the pages update.
  if (m_spTouch) m_spTouch->PairTouches(dt);
  SUIUpdateContext context;
  FillContext(context);
  context.m_fDt = dt;
  context.m_pTouch = m_spTouch.Get();
  UpdatePages(context);
  if (context.m_pNotifications) context.m_pNotifications->Update(context);
  UpdateListener(dt);
  UpdatePhases(dt);
  UpdateTransition(context);
  m_Popups.Update(dt);
  ShowNextQueued();
}

void UIFrontend::UpdateListener(float dt) {
  IGameServices* app = IGameServices::Get();
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  CGameWorld* world = GetWorld();
  if (!sound || !m_spCamera || !world) return;
  Matrix43 listener = m_spCamera->GetSpatial()->m_World.m_Transform;
  listener.Translation() = world->m_vFocusPoint + Vec3{0.0f, kListenerHeight, 0.0f};
  sound->SetListener(listener, dt);
}

void UIFrontend::UpdatePhases(float dt) {
  m_fTime += dt;
  m_fAngle = UISetup::AdvanceSpin(m_fAngle, dt, m_fAngularSpeed);
  m_Setup.SetPhases(m_fTime, m_fAngle);
  m_Setup.m_bInputBlocked = false;
}

void UIFrontend::ShowNextQueued() {
  const u32 count = m_aPopupQueue.GetCount();
  if (count == 0) return;
  if (m_Popups.GetFade() > 0.0f && m_Popups.GetPopup()) return;
  // Taken out before it is shown: showing may queue another.
  const SQueuedPopup entry = m_aPopupQueue[count - 1];
  m_aPopupQueue.RemoveAt(count - 1);
  ShowPopup(entry.m_Popup, entry.m_iArgument);
}

void UIFrontend::OnEvent(const Event_Draw&) {
  if (CRenderDevice* device = CRenderDevice::Get()) {
    device->SetClearColor(kDarkBlue);
    device->Clear(true, true);
  }
  IGameServices* app = IGameServices::Get();
  SUIDrawContext context;
  FillContext(context);
  context.m_pDraw = app ? app->GetDraw2D() : nullptr;
  if (!context.m_pDraw) return;
  context.m_pDraw->DrawBegin(kSource, kFunction, __LINE__);
  DrawPages(context);
  for (u32 i = 0; i < context.m_aDeferred.GetCount(); ++i) context.m_aDeferred[i]->Draw(context);
  if (context.m_pNotifications) context.m_pNotifications->Draw(context);
  m_Popups.Draw(context);
  DrawTransition(context);
  context.m_pDraw->DrawEnd(kSource, kFunction, __LINE__, 0);
}

// --- Input --------------------------------------------------------------------------------

bool UIFrontend::OnPlatformEvent(const Event_Platform&) { return true; }

bool UIFrontend::OnRawTouch(const STouchEvent& event) {
  if (IsTransitionRunning()) return true;
  if (m_spTouch) m_spTouch->Feed(event);
  return true;
}

bool UIFrontend::OnTouchReport(CTrackedTouch& touch) {
  if (IsTransitionRunning()) return true;
  SUIInputContext context;
  FillInput(context, touch);
  if (m_Popups.OnTouch(context)) return true;
  return TapPages(context);
}

void UIFrontend::OnTouchRelease(const STouchEvent* event) {
  if (m_spTouch) m_spTouch->ReleaseAll();
  ReleasePages(event);
}

bool UIFrontend::OnPlatformEventB(const Event_PlatformB&) { return true; }

void UIFrontend::OnKeyAction(const Event_Key& event) {
  if (IsTransitionRunning()) return;
  CTrackedTouch none;
  SUIInputContext context;
  FillInput(context, none);
  if (m_Popups.OnAction(event, context)) return;
  ActionPages(event, context);
}

bool UIFrontend::Back() {
  if (IsTransitionRunning()) return true;
  if (m_Popups.Back()) return true;
  CTrackedTouch none;
  SUIInputContext context;
  FillInput(context, none);
  BackPages(context);
  return true;
}

// --- Popups -------------------------------------------------------------------------------

void UIFrontend::ShowPopup(const CDBNodePtr& popup, i32 argument) { m_Popups.ShowRef(popup, argument); }

void UIFrontend::QueuePopup(const CDBNodePtr& popup, i32 argument) {
  m_aPopupQueue.Append(SQueuedPopup{popup, argument});
}

void UIFrontend::Reset(const Event_PlatformD*) { m_Popups.ClearButtons(); }

// --- Enter and leave ----------------------------------------------------------------------

void UIFrontend::OnEnter() {
  IGameServices* app = IGameServices::Get();
  if (CParticleManager* particles = app ? app->GetParticleManager() : nullptr) {
    particles->SetParticleLimit(particles->GetMaxParticles());
  }
  if (UIElevator* elevator = app ? app->GetElevatorScreen() : nullptr) elevator->ResetDoors();
  m_Transition.ClearCallback();
  StartTransitionOut();
  if (app && app->MaybeShowRateGame()) m_Popups.ShowByURL(kRateGamePopup, 0);
}

void UIFrontend::OnLeave() { HideTransition(); }

// --- Commands and the stage start ---------------------------------------------------------

void UIFrontend::OnCommand(const CDBCommandCall& call, CContext*) {
  if (call.m_uId == kCmdSocial) {
    ShowSocial();
    return;
  }
  if (call.m_uId != kCmdStartStage) return;
  if (!CanStartStage()) return;
  StartTransitionInWithCallback(this, static_cast<UIScreenTransition::Callback>(&UIFrontend::OnStartStage));
}

void UIFrontend::ShowSocial() {
  if (!m_spSocial) return;
  m_spSocial->Show(true);
  IGameServices* app = IGameServices::Get();
  if (CAnalyticsReporter* analytics = app ? app->GetAnalytics() : nullptr) analytics->ReportSocialPageShown();
}

const char* UIFrontend::GetLoadoutProblem() {
  CDB_profile* profile = GetActiveProfile().Get();
  const String first = Profile::GetLoadoutWeapon(profile, 0);
  const String second = Profile::GetLoadoutWeapon(profile, 1);
  if (first.IsEmpty() || second.IsEmpty()) return kMustEquipWeaponPopup;
  if (Profile::GetLoadoutOutfit(profile).IsEmpty()) return kMustEquipArmorPopup;
  if (first == second) return kSameWeaponPopup;
  return nullptr;
}

bool UIFrontend::CanStartStage() {
  const char* problem = GetLoadoutProblem();
  if (!problem) return true;
  m_Popups.ShowByURL(problem, 0);
  return false;
}

void UIFrontend::OnStartStage() {
  if (IsChallengeGame()) {
    StartChallengeGame();
    return;
  }
  if (IGameServices* app = IGameServices::Get())
    app->StartStage(GetSelectedChapterDef().Get(), static_cast<u32>(GetSelectedFloor()));
}

}  // namespace vost
