// The rating screen's stars over sgbuild's star scene ("rating_star.sg",
// copied into the states' test data): the clips each star registers, the
// state changes and the clip that a finished one runs on into, the losses
// of whatever a star shows, and the reset; the fill shown in the star's
// scrolling material; the effects of a fill and a loss (the game's own
// content, data/db/ui_stageend.hxx over data/db/particles.hxx) playing in
// the star's own particles; the test keys; the camera's aspect.

#include "../states/StatesTestSupport.h"
#include "database/DBManager.h"
#include "draw2d/Draw2D.h"
#include "draw2d/UIAtlas.h"
#include "files/FileDevice.h"
#include "frontend/FXAtlas.h"
#include "frontend/UIRating.h"
#include "render/RenderCall.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGUtil.h"
#include "shaders/AppRenderMaterialArray.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// Notes the UV offset of each scrolling draw it is handed.
class CStarDevice : public CRenderDevice {
 public:
  void DrawEntry(const CRenderCall& record, u32, u32, u32) override {
    if (record.m_uFlags & RCF_UVANIM) {
      EXPECT_EQ(record.m_vUVOffset.y, 0.0f);
      m_aOffsets.push_back(record.m_vUVOffset.x);
    }
  }
  std::vector<float> m_aOffsets;
};

class UIRatingStarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
  }
  void TearDown() override {
    UIAtlas_Clear();
    FXAtlas_Clear();
  }
  /// A screen over "/game.ui.rating", which names the star scene.
  TSmartPtr<UIRating> Rating() {
    const CDBNodePtr rating = world.Node("/game.ui").GetOrAddChild("rating");
    rating.FindOrCreateChild("res", "nuke")->SetString("url", "file:ui/rating_star.sg");
    rating.GetOrAddChild("anim_events");
    return UIRating::Create(*world.app);
  }
  /// Runs the screen for `seconds` in frames of 1/60 s.
  static void Run(UIRating& rating, float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) rating.Update(1.0f / 60.0f);
  }
  static std::string Playing(const UIRating& rating, u32 star) { return rating.GetPlayingClip(star).GetCStr(); }
  /// Reads the game's sources `names` (data/db) into the database.
  void LoadContent(std::initializer_list<const char*> names) {
    CDBManager* database = world.app->GetDBManager();
    IFileSystem* files = database->GetFileSystem();
    CFileDevice device(VOST_SOURCE_DIR "/data/db", nullptr);
    database->SetFileSystem(&device);
    for (const char* name : names) EXPECT_TRUE(database->LoadFile(name, database->GetRoot())) << name;
    database->SetFileSystem(files);
  }
  static bool Lists(const CParticleManager& particles, const CParticleEmitterInstance* emitter) {
    for (const CParticleEmitterInstance* e = particles.GetEmitters().GetFirst(); e; e = e->GetNext()) {
      if (e == emitter) return true;
    }
    return false;
  }
  /// The scrolling entries of the game's material arrays in `scene`.
  static std::vector<CAppRenderMaterial*> ScrollingMaterials(CSGObject* scene) {
    std::vector<CAppRenderMaterial*> found;
    SG::ForEachMaterial(
        scene,
        [](CRenderMaterial* material, void* user) {
          if (IsKindOf<CAppRenderMaterial>(material) && (material->m_uFlags & kMaterialScrollUV))
            static_cast<std::vector<CAppRenderMaterial*>*>(user)->push_back(static_cast<CAppRenderMaterial*>(material));
        },
        &found);
    return found;
  }

  SStatesWorld world;
};

TEST_F(UIRatingStarsTest, EachStarRegistersTheNineClipsInOrderAndStartsActive) {
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating);
  const char* const names[] = {"Anim_Inactive",   "Anim_Active",     "Anim_Filled",
                               "Anim_Lost",       "Anim_FilledLoop", "Anim_LostLoop",
                               "Anim_LostFilled", "Anim_LostActive", "Anim_LostInactive"};
  for (u32 i = 0; i < UIRating::kStarCount; ++i) {
    const UIRating::SStar& star = rating->GetStar(i);
    ASSERT_TRUE(star.m_spScene && star.m_spCamera && star.m_pAnimation) << i;
    ASSERT_EQ(star.m_aEvents.GetCount(), 9u);
    for (u32 e = 0; e < 9; ++e) EXPECT_EQ(star.m_aEvents[e].m_sName, names[e]);
    EXPECT_FLOAT_EQ(star.m_spCamera->m_fNear, 0.1f);
    EXPECT_FLOAT_EQ(star.m_spCamera->m_fFar, 50.0f);
    EXPECT_EQ(Playing(*rating, i), "Anim_Active");
  }
  EXPECT_NE(rating->GetStar(0).m_spScene, rating->GetStar(1).m_spScene) << "each star its own copy";
}

TEST_F(UIRatingStarsTest, AFilledStarRunsOnIntoItsLoopAndALossShowsTheFilledLoss) {
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating && rating->GetStar(1).m_pAnimation);
  rating->Fill(1);
  EXPECT_EQ(Playing(*rating, 1), "Anim_Filled");
  EXPECT_EQ(Playing(*rating, 0), "Anim_Active") << "the other stars stay";
  Run(*rating, 0.6f);
  EXPECT_EQ(Playing(*rating, 1), "Anim_FilledLoop");
  rating->MarkLost(1, true);
  EXPECT_EQ(Playing(*rating, 1), "Anim_LostFilled");
  rating->MarkLost(1, true);
  EXPECT_EQ(Playing(*rating, 1), "Anim_LostFilled") << "a star showing a loss stays";
  rating->Fill(3);
  rating->Reset();
  for (u32 i = 0; i < UIRating::kStarCount; ++i) EXPECT_EQ(Playing(*rating, i), "Anim_Active");
}

TEST_F(UIRatingStarsTest, AnActiveStarLostShowsTheActiveLoss) {
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating && rating->GetStar(2).m_pAnimation);
  rating->MarkLost(2, true);
  EXPECT_EQ(Playing(*rating, 2), "Anim_LostActive");
}

TEST_F(UIRatingStarsTest, EachStarsDrawCarriesItsOwnFillWhateverTheCopiesShare) {
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating);
  for (u32 i = 0; i < UIRating::kStarCount; ++i) {
    ASSERT_FALSE(ScrollingMaterials(rating->GetStar(i).m_spScene.Get()).empty()) << i;
  }
  // The copies may share one material array, so each star's offset must
  // reach its own draws before the next star sets its own.
  CStarDevice device;
  CRenderDevice* before = CRenderDevice::Get();
  CRenderDevice::Set(&device);
  const float fills[UIRating::kStarCount] = {1.0f, 0.5f, 0.0f};
  rating->Draw(world.app->GetDraw2D(), fills, nullptr);
  CRenderDevice::Set(before);
  const std::vector<float> want = {0.5f, 0.25f, 0.0f};
  EXPECT_EQ(device.m_aOffsets, want);
}

TEST_F(UIRatingStarsTest, AFillAndALossPlayTheirEffectsInTheStarsOwnParticles) {
  LoadContent({"particles.hxx", "ui_stageend.hxx"});
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating);
  const UIRating::SStar& star = rating->GetStar(1);
  ASSERT_TRUE(star.m_pParticles && star.m_GainFX.GetInstance() && star.m_LostFX.GetInstance());
  EXPECT_EQ(star.m_GainFX.GetInstance()->GetParticleManager(), star.m_pParticles.get());
  EXPECT_EQ(star.m_GainFX.GetInstance()->GetOwner(), nullptr);
  // The emitter stands in front of the star's face, in the scene's world.
  TWeakPtr<CSGSpatial> emitter;
  SG::FindSpatialRef(emitter, star.m_spScene.Get(), "Emitter");
  ASSERT_TRUE(emitter.Get());
  const Vec3 at = star.m_GainFX.GetInstance()->GetPosition();
  EXPECT_GT(at.z, 2.0f) << "in front of the star, two units from the scene's origin";
  EXPECT_FALSE(star.m_GainFX.IsActive());

  rating->Fill(1);
  EXPECT_TRUE(star.m_GainFX.IsActive());
  EXPECT_FALSE(star.m_LostFX.IsActive());
  Run(*rating, 0.1f);
  // Both emitters of the key frame feed the star's own particles only.
  CParticleManager* shared = world.app->GetParticleManager();
  for (CParticleEmitterInstance* emitter :
       {star.m_GainFX.GetInstance()->GetEmitter(), star.m_GainFX.GetInstance()->GetEmitter2()}) {
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(Lists(*star.m_pParticles, emitter));
    EXPECT_FALSE(Lists(*rating->GetStar(0).m_pParticles, emitter));
    if (shared) {
      EXPECT_FALSE(Lists(*shared, emitter));
    }
  }
  Run(*rating, 1.0f);
  EXPECT_FALSE(star.m_GainFX.IsActive()) << "done after its one key frame";

  rating->MarkLost(1, true);
  EXPECT_TRUE(star.m_LostFX.IsActive());
  EXPECT_FALSE(star.m_GainFX.IsActive());
  Run(*rating, 1.0f);
  EXPECT_FALSE(star.m_LostFX.IsActive());
  rating->MarkLost(1, true);
  EXPECT_FALSE(star.m_LostFX.IsActive()) << "a star already lost plays nothing";
}

TEST_F(UIRatingStarsTest, WithoutEffectDefinitionsFillsAndLossesStillPlayTheirClips) {
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating);
  const UIRating::SStar& star = rating->GetStar(0);
  EXPECT_EQ(star.m_GainFX.GetInstance(), nullptr);
  rating->Fill(0);
  EXPECT_FALSE(star.m_GainFX.IsActive());
  EXPECT_EQ(Playing(*rating, 0), "Anim_Filled");
}

TEST_F(UIRatingStarsTest, TheKeysAToDPutTheFirstStarInItsStates) {
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating);
  const struct {
    char key;
    const char* playing;
  } cases[] = {{'a', "Anim_Inactive"},   {'b', "Anim_Active"},     {'c', "Anim_Filled"},    {'d', "Anim_LostFilled"},
               {'e', "Anim_LostFilled"}, {'A', "Anim_LostFilled"}, {'`', "Anim_LostFilled"}};
  for (const auto& c : cases) {
    Event_Key key;
    key.m_uiCode = static_cast<u16>(c.key);
    rating->ApplyEventCode(key);
    EXPECT_EQ(Playing(*rating, 0), c.playing) << c.key;
    EXPECT_EQ(Playing(*rating, 1), "Anim_Active") << "the other stars stay";
  }
}

TEST_F(UIRatingStarsTest, EachStarsCameraTakesTheScreensAspect) {
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating);
  CRenderDevice device;
  CRenderDevice* before = CRenderDevice::Get();
  CRenderDevice::Set(&device);
  const float fills[UIRating::kStarCount] = {};
  rating->Draw(world.app->GetDraw2D(), fills, nullptr);
  CRenderDevice::Set(before);
  const float aspect = CPlatform::Get()->GetScreenAspect();
  EXPECT_NE(aspect, 1.0f) << "the cameras' own aspect would pass unchanged";
  for (u32 i = 0; i < UIRating::kStarCount; ++i) {
    EXPECT_FLOAT_EQ(rating->GetStar(i).m_spCamera->m_fAspect, aspect) << i;
  }
}

}  // namespace
}  // namespace vost::test
