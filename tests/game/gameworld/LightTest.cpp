// Lights: the colour and intensity a light is drawn with (indoor cells,
// channels), its size on the light map, the two passes of the lights
// container with its attached and one-frame lists, the names of placed
// lights, the definition's change stamp, and the steps of a sequence.

#include "../../draw2d/DrawTestSupport.h"
#include "InstanceTestSupport.h"
#include "LevelTestSupport.h"
#include "draw2d/UIAtlas.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameLights.h"

namespace vost::test {
namespace {

// Draws lights into a recording device and reads the resulting quads to check their colour, tile
// and size. SetUp builds a small atlas with one tile for additive blobs and one for dark ones,
// told apart by their u coordinate, and gives the world's light container a source node. A test
// changes a light or the world, draws through Drawn or DrawOne, and looks at the quads of that
// call alone. A second fixture needs no device: it draws with a null world and a null target, and
// follows a definition's steps through the red value that the light takes on.
class LightTest : public DrawFixture {
 protected:
  void SetUp() override {
    // The size is set before the base fixture starts, so that it is in place from then on. The
    // blob size test relies on its 4:3 shape.
    Device().m_uWidth = 1024;
    Device().m_uHeight = 768;
    DrawFixture::SetUp();
    m_pAdd = AddTile("LIGHTBLOB_ADD", {0.0f, 0.0f, 0.5f, 0.5f}, 64, 64);
    m_pDark = AddTile("LIGHTBLOB", {0.5f, 0.5f, 0.5f, 0.5f}, 64, 64);
    // The tiles must be added before this call, since the atlas is filled from the tile set as it
    // stands.
    UIAtlas_Load(m_spTiles.Get());
    world->m_spLights->SetSourceNode(app.Path("world.lights"));
  }
  void TearDown() override {
    // The world goes first, while the atlas, the device and the application it was made with are
    // still there.
    world.Reset();
    UIAtlas_Clear();
    DrawFixture::TearDown();
  }

  TSmartPtr<CDBGameLight> Light(const Color4& colour) {
    TSmartPtr<CDBGameLight> light(new CDBGameLight());
    light->m_Color = colour;
    light->SetPosition(Vec3{2.5f, 0.0f, 3.5f});
    return light;
  }
  /// The quads one call draws.
  template <typename F>
  std::vector<Quad> Drawn(F&& draw) {
    // Draws recorded earlier are dropped, so the result holds just this call's quads; they are
    // read after End has closed the batch.
    Device().m_aDraws.clear();
    Begin();
    draw();
    End();
    return Device().AllQuads();
  }
  std::vector<Quad> DrawOne(CDBGameLight& light, const Vec2& scale = {1, 1}) {
    return Drawn([&] { light.Draw(0.0f, world.Get(), &Draw(), scale, Vec2{0, 0}); });
  }

  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  TSmartPtr<CGameWorld> world{new CGameWorld(app.Services())};
  CPlateTile* m_pAdd = nullptr;
  CPlateTile* m_pDark = nullptr;
};

// Alpha comes first: this is alpha 1, red 1, green 0.5, blue 0.2.
const Color4 kOrange{1.0f, 1.0f, 0.5f, 0.2f};

TEST_F(LightTest, OutdoorLightsAreHalvedAndDarkOnesKeepTheirColour) {
  TSmartPtr<CDBGameLight> light = Light(kOrange);
  std::vector<Quad> quads = DrawOne(*light);
  ASSERT_EQ(quads.size(), 1u);
  // Red, green and blue are halved, 1, 0.5 and 0.2 becoming 0.5, 0.25 and 0.1, while alpha stays
  // at 1.
  EXPECT_EQ(quads[0][0].color, MakeDrawColor(1.0f, 0.5f, 0.25f, 0.1f));
  EXPECT_EQ(quads[0][0].u, 0.0f);  // LIGHTBLOB_ADD
  EXPECT_EQ(light->m_uCellClass, CDBGameLight::kCellOutdoor);

  light->m_bDark = true;
  quads = DrawOne(*light);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0][0].color, MakeDrawColor(1.0f, 1.0f, 0.5f, 0.2f));
  EXPECT_EQ(quads[0][0].u, 0.5f);  // LIGHTBLOB
}

TEST_F(LightTest, IndoorLightsFollowTheIndoorLightingAndChannelsScaleLights) {
  TSmartPtr<CDBGameLight> light = Light(kOrange);
  // The point is the position that Light gives its lights, so this marks the cell the light stands
  // in. Or-ing keeps the cell's other flags.
  world->m_Grid.GetCell(CWorldGrid::KeyFromPoint(2.5f, 3.5f))->m_uFlags |= CWorldGrid::kCellIndoors;
  world->m_WorldLighting.m_uPreviousZone = kZoneOutdoors;
  world->m_WorldLighting.m_uCurrentZone = kZoneOutdoors;
  EXPECT_TRUE(DrawOne(*light).empty());
  EXPECT_EQ(light->m_uCellClass, CDBGameLight::kCellIndoor);
  world->m_WorldLighting.m_uCurrentZone = kZoneIndoors;
  std::vector<Quad> quads = DrawOne(*light);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0][0].color >> 24, 0xFFu);

  struct SCase {
    i32 channel;
    float value;
    size_t quads;
    // Only channel 3 is set. Lights on channels 0 and 256 stay at full strength even while it is
    // 0, and a light scaled to 0 draws no quad at all.
    u32 alpha;
  } const cases[] = {{3, 0.0f, 0, 0}, {3, 0.5f, 1, 0x7F}, {0, 0.0f, 1, 0xFF}, {256, 0.0f, 1, 0xFF}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.channel);
    world->SetChannelValue(3, c.value);
    light->m_iChannel = c.channel;
    quads = DrawOne(*light);
    ASSERT_EQ(quads.size(), c.quads);
    if (c.quads) {
      // Half of 255 is 127.5, so one unit of tolerance allows either rounding.
      EXPECT_NEAR(double(quads[0][0].color >> 24), double(c.alpha), 1.0);
    }
  }
}

TEST_F(LightTest, TheBlobIsTwiceTheRadiusWideWithTheCanvasAspect) {
  TSmartPtr<CDBGameLight> light = Light(kOrange);
  light->SetPosition(Vec3{8.0f, 0.0f, -4.0f});
  const std::vector<Quad> quads = DrawOne(*light, Vec2{0.25f, -0.25f});
  ASSERT_EQ(quads.size(), 1u);
  const Rect box = Bounds(quads[0]);
  // The width is 2 * 5 * 0.25 = 2.5 for a radius of 5, and the height is that times 768 / 1024, or
  // 1.875. The centre is the position times the scale: 8 * 0.25 = 2 and -4 * -0.25 = 1.
  EXPECT_FLOAT_EQ(box.width, 2.5f);
  EXPECT_FLOAT_EQ(box.height, 1.875f);
  EXPECT_FLOAT_EQ(box.x + box.width / 2, 2.0f);
  EXPECT_FLOAT_EQ(box.y + box.height / 2, 1.0f);
}

TEST_F(LightTest, SetRangeKeepsTheRadiusInItsLimits) {
  CDBGameLight light;
  for (auto [asked, kept] : {std::pair{0.1f, 0.5f}, {10000.0f, 5000.0f}, {7.0f, 7.0f}}) {
    light.SetRange(asked);
    EXPECT_EQ(light.m_fRadius, kept);
  }
}

TEST_F(LightTest, TheSecondPassDrawsAttachedLightsAndEachFrameLightOnce) {
  CGameLights& lights = *world->m_spLights;
  TSmartPtr<CDBGameLight> placedDark = Light(kOrange);
  placedDark->m_bDark = true;
  lights.AddInstance(CDBNodePtr(placedDark.Get()));
  TSmartPtr<CDBGameLight> attached = lights.CreateLight(CDBNodePtr(), false);
  attached->m_Color = kOrange;
  attached->m_bDark = true;
  TSmartPtr<CDBGameLight> frame = lights.CreateLight(CDBNodePtr(), true);
  // Just one of the two created lights is listed as attached: the one made with true is left for
  // AddFrameLight to list.
  EXPECT_EQ(lights.GetAttachedLights().GetCount(), 1u);
  lights.AddFrameLight(frame.Get());
  lights.AddFrameLight(frame.Get());
  EXPECT_EQ(lights.GetFrameLights().GetCount(), 1u);

  const Vec2 one{1, 1}, zero{0, 0};
  std::vector<Quad> quads = Drawn([&] { lights.DrawDarkLights(&Draw(), one, zero); });
  EXPECT_EQ(quads.size(), 1u);  // the placed dark light only
  lights.Update(0.5f);
  quads = Drawn([&] { lights.DrawLights(&Draw(), one, zero); });
  ASSERT_EQ(quads.size(), 2u);
  // The attached light comes first, with its colour unhalved because it is dark. The frame light
  // follows with its white halved, and the placed dark light is absent, having been drawn in the
  // first pass.
  EXPECT_EQ(quads[0][0].color, MakeDrawColor(1.0f, 1.0f, 0.5f, 0.2f));
  EXPECT_EQ(quads[1][0].color, MakeDrawColor(1.0f, 0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(lights.GetFrameLights().IsEmpty());
  EXPECT_EQ(lights.GetClock(), 0.0f);

  // A light that dies leaves both lists.
  lights.AddFrameLight(attached.Get());
  // The test holds the last reference. The lists do not keep a light alive, so its end must also
  // take it out of both.
  attached.Reset();
  EXPECT_TRUE(lights.GetAttachedLights().IsEmpty());
  EXPECT_TRUE(lights.GetFrameLights().IsEmpty());
}

TEST_F(LightTest, UnnamedLightsAreNamedByTheirKind) {
  CRenameCounter counter(0);
  std::vector<TSmartPtr<CDBGameLight>> made;
  for (int i = 0; i < 3; ++i) {
    made.push_back(TSmartPtr<CDBGameLight>(new CDBGameLight()));
    world->m_spLights->AddInstance(CDBNodePtr(made.back().Get()));
  }
  EXPECT_EQ(made[0]->GetName(), String("light_0"));
  EXPECT_EQ(made[1]->GetName(), String("light_"));
  EXPECT_EQ(made[2]->GetName(), String("light_1"));
  EXPECT_EQ(world->m_spLights->GetLight(2), made[2].Get());
}

TEST_F(LightTest, AChangedDefinitionPathIsResolvedAgain) {
  const CDBNodePtr a = app.Path("game.lights.a");
  const CDBNodePtr b = app.Path("game.lights.b");
  TSmartPtr<CDBGameLight> light(new CDBGameLight());
  // Read into the database, as the level's lights are: the path resolves
  // there.
  light->SetDatabase(app.GetDBManager());
  light->SetDef(a);
  EXPECT_EQ(light->GetString("def", String()), String("/game.lights.a"));
  EXPECT_EQ(light->GetDef(), a);
  // A change read into the node marks it changed.
  light->SetString("def", "/game.lights.b");
  // Writing the string alone is not noticed: GetDef keeps giving the node it resolved before,
  // until Touch changes the stamp.
  EXPECT_EQ(light->GetDef(), a);
  light->Touch();
  EXPECT_EQ(light->GetDef(), b);

  // A run-time light copies the definition's own light and follows it.
  TSmartPtr<CDBGameLight> instance = KindCast<CDBGameLight>(b.FindOrCreateChild("glight", "instance").Get());
  ASSERT_TRUE(instance);
  instance->m_fRadius = 3.0f;
  TSmartPtr<CDBGameLight> made = world->m_spLights->CreateLight(b, false);
  EXPECT_EQ(made->m_fRadius, 3.0f);
  EXPECT_EQ(made->GetDef(), b);
  EXPECT_EQ(made->m_Owner.Get(), world->m_spLights.Get());
}

/// A definition of steps of fixed lengths, each coloured by its index.
class LightSequenceTest : public ::testing::Test {
 protected:
  TSmartPtr<CDBGameLight> Sequence(std::initializer_list<float> lengths) {
    const CDBNodePtr def = app.Path("game.lights.seq");
    float index = 0;
    for (float length : lengths) {
      const std::string name = "s" + std::to_string(int(index));
      // Steps are found by name and overwritten, never removed. A second call in the same test
      // reuses the nodes, so a shorter list would leave old steps at the end.
      CDBGameLight* step = KindCast<CDBGameLight>(def.FindOrCreateChild("glight", name.c_str()).Get());
      // The same number in both components gives the step a fixed length.
      step->m_vDuration = Vec2{length, length};
      step->m_Color = Color4{1, index, 0, 0};
      index += 1;
    }
    TSmartPtr<CDBGameLight> light(new CDBGameLight());
    light->m_bUseDef = true;
    light->SetDef(def);
    return light;
  }
  static float Shown(CDBGameLight& light, float clock) {
    light.Draw(clock, nullptr, nullptr, Vec2{1, 1}, Vec2{0, 0});
    return light.m_Color.r;
  }

  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
};

TEST_F(LightSequenceTest, StepsFollowEachOtherByTheirLengths) {
  TSmartPtr<CDBGameLight> light = Sequence({0.5f, 0.5f});
  std::vector<float> shown;
  for (int i = 0; i < 8; ++i) shown.push_back(Shown(*light, 0.25f));
  // A new light stands at step 0 with no time left, so the first 0.25 already moves it to step 1
  // with 0.25 to go. The second draw uses that up and shows step 0, and from there each step lasts
  // two draws.
  EXPECT_EQ(shown, (std::vector<float>{1, 0, 0, 1, 1, 0, 0, 1}));
  // Without time passing the light keeps what it shows.
  light->m_Color.r = 9;
  EXPECT_EQ(Shown(*light, 0.0f), 9.0f);
}

TEST_F(LightSequenceTest, ALongFrameWalksThroughShortStepsAndStopsOnAnEmptyOne) {
  TSmartPtr<CDBGameLight> light = Sequence({0.1f, 0.1f, 0.1f, 1.0f});
  EXPECT_EQ(Shown(*light, 0.35f), 3.0f);
  EXPECT_EQ(light->m_uStep, 3u);
  // The 0.35 is carried through the steps: -0.35, then -0.25 after adding step 1, -0.15 after step
  // 2, and 0.85 after step 3, where time is left again.
  EXPECT_NEAR(light->m_vDuration.x, 0.85f, 1e-5f);

  TSmartPtr<CDBGameLight> stopping = Sequence({0.1f, 0.1f, 0.0f, 1.0f});
  // Step 2 has no length, so the walk ends there although time is still owed; step 3 is not
  // reached.
  EXPECT_EQ(Shown(*stopping, 0.35f), 2.0f);
  EXPECT_EQ(stopping->m_uStep, 2u);
}

TEST_F(LightSequenceTest, ASingleStepIsAppliedOnEveryDraw) {
  TSmartPtr<CDBGameLight> light = Sequence({0.5f});
  light->m_Color.r = 9;
  // With one step the colour is written again even when no time passes, unlike in the longer
  // sequence above, which kept its 9.
  EXPECT_EQ(Shown(*light, 0.0f), 0.0f);
}

TEST_F(LightSequenceTest, TheGamesLightsAreSteadyOrFlicker) {
  app.Load(VOST_SOURCE_DIR "/data/db", "lights.hxx");
  TSmartPtr<CDBGameLight> steady(new CDBGameLight());
  steady->SetDatabase(app.GetDBManager());
  steady->m_bUseDef = true;
  // Red starts at 0, so the 1 expected below can only come from the definition.
  steady->m_Color = Color4{1, 0, 0, 0};
  EXPECT_EQ(Shown(*steady, 0.0f), 1.0f);  // "/game.lights.default" by default

  TSmartPtr<CDBGameLight> flicker(new CDBGameLight());
  flicker->m_bUseDef = true;
  flicker->SetDef(app.Root().ResolveString(String("/game.lights.flicker")));
  ASSERT_EQ(flicker->GetDef().GetChildCount(), 2u);
  flicker->Draw(1.0f, nullptr, nullptr, Vec2{1, 1}, Vec2{0, 0});
  EXPECT_GT(flicker->m_vDuration.y, 0.0f);
}

}  // namespace
}  // namespace vost::test
