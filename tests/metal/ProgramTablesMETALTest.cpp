// The default program table as the shaders index it: the variant a record
// computes picks the Metal functions it draws with.

#include "metal/ProgramTablesMETAL.h"
#include "metal/TextureFormatsMETAL.h"
#include "render/PixelFormat.h"
#include "render/RenderCall.h"
#include "render/Shader.h"
#include "render/VertexStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vost::test {
namespace {

// One record's inputs, followed by the two function names its variant must lead to.
struct SVariantCase {
  u32 flags;
  u32 colourMode;
  bool contextColours, normals, textured;
  const char* vertex;
  const char* fragment;
};

TEST(ProgramTablesMETAL, RecordsDrawWithTheirVariantsFunctions) {
  // These streams are never created or filled. Setting the format word is enough, as the variant
  // depends on what a stream contains and not on its data.
  CVertexStream withNormals, withoutNormals;
  withNormals.m_uFormat = 0x21;
  withoutNormals.m_uFormat = 0x1;
  CTexture* texture = reinterpret_cast<CTexture*>(&withNormals);  // only compared with null
  // Flags do not decide alone. Lighting in the second row, with context colours off and colour
  // mode 1, falls back to the vertex colour program, and UV animation without a texture falls back
  // to the untextured functions, having no coordinates to move.
  const SVariantCase cases[] = {
      {RCF_LIT, 2, true, true, true, "vs_default_dynlight", "fs_default_vcolor"},
      {RCF_LIT, 1, false, true, true, "vs_default_vcolor", "fs_default_vcolor_add"},
      {0, 0, false, false, true, "vs_default_vcolor", "fs_default_vcolor"},
      {0, 2, false, false, true, "vs_default_ucolor", "fs_default_ucolor"},
      {RCF_UVANIM, 2, false, false, true, "vs_default_uvanim_ucolor", "fs_default_ucolor"},
      {RCF_UVANIM | RCF_LIT, 2, true, true, true, "vs_default_uvanim_dynlight", "fs_default_vcolor"},
      {RCF_UVANIM, 1, false, false, true, "vs_default_uvanim_vcolor", "fs_default_vcolor_add"},
      {RCF_UVANIM, 2, false, false, false, "vs_default_ucolor_notex", "fs_default_ucolor_notex"},
      {RCF_UVANIM | RCF_LIT, 2, true, true, false, "vs_default_dynlight", "fs_default_vcolor_notex"},
      {0, 0, false, false, false, "vs_default_vcolor_notex", "fs_default_vcolor_notex"},
      {0, 1, false, false, false, "vs_default_dynlight", "fs_default_vcolor_notex"},
  };
  for (const SVariantCase& c : cases) {
    CRenderCall record;
    record.m_uFlags = c.flags;
    record.m_eColorMode = c.colourMode;
    record.m_bContextColors = c.contextColours;
    record.m_pVertexStream = c.normals ? &withNormals : &withoutNormals;
    record.m_apTextures[0] = c.textured ? texture : nullptr;
    // Two steps are checked together: the record is reduced to a variant number, and the number
    // indexes the table. A change to the numbering on one side alone shows up here as wrong names.
    const u32 variant = CShader::GetProgramIndex(record);
    const SDefaultProgramEntry* entry = GetDefaultProgram(variant);
    // An assert rather than an expect, because the entry is dereferenced next and a variant
    // without a program gives null.
    ASSERT_NE(entry, nullptr) << "variant " << variant;
    EXPECT_STREQ(entry->m_pVertex, c.vertex) << "variant " << variant;
    EXPECT_STREQ(entry->m_pFragment, c.fragment) << "variant " << variant;
  }
}

TEST(ProgramTablesMETAL, EmptyEntriesAndProgramsByName) {
  u32 filled = 0;
  // The range runs past the highest filled variant, so numbers such as 32 must also answer null
  // instead of reading beyond the table.
  for (u32 v = 0; v < 40; ++v) filled += GetDefaultProgram(v) ? 1 : 0;
  EXPECT_EQ(filled, 12u);
  for (u32 v : {4u, 7u, 12u, 20u, 31u, 32u}) EXPECT_EQ(GetDefaultProgram(v), nullptr) << v;
  // Classes are checked at fixed numbers, which pins the table's layout: moving an entry breaks
  // this even if the number of filled ones stays at 12.
  EXPECT_EQ(GetDefaultProgram(17)->m_eClass, kProgramLit);
  EXPECT_EQ(GetDefaultProgram(10)->m_eClass, kProgramUVAnimVertexColor);

  EXPECT_STREQ(GetLightMapProgram(kLightMapLit).m_pVertex, "vs_lightmap_dynlight");
  EXPECT_STREQ(GetLightMapProgram(kLightMapWithDropShadow).m_pFragment, "fs_lightmap_dropshadow");
  const SNamedProgram* depth = FindNamedProgram(FourCC("DPTH"));
  ASSERT_NE(depth, nullptr);
  // The letters D, P, T and H are 0x44, 0x50, 0x54 and 0x48, placed from the low byte upwards.
  EXPECT_EQ(depth->m_uId, 0x48545044u) << "read in order: 'D' is the low byte";
  EXPECT_STREQ(depth->m_Names.m_pVertex, "vs_default_pos");
  EXPECT_EQ(depth->m_Names.m_pFragment, nullptr) << "depth only";
  ASSERT_NE(FindNamedProgram(FourCC("GAUS")), nullptr);
  EXPECT_STREQ(FindNamedProgram(FourCC("GAUS"))->m_Names.m_pFragment, "fs_guassianblur_copy");
  // The whole packed number is compared, so an id packed in the other byte order finds nothing.
  EXPECT_EQ(FindNamedProgram(FourCCMsbFirst("COPY")), nullptr);
}

TEST(TextureFormatsMETAL, UploadFormatsAndRowPitch) {
  struct Case {
    // The last number is the bytes in a row 256 texels wide: 4 bytes a texel gives 1024, 2 gives
    // 512 and 1 gives 256. The PVRTC formats give 0, because they are stored in compressed blocks
    // and have no rows of texels.
    u32 engine, metal, pitchOf256;
  };
  const Case cases[] = {
      {PixelFormat::RGBA8888, 70, 1024}, {PixelFormat::L8, 10, 256},     {PixelFormat::LA88, 30, 512},
      {PixelFormat::RGB565, 40, 512},    {PixelFormat::RGB555, 41, 512}, {PixelFormat::RGBA5551, 41, 512},
      {PixelFormat::RGBA4444, 42, 512},  {PixelFormat::PVRTC2, 164, 0},  {PixelFormat::PVRTC4, 166, 0},
  };
  for (const Case& c : cases) {
    const SMetalTextureFormat* format = FindMetalTextureFormat(c.engine);
    ASSERT_NE(format, nullptr) << std::hex << c.engine;
    EXPECT_EQ(format->m_uPixelFormat, c.metal) << std::hex << c.engine;
    EXPECT_EQ(MetalRowPitch(*format, 256), c.pitchOf256) << std::hex << c.engine;
  }
  // The pitch follows the width of the level being uploaded: 128 texels of 4 bytes are 512.
  EXPECT_EQ(MetalRowPitch(*FindMetalTextureFormat(PixelFormat::RGBA8888), 128), 512u) << "level 1 of a 256-wide image";
  // Metal has no 24-bit RGB format, and unknown values get the same null, so callers have to check
  // the result before using it.
  for (u32 refused : {PixelFormat::RGB888, 0u, 0x12000000u}) EXPECT_EQ(FindMetalTextureFormat(refused), nullptr);
}

}  // namespace
}  // namespace vost::test
