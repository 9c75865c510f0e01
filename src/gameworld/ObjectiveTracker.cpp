/*
 * Turns the objective list into the HUD's lines and answers questions about them by index. Create
 * sorts the objectives into groups by text once; after that only a group's done count and flash
 * change. OnObjectiveCompleted finds the group by text again and raises both, Update lowers the
 * flash, and the getters go through GroupAt, which holds the range check. Text, hidden flag and
 * target are read from the live objective at each call, so they follow its current state.
 */
#include "gameworld/ObjectiveTracker.h"

#include "cameras/Camera.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "foundation/FastMath.h"
#include "gameworld/GameLocator.h"
#include "gameworld/Objective.h"
#include "objects/GameObject.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

/// Below this squared length the target is taken to be right at the camera.
constexpr float kNearSquared = 0.0001f;

/// Where the HUD points for an open objective: its target character's aim
/// point, its target object's position, its locator's position, or the
/// origin.
Vec3 TargetPoint(const CObjective& objective) {
  // The character is asked for first: taken as a plain object it would give its position instead
  // of its aim point.
  if (const CGameCharacter* character = objective.GetTargetCharacter()) return character->GetMotion().GetTargetPoint();
  if (const CGameObject* object = objective.GetTargetObject()) return object->GetPosition();
  if (const CDBGameLocator* locator = objective.m_Target.Get()) return locator->GetPosition();
  return Vec3();
}

}  // namespace

TSmartPtr<CObjectiveTracker> CObjectiveTracker::Create(CObjectiveList& list) {
  TSmartPtr<CObjectiveTracker> tracker(new (std::nothrow) CObjectiveTracker());
  if (!tracker) return tracker;
  // The unsigned index is tested before it drops: with three objectives the body sees 2, 1, 0, and
  // with none it does not run.
  for (u32 i = list.GetCount(); i-- > 0;) {
    CObjective* objective = list.GetAt(i);
    if (!objective) continue;
    SGroup* group = tracker->FindGroup(objective->GetText());
    if (!group) group = tracker->m_aGroups.Append(SGroup());
    // The first objective goes in right after its group is made; GetText and IsHidden rely on that
    // when they take entry 0 without checking for an empty group.
    if (group) group->m_aObjectives.Append(TWeakPtr<CObjective>(objective));
  }
  return tracker;
}

const CObjectiveTracker::SGroup* CObjectiveTracker::GroupAt(i32 group) const {
  return group >= 0 && group < GetCount() ? &m_aGroups[static_cast<u32>(group)] : nullptr;
}

// The key is not stored but read from the group's first objective at each search, so it changes
// along with that objective's progress text.
CObjectiveTracker::SGroup* CObjectiveTracker::FindGroup(const StringW& text) {
  for (SGroup& group : m_aGroups) {
    CObjective* first = group.m_aObjectives.IsEmpty() ? nullptr : group.m_aObjectives[0].Get();
    const StringW key = first ? first->GetText() : StringW();
    if (key == text) return &group;
  }
  return nullptr;
}

void CObjectiveTracker::Update(float dt) {
  // With dt 0.1 a fresh flash goes 1, 0.6, 0.2 and then 0, where the clamp stops it from turning
  // negative.
  for (SGroup& group : m_aGroups) group.m_fFlash = std::clamp(group.m_fFlash - kFadeRate * dt, 0.0f, 1.0f);
}

i32 CObjectiveTracker::GetCount() const { return static_cast<i32>(m_aGroups.GetCount()); }

StringW CObjectiveTracker::GetText(i32 group) const {
  const SGroup* found = GroupAt(group);
  CObjective* first = found ? found->m_aObjectives[0].Get() : nullptr;
  return first ? first->GetText() : StringW();
}

i32 CObjectiveTracker::GetTotal(i32 group) const {
  const SGroup* found = GroupAt(group);
  return found ? static_cast<i32>(found->m_aObjectives.GetCount()) : 0;
}

i32 CObjectiveTracker::GetDone(i32 group) const {
  const SGroup* found = GroupAt(group);
  return found ? static_cast<i32>(found->m_uDone) : 0;
}

bool CObjectiveTracker::IsComplete(i32 group) const {
  const SGroup* found = GroupAt(group);
  // At least: a completion reported twice counts twice.
  return found && found->m_uDone >= found->m_aObjectives.GetCount();
}

bool CObjectiveTracker::IsHidden(i32 group) const {
  const SGroup* found = GroupAt(group);
  const CObjective* first = found ? found->m_aObjectives[0].Get() : nullptr;
  return first && first->m_bHidden;
}

float CObjectiveTracker::GetFlash(i32 group) const {
  const SGroup* found = GroupAt(group);
  return found ? found->m_fFlash : 0.0f;
}

void CObjectiveTracker::OnObjectiveCompleted(CObjective& objective) {
  SGroup* group = FindGroup(objective.GetText());
  if (!group) return;
  ++group->m_uDone;
  // Set rather than added, so a completion during a fade starts again at full.
  group->m_fFlash = 1.0f;
}

float CObjectiveTracker::GetDirection(i32 group, const CCamera& camera) const {
  const SGroup* found = GroupAt(group);
  if (!found || IsComplete(group)) return 0.0f;
  const Matrix43& view = camera.m_Spatial.m_World.m_Transform;
  const CUICameraChase* chase = KindCast<CUICameraChase>(&camera);
  // Only the starting point changes for a chase camera; the axes below are still the camera's own.
  const Vec3 from = chase ? chase->m_vFocus : view.Translation();

  Vec3 nearest;
  bool any = false;
  float best = 0.0f;
  for (const TWeakPtr<CObjective>& reference : found->m_aObjectives) {
    const CObjective* objective = reference.Get();
    if (!objective || objective->m_bCompleted) continue;
    const Vec3 point = TargetPoint(*objective);
    const Vec3 delta = point - from;
    const float distance = Dot(delta, delta);
    // The flag lets the first open target in; best starts at 0, and no squared distance is below
    // that.
    if (!any || distance < best) {
      nearest = point;
      best = distance;
      any = true;
    }
  }
  const Vec3 delta = nearest - from;
  // Only the parts along the camera's first and third axes count, so an offset along its second
  // axis does not turn the marker.
  float x = Dot(delta, view[0]);
  float y = Dot(delta, view[2]);
  const float lengthSquared = x * x + y * y;
  // Within 0.01 units there is no usable direction, and the reciprocal root of zero must not be
  // taken.
  if (lengthSquared <= kNearSquared) return 0.0f;
  const float scale = FastRSqrt(lengthSquared);
  x *= scale;
  y *= scale;
  // The third axis points backward, hence the minus: a target ahead (x 0, y -1) gives 0, one to
  // the right (x 1, y 0) gives half of pi.
  return std::atan2(x, -y);
}

}  // namespace vost
