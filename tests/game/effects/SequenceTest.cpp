// Effect sequences: stepping through the key frames with the time kept in
// updates, looping, children that are no key frames, the channel and pause
// gates, drawn durations and damage ticks; what entering a key frame does
// with emitters, sound, light, damage, the camera and noise.

#include "EffectTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/DBGameFXSequence.h"
#include "gameworld/GameLight.h"
#include "particles/ParticleEmitterInstance.h"
#include "sound/SoundManager.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

class SequenceTest : public ::testing::Test {
 protected:
  ~SequenceTest() override {
    m_Seq.Reset();
    m_World->DropObjects();
  }

  /// The definition "game.fx.<name>": `kinds` lists its children, "k" a
  /// key frame lasting the matching entry of `seconds`, "i" an "instance"
  /// effect.
  CDBNodePtr Def(const char* name, const std::string& kinds, std::vector<float> seconds, bool loop = false) {
    const std::string path = std::string("game.fx.") + name;
    CDBNodePtr def = m_App.Path(path.c_str());
    def->SetBool("loop", loop);
    u32 key = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
      const std::string child = "c" + std::to_string(i);
      if (kinds[i] == 'i') {
        def.FindOrCreateChild("gFX_seq", "instance");
        continue;
      }
      const float s = key < seconds.size() ? seconds[key] : 0.0f;
      ++key;
      m_App.Key(path.c_str(), child.c_str())->SetVec2("duration", Vec2{s, s});
    }
    return def;
  }
  CDBGameFX_Keyframe* KeyOf(const CDBNodePtr& def, u32 index) {
    return KindCast<CDBGameFX_Keyframe>(def.GetChild(index).Get());
  }
  /// A new sequence of the definition in the world.
  CDBGameFX_Sequence& Play(const CDBNodePtr& def, bool inWorld = true) {
    m_Seq = new CDBGameFX_Sequence();
    m_Seq->SetDefinition(def);
    if (inWorld) m_Seq->SetWorld(m_World.Get());
    return *m_Seq;
  }
  /// The key frame index after each update, "!" once done.
  std::string Run(const std::vector<float>& steps) {
    std::string out;
    for (float dt : steps) {
      m_Seq->Update(dt);
      if (!out.empty()) out += ' ';
      out += std::to_string(m_Seq->GetKeyFrame()) + (m_Seq->IsDone() ? "!" : "");
    }
    return out;
  }
  static std::vector<float> Steps(int count, float dt = 0.125f) { return std::vector<float>(count, dt); }

  CFxPlatform m_Platform;
  CFxApp m_App;
  TSmartPtr<CFxWorld> m_World{new CFxWorld(m_App.Services())};
  TSmartPtr<CDBGameFX_Sequence> m_Seq;
};

TEST_F(SequenceTest, KeyFramesFollowEachOtherByTheTimeOfTheUpdates) {
  const struct {
    const char* name;
    const char* kinds;
    std::vector<float> seconds;
    bool loop;
    std::vector<float> steps;
    const char* trace;
  } cases[] = {
      {"a", "kkk", {0.5f, 0.25f, 1.0f}, false, Steps(15), "0 0 0 1 1 2 2 2 2 2 2 2 2 3! 3!"},
      // Past the last key frame a loop enters child 0 within the update.
      {"b", "kkk", {0.5f, 0.25f, 1.0f}, true, Steps(15), "0 0 0 1 1 2 2 2 2 2 2 2 2 0 0"},
      // A long update enters one key frame; the excess steps on later.
      {"c", "kkk", {0.5f, 0.5f, 0.5f}, false, {0.125f, 2.0f, 0.001f, 0.001f}, "0 1 2 3!"},
      // Zero durations: one entry per update, and round in a loop.
      {"d", "kkk", {0, 0, 0}, false, Steps(4), "1 2 3! 3!"},
      {"e", "kkk", {0, 0, 0}, true, Steps(5), "1 2 0 1 2"},
      // An "instance" child first: nothing, then child 1 on (the time of
      // the failed step carries over); in a loop the last key frame plays
      // one more duration before child 1 comes again.
      {"f", "ikkk", {0.25f, 0.25f, 0.25f}, false, Steps(8), "0 1 2 2 3 3 4! 4!"},
      {"g", "ikk", {0.25f, 0.25f}, true, Steps(9), "0 1 2 2 0 0 1 1 2"},
      // Last: the run is children 0 to 2.
      {"h", "kkki", {0.25f, 0.25f, 0.25f}, false, Steps(7), "0 1 1 2 2 3! 3!"},
      // Without a definition the second update is done.
      {"none", "", {}, false, Steps(2), "0 1!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CDBNodePtr def = Def(c.name, c.kinds, c.seconds, c.loop);
    Play(def);
    if (std::string(c.name) == "none") m_Seq->SetString("def", "/game.fx.missing");
    EXPECT_EQ(Run(c.steps), c.trace);
  }
}

TEST_F(SequenceTest, GatesHoldThePlayWhereItStands) {
  const CDBNodePtr def = Def("gated", "kk", {0.25f, 0.25f});
  for (i32 channel : {0, 3, 256}) {
    SCOPED_TRACE(channel);
    Play(def).SetI32("channel", channel);
    EXPECT_EQ(Run(Steps(3)), "-1 -1 -1");
    // Outside a world the gate is open.
    m_Seq->SetWorld(nullptr);
    EXPECT_EQ(Run(Steps(1)), "0");
  }
  Play(def).SetI32("channel", 3);
  m_World->SetChannelValue(3, 1.0f);
  EXPECT_EQ(Run(Steps(1)), "0");
  m_World->SetChannelValue(3, 0.0f);
  EXPECT_EQ(Run(Steps(4)), "0 0 0 0");
  m_World->SetChannelValue(3, 0.5f);
  EXPECT_EQ(Run(Steps(2)), "1 1");

  // Gated, no damage ticks either; they go on once the channel opens.
  TSmartPtr<CFxVictim> target(m_World->Add(new CFxVictim(), 7, Vec3{4, 0, 2}));
  const CDBNodePtr ticking = Def("gated_ticks", "k", {1.0f});
  KeyOf(ticking, 0)->SetReal("damage", 1);
  KeyOf(ticking, 0)->SetReal("damage_tick", 0.25f);
  Play(ticking).SetI32("channel", 3);
  m_Seq->SetTarget(target.Get());
  m_World->SetChannelValue(3, 1.0f);
  m_Seq->Update(0.125f);
  m_World->SetChannelValue(3, 0.0f);
  for (int i = 0; i < 4; ++i) m_Seq->Update(0.125f);
  EXPECT_EQ(target->m_aHits.size(), 1u);
  m_World->SetChannelValue(3, 1.0f);
  m_Seq->Update(0.125f);
  EXPECT_EQ(target->m_aHits.size(), 2u);

  // Gated, a held sound still runs down its hold time (a sound manager
  // without a device gives the handle its source).
  CSoundManager sounds;
  m_App.SetSoundManager(&sounds);
  m_App.Path("game.fx.parts.drone")->SetBool("loop", true);
  const CDBNodePtr humming = Def("gated_hum", "k", {1.0f});
  KeyOf(humming, 0)->SetString("sound", "/game.fx.parts.drone");
  KeyOf(humming, 0)->SetReal("sound_duration", 0.5f);
  Play(humming).SetI32("channel", 3);
  m_World->SetChannelValue(3, 1.0f);
  m_Seq->Update(0.125f);
  ASSERT_NE(m_Seq->GetSound().GetSource(), nullptr);
  EXPECT_FLOAT_EQ(m_Seq->GetSound().GetTimeLeft(), 0.5f);
  m_World->SetChannelValue(3, 0.0f);
  m_Seq->Update(0.125f);
  m_Seq->Update(0.125f);
  EXPECT_FLOAT_EQ(m_Seq->GetSound().GetTimeLeft(), 0.25f);
  m_Seq.Reset();
  m_App.SetSoundManager(nullptr);

  // Paused: follows its target and plays nothing.
  Play(def).SetBool("pause", true);
  m_Seq->SetTarget(target.Get());
  EXPECT_EQ(Run(Steps(3)), "-1 -1 -1");
  EXPECT_EQ(m_Seq->GetPosition(), (Vec3{4, 0, 2}));
}

TEST_F(SequenceTest, DurationsAreDrawnBetweenTheirTwoValues) {
  m_Platform.m_Draws.Seed(11);
  const CDBNodePtr def = Def("drawn", "k", {});
  KeyOf(def, 0)->SetVec2("duration", Vec2{2, 1});
  Play(def);
  float low = 2;
  float high = 1;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(m_Seq->EnterKeyFrame(0, nullptr));
    low = std::min(low, m_Seq->GetKeyDuration());
    high = std::max(high, m_Seq->GetKeyDuration());
  }
  EXPECT_GE(low, 1.0f);
  EXPECT_LE(high, 2.0f);
  EXPECT_LT(low, high);
}

TEST_F(SequenceTest, DamageTicksWhileTheKeyFrameLasts) {
  TSmartPtr<CFxVictim> target(m_World->Add(new CFxVictim(), 7, Vec3{1, 2, 3}));
  const CDBNodePtr def = Def("ticks", "kk", {1.0f, 1.0f});
  CDBGameFX_Keyframe* first = KeyOf(def, 0);
  first->SetReal("damage", 4);
  first->SetReal("damage_tick", 0.25f);
  first->SetUI32("damage_type", 3);
  first->SetUI32("damage_context", 9);
  Play(def).SetTarget(target.Get());
  m_Seq->SetScaleFactors(1, 2, 1, 1);
  std::vector<int> at;
  for (int update = 1; update <= 12; ++update) {
    const size_t before = target->m_aHits.size();
    m_Seq->Update(0.125f);
    if (target->m_aHits.size() != before) at.push_back(update);
  }
  EXPECT_EQ(at, (std::vector<int>{1, 2, 4, 6}));
  const SFxHit& hit = target->m_aHits[0];
  EXPECT_EQ(hit.amount, 8.0f);
  EXPECT_EQ(hit.type, 3);
  EXPECT_EQ(hit.context, 9);
  EXPECT_EQ(hit.direction, (Vec3{0, 1, 0}));
  EXPECT_EQ(hit.position, (Vec3{1, 2, 3}));
  EXPECT_FALSE(hit.splash);
  EXPECT_EQ(hit.attacker, 0u);
}

TEST_F(SequenceTest, AfflictionsAloneAndTargetsDecideWhetherAHitIsSent) {
  TSmartPtr<CFxVictim> target(m_World->Add(new CFxVictim(), 7, Vec3{1, 0, 0}));
  const struct {
    float damage;
    u32 afflict;
    float afflictDuration;
    bool withTarget;
    size_t hits;
  } cases[] = {
      {0, 3, 2.0f, true, 1}, {0, 3, 0.0001f, true, 0}, {0, 0, 2.0f, true, 0}, {5, 0, 0, true, 1}, {5, 0, 0, false, 0}};
  const CDBNodePtr def = Def("afflict", "k", {1});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.damage << " " << c.afflict << " " << c.afflictDuration);
    target->m_aHits.clear();
    CDBGameFX_Keyframe* key = KeyOf(def, 0);
    key->SetReal("damage", c.damage);
    key->SetUI32("afflict", c.afflict);
    key->SetReal("afflict_dur", c.afflictDuration);
    Play(def).SetTarget(c.withTarget ? target.Get() : nullptr);
    m_Seq->Update(0.125f);
    ASSERT_EQ(target->m_aHits.size(), c.hits);
    if (c.hits && c.afflict) {
      EXPECT_EQ(target->m_aHits[0].affliction, 3);
      EXPECT_EQ(target->m_aHits[0].afflictionTime, 2.0f);
    }
  }
  // A dead character is no target.
  TSmartPtr<CGameCharacter> dead(m_World->Add(new CGameCharacter(), 8, Vec3{}));
  dead->SetPuppet(new CGamePuppet());
  dead->GetPuppet()->m_bDead = true;
  Play(def).SetTarget(dead.Get());
  m_Seq->Update(0.125f);
  EXPECT_EQ(m_Seq->GetDamageTimer(), -1.0f);
}

TEST_F(SequenceTest, ConsecutiveKeyFramesOfOneEmitterKeepItsInstance) {
  const CDBNodePtr spark = m_App.Path("game.fx.parts").FindOrCreateChild("emitter", "spark");
  spark->SetReal("duration", 1.0f);
  const CDBNodePtr smoke = m_App.Path("game.fx.parts").FindOrCreateChild("emitter", "smoke");
  const CDBNodePtr def = Def("emitters", "kkkk", {0, 0, 0, 0});
  const char* emits[] = {"/game.fx.parts.spark", "/game.fx.parts.spark", "/game.fx.parts.smoke", "/"};
  for (u32 i = 0; i < 4; ++i) {
    KeyOf(def, i)->SetString("emit", emits[i]);
    KeyOf(def, i)->SetReal("emit_Y", 0.5f);
  }
  Play(def).SetPosition(Vec3{1, 2, 3});
  ASSERT_TRUE(m_Seq->EnterKeyFrame(0, nullptr));
  const TSmartPtr<CParticleEmitterInstance> first(m_Seq->GetEmitter());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetDefinition(), spark.Get());
  EXPECT_EQ(first->m_Transform[3], (Vec3{1, 2.5f, 3}));
  ASSERT_TRUE(m_Seq->EnterKeyFrame(1, nullptr));
  EXPECT_EQ(m_Seq->GetEmitter(), first.Get());
  ASSERT_TRUE(m_Seq->EnterKeyFrame(2, nullptr));
  ASSERT_NE(m_Seq->GetEmitter(), nullptr);
  EXPECT_EQ(m_Seq->GetEmitter()->GetDefinition(), smoke.Get());
  EXPECT_EQ(first->m_uiRefCnt, 1u);  // let go by the sequence
  ASSERT_TRUE(m_Seq->EnterKeyFrame(3, nullptr));
  EXPECT_EQ(m_Seq->GetEmitter(), nullptr);
  EXPECT_FALSE(m_Seq->EnterKeyFrame(4, nullptr));
  EXPECT_EQ(m_Seq->GetKeyFrame(), 4);

  // A done sequence stops its emitters' countdowns; the updates before
  // re-armed them.
  const CDBNodePtr once = Def("once", "k", {0.25f});
  KeyOf(once, 0)->SetString("emit", "/game.fx.parts.spark");
  Play(once);
  m_Seq->Update(0.125f);
  ASSERT_NE(m_Seq->GetEmitter(), nullptr);
  m_Seq->GetEmitter()->m_fCountdown = 0;
  m_Seq->Update(0.1f);
  EXPECT_GT(m_Seq->GetEmitter()->m_fCountdown, 0.0f);
  m_Seq->Update(0.1f);
  EXPECT_TRUE(m_Seq->IsDone());
  EXPECT_EQ(m_Seq->GetEmitter()->m_fCountdown, 0.0f);
}

TEST_F(SequenceTest, AnEmitOfAnotherKindSpawnsItsObjectWhileTheEmitterRunsOn) {
  m_App.Load(VOST_SOURCE_DIR "/data/db", "particles.hxx");
  m_App.Load(VOST_SOURCE_DIR "/tests/game/effects/data", "fx_tests.hxx");
  TSmartPtr<CDBGameFX> fx = m_World->m_spEffects->Spawn(m_App.Path("fx_tests.spawner"));
  CDBGameFX_Sequence* seq = KindCast<CDBGameFX_Sequence>(fx.Get());
  ASSERT_NE(seq, nullptr);
  seq->SetWorld(m_World.Get());
  seq->SetPosition(Vec3{2, 0, 3});
  seq->SetDir(Vec3{0, 1, 0});
  seq->Update(0.125f);
  const TSmartPtr<CParticleEmitterInstance> sparks(seq->GetEmitter());
  ASSERT_TRUE(sparks);
  EXPECT_TRUE(m_World->m_aCalls.empty());
  seq->Update(0.125f);
  EXPECT_EQ(seq->GetKeyFrame(), 1);
  ASSERT_EQ(m_World->m_aCalls.size(), 1u);
  const SCreateCall& call = m_World->m_aCalls[0];
  EXPECT_EQ(call.m_Def, m_App.Path("fx_tests.dummy"));
  EXPECT_EQ(call.m_uId, CWorld::kNewId);
  EXPECT_EQ(call.m_Name, "");
  EXPECT_EQ(call.m_uFlags & CWorldLocator::kInstanceRuntime, 0u);
  // Straight up, a spawned object builds about (1, 0, 0).
  EXPECT_NEAR(call.m_Transform[0].z, 0.99830717f, 1e-6f);
  EXPECT_EQ(call.m_Transform[2], (Vec3{0, 1, 0}));
  EXPECT_EQ(call.m_Transform[3], (Vec3{2, 0.5f, 3}));
  // The slot's emitter runs on.
  EXPECT_EQ(seq->GetEmitter(), sparks.Get());
  EXPECT_NE(m_World->GetInactiveObjects().GetFirst(), nullptr);  // made, and left to the world
}

TEST_F(SequenceTest, SoundsFireOnceOrAreHeldAsTheirSampleLoops) {
  m_App.Path("game.fx.sounds.once");
  m_App.Path("game.fx.sounds.loop")->SetBool("loop", true);
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop);
    const CDBNodePtr def = Def(loop ? "heard_loop" : "heard", "kkk", {0, 0, 0}, loop);
    KeyOf(def, 0)->SetString("sound", "/game.fx.sounds.once");
    KeyOf(def, 0)->SetReal("sound_Y", 2);
    KeyOf(def, 1)->SetString("sound", "/game.fx.sounds.loop");
    KeyOf(def, 1)->SetReal("sound_duration", 3);
    Play(def).SetPosition(Vec3{1, 0, 1});
    m_Seq->Start();
    ASSERT_TRUE(m_Seq->EnterKeyFrame(0, nullptr));
    EXPECT_TRUE(m_Seq->GetSound().IsOneShot());
    EXPECT_EQ(m_Seq->GetSound().GetPosition(), (Vec3{1, 2, 1}));
    ASSERT_TRUE(m_Seq->EnterKeyFrame(1, nullptr));
    EXPECT_FALSE(m_Seq->GetSound().IsOneShot());
    EXPECT_EQ(m_Seq->GetSound().GetHoldTime(), 3.0f);
    EXPECT_EQ(m_Seq->GetSound().GetTimeLeft(), 3.0f);
    // No sound: a held loop runs on only in a looping sequence.
    ASSERT_TRUE(m_Seq->EnterKeyFrame(2, nullptr));
    EXPECT_EQ(m_Seq->GetSound().IsActive(), loop);
  }
}

TEST_F(SequenceTest, EndingLightPutsOutTheLightOfAnEarlierKeyFrame) {
  m_App.Path("game.fx.lamp");
  for (bool ending : {true, false}) {
    SCOPED_TRACE(ending);
    const CDBNodePtr def = Def(ending ? "lit_end" : "lit", "kk", {0.25f, 0.25f});
    def->SetBool("ending_light", ending);
    KeyOf(def, 0)->SetString("light", "/game.fx.lamp");
    Play(def).SetPosition(Vec3{3, 0, 3});
    m_Seq->Update(0.125f);
    ASSERT_NE(m_Seq->GetLight(), nullptr);
    EXPECT_EQ(m_Seq->GetLight()->GetPosition(), (Vec3{3, 0, 3}));
    m_Seq->Update(0.125f);
    EXPECT_EQ(m_Seq->GetKeyFrame(), 1);
    EXPECT_EQ(m_Seq->GetLight() != nullptr, !ending);
  }
  // A done sequence keeps its light.
  const CDBNodePtr def = Def("lit_done", "k", {0.25f});
  KeyOf(def, 0)->SetString("light", "/game.fx.lamp");
  Play(def);
  EXPECT_EQ(Run(Steps(3)), "0 1! 1!");
  EXPECT_NE(m_Seq->GetLight(), nullptr);
  // Outside a world no light is made.
  Play(def, false);
  m_Seq->Update(0.125f);
  EXPECT_EQ(m_Seq->GetLight(), nullptr);
}

TEST_F(SequenceTest, EntriesShakeTheCameraAndMakeNoise) {
  const CDBNodePtr def = Def("loud", "kk", {0.25f, 0.25f});
  KeyOf(def, 0)->SetReal("rumble", 0.8f);
  KeyOf(def, 0)->SetReal("noise_r", 10);
  KeyOf(def, 0)->SetUI32("noise_type", 2);
  Play(def).SetPosition(Vec3{});
  m_Seq->SetDir(Vec3{1, 0, 0});
  m_Seq->SetScaleFactors(1, 1, 1, 0.5f);
  m_Seq->Update(0.125f);
  EXPECT_FLOAT_EQ(m_World->m_spChaseCamera->m_fShakeStrength, 0.8f);
  CNoiseSource& noise = m_Seq->GetNoise();
  EXPECT_EQ(noise.m_fRadius, 5.0f);
  EXPECT_EQ(noise.m_uKind, 2u);
  EXPECT_EQ(noise.m_vDirection, (Vec3{1, 0, 0}));
  EXPECT_EQ(m_World->m_NoiseList.GetLast(), &noise);
  m_Seq->Update(0.125f);
  EXPECT_EQ(noise.m_fRadius, 0.0f);
}

TEST_F(SequenceTest, AnInstantLastKeyFramesNoiseIsHeardWhereTheEffectIs) {
  // The update that enters a sequence's only key frame of no duration also
  // ends the sequence, before the update's placement of the noise: placed
  // only there, the blast would be heard at the world's origin.
  const CDBNodePtr def = Def("bang", "k", {0});
  KeyOf(def, 0)->SetReal("noise_r", 10);
  Play(def).SetPosition(Vec3{4, 0, 6});
  m_Seq->Update(0.125f);
  EXPECT_TRUE(m_Seq->IsDone());
  EXPECT_EQ(m_World->m_NoiseList.GetLast(), &m_Seq->GetNoise());
  EXPECT_EQ(m_Seq->GetNoise().m_vPosition, (Vec3{4, 0, 6}));
}

}  // namespace
}  // namespace vost::test
