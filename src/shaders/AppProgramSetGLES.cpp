/*
 * Ties each four-character program id to a pair of shader sources and to one object of the class
 * that knows that program's bindings. Two tables in the same order do this, the constant catalogue
 * and the pointer list of the program set, so an index found in one is used in the other. A lookup
 * hands out the object without passing it an id or sources; LoadAppProgramsGLES does that, so it
 * belongs before the first draw.
 */
#include "shaders/AppProgramSetGLES.h"

#include "foundation/FourCC.h"
#include "shaders/AppProgramsGLES.h"

namespace vost {

namespace {

// The row order has to match the object list in SProgramSet. Ids must differ, because the lookup
// stops at the first match, but sources may repeat: "aMAT" and "aNSM" share Matte.vsh and differ
// in the fragment source.
constexpr SAppProgramSource kCatalogue[kAppProgramCount] = {
    {FourCC("aMAT"), "Matte.vsh", "Matte.fsh"},
    {FourCC("aNSM"), "Matte.vsh", "MatteNoShadowMap.fsh"},
    {FourCC("aMTG"), "MatteGlowMap.vsh", "MatteGlowMap.fsh"},
    {FourCC("aMTA"), "MatteGlowMapSkinning.vsh", "MatteGlowMapSkinning.fsh"},
    {FourCC("aMTB"), "MatteGlowMapSkinningHard.vsh", "MatteGlowMapSkinningHard.fsh"},
    {FourCC("aMBL"), "MatteBloom.vsh", "MatteBloom.fsh"},
    {FourCC("aMBA"), "MatteBloomSkinning.vsh", "MatteBloomSkinning.fsh"},
    {FourCC("aMBB"), "MatteBloomSkinningHard.vsh", "MatteBloomSkinningHard.fsh"},
    {FourCC("aMHB"), "MatteHitBlink.vsh", "MatteHitBlink.fsh"},
    {FourCC("aMAH"), "MatteHilight.vsh", "MatteHilight.fsh"},
    {FourCC("aMAA"), "MatteHilightSkinning.vsh", "MatteHilightSkinning.fsh"},
    {FourCC("aMAB"), "MatteHilightSkinningHard.vsh", "MatteHilightSkinningHard.fsh"},
    {FourCC("aMAD"), "MatteSkinning.vsh", "MatteSkinning.fsh"},
    {FourCC("aMAC"), "MatteSkinningHard.vsh", "MatteSkinningHard.fsh"},
    {FourCC("aMDF"), "Matte.vsh", "MatteDistanceField.fsh"},
    {FourCC("aNSD"), "Matte.vsh", "MatteDistanceFieldNSM.fsh"},
    {FourCC("aSHI"), "Shiny.vsh", "Shiny.fsh"},
    {FourCC("aNSS"), "Shiny.vsh", "ShinyNoShadowMap.fsh"},
    {FourCC("aSHA"), "ShinySkinning.vsh", "ShinySkinning.fsh"},
    {FourCC("aSHB"), "ShinySkinningHard.vsh", "ShinySkinningHard.fsh"},
    {FourCC("aSHH"), "ShinyHilight.vsh", "ShinyHilight.fsh"},
    {FourCC("aSHC"), "ShinyHilightSkinning.vsh", "ShinyHilightSkinning.fsh"},
    {FourCC("aSHD"), "ShinyHilightSkinningHard.vsh", "ShinyHilightSkinningHard.fsh"},
    {FourCC("aUVC"), "default_uvanim_ucolor_skinning.vsh", "default_ucolor.fsh"},
    {FourCC("aUVD"), "default_uvanim_ucolor_skinninghard.vsh", "default_ucolor.fsh"},
    {FourCC("aUVG"), "default_uvanim_vcolor_skinning.vsh", "default_vcolor.fsh"},
    {FourCC("aUVH"), "default_uvanim_vcolor_skinninghard.vsh", "default_vcolor.fsh"},
    {FourCC("aUVA"), "default_uvanim_vcolor_skinning.vsh", "default_vcolor_add.fsh"},
    {FourCC("aUVB"), "default_uvanim_vcolor_skinninghard.vsh", "default_vcolor_add.fsh"},
    {FourCC("aXRA"), "xray.vsh", "xray.fsh"},
    {FourCC("aXSS"), "xraySkinning.vsh", "xraySkinning.fsh"},
    {FourCC("aXSH"), "xraySkinningHard.vsh", "xraySkinningHard.fsh"},
    {FourCC("aSHL"), "Shield.vsh", "Shield.fsh"},
    {FourCC("aGLA"), "Glass.vsh", "Glass.fsh"},
    {FourCC("aFLI"), "Flashlight.vsh", "Flashlight.fsh"},
};

// The objects by class, and each catalogue entry's object.
struct SProgramSet {
  SProgramSet() {
    // Entry i is the object for catalogue row i, so a row inserted in one list needs its partner
    // at the same place in the other. For example, "aMBA" is row 6 and objects[6] is
    // m_aGlowSkin[2]. Too many entries fail to compile, but a missing one leaves a null pointer at
    // the end.
    CAppProgramGLES* objects[kAppProgramCount] = {
        &m_aCommon[0],      &m_aCommon[1],      &m_aGlow[0],        &m_aGlowSkin[0],   &m_aGlowSkin[1],
        &m_aGlow[1],        &m_aGlowSkin[2],    &m_aGlowSkin[3],    &m_aGlow[2],       &m_aHilight[0],
        &m_aHilightSkin[0], &m_aHilightSkin[1], &m_aSkin[0],        &m_aSkin[1],       &m_aCommon[2],
        &m_aCommon[3],      &m_aCommon[4],      &m_aCommon[5],      &m_aSkin[2],       &m_aSkin[3],
        &m_aHilight[1],     &m_aHilightSkin[2], &m_aHilightSkin[3], &m_aUVAnimSkin[0], &m_aUVAnimSkin[1],
        &m_aUVAnimSkin[2],  &m_aUVAnimSkin[3],  &m_aUVAnimSkin[4],  &m_aUVAnimSkin[5], &m_aXRay[0],
        &m_aXRay[1],        &m_aXRay[2],        &m_Shield,          &m_Glass,          &m_FlashLight,
    };
    for (u32 i = 0; i < kAppProgramCount; ++i) m_apByIndex[i] = objects[i];
  }

  // Serves "aMAT", "aNSM", "aMDF", "aNSD", "aSHI" and "aNSS", which take the same bindings and
  // differ in id and sources.
  CAppProgramCommon m_aCommon[6];
  CAppProgramGlow m_aGlow[3];
  CAppProgramGlowSkin m_aGlowSkin[4];
  CAppProgramHilight m_aHilight[2];
  CAppProgramHilightSkin m_aHilightSkin[4];
  CAppProgramSkin m_aSkin[4];
  CAppProgramUVAnimSkin m_aUVAnimSkin[6];
  CAppProgramXRay m_aXRay[3];
  CAppProgramShield m_Shield;
  CAppProgramGlass m_Glass;
  CAppProgramFlashLight m_FlashLight;
  // Points at the members above, so the set is handed out by reference: a copy would still point
  // into the original.
  CAppProgramGLES* m_apByIndex[kAppProgramCount] = {};
};

// Made on first use, not before main: nothing here depends on start-up order.
SProgramSet& Set() {
  static SProgramSet s_Set;
  return s_Set;
}

}  // namespace

// An index past the end gives row 0: 35 returns the "aMAT" row, not an error, so a loop has to
// stop at kAppProgramCount by itself.
const SAppProgramSource& GetAppProgramSource(u32 index) { return kCatalogue[index < kAppProgramCount ? index : 0]; }

// Touches the set only on a match, so an unknown id returns null without building the objects.
CAppProgramGLES* GetAppProgramGLES(u32 id) {
  for (u32 i = 0; i < kAppProgramCount; ++i) {
    if (kCatalogue[i].m_uId == id) return Set().m_apByIndex[i];
  }
  return nullptr;
}

IAppProgram* GetAppProgram(u32 id) { return GetAppProgramGLES(id); }

// The names handed over are string literals, so their pointers stay valid for the whole process.
void LoadAppProgramsGLES() {
  SProgramSet& set = Set();
  for (u32 i = 0; i < kAppProgramCount; ++i) {
    set.m_apByIndex[i]->Load(kCatalogue[i].m_uId, kCatalogue[i].m_pszVertex, kCatalogue[i].m_pszFragment);
  }
}

}  // namespace vost
