/*
 * Runs the screen of a play session: it owns the pages, shares one setup and one context layout
 * among them, and passes ticks, frames, touches and keys on in fixed orders. A tick has two
 * halves: BeforeWorldUpdate delivers touches and decides whether the world moves, then Update
 * advances the pages by the play state kept in the first half. A frame also has two: PreRender
 * opens the 2D batch and Draw closes it. Input goes to a popup first, then page by page until one
 * takes it, and a running transition swallows nearly all of it.
 */
#include "hud/UIIngame.h"

#include "app/DBLookup.h"
#include "cameras/Camera.h"
#include "cameras/UICameraFree.h"
#include "cameras/UICameraSG.h"
#include "characters/GameCharacter.h"
#include "characters/UIFloatingMessages.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "draw2d/Draw2D.h"
#include "draw2d/Draw3D.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIContext.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UISequence.h"
#include "hud/UICharacterOverlays.h"
#include "hud/UIGameOver.h"
#include "hud/UITextPrinter.h"
#include "input/GameInput.h"
#include "notices/UINotifications.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace vost {

namespace {

/// The sticks' home centres lie this far (UI-scaled) in from the bottom
/// corners; less on a tablet's larger screen.
constexpr float kStickInset = 300.0f;
// Chosen by the platform's size class in PlaceStickAnchors, not by the drawer's pixel size.
constexpr float kStickInsetTablet = 220.0f;
/// The 3D drawers' billboards: world units a 2D unit.
constexpr float kBillboardExtent = 0.01f;

/// The key a general platform event carries in its first eight bytes, laid
/// out as a key event: the code and the flags in the low and high halves of
/// its value, the source in its kind.
Event_Key KeyOf(const Event_Platform& event) {
  // A value of 0x00020041 gives code 0x41 and flags 2.
  Event_Key key;
  key.m_uiCode = static_cast<u16>(event.m_uiValue & 0xFFFFu);
  key.m_uiFlags = static_cast<u16>(event.m_uiValue >> 16);
  key.m_uiSource = event.m_uiKind;
  return key;
}

}  // namespace

// Returns null when the allocation fails; the caller owns the result otherwise.
UIIngame* UIIngame::Create(CPlaySession& session, IScreenServices& services) {
  return new (std::nothrow) UIIngame(session, services);
}

TSmartPtr<UIHud> UIIngame::CreateHud() { return UIHud::Create(); }

// Registers itself as the session's view and builds the pages. Code elsewhere in the class tests
// each page pointer before use, so a page that couldn't be created is simply left out. The
// sequence and the HUD are told last whether this is a cut-scene, once the setup is loaded.
UIIngame::UIIngame(CPlaySession& session, IScreenServices& services)
    : UIGame(&services, session.GetWorld()),
      m_spSession(&session),
      m_Services(services),
      m_RenderListener(*this),
      m_Popups(&services) {
  session.SetView(this);
  CGameInput::ResetTouchState(m_Setup);
  m_spTouch = CTouchController::Create(GetWorld(), this);
  m_Setup.m_pInput = &services.GetGameInput();
  m_fTime = 0.0f;
  m_iPlayState = kPlaying;
  m_fSpinSpeed = kSpinSpeed;
  RegisterCommands();
  ListenToNotices();
  m_spGameOver = UIGameOver::Create(services);
  m_spHud = CreateHud();
  m_spControls = UIControls::Create();
  m_spStageEnd = UIStageEnd::Create(services);
  m_spPause = UIPause::Create(services);
  m_spSequence = UISequence::Create(services);
  m_spPrinter = UITextPrinter::Create(services);
  m_spChallenge = UIChooseFriend::Create(services);
  LoadUISetup();
  const CDBNodePtr current = GetCurrentGameNode();
  // Without a current game node, or without the flag on it, play starts as an ordinary stage.
  const bool cutscene = !current.IsNull() && current->GetBool("is_cutscene", false);
  if (m_spSequence) m_spSequence->Start(cutscene, GetWorld());
  if (m_spHud) m_spHud->OnScriptVerb("cutscene", cutscene ? 1 : 0);
}

UIIngame::~UIIngame() {
  // Another view may have taken the session since; its registration must stay.
  if (m_spSession->GetView() == this) m_spSession->SetView(nullptr);
  // The commands registered in the constructor refer to this object's listener, so they go before
  // the members do.
  if (CDBManager* database = m_Services.GetDBManager()) database->GetCommands().RemoveOwner(m_CommandListener);
  // The touch controller was given a pointer to this object and goes ahead of the pages it reports
  // to. The pages then go in the reverse of the order in which they were created.
  m_spTouch = nullptr;
  m_Camera.Reset();
  m_Popups.Close();
  m_spChallenge = nullptr;
  m_spPrinter = nullptr;
  m_spSequence = nullptr;
  m_spPause = nullptr;
  m_spStageEnd = nullptr;
  m_spControls = nullptr;
  m_spHud = nullptr;
  m_spGameOver = nullptr;
}

void UIIngame::LoadUISetup() { UISetup_Load(m_Setup, GetDBNode(m_Services.GetEngineApp(), kUIPath)); }

// --- The tick ---------------------------------------------------------------------------

bool UIIngame::BeforeWorldUpdate(float step) {
  CGameWorld* world = GetWorld();
  CGameCharacter* player = world ? world->GetLocalPlayer() : nullptr;
  // A dead player's held controls let go.
  if (player && player->IsDead()) {
    // Null stands for no particular touch. This runs on each tick while the player is dead, so a
    // control pressed after the death is let go as well.
    if (m_spHud) m_spHud->OnRelease(nullptr);
    if (m_spControls) m_spControls->OnRelease(nullptr);
    ReleasePages(nullptr);
  }

  // Reports reach the pages here, before the world moves.
  if (m_spTouch) m_spTouch->PairTouches(step);
  // Taken after the touches are delivered, so a tap that pauses stops the world in this same tick.
  // Update works from this copy, which later changes of the play state don't touch.
  m_iTickState = m_iPlayState;
  // While a popup shows, it alone is updated and the world stands.
  if (m_Popups.IsShowing()) {
    m_Popups.Update(step);
    return false;
  }
  return m_iTickState != kPaused && m_iTickState != kStageComplete;
}

// Second half of the tick. The clock and the spin advance even while paused, so phases that the
// pages read for their pulses and turns keep moving.
void UIIngame::Update(float step) {
  const i32 state = m_iTickState;
  m_fTime += step;
  m_fSpinAngle = UISetup::AdvanceSpin(m_fSpinAngle, step, m_fSpinSpeed);
  m_Setup.SetPhases(m_fTime, m_fSpinAngle);

  SUIUpdateContext context;
  FillContext(context);
  context.m_fDt = step;
  context.m_pTouch = m_spTouch.Get();
  context.m_uStageComplete = m_iPlayState == kStageComplete ? 1 : 0;
  // Cleared ahead of the transition and the pages, so a block from the last tick doesn't outlive
  // this point.
  m_Setup.m_bInputBlocked = false;
  UpdateTransition(context);
  // A transition still running advanced the elevator screen in this tick;
  // the stage-end page then leaves it alone.
  if (m_spStageEnd) m_spStageEnd->SetAdvancesElevator(!IsTransitionRunning());
  // While paused the pause page alone updates; a tick that resumed updates
  // no page.
  if (state != kPaused) {
    UpdatePlayPages(context);
  } else if (m_iPlayState == kPaused && m_spPause) {
    m_spPause->Update(context);
  }
  m_iTickState = m_iPlayState;
}

// Asks the controls with a context that has no touch and no step of its own. Without controls,
// movement is allowed.
bool UIIngame::AllowsDirectMovement() {
  if (!m_spControls) return true;
  SUIUpdateContext context;
  FillContext(context);
  return m_spControls->IsActive(context);
}

// Serves every state but the pause, a completed stage included, so the pause page is updated here
// too while it isn't open.
void UIIngame::UpdatePlayPages(SUIUpdateContext& context) {
  if (m_spHud) m_spHud->Update(context);
  if (m_spGameOver) m_spGameOver->Update(context);
  UpdatePages(context);
  if (m_spControls) m_spControls->Update(context);
  if (m_spStageEnd) m_spStageEnd->Update(context);
  if (m_spPause) m_spPause->Update(context);
  if (m_spSequence) m_spSequence->Update(context);
  if (m_spPrinter) m_spPrinter->Update(context);
  if (m_spChallenge) m_spChallenge->Update(context);
  if (context.m_pNotifications) context.m_pNotifications->Update(context);
}

// Draws back to front, so the challenge page covers the rest. A dead player hides the indicators,
// controls, HUD and extra pages; a missing player doesn't. Game over, pause and the later pages
// are drawn either way.
void UIIngame::DrawPlayPages(SUIDrawContext& context) {
  const CGameCharacter* player = GetWorld() ? GetWorld()->GetLocalPlayer() : nullptr;
  if (!player || !player->IsDead()) {
    DrawEdgeIndicators(context);
    if (m_spControls) m_spControls->Draw(context);
    if (m_spHud) m_spHud->Draw(context);
    DrawPages(context);
  }
  if (context.m_pDraw && context.m_pNotifications) context.m_pNotifications->Draw(context);
  if (m_spGameOver) m_spGameOver->Draw(context);
  if (m_spPause) m_spPause->Draw(context);
  if (m_spStageEnd) m_spStageEnd->Draw(context);
  if (m_spSequence) m_spSequence->Draw(context);
  if (m_spPrinter) m_spPrinter->Draw(context);
  if (m_spChallenge) m_spChallenge->Draw(context);
}

// The first page to take the tap ends the search. The order is roughly the reverse of drawing, so
// what lies on top is asked first; the sequence is the exception, drawn late but asked last.
bool UIIngame::TapPlayPages(SUIInputContext& context) {
  if (m_spChallenge && m_spChallenge->OnTap(context)) return true;
  if (m_spStageEnd && m_spStageEnd->OnTap(context)) return true;
  if (m_spPause && m_spPause->OnTap(context)) return true;
  if (m_spGameOver && m_spGameOver->OnTap(context)) return true;
  if (m_spHud && m_spHud->OnTap(context)) return true;
  if (TapPages(context)) return true;
  // The sequence gets only what the controls leave, and its answer becomes the result.
  if (!m_spControls || !m_spControls->OnTap(context)) return m_spSequence && m_spSequence->OnTap(context);
  // A tap on the overlay's weapon-switch zone.
  if (context.m_uResult && m_spHud) m_spHud->SwitchWeapon(context);
  return true;
}

// Differs from the tap order: game over comes before the stage end, and the sequence is asked
// ahead of the HUD. The controls come last, so the pad moves the player only with keys that no
// page wanted.
bool UIIngame::ActionPlayPages(const Event_Key& event, SUIInputContext& context) {
  if (m_spChallenge && m_spChallenge->OnAction(event, context)) return true;
  if (m_spGameOver && m_spGameOver->OnAction(event, context)) return true;
  if (m_spStageEnd && m_spStageEnd->OnAction(event, context)) return true;
  if (m_spPause && m_spPause->OnAction(event, context)) return true;
  if (m_spSequence && m_spSequence->OnAction(event, context)) return true;
  if (m_spHud && m_spHud->OnAction(event, context)) return true;
  if (ActionPages(event, context)) return true;
  return m_spControls && m_spControls->PadAction(event, context);
}

void UIIngame::FillInput(SUIInputContext& context, CTrackedTouch& touch) {
  FillContext(context);
  context.m_pTouch = &touch;
  context.m_pSounds = m_Services.GetUISoundEvents();
}

// Fills the part that all contexts share. The drawer, the step, the touch and the sounds depend on
// the call and are left to the caller.
void UIIngame::FillContext(SUIContext& context) {
  context.m_pWorld = GetWorld();
  context.m_pSetup = &m_Setup;
  context.m_pCamera = GetCamera();
  context.m_pNotifications = m_Services.GetNotifications();
  context.m_pOperations = this;
  context.m_pServices = &m_Services;
}

// --- The frame --------------------------------------------------------------------------

void UIIngame::PreRender() {
  CGameWorld* world = GetWorld();
  if (world) world->SetHighlightCharacters(true);
  CDraw2D* draw = m_Services.GetDraw2D();
  SUIDrawContext context;
  FillContext(context);
  context.m_pDraw = draw;
  if (m_spHud) m_spHud->PreDraw(context);
  // The pages prepare before the 2D batch below is opened. Draw closes that batch, so the two
  // calls must come in pairs.
  if (m_spPause) m_spPause->PreRender(context);
  if (CCamera* camera = GetCamera()) SetBillboardAxes(*camera);
  if (draw) draw->DrawBeginUntracked();
}

void UIIngame::Draw() {
  CDraw2D* draw = m_Services.GetDraw2D();
  SUIDrawContext context;
  FillContext(context);
  context.m_pDraw = draw;
  // The anchors must be set before the pages draw, since widgets such as the loadout's slot row
  // place themselves by them. Working them out each frame also picks up a new screen size or
  // flipped sticks.
  if (draw) PlaceStickAnchors(*draw);
  DrawPlayPages(context);
  // Pages put here what must lie over all of them. The count is read again on each pass, so an
  // entry added while another draws is drawn too. Popups, the transition and the input's own
  // drawing follow on top.
  for (u32 i = 0; i < context.m_aDeferred.GetCount(); ++i) context.m_aDeferred[i]->Draw(context);
  m_Popups.Draw(context);
  DrawTransition(context);
  if (m_Setup.m_pInput) m_Setup.m_pInput->Draw(draw);
  if (draw) draw->DrawEndUntracked(0);
}

void UIIngame::OnEvent(const Event_Draw&) { Draw(); }

void UIIngame::SetBillboardAxes(CCamera& camera) {
  const Matrix43& view = camera.GetSpatial()->m_World.m_Transform;
  const Vec3 facing = view[2];
  // Turns the facing a quarter within the ground plane, so a camera's tilt drops out. Facing (0,
  // -0.6, 0.8) gives right (1, 0, 0) and ground (0, 0, 1), the facing's level direction.
  const Vec3 right = Normalise(Vec3{facing.z, 0.0f, -facing.x});
  const Vec3 ground{-right.z, 0.0f, right.x};
  const Vec2 extents{kBillboardExtent, kBillboardExtent};
  // The drawers in the order the world's pass set them: third, first,
  // second, fourth.
  static constexpr u32 kOrder[IGameServices::kDraw3DCount] = {2, 0, 1, 3};
  for (const u32 index : kOrder) {
    CDraw3D* draw = m_Services.GetDraw3D(index);
    if (!draw) continue;
    // Slot 0 lies flat on the ground and turns with the camera; slot 1 takes the camera's own
    // first two axes and so stands parallel to the view.
    draw->SetSlotAxes(0, right, ground, extents);
    draw->SetSlotAxes(1, view[0], view[1], extents);
  }
}

void UIIngame::DrawEdgeIndicators(SUIDrawContext& context) {
  CGameWorld* world = GetWorld();
  CCamera* camera = GetCamera();
  if (!world || !camera || !m_spHud) return;
  for (CWorldObject* object = world->GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
    CGameCharacter* character = KindCast<CGameCharacter>(object);
    if (!character || character->IsDead()) continue;
    Vec2 unit;
    // The 1 by 1 rectangle makes the result a share of the view, not pixels, so the HUD can scale
    // it to its own drawer. Only characters for which the projection returns true get an
    // indicator.
    if (camera->ProjectToRect(unit, character->GetPosition(), 1.0f, 1.0f)) {
      m_spHud->DrawEdgeIndicator(context, unit, *character);
    }
  }
}

void UIIngame::PlaceStickAnchors(const CDraw2D& draw) {
  CPlatform* platform = m_Services.GetPlatform();
  const bool tablet = platform && platform->GetScreenSizeClass() == SDeviceInfo::kSizeClassTablet;
  const float m = UIScale::Float(tablet ? kStickInsetTablet : kStickInset);
  const SDrawIntRect& screen = draw.m_rcScreen;
  const float x = static_cast<float>(screen.x);
  // Comes to the bottom edge less the inset: with an inset of 300, a height of 1080 gives 780, and
  // a width of 1920 gives x of 300 and 1620. On a screen narrower than two insets the maximum
  // holds at 0, so the anchors meet instead of crossing.
  const float y = static_cast<float>(screen.y) + m + std::max(0.0f, static_cast<float>(screen.h) - 2.0f * m);
  const Vec2 left{x + m, y};
  const Vec2 right{x + m + std::max(0.0f, static_cast<float>(screen.w) - 2.0f * m), y};
  m_Setup.m_vLeftStick = m_Setup.m_bFlipSticks ? right : left;
  m_Setup.m_vRightStick = m_Setup.m_bFlipSticks ? left : right;
}

// Draws the controls' marks that belong in the world, apart from their overlay, which
// DrawPlayPages handles.
void UIIngame::OnWorldRendered() {
  if (!m_spControls) return;
  SUIWorldDrawContext context;
  FillContext(context);
  context.m_pDraw = m_Services.GetDraw2D();
  m_spControls->DrawWorld(context);
}

// Runs per rendered character, and does nothing for any of them while the local player is missing
// or dead. The palette is set before the HUD test, so messages get their colour even without a
// HUD.
void UIIngame::OnCharacterRendered(CWorldObject* object) {
  CGameWorld* world = GetWorld();
  const CGameCharacter* player = world ? world->GetLocalPlayer() : nullptr;
  if (!player || player->IsDead()) return;
  CGameCharacter* character = KindCast<CGameCharacter>(object);
  if (!character) return;
  // The character's x-ray and highlight passes, run after this hook, mark
  // it in the same colour as its arrow and messages.
  if (UIFloatingMessages* list = UIFloatingMessages::GetOrCreate(character, &m_Setup))
    list->SetOwnerPalette(UICharacterOverlays::OwnerPalette(m_Setup));
  if (!m_spHud) return;
  SUIWorldDrawContext context;
  FillContext(context);
  context.m_pDraw = m_Services.GetDraw2D();
  // The world pass's order of the application's drawers.
  static constexpr u32 kDraw3DOrder[SUIWorldDrawContext::kDraw3DCount] = {0, 2, 1, 3};
  for (u32 i = 0; i < SUIWorldDrawContext::kDraw3DCount; ++i)
    context.m_apDraw3D[i] = m_Services.GetDraw3D(kDraw3DOrder[i]);
  if (character == player) {
    m_spHud->OnLocalPlayerRendered(context, *character);
  } else {
    m_spHud->OnCharacterRendered(context, *character, 0);
  }
}

// --- Input --------------------------------------------------------------------------------

bool UIIngame::OnPlatformEvent(const Event_Platform& event) {
  // General platform events serve the free camera alone; for anything else they are swallowed. The
  // test also proves that the world and its free camera exist, so the next line needs no null
  // check.
  if (IsTransitionRunning() || !IsFreeCameraActive()) return true;
  GetWorld()->GetFreeCamera()->OnKey(KeyOf(event));
  return true;
}

// Feeds the touch controller, whose reports come back through OnTouchReport when BeforeWorldUpdate
// pairs them.
bool UIIngame::OnRawTouch(const STouchEvent& event) {
  if (IsTransitionRunning()) return true;
  if (!m_spTouch) return true;
  if (IsFreeCameraActive()) {
    GetWorld()->GetFreeCamera()->OnTouch(event);
    // The camera has this touch now; the controller lets go of it so that no page keeps it as
    // held.
    m_spTouch->Release(event);
  } else {
    m_spTouch->Feed(event);
  }
  return true;
}

bool UIIngame::OnTouchReport(CTrackedTouch& touch) {
  if (IsTransitionRunning()) return true;
  SUIInputContext context;
  FillInput(context, touch);
  if (m_Popups.OnTouch(context)) return true;
  return TapPlayPages(context);
}

bool UIIngame::OnTouchBegin(CTrackedTouch& touch) {
  if (IsTransitionRunning()) return true;
  SUIInputContext context;
  FillInput(context, touch);
  if (m_spStageEnd && m_spStageEnd->OnTouchDown(context)) return true;
  if (m_spPause && m_spPause->OnTouchDown(context)) return true;
  return TouchDownPages(context);
}

void UIIngame::OnTouchRelease(const STouchEvent* event) { ReleaseTouches(event); }

// Unlike taps, a release goes to each page listed, with no early return and no test for a
// transition, so a control held when one starts doesn't stay pressed. Only the sequence decides
// the result.
bool UIIngame::ReleaseTouches(const STouchEvent* event) {
  if (m_spTouch) m_spTouch->ReleaseAll();
  if (m_spChallenge) m_spChallenge->OnRelease(event);
  if (m_spGameOver) m_spGameOver->OnRelease(event);
  if (m_spHud) m_spHud->OnRelease(event);
  if (m_spControls) m_spControls->OnRelease(event);
  ReleasePages(event);
  if (m_spStageEnd) m_spStageEnd->OnRelease(event);
  if (m_spPause) m_spPause->OnRelease(event);
  return m_spSequence && m_spSequence->SwallowsRelease(event);
}

void UIIngame::OnKeyAction(const Event_Key& event) { OnKey(event); }

bool UIIngame::OnKey(const Event_Key& event) {
  if (IsTransitionRunning()) return true;
  // A key has no touch, but the pages' input context expects one, so they get a fresh, unused one.
  CTrackedTouch none;
  SUIInputContext context;
  FillInput(context, none);
  if (m_Popups.OnAction(event, context)) return true;
  if (ActionPlayPages(event, context)) return true;
  // A key no page takes goes nowhere, but the second back key, which no
  // controller gives: the desktop keyboard's Escape stands for the
  // platform's own back, which pauses play and resumes it.
  if (event.m_uiCode == CGameInput::kKeyBack2 && IsActionBound(context, kActionBack, event)) Back();
  return true;
}

void UIIngame::OnAppActivity(const Event_Active& event) {
  if (m_spPause) m_spPause->OnAppActivity(event);
}

// Closes the topmost thing that takes back, and only then switches the pause. When the stage is
// complete, Pause declines and nothing changes, yet back still counts as handled.
bool UIIngame::Back() {
  if (IsTransitionRunning()) return true;
  if (m_Popups.Back()) return true;
  // A cut-scene swallows back.
  if (m_spSequence && m_spSequence->IsActive()) return true;
  CTrackedTouch none;
  SUIInputContext context;
  FillInput(context, none);
  if (m_spChallenge && m_spChallenge->OnBack(context)) return true;
  if (m_spStageEnd && m_spStageEnd->OnBack(context)) return true;
  if (m_spGameOver && m_spGameOver->OnBack(context)) return true;
  if (BackPages(context)) return true;
  if (m_iPlayState != kPaused) {
    Pause();
  } else {
    Resume();
  }
  return true;
}

// Each option is on unless its word occurs, in any letter case and with any separator. "NO_LOCAL
// no_back" gives on, off, on, off. The word order must match the order of the flags the pause page
// opens with.
UIIngame::SPauseOptions UIIngame::ReadPauseOptions(const String& words) {
  static constexpr const char* kOffWords[4] = {"no_world", "no_local", "no_options", "no_back"};
  String lower = words;
  lower.ToLower();
  SPauseOptions options;
  for (u32 i = 0; i < 4; ++i) options.m_abOn[i] = std::strstr(lower.GetCStr(), kOffWords[i]) == nullptr;
  return options;
}

// Works only from the playing state, so a completed stage can't be paused and a second call
// doesn't open the page twice. The options are read anew each time, as the objective list may have
// changed.
void UIIngame::Pause() {
  if (m_iPlayState != kPlaying) return;
  CGameWorld* world = GetWorld();
  m_PauseOptions = world ? ReadPauseOptions(world->GetObjectiveList().m_sPauseType) : SPauseOptions{};
  m_iPlayState = kPaused;
  if (m_spHud) m_spHud->OnScriptVerb("fadeout", 0);
  if (m_spControls) m_spControls->ScriptCommand("disable");
  if (m_spPause) m_spPause->Open(m_PauseOptions.m_abOn);
}

// Undoes Pause step by step: each page told to hide or stop there gets the opposite word here. A
// new step in one needs its counterpart in the other.
void UIIngame::Resume() {
  if (m_iPlayState != kPaused) return;
  if (m_spPause) m_spPause->Close(false);
  if (m_spHud) m_spHud->OnScriptVerb("fadein", 0);
  if (m_spControls) m_spControls->ScriptCommand("enable");
  m_iPlayState = kPlaying;
}

void UIIngame::ShowPopup(const CDBNodePtr& popup, i32 argument) {
  // A popup with any fade left keeps its place and the new request is dropped, not queued. One
  // that shows at a fade of 0 is replaced.
  if (m_Popups.IsShowing() && m_Popups.GetFade() > 0.0f) return;
  m_Popups.ShowRef(popup, argument);
}

// Passes the reset to the pages; the sequence and the printer get none, and the popups only drop
// their buttons.
void UIIngame::Reset(const Event_PlatformD* event) {
  if (m_spStageEnd) m_spStageEnd->Reset(event);
  if (m_spGameOver) m_spGameOver->Reset(event);
  if (m_spHud) m_spHud->Reset(event);
  if (m_spControls) m_spControls->Reset(event);
  if (m_spPause) m_spPause->Reset(event);
  for (u32 i = 0; i < GetPageCount(); ++i) {
    if (UIGameSubClass* page = GetPage(i)) page->Reset(event);
  }
  m_Popups.ClearButtons();
  if (m_spChallenge) m_spChallenge->Reset(event);
  // The reset event carries no rectangle on this platform: the camera takes
  // the drawer's screen, which the reset has just resized.
  CDraw2D* draw = m_Services.GetDraw2D();
  // Takes the kept camera only and doesn't look one up, so without one there is no viewport to
  // set.
  CCamera* camera = m_Camera.Get();
  if (!camera || !draw) return;
  const SDrawIntRect& screen = draw->m_rcScreen;
  camera->OnViewport(Rect{static_cast<float>(screen.x), static_cast<float>(screen.y), static_cast<float>(screen.w),
                          static_cast<float>(screen.h)});
}

// --- Commands from the play state -------------------------------------------------

bool UIIngame::OnStateCommand(const char* name, const TArray<String>& args) {
  if (name && std::strcmp(name, "anim") == 0) {
    AttachClipListeners(args);
    return true;
  }
  if (!name || std::strcmp(name, "camera_set") != 0) return true;
  CGameWorld* world = GetWorld();
  CSGGroup* scene = world ? world->GetSceneRoot() : nullptr;
  const char* cameraName = args.IsEmpty() ? "" : args[0].GetCStr();
  CSGCamera* source = scene ? KindCast<CSGCamera>(SG::FindByName(scene, cameraName)) : nullptr;
  if (!source) {
    if (scene) SG::DebugPrint(scene, false);
    return false;
  }
  const bool widen = args.GetCount() > 1 && args[1].ToInt() != 0;
  CUICameraSG* camera = world->GetSGCamera();
  // Kept at once, so GetCamera returns the scene's camera from now on. If the world has none, the
  // kept pointer becomes null and GetCamera asks the world again.
  m_Camera = camera;
  if (camera) camera->SetSource(source, widen);
  return true;
}

// Takes an animation's name and a clip's name, and makes the sequence the listener of that clip.
// It needs an active sequence. The loop doesn't stop at the first match, so animations that share
// the name are all served.
void UIIngame::AttachClipListeners(const TArray<String>& args) {
  CGameWorld* world = GetWorld();
  if (!world || !m_spSequence || !m_spSequence->IsActive() || args.GetCount() < 2) return;
  for (const TWeakPtr<CSGAnimation>& entry : world->GetSceneAnimations()) {
    CSGAnimation* animation = entry.Get();
    // The list holds weak pointers, so an entry may be gone by now.
    if (!animation || strcasecmp(animation->GetName().GetCStr(), args[0].GetCStr()) != 0) continue;
    const i32 clip = animation->FindClip(args[1].GetCStr());
    if (clip >= 0) animation->SetClipListener(static_cast<u32>(clip), m_spSequence.Get());
  }
}

// --- The camera ---------------------------------------------------------------------------

CCamera* UIIngame::GetCamera() {
  // The kept camera wins even if the world has switched since; only when it is null is the world's
  // current one fetched and kept.
  if (CCamera* cached = m_Camera.Get()) return cached;
  CCamera* current = GetWorld() ? GetWorld()->GetCurrentCamera() : nullptr;
  m_Camera = current;
  return current;
}

CSGCamera* UIIngame::GetTouchCamera() { return GetCamera(); }

// Reads the kept pointer without filling it, so the answer is false until GetCamera or camera_set
// has kept a camera.
bool UIIngame::IsFreeCameraActive() {
  CCamera* camera = m_Camera.Get();
  return camera && GetWorld() && camera == GetWorld()->GetFreeCamera();
}

}  // namespace vost
