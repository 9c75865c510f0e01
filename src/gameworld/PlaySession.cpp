/*
 * Runs a floor from the loaded world to the saved result. Load and UseWorld both reset the session
 * through Restart before taking the new world, and connect to its floor end last. Tick then
 * gathers one move, applies it and advances the world until EndFloor sets the ended flag; from
 * then on the view, camera and sound keep ticking while the world stays still. EndFloor brackets
 * CompleteFloor with the two view calls, and the order of steps inside decides what the score, the
 * profile and the save contain.
 */
#include "gameworld/PlaySession.h"

#include "analytics/AnalyticsReporter.h"
#include "analytics/SocialNodes.h"
#include "cameras/Camera.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "floors/FloorDifficulty.h"
#include "floors/StageStats.h"
#include "foundation/Assert.h"
#include "gameworld/GameWorld.h"
#include "input/GameInput.h"
#include "input/KeyboardMove.h"
#include "input/PlayerMove.h"
#include "items/ComboState.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "progress/Profile.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"
#include "social/Social.h"
#include "sound/SoundManager.h"

#include <new>

namespace vost {

// The listener is only bound to its method here; it hears nothing until ListenToWorld connects it
// to a world.
CPlaySession::CPlaySession(IGameServices& services, const SFloorRequest& request)
    : m_Services(services), m_Request(request) {
  m_FloorEndListener.Bind(this, &CPlaySession::OnWorldFloorEnd);
}

// Members are destroyed in reverse order, which would take the listener before the world; the
// session's hold on the world is dropped here while the listener still exists.
CPlaySession::~CPlaySession() { m_spWorld.Reset(); }

bool CPlaySession::Load(const CDBNodePtr& node) {
  Restart();
  m_spWorld = new (std::nothrow) CGameWorld(m_Services);
  // The world is already held while it loads, so a failed load has to drop it again.
  if (!m_spWorld || !m_spWorld->Load(node)) {
    m_spWorld.Reset();
    return false;
  }
  // Connected only after a successful load, so a floor end raised during loading does not end the
  // floor.
  ListenToWorld();
  return true;
}

void CPlaySession::UseWorld(CGameWorld* world) {
  VOST_ASSERT(world);
  // Must come before the world is replaced, so that the listener lets go of the old one; a null
  // world then simply leaves nothing to connect.
  Restart();
  m_spWorld = world;
  ListenToWorld();
}

void CPlaySession::Restart() {
  m_bFloorEnded = false;
  m_FloorEndListener.DisconnectAll();
  // A move asked for on the floor before belongs to its player.
  m_Services.GetGameInput().GetPlayerMove().Take();
}

void CPlaySession::ListenToWorld() {
  if (m_spWorld) m_spWorld->GetFloorEnd().Connect(m_FloorEndListener);
}

CCamera* CPlaySession::GetCamera() const {
  // A view's answer is final: if it has no camera, the result is null and the world's camera is
  // not used instead.
  if (m_pView) return m_pView->GetCamera();
  return m_spWorld ? m_spWorld->m_pCamera : nullptr;
}

// --- The tick ---------------------------------------------------------------------------

void CPlaySession::Tick(float step) {
  CGameWorld* world = m_spWorld.Get();
  CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  SPlayerMove& move = m_Services.GetGameInput().GetPlayerMove();
  // Without a player the keys are not polled at all, and keysWalk is false.
  const bool keysWalk = player && ReadKeys(move);
  const bool advance = m_pView ? m_pView->BeforeWorldUpdate(step) : true;
  // The controls that asked for the move found no player without one.
  const SPlayerMove asked = move.Take();
  // The move was taken out even when there is no player, so it cannot carry over into a later
  // tick.
  if (player) ApplyMove(asked, *player);
  // The view can hold the world for a single tick, the ended flag for good; neither stops the
  // steps below.
  if (advance && !m_bFloorEnded && world) world->Update(step);
  if (CCamera* camera = GetCamera()) camera->Animate(step);
  UpdateSoundListener(step);
  // Set after the camera has been animated, so the Animate call above sees the new lead point in
  // the next tick at the earliest.
  if (player) UpdateLeadPoint(*player, keysWalk);
}

bool CPlaySession::ReadKeys(SPlayerMove& move) {
  // On a gamepad or through the free camera the move is left untouched, whereas a view that
  // forbids direct movement gets an explicit stop written.
  if (m_Services.GetGameInput().IsGamepadMode()) return false;
  if (m_pView && m_pView->IsFreeCameraActive()) return false;
  if (m_pView && !m_pView->AllowsDirectMovement()) {
    move.Stop();
    return false;
  }
  CPlatform* platform = m_Services.GetPlatform();
  if (!platform) return false;
  CCamera* camera = GetCamera();
  const SKeyboardMove keys = SKeyboardMove::Poll(*platform);
  // The camera's transform lets the keys steer relative to the screen; without a camera, null is
  // passed.
  move.MoveByKeys(keys, camera ? &camera->GetSpatial()->m_World.m_Transform : nullptr);
  return keys.IsMoving();
}

void CPlaySession::ApplyMove(const SPlayerMove& move, CGameCharacter& player) {
  switch (move.m_eKind) {
    case SPlayerMove::kStop:
      player.GetMotion().StopMove();
      break;
    case SPlayerMove::kMove:
      player.GetMotion().SetMoveInput(move.m_vDirection, move.m_fAmount);
      break;
    // No move asked for is not a stop: the player's motion keeps what it was last given.
    default:
      break;
  }
}

void CPlaySession::UpdateSoundListener(float step) {
  CSoundManager* sounds = m_Services.GetSoundManager();
  CCamera* camera = GetCamera();
  if (!sounds || !camera || !m_spWorld) return;
  // The orientation comes from the camera, the position from the world's focus point: a focus at
  // (3, 0, 5) puts the listener at (3, 10, 5).
  Matrix43 listener = camera->GetSpatial()->m_Local.m_Transform;
  listener.Translation() = m_spWorld->m_vFocusPoint + Vec3{0.0f, kListenerLift, 0.0f};
  sounds->SetListener(listener, step);
}

void CPlaySession::UpdateLeadPoint(const CGameCharacter& player, bool keysWalk) {
  // Only the chase camera takes the point; the world's current camera is
  // asked, as the player moves whatever camera the view looks through.
  CUICameraChase* chase = m_spWorld ? m_spWorld->m_spChaseCamera.Get() : nullptr;
  if (!chase || m_spWorld->m_pCamera != chase) return;
  // A player at (2, 0, 0) moving along (1, 0, 0) with amount 0.5 gives (2.5, 0, 0); with amount 0
  // the point is the player's own position.
  chase->SetLeadPoint(player.GetPosition() + player.GetMotion().GetMoveDir() * player.GetMotion().GetMoveAmount());
  // Passed on in both states, so the bearing is released once the keys stop walking the player.
  chase->HoldBearing(keysWalk);
}

// --- The frame --------------------------------------------------------------------------

void CPlaySession::RenderWorld(IWorldRenderListener* listener) {
  if (m_spWorld) m_spWorld->RenderWithListener(GetCamera(), listener, 1);
  if (CRenderDevice* device = m_Services.GetRenderDevice()) {
    device->FlushQueues(0);
    device->FlushQueue2(0);
  }
}

// --- The floor's end ----------------------------------------------------------------------

void CPlaySession::OnWorldFloorEnd(const PlayNotices::SFloorEnd&, CContext*) { EndFloor(); }

bool CPlaySession::EndFloor() {
  // Run twice, the floor would be paid, recorded, posted and saved twice.
  if (m_bFloorEnded) return false;
  // Set before anything else runs, so a floor end raised again from within the steps below is
  // turned away.
  m_bFloorEnded = true;
  if (m_pView) m_pView->OnFloorEnding();
  const TSmartPtr<CDB_stage_def> stage = GetCurrentStageDef();
  TSmartPtr<CDB_profile> profile = GetActiveProfile();
  // Recorded before CompleteFloor, whose save then includes it; a stage that names no next home
  // leaves the profile's as it was.
  if (stage && profile && !stage->m_sNextHome.IsEmpty()) {
    Profile::RecordHome(profile.Get(), stage->m_sNextHome, stage->m_iNextHomeIndex);
  }
  CompleteFloor();
  // The stage end decides as it shows whether the salary and high-score
  // popups end its count: the floor is paid and scored by then.
  if (m_pView) m_pView->ShowFloorEnd();
  return true;
}

void CPlaySession::CompleteFloor() {
  CGameWorld* world = m_spWorld.Get();
  // The streak is flushed first, then the stats close the floor; the score and rating are read
  // only afterwards, so they include what these two steps change.
  if (world && world->m_spComboState) world->m_spComboState->FlushStreak();
  if (world && world->m_spStageStats) world->m_spStageStats->OnFloorEnd();
  SFloorResult result;
  result.m_iScore = CStageStats::GetCounter();
  result.m_iRating = static_cast<i32>(CStageStats::GetRating());

  const CFloorDifficulty* difficulty = m_Services.GetFloorDifficulty();
  const i32 reward = difficulty ? difficulty->GetFloorReward() : 0;
  TSmartPtr<CDB_profile> profile = GetActiveProfile();
  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDef(m_Request.m_sChapter);
  const i32 floor = m_Request.m_iFloor;
  bool first = false;
  if (profile) {
    Stats::AddCredits(profile.Get(), reward);
    Profile::RecordFloorResult(profile.Get(), chapter.Get(), floor, result);
    // The answer decides about the shaft bonus below; without a profile it stays false and there
    // is no bonus.
    first = Profile::CompleteFloor(profile.Get(), chapter.Get(), floor);
  }
  CStageStats::AddToCounter(1, reward);
  // Floors count from 0, so in a chapter of 10 stages only floor 9 qualifies.
  if (first && difficulty && chapter && floor == chapter->m_iStageCount - 1) {
    CStageStats::AddToCounter(2, difficulty->GetShaftBonus());
  }

  const CDBChallenge* challenge = profile ? Profile::GetActiveChallenge(profile.Get()) : nullptr;
  // Reaching the challenge's score exactly is enough.
  if (IsChallengeGame() && challenge && result.m_iScore >= challenge->m_iScore) {
    if (CAnalyticsReporter* analytics = m_Services.GetAnalytics()) analytics->ReportChallengeComplete();
  }
  // Posted after the result is recorded, because the chapter total is read back from the profile.
  PostFloorScore(result.m_iScore);
  // Last, so that the credits, the result and the completion written above are in the save.
  m_Services.SaveGame();
}

void CPlaySession::PostFloorScore(i32 score) {
  CSocial* social = m_Services.GetSocial();
  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDef(m_Request.m_sChapter);
  // PostScores takes the chapter by reference, so nothing is posted without one; a missing profile
  // only makes the total 0.
  if (!social || !chapter) return;
  TSmartPtr<CDB_profile> profile = GetActiveProfile();
  const i32 total = profile ? Profile::GetChapterTotalScore(profile.Get(), chapter.Get()) : 0;
  social->PostScores(score, total, *chapter, static_cast<u32>(m_Request.m_iFloor), m_Request.m_uSeed);
}

}  // namespace vost
