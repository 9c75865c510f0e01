// World events from "game_events" with the real sound and particle
// managers: sounds in parameter order, looping sounds and endless emitters
// only on the first firing, toggles, animation texts, scripts, action names
// in any letter case and event names that would leave "game_events".

#include "../scenegraph/AnimTestSupport.h"
#include "../scenegraph/SGTestSupport.h"
#include "../sound/SoundTestSupport.h"
#include "WorldFixtures.h"
#include "database/DBParser.h"
#include "foundation/Stream.h"
#include "particles/ParticleManager.h"
#include "scenegraph/SGAnimation.h"
#include "world/WorldEvent.h"

#include <map>

namespace vost::test {
namespace {

/// Remembers which sample every voice was made for, in order.
class CVoiceLog : public CRecordingAudioDevice {
 public:
  TSmartPtr<CSample> LoadSample(const String& name, const CSample& like) override {
    TSmartPtr<CSample> sample = CRecordingAudioDevice::LoadSample(name, like);
    m_Names[sample.Get()] = name.GetCStr();
    return sample;
  }
  CAudioVoiceBase* CreateVoice(CSample* sample) override {
    m_Played.push_back(m_Names[sample]);
    return CRecordingAudioDevice::CreateVoice(sample);
  }
  std::map<const CSample*, std::string> m_Names;
  std::vector<std::string> m_Played;
};

const char kEvents[] = R"(
sounds
{
	sample creak
	{
		string url = "file:creak.psn"
		real volume = 1.0
	}
	sample latch
	{
		string url = "file:latch.psn"
		real volume = 1.0
	}
	sample thud
	{
		string url = "file:thud.psn"
		real volume = 1.0
	}
	sample hum
	{
		string url = "file:hum.psn"
		bool loop = true
		real volume = 1.0
	}
}
particles
{
	emitter endless { }
	emitter timed { real duration = 2.5 }
}
state { int count = 0 }
game_events
{
	clicks
	{
		sound
		{
			"/sounds.creak"
			"/sounds.latch"
			"/sounds.thud"
		}
	}
	looping
	{
		SOUND_3D { "/sounds.hum" }
		Sound { "/sounds.creak" }
		sound_actor { "/sounds.thud" }
		noise { "/sounds.latch" }
	}
	flip { toggle { "lamp" } }
	clips
	{
		animation
		{
			"door.close"
			".close"
			"door"
			"lamp.close"
		}
	}
	stop { animation { "door." } }
	run
	{
		script
		{
			"set /state.count += 1"
			"set /state.count += 2"
		}
	}
	burst
	{
		particle
		{
			"/particles.endless"
			"/particles.timed"
			"/particles.none"
		}
	}
}
)";

/// A world over the events above with a lamp and a door of two clips.
class CEventWorld : public CTestWorld {
 public:
  explicit CEventWorld(CDBManager& db) : CTestWorld(db) {
    m_Def = db.GetRoot().ResolveChild("state");
    m_GameEvents = db.GetRoot().ResolveChild("game_events");
    m_spLamp = MakeSpatial("lamp", {1, 2, 3});
    m_spSceneRoot->AddChild(m_spLamp.Get());
    m_spDoor = new CSGAnimation();
    m_spDoor->SetNameFromCString("door");
    for (const char* name : {"open", "close"}) {
      CSGAnimClip* clip = new CSGAnimClip();
      clip->m_strName = name;
      clip->m_spData = FiveKeys();
      clip->m_wpOwner = m_spDoor.Get();
      m_spDoor->m_apClips.Append(clip);
    }
    m_spSceneRoot->AddChild(m_spDoor.Get());
  }
  using CWorld::OnAnimationEvent;

  /// Fires `name` as a clip would, for the `fired`-th time, from `source`.
  void Fire(const char* name, i32 fired = 0, CSGObject* source = nullptr) {
    SAnimEvent event;
    event.m_strName = name;
    event.m_iFireCount = fired;
    event.m_pSource = source;
    OnAnimationEvent(event, nullptr);
  }

  TSmartPtr<CSGSpatial> m_spLamp;
  TSmartPtr<CSGAnimation> m_spDoor;
};

struct WorldEventsTest : SWorldFixture {
  WorldEventsTest() {
    m_Platform.m_pDevice = &m_Voices;
    CWorld::RegisterFactories(&m_Db);
    std::string text = kEvents;
    CStream stream(text.data(), static_cast<u32>(text.size()), false);
    CDBParser parser(&m_Db);
    parser.ParseStream(&stream, 0, String("events"));
    m_Db.GetRoot().ResolveChild("sounds").LoadResources(nullptr, 0);
    m_App.SetSoundManager(m_pSounds);
    m_App.SetParticleManager(&m_Particles);
  }
  ~WorldEventsTest() override {
    m_App.SetSoundManager(nullptr);
    m_App.SetParticleManager(nullptr);
    delete m_pSounds;
  }

  CSoundPlatform m_Platform;
  CVoiceLog m_Voices;
  CEngineGameApp m_App;
  CSoundManager* m_pSounds = new CSoundManager();
  CParticleManager m_Particles;
  /// The kinds go in before the database is made.
  bool m_bKinds = (RegisterEngineDBKinds(), true);
  CDBManager m_Db;
};

TEST_F(WorldEventsTest, SoundsPlayInParameterOrder) {
  CEventWorld world(m_Db);
  world.Fire("clicks");
  world.Fire("CLICKS", 1);
  EXPECT_EQ(m_Voices.m_Played,
            (std::vector<std::string>{"creak.psn", "latch.psn", "thud.psn", "creak.psn", "latch.psn", "thud.psn"}));
}

TEST_F(WorldEventsTest, LoopingSoundsStartOnlyOnTheFirstFiringAndActorSoundsNeedASource) {
  CEventWorld world(m_Db);
  world.Fire("looping");
  // "sound_3d" in capitals and "Sound" are actions; "noise" is none, and
  // "sound_actor" plays nothing without a source.
  EXPECT_EQ(m_Voices.m_Played, (std::vector<std::string>{"hum.psn", "creak.psn"}));
  world.Fire("looping", 1, world.m_spLamp.Get());
  EXPECT_EQ(m_Voices.m_Played, (std::vector<std::string>{"hum.psn", "creak.psn", "creak.psn", "thud.psn"}));
}

TEST_F(WorldEventsTest, EndlessEmittersStartOnlyOnTheFirstFiring) {
  CEventWorld world(m_Db);
  world.Fire("burst", 0, world.m_spLamp.Get());
  EXPECT_EQ(m_Particles.GetEmitters().GetCount(), 2u);
  world.Fire("burst", 1);
  EXPECT_EQ(m_Particles.GetEmitters().GetCount(), 3u);
}

TEST_F(WorldEventsTest, ToggleTwiceLeavesTheObjectAsItWas) {
  CEventWorld world(m_Db);
  world.Fire("flip");
  EXPECT_TRUE(world.m_spLamp->IsHidden());
  world.Fire("flip", 1);
  EXPECT_FALSE(world.m_spLamp->IsHidden());
}

TEST_F(WorldEventsTest, AnimationTextsNameANodeAndAClip) {
  CEventWorld world(m_Db);
  SAnimEvent event;
  event.m_strName = "clips";
  TSmartPtr<CWorldEvent> built(new CWorldEvent());
  ASSERT_TRUE(world.BuildEvent(event, *built));
  // ".close", "door" and "lamp.close" (no animation node) make no action.
  ASSERT_EQ(built->m_aActions.GetCount(), 1u);
  EXPECT_EQ(built->m_aActions[0].m_uValue, 1u);

  world.m_spDoor->PlayClip(0);
  world.Fire("clips");
  EXPECT_EQ(world.m_spDoor->GetClip(0)->m_uState, ANIMCLIP_STOPPED);
  EXPECT_EQ(world.m_spDoor->GetClip(1)->m_uState, ANIMCLIP_PLAYING);
  // "node." stops every clip and plays none.
  world.Fire("stop");
  EXPECT_EQ(world.m_spDoor->GetClip(1)->m_uState, ANIMCLIP_STOPPED);
}

TEST_F(WorldEventsTest, ScriptsRunTheirLinesAndNamesStayInsideGameEvents) {
  CEventWorld world(m_Db);
  world.Fire("run");
  EXPECT_EQ(m_Db.GetRoot().ResolveChild("state")->GetInt("count", -1), 3);
  // Only the parent step leaves "game_events": dots inside a name are a name.
  ASSERT_TRUE(m_Db.GetRoot().ResolveChild("game_events").ResolveChild("run").Rename("a..b"));
  world.Fire("a..b");
  EXPECT_EQ(m_Db.GetRoot().ResolveChild("state")->GetInt("count", -1), 6);

  SAnimEvent event;
  TSmartPtr<CWorldEvent> built(new CWorldEvent());
  for (const char* name : {"..", "../game_events", "unknown", ""}) {
    event.m_strName = name;
    EXPECT_FALSE(world.BuildEvent(event, *built)) << name;
  }
  EXPECT_TRUE(built->m_aActions.IsEmpty());
}

}  // namespace
}  // namespace vost::test
