// What a slab brings into the world besides its tiles: copies of its
// instances moved onto its place and turn, the creatures on a share of its
// spawn points, and its objectives with the small scripts that complete them.
// Every draw of the floor's stream happens inside the generator's own
// operations, so the same seed gives the same creatures on the same spots.

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "floors/LevelGenerator.h"
#include "floors/StageStats.h"
#include "foundation/MessageText.h"
#include "foundation/String.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameWorld.h"
#include "gameworld/InstanceContainer.h"
#include "platform/Platform.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vost {

namespace {

constexpr const char* kObjectiveWord = "objective";
constexpr const char* kExitTriggerWord = "trigger_exit";
constexpr const char* kAllObjective = "all_objective";
/// Spots a big creature tries before it gives up on room.
constexpr i32 kSpotTries = 11;

bool Contains(const String& text, const char* word) { return std::strstr(text.GetCStr(), word) != nullptr; }

bool DefFlag(const CDBNodePtr& def, const char* key) { return def.IsValid() && def->GetBool(key, false); }

void Diagnose(const char* format, const String& name) {
  CPlatform* platform = CPlatform::Get();
  if (!platform) return;
  // One line: the log ends it, and the name is the slab file's to choose.
  char text[200];
  std::snprintf(text, sizeof(text), format, MessageText(name.GetCStr()).GetCStr());
  platform->Log(text);
}

/// An objective creature's definition name decides what it counts as; the
/// first match wins, so a "_D" nest counts as D.
void CountObjectiveCreature(CGameSlab& slab, const String& name) {
  if (Contains(name, "_D")) {
    ++slab.m_auCounts[CGameSlab::CountD];
    slab.m_bDPlaced = true;
  } else if (Contains(name, "_nest")) {
    ++slab.m_auCounts[CGameSlab::CountNest];
    slab.m_bNestPlaced = true;
  } else if (Contains(name, "_C")) {
    ++slab.m_auCounts[CGameSlab::CountC];
  } else if (Contains(name, "_B")) {
    ++slab.m_auCounts[CGameSlab::CountB];
  }
}

/// Moves every area cell of a trigger copy: the cell's centre through the
/// slab's transform, floored back to a cell.
void MoveTriggerCells(const CGameSlab& slab, const CDBNodePtr& trigger) {
  for (u32 i = 0; i < trigger.GetChildCount(); ++i) {
    const CDBNodePtr child = trigger.GetChild(i);
    if (!child || !child->Find("a")) continue;
    const u32 key = child->GetUI32("a", 0);
    const Vec3 centre{static_cast<float>(CWorldGrid::CellX(key)) + 0.5f, 0.0f,
                      static_cast<float>(CWorldGrid::CellZ(key)) + 0.5f};
    const Vec3 at = slab.ToWorld(centre);
    child->SetUI32("a", CWorldGrid::MakeKey(static_cast<i32>(std::floor(at.x)), static_cast<i32>(std::floor(at.z))));
  }
}

/// The exit triggers of every slab answer to one name, so the scripts find
/// them whatever slab holds them.
void NameExitTrigger(const CDBNodePtr& copy) {
  const String& name = copy.GetName();
  if (!Contains(name, kExitTriggerWord)) return;
  const bool platform = std::strncmp(name.GetCStr(), "pt_", 3) == 0;
  copy.GetNode()->SetName(platform ? "pt_trigger_exit" : "trigger_exit");
}

/// The objective kinds: where the event's script lives and what it is
/// called before the objective's name.
struct SObjectiveKind {
  const char* m_pszFolder = nullptr;
  const char* m_pszPrefix = nullptr;
  /// The creature's own folder: the script is named by the prefix alone.
  bool m_bOwnFolder = false;
};

/// False for an instance of no valid kind, with `diagnostic` the message.
bool FindObjectiveKind(IDBGameInstance* instance, SObjectiveKind& kind, const char*& diagnostic) {
  if (KindCast<CDBGameTrigger>(instance)) {
    kind = {"local_actor", "OnEnter_", false};
    return true;
  }
  CDBGameLocator* locator = KindCast<CDBGameLocator>(instance);
  if (!locator) {
    diagnostic = "Invalid Objective type: %s";
    return false;
  }
  const CDBNodePtr def = locator->GetDef();
  if (DefFlag(def, "ai")) {
    kind = {nullptr, "OnDeath", true};
  } else if (DefFlag(def, "is_breakable")) {
    kind = {"mission", "OnBreak_", false};
  } else if (DefFlag(def, "is_interact")) {
    kind = {"mission", "OnInteract_", false};
  } else if (DefFlag(def, "is_pickup")) {
    kind = {"local_actor", "OnPickup_", false};
  } else {
    diagnostic = "Invalid Objective sub-type: %s";
    return false;
  }
  return true;
}

/// A new unnamed child of kind `kind` under `parent`.
CDBNodePtr AppendStep(const CDBNodePtr& parent, const char* kind) { return parent.FindOrCreateChild(kind, nullptr); }

}  // namespace

Vec3 CGameSlab::ToWorld(const Vec3& local) const {
  return m_avRotation[0] * local.x + m_avRotation[1] * local.y + m_avRotation[2] * local.z + GetPosition();
}

void CGameSlab::MergeInstances(const CDBNodePtr& list, CDBGameInstanceContainer* container,
                               CLevelGenerator* generator) {
  i32 highestChannel = -1;
  CGameWorld* world = GetGameWorld();
  CStageStats* stats = world ? world->m_spStageStats.Get() : nullptr;
  for (u32 i = 0; i < list.GetChildCount(); ++i) {
    const CDBNodePtr source = list.GetChild(i);
    if (!KindCast<IDBGameInstance>(source.Get())) continue;
    const CDBNodePtr copy = source.Clone();
    IDBGameInstance* instance = KindCast<IDBGameInstance>(copy.Get());
    if (!instance) continue;

    const CDBNodePtr def = instance->GetDef();
    if (def && def->GetString("type", String::GetEmpty()) == "checkpoint") {
      m_CheckpointLocator = TWeakPtr<CDBGameLocator>(KindCast<CDBGameLocator>(instance));
    }
    // Both read before either is written: a locator keeps them as cells.
    const Vec3 position = ToWorld(instance->GetPosition());
    const Vec3 lookAt = ToWorld(instance->GetLookAt());
    instance->SetPosition(position);
    instance->SetLookAt(lookAt);

    const bool objective = Contains(copy.GetName(), kObjectiveWord);
    if (CDBGameLocator* locator = KindCast<CDBGameLocator>(instance)) {
      if (DefFlag(def, "ai")) {
        locator->SetBool("noauto", !objective);
        if (objective) {
          CountObjectiveCreature(*this, def.GetName());
          if (stats) stats->RegisterEnemy(def, nullptr);
        } else {
          m_aNodeRefs.Append(copy);
        }
      }
    } else if (KindCast<CDBGameTrigger>(instance)) {
      MoveTriggerCells(*this, copy);
    } else if (CDBGameLight* light = KindCast<CDBGameLight>(instance)) {
      if (light->m_iChannel > highestChannel) highestChannel = light->m_iChannel;
    }
    NameExitTrigger(copy);
    if (container) container->AddInstance(copy);
  }
  if (generator) generator->SwitchOnRandomChannel(this, highestChannel);
}

void CGameSlab::Populate(CLevelGenerator& generator, float fraction) {
  CGameWorld* world = GetGameWorld();
  const float wanted = std::ceil(fraction * static_cast<float>(m_aNodeRefs.GetCount()));
  // The share is at most the whole list; a larger one must not outrun it.
  const i32 passes = wanted > 0.0f ? static_cast<i32>(std::fmin(wanted, m_aNodeRefs.GetCount())) : 0;
  for (i32 pass = 0; pass < passes && !m_aNodeRefs.IsEmpty(); ++pass) {
    CDBNodePtr def = generator.PickCreature(this);
    if (def.IsNull()) continue;
    const i32 count = static_cast<i32>(m_aNodeRefs.GetCount());
    i32 index = generator.Random(count);
    CDBGameLocator* locator = KindCast<CDBGameLocator>(m_aNodeRefs[static_cast<u32>(index)].Get());
    if (def->GetBool("big_dude", false)) {
      const bool nest = Contains(def.GetName(), "nest");
      bool blocked = IsSpawnSpotBlocked(locator, nest);
      for (i32 attempt = 1; blocked && attempt < kSpotTries; ++attempt) {
        index = generator.Random(count);
        locator = KindCast<CDBGameLocator>(m_aNodeRefs[static_cast<u32>(index)].Get());
        blocked = IsSpawnSpotBlocked(locator, nest);
      }
      if (blocked) def = generator.PickActorOfKind(CLevelGenerator::KindA);
    }
    CWorldObject* object = nullptr;
    if (locator) {
      if (def) locator->SetDef(def);
      if (world) world->m_Spawner.SpawnAtLocator(locator, false);
      object = locator->m_SpawnedObject.Get();
    }
    m_aNodeRefs.RemoveAt(static_cast<u32>(index), 1);
    // Without a creature of its own choice the spot brought the locator's.
    if (def.IsNull() && locator) def = locator->GetDef();
    if (world && world->m_spStageStats) world->m_spStageStats->RegisterEnemy(def, object);
  }
  // The points left over stay in the world with "noauto" and never spawn.
  m_aNodeRefs.Clear();
}

i32 CGameSlab::CreateObjectives(const CDBNodePtr& list, CLevelGenerator* generator) {
  CGameWorld* world = GetGameWorld();
  const CDBNodePtr worldNode = world ? world->GetWorldNode() : CDBNodePtr();
  const CDBNodePtr script = worldNode.GetOrAddChild("script");
  const i32 counter = generator ? generator->GetObjectiveCount() : 0;
  const String& display = m_Def.IsValid() ? m_Def->GetString("description", String::GetEmpty()) : String::GetEmpty();
  i32 k = 0;
  i32 made = 0;
  for (u32 i = 0; i < list.GetChildCount(); ++i) {
    const CDBNodePtr child = list.GetChild(i);
    IDBGameInstance* instance = KindCast<IDBGameInstance>(child.Get());
    if (!instance || !Contains(child.GetName(), kObjectiveWord)) continue;
    ++k;
    char number[16];
    std::snprintf(number, sizeof(number), "%d", counter + k);
    String name = child.GetName();
    name.Append(number);
    child.GetNode()->SetName(name.GetCStr());
    SObjectiveKind kind;
    const char* diagnostic = nullptr;
    if (!FindObjectiveKind(instance, kind, diagnostic)) {
      // Left out of the answer: counted in "all_objective", it would hold
      // it above 0 for good, since no script counts it down.
      Diagnose(diagnostic, name);
      continue;
    }
    ++made;
    if (script.IsNull()) continue;
    AddObjectiveNode(script, name, display);
    const CDBNodePtr folder = script.GetOrAddChild(kind.m_bOwnFolder ? name.GetCStr() : kind.m_pszFolder);
    AddObjectiveScript(folder, kind.m_bOwnFolder ? String() : name, kind.m_pszPrefix);
  }
  return made;
}

bool CGameSlab::HasExitTrigger(const CDBNodePtr& triggers) {
  for (u32 i = 0; i < triggers.GetChildCount(); ++i) {
    const CDBNodePtr child = triggers.GetChild(i);
    if (KindCast<CDBGameTrigger>(child.Get()) && Contains(child.GetName(), kExitTriggerWord)) return true;
  }
  return false;
}

void CGameSlab::AddObjectiveNode(const CDBNodePtr& script, const String& name, const String& display) {
  const CDBNodePtr node = script.GetOrAddChild("objectives").GetOrAddChild(name.GetCStr());
  if (node.IsNull()) return;
  node->SetString("display", display.GetCStr());
  node->SetString("waypoint", name.GetCStr());
  node->SetBool("hidden", false);
}

void CGameSlab::AddObjectiveScript(const CDBNodePtr& folder, const String& name, const char* prefix) {
  String scriptName(prefix);
  scriptName.Append(name);
  const CDBNodePtr script = folder.GetOrAddChild(scriptName.GetCStr());
  if (script.IsNull()) return;
  script->SetBool("once", true);
  const String& objective = name.IsEmpty() ? folder.GetName() : name;

  const CDBNodePtr complete = AppendStep(script, "f_obj_complete");
  if (complete) complete->SetString("obj", objective.GetCStr());
  const CDBNodePtr set = AppendStep(script, "f_set");
  if (set) {
    set->SetString("a", kAllObjective);
    set->SetString("b", kAllObjective);
    set->SetString("op", "-");
    set->SetString("c", "1");
  }
  const CDBNodePtr test = AppendStep(script, "f_if");
  if (test.IsNull()) return;
  test->SetString("a", kAllObjective);
  test->SetString("op", "<=");
  test->SetString("b", "0");
  const CDBNodePtr acquire = AppendStep(test, "f_obj_new");
  if (acquire) acquire->SetString("obj", "reach_exit");
}

}  // namespace vost
