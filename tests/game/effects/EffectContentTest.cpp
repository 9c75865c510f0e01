// The game's effect content (data/db/effects.hxx over the particles,
// samples and lights of data/db): what each effect is made of, and a
// headless run of 600 fixed ticks (two sequences, the placed fire and an
// explosion over 20 objects, driven as the world's update and render drive
// them) whose transcript is the same on every run.

#include "../gameworld/QueryFixtures.h"
#include "EffectTestSupport.h"
#include "effects/DBGameFXSequence.h"
#include "effects/DBGameFXSimple.h"
#include "effects/GameEffects.h"
#include "gameworld/GameLight.h"

#include <cstdio>
#include <map>
#include <string>

namespace vost::test {
namespace {

void LoadContent(CFxApp& app) {
  for (const char* name : {"particles.hxx", "samples.hxx", "lights.hxx", "effects.hxx"})
    app.Load(VOST_SOURCE_DIR "/data/db", name);
  app.Load(VOST_SOURCE_DIR "/tests/game/effects/data", "fx_tests.hxx");
}

TEST(EffectContentTest, EveryEffectIsMadeOfWhatItNames) {
  CFxPlatform platform;
  CFxApp app;
  LoadContent(app);
  for (const char* surface : {"dirt", "metal", "stone", "wood", "water", "flesh", "gorran"}) {
    SCOPED_TRACE(surface);
    const CDBNodePtr def = app.Path((std::string("game.fx.hit.") + surface).c_str());
    const u32 count = def.GetChildCount();
    ASSERT_TRUE(count == 2 || count == 3);
    EXPECT_EQ(def.GetChild(count - 1).GetName(), String("instance"));
    EXPECT_NE(KindCast<CDBGameFX_Sequence>(def.GetChild(count - 1).Get()), nullptr);
    EXPECT_FALSE(def->GetBool("loop", false));
    for (u32 i = 0; i + 1 < count; ++i) {
      CDBGameFX_Keyframe* key = KindCast<CDBGameFX_Keyframe>(def.GetChild(i).Get());
      ASSERT_NE(key, nullptr);
      EXPECT_NE(KindCast<CDBParticleEmitter>(key->GetEmit().Get()), nullptr);
      if (i == 0) {
        EXPECT_TRUE(key->GetSound().IsValid());
      }
    }
  }
  CDBGameFX_Keyframe* blast = KindCast<CDBGameFX_Keyframe>(app.Path("game.fx.explosion").GetChild(0).Get());
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->GetRadius(), 3.0f);
  EXPECT_EQ(blast->GetDamage(), 50.0f);
  EXPECT_EQ(blast->GetDamageContext(), 1u);
  EXPECT_EQ(blast->GetRumble(), 0.8f);
  EXPECT_EQ(blast->GetNoiseRadius(), 10.0f);
  EXPECT_NE(KindCast<CDBGameLight>(blast->GetLight().ResolveChild("instance").Get()), nullptr);

  CDBGameFX_Keyframe* fire = KindCast<CDBGameFX_Keyframe>(app.Path("game.fx").ResolveChild("fire").Get());
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->GetDamage(), 5.0f);
  const CDBGameFX_Simple* placed = KindCast<CDBGameFX_Simple>(fire->FindChild("instance"));
  ASSERT_NE(placed, nullptr);
  EXPECT_TRUE(placed->GetBool("predef", false));

  const CDBNodePtr ambient = app.Path("game.fx.ambient.flicker");
  EXPECT_TRUE(ambient->GetBool("loop", false));
  EXPECT_TRUE(ambient->GetBool("ending_light", false));
  EXPECT_EQ(ambient.ResolveChild("instance")->GetInt("channel", -1), 3);
}

/// One headless run; every line is a tick's event.
std::string Transcript() {
  CFxPlatform platform;
  platform.m_Draws.Seed(2026);
  CFxApp app;
  LoadContent(app);
  STileDatabase tiles;
  TSmartPtr<CFxWorld> world(new CFxWorld(app.Services()));
  world->m_Grid.ReadTiles(tiles.MakeTiles(TileFixture("queries.tiles")), Key(0, 0), 20, {1, 0}, {0, 1});
  world->MakeCollisionWorld();
  world->SetChannelValue(3, 1.0f);
  CGameEffects& effects = *world->m_spEffects;

  // Twenty posts on the open ground east of the room, five by four; the
  // fire burns at the second of the first row.
  std::vector<CFxCrate*> posts;
  const CDBNodePtr post = app.Path("fx_tests.post");
  for (u32 i = 0; i < 20; ++i) {
    posts.push_back(MakeCrate(*world, post, 100 + i, Vec3{11.5f + (i % 5), 0, 5.5f + (i / 5)}));
  }
  effects.SetInstanceRoot(app.Path("level.effects"));
  SSlabPlacement fire;
  fire.m_sPath = "/game.fx.fire";
  fire.m_vOrigin = Vec3{12.5f, 0, 5.5f};
  EXPECT_TRUE(effects.CreateInstance(fire).IsValid());
  effects.PlayFX(app.Path("game.fx.hit.metal"), Vec3{16, 0, 9}, Vec3{1, 0, 0}, nullptr, nullptr, nullptr);
  effects.PlayFX(app.Path("game.fx.ambient.flicker"), Vec3{14, 0, 6}, Vec3{0, 0, 1}, nullptr, nullptr, nullptr);

  std::string out;
  char line[160];
  // Held to the end, so that no later effect takes the address of one that
  // went.
  std::map<CDBGameFX*, std::pair<i32, float>> keys;
  std::vector<TSmartPtr<CDBGameFX>> held;
  std::vector<size_t> seen(posts.size(), 0);
  auto note = [&](CDBGameFX* effect, int tick) {
    CDBGameFX_Sequence* seq = KindCast<CDBGameFX_Sequence>(effect);
    if (!seq) return;
    if (!keys.count(effect)) held.emplace_back(effect);
    auto& state = keys.emplace(effect, std::make_pair(-2, 0.0f)).first->second;
    if (state == std::make_pair(seq->GetKeyFrame(), seq->GetKeyDuration())) return;
    state = {seq->GetKeyFrame(), seq->GetKeyDuration()};
    std::snprintf(line, sizeof line, "%d %s key %d for %.5f\n", tick, seq->GetDefPath().GetCStr(), state.first,
                  state.second);
    out += line;
  };
  const float dt = 1.0f / 60.0f;
  for (int tick = 1; tick <= 600; ++tick) {
    if (tick == 30) {
      effects.PlayFX(app.Path("game.fx.explosion"), Vec3{14.5f, 0, 6.5f}, Vec3{0, 0, 1}, nullptr, nullptr, nullptr);
    }
    // The world's update: time for the effects, the noises heard.
    effects.AddTime(dt);
    for (CNoiseSource* noise = world->m_NoiseList.GetFirst(); noise; noise = noise->GetNext()) {
      if (noise->m_fAge != 0.0f) continue;
      std::snprintf(line, sizeof line, "%d noise %.2f at %.2f %.2f\n", tick, noise->m_fRadius, noise->m_vPosition.x,
                    noise->m_vPosition.z);
      out += line;
    }
    world->m_NoiseList.Propagate(dt, 0.1f);
    // The world's render: the effects' pass.
    effects.UpdateAndRender(nullptr, 0);
    for (u32 i = 0; i < effects.GetCount(); ++i) note(effects.GetAt(i), tick);
    for (size_t i = 0; i < posts.size(); ++i) {
      for (; seen[i] < posts[i]->m_aHits.size(); ++seen[i]) {
        std::snprintf(line, sizeof line, "%d hit %u %.4f\n", tick, posts[i]->GetId(),
                      posts[i]->m_aHits[seen[i]].amount);
        out += line;
      }
    }
  }
  held.clear();
  effects.SetInstanceRoot(CDBNodePtr());
  for (CFxCrate* crate : posts) crate->OnDestroy();
  return out;
}

TEST(EffectTranscriptTest, SixHundredTicksGiveTheSameTranscriptEveryRun) {
  const std::string first = Transcript();
  EXPECT_EQ(Transcript(), first);
  // Every kind of event is there.
  for (const char* event : {"/game.fx.explosion key 0", "/game.fx.explosion key 1", "/game.fx.hit.metal key 1",
                            "/game.fx.ambient.flicker key 0", "noise 10.00 at 14.50 6.50", "61 hit 101 5.0000"}) {
    EXPECT_NE(first.find(event), std::string::npos) << event;
  }
  // The blast reaches the posts within three units of it.
  int blastHits = 0;
  for (size_t at = first.find(" hit "); at != std::string::npos; at = first.find(" hit ", at + 1)) {
    blastHits += first.compare(first.rfind('\n', at) + 1, 3, "30 ") == 0;
  }
  EXPECT_GT(blastHits, 5);
  EXPECT_LT(blastHits, 20);
}

}  // namespace
}  // namespace vost::test
