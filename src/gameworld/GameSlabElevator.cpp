// The elevator of an entry or exit slab: its set-up from the slab's scene,
// the arrival, the departure, the ride and the rider list.

#include "app/DBLookup.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "progress/CurrentGame.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGSpatial.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"
#include "sound/SoundManager.h"

namespace vost {

namespace {

/// How long the camera turns toward the player's back after the arrival
/// put the player on the elevator, seconds.
constexpr float kArrivalSwing = 2.0f;

void PlaySample(const CGameWorld* world, const CDBNodePtr& sample) {
  IGameServices* app = world ? world->GetServices() : nullptr;
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  // A missing sample plays nothing; the elevator moves all the same.
  if (sound && sample.IsValid()) sound->Play(sample, 1.0f, 1.0f);
}

}  // namespace

void CGameSlab::SetupElevator(const TArray<CSGAnimation*>& animations) {
  for (CSGAnimation* animation : animations) {
    m_iArriveClip = animation->FindClip("Anim_Arrive");
    m_iDepartClip = animation->FindClip("Anim_Depart");
    m_iSurfaceClip = animation->FindClip("Anim_Surface");
    if (m_iArriveClip < 0 || m_iDepartClip < 0 || m_iSurfaceClip < 0) continue;
    m_ElevatorAnimation = animation;
    m_GroundNode = KindCast<CSGSpatial>(SG::FindByName(animation, "GroundNull"));
    break;
  }
  const CGameWorld* world = GetGameWorld();
  CDBManager* database = world ? world->GetDatabase() : nullptr;
  m_IncomingSample = GetDBNodeIn(database, "/samples.Elevator_incoming");
  m_NextFloorSample = GetDBNodeIn(database, "/samples.Elevator_nextfloor");
}

bool CGameSlab::HasElevator() const { return m_ElevatorAnimation.Get() && m_GroundNode.Get(); }

Vec3 CGameSlab::UpdateGroundPosition() {
  CSGSpatial* ground = m_GroundNode.Get();
  // Composed below its parent: updated on its own, the node would take its
  // local place for its world place and lose the slab's placement.
  const CSGGroup* parent = ground->GetParentGroup();
  const CSGSpatialBlock* above = parent ? parent->GetSpatial() : nullptr;
  if (above) {
    ground->UpdateTransformFrom(nullptr, above->m_World, 0);
  } else {
    ground->UpdateTransform(nullptr, 0);
  }
  return ground->m_Spatial.GetWorldPosition();
}

void CGameSlab::Carry(CGameCharacter* character, const Vec3& delta) {
  const CSGSpatialBlock* spatial = character ? character->GetSpatial() : nullptr;
  if (!spatial) return;
  Matrix43 at = spatial->m_World.m_Transform;
  at.Translation() = at.Translation() + delta;
  Place(character, at);
}

void CGameSlab::Place(CGameCharacter* character, const Matrix43& at) {
  character->SetTransform(at);
  // The world place at once: the slab may update before the character
  // does, and the next step read from a stale world place would drop this
  // one (the arrival's start at the bottom of the shaft was lost so, and
  // the ride lifted the player from the floor ten units into the air).
  if (CSGObject* node = character->GetSceneNode()) node->UpdateTransform(nullptr, 0);
  if (CGameWorld* world = character->GetGameWorld()) world->m_SightGrid.NoteMoved(*character);
}

void CGameSlab::Arrive() {
  CSGAnimation* animation = m_ElevatorAnimation.Get();
  // Once the arrival has played to its end, later visits do nothing.
  if (!HasElevator() || animation->IsClipDone(m_iArriveClip)) return;
  animation->StopAll();
  animation->PlayClip(static_cast<u32>(m_iArriveClip));
  PlaySample(GetGameWorld(), m_IncomingSample);
  if (!m_bIsEntry) return;

  // The ground stands where the clip starts it, not where the scene left
  // it: the ride's steps are measured from here, and a player put anywhere
  // else would end the ride that far off the floor.
  animation->Animate(0.0f);
  m_vGroundPosition = UpdateGroundPosition();
  CGameWorld* world = GetGameWorld();
  CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  CSGSpatialBlock* spatial = player ? player->GetSpatial() : nullptr;
  if (!spatial) return;
  spatial->m_bDirty = 1;
  spatial->m_Local.m_bIdentity = false;
  Matrix43 at = spatial->m_World.m_Transform;
  at.Translation() = m_vGroundPosition;
  Place(player, at);
  player->m_Motion.SetOnElevator(true);
  m_ArrivalRider = player;
  if (world->m_spChaseCamera) world->m_spChaseCamera->SwingBehind(kArrivalSwing);
}

void CGameSlab::Depart() {
  CSGAnimation* animation = m_ElevatorAnimation.Get();
  if (!HasElevator()) return;
  animation->StopAll();
  const TSmartPtr<CDB_chapter_def> chapter = GetCurrentChapter();
  const i32 stageCount = chapter ? chapter->GetStageCount() : CDB_chapter_def::kDefaultStageCount;
  // After the chapter's last floor the elevator goes up to the surface.
  const bool lastFloor = GetCurrentFloor() == stageCount - 1;
  animation->PlayClip(static_cast<u32>(lastFloor ? m_iSurfaceClip : m_iDepartClip));
  PlaySample(GetGameWorld(), m_NextFloorSample);
  m_vGroundPosition = UpdateGroundPosition();
  for (const TWeakPtr<CWorldObject>& rider : m_aRiders) {
    if (CGameCharacter* character = KindCast<CGameCharacter>(rider.Get())) character->m_Motion.SetOnElevator(true);
  }
  m_bFloorEndIssued = false;
}

Vec3 CGameSlab::TakeGroundStep() {
  const Vec3 now = UpdateGroundPosition();
  const Vec3 step = now - m_vGroundPosition;
  m_vGroundPosition = now;
  return step;
}

void CGameSlab::Ride() {
  CSGAnimation* animation = m_ElevatorAnimation.Get();
  // The update that finds a clip ended still owes its riders the ground's
  // last step: without it they would end up inside the elevator's floor.
  // Past that step the ground stands still and nobody is moved.
  const bool arriving = animation->IsClipPlaying(m_iArriveClip);
  if (m_bIsEntry && (arriving || animation->IsClipDone(m_iArriveClip))) {
    const Vec3 step = TakeGroundStep();
    CGameWorld* world = GetGameWorld();
    if (step.LengthSquared() > 0.0f) Carry(world ? world->m_LocalPlayer.Get() : nullptr, step);
    if (arriving) return;
    // On the floor now: the ground holds the player again.
    if (CGameCharacter* rider = m_ArrivalRider.Get()) rider->m_Motion.SetOnElevator(false);
    m_ArrivalRider = nullptr;
  }
  if (!m_bIsExit) return;
  const bool departing = animation->IsClipPlaying(m_iDepartClip) || animation->IsClipPlaying(m_iSurfaceClip);
  const bool finished = animation->IsClipDone(m_iDepartClip) || animation->IsClipDone(m_iSurfaceClip);
  if (departing || finished) {
    const Vec3 step = TakeGroundStep();
    if (step.LengthSquared() > 0.0f) {
      for (const TWeakPtr<CWorldObject>& rider : m_aRiders) Carry(KindCast<CGameCharacter>(rider.Get()), step);
    }
  }
  // The world's floor end ends the floor; a play state that does not leave
  // at once must not end it, and pay it, again.
  if (departing || !finished || m_bFloorEndIssued) return;
  m_bFloorEndIssued = true;
  if (CGameWorld* world = GetGameWorld()) world->RaiseFloorEnd();
}

void CGameSlab::RefList_AddUnique(CWorldObject* object) {
  if (!object) return;
  for (const TWeakPtr<CWorldObject>& rider : m_aRiders) {
    if (rider.Get() == object) return;
  }
  m_aRiders.Append(TWeakPtr<CWorldObject>(object));
}

void CGameSlab::RefList_Remove(CWorldObject* object) {
  if (!object) return;
  for (u32 i = 0; i < m_aRiders.GetCount(); ++i) {
    if (m_aRiders[i].Get() == object) {
      m_aRiders.RemoveAt(i);
      return;
    }
  }
}

}  // namespace vost
