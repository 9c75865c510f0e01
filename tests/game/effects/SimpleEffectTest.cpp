// Simple effects: the parts they build from their own texts or from a
// key-frame definition, the channel gate, the damage tick once a second of
// active time, and the light made once the world is known, listed every
// render and gone with the effect.

#include "EffectTestSupport.h"
#include "effects/DBGameFXSimple.h"
#include "gameworld/GameLight.h"
#include "particles/ParticleEmitterInstance.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"

namespace vost::test {
namespace {

class SimpleEffectTest : public ::testing::Test {
 protected:
  SimpleEffectTest() {
    for (const char* name : {"spark", "smoke", "ember"}) m_App.Path("game.fx.parts").FindOrCreateChild("emitter", name);
    m_App.Path("game.fx.parts.hum");
    m_App.Path("game.fx.parts.buzz");
    m_App.Path("game.fx.parts.lamp");
  }
  ~SimpleEffectTest() override {
    m_Fx.Reset();
    m_World->DropObjects();
  }
  CDBGameFX_Simple& Make(bool inWorld = true) {
    m_Fx = new CDBGameFX_Simple();
    m_Fx->SetPosition(Vec3{1, 2, 3});
    // One in a world finds its parts through the world; one outside, like
    // a copy of a definition's instance, in the database it came from.
    if (inWorld) {
      m_Fx->SetWorld(m_World.Get());
    } else {
      m_Fx->SetDatabase(&m_App.m_Database);
    }
    return *m_Fx;
  }
  const CDBParticleEmitter* Emitter(const char* name) {
    return KindCast<CDBParticleEmitter>(m_App.Path("game.fx.parts").ResolveChild(name).Get());
  }
  static const CDBParticleEmitter* DefOf(const CParticleEmitterInstance* emitter) {
    return emitter ? emitter->GetDefinition() : nullptr;
  }

  CFxPlatform m_Platform;
  CFxApp m_App;
  TSmartPtr<CFxWorld> m_World{new CFxWorld(m_App.Services())};
  TSmartPtr<CDBGameFX_Simple> m_Fx;
};

TEST_F(SimpleEffectTest, PartsComeFromItsOwnTextsOrFromAKeyFrame) {
  // "" and "/" name nothing.
  for (const char* none : {"", "/"}) {
    Make().SetString("emit", none);
    m_Fx->SetString("emit2", "/game.fx.parts.spark");
    m_Fx->SetReal("emit2_Y", 0.5f);
    m_Fx->Update(0.1f);
    EXPECT_EQ(m_Fx->GetEmitter(), nullptr) << none;
    EXPECT_EQ(DefOf(m_Fx->GetEmitter2()), Emitter("spark"));
    EXPECT_EQ(m_Fx->GetEmitter2()->m_Transform[3], (Vec3{1, 2.5f, 3}));
  }

  // With "predef" the key frame's parts and heights win; what it leaves
  // empty comes from the effect's own text.
  CDBGameFX_Keyframe* key = m_App.Key("game.fx", "burning");
  key->SetString("emit", "/game.fx.parts.smoke");
  key->SetString("sound", "/game.fx.parts.buzz");
  key->SetReal("emit_Y", 0.25f);
  key->SetReal("sound_Y", 1.0f);
  for (bool predef : {true, false}) {
    SCOPED_TRACE(predef);
    Make().SetDefinition(CDBNodePtr(key));
    m_Fx->SetBool("predef", predef);
    m_Fx->SetString("emit", "/game.fx.parts.spark");
    m_Fx->SetString("emit2", "/game.fx.parts.ember");
    m_Fx->SetString("sound", "/game.fx.parts.hum");
    m_Fx->Update(0.1f);
    EXPECT_EQ(DefOf(m_Fx->GetEmitter()), Emitter(predef ? "smoke" : "spark"));
    EXPECT_EQ(DefOf(m_Fx->GetEmitter2()), Emitter("ember"));
    EXPECT_EQ(m_Fx->GetSound().GetSound(), m_App.Path(predef ? "game.fx.parts.buzz" : "game.fx.parts.hum"));
    EXPECT_FALSE(m_Fx->GetSound().IsOneShot());
    EXPECT_EQ(m_Fx->GetSound().GetPosition(), (Vec3{1, predef ? 3.0f : 2.0f, 3}));
    EXPECT_EQ(m_Fx->GetEmitter()->m_Transform[3], (Vec3{1, predef ? 2.25f : 2.0f, 3}));
  }
}

TEST_F(SimpleEffectTest, TheChannelGatesTheEffect) {
  const struct {
    i32 channel;
    float value;
    bool inWorld;
    bool active;
  } cases[] = {{-1, 0, true, true}, {0, 1, true, false},   {256, 1, true, false},
               {3, 0, true, false}, {3, 0.5f, true, true}, {3, 0, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channel << " " << c.value << " " << c.inWorld);
    m_World->SetChannelValue(3, c.value);
    Make(c.inWorld).SetI32("channel", c.channel);
    m_Fx->SetString("sound", "/game.fx.parts.hum");
    m_Fx->Update(0.1f);
    EXPECT_EQ(m_Fx->IsActive(), c.active);
    // An active effect keeps its held sound alive.
    EXPECT_FLOAT_EQ(m_Fx->GetSound().GetTimeLeft(), c.active ? 0.1f : 0.0f);
  }
  Make().SetBool("pause", true);
  m_Fx->Update(0.1f);
  EXPECT_FALSE(m_Fx->IsActive());
}

// A sound manager without a device still makes and lists the sources.
TEST_F(SimpleEffectTest, TheSoundPlaysAtTheChannelsShareAndStopsWithTheEffect) {
  CSoundManager sounds;
  m_App.SetSoundManager(&sounds);
  m_World->SetChannelValue(3, 0.5f);
  Make().SetI32("channel", 3);
  m_Fx->SetString("sound", "/game.fx.parts.hum");
  m_Fx->SetScaleFactors(0.8f, 1.0f, 1.0f, 1.0f);
  m_Fx->Update(0.1f);
  m_Fx->Update(0.1f);  // a held sound takes its volume at its next update
  const TSmartPtr<CSoundSource> source(m_Fx->GetSound().GetSource());
  ASSERT_NE(source, nullptr);
  EXPECT_FLOAT_EQ(source->GetVolume(), 0.4f);
  EXPECT_TRUE(sounds.GetActiveList().Contains(source.Get()));
  EXPECT_FALSE(sounds.GetRetiringList().Contains(source.Get()));
  m_Fx.Reset();
  EXPECT_TRUE(sounds.GetRetiringList().Contains(source.Get()));
  m_App.SetSoundManager(nullptr);
}

TEST_F(SimpleEffectTest, AKeyFrameDefinitionDealsItsDamageOnceASecond) {
  TSmartPtr<CFxVictim> target(m_World->Add(new CFxVictim(), 7, Vec3{5, 0, 5}));
  CDBGameFX_Keyframe* key = m_App.Key("game.fx", "fire");
  key->SetReal("damage", 5);
  key->SetUI32("damage_type", 2);
  Make().SetDefinition(CDBNodePtr(key));
  m_Fx->SetTarget(target.Get());
  m_Fx->Update(2.5f);
  EXPECT_EQ(target->m_aHits.size(), 1u);
  EXPECT_FLOAT_EQ(m_Fx->GetDamageTimer(), 1.5f);
  m_Fx->Update(0.0f);
  EXPECT_EQ(target->m_aHits.size(), 2u);
  for (int i = 0; i < 10; ++i) m_Fx->Update(0.25f);
  ASSERT_EQ(target->m_aHits.size(), 4u);
  const SFxHit& hit = target->m_aHits[0];
  EXPECT_EQ(hit.amount, 5.0f);
  EXPECT_EQ(hit.type, 2);
  EXPECT_EQ(hit.direction, (Vec3{0, 1, 0}));
  EXPECT_EQ(hit.position, (Vec3{5, 0, 5}));
  EXPECT_FALSE(hit.splash);

  // Without a target, or outside a world, nothing.
  Make().SetDefinition(CDBNodePtr(key));
  m_Fx->Update(2.5f);
  Make(false).SetDefinition(CDBNodePtr(key));
  m_Fx->SetTarget(target.Get());
  m_Fx->Update(2.5f);
  EXPECT_EQ(target->m_aHits.size(), 4u);

  // The key frame's own damage opens the tick, whatever the scale makes
  // of it.
  Make().SetDefinition(CDBNodePtr(key));
  m_Fx->SetTarget(target.Get());
  m_Fx->SetScaleFactors(1, 0, 1, 1);
  m_Fx->Update(1.5f);
  ASSERT_EQ(target->m_aHits.size(), 5u);
  EXPECT_EQ(target->m_aHits[4].amount, 0.0f);
}

TEST_F(SimpleEffectTest, TheLightIsMadeInAWorldAndListedEveryRender) {
  Make(false).SetString("light", "/game.fx.parts.lamp");
  m_Fx->SetString("sound", "/game.fx.parts.hum");
  m_Fx->Update(0.1f);
  EXPECT_EQ(m_Fx->GetLight(), nullptr);
  m_Fx->SetWorld(m_World.Get());
  m_Fx->Restart();
  ASSERT_NE(m_Fx->GetLight(), nullptr);
  CGameLights& lights = *m_World->m_spLights;
  EXPECT_EQ(lights.GetAttachedLights().GetCount(), 0u);  // held apart
  m_Fx->SetPosition(Vec3{4, 0, 4});
  m_Fx->Render(nullptr, 0);
  m_Fx->Render(nullptr, 0);
  ASSERT_EQ(lights.GetFrameLights().GetCount(), 1u);
  EXPECT_EQ(lights.GetFrameLights()[0].Get(), m_Fx->GetLight());
  EXPECT_EQ(m_Fx->GetLight()->GetPosition(), (Vec3{4, 0, 4}));
  m_Fx.Reset();
  for (const TWeakPtr<CDBGameLight>& light : lights.GetFrameLights()) EXPECT_EQ(light.Get(), nullptr);
}

}  // namespace
}  // namespace vost::test
