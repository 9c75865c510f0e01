/*
 * Maps each program id to a vertex and fragment function of the Metal library and to the object
 * that binds that program's inputs. The constant registry and the set's pointer list run in
 * parallel, and a row number found by id in the first selects the object in the second. Objects
 * start without id or names; until RegisterAppProgramsMETAL has run, a looked-up object refuses to
 * draw, because EnsureProgram returns false before registration.
 */
#include "shaders/AppProgramSetMETAL.h"

#include "foundation/FourCC.h"
#include "shaders/AppProgramsMETAL.h"

namespace vost {

namespace {

// The row order differs from the GLES catalogue ("aMAT" is row 7 here and row 0 there), so only
// ids, not indices, may be carried between the two. Several rows share a function: "aMTG", "aMTA"
// and "aMTB" all use fs_matteglowmap with different vertex functions, which is why the id and not
// a function name is the key.
constexpr SAppProgramFunctions kRegistry[kAppProgramMETALCount] = {
    {FourCC("aMTG"), "vs_matte", "fs_matteglowmap"},
    {FourCC("aMTA"), "vs_matteskinning", "fs_matteglowmap"},
    {FourCC("aMTB"), "vs_matteskinninghard", "fs_matteglowmap"},
    {FourCC("aMBL"), "vs_mattebloom", "fs_mattebloom"},
    {FourCC("aMBA"), "vs_mattebloomskinning", "fs_mattebloom"},
    {FourCC("aMBB"), "vs_mattebloomskinninghard", "fs_mattebloom"},
    {FourCC("aMHB"), "vs_matte", "fs_matte_strobo"},
    {FourCC("aMAT"), "vs_matte", "fs_matte"},
    {FourCC("aNSM"), "vs_matte", "fs_mattenoshadowmap"},
    {FourCC("aMAH"), "vs_mattehilight", "fs_mattehilight"},
    {FourCC("aMAA"), "vs_matteskinninghilight", "fs_mattehilight"},
    {FourCC("aMAB"), "vs_matteskinninghardhilight", "fs_mattehilight"},
    {FourCC("aMAD"), "vs_matteskinning", "fs_matte_strobo"},
    {FourCC("aMAC"), "vs_matteskinninghard", "fs_matte_strobo"},
    {FourCC("aMDF"), "vs_matte", "fs_mattedistancefield"},
    {FourCC("aNSD"), "vs_matte", "fs_mattedistancefieldnoshadowmap"},
    {FourCC("aSHI"), "vs_shiny", "fs_shiny"},
    {FourCC("aNSS"), "vs_shiny", "fs_shinynoshadowmap"},
    {FourCC("aSHA"), "vs_shinyskinning", "fs_shiny_strobo"},
    {FourCC("aSHB"), "vs_shinyskinninghard", "fs_shiny_strobo"},
    {FourCC("aSHH"), "vs_shinyhilight", "fs_shinyhilight"},
    {FourCC("aSHC"), "vs_shinyskinninghilight", "fs_shinyhilight"},
    {FourCC("aSHD"), "vs_shinyskinninghardhilight", "fs_shinyhilight"},
    {FourCC("aUVC"), "vs_default_uvanim_ucolor_skinning", "fs_default_ucolor"},
    {FourCC("aUVD"), "vs_default_uvanim_ucolor_skinninghard", "fs_default_ucolor"},
    {FourCC("aUVG"), "vs_default_uvanim_vcolor_skinning", "fs_default_vcolor"},
    {FourCC("aUVH"), "vs_default_uvanim_vcolor_skinninghard", "fs_default_vcolor"},
    {FourCC("aUVA"), "vs_default_uvanim_vcolor_skinning", "fs_default_vcolor_add"},
    {FourCC("aUVB"), "vs_default_uvanim_vcolor_skinninghard", "fs_default_vcolor_add"},
    {FourCC("aXRA"), "vs_xray", "fs_xray"},
    {FourCC("aXSS"), "vs_xrayskinning", "fs_xray"},
    {FourCC("aXSH"), "vs_xrayskinninghard", "fs_xray"},
    {FourCC("aSHL"), "vs_shield", "fs_shield"},
    {FourCC("aGLA"), "vs_glass", "fs_glass"},
    {FourCC("aFLI"), "vs_flashlight", "fs_flashlight"},
};

// The objects by class, and each registry row's object.
struct SProgramSet {
  SProgramSet() {
    // Has to follow the registry row by row, since nothing but the position links an object to its
    // id. Row 6, "aMHB", takes objects[6], m_aGlow[2]; row 7, "aMAT", takes m_aMatte[0]. Swapping
    // two entries of different classes would still compile, but would set up one program with the
    // bindings of another.
    CAppProgramMETAL* objects[kAppProgramMETALCount] = {
        &m_aGlow[0],
        &m_aGlowSkinning[0],
        &m_aGlowSkinning[1],
        &m_aGlow[1],
        &m_aGlowSkinning[2],
        &m_aGlowSkinning[3],
        &m_aGlow[2],
        &m_aMatte[0],
        &m_aMatte[1],
        &m_MatteHilight,
        &m_aHilightSkinning[0],
        &m_aHilightSkinning[1],
        &m_aStroboSkinning[0],
        &m_aStroboSkinning[1],
        &m_aMatte[2],
        &m_aMatte[3],
        &m_aShiny[0],
        &m_aShiny[1],
        &m_aShinyStrobo[0],
        &m_aShinyStrobo[1],
        &m_ShinyHilight,
        &m_aShinyHilightSkin[0],
        &m_aShinyHilightSkin[1],
        &m_aUVAnim[0],
        &m_aUVAnim[1],
        &m_aUVAnim[2],
        &m_aUVAnim[3],
        &m_aUVAnim[4],
        &m_aUVAnim[5],
        &m_aXRay[0],
        &m_aXRay[1],
        &m_aXRay[2],
        &m_Shield,
        &m_Glass,
        &m_FlashLight,
    };
    for (u32 i = 0; i < kAppProgramMETALCount; ++i) m_apByRow[i] = objects[i];
  }

  CAppProgramMETAL_MatteGlow m_aGlow[3];
  CAppProgramMETAL_MatteGlowSkinning m_aGlowSkinning[4];
  // The elements need not sit in neighbouring rows: these four serve rows 7, 8, 14 and 15 ("aMAT",
  // "aNSM", "aMDF", "aNSD").
  CAppProgramMETAL_Matte m_aMatte[4];
  CAppProgramMETAL_MatteHilight m_MatteHilight;
  CAppProgramMETAL_MatteHilightSkinning m_aHilightSkinning[2];
  CAppProgramMETAL_MatteStroboSkinning m_aStroboSkinning[2];
  CAppProgramMETAL_Shiny m_aShiny[2];
  CAppProgramMETAL_ShinyStroboSkinning m_aShinyStrobo[2];
  CAppProgramMETAL_ShinyHilight m_ShinyHilight;
  CAppProgramMETAL_ShinyHilightSkinning m_aShinyHilightSkin[2];
  CAppProgramMETAL_UVAnimSkinning m_aUVAnim[6];
  CAppProgramMETAL_XRay m_aXRay[3];
  CAppProgramMETAL_Shield m_Shield;
  CAppProgramMETAL_Glass m_Glass;
  CAppProgramMETAL_FlashLight m_FlashLight;
  // Filled by the constructor body, which runs after the objects above exist; the addresses stay
  // valid because the static set never moves.
  CAppProgramMETAL* m_apByRow[kAppProgramMETALCount] = {};
};

// Made on first use, not before main: nothing here depends on start-up order.
SProgramSet& Set() {
  static SProgramSet s_Set;
  return s_Set;
}

}  // namespace

// Falls back to row 0, "aMTG", for an index of 35 or more, so the result is a valid reference but
// no sign that the row exists.
const SAppProgramFunctions& GetAppProgramFunctions(u32 index) {
  return kRegistry[index < kAppProgramMETALCount ? index : 0];
}

// A linear search over 35 rows; a match returns the object even when its program has not been made
// yet.
CAppProgramMETAL* GetAppProgramMETAL(u32 id) {
  for (u32 i = 0; i < kAppProgramMETALCount; ++i) {
    if (kRegistry[i].m_uId == id) return Set().m_apByRow[i];
  }
  return nullptr;
}

// The conversion to the second base class may shift the pointer, so the compiler needs the full
// class here; a null result stays null.
IAppProgram* GetAppProgramForMetal(u32 id) { return GetAppProgramMETAL(id); }

// Running it again stores the same names and marks the bindings for setup once more, while an id
// that the device's cache already holds keeps its program.
void RegisterAppProgramsMETAL() {
  SProgramSet& set = Set();
  for (u32 i = 0; i < kAppProgramMETALCount; ++i) {
    set.m_apByRow[i]->Register(kRegistry[i].m_uId, kRegistry[i].m_pszVertex, kRegistry[i].m_pszFragment);
  }
}

}  // namespace vost
