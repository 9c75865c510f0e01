// "followpath": the path walk the three path behaviours share, its node
// commands, and the walk's own update.

#include "ai/AIBehaviourPath.h"

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "foundation/Runtime.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "gameworld/WorldGrid.h"

#include <algorithm>
#include <string>

namespace vost {

namespace {

/// True when `text` begins with `word`, "A" to "Z" folded.
bool BeginsWithFolded(const String& text, const char* word) {
  // Only the first `length` characters are compared, so "STOP here" matches "stop". The length
  // test comes first so that a shorter text is not read past its end.
  const size_t length = std::char_traits<char>::length(word);
  return static_cast<size_t>(text.GetLength()) >= length && EqualsFoldedAscii(text.GetCStr(), length, word, length);
}

constexpr const char* kStopWord = "stop";
// The trailing space is part of the word: "task wave" leaves "wave" as the action, and "tasks"
// does not match.
constexpr const char* kTaskWord = "task ";
constexpr const char* kTriggerWord = "trigger ";

/// The path's node `index` as a path node; null out of range or of another kind.
CDBGamePathNode* PathNodeAt(const CDBNodePtr& path, i32 index) {
  if (index < 0 || static_cast<u32>(index) >= path.GetChildCount()) return nullptr;
  return KindCast<CDBGamePathNode>(path.GetChild(static_cast<u32>(index)).Get());
}

u32 CellOf(const Vec3& point) { return CWorldGrid::KeyFromPoint(point.x, point.z); }

}  // namespace

CAITask** CAIFollowPath::GetTaskList() { return m_pController ? &m_pController->m_pBehaviourTasks : nullptr; }

// Reads m_pController unchecked, so callers test it first.
void CAIFollowPath::TakeGuardView() {
  m_pController->m_iAlertState = kAlertCalm;
  m_pController->m_Senses.m_fViewCos = m_pController->m_fGuardFOV;
  m_pController->m_Senses.m_fViewRange = m_pController->m_fGuardDOV;
}

void CAIFollowPath::SetPath(const CDBNodePtr& path, bool reset, const CAIToken& token) {
  // Makes repeated calls with the same path and running token harmless: the walk is not restarted.
  if (m_path == path && IsRunningFor(token)) return;
  m_path = path;
  CAITask::Start(token);
  if (m_pController) {
    m_pController->StopListExcept(&m_pController->m_pAimTasks, nullptr);
    m_pController->StopListExcept(&m_pController->m_pMoveTasks, nullptr);
  }
  // Without a reset the node index, direction and remaining wait are kept, and the walk goes on
  // from there.
  if (!reset) return;
  // NextPathPoint adds the step before it reads a node, so -1 with step 1 yields node 0 first.
  m_iNode = -1;
  m_iStep = 1;
  m_bPathDone = 0;
  m_bAtNode = 1;
  m_fWait = 0.0f;
}

void CAIFollowPath::StartPath(const CDBNodePtr& path, const CAIToken& token) {
  if (m_path == path && IsRunningFor(token)) return;
  SetPath(path, true, token);
}

// Not a plain getter: each call advances the walk and may replace the wait and the command.
// `speed` is left untouched when there is no controller or path, so callers preset it.
Vec3 CAIFollowPath::NextPathPoint(float* speed) {
  if (!m_pController) return Vec3{};
  const CGameCharacter* character = GetCharacter();
  const Vec3 here = character ? character->GetPosition() : Vec3{};
  const CDBNodePtr path = m_path.IsValid() ? m_path : m_pController->m_pPatrolPath;
  if (path.IsNull()) {
    m_bPathDone = 1;
    return m_pController->m_vHomePos;
  }
  *speed = kDefaultSpeed;
  m_iNode += m_iStep;
  const CDBGamePath* walked = KindCast<CDBGamePath>(path.Get());
  if (!walked) {
    m_bPathDone = 1;
    const CDBGameLocator* locator = KindCast<CDBGameLocator>(path.Get());
    return locator ? CellCentre(locator->m_uPositionKey) : here;
  }
  // A child of another kind also gives null and is treated like an end of the path.
  const CDBGamePathNode* node = PathNodeAt(path, m_iNode);
  if (!node) {
    // The walk has left the path at one end.
    const bool patrol = path == m_pController->m_pPatrolPath;
    if (walked->m_bOneWay || (m_pController->m_bPatrolOneWay && patrol)) {
      // Undoes the step so the index stays on the end node: with 3 nodes, 3 goes back to 2.
      m_iNode -= m_iStep;
      m_bPathDone = 1;
      return here;
    }
    const CDBGamePathNode* first = PathNodeAt(path, 0);
    const i32 lastIndex = static_cast<i32>(path.GetChildCount()) - 1;
    const CDBGamePathNode* last = PathNodeAt(path, lastIndex);
    // Ends sharing a cell make a loop, so the walk jumps to the other end; a single node counts as
    // a loop too.
    if (first && last && CellOf(first->GetPosition()) == CellOf(last->GetPosition())) {
      m_iNode = m_iStep < 0 ? lastIndex : 0;
    } else {
      const i32 step = m_iStep;
      m_iStep = -m_iStep;
      // Subtracts the old step, so the end node is returned once more before the walk heads back:
      // with 4 nodes, index 4 becomes 3 and the next call gives 2.
      m_iNode -= step;
    }
    node = PathNodeAt(path, m_iNode);
    // Reached by an empty path, among others; m_bPathDone stays unset.
    if (!node) return m_pController->m_vHomePos;
  }
  *speed = node->m_fSpeedFactor * walked->m_fSpeed;
  // Wait and command are stored now but used by NodeCommand once the walk to this node is over.
  m_fWait = node->m_fWait;
  m_strCommand = node->m_sText;
  return node->GetPosition();
}

// Runs in phases over several calls: the arrival command once, then the wait, then the leave
// script. True means the walker may go on.
bool CAIFollowPath::NodeCommand(float dt) {
  CGameCharacter* character = GetCharacter();
  if (m_bAtNode) {
    if (BeginsWithFolded(m_strCommand, kStopWord)) {
      // A negative wait is never counted down, so the walker stays until the walk is reset or
      // given another point.
      m_fWait = -1.0f;
    } else if (BeginsWithFolded(m_strCommand, kTaskWord)) {
      CGamePuppet* puppet = character ? character->GetPuppet() : nullptr;
      if (puppet) puppet->PlayAction(m_strCommand.GetCStr() + std::char_traits<char>::length(kTaskWord));
    } else if (BeginsWithFolded(m_strCommand, kTriggerWord) && character) {
      const String script =
          String("OnEnter_") + (m_strCommand.GetCStr() + std::char_traits<char>::length(kTriggerWord));
      character->m_Scripts.RunByName(script.GetCStr());
    }
  }
  m_bAtNode = 0;
  if (m_fWait < 0.0f) return false;
  if (m_fWait > 0.0f) {
    // Stopping at exactly 0 matters because below 0 means "stop": 0.02 left with a dt of 0.05
    // gives 0, not -0.03. Leaving happens on a later call.
    m_fWait = std::max(0.0f, m_fWait - dt);
    return false;
  }
  if (BeginsWithFolded(m_strCommand, kTriggerWord) && character) {
    const String script = String("OnLeave_") + (m_strCommand.GetCStr() + std::char_traits<char>::length(kTriggerWord));
    character->m_Scripts.RunByName(script.GetCStr());
  }
  // Arms the arrival phase for the next node.
  m_bAtNode = 1;
  return true;
}

void CAIFollowPath::Update(float dt) {
  if (!IsRunning() || !m_pController) return;
  TakeGuardView();
  CAITask::Update(dt);
  m_pController->StopListExcept(&m_pController->m_pAimTasks, nullptr);
  CAIActionGoto& go = m_pController->m_Goto;
  const CAIToken self(this);
  if (go.IsRunningFor(self)) return;
  if (!NodeCommand(dt) || m_bPathDone) return;
  float speed = kDefaultSpeed;
  const Vec3 point = NextPathPoint(&speed);
  go.Start(point, self, speed);
  // At a one-way end the point is the character's own position, so Goto finishes inside Start and
  // the end is reported in the same update.
  if (m_bPathDone && go.IsDoneFor(self)) OnPathEnd();
  // Home moves along with the walk, and it is where NextPathPoint sends a walker that has no path.
  m_pController->m_vHomePos = point;
}

}  // namespace vost
