/*
 * Checks the tables and formulas the shaders rest on: which shader and name a type maps to, which
 * program a record selects, the model matrix it is drawn with, what the depth pass accepts and the
 * weights of the blur. Several tests fill in a record by hand and call a static function on it.
 * The shader manager is a global shared by the tests; the one that installs its own puts the
 * built-in one back before it ends.
 */
#include "RenderTestSupport.h"
#include "foundation/MathConstants.h"
#include "render/RenderCall.h"
#include "render/ShaderCopy.h"
#include "render/ShaderManager.h"
#include "render/VertexStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vost;

namespace {

alignas(8) char s_aTextureStore[4];
// A non-null address with no texture behind it, for code that tests the pointer and does not
// follow it.
CTexture* SomeTexture() { return reinterpret_cast<CTexture*>(s_aTextureStore); }

// A game manager standing in for the engine's.
class CGameShaderManager : public CShaderManager {
 public:
  u32 GetTypeCount() override { return 20; }
  CShader* GetShaderByType(u32 type) override { return type == 17 ? &m_Game : CShaderManager::GetShaderByType(type); }
  CShader m_Game;
};

}  // namespace

TEST(ShaderManager, MapsTypesToShadersAndNames) {
  CShaderManager* m = CShaderManager::Get();
  struct Case {
    u32 type;
    CShader* shader;
    const char* name;
  };
  // Unassigned types fall back to the default shader under the name INVALID. Type 14 has a shader
  // but no name.
  const Case cases[] = {
      {0, &m->m_Default, "Default"},
      {1, &m->m_aReskinnable[0], "Reskinnable (Slot 0)"},
      {2, &m->m_Default, "INVALID"},
      {3, &m->m_EnvMap, "EnvMap"},
      {4, &m->m_EnvMapAdditive, "EnvMap Additive"},
      {5, &m->m_EnvMapMultiply, "EnvMap Multiply"},
      {6, &m->m_EnvMapBlend, "EnvMap Blend"},
      {7, &m->m_Default, "INVALID"},
      {8, &m->m_Default, "INVALID"},
      {9, &m->m_LightMap, "Receive LightMap"},
      {10, &m->m_Default, "INVALID"},
      {12, &m->m_Default, "INVALID"},
      {13, &m->m_Depth, "Depth only (DO NOT USE)"},
      {14, &m->m_Blur, "INVALID"},
      {100, &m->m_Default, "INVALID"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m->GetShaderByType(c.type), c.shader) << c.type;
    EXPECT_EQ(CShaderManager::GetShader(c.type), c.shader) << c.type;
    EXPECT_STREQ(m->GetTypeName(c.type), c.name) << c.type;
  }
  EXPECT_EQ(CShaderManager::GetShaderTypeCount(), 15u);
  EXPECT_EQ(m->MapType(11), 11u);
  // Modes do not follow the order of types: additive is type 4 but mode 3, multiply type 5 but
  // mode 2.
  EXPECT_EQ(m->m_EnvMap.m_eEnvMode, 1u);
  EXPECT_EQ(m->m_EnvMapAdditive.m_eEnvMode, 3u);
  EXPECT_EQ(m->m_EnvMapMultiply.m_eEnvMode, 2u);
  EXPECT_EQ(m->m_EnvMapBlend.m_eEnvMode, 4u);
  EXPECT_EQ(m->m_Blur.m_Call.m_uFlags, static_cast<u32>(RCF_TRANSPARENT));
  EXPECT_EQ(m->m_Blur.m_Call.m_eBlendMode, 0u);
}

TEST(ShaderManager, AGameManagerIsInstalledAndReplacedByTheBuiltInOne) {
  CShaderManager* builtIn = CShaderManager::Get();
  CGameShaderManager game;
  CShaderManager::Set(&game);
  EXPECT_EQ(CShaderManager::GetShader(17), &game.m_Game);
  EXPECT_EQ(CShaderManager::GetShader(0), &game.m_Default);
  EXPECT_EQ(CShaderManager::GetShaderTypeCount(), 20u);
  // A new record takes its shader from the manager installed at that moment.
  EXPECT_EQ(CRenderCall().m_pShader, &game.m_Default);
  // Null brings the built-in manager back. This has to happen before game goes out of scope, or
  // the global would point at a dead object.
  CShaderManager::Set(nullptr);
  EXPECT_EQ(CShaderManager::Get(), builtIn);
  EXPECT_EQ(CShaderManager::GetShader(17), &builtIn->m_Default);
}

TEST(Shader, TextureSemanticsOfTheEngineShaders) {
  CShaderManager* m = CShaderManager::Get();
  // Semantics of slots 0 and 1; every other slot is 0.
  struct Case {
    CShader* shader;
    u32 slot0, slot1;
  };
  // A reskinnable shader reports 22 plus its slot number: 22 for slot 0, 25 for slot 3.
  const Case cases[] = {
      {&m->m_Default, 2, 0}, {&m->m_aReskinnable[0], 22, 0}, {&m->m_aReskinnable[3], 25, 0},
      {&m->m_EnvMap, 2, 1},  {&m->m_LightMap, 2, 0},         {&m->m_Depth, 0, 0},
      {&m->m_Blur, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shader->GetTextureSemantic(0), c.slot0) << c.shader->GetRTTI()->m_pszName;
    EXPECT_EQ(c.shader->GetTextureSemantic(1), c.slot1) << c.shader->GetRTTI()->m_pszName;
    for (u32 slot = 2; slot < 10; ++slot) EXPECT_EQ(c.shader->GetTextureSemantic(slot), 0u);
  }
}

TEST(Shader, TypeRecords) {
  CShaderManager* m = CShaderManager::Get();
  EXPECT_STREQ(m->m_Depth.GetRTTI()->m_pszName, "CShaderDepth");
  EXPECT_STREQ(m->m_Blur.GetRTTI()->m_pszName, "CShaderGaussianBlur");
  // The blur's record names CShader as its parent, not the copy shader.
  EXPECT_EQ(m->m_Blur.GetRTTI()->m_pParent, &CShader::ms_RTTI);
  // IsKindOf follows the parent links of the type records, so the answer is no whatever the C++
  // base class is.
  EXPECT_FALSE(IsKindOf<CShaderCopy>(&m->m_Blur));
  EXPECT_EQ(CShaderCopyRadialBlur::ms_RTTI.m_pParent, &CShaderCopy::ms_RTTI);
  EXPECT_TRUE(IsKindOf<CShader>(&m->m_EnvMap));
}

TEST(Shader, ProgramIndexOfARecord) {
  CVertexStream withNormals, withoutNormals;
  // The format alone says whether there are normals, so no buffer is created: 0x2121 has a float
  // normal, 0x2101 none.
  withNormals.m_uFormat = 0x2121;
  withoutNormals.m_uFormat = 0x2101;
  struct Case {
    u32 flags, colourMode;
    u8 contextColours;
    bool normals, texture;
    u32 index;
  };
  // The index is a base from 0 to 3, plus 8 for RCF_UVANIM or 16 without a texture. Lighting gives
  // base 1 if the record has context colours and its stream has normals; otherwise colour mode 0
  // gives 2, mode 1 gives 3 and other modes 0. So a lit RCF_UVANIM record is 1 + 8 = 9, and colour
  // mode 1 without a texture is 3 + 16 = 19.
  const Case cases[] = {
      {0, 2, 0, true, true, 0},
      {0, 0, 0, true, true, 2},
      {0, 1, 0, true, true, 3},
      {0, 7, 0, true, true, 0},
      {RCF_LIT, 2, 1, true, true, 1},
      {RCF_LIT, 0, 1, false, true, 2},  // lit without normals: by the colour mode
      {RCF_LIT, 1, 0, true, true, 3},   // lit without context colours
      {RCF_UVANIM, 2, 0, true, true, 8},
      {RCF_UVANIM | RCF_LIT, 2, 1, true, true, 9},
      {RCF_UVANIM, 1, 0, true, false, 19},  // no texture: + 16, never + 8
      {0, 2, 0, true, false, 16},
      {0, 0, 0, true, false, 18},
      {RCF_LIT, 0, 1, true, false, 17},
  };
  for (const Case& c : cases) {
    CRenderCall record;
    record.m_uFlags = c.flags;
    record.m_eColorMode = c.colourMode;
    record.m_bContextColors = c.contextColours;
    record.m_pVertexStream = c.normals ? &withNormals : &withoutNormals;
    record.m_apTextures[0] = c.texture ? SomeTexture() : nullptr;
    EXPECT_EQ(CShader::GetProgramIndex(record), c.index)
        << "flags " << c.flags << " mode " << c.colourMode << " normals " << c.normals << " texture " << c.texture;
  }
  CRenderCall noStream;
  noStream.m_uFlags = RCF_LIT;
  noStream.m_bContextColors = 1;
  // No stream counts as no normals, so the lit base 1 is not used: 0 + 16 for the missing texture.
  EXPECT_EQ(CShader::GetProgramIndex(noStream), 16u);
}

TEST(Shader, ScaledAndBentModelMatrices) {
  const Matrix43 world{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
  CRenderCall record;
  record.m_pWorld = &world;
  record.m_fScale = 2.0f;
  record.m_vBend = Vec2{0.5f, -1.0f};
  // Starts as identity so that a call returning false can be seen to leave it alone.
  Matrix43 out = kMatrix43Identity;
  EXPECT_FALSE(CShader::GetDrawWorld(record, out));
  EXPECT_EQ(out, kMatrix43Identity);

  record.m_uFlags = RCF_SCALED;
  ASSERT_TRUE(CShader::GetDrawWorld(record, out));
  EXPECT_EQ(out, (Matrix43{{{2, 4, 6}, {8, 10, 12}, {14, 16, 18}, {10, 11, 12}}}));

  record.m_uFlags = RCF_BEND;
  ASSERT_TRUE(CShader::GetDrawWorld(record, out));
  // The bend is added to the second row: 4 + 0.5 and 6 - 1.
  EXPECT_EQ(out, (Matrix43{{{1, 2, 3}, {4.5f, 5, 5}, {7, 8, 9}, {10, 11, 12}}}));

  record.m_uFlags = RCF_SCALED | RCF_BEND;
  ASSERT_TRUE(CShader::GetDrawWorld(record, out));
  // Scale comes first, then the bend: 4 * 2 + 0.5 = 8.5. The other way round would give 9.
  EXPECT_EQ(out, (Matrix43{{{2, 4, 6}, {8.5f, 10, 11}, {14, 16, 18}, {10, 11, 12}}}));
  EXPECT_EQ(world.rows[0], (Vec3{1, 2, 3})) << "the record's own matrix is not changed";
}

TEST(ShaderDepth, EachBackEndRejectsItsOwnRecords) {
  const u32 kNoDepth = CShaderDepth::kNoDepthPassMask;
  struct Case {
    u32 flags, blend, mask;
    bool gl, metal;
  };
  // GL turns a record down when all three conditions hold: transparent, a non-zero blend mode and
  // the no-depth mask. Metal does so when one of them holds.
  const Case cases[] = {
      {0, 0, 0, true, true},
      {RCF_TRANSPARENT, 0, 0, true, false},
      {0, 1, 0, true, false},
      {0, 0, kNoDepth, true, false},
      {RCF_TRANSPARENT, 1, 0, true, false},
      {RCF_TRANSPARENT, 0, kNoDepth, true, false},
      {0, 3, kNoDepth, true, false},
      {RCF_TRANSPARENT, 2, kNoDepth, false, false},  // the only record both reject
  };
  for (const Case& c : cases) {
    CRenderCall record;
    record.m_uFlags = c.flags;
    record.m_eBlendMode = c.blend;
    record.m_uPassMask = c.mask;
    EXPECT_EQ(CShaderDepth::AcceptsGL(record), c.gl) << c.flags << " " << c.blend << " " << c.mask;
    EXPECT_EQ(CShaderDepth::AcceptsMetal(record), c.metal) << c.flags << " " << c.blend << " " << c.mask;
  }
}

TEST(ShaderGaussianBlur, WeightsOfAKernel) {
  CShaderGaussianBlur blur(0);
  EXPECT_EQ(blur.m_uTaps, 1u);
  EXPECT_EQ(blur.m_vStep, (Vec2{1.0f / 1024.0f, 0.0f}));

  // Zero is raised to one tap, whose weight is then the whole kernel.
  blur.SetTaps(0);
  EXPECT_EQ(blur.m_uTaps, 1u);
  EXPECT_FLOAT_EQ(blur.m_afWeights[0], 1.0f);
  EXPECT_EQ(blur.m_afWeights[1], 0.0f);

  // Five taps against the formula in doubles.
  blur.SetTaps(5);
  const double sigma = 5.0 / 3.0;
  double w[5], total = 0;
  // Tap 0 is the centre and counts once; the others count twice, once for each side. Dividing by
  // that total makes the kernel sum to 1.
  for (int i = 0; i < 5; ++i) {
    w[i] = std::exp(-(i * i) / (2 * sigma * sigma)) / (sigma * std::sqrt(6.283));
    total += (i == 0 ? 1 : 2) * w[i];
  }
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(blur.m_afWeights[i], w[i] / total, 1e-6) << i;
  for (int i = 5; i < 100; ++i) EXPECT_EQ(blur.m_afWeights[i], 0.0f) << i;

  // 100 is the limit; 250 is cut down to it.
  for (u32 taps : {100u, 250u}) {
    blur.SetTaps(taps);
    EXPECT_EQ(blur.m_uTaps, 100u);
    double sum = blur.m_afWeights[0];
    for (int i = 1; i < 100; ++i) sum += 2.0 * blur.m_afWeights[i];
    EXPECT_NEAR(sum, 1.0, 1e-5);
    EXPECT_GT(blur.m_afWeights[0], blur.m_afWeights[99]);
  }
}

TEST(Shader, BaseBackEndGroupsDrawNothing) {
  // The bodies that draw belong to the back ends; the shaders here have no
  // program for any variant.
  CShaderManager* m = CShaderManager::Get();
  CRenderCall record;
  for (CShader* s : {static_cast<CShader*>(&m->m_Default), static_cast<CShader*>(&m->m_Blur)}) {
    s->BuildProgramsGL();
    EXPECT_FALSE(s->BeginGL(record));
    EXPECT_FALSE(s->UseProgramGL(0, record));
    EXPECT_FALSE(s->UseProgramGL(32, record));
    EXPECT_FALSE(s->BeginCopyGL());
    EXPECT_FALSE(s->BeginMetal(record));
    EXPECT_FALSE(s->BeginCopyMetal());
    s->ReleaseProgramsGL();
  }
}
