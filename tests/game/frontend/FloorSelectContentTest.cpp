// The floor-select screen's content as the data build makes it: sgbuild's
// scenes named by data/db/ui_world.hxx and the chapters' models of
// data/db/progress.hxx. Loaded into the page, the overview has its camera
// and foreground, each chapter's shaft its camera and both effect points'
// emitters, and from its own camera a shaft stands in the middle of the
// screen.

#include "../characters/CharacterFixtures.h"
#include "frontend/ChapterShaft.h"
#include "frontend/UIChapterPage.h"
#include "frontend/UIContext.h"
#include "frontend/UIWorld.h"
#include "gameworld/BareServices.h"
#include "particles/ParticleManager.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"

namespace vost::test {
namespace {

TEST(FloorSelectContentTest, TheScenesLoadWithTheirCamerasAndEffectPoints) {
  CRenderDevice device;
  CRenderDevice::Set(&device);
  CCharacterPlatform platform(SgbuildFolder());
  platform.SetScreenWidth(1024);
  platform.SetScreenHeight(768);
  {
    CCharacterTestApp app(&platform);
    CParticleManager particles;
    app.SetParticleManager(&particles);
    app.Load(VOST_SOURCE_DIR "/data/db", "progress.hxx");
    app.Load(VOST_SOURCE_DIR "/data/db", "ui_world.hxx");
    {
      CBareServices services(&app);
      TSmartPtr<UIWorld> world = UIWorld::Create(services);
      world->Load();
      ASSERT_TRUE(world->GetSceneCamera());
      ASSERT_TRUE(world->GetMainScene());
      const TArray<TSmartPtr<CChapterShaft>>& shafts = world->GetShafts();
      ASSERT_EQ(shafts.GetCount(), 2u);
      for (u32 i = 0; i < shafts.GetCount(); ++i) {
        SCOPED_TRACE(i);
        CSGGroup* model = shafts[i]->GetModel();
        ASSERT_TRUE(model);
        EXPECT_EQ(shafts[i]->GetEmitters().GetCount(), 2u) << "PFX_vent and PFX_spark";
        CSGCamera* camera = static_cast<CSGCamera*>(SG::FindByType(model, &CSGCamera::ms_RTTI));
        ASSERT_TRUE(camera);
        model->CullFromRoot(camera, nullptr);
        EXPECT_NEAR(model->GetSpatial()->GetWorldPosition().x, 24.0f + 17.0f * static_cast<float>(i), 1e-4f);
        Vec2 point;
        ASSERT_TRUE(shafts[i]->CullAndProject(camera, point));
        EXPECT_NEAR(point.x, 512.0f, 0.01f) << "the shaft's own camera faces it";
        EXPECT_GT(point.y, 384.0f) << "its origin below the middle, where the floors run down";
      }
      SUIUpdateContext update;
      update.m_fDt = 1.0f / 60.0f;
      ASSERT_TRUE(world->ShowView(2));
      for (int i = 0; i < 30; ++i) world->Update(update);
      EXPECT_EQ(world->GetView(), 2);
      EXPECT_TRUE(world->GetPages()[1]->IsShown());
    }
    app.SetParticleManager(nullptr);
  }
  CRenderDevice::Set(nullptr);
}

}  // namespace
}  // namespace vost::test
