// A held item's mesh animated by the animator beside a twin tree animated by
// its own walk, through every change that makes a tree still or not: the
// meshes' steps, the controllers' ticks, fades and skinning flags must match
// step for step.

#include "items/HeldMeshAnimator.h"
#include "scenegraph/Animation.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vost::test {
namespace {

using CLog = std::vector<std::string>;

/// A mesh that writes its steps into a log: the label, and whether the step
/// was its first since a draw.
class CLoggingMesh : public CPolyMesh {
 public:
  CLoggingMesh(CLog& log, std::string label) : m_Log(log), m_Label(std::move(label)) {}
  void Update(float dt) override {
    m_Log.push_back(m_Label + (m_bUpdated ? " again " : " steps ") + std::to_string(dt));
    CPolyMesh::Update(dt);
  }

 private:
  CLog& m_Log;
  std::string m_Label;
};

class CLoggingController : public CAnimation {
 public:
  CLoggingController(CLog& log, std::string label) : m_Log(log), m_Label(std::move(label)) {}
  void Update(float dt) override { m_Log.push_back(m_Label + " ticks " + std::to_string(dt)); }

 private:
  CLog& m_Log;
  std::string m_Label;
};

/// One of the twins: a tree and the log its meshes and controllers write.
struct STwin {
  CLog m_Log;
  TSmartPtr<CSGNode> m_spRoot{new CSGNode()};
  std::vector<TSmartPtr<CLoggingMesh>> m_aMeshes;

  CSGPolyShape* AddShape(CSGGroup& group, const std::string& label) {
    TSmartPtr<CLoggingMesh> mesh(new CLoggingMesh(m_Log, label));
    m_aMeshes.push_back(mesh);
    TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
    shape->m_spMesh = mesh.Get();
    group.AddChild(shape.Get());
    return shape.Get();
  }
  CSGNode* AddNode(CSGGroup& group) {
    TSmartPtr<CSGNode> node(new CSGNode());
    group.AddChild(node.Get());
    return node.Get();
  }
};

/// Every object's flag word and every shape's fade, in walk order.
void Collect(CSGObject& object, std::vector<float>& out) {
  out.push_back(static_cast<float>(object.m_uiFlags));
  if (const CSGPolyShape* shape = KindCast<CSGPolyShape>(&object)) out.push_back(shape->m_fFade);
  if (const CSGGroup* group = KindCast<CSGGroup>(&object)) {
    for (u32 i = 0; i < group->GetChildCount(); ++i) Collect(*group->GetChildObject(i), out);
  }
}

TEST(HeldMeshAnimatorTest, AStillTreeStepsItsMeshesAsItsWalkDoesThroughEveryChange) {
  STwin kept;
  STwin walked;
  CHeldMeshAnimator animator;
  // The change applied to both twins before each round, and whether the
  // tree is still after it.
  struct SChange {
    const char* m_pszName;
    std::function<void(STwin&)> m_Apply;
    bool m_bStill;
  };
  const std::vector<SChange> changes = {
      {"a barrel and a grip",
       [](STwin& t) {
         t.AddShape(*t.AddNode(*t.m_spRoot), "barrel");
         t.AddShape(*t.m_spRoot, "grip");
         t.AddNode(*t.m_spRoot);  // the muzzle, nothing below
       },
       true},
      {"drawn", [](STwin& t) { t.m_aMeshes[0]->m_bUpdated = 0; }, true},
      {"a hidden flash", [](STwin& t) { t.AddShape(*t.AddNode(*t.m_spRoot), "flash")->SetHidden(true); }, true},
      {"all drawn",
       [](STwin& t) {
         for (auto& mesh : t.m_aMeshes) mesh->m_bUpdated = 0;
       },
       true},
      {"a node with a controller",
       [](STwin& t) {
         CSGNode* node = t.AddNode(*t.m_spRoot);
         node->m_spAnimation = new CLoggingController(t.m_Log, "sway");
         t.AddShape(*node, "strap");
       },
       false},
      {"the controller's node gone", [](STwin& t) { t.m_spRoot->RemoveChildAt(t.m_spRoot->GetChildCount() - 1); },
       true},
      {"a fading shape",
       [](STwin& t) {
         CSGPolyShape* shape = t.AddShape(*t.m_spRoot, "sight");
         shape->m_uiFlags |= CSGPolyShape::kFlagFade | CSGPolyShape::kFlagInBand;
         shape->m_fFadeRate = 2.0f;
       },
       false},
      {"the fading shape gone", [](STwin& t) { t.m_spRoot->RemoveChildAt(t.m_spRoot->GetChildCount() - 1); }, true},
      {"a skinned mesh",
       [](STwin& t) {
         CSGPolyShape* shape = t.AddShape(*t.AddNode(*t.m_spRoot), "sling");
         shape->m_spMesh->m_aBones.SetCount(1);
       },
       false},
      {"the skinned mesh gone", [](STwin& t) { t.m_spRoot->RemoveChildAt(t.m_spRoot->GetChildCount() - 1); }, true},
      {"an animation scene below",
       [](STwin& t) {
         TSmartPtr<CSGAnimation> scene(new CSGAnimation());
         t.m_spRoot->AddChild(scene.Get());
       },
       false},
      {"the scene gone", [](STwin& t) { t.m_spRoot->RemoveChildAt(t.m_spRoot->GetChildCount() - 1); }, true},
      {"a shape with a controller",
       [](STwin& t) {
         CSGPolyShape* shape = t.AddShape(*t.m_spRoot, "lamp");
         shape->m_spAnimation = new CLoggingController(t.m_Log, "blink");
       },
       false},
      {"the shape gone", [](STwin& t) { t.m_spRoot->RemoveChildAt(t.m_spRoot->GetChildCount() - 1); }, true},
      {"a shape without a mesh",
       [](STwin& t) { t.m_spRoot->AddChild(TSmartPtr<CSGPolyShape>(new CSGPolyShape()).Get()); }, true},
      {"more meshes than are kept",
       [](STwin& t) {
         CSGNode* node = t.AddNode(*t.m_spRoot);
         for (u32 i = 0; i < CHeldMeshAnimator::kMaxMeshes; ++i) t.AddShape(*node, "part" + std::to_string(i));
       },
       false},
      {"the parts gone", [](STwin& t) { t.m_spRoot->RemoveChildAt(t.m_spRoot->GetChildCount() - 1); }, true},
  };
  float dt = 0.0125f;
  for (const SChange& change : changes) {
    change.m_Apply(kept);
    change.m_Apply(walked);
    for (int tick = 0; tick < 3; ++tick) {
      kept.m_Log.clear();
      walked.m_Log.clear();
      animator.Animate(kept.m_spRoot.Get(), dt);
      walked.m_spRoot->Animate(dt);
      ASSERT_EQ(kept.m_Log, walked.m_Log) << change.m_pszName << ", tick " << tick;
      std::vector<float> a;
      std::vector<float> b;
      Collect(*kept.m_spRoot, a);
      Collect(*walked.m_spRoot, b);
      ASSERT_EQ(a, b) << change.m_pszName << ", tick " << tick;
      EXPECT_EQ(animator.IsStill(), change.m_bStill) << change.m_pszName;
      // A draw between ticks: the next step is the meshes' again.
      if (tick == 1) {
        for (STwin* twin : {&kept, &walked}) {
          for (auto& mesh : twin->m_aMeshes) mesh->m_bUpdated = 0;
        }
      }
      dt += 0.0025f;
    }
  }
}

TEST(HeldMeshAnimatorTest, AChangeElsewhereKeepsTheListAndOneBelowTheRootIsSeen) {
  // Another tree's change moves the process-wide shape stamp, not the
  // root's: the list is kept. A change below the root after it is seen.
  STwin kept;
  STwin elsewhere;
  kept.AddShape(*kept.m_spRoot, "grip");
  CHeldMeshAnimator animator;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    elsewhere.AddShape(*elsewhere.m_spRoot, "crate");
    kept.m_Log.clear();
    animator.Animate(kept.m_spRoot.Get(), 0.5f);
    EXPECT_TRUE(animator.IsStill());
    EXPECT_EQ(kept.m_Log, (CLog{"grip steps 0.500000"}));
    kept.m_aMeshes[0]->m_bUpdated = 0;
  }
  elsewhere.AddShape(*elsewhere.m_spRoot, "barrel");
  animator.Animate(kept.m_spRoot.Get(), 0.5f);
  CSGNode* node = kept.AddNode(*kept.m_spRoot);
  node->m_spAnimation = new CLoggingController(kept.m_Log, "sway");
  kept.m_Log.clear();
  kept.m_aMeshes[0]->m_bUpdated = 0;
  animator.Animate(kept.m_spRoot.Get(), 0.25f);
  EXPECT_FALSE(animator.IsStill());
  EXPECT_EQ(kept.m_Log, (CLog{"grip steps 0.250000", "sway ticks 0.250000"}));
}

TEST(HeldMeshAnimatorTest, AnotherRootIsGatheredAgain) {
  STwin first;
  STwin second;
  first.AddShape(*first.m_spRoot, "pistol");
  second.AddShape(*second.m_spRoot, "rifle");
  second.AddShape(*second.m_spRoot, "scope");
  CHeldMeshAnimator animator;
  animator.Animate(first.m_spRoot.Get(), 0.5f);
  EXPECT_EQ(first.m_Log, (CLog{"pistol steps 0.500000"}));
  animator.Animate(second.m_spRoot.Get(), 0.5f);
  EXPECT_EQ(animator.GetMeshCount(), 2u);
  EXPECT_EQ(second.m_Log, (CLog{"rifle steps 0.500000", "scope steps 0.500000"}));
  EXPECT_EQ(first.m_Log.size(), 1u);

  // A root that is no group is animated itself.
  TSmartPtr<CSGPolyShape> bare(new CSGPolyShape());
  TSmartPtr<CLoggingMesh> mesh(new CLoggingMesh(first.m_Log, "bare"));
  bare->m_spMesh = mesh.Get();
  animator.Animate(bare.Get(), 0.25f);
  EXPECT_FALSE(animator.IsStill());
  EXPECT_EQ(first.m_Log.back(), "bare steps 0.250000");
  animator.Animate(nullptr, 0.25f);
}

}  // namespace
}  // namespace vost::test
