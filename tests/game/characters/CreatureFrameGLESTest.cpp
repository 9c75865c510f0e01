// A hostile creature of the game's own content ("/game.actor.gorran_A1" on
// the boxman puppet as sgbuild writes it) drawn on Mesa through the game's
// shaders, in the world's three character passes (main, x-ray, highlight)
// with the world's masks and instance block, under the world's lighting,
// and read back: inside its screen box the body covers pixels and not one
// of them is pure black, out of combat, in combat and dead; half hidden by
// a wall, its silhouette shows over the wall and is not black either. The
// player's figure, drawn alike, reads apart from it by its colour.

#include "../shaders/AppShaderTestSupport.h"
#include "UpdateFixtures.h"
#include "characters/GamePuppet.h"
#include "scenegraph/SGCamera.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace vost::test {
namespace {

constexpr float kFrameTick = 1.0f / 60.0f;
constexpr i32 kCreatureFaction = 5;
constexpr i32 kPlayerFaction = 0;
/// The view's clear colour, which no draw here gives.
constexpr Color4 kBackground{1, 0.2f, 0.4f, 0.6f};
constexpr u8 kBackgroundBytes[3] = {51, 102, 153};

/// A frame read back, top row first, RGBA.
using Frame = std::vector<u8>;

/// The pixels of a screen box, in whole pixels.
struct SScreenBox {
  u32 m_uLeft = 0, m_uTop = 0, m_uRight = 0, m_uBottom = 0;
};

bool IsBlack(const u8* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
bool IsBackground(const u8* p) {
  return p[0] == kBackgroundBytes[0] && p[1] == kBackgroundBytes[1] && p[2] == kBackgroundBytes[2];
}
bool SameColour(const u8* p, const u8* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; }

class CreatureFrameGLES : public AppShaderGL {
 protected:
  void SetUp() override {
    AppShaderGL::SetUp();
    if (HasFatalFailure()) return;
    // The puppet's scene and clips beside the shaders, where the factory
    // reads them through the platform's files.
    for (const char* file : {"boxman.sg", "boxman_anims.sg", "player.sg"}) {
      const std::filesystem::path to = DataFolder() / file;
      if (!std::filesystem::exists(to)) std::filesystem::copy_file(std::filesystem::path(SgbuildFolder()) / file, to);
    }
    m_spApp = std::make_unique<CSetupApp>(CPlatform::Get());
    m_spWorld = new CSetupWorld(*m_spApp);
    // The world's light as its shadow pass hands it to the shaders.
    CWorldRenderEnv& env = *m_spWorld->m_spRenderEnv;
    env.m_LightColour = {1, 0.8f, 0.78f, 0.75f};
    env.m_ShadowColour = {1, 0.3f, 0.32f, 0.36f};
    const Vec3 light{0.3f, 0.8f, 0.5f};
    env.m_vLightDirection = light * (1.0f / light.Length());
    m_spWorld->m_vFocusPoint = Vec3{};

    // The local player behind the camera, to which the creature is hostile.
    m_spPlayer = Make("/setup_tests.creature", Vec3{0, 0, 6});
    m_spPlayer->SetFaction(kPlayerFaction);
    m_spWorld->m_LocalPlayer = m_spPlayer.Get();
    m_spCreature = Make("/game.actor.gorran_A1", Vec3{});
    ASSERT_EQ(m_spCreature->GetFaction(), kCreatureFaction);
    m_spWorld->SetFactionRelation(kCreatureFaction, kPlayerFaction, 2);
    m_pAI = new CScriptedAI(m_spCreature.Get());
    m_spCreature->SetAI(m_pAI);

    // From the front, to one side and a little above, near.
    m_spCamera = new CSGCamera();
    m_spCamera->SetAspect(float(kWidth) / float(kHeight));
    m_spCamera->LookAt(Vec3{1.0f, 1.5f, 2.2f}, Vec3{0, 0.85f, 0});
    m_spCamera->UpdateTransformRoot(nullptr, 0);
    MakeWall();
  }
  void TearDown() override {
    if (m_spWorld) m_spWorld->m_LocalPlayer.Reset();
    m_spCreature.Reset();
    m_spPlayer.Reset();
    m_spCamera.Reset();
    m_spWorld.Reset();
    m_spApp.reset();
    AppShaderGL::TearDown();
  }

  TSmartPtr<CSetupCharacter> Make(const char* def, const Vec3& at) {
    TSmartPtr<CSetupCharacter> made(new CSetupCharacter(m_spWorld.Get(), m_spApp->Node(def)));
    EXPECT_TRUE(made->InitFromDef()) << def;
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = at;
    made->SetTransform(transform);
    made->UpdateTransform(nullptr, 0);
    return made;
  }

  /// A grey wall between the camera and the creature's left half: the
  /// plane z = 0.9 from x = -3 to 0.4.
  void MakeWall() {
    ASSERT_TRUE(m_Wall.Create(0x1, 6, u16(kPrimitiveTriangles), 0));
    auto* out = static_cast<float*>(m_Wall.Lock(0, 6));
    ASSERT_NE(out, nullptr);
    const float corners[6][2] = {{-3, 0}, {0.4f, 0}, {0.4f, 3}, {-3, 0}, {0.4f, 3}, {-3, 3}};
    for (const auto& c : corners) {
      *out++ = c[0];
      *out++ = c[1];
      *out++ = 0.9f;
    }
    m_Wall.Unlock();
  }

  /// `seconds` of the creature's feedback (its threat glow among it).
  void Feel(float seconds) {
    SCharacterTick tick;
    tick.m_bDead = m_spCreature->IsDead();
    for (float t = 0; t < seconds; t += kFrameTick) m_spCreature->GetLook().UpdateFeedback(kFrameTick, tick);
  }

  /// The view cleared to the background, the wall drawn when asked, then
  /// the creature when asked, culled in the main, x-ray and highlight passes
  /// with the world's own masks and block, each pass's queues drawn.
  Frame Draw(bool creature, bool wall) {
    m_spCamera->Apply();
    Device().SetClearColor(kBackground);
    Device().SetRenderTarget(nullptr, true, true);
    if (wall) {
      CRenderCall record;
      record.m_pShader = &Manager().m_DefaultSkinning;
      record.m_pVertexStream = &m_Wall;
      record.m_pWorld = &kMatrix43Identity;
      record.m_Color = {1, 0.35f, 0.35f, 0.35f};
      record.m_uFlags = RCF_TWO_SIDED;
      Device().DrawEntry(record, 0, 6, 0);
    }
    if (creature) {
      CSGCullContext& context = m_spWorld->GetCullContext();
      context.m_SubmitRef = m_spWorld->m_pShaderEnv.Get();
      m_spCreature->PreRender();
      for (u32 mask :
           {CWorldRenderer::kLayersMain, CWorldRenderer::kLayersFirstExtra, CWorldRenderer::kLayersSecondExtra}) {
        context.m_uiLayerMask = mask;
        m_spCreature->Cull(m_spCamera.Get(), &context);
        Device().FlushQueues(0);
        Device().FlushQueue2(0);
      }
      context.m_uiLayerMask = CWorldRenderer::kLayersMain;
    }
    Frame bottomUp(size_t(kWidth) * kHeight * 4);
    EXPECT_TRUE(Surface().ReadPixels(0, 0, kWidth, kHeight, bottomUp.data()));
    // GL reads the bottom row first.
    Frame rows(bottomUp.size());
    const size_t stride = size_t(kWidth) * 4;
    for (u32 y = 0; y < kHeight; ++y) {
      std::copy_n(&bottomUp[(kHeight - 1 - y) * stride], stride, &rows[y * stride]);
    }
    return rows;
  }

  /// The creature's screen box: its feet to above its head, a body's width
  /// either side, as the camera projects it.
  SScreenBox CreatureBox() {
    float left = float(kWidth), right = 0, top = float(kHeight), bottom = 0;
    for (float x : {-0.5f, 0.5f}) {
      for (float y : {0.0f, 2.0f}) {
        for (float z : {-0.5f, 0.5f}) {
          Vec2 at;
          EXPECT_TRUE(m_spCamera->ProjectToRect(at, Vec3{x, y, z}, float(kWidth), float(kHeight)));
          left = std::min(left, at.x);
          right = std::max(right, at.x);
          top = std::min(top, at.y);
          bottom = std::max(bottom, at.y);
        }
      }
    }
    SScreenBox box;
    box.m_uLeft = u32(std::max(0.0f, std::floor(left)));
    box.m_uRight = u32(std::min(float(kWidth), std::ceil(right)));
    box.m_uTop = u32(std::max(0.0f, std::floor(top)));
    box.m_uBottom = u32(std::min(float(kHeight), std::ceil(bottom)));
    return box;
  }

  /// Calls `count` (pixel of `frame`, pixel of `other`) for each pixel of
  /// the creature's box.
  template <typename F>
  void ForBox(const Frame& frame, const Frame& other, F&& count) {
    const SScreenBox box = CreatureBox();
    for (u32 y = box.m_uTop; y < box.m_uBottom; ++y) {
      for (u32 x = box.m_uLeft; x < box.m_uRight; ++x) {
        const size_t at = (size_t(y) * kWidth + x) * 4;
        count(&frame[at], &other[at]);
      }
    }
  }

  std::unique_ptr<CSetupApp> m_spApp;
  TSmartPtr<CSetupWorld> m_spWorld;
  TSmartPtr<CSetupCharacter> m_spPlayer;
  TSmartPtr<CSetupCharacter> m_spCreature;
  CScriptedAI* m_pAI = nullptr;
  TSmartPtr<CSGCamera> m_spCamera;
  CVertexStream m_Wall;
};

TEST_F(CreatureFrameGLES, AHostileCreatureIsNeverDrawnBlackAliveOrDead) {
  struct SCase {
    const char* m_pWhat;
    bool m_bCombat;
    bool m_bDead;
  } const cases[] = {
      {"out of combat", false, false},
      {"in combat", true, false},
      {"out of combat again", false, false},
      {"dead", false, true},
  };
  for (const SCase& t : cases) {
    m_pAI->m_bCombat = t.m_bCombat;
    if (t.m_bDead) {
      m_spCreature->GetVitals().m_fHealth = 0.0f;
      m_spCreature->GetVitals().Die(false);
      ASSERT_TRUE(m_spCreature->IsDead());
    }
    Feel(1.0f);
    EXPECT_TRUE(m_spCreature->GetLook().m_bThreatGlow) << t.m_pWhat << ": a hostile creature's glow is drawn";
    const Frame frame = Draw(true, false);
    u32 body = 0, black = 0;
    ForBox(frame, frame, [&](const u8* p, const u8*) {
      body += IsBackground(p) ? 0 : 1;
      black += IsBlack(p) ? 1 : 0;
    });
    EXPECT_GE(body, 20u) << t.m_pWhat << ": the body covers its box";
    EXPECT_EQ(black, 0u) << t.m_pWhat << ": pure black pixels in the creature's box";
  }
}

TEST_F(CreatureFrameGLES, ThePlayerReadsApartFromACreature) {
  // The mean colour of the figure drawn where the creature stands.
  auto figure = [&](const Frame& frame) {
    double sum[3] = {};
    u32 count = 0;
    ForBox(frame, frame, [&](const u8* p, const u8*) {
      if (IsBackground(p)) return;
      for (u32 c = 0; c < 3; ++c) sum[c] += p[c];
      ++count;
    });
    EXPECT_GE(count, 20u);
    return Vec3{float(sum[0] / std::max(count, 1u)), float(sum[1] / std::max(count, 1u)),
                float(sum[2] / std::max(count, 1u))};
  };
  const Vec3 creature = figure(Draw(true, false));
  m_spApp->Load(VOST_SOURCE_DIR "/data/db", "player.hxx");
  m_spWorld->m_LocalPlayer.Reset();
  m_pAI = nullptr;
  m_spCreature = Make("/game.player.no_armor", Vec3{});
  m_spWorld->m_LocalPlayer = m_spCreature.Get();
  const Vec3 player = figure(Draw(true, false));
  // A creature in red, the player in olive fatigues.
  EXPECT_GT(creature.x, 1.3f * creature.y) << creature.x << " " << creature.y << " " << creature.z;
  EXPECT_GT(player.y, player.x) << player.x << " " << player.y << " " << player.z;
}

TEST_F(CreatureFrameGLES, TheSilhouetteOfAHiddenCreatureShowsOverTheWallAndIsNotBlack) {
  Feel(1.0f);
  const Frame wall = Draw(false, true);
  const Frame frame = Draw(true, true);
  u32 silhouette = 0, black = 0, body = 0;
  ForBox(frame, wall, [&](const u8* p, const u8* alone) {
    black += IsBlack(p) ? 1 : 0;
    if (!IsBackground(alone) && !SameColour(p, alone)) ++silhouette;
    if (IsBackground(alone) && !IsBackground(p)) ++body;
  });
  EXPECT_GE(silhouette, 5u) << "the silhouette over the wall";
  EXPECT_GE(body, 5u) << "the body beside the wall";
  EXPECT_EQ(black, 0u) << "pure black pixels in the creature's box";
}

}  // namespace
}  // namespace vost::test
