#pragma once

// The action tests' world: the AI tests' grid and database, with characters
// that stand where the tests put them (a bare scene node, no puppet) and
// carry a controller without definition.

#include "AITestSupport.h"
#include "ai/AIActions.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <string>
#include <vector>

namespace vost::test {

/// A character the test places and turns; its eyes 1.6 above its feet.
class CActionCharacter : public CGameCharacter {
 public:
  CActionCharacter(u32 id, CWorld* world) {
    m_uiId = id;
    m_pWorld = world;
    SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
    GetMotion().m_fFixedEyes = 1.6f;
    SetAI(CAIController::Create(this));
  }
  void MoveTo(const Vec3& position) { GetSpatial()->m_World.m_Transform[3] = position; }
  /// The forward row of the transform (the identity's is +z).
  void Face(const Vec3& forward) { GetSpatial()->m_World.m_Transform[2] = forward; }
  CAIController& AI() { return *GetAI(); }
};

class ActionFixture : public AIFixture {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  TSmartPtr<CActionCharacter> Place(const Vec3& position) {
    TSmartPtr<CActionCharacter> made(new CActionCharacter(++m_uIds, m_pWorld.Get()));
    made->MoveTo(position);
    return made;
  }
  /// Frames of `dt` until the task stops or `limit` frames ran; the frames run.
  static int RunUntilDone(CAITask& task, int limit, float dt = kFrame) {
    int frames = 0;
    while (task.IsRunning() && frames < limit) {
      task.Update(dt);
      ++frames;
    }
    return frames;
  }
  /// The cells of the route from its start, without moving the cursor.
  static std::vector<u32> Route(const CPathSearch& search) {
    std::vector<u32> cells;
    for (const CPathNode* node = search.GetPathHead(); node; node = node->m_pNext.Get()) cells.push_back(node->m_uCell);
    return cells;
  }
  /// The task names of a list, head to tail.
  static std::vector<std::string> Names(const CAITask* head) {
    std::vector<std::string> names;
    for (; head; head = head->m_pNext) names.emplace_back(head->m_szName);
    return names;
  }

  /// The task the tests start actions for.
  CAITask m_Owner{true, "owner"};
  const CAIToken m_Token{&m_Owner};
};

}  // namespace vost::test
