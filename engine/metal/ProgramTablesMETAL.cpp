/*
 * Static name tables for the engine's default Metal programs and the three ways to look one up.
 * The default variants and the light-map programs are found by position, so the row order is part
 * of the contract; the named programs are found by searching for their id. Nothing is compiled or
 * loaded here, and the returned pointers and references stay valid for the whole run.
 */
#include "metal/ProgramTablesMETAL.h"

namespace vost {

namespace {

// Variants 4-7, 12-15 and 20-31 (alpha test, and animated UV without a
// texture) have no Metal program.
constexpr SDefaultProgramEntry kVariants[kDefaultProgramVariants] = {
    {"vs_default_ucolor", "fs_default_ucolor", kProgramUniformColor},
    {"vs_default_dynlight", "fs_default_vcolor", kProgramLit},
    {"vs_default_vcolor", "fs_default_vcolor", kProgramVertexColor},
    {"vs_default_vcolor", "fs_default_vcolor_add", kProgramVertexColor},
    {},
    {},
    {},
    {},
    {"vs_default_uvanim_ucolor", "fs_default_ucolor", kProgramUVAnimUniformColor},
    {"vs_default_uvanim_dynlight", "fs_default_vcolor", kProgramUVAnimLit},
    {"vs_default_uvanim_vcolor", "fs_default_vcolor", kProgramUVAnimVertexColor},
    {"vs_default_uvanim_vcolor", "fs_default_vcolor_add", kProgramUVAnimVertexColor},
    {},
    {},
    {},
    {},
    {"vs_default_ucolor_notex", "fs_default_ucolor_notex", kProgramUniformColor},
    {"vs_default_dynlight", "fs_default_vcolor_notex", kProgramLit},
    {"vs_default_vcolor_notex", "fs_default_vcolor_notex", kProgramVertexColor},
    // Vertex colours added without a texture draw with the untextured lit
    // program (a second object of the same program).
    {"vs_default_dynlight", "fs_default_vcolor_notex", kProgramLit},
};

// Rows follow the order of ELightMapProgram, so a new enumerator needs its row at the same place.
constexpr SProgramNames kLightMapPrograms[kLightMapProgramCount] = {
    {"vs_lightmap_dynlight", "fs_lightmap_vcolor"},
    {"vs_lightmap_vcolor", "fs_lightmap_vcolor"},
    {"vs_dropshadow", "fs_dropshadow"},
    {"vs_lightmap_dropshadow", "fs_lightmap_dropshadow"},
};

// DPTH has a vertex stage only.
constexpr SNamedProgram kNamedPrograms[] = {
    {FourCC("COPY"), {"vs_default_copy", "fs_default_copy"}},
    {FourCC("GAUS"), {"vs_guassianblur_copy", "fs_guassianblur_copy"}},
    {FourCC("DPTH"), {"vs_default_pos", nullptr}},
};

}  // namespace

const SDefaultProgramEntry* GetDefaultProgram(u32 variant) {
  // Rows past the last one written are zero-filled, so a null vertex name marks every empty entry.
  // Variant 9 (8 + 1) finds the animated UV lit row; variant 20 gives null.
  if (variant >= kDefaultProgramVariants || !kVariants[variant].m_pVertex) return nullptr;
  return &kVariants[variant];
}

const SProgramNames& GetLightMapProgram(ELightMapProgram program) {
  // A value outside the table falls back to the lit row, so the reference is always valid.
  return kLightMapPrograms[program < kLightMapProgramCount ? program : 0];
}

const SNamedProgram* FindNamedProgram(u32 id) {
  for (const SNamedProgram& named : kNamedPrograms) {
    if (named.m_uId == id) return &named;
  }
  return nullptr;
}

}  // namespace vost
