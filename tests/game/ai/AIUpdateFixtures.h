#pragma once

// The AI frame tests' world: the set-up tests' application and game world
// (boxman puppets, the test gear), characters of the test creature holding
// the test pistol with their aim settled and a controller of default
// parameters, a task on the think list through which a test asks for what
// the AI's tasks would ask each frame, and the script set and paths the
// set-up reads.

#include "../characters/SetupFixtures.h"
#include "ai/AIController.h"
#include "characters/GamePuppet.h"
#include "flow/ScriptInstance.h"
#include "gameworld/GamePath.h"
#include "gameworld/GamePaths.h"
#include "scenegraph/SGSpatialBlock.h"

#include <functional>
#include <string>

namespace vost::test {

/// Asks, each frame it runs, for what its function writes into the
/// controller's requests. It sits on the think list, which nothing but
/// "ThinkFindThreat" stops.
class CRequestTask final : public CAITask {
 public:
  CRequestTask() : CAITask(false, "requests") {}
  void Update(float dt) override {
    CAITask::Update(dt);
    if (m_Ask) m_Ask(*GetController());
  }
  CAITask** GetTaskList() override { return &GetController()->m_pThinkTasks; }

  std::function<void(CAIController&)> m_Ask;
};

class AIUpdateFixture : public SetupTest {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  AIUpdateFixture() {
    m_Level = m_App.GetDBManager()->GetRoot().GetOrAddChild("level");
    m_World->SetWorldNode(m_Level);
    m_World->m_spPaths->SetSourceNode(m_Level.GetOrAddChild("paths"));
    // Every run stays listed: the test counts them.
    m_Level.GetOrAddChild("script").GetOrAddChild("ai_guard").GetOrAddChild("OnAggro")->SetBool("exclusive", false);
  }
  ~AIUpdateFixture() override { m_World->RemoveAllOfType(&CWorldObject::ms_RTTI, 0); }

  /// A character of the test creature at `position` facing +z, holding the
  /// test pistol aimed straight ahead, with a controller whose brain is
  /// quiet (the shoot mode without an order starts nothing) and the request
  /// task registered and running.
  CSetupCharacter& Guard(const Vec3& position = {}) {
    const CDBNodePtr def = Copy("ai_guard");
    def->SetString("weapon", "pistol");
    CSetupCharacter& c = Make(def);
    Matrix43 transform = kMatrix43Identity;
    transform.rows[3] = position;
    c.SetTransform(transform);
    c.UpdateTransform(nullptr, 0);
    c.SetAI(CAIController::Create(&c));
    c.m_Scripts.Start(m_World.Get(), m_Level.Resolve(CDBURL("script.ai_guard")), &c);
    c.GetMotion().AimAt({0, 0, 1});
    CGamePuppet& puppet = *c.GetPuppet();
    puppet.m_fAiming = puppet.m_fAimingTarget = 1.0f;
    puppet.m_fAimYaw = puppet.m_fAimYawTarget;
    CAIController& ai = *c.GetAI();
    ai.m_Brain.m_uMode = kAIModeShoot;
    m_Requests.Register(&ai);
    m_Requests.Start(CAIToken(&m_Requests));
    return c;
  }
  /// A path of the level's path container.
  CDBNodePtr AddPath(const char* name) { return m_Level.GetOrAddChild("paths").FindOrCreateChild("gpath", name); }
  /// How many runs of the script `name` the character holds.
  static u32 Runs(const CGameCharacter& c, const char* name) {
    u32 runs = 0;
    for (const auto& instance : c.m_Scripts.GetRunning()) runs += instance->GetScript().GetName() == name ? 1 : 0;
    return runs;
  }
  /// The point straight ahead of `c`'s muzzle, `distance` along +z.
  static Vec3 Ahead(const CGameCharacter& c, float distance) {
    return Vec3{c.GetPosition().x, c.GetMotion().GetMuzzlePos().y, c.GetPosition().z + distance};
  }

  CDBNodePtr m_Level;
  CRequestTask m_Requests;
};

}  // namespace vost::test
