// A generated floor loaded from the shipped content: the game's database,
// the slab files slabbuild makes of data/slabs, sgbuild's scenes and the
// "slabs_empty" mission. Whatever the kit holds, every layout cell brings
// its slab, every animation of the slabs' scenes reaches the world's list,
// and the floor's objective count becomes the script variable.

#include "../characters/CharacterFixtures.h"
#include "../floors/GeneratorTestSupport.h"
#include "floors/SlabCuller.h"
#include "gameapp/App.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGUtil.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vost::test {
namespace {

void CollectAnimations(CSGObject* object, void* user) {
  if (CSGAnimation* animation = KindCast<CSGAnimation>(object)) {
    static_cast<std::vector<CSGAnimation*>*>(user)->push_back(animation);
  }
}

/// sgbuild's scenes beside the slab files of data/slabs and the compiled
/// mission, in one folder.
std::string ContentFolder(const ScratchDir& scratch) {
  const std::string folder = scratch.GetPath().string();
  RunTool("'" VOST_SGBUILD "' '" + folder + "' '" VOST_SOURCE_DIR "/data/slabs/'*/");
  std::filesystem::create_directories(scratch.GetPath() / "data/slabs");
  std::filesystem::create_directories(scratch.GetPath() / "data/missions");
  RunTool("'" VOST_SLABBUILD "' -o '" + folder + "/data/slabs' '" VOST_SOURCE_DIR "/data/slabs/'*/ > /dev/null");
  RunTool("'" VOST_DBTOOL "' compile '" VOST_SOURCE_DIR "/data/missions/slabs_empty.hxx' -o '" + folder +
          "/data/missions/slabs_empty.qvc'");
  return folder;
}

/// The game's application over the content folder with the whole of data/db.
class CFloorApp : public CApp {
 public:
  explicit CFloorApp(CPlatform* platform) : CApp(platform) {
    RegisterEngineFactoryHolders();
    SetFactoryContext(new CFactoryContext());
    GetContext().m_spLevelGenerator = m_spGenerator.Get();
    CDBManager& database = *GetDBManager();
    IFileSystem* files = database.GetFileSystem();
    CFileDevice device(VOST_SOURCE_DIR, nullptr);
    database.SetFileSystem(&device);
    EXPECT_TRUE(database.LoadDatabase("data/db"));
    database.SetFileSystem(files);
  }
  TSmartPtr<TestGenerator> m_spGenerator = TestGenerator::Make();
};

TEST(FloorLoadTest, EverySlabOfTheLayoutArrivesWithItsAnimations) {
  CRenderDevice device;
  CRenderDevice::Set(&device);
  {
    ScratchDir scratch;
    CCharacterPlatform platform(ContentFolder(scratch));
    CFloorApp app(&platform);
    ASSERT_TRUE(app.GetDBManager()->LoadDatabase("data/missions/slabs_empty"));
    const CDBNodePtr mission = app.GetDBManager()->GetRoot().ResolveString(String("/game.mission"));
    mission.LoadResources(app.GetFactoryContext(), 0);

    // The loading state's layout: the catalogue of the first shaft, a floor
    // from a fixed seed with one objective, its slabs read.
    TestGenerator& generator = *app.m_spGenerator;
    generator.BuildSlabCatalogueFor(0);
    generator.SetSeed(7);
    ASSERT_TRUE(generator.BuildLayout(3, 4, 1));
    generator.AssignSlabsFor(0);
    generator.LoadSlabs();
    u32 placed = 0;
    for (i32 x = 0; x < generator.GetWidth(); ++x) {
      for (i32 y = 0; y < generator.GetHeight(); ++y) placed += generator.GetPlacement(x, y).m_sPath.IsEmpty() ? 0 : 1;
    }
    ASSERT_GT(placed, 2u);

    TSmartPtr<CGameWorld> world(new CGameWorld(*IGameServices::Of(&app)));
    ASSERT_TRUE(world->Load(mission));
    std::vector<CGameSlab*> slabs;
    for (const CWorldObjectList* list : {&world->GetActiveObjects(), &world->GetInactiveObjects()}) {
      for (CWorldObject* object = list->GetFirst(); object; object = object->CWorldObjectLink::GetNext()) {
        if (CGameSlab* slab = KindCast<CGameSlab>(object)) slabs.push_back(slab);
      }
    }
    EXPECT_EQ(slabs.size(), placed);

    std::vector<CSGAnimation*> animations;
    for (CGameSlab* slab : slabs) SG::ForEach(slab->GetSceneNode(), CollectAnimations, &animations);
    // At least the entry and the exit elevators.
    EXPECT_GE(animations.size(), 2u);
    const TArray<TWeakPtr<CSGAnimation>>& list = world->m_aSceneAnimations;
    for (CSGAnimation* animation : animations) {
      EXPECT_TRUE(std::any_of(list.begin(), list.end(), [animation](const TWeakPtr<CSGAnimation>& entry) {
        return entry.Get() == animation;
      })) << animation->m_strName.GetCStr();
    }
    const CDBNode* variables = world->m_ScriptManager.GetVariables().Get();
    EXPECT_EQ(variables->GetInt("all_objective", -1), generator.GetObjectiveCount());
    world.Reset();
  }
  CRenderDevice::Set(nullptr);
}

}  // namespace
}  // namespace vost::test
