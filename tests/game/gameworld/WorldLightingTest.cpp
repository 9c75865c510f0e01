// The world's lighting (CWorldLighting) set up and advanced: lighting records
// with their defaults and fog span, the time of day in both layouts and
// without a node, lightning, and the thunders that follow the flashes.

#include "LevelTestSupport.h"
#include "audio/AudioCodecPSN.h"
#include "files/DBSample.h"
#include "foundation/ChunkReader.h"
#include "foundation/Stream.h"
#include "gameworld/Lighting.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Members are built in this order and destroyed in reverse: the app takes the platform's address,
// so the platform comes first, and the world goes before both. Each test gets its own fixture, so
// no keyframe, clock or countdown carries over from one test to the next.
class WorldLightingTest : public ::testing::Test {
 protected:
  // Gets the node at `path` and writes the given keys as reals. The result can go straight to
  // ReadLightingRecord, or be dropped when the test hands over the parent node instead.
  CDBNodePtr Record(const char* path, std::initializer_list<std::pair<const char*, float>> reals) {
    const CDBNodePtr node = app.Path(path);
    for (const auto& [key, value] : reals) node->SetReal(key, value);
    return node;
  }

  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  TSmartPtr<CGameWorld> world{new CGameWorld()};
};

TEST_F(WorldLightingTest, ARecordReadsItsKeysAndDefaultsAndKeepsOnlyThePositiveFogSpan) {
  SLightingRecord record;
  // The node has no keys, so what the checks below see are the reader's own defaults.
  ReadLightingRecord(record, app.Path("empty"));
  EXPECT_EQ(record.m_fDuration, 10.0f);
  EXPECT_EQ(record.m_fFocusRange, 20.0f);
  EXPECT_EQ(record.m_fAzimuth, 10.0f);
  EXPECT_EQ(record.m_fAltitude, 10.0f);
  EXPECT_EQ(record.m_Light, (Color4{1.0f, 1.0f, 0.75f, 1.0f}));
  EXPECT_EQ(record.m_Shadow, (Color4{1.0f, 0.0f, 0.0f, 0.5f}));
  EXPECT_EQ(record.m_Fog, (Color4{0, 0, 0, 0}));
  EXPECT_EQ(record.m_fFogStart, 0.0f);
  EXPECT_EQ(record.m_fFogSpan, 0.0f);

  // The span is start minus end: 30 - 10 = 20. With the two swapped it would be 10 - 30 = -20,
  // which is stored as 0. The same record is read again, so that 0 also shows that the earlier 20
  // does not linger.
  ReadLightingRecord(record, Record("far", {{"fs", 30}, {"fe", 10}}));
  EXPECT_EQ(record.m_fFogStart, 30.0f);
  EXPECT_EQ(record.m_fFogSpan, 20.0f);
  ReadLightingRecord(record, Record("near", {{"fs", 10}, {"fe", 30}}));
  EXPECT_EQ(record.m_fFogSpan, 0.0f);
}

TEST_F(WorldLightingTest, WithoutANodeOneDefaultKeyframeOfTenSeconds) {
  world->m_WorldLighting.SetTimeOfDay(CDBNodePtr(), true);
  ASSERT_EQ(world->m_WorldLighting.m_aKeyframes.GetCount(), 1u);
  const STimeOfDayKeyframe& keyframe = world->m_WorldLighting.m_aKeyframes[0];
  EXPECT_EQ(keyframe.m_fDuration, 10.0f);
  // The default keyframe is not simply an empty record read from the database: that one has
  // azimuth 10 and altitude 10, these zones have 35 and 45.
  for (const SLightingRecord& zone : keyframe.m_aZones) {
    EXPECT_EQ(zone.m_fDuration, 10.0f);
    EXPECT_EQ(zone.m_fFocusRange, 20.0f);
    EXPECT_EQ(zone.m_fAzimuth, 35.0f);
    EXPECT_EQ(zone.m_fAltitude, 45.0f);
    EXPECT_EQ(zone.m_fFogSpan, 0.0f);
  }
  // The restart puts the clock on keyframe 0 and the zones on a change from indoors to outdoors.
  EXPECT_EQ(world->m_WorldLighting.m_iKeyframe, 0);
  EXPECT_EQ(world->m_WorldLighting.m_uPreviousZone, u32(kZoneIndoors));
  EXPECT_EQ(world->m_WorldLighting.m_uCurrentZone, u32(kZoneOutdoors));
}

TEST_F(WorldLightingTest, TheOldLayoutMakesAKeyframeOfEachChild) {
  const CDBNodePtr node = app.Path("tod");
  node->SetBool("loop", false);
  node->SetReal("shadow_min", -3.0f);
  // Without "new_format" each child is a single record, which is copied to all zones of its
  // keyframe. "d" becomes the duration and "r" the focus range.
  Record("tod.a", {{"d", 5}, {"r", 7}});
  Record("tod.b", {{"d", 20}});
  // Values that a restart would not leave behind, so the checks at the end can tell what is kept
  // (the zone) from what is reset (the clock).
  world->m_WorldLighting.m_uCurrentZone = kZoneDarken;
  world->m_WorldLighting.m_fTimeOfDayClock = 4.0f;
  world->m_WorldLighting.SetTimeOfDay(node, false);

  ASSERT_EQ(world->m_WorldLighting.m_aKeyframes.GetCount(), 2u);
  EXPECT_EQ(world->m_WorldLighting.m_aKeyframes[0].m_fDuration, 5.0f);
  EXPECT_EQ(world->m_WorldLighting.m_aKeyframes[1].m_fDuration, 20.0f);
  for (const SLightingRecord& zone : world->m_WorldLighting.m_aKeyframes[0].m_aZones)
    EXPECT_EQ(zone.m_fFocusRange, 7.0f);
  EXPECT_FALSE(world->m_WorldLighting.m_bLoopTimeOfDay);
  EXPECT_EQ(world->m_WorldLighting.m_fShadowMin, -3.0f);
  // No key names the upper shadow bound, so 28 is the value it has when only "shadow_min" is
  // given.
  EXPECT_EQ(world->m_WorldLighting.m_fShadowMax, 28.0f);
  // Without a restart: before keyframe 0, the zones kept.
  EXPECT_EQ(world->m_WorldLighting.m_iKeyframe, -1);
  EXPECT_EQ(world->m_WorldLighting.m_fTimeOfDayClock, 0.0f);
  EXPECT_EQ(world->m_WorldLighting.m_uCurrentZone, u32(kZoneDarken));
}

TEST_F(WorldLightingTest, TheNewLayoutReadsAZoneRecordEachWithTheKeyframesDuration) {
  const CDBNodePtr node = app.Path("tod");
  node->SetBool("new_format", true);
  // In this layout the duration belongs to the keyframe, and it wins over a zone's own "d": the
  // indoors record says 3, yet its zone ends up with 8.
  app.Path("tod.anim.k0")->SetReal("duration", 8.0f);
  Record("tod.anim.k0.indoors", {{"d", 3}, {"r", 7}});
  app.Path("tod.anim.k1");
  world->m_WorldLighting.SetTimeOfDay(node, true);

  ASSERT_EQ(world->m_WorldLighting.m_aKeyframes.GetCount(), 2u);
  const STimeOfDayKeyframe& keyframe = world->m_WorldLighting.m_aKeyframes[0];
  EXPECT_EQ(keyframe.m_fDuration, 8.0f);
  // Only indoors has a record. The other zones fall back to the default range of 20 but still take
  // the keyframe's 8 seconds.
  for (u32 zone = 0; zone < kZoneCount; ++zone) {
    EXPECT_EQ(keyframe.m_aZones[zone].m_fDuration, 8.0f) << zone;
    EXPECT_EQ(keyframe.m_aZones[zone].m_fFocusRange, zone == kZoneIndoors ? 7.0f : 20.0f) << zone;
  }
  // Keyframe k1 has neither a duration nor zone records, and still counts as a keyframe with the
  // default 10 seconds.
  EXPECT_EQ(world->m_WorldLighting.m_aKeyframes[1].m_fDuration, 10.0f);
}

TEST_F(WorldLightingTest, LightningDrawsAFlashAndACountdownOnlyWhenStarted) {
  const CDBNodePtr node = app.Path("lightning");
  node->SetReal("sound_delay", 2.0f);
  for (const char* name : {"a", "b", "c"}) Record((std::string("lightning.") + name).c_str(), {{"r", 1}});
  // Several seeds, so that the ranges are not met by one lucky draw. Both are half open: the
  // record index is 0 to 2, the countdown at least 5 and below 15. The count of 3 after every call
  // shows that the records are replaced, not added to.
  for (u32 seed = 1; seed <= 5; ++seed) {
    platform.GetRandom()->Seed(seed);
    world->m_WorldLighting.SetLightning(node, true);
    ASSERT_EQ(world->m_WorldLighting.m_aLightning.GetCount(), 3u);
    EXPECT_LT(world->m_WorldLighting.m_uFlashRecord, 3u);
    EXPECT_GE(world->m_WorldLighting.m_fLightningCountdown, 5.0f);
    EXPECT_LT(world->m_WorldLighting.m_fLightningCountdown, 15.0f);
  }
  EXPECT_EQ(world->m_WorldLighting.m_fThunderDelay, 2.0f);
  EXPECT_EQ(world->m_WorldLighting.m_fThunderNoise, 1.0f);
  EXPECT_TRUE(world->m_WorldLighting.m_ThunderSound.GetSound().IsNull());  // no "sound": silent

  // 3 lies outside the drawn range of 5 to 15, so a countdown drawn again by mistake could not
  // match it.
  world->m_WorldLighting.m_fLightningCountdown = 3.0f;
  world->m_WorldLighting.SetLightning(node, false);
  EXPECT_EQ(world->m_WorldLighting.m_fLightningCountdown, 3.0f);
  // A null node switches lightning off even when a start is asked for: the records go and the
  // countdown is 0.
  world->m_WorldLighting.SetLightning(CDBNodePtr(), true);
  EXPECT_EQ(world->m_WorldLighting.m_fLightningCountdown, 0.0f);
  EXPECT_TRUE(world->m_WorldLighting.m_aLightning.IsEmpty());
}

TEST_F(WorldLightingTest, EachThunderWaitsForItsDelayAndRaisesTheWorldsNoiseOnce) {
  CWorldLighting& lighting = world->m_WorldLighting;
  lighting.m_fThunderNoise = 0.5f;
  lighting.m_aThunderDelays.Append(0.25f);
  lighting.m_aThunderDelays.Append(1.0f);
  // The delays 0.25 and 1.0 run side by side. After 0.2 they stand at 0.05 and 0.8; after another
  // 0.2 the first has run out and adds its 0.5 of noise. The second has 0.6 left, then 0.1, and
  // runs out in the fourth step, which makes the noise 1.0. The last, long step finds nothing
  // waiting and adds nothing.
  const struct {
    float dt;
    u32 pending;
    float noise;
  } kSteps[] = {{0.2f, 2, 0.0f}, {0.2f, 1, 0.5f}, {0.5f, 1, 0.5f}, {0.2f, 0, 1.0f}, {5.0f, 0, 1.0f}};
  for (const auto& step : kSteps) {
    lighting.Advance(step.dt);
    EXPECT_EQ(lighting.m_aThunderDelays.GetCount(), step.pending);
    EXPECT_FLOAT_EQ(world->m_fAmbientNoise, step.noise);
  }
  // No lightning was set up: no flash came of the time that passed.
  EXPECT_EQ(lighting.m_fFlashTime, 0.0f);
}

TEST_F(WorldLightingTest, TheGamesTimeOfDayAndLightningRead) {
  app.Load(VOST_SOURCE_DIR "/data/db", "timeofday.hxx");
  world->m_WorldLighting.SetTimeOfDay(app.Root().ResolveString(String("/game.timeofday")), true);
  ASSERT_EQ(world->m_WorldLighting.m_aKeyframes.GetCount(), 2u);
  for (const STimeOfDayKeyframe& keyframe : world->m_WorldLighting.m_aKeyframes) {
    EXPECT_EQ(keyframe.m_fDuration, 30.0f);
    // The game's data must give the zones the same duration as their keyframe, whichever layout it
    // uses.
    for (const SLightingRecord& zone : keyframe.m_aZones) EXPECT_EQ(zone.m_fDuration, 30.0f);
  }
  EXPECT_TRUE(world->m_WorldLighting.m_bLoopTimeOfDay);
  world->m_WorldLighting.SetLightning(app.Root().ResolveString(String("/game.lightning")), true);
  EXPECT_EQ(world->m_WorldLighting.m_aLightning.GetCount(), 3u);
  EXPECT_EQ(world->m_WorldLighting.m_fLightningMin, 5.0f);
  EXPECT_EQ(world->m_WorldLighting.m_fLightningMax, 15.0f);
}

TEST_F(WorldLightingTest, TheGamesThunderIsASoundFileOfTheData) {
  app.Load(VOST_SOURCE_DIR "/data/db", "timeofday.hxx");
  const CDBNodePtr lightning = app.Root().ResolveString(String("/game.lightning"));
  // Follows the "sound" link from the lightning node, with a null node as the fallback. The kind
  // check below therefore has to come before the sample is used.
  const CDBNodePtr sample = CDBNode::GetLinkByURL(lightning, CDBURL("sound"), CDBNodePtr());
  ASSERT_NE(KindCast<CDBSample>(sample.Get()), nullptr);
  EXPECT_GT(sample->GetReal("volume", 0.0f), 0.0f);
  const String& url = sample->GetString("url", String::GetEmpty());
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // URL begins with "file:".
  ASSERT_EQ(std::string(url.GetCStr()).rfind("file:", 0), 0u) << url.GetCStr();

  // Adding 5 skips the "file:" prefix and leaves the path inside the archive folder.
  std::ifstream file(std::string(VOST_SOURCE_DIR "/data/archives/data/") + (url.GetCStr() + 5), std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function named `bytes`.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
  CChunkReader reader;
  reader.Begin(&stream, true);
  SSoundFileInfo info;
  ASSERT_TRUE(CAudioCodecPSN::ReadHeader(info, reader, 0)) << url.GetCStr();
  // A one-shot mono rumble of a few seconds.
  EXPECT_EQ(info.m_uChannels, 1u);
  EXPECT_EQ(info.m_uLoopFlag, 0u);
  // More samples than twice the rate means longer than two seconds: at 44100 samples a second,
  // more than 88200.
  EXPECT_GT(info.m_uSampleCount, 2u * info.m_uRate);
}

}  // namespace
}  // namespace vost::test
