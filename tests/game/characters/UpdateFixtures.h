#pragma once

// The tick tests' world: the set-up tests' application and game world, the
// set-up tests' creature placed where a test wants it, trigger zones over
// cells, a scripted AI controller, and the names of the scripts a
// character runs.

#include "SetupFixtures.h"
#include "ai/AIController.h"
#include "flow/ScriptInstance.h"
#include "gameworld/GameTrigger.h"
#include "items/GameItem.h"

#include <initializer_list>
#include <map>
#include <string>

namespace vost::test {

/// An AI whose combat and alert state the test sets; it thinks nothing.
class CScriptedAI : public CAIController {
 public:
  explicit CScriptedAI(CGameCharacter* character) : CAIController(character) {}
  void Update(float) override {}
  bool IsInCombat() override { return m_bCombat; }
  i32 GetAlertState() override { return m_iAlert; }

  bool m_bCombat = false;
  i32 m_iAlert = 0;
};

/// The names of the items lying in the world, in the order made.
inline std::string ItemsIn(const CWorld& world) {
  std::string names;
  for (CWorldObject* object = world.GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
    if (KindCast<CGameItem>(object))
      names += std::string(names.empty() ? "" : " ") + object->GetDef().GetName().GetCStr();
  }
  return names;
}

class UpdateFixture : public SetupTest {
 protected:
  UpdateFixture() { m_App.Load(VOST_SOURCE_DIR "/tests/game/characters/data", "level.hxx"); }
  // Items the tests made leave before the collision world ends, and the
  // world's frame list lets go of what was near the player.
  ~UpdateFixture() override {
    m_World->m_aInteractionCandidates.Clear();
    m_World->RemoveAllOfType(&CGameItem::ms_RTTI, 0);
  }

  /// A copy of the test creature named `name` whose loot table is that of
  /// "/level_tests.loot" named `table`.
  CDBNodePtr Looter(const char* name, const char* table) {
    const CDBNodePtr def = Copy(name);
    const CDBNodePtr loot = def.GetOrAddChild("loot");
    const CDBNodePtr source = m_App.Node((std::string("/level_tests.loot.") + table).c_str());
    EXPECT_TRUE(source.IsValid()) << table;
    for (u32 i = 0; source.IsValid() && i < source->Count(); ++i) {
      const char* entry = source->GetNameAt(i);
      loot->SetReal(entry, source->GetReal(entry, 0.0f));
    }
    return def;
  }

  /// The test creature (the local player when `player`) at `position`.
  CSetupCharacter& MakeAt(const Vec3& position, bool player = false) {
    return MakeAt(m_App.Node("/setup_tests.creature"), position, player);
  }
  CSetupCharacter& MakeAt(const CDBNodePtr& def, const Vec3& position, bool player = false) {
    CSetupCharacter& made = Make(def, player);
    Place(made, position);
    return made;
  }
  static void Place(CGameCharacter& c, const Vec3& position) {
    Matrix43 transform = kMatrix43Identity;
    transform.rows[3] = position;
    c.SetTransform(transform);
    c.UpdateTransform(nullptr, 0);
  }
  /// A zone named `name` under `parent` over the cells (x, z) of `cells`.
  TSmartPtr<CDBGameTrigger> Zone(const char* name, std::initializer_list<std::pair<i32, i32>> cells) {
    const CDBNodePtr parent = m_App.GetDBManager()->GetRoot().GetOrAddChild("zones");
    TSmartPtr<CDBGameTrigger> trigger(new CDBGameTrigger());
    trigger->SetName(name);
    parent.GetNode()->AttachChild(CDBNodePtr(trigger.Get()));
    trigger->AttachToWorld(m_World.Get());
    for (const auto& [x, z] : cells) EXPECT_TRUE(trigger->AddCell(CWorldGrid::MakeKey(x, z)));
    return trigger;
  }
  /// How many instances of each script the character runs.
  static std::map<std::string, u32> Runs(const CGameCharacter& c) {
    std::map<std::string, u32> runs;
    for (const auto& instance : c.m_Scripts.GetRunning()) ++runs[instance->GetScript().GetName().GetCStr()];
    return runs;
  }
};

}  // namespace vost::test
