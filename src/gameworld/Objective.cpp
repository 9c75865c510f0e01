/*
 * Reads a level's objectives from database nodes and carries each from hidden to shown to
 * completed. The list creates one objective per child node and updates them all; an objective with
 * a kill count completes itself there, while others wait for a call to SetCompleted. Changes of
 * state go through the setters, which signal the player's checkpoint, run the script named in the
 * node and, on completion, tell the tracker. Waypoints are held as weak links to a locator or an
 * area, so every use asks again whether the target still lives.
 */
#include "gameworld/Objective.h"

#include "characters/GameCharacter.h"
#include "database/NamedTable.h"
#include "files/LocString.h"
#include "flow/ScriptManager.h"
#include "foundation/Runtime.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameTriggers.h"
#include "gameworld/GameWorld.h"
#include "gameworld/ObjectiveTracker.h"
#include "objects/GameObject.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "progress/Profile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vost {

namespace {

/// The current floor is the current chapter's last.
bool IsChapterLastFloor() {
  const TSmartPtr<CDB_chapter_def> chapter = GetCurrentChapter();
  const i32 stageCount = chapter ? chapter->GetStageCount() : CDB_chapter_def::kDefaultStageCount;
  // Floors count from 0: with 5 stages the last floor is 4.
  return GetCurrentFloor() == stageCount - 1;
}

/// What the target locator spawned, while both live.
CWorldObject* SpawnedObject(const TWeakPtr<CDBGameLocator>& target) {
  const CDBGameLocator* locator = target.Get();
  return locator ? locator->m_SpawnedObject.Get() : nullptr;
}

}  // namespace

// --- CObjective ---------------------------------------------------------------------

bool CObjective::Read(CGameWorld* world, const CDBNodePtr& node) {
  m_pWorld = world;
  // A null node would leave an objective without a name or keys.
  if (!world || node.IsNull()) return false;
  m_Node = node;
  // Without the key an objective starts hidden, and Update passes it over until SetHidden(false).
  // The flags are written directly here, not through the setters, so loading a state signals
  // nothing and runs no script.
  m_bHidden = node->GetBool("hidden", true);
  m_bCompleted = node->GetBool("completed", false);
  m_bFailed = node->GetBool("failed", false);
  m_iKillCount = node->GetInt("kill_vip", 0);
  m_sDisplay = node->GetString("display", String());
  if (IsChapterLastFloor() && node->Find("display_final_floor")) {
    m_sDisplay = node->GetString("display_final_floor", m_sDisplay);
  }
  const String waypoint = node->GetString("waypoint", String());
  if (!waypoint.IsEmpty()) {
    // Locators are searched first, so a locator hides a trigger of the same name.
    IDBGameInstance* found = world->m_spLocators ? world->m_spLocators->FindInstance(waypoint) : nullptr;
    // An objective to step somewhere names the area: a trigger.
    if (!found && world->m_spTriggers) found = world->m_spTriggers->FindInstance(waypoint);
    // The cast sorts the find into one of two links: a locator, which can lead to a spawned
    // object, or any other instance, kept as an area.
    m_Target = KindCast<CDBGameLocator>(found);
    if (!m_Target.Get()) m_TargetArea = found;
  }
  return true;
}

String CObjective::GetName() const { return m_Node.IsValid() ? m_Node.GetName() : String(); }

// Takes the names of two node keys, not their values. Without a living local player neither the
// signal nor the script happens; otherwise the signal goes first, and an empty or missing key
// skips only its own half.
void CObjective::SignalAndRun(const char* checkpointKey, const char* scriptKey) {
  CGameCharacter* player = m_pWorld ? m_pWorld->m_LocalPlayer.Get() : nullptr;
  if (!player || m_Node.IsNull()) return;
  const String checkpoint = m_Node->GetString(checkpointKey, String());
  if (!checkpoint.IsEmpty()) {
    // The console line "signal local_actor checkpoint <name>", issued from
    // the objective's node.
    TArray<SToken> tokens;
    for (const char* word : {"signal", "local_actor", "checkpoint"}) tokens.Append(SToken{String(word), 0, 0});
    tokens.Append(SToken{checkpoint, 0, 0});
    CDBCommandCall call;
    call.Init(0, m_Node, &tokens);
    player->OnScriptCommand(call);
  }
  const String script = m_Node->GetString(scriptKey, String());
  if (!script.IsEmpty()) m_pWorld->m_ScriptManager.RunByName(script.GetCStr());
}

void CObjective::SetHidden(bool hidden) {
  // Only a real change goes on, so showing a shown objective does not repeat its script. Hiding
  // and showing it again does.
  if (m_bHidden == hidden) return;
  m_bHidden = hidden;
  if (!hidden) SignalAndRun("cp_acquire", "ev_acquire");
}

void CObjective::SetCompleted(bool completed) {
  if (m_bCompleted == completed) return;
  // Set before anything is signalled, so a script that completes this objective again returns at
  // the test above instead of recursing.
  m_bCompleted = completed;
  // The placeholder has no world to tell.
  if (!completed || !m_pWorld) return;
  SignalAndRun("cp_completed", "ev_completed");
  if (GetName() == kReachExit) {
    // The exit elevator takes the player away: no statistic, no banner.
    CGameSlab* slab = m_pWorld->m_CurrentSlab.Get();
    if (!slab) return;
    slab->Depart();
  } else {
    Stats::AddObjectiveComplete(GetActiveProfile().Get());
  }
  if (m_pWorld->m_spObjectiveTracker) m_pWorld->m_spObjectiveTracker->OnObjectiveCompleted(*this);
}

void CObjective::Update(float dt) {
  if (!m_pWorld || m_bHidden || m_bFailed || m_bCompleted) return;
  // Grows by two per second on screen and drops to 0 as soon as the objective is off it: half a
  // second in view gives 1.0.
  m_fOnScreenTime = m_bOnScreen ? m_fOnScreenTime + 2.0f * dt : 0.0f;
  if (m_iKillCount < 1) return;
  const u32 kills = m_pWorld->GetKillCount(1);
  // The cast cannot wrap, as the count is at least 1 here. The progress text is still written
  // after completion, because later updates return at the top; 5 kills of 3 read "(3/3)".
  if (kills >= static_cast<u32>(m_iKillCount)) SetCompleted(true);
  m_sProgress = u"(";
  m_sProgress.AppendInt(std::min<i64>(kills, m_iKillCount), false);
  m_sProgress += u"/";
  m_sProgress.AppendInt(m_iKillCount, false);
  m_sProgress += u")";
}

// Rebuilt at each call in a member, so the returned reference shows the new text after the next
// call.
const StringW& CObjective::GetText() {
  m_sText = CLocString(m_sDisplay).ToString();
  if (!m_sProgress.IsEmpty()) {
    m_sText += u" ";
    m_sText += m_sProgress;
  }
  return m_sText;
}

CGameObject* CObjective::GetTargetObject() const { return KindCast<CGameObject>(SpawnedObject(m_Target)); }

CGameCharacter* CObjective::GetTargetCharacter() const { return KindCast<CGameCharacter>(SpawnedObject(m_Target)); }

IDBGameInstance* CObjective::GetTargetInstance() const {
  if (CDBGameLocator* locator = m_Target.Get()) return locator;
  return m_TargetArea.Get();
}

// The order decides: a character comes before any object test, and an object both breakable and
// usable gets the destroy verb. An area, or a locator with nothing spawned, gets the enter verb.
const char* CObjective::GetVerbTextId() const {
  if (GetTargetCharacter()) return kVerbEliminate;
  const CGameObject* object = GetTargetObject();
  if (!object) return kVerbEnter;
  if (object->IsBreakable()) return kVerbDestroy;
  return object->CanBeUsed() ? kVerbInteract : kVerbEnter;
}

// --- CObjectiveList -----------------------------------------------------------------

bool CObjectiveList::Read(CGameWorld* world, const CDBNodePtr& node) {
  // Cleared before the world is tested, so a failed read leaves no old objectives behind.
  m_aObjectives.Clear();
  m_pWorld = world;
  if (!world) return false;
  m_bTimed = false;
  m_fElapsedTime = 0;
  m_ObjectivesNode = node;
  if (node.IsNull()) return true;
  m_sDisplay = node->GetString("display", String());
  m_sPauseType = node->GetString("pause_type", String());
  m_bTimed = node->GetBool("timed", false);
  m_fParTime0 = node->GetReal("par_time0", kDefaultParTime0);
  m_fParTime1 = node->GetReal("par_time1", kDefaultParTime1);
  for (u32 i = 0; i < node.GetChildCount(); ++i) {
    TSmartPtr<CObjective> objective(new (std::nothrow) CObjective());
    // Only objectives that read successfully join the list, in the order of the child nodes.
    if (objective && objective->Read(world, node.GetChild(i))) m_aObjectives.Append(objective);
  }
  return true;
}

void CObjectiveList::Clear() {
  m_aObjectives.Clear();
  m_spPlaceholder.Reset();
  m_ObjectivesNode.Reset();
}

void CObjectiveList::Update(float dt) {
  const CGameCharacter* player = m_pWorld ? m_pWorld->m_LocalPlayer.Get() : nullptr;
  // The clock stands still while paused or without a living player, but the objectives below are
  // updated all the same.
  if (m_bTimed && !m_bPaused && player && !player->IsDead()) m_fElapsedTime += dt;
  for (u32 i = 0; i < m_aObjectives.GetCount(); ++i) m_aObjectives[i]->Update(dt);
}

// Letter case is ignored, the first match wins and a null name counts as empty. A miss answers one
// shared placeholder, so callers may set flags without a test, but what one miss sets the next one
// sees. Null comes back only when memory runs out.
CObjective* CObjectiveList::Find(const char* name) {
  const char* wanted = name ? name : "";
  for (const TSmartPtr<CObjective>& objective : m_aObjectives) {
    const String found = objective->GetName();
    if (EqualsFoldedAscii(found.GetCStr(), static_cast<size_t>(found.GetLength()), wanted, std::strlen(wanted))) {
      return objective.Get();
    }
  }
  if (!m_spPlaceholder) m_spPlaceholder = new (std::nothrow) CObjective();
  return m_spPlaceholder.Get();
}

}  // namespace vost
