// The shipped elevator slabs: the entry and exit definitions of
// data/db/slabs.hxx name sgbuild's scenes, whose elevator the slab's set-up
// takes, whose rides take two seconds, and whose platform (the lift's deck)
// rides with the elevator's floor.

#include "../characters/CharacterFixtures.h"
#include "gameworld/GameSlab.h"
#include "objects/DBGameObjectDef.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatial.h"
#include "scenegraph/SGUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace vost::test {
namespace {

void Collect(CSGObject* object, void* user) {
  if (CSGAnimation* animation = KindCast<CSGAnimation>(object)) {
    static_cast<TArray<CSGAnimation*>*>(user)->Append(animation);
  }
}

/// sgbuild's folder, with the log kept.
class CLoggingPlatform : public CCharacterPlatform {
 public:
  CLoggingPlatform() : CCharacterPlatform(SgbuildFolder()) {}
  void Log(const char* text) override { m_Log += text; }
  std::string m_Log;
};

/// The process's render device for the test's length, even when an
/// assertion ends it early.
struct SDeviceScope {
  SDeviceScope() { CRenderDevice::Set(&m_Device); }
  ~SDeviceScope() { CRenderDevice::Set(nullptr); }
  CRenderDevice m_Device;
};

TEST(ElevatorContentTest, TheEntryAndExitScenesHoldACompleteElevator) {
  SDeviceScope device;
  {
    CLoggingPlatform platform;
    CCharacterTestApp app{&platform};
    app.Load(VOST_SOURCE_DIR "/data/db", "slabs.hxx");
    for (const char* name : {"slab_entry", "slab_exit"}) {
      CDBGameObjectDef* def = KindCast<CDBGameObjectDef>(app.Root().ResolveString(String("/game.slabs.") + name).Get());
      ASSERT_NE(def, nullptr) << name;
      EXPECT_TRUE(CDBNodePtr(def).LoadResources(app.GetFactoryContext(), 0)) << name;
      TSmartPtr<CSGObject> scene = def->CreateMeshInstance();
      ASSERT_TRUE(scene) << name << platform.m_Log;
      TArray<CSGAnimation*> animations;
      SG::ForEach(scene.Get(), Collect, &animations);
      TSmartPtr<CGameSlab> slab(new CGameSlab());
      slab->SetupElevator(animations);
      EXPECT_TRUE(slab->HasElevator()) << name;

      // The arrival: up from 10 below to the floor in two seconds, the
      // platform where the elevator's floor is at every step.
      CSGAnimation* elevator = slab->m_ElevatorAnimation.Get();
      ASSERT_NE(elevator, nullptr);
      CSGNode* platform = KindCast<CSGNode>(elevator->FindChild("platform"));
      ASSERT_NE(platform, nullptr) << name;
      const auto height = [&](const CSGObject* object) {
        return object->GetSpatial()->m_Local.m_Transform.Translation().y;
      };
      elevator->PlayClip(static_cast<u32>(slab->m_iArriveClip));
      elevator->Animate(0.0f);
      EXPECT_NEAR(height(slab->m_GroundNode.Get()), -10.0f, 0.01f) << name;
      for (int i = 0; i < 7; ++i) {
        elevator->Animate(0.25f);
        EXPECT_EQ(height(platform), height(slab->m_GroundNode.Get())) << name << " step " << i;
      }
      EXPECT_TRUE(elevator->IsClipPlaying(slab->m_iArriveClip)) << name;
      elevator->Animate(0.25f);
      EXPECT_TRUE(elevator->IsClipDone(slab->m_iArriveClip)) << name;
      EXPECT_NEAR(height(slab->m_GroundNode.Get()), 0.0f, 0.01f) << name;
      EXPECT_NEAR(height(platform), 0.0f, 0.01f) << name;

      // The departure takes the platform down with the floor.
      elevator->StopAll();
      elevator->PlayClip(static_cast<u32>(slab->m_iDepartClip));
      for (int i = 0; i < 8; ++i) elevator->Animate(0.25f);
      EXPECT_NEAR(height(platform), -10.0f, 0.01f) << name;
      EXPECT_EQ(height(platform), height(slab->m_GroundNode.Get())) << name;
    }
  }
}

}  // namespace
}  // namespace vost::test
