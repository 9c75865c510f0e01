// The sample character as sgbuild writes it: its scene file read back and
// its blend tree, from the database source, run by a scripted puppet that
// walks, fires once and stops.

#include "../foundation/ExternalTool.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "foundation/Stream.h"
#include "kinds/EngineDBKinds.h"
#include "render/RenderDevice.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGHolders.h"
#include "scenegraph/SGUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::RunTool;
using test::ScratchDir;

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class SampleCharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSceneGraphFactoryHolders();
    RegisterEngineDBKinds();
    CRenderDevice::Set(&m_Device);
    m_pFactory = new CFactoryContext();
    m_pDatabase = new CDBManager();
    const std::string folder = m_Folder.GetPath().string();
    RunTool("'" + std::string(VOST_SGBUILD) + "' '" + folder + "'");

    std::vector<char> scene = ReadAll(folder + "/sample_character.sg");
    CStream sceneStream(scene.data(), static_cast<u32>(scene.size()), false);
    m_spCharacter = KindCast<CSGAnimation>(CObjectStream::ReadRoot(&m_pFactory->m_Registry, &sceneStream));

    std::vector<char> source = ReadAll(folder + "/sample_level.hxx");
    CStream sourceStream(source.data(), static_cast<u32>(source.size()), false);
    CDBParser parser(m_pDatabase);
    parser.ParseStream(&sourceStream, 0, String("sample_level.hxx"));
    m_Hero = m_pDatabase->GetRoot().ResolveString("characters.hero");
  }

  void TearDown() override {
    m_spCharacter.Reset();
    m_Hero.Reset();
    delete m_pDatabase;
    delete m_pFactory;
    CRenderDevice::Set(nullptr);
    CFactoryHolders::Clear();
  }

  ScratchDir m_Folder;
  CRenderDevice m_Device;
  CFactoryContext* m_pFactory = nullptr;
  CDBManager* m_pDatabase = nullptr;
  TSmartPtr<CSGAnimation> m_spCharacter;
  CDBNodePtr m_Hero;
};

TEST_F(SampleCharacterTest, TheSceneHoldsTwoBonesAndThreeClips) {
  ASSERT_TRUE(m_spCharacter);
  EXPECT_EQ(m_spCharacter->GetClipCount(), 3u);
  for (const char* name : {"idle", "walk", "fire"}) EXPECT_GE(m_spCharacter->FindClip(name), 0) << name;
  // Both bones are driven: the clips bound a target for each.
  EXPECT_EQ(m_spCharacter->m_apTargets.GetCount(), 2u);
}

TEST_F(SampleCharacterTest, APuppetWalksFiresOnceAndStops) {
  ASSERT_TRUE(m_spCharacter);
  ASSERT_TRUE(m_Hero.IsValid());
  CDBNodePtr authored = m_Hero.ResolveChild("blend_tree");
  ASSERT_TRUE(authored.GetNode());
  TSmartPtr<CDBNode> copy = authored.GetNode()->Clone();
  TSmartPtr<CDBBlendTreeNode> tree(KindCast<CDBBlendTreeNode>(copy.Get()));
  ASSERT_TRUE(tree);
  tree->Bind(m_Hero, m_spCharacter.Get());
  const i32 fire = tree->FindInput("fire");
  ASSERT_GE(fire, 0);
  const i32 idle = m_spCharacter->FindClip("idle");
  const i32 walk = m_spCharacter->FindClip("walk");
  const i32 fireClip = m_spCharacter->FindClip("fire");
  // "stop" made the impulse's clip play once.
  EXPECT_EQ(m_spCharacter->GetClip(static_cast<u32>(fireClip))->m_uMode, ANIMCLIP_ONCE);

  CSGObject* armNode = SG::FindByName(m_spCharacter.Get(), "arm");
  CSGSpatialBlock* arm = armNode ? armNode->GetSpatial() : nullptr;
  ASSERT_TRUE(arm);
  std::string transcript;
  auto state = [&](i32 clip) {
    const CSGAnimClip* c = m_spCharacter->GetClip(static_cast<u32>(clip));
    char text[32];
    if (c->GetState() == ANIMCLIP_PLAYING) {
      std::snprintf(text, sizeof text, "%.2f", c->m_fWeight);
    } else {
      std::snprintf(text, sizeof text, "%s", c->GetState() == ANIMCLIP_STOPPED ? "-" : "done");
    }
    return std::string(text);
  };
  const float speeds[] = {0, 0.5f, 1, 1, 1, 1, 1, 1, 1, 1, 0.25f};
  for (u32 tick = 0; tick < std::size(speeds); ++tick) {
    m_Hero.Get()->SetReal("speed", speeds[tick]);
    // The puppet starts the action once and never clears it.
    if (tick == 3) tree->SetInput(fire, 1.0f, -1.0f, 5.0f);
    tree->Update(0.1f);
    char line[128];
    std::snprintf(line, sizeof line, "%u idle %s walk %s fire %s%s\n", tick, state(idle).c_str(), state(walk).c_str(),
                  state(fireClip).c_str(), tree->IsInputActive(fire) ? " firing" : "");
    transcript += line;
    m_spCharacter->Animate(0.1f);
    // Alone at full weight, the thrust's middle key holds the arm forward.
    if (tick == 4) {
      EXPECT_NEAR(arm->m_Local.m_Transform.Translation().z, 0.6f, 1e-4f);
    }
  }
  // Ticks of 0.1 s: the locomotion blend follows "speed"; "fire" fades in at
  // 5 a second, its input held while the clip of 0.3 s plays (it ended in
  // the animation step of tick 5), then fades out and hands the weight back.
  EXPECT_EQ(transcript,
            "0 idle 1.00 walk - fire -\n"
            "1 idle 0.50 walk 0.50 fire -\n"
            "2 idle - walk 1.00 fire -\n"
            "3 idle - walk 0.50 fire 0.50 firing\n"
            "4 idle - walk - fire 1.00 firing\n"
            "5 idle - walk - fire 1.00 firing\n"
            "6 idle - walk - fire 1.00 firing\n"
            "7 idle - walk 0.50 fire 0.50 firing\n"
            "8 idle - walk 1.00 fire -\n"
            "9 idle - walk 1.00 fire -\n"
            "10 idle 0.75 walk 0.25 fire -\n");
}

}  // namespace
}  // namespace vost
