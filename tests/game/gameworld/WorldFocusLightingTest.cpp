// The frame's focus point and lighting: where the view meets the ground, the
// zone machine driven tick by tick, the keyframe, zone and flash blends, and
// what reaches the render environment.

#include "LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameworld/Lighting.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGSpatialBlock.h"

#include <cmath>
#include <utility>
#include <vector>

namespace vost::test {
namespace {

constexpr float kTick = 1.0f / 60.0f;

class WorldFocusLightingTest : public ::testing::Test {
 protected:
  ~WorldFocusLightingTest() override { world->m_LocalPlayer.Reset(); }

  /// A living local player standing at `at`.
  void Player(const Vec3& at) {
    player = new CGameCharacter();
    player->SetPuppet(new CGamePuppet());
    player->GetPuppet()->m_pScene = new CSGAnimation();
    player->SetSceneNode(player->GetPuppet()->m_pScene.Get());
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = at;
    player->SetTransform(transform);
    player->GetSceneNode()->UpdateTransform(nullptr, 0);
    world->m_LocalPlayer = player.Get();
  }
  /// The focus point for a camera at `eye` looking along `forward`.
  Vec3 Focus(const Vec3& eye, const Vec3& forward) {
    TSmartPtr<CSGCamera> camera(new CSGCamera());
    camera->LookAt(eye, eye + forward);
    camera->UpdateTransformRoot(nullptr, 0);
    world->m_Renderer.UpdateFocusPoint(camera.Get());
    return world->m_vFocusPoint;
  }
  /// One keyframe of `duration` per fog start, every zone the same record.
  void Keyframes(std::initializer_list<float> fogStarts, float duration = 10.0f) {
    world->m_WorldLighting.m_aKeyframes.Clear();
    for (const float fogStart : fogStarts) {
      STimeOfDayKeyframe keyframe;
      keyframe.m_fDuration = duration;
      for (SLightingRecord& zone : keyframe.m_aZones) {
        zone.m_fDuration = duration;
        zone.m_fFogStart = fogStart;
      }
      world->m_WorldLighting.m_aKeyframes.Append(keyframe);
    }
  }
  /// One keyframe whose zones are all `record`, settled outdoors.
  void Lighting(const SLightingRecord& record) {
    world->m_WorldLighting.m_aKeyframes.Clear();
    STimeOfDayKeyframe keyframe;
    for (SLightingRecord& zone : keyframe.m_aZones) zone = record;
    world->m_WorldLighting.m_aKeyframes.Append(keyframe);
    world->m_WorldLighting.m_iKeyframe = 0;
    world->m_WorldLighting.m_uPreviousZone = world->m_WorldLighting.m_uCurrentZone = kZoneOutdoors;
    world->m_WorldLighting.m_fZoneBlend = 1.0f;
    world->m_WorldLighting.UpdateLighting();
  }
  void Settle(u32 zone) {
    world->m_WorldLighting.m_uPreviousZone = world->m_WorldLighting.m_uCurrentZone = zone;
    world->m_WorldLighting.m_fZoneBlend = 1.0f;
  }
  /// Ticks the world `ticks` times, evaluating the lighting after each, and
  /// notes every (previous, current) zone pair that appears with its tick.
  std::vector<std::pair<int, std::pair<u32, u32>>> Walk(int ticks) {
    std::vector<std::pair<int, std::pair<u32, u32>>> changes;
    std::pair<u32, u32> last{world->m_WorldLighting.m_uPreviousZone, world->m_WorldLighting.m_uCurrentZone};
    for (int tick = 1; tick <= ticks; ++tick) {
      world->Update(kTick);
      world->m_WorldLighting.UpdateLighting();
      const std::pair<u32, u32> now{world->m_WorldLighting.m_uPreviousZone, world->m_WorldLighting.m_uCurrentZone};
      if (now != last) changes.push_back({tick, now});
      last = now;
    }
    return changes;
  }

  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  TSmartPtr<CLevelTestWorld> world{new CLevelTestWorld(app.Services())};
  TSmartPtr<CGameCharacter> player;
};

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// --- Focus point --------------------------------------------------------------

TEST_F(WorldFocusLightingTest, TheFocusPointIsWhereTheViewMeetsTheGround) {
  Player(Vec3{3, 0.5f, 4});
  const Vec3 eye{0, 10, -10};
  const struct {
    const char* what;
    Vec3 forward;
    Vec3 expected;
  } kCases[] = {
      {"looking down onto the ground", {0, -0.7071f, 0.7071f}, {0, 0, 0}},
      {"looking up keeps the player's point", {0, 0.7071f, 0.7071f}, {3, 0, 4}},
      {"almost level gives the eye", {1, -0.00005f, 0}, eye},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ExpectNear(Focus(eye, c.forward), c.expected);
  }
}

TEST_F(WorldFocusLightingTest, FollowingTheCameraTheFocusLiesHalfTheRangeAhead) {
  Player(Vec3{3, 0, 4});
  world->m_WorldLighting.m_bFocusOnCamera = true;
  world->m_WorldLighting.m_Lighting.m_fFocusRange = 20.0f;
  const Vec3 forward{0, -0.7071f, 0.7071f};
  ExpectNear(Focus(Vec3{0, 10, -10}, forward), Vec3{0, 10, -10} + Normalise(forward) * 10.0f);
}

TEST_F(WorldFocusLightingTest, WithoutAPlayerTheFallbackIsTheOrigin) {
  ExpectNear(Focus(Vec3{7, 10, -10}, Vec3{0, 0.7071f, 0.7071f}), Vec3{0, 0, 0});
  Player(Vec3{3, 0, 4});
  world->m_Renderer.UpdateFocusPoint(nullptr);
  ExpectNear(world->m_vFocusPoint, Vec3{3, 0, 4});
}

// --- Zones ---------------------------------------------------------------------

class WorldZoneTest : public WorldFocusLightingTest {
 protected:
  WorldZoneTest() {
    world->m_WorldLighting.SetTimeOfDay(CDBNodePtr(), true);
    world->m_Grid.GetCell(CWorldGrid::MakeKey(5, 5))->m_uFlags = CWorldGrid::kCellIndoors;
  }
  void Indoors() { world->m_vFocusPoint = Vec3{5.5f, 0, 5.5f}; }
  void Outdoors() { world->m_vFocusPoint = Vec3{-5.5f, 0, 5.5f}; }
};

using Changes = std::vector<std::pair<int, std::pair<u32, u32>>>;

/// The zone pairs in order, the first at tick `first` and each later one a
/// second after the one before; each may come one tick late, where the sum
/// of the float ticks lands just short of 1.
void ExpectChanges(const Changes& actual, int first, const std::vector<std::pair<u32, u32>>& pairs) {
  ASSERT_EQ(actual.size(), pairs.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].second, pairs[i]);
    const int after = i == 0 ? actual[i].first - first : actual[i].first - actual[i - 1].first - 60;
    EXPECT_GE(after, 0);
    EXPECT_LE(after, 1);
  }
}

TEST_F(WorldZoneTest, WalkingIndoorsDarkensForASecondThenIsIndoors) {
  Settle(kZoneOutdoors);
  Indoors();
  ExpectChanges(Walk(200), 1,
                {{kZoneOutdoors, kZoneDarken}, {kZoneDarken, kZoneIndoors}, {kZoneIndoors, kZoneIndoors}});
}

TEST_F(WorldZoneTest, WalkingOutdoorsBloomsForASecondThenIsOutdoors) {
  Settle(kZoneIndoors);
  Outdoors();
  ExpectChanges(Walk(200), 1,
                {{kZoneIndoors, kZoneBloom}, {kZoneBloom, kZoneOutdoors}, {kZoneOutdoors, kZoneOutdoors}});
}

TEST_F(WorldZoneTest, TheAlarmZonesLeadIntoThePassages) {
  const struct {
    u32 from;
    bool indoors;
    u32 to;
  } kCases[] = {
      {kZoneOutdoorsAlarm, true, kZoneDarken}, {kZoneIndoorsAlarm, true, kZoneIndoors},
      {kZoneIndoorsAlarm, false, kZoneBloom},  {kZoneOutdoorsAlarm, false, kZoneOutdoors},
      {kZoneDarken, false, kZoneOutdoors},     {kZoneBloom, true, kZoneIndoors},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.from);
    Settle(c.from);
    c.indoors ? Indoors() : Outdoors();
    world->m_WorldLighting.UpdateLighting();
    EXPECT_EQ(world->m_WorldLighting.m_uCurrentZone, c.to);
    EXPECT_EQ(world->m_WorldLighting.m_uPreviousZone, c.from);
    EXPECT_EQ(world->m_WorldLighting.m_fZoneBlend, 0.0f);
  }
}

TEST_F(WorldZoneTest, AChangeWaitsForTheRunningBlend) {
  Settle(kZoneOutdoors);
  Indoors();
  ExpectChanges(Walk(30), 1, {{kZoneOutdoors, kZoneDarken}});
  // Back outside halfway through the darkening: it finishes first.
  Outdoors();
  const Changes back = Walk(100);
  ExpectChanges(back, 31, {{kZoneDarken, kZoneOutdoors}, {kZoneOutdoors, kZoneOutdoors}});
}

// --- Blending ---------------------------------------------------------------------

TEST_F(WorldZoneTest, TheKeyframesBlendByTheClock) {
  const struct {
    const char* what;
    i32 index;
    bool loop;
    float duration;
    float fogStart;
  } kCases[] = {
      {"halfway from the first to the second", 0, true, 10, 5},
      {"the last blends back into the first when looping", 1, true, 10, 5},
      {"and holds without looping", 1, false, 10, 10},
      {"before the first it holds the first", -1, true, 10, 0},
      {"a duration of 0 holds the keyframe", 0, true, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Keyframes({0, 10}, c.duration);
    world->m_WorldLighting.m_iKeyframe = c.index;
    world->m_WorldLighting.m_bLoopTimeOfDay = c.loop;
    world->m_WorldLighting.m_fTimeOfDayClock = 5.0f;
    Settle(kZoneOutdoors);
    Outdoors();
    world->m_WorldLighting.UpdateLighting();
    EXPECT_FLOAT_EQ(world->m_WorldLighting.m_Lighting.m_fFogStart, c.fogStart);
    EXPECT_EQ(world->m_WorldLighting.m_Lighting.m_fDuration, c.duration);
  }
}

TEST_F(WorldZoneTest, WithoutAKeyframeAtTheIndexNothingIsEvaluated) {
  Keyframes({4});
  world->m_WorldLighting.m_iKeyframe = 1;
  world->m_WorldLighting.m_Lighting.m_fFogStart = 7.0f;
  world->m_WorldLighting.UpdateLighting();
  EXPECT_EQ(world->m_WorldLighting.m_Lighting.m_fFogStart, 7.0f);
}

TEST_F(WorldZoneTest, TheZonesBlendByTheZoneBlend) {
  Keyframes({0});
  world->m_WorldLighting.m_aKeyframes[0].m_aZones[kZoneIndoors].m_fFogStart = 10.0f;
  world->m_WorldLighting.m_aKeyframes[0].m_aZones[kZoneIndoors].m_Fog = Color4{1, 1, 1, 1};
  world->m_WorldLighting.m_uPreviousZone = kZoneOutdoors;
  world->m_WorldLighting.m_uCurrentZone = kZoneIndoors;
  world->m_WorldLighting.m_fZoneBlend = 0.5f;
  Indoors();
  world->m_WorldLighting.UpdateLighting();
  EXPECT_EQ(world->m_WorldLighting.m_uCurrentZone, u32(kZoneIndoors));
  EXPECT_FLOAT_EQ(world->m_WorldLighting.m_Lighting.m_fFogStart, 5.0f);
  EXPECT_EQ(world->m_WorldLighting.m_Lighting.m_Fog, (Color4{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(WorldZoneTest, AFlashReplacesTheWholeLighting) {
  SLightingRecord flash;
  flash.m_fDuration = 3.0f;
  flash.m_fFogStart = 42.0f;
  flash.m_Light = Color4{1, 0.9f, 0.9f, 1};
  world->m_WorldLighting.m_aLightning.Append(SLightingRecord{});
  world->m_WorldLighting.m_aLightning.Append(flash);
  const struct {
    const char* what;
    float intensity;
    u32 record;
    bool replaced;
  } kCases[] = {
      {"while it shines", 0.25f, 1, true},
      {"not once it is dark", 0.0f, 1, false},
      {"nor from a record that does not exist", 1.0f, 2, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Keyframes({4});
    world->m_WorldLighting.m_fFlashIntensity = c.intensity;
    world->m_WorldLighting.m_uFlashRecord = c.record;
    world->m_WorldLighting.UpdateLighting();
    EXPECT_EQ(world->m_WorldLighting.m_Lighting.m_fFogStart, c.replaced ? 42.0f : 4.0f);
    EXPECT_EQ(world->m_WorldLighting.m_Lighting.m_fDuration, c.replaced ? 3.0f : 10.0f);
    EXPECT_EQ(world->m_WorldLighting.m_Lighting.m_Light == flash.m_Light, c.replaced);
  }
}

// --- Output -------------------------------------------------------------------------

TEST_F(WorldFocusLightingTest, TheLightDirectionFollowsAltitudeAndAzimuth) {
  const double toRadians = 3.1415 / 180.0;
  for (const float altitude : {-30.0f, 0.0f, 10.0f, 45.0f, 89.5f}) {
    for (const float azimuth : {0.0f, 35.0f, 90.0f, 200.0f, 359.0f}) {
      SCOPED_TRACE(testing::Message() << "a " << altitude << " n " << azimuth);
      SLightingRecord record;
      record.m_fAltitude = altitude;
      record.m_fAzimuth = azimuth;
      Lighting(record);
      const double a = altitude * toRadians;
      const double n = (azimuth - 90.0) * toRadians;
      const Vec3& direction = world->m_spRenderEnv->m_vLightDirection;
      EXPECT_NEAR(direction.x, std::cos(a) * std::cos(n), 1e-6);
      EXPECT_NEAR(direction.y, std::sin(a), 1e-6);
      EXPECT_NEAR(direction.z, std::cos(a) * std::sin(n), 1e-6);
    }
  }
}

TEST_F(WorldFocusLightingTest, TheFogScaleIsTheInverseSpanButNeverAboveTen) {
  const struct {
    float start;
    float end;
    float scale;
  } kCases[] = {{20, 19.95f, 10}, {20, 25, 10}, {30, 10, 0.05f}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.end);
    const CDBNodePtr node = app.Path("fog");
    node->SetReal("fs", c.start);
    node->SetReal("fe", c.end);
    SLightingRecord record;
    ReadLightingRecord(record, node);
    record.m_Fog = Color4{1, 0.2f, 0.3f, 0.4f};
    Lighting(record);
    const CWorldRenderEnv& env = *world->m_spRenderEnv;
    EXPECT_FLOAT_EQ(env.m_fFogScale, c.scale);
    EXPECT_EQ(env.m_fFogStart, c.start);
    EXPECT_EQ(env.m_FogColour, record.m_Fog);
  }
}

TEST_F(WorldFocusLightingTest, AZeroLightDirectionBecomesHalfwayBetweenUpAndForward) {
  CWorldRenderEnv& env = *world->m_spRenderEnv;
  env.m_vLightDirection = Vec3{0, 0, 0};
  env.EnsureLightDirection();
  ExpectNear(env.m_vLightDirection, Vec3{0, 0.70693f, 0.70693f}, 1e-5f);
  env.m_vLightDirection = Vec3{0, 0.04f, 0};
  env.EnsureLightDirection();
  ExpectNear(env.m_vLightDirection, Vec3{0, 0.04f, 0}, 0);
}

}  // namespace
}  // namespace vost::test
