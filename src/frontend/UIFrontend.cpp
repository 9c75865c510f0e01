/*
 * Runs the menu's screen: builds its pages from a record of makers and hooks, then drives them on
 * each tick, drawn frame and input event. Pages sit in two lists: the front end's own, filled by
 * MakePages, and the base class's, filled by AddPage; updates visit the first list first, taps,
 * keys and back the second. Raw touches go to the touch controller and come back through
 * OnTouchReport during Update. A stage starts in two steps: StartStage checks the loadout and
 * closes the doors, and UpdateTransition later calls OnStartStage.
 */
#include "frontend/UIFrontend.h"

#include "analytics/AnalyticsReporter.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "draw2d/Draw2D.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIContext.h"
#include "frontend/UIElevator.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UISocial.h"
#include "input/GameInput.h"
#include "items/Inventory.h"
#include "notices/UINotifications.h"
#include "objects/ScriptArgs.h"
#include "particles/ParticleManager.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGSpatialBlock.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <limits>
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

// OnCommand switches on the id, so the order of the entries is free, but a new entry needs a case
// there as well.
constexpr SFrontendCommand kCommands[] = {{UIFrontend::kCmdMain, "fe_main"},
                                          {UIFrontend::kCmdLevelSelect, "fe_levelselect"},
                                          {UIFrontend::kCmdOptions, "fe_options"},
                                          {UIFrontend::kCmdSocial, "fe_social"},
                                          {UIFrontend::kCmdWeaponSelect, "fe_weaponselect"},
                                          {UIFrontend::kCmdArmorSelect, "fe_armorselect"},
                                          {UIFrontend::kCmdStartStage, "fe_startstage"}};

SFrontendPages& PagesInUse() {
  static SFrontendPages pages = SFrontendPages::Defaults();
  return pages;
}

TSmartPtr<UIGameSubClass> Make(SFrontendPages::Maker maker, IScreenServices& services) {
  return maker ? maker(services) : TSmartPtr<UIGameSubClass>();
}

void DrawPage(UIGameSubClass* page, SUIDrawContext& context) {
  if (page) page->Draw(context);
}

}  // namespace

TSmartPtr<UIFrontend> UIFrontend::Create(IScreenServices& services, CGameWorld* world) {
  return TSmartPtr<UIFrontend>(new (std::nothrow) UIFrontend(services, world));
}

// Changes the record for front ends made later; a living one keeps the copy its constructor took.
void UIFrontend::SetPages(const SFrontendPages& pages) { PagesInUse() = pages; }

const SFrontendPages& UIFrontend::GetPages() { return PagesInUse(); }

// The base is built first and supplies a world when `world` is null, so GetWorld serves the touch
// controller below. Commands are registered last, when the pages they show have been made.
UIFrontend::UIFrontend(IScreenServices& services, CGameWorld* world)
    : UIGame(&services, world), m_Services(services), m_Hooks(PagesInUse()), m_Popups(&services) {
  CGameInput::ResetTouchState(m_Setup);
  m_spTouch = CTouchController::Create(GetWorld(), this);
  m_Setup.m_pInput = &services.GetGameInput();
  UISetup_Load(m_Setup, GetDBNode(services.GetEngineApp(), kUIPath));
  m_spCamera = new (std::nothrow) CSGCamera();
  MakePages();
  RegisterCommands();
}

// Making and listing are separate steps with different orders. The listing order decides
// behaviour: the armour page, listed last, is updated last of the six and offered input first.
void UIFrontend::MakePages() {
  m_spMainMenu = Make(m_Hooks.m_pfnMainMenu, m_Services);
  m_spWorldPage = Make(m_Hooks.m_pfnWorld, m_Services);
  m_spLoadout = Make(m_Hooks.m_pfnLoadout, m_Services);
  m_spArmour = Make(m_Hooks.m_pfnArmour, m_Services);
  m_spOptions = Make(m_Hooks.m_pfnOptions, m_Services);
  m_spSocial = Make(m_Hooks.m_pfnSocial, m_Services);
  for (UIGameSubClass* page : {m_spMainMenu.Get(), m_spWorldPage.Get(), m_spOptions.Get(), m_spSocial.Get(),
                               m_spLoadout.Get(), m_spArmour.Get()}) {
    if (page) m_PageList.Add(page);
  }
}

UIFrontend::~UIFrontend() {
  m_aPopupQueue.Clear();
  // A destroyed listener would leave its commands listed, reaching nobody.
  if (CDBManager* database = m_Services.GetDBManager()) database->GetCommands().RemoveOwner(m_CommandListener);
  m_CommandListener.Unbind();
  m_Transition.ClearCallback();
  // Emptied before the pages are released, so no entry names a page that is gone.
  m_PageList = UIPageList();
  m_Popups.ClearButtons();
  m_spMainMenu.Reset();
  m_spSocial.Reset();
  m_spOptions.Reset();
  m_spArmour.Reset();
  m_spLoadout.Reset();
  m_spWorldPage.Reset();
  m_spCamera.Reset();
  m_spTouch.Reset();
}

UISocial* UIFrontend::GetSocialPage() const { return dynamic_cast<UISocial*>(m_spSocial.Get()); }

void UIFrontend::RegisterCommands() {
  CDBManager* database = m_Services.GetDBManager();
  if (!database || !m_CommandListener.Bind(this, &UIFrontend::OnCommand)) return;
  for (const SFrontendCommand& command : kCommands) {
    database->GetCommands().Register(command.m_uId, command.m_pszName, "", m_CommandListener);
  }
}

// Sets the part shared by the update, draw and input contexts; each caller adds its own fields.
// The pointers are borrowed, and some may be null.
void UIFrontend::FillContext(SUIContext& context) {
  context.m_pWorld = GetWorld();
  context.m_pSetup = &m_Setup;
  context.m_pCamera = m_spCamera.Get();
  context.m_pNotifications = m_Services.GetNotifications();
  context.m_pOperations = this;
  context.m_pServices = &m_Services;
}

// --- Frame --------------------------------------------------------------------------------

void UIFrontend::FillInput(SUIInputContext& context, CTrackedTouch& touch) {
  FillContext(context);
  context.m_pTouch = &touch;
  context.m_pSounds = m_Services.GetUISoundEvents();
}

void UIFrontend::Update(float dt) {
  // Reports of this tick reach OnTouchReport before the pages update.
  if (m_spTouch) m_spTouch->PairTouches(dt);
  SUIUpdateContext context;
  FillContext(context);
  context.m_fDt = dt;
  context.m_pTouch = m_spTouch.Get();
  m_PageList.UpdateAll(context);
  UpdatePages(context);
  UpdateListener(dt);
  UpdatePhases(dt);
  // May run OnStartStage from in here, once the doors have closed; the pages have already had
  // their update for this tick.
  UpdateTransition(context);
  m_Popups.Update(dt);
  if (context.m_pNotifications) context.m_pNotifications->Update(context);
  ShowNextQueued();
}

// Orientation comes from the camera, position from the world's focus point: focus (3, 0, 5) puts
// the listener at (3, 10, 5). The matrix is a copy, so the camera does not move.
void UIFrontend::UpdateListener(float dt) {
  CSoundManager* sound = m_Services.GetSoundManager();
  CGameWorld* world = GetWorld();
  if (!sound || !m_spCamera || !world) return;
  Matrix43 listener = m_spCamera->GetSpatial()->m_World.m_Transform;
  listener.Translation() = world->GetFocusPoint() + Vec3{0.0f, kListenerHeight, 0.0f};
  sound->SetListener(listener, dt);
}

void UIFrontend::UpdatePhases(float dt) {
  m_fTime += dt;
  m_fAngle = UISetup::AdvanceSpin(m_fAngle, dt, m_fAngularSpeed);
  m_Setup.SetPhases(m_fTime, m_fAngle);
  // Cleared on each tick after the pages have updated, so a block does not carry over and must be
  // raised again to last.
  m_Setup.m_bInputBlocked = false;
}

// Entries leave from the end: with A, B and C queued in that order, C is shown first, then B, then
// A, provided nothing is queued meanwhile.
void UIFrontend::ShowNextQueued() {
  const u32 count = m_aPopupQueue.GetCount();
  if (count == 0) return;
  if (m_Popups.GetFade() > 0.0f && m_Popups.GetPopup()) return;
  // Taken out before it is shown: showing may queue another.
  const SQueuedPopup entry = m_aPopupQueue[count - 1];
  m_aPopupQueue.RemoveAt(count - 1);
  ShowPopup(entry.m_Popup, entry.m_iArgument);
}

// Without a render device the clearing and flushing are skipped. Without a 2D drawer the frame
// ends before DrawBegin, so begin and end stay paired.
void UIFrontend::OnEvent(const Event_Draw&) {
  if (CRenderDevice* device = CRenderDevice::Get()) {
    device->SetClearColor(kDarkBlue);
    device->Clear(true, true);
  }
  SUIDrawContext context;
  FillContext(context);
  context.m_pDraw = m_Services.GetDraw2D();
  if (!context.m_pDraw) return;
  context.m_pDraw->DrawBegin(kSource, kFunction, __LINE__);
  DrawPage(m_spWorldPage.Get(), context);
  // The world's scene is rendered before anything 2D is queued over it.
  if (CRenderDevice* device = CRenderDevice::Get()) {
    device->FlushQueues(0);
    device->FlushQueue2(0);
  }
  // A fixed order, separate from the page list's: here the options page is drawn over the armour
  // page, though the list puts it lower.
  for (UIGameSubClass* page :
       {m_spMainMenu.Get(), m_spSocial.Get(), m_spLoadout.Get(), m_spArmour.Get(), m_spOptions.Get()}) {
    DrawPage(page, context);
  }
  DrawPages(context);
  // The count is read again on each pass, so an entry appended while these draw is drawn too.
  for (u32 i = 0; i < context.m_aDeferred.GetCount(); ++i) context.m_aDeferred[i]->Draw(context);
  m_Popups.Draw(context);
  if (context.m_pNotifications) context.m_pNotifications->Draw(context);
  DrawTransition(context);
  context.m_pDraw->DrawEnd(kSource, kFunction, __LINE__, 0);
}

// --- Input --------------------------------------------------------------------------------

bool UIFrontend::OnPlatformEvent(const Event_Platform&) { return true; }

bool UIFrontend::OnRawTouch(const STouchEvent& event) {
  if (IsTransitionRunning()) return true;
  // The tracker sees the touch whatever the free camera answers.
  if (m_spWorldPage && m_Hooks.m_pfnWorldFreeCameraTouch) m_Hooks.m_pfnWorldFreeCameraTouch(*m_spWorldPage, event);
  if (m_spTouch) m_spTouch->Feed(event);
  return true;
}

bool UIFrontend::OnTouchReport(CTrackedTouch& touch) {
  // Tested here as well because a touch fed before the transition began can still be reported
  // while it runs.
  if (IsTransitionRunning()) return true;
  SUIInputContext context;
  FillInput(context, touch);
  if (m_Popups.OnTouch(context)) return true;
  return TapPages(context) || m_PageList.Tap(context);
}

// Not gated by the transition, so a touch held when the doors start to move is still let go in the
// controller and in both page lists.
void UIFrontend::OnTouchRelease(const STouchEvent* event) {
  if (m_spTouch) m_spTouch->ReleaseAll();
  m_PageList.ReleaseAll(event);
  ReleasePages(event);
}

bool UIFrontend::OnWheel(const Event_PlatformB& event) {
  if (m_spWorldPage && m_Hooks.m_pfnWorldFreeCameraWheel) m_Hooks.m_pfnWorldFreeCameraWheel(*m_spWorldPage, event);
  return true;
}

void UIFrontend::OnKeyAction(const Event_Key& event) {
  if (IsTransitionRunning()) return;
  // The free camera comes before even the popup; only an answer of true keeps the key from the
  // others.
  if (m_spWorldPage && m_Hooks.m_pfnWorldFreeCameraKey && m_Hooks.m_pfnWorldFreeCameraKey(*m_spWorldPage, event)) {
    return;
  }
  CTrackedTouch none;
  SUIInputContext context;
  FillInput(context, none);
  if (m_Popups.OnAction(event, context)) return;
  if (!ActionPages(event, context)) m_PageList.Action(event, context);
}

bool UIFrontend::Back() {
  if (IsTransitionRunning()) return true;
  if (m_Popups.Back()) return true;
  CTrackedTouch none;
  SUIInputContext context;
  FillInput(context, none);
  if (!BackPages(context)) m_PageList.OfferBack(context);
  return true;
}

// --- Popups -------------------------------------------------------------------------------

void UIFrontend::ShowPopup(const CDBNodePtr& popup, i32 argument) { m_Popups.ShowRef(popup, argument); }

void UIFrontend::QueuePopup(const CDBNodePtr& popup, i32 argument) {
  m_aPopupQueue.Append(SQueuedPopup{popup, argument});
}

void UIFrontend::Reset(const Event_PlatformD* event) {
  m_PageList.ResetAll(event);
  // GetPage reaches only the pages from AddPage; the six built-in ones were reset through the
  // front end's own list above.
  for (u32 i = 0; i < GetPageCount(); ++i) {
    if (UIGameSubClass* page = GetPage(i)) page->Reset(event);
  }
  m_Popups.ClearButtons();
}

// --- Enter and leave ----------------------------------------------------------------------

void UIFrontend::OnEnter() {
  if (CParticleManager* particles = m_Services.GetParticleManager()) {
    particles->SetParticleLimit(particles->GetMaxParticles());
  }
  if (m_spWorldPage && m_Hooks.m_pfnWorldRenewEmitters) m_Hooks.m_pfnWorldRenewEmitters(*m_spWorldPage);
  if (UIElevator* elevator = m_Services.GetElevatorScreen()) elevator->ResetDoors();
  // UpdateTransition leaves a fired callback stored. If OnStartStage were still set from the last
  // stage start, the end of this opening would start the stage again.
  m_Transition.ClearCallback();
  StartTransitionOut();
  // Shown directly, not queued; the popup gets no touch, key or back until the doors have opened.
  if (m_Services.MaybeShowRateGame()) m_Popups.ShowByURL(kRateGamePopup, 0);
}

void UIFrontend::OnLeave() {
  // Doors that closed for a stage start stay drawn after OnStartStage; this is where they stop
  // being drawn.
  HideTransition();
  if (m_spWorldPage && m_Hooks.m_pfnWorldExpireEmitters) m_Hooks.m_pfnWorldExpireEmitters(*m_spWorldPage);
}

void UIFrontend::OnDataLoaded() {
  if (m_spWorldPage && m_Hooks.m_pfnWorldLoad) m_Hooks.m_pfnWorldLoad(*m_spWorldPage);
}

// --- Commands and the stage start ---------------------------------------------------------

void UIFrontend::OnCommand(const CDBCommandCall& call, CContext*) {
  switch (call.m_uId) {
    case kCmdMain:
      ShowMain();
      break;
    case kCmdLevelSelect:
      ShowLevelSelect();
      break;
    case kCmdOptions:
      ShowOptions();
      break;
    case kCmdSocial:
      ShowSocial();
      break;
    case kCmdWeaponSelect: {
      // A slot needs a second token: two tokens give the number in the second, a single one gives
      // no slot, which differs from slot 0.
      const bool hasSlot = call.m_pTokens && call.m_pTokens->GetCount() > 1;
      ShowWeaponSelect(hasSlot ? std::optional<i32>(ReadArgInteger((*call.m_pTokens)[1].text)) : std::nullopt);
      break;
    }
    case kCmdArmorSelect:
      ShowArmorSelect();
      break;
    case kCmdStartStage:
      StartStage();
      break;
    default:
      break;
  }
}

// False for a missing page, a missing hook or a refusal by the hook. ShowLevelSelect depends on
// the answer, ShowMain ignores it.
bool UIFrontend::ShowWorldView(i32 view) {
  return m_spWorldPage && m_Hooks.m_pfnWorldShowView && m_Hooks.m_pfnWorldShowView(*m_spWorldPage, view);
}

void UIFrontend::ShowMain() {
  ShowWorldView(0);
  if (m_spMainMenu) m_spMainMenu->Show(true);
}

void UIFrontend::ShowLevelSelect() {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  const i64 chapter = stats ? stats->m_iSelectedChapter : 0;
  // View 0 is the overview, so chapter 0 maps to view 1 and chapter 3 to view 4. Adding in 64 bits
  // and then capping keeps chapter 2147483647 from wrapping: 2147483648 becomes 2147483647.
  const i32 view = static_cast<i32>(std::min<i64>(chapter + 1, std::numeric_limits<i32>::max()));
  // When the view is refused, the main menu stays as it was and nothing is reported.
  if (!ShowWorldView(view)) return;
  if (m_spMainMenu) m_spMainMenu->Show(false);
  if (CAnalyticsReporter* analytics = m_Services.GetAnalytics()) analytics->ReportLevelSelectShown();
}

void UIFrontend::ShowOptions() {
  if (m_spOptions) m_spOptions->Show(true);
}

void UIFrontend::ShowSocial() {
  if (!m_spSocial) return;
  m_spSocial->Show(true);
  if (CAnalyticsReporter* analytics = m_Services.GetAnalytics()) analytics->ReportSocialPageShown();
}

void UIFrontend::ShowWeaponSelect(std::optional<i32> slot) {
  if (!m_spLoadout) return;
  m_spLoadout->Show(true);
  if (CAnalyticsReporter* analytics = m_Services.GetAnalytics()) analytics->ReportWeaponPageShown();
  if (slot && m_Hooks.m_pfnLoadoutSetWeaponSlot) m_Hooks.m_pfnLoadoutSetWeaponSlot(*m_spLoadout, *slot);
}

void UIFrontend::StartStage() {
  if (CanStartStage()) {
    // The transition stores a UIGame member, hence the cast; the target must then be a UIFrontend,
    // and `this` is one.
    StartTransitionInWithCallback(this, static_cast<UIScreenTransition::Callback>(&UIFrontend::OnStartStage));
  }
}

void UIFrontend::ShowArmorSelect() {
  if (!m_spArmour) return;
  m_spArmour->Show(true);
  if (CAnalyticsReporter* analytics = m_Services.GetAnalytics()) analytics->ReportArmorPageShown();
}

const char* UIFrontend::GetLoadoutProblem() {
  CDB_profile* profile = GetActiveProfile().Get();
  const String first = Profile::GetLoadoutWeapon(profile, 0);
  const String second = Profile::GetLoadoutWeapon(profile, 1);
  // Empty slots are tested first, so two empty slots ask for a weapon and never count as the same
  // weapon.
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

// Runs inside Update through the transition's callback, with the doors closed over the screen. The
// loadout is not checked again.
void UIFrontend::OnStartStage() {
  if (IsChallengeGame()) {
    if (!StartChallengeGame()) return;
  } else {
    m_Services.StartStage(GetSelectedChapterDef().Get(), static_cast<u32>(GetSelectedFloor()));
  }
  if (m_spArmour && m_Hooks.m_pfnArmourSetShownImmediate) m_Hooks.m_pfnArmourSetShownImmediate(*m_spArmour, false);
  if (m_spLoadout && m_Hooks.m_pfnLoadoutSetShownImmediate) m_Hooks.m_pfnLoadoutSetShownImmediate(*m_spLoadout, false);
}

}  // namespace vost
