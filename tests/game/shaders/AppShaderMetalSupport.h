#pragma once

// The game's shaders on Metal, against the Linux recorder: the shader
// library the game's Metal programs are made of, as a table of the function
// names the programs name, each vertex function with the attributes and
// uniforms its programs bind (the recorder places the uniforms at multiples
// of 16 bytes in the order given), and a fixture with a recorder holding
// that library as the system's Metal device, an initialised Metal device,
// the game's Metal shader manager installed and its programs registered, and
// a vertex stream with an uploaded Metal buffer. The fixture draws as the device would:
// begin, then the test reads what the shader left, then end.

#include "foundation/FourCC.h"
#include "foundation/MathConstants.h"
#include "metal/ProgramCacheMETAL.h"
#include "metal/RenderMETAL.h"
#include "platform/linux/RecordingMetal.h"
#include "render/RenderCall.h"
#include "render/RenderTypes.h"
#include "render/ShaderManager.h"
#include "render/VertexStream.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/AppShaderManager.h"
#include "shaders/WorldRenderEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace vost::test {

// --- The library -----------------------------------------------------------------------------

namespace metal_library {

constexpr u32 kVertex = kMTLFunctionTypeVertex;
constexpr u32 kFragment = kMTLFunctionTypeFragment;

constexpr u32 kMatrix = 64, kVec3 = 12, kColour = 16, kVec2 = 8, kScalar = 4;
constexpr u32 kBones = 30 * 48;

#define VOST_COMMON_UNIFORMS                                                                                     \
  {"ModelViewProjection", kMatrix}, {"vecViewPosL", kVec3}, {"mtxLightMap", kMatrix}, {"vecLightNormal", kVec3}, \
      {"colLight", kColour}, {"colColor", kColour}, {"mtxShadowMap", kMatrix}, {                                 \
    "colShadowMap", kColour                                                                                      \
  }

constexpr SRecordedUniform kGlow[] = {VOST_COMMON_UNIFORMS, {"colGlow", kColour}, {"colHighLight", kColour}, {}};
constexpr SRecordedUniform kGlowSkinning[] = {
    VOST_COMMON_UNIFORMS, {"colGlow", kColour}, {"colHighLight", kColour}, {"mtx34Bone", kBones}, {}};
constexpr SRecordedUniform kCommon[] = {VOST_COMMON_UNIFORMS, {}};
constexpr SRecordedUniform kHilight[] = {VOST_COMMON_UNIFORMS, {"colHighLight", kColour}, {}};
constexpr SRecordedUniform kHilightSkinning[] = {
    VOST_COMMON_UNIFORMS, {"colHighLight", kColour}, {"mtx34Bone", kBones}, {}};
constexpr SRecordedUniform kStroboSkinning[] = {
    VOST_COMMON_UNIFORMS, {"mtx34Bone", kBones}, {"colHighLight", kColour}, {}};
constexpr SRecordedUniform kShield[] = {{"colorShield", kColour},
                                        {"colorImpact", kColour},
                                        {"hitDirections", 8 * 16},
                                        {"numHits", kScalar},
                                        {"visibility", kScalar},
                                        VOST_COMMON_UNIFORMS,
                                        {}};
constexpr SRecordedUniform kGlass[] = {
    VOST_COMMON_UNIFORMS, {"vecObjToWorldUp", kVec3}, {"vecObjToWorldLeft", kVec3}, {}};
constexpr SRecordedUniform kUVAnim[] = {{"mtx34Bone", kBones},
                                        {"ModelViewProjection", kMatrix},
                                        {"v2TranslateUV0", kVec2},
                                        {"v2ScaleUV0", kVec2},
                                        {"v4Color", kColour},
                                        {"v4Point", kColour},
                                        {"v3Attenuation", kVec3},
                                        {"v3Ambient", kVec3},
                                        {"v3Diffuse", kVec3},
                                        {"v3Specular", kVec3},
                                        {}};
constexpr SRecordedUniform kXRay[] = {{"ModelViewProjection", kMatrix}, {"colHighLight", kColour}, {}};
constexpr SRecordedUniform kXRaySkinning[] = {
    {"ModelViewProjection", kMatrix}, {"colHighLight", kColour}, {"mtx34Bone", kBones}, {}};
constexpr SRecordedUniform kGround[] = {{"ModelViewProjection", kMatrix},
                                        {"mtxLightMap", kMatrix},
                                        {"vecLightNormal", kVec3},
                                        {"colLight", kColour},
                                        {"mtxShadowMap", kMatrix},
                                        {"colShadowMap", kColour},
                                        {}};
constexpr SRecordedUniform kProjectile[] = {
    {"ModelViewProjection", kMatrix}, {"vecPrevPosL", kVec3}, {"vecSideNormalL", kVec3},
    {"argbColor", kColour},           {"fScale", kScalar},    {}};
constexpr SRecordedUniform kForceField[] = {
    {"ModelViewProjection", kMatrix}, {"vUV1Offset", kVec2}, {"vUV2Offset", kVec2}, {}};
constexpr SRecordedUniform kFlare[] = {
    {"ModelViewProjection", kMatrix}, {"vUV1Offset", kVec2}, {"vecViewPosL", kVec3}, {}};
constexpr SRecordedUniform kCircleFade[] = {
    {"ModelViewProjection", kMatrix}, {"invRadius", kScalar}, {"origin", kVec2}, {}};
constexpr SRecordedUniform kBoxFade[] = {{"ModelViewProjection", kMatrix}, {"origin", kVec2}, {"dims", kVec2}, {}};
constexpr SRecordedUniform kDepthSkinning[] = {{"ModelViewProjection", kMatrix}, {"mtx34Bone", kBones}, {}};

#undef VOST_COMMON_UNIFORMS

constexpr const char* kLit[] = {"position", "normal", "uv0", "color", nullptr};
constexpr const char* kLitSkinned[] = {"position", "normal", "uv0", "color", "index", "weight", nullptr};
constexpr const char* kUVAnimSingle[] = {"position", "uv0", "index", "weight", nullptr};
constexpr const char* kUVAnimVertex[] = {"position", "color", "uv0", "index", "weight", nullptr};
constexpr const char* kPosition[] = {"position", nullptr};
constexpr const char* kPositionSkinned[] = {"position", "index", "weight", nullptr};
constexpr const char* kTwoUVSets[] = {"position", "normal", "color", "uv0", "uv1", nullptr};
constexpr const char* kTracer[] = {"position", "normal", "uv0", "color", nullptr};
constexpr const char* kFade[] = {"position", "color", "uv0", nullptr};

constexpr SRecordedFunction kFunctions[] = {
    // Vertex functions, with what their programs bind.
    {"vs_matte", kVertex, kLit, kGlow},
    {"vs_matteskinning", kVertex, kLitSkinned, kGlowSkinning},
    {"vs_matteskinninghard", kVertex, kLitSkinned, kGlowSkinning},
    {"vs_mattebloom", kVertex, kLit, kGlow},
    {"vs_mattebloomskinning", kVertex, kLitSkinned, kGlowSkinning},
    {"vs_mattebloomskinninghard", kVertex, kLitSkinned, kGlowSkinning},
    {"vs_mattehilight", kVertex, kLit, kHilight},
    {"vs_matteskinninghilight", kVertex, kLitSkinned, kHilightSkinning},
    {"vs_matteskinninghardhilight", kVertex, kLitSkinned, kHilightSkinning},
    {"vs_shiny", kVertex, kLit, kCommon},
    {"vs_shinyskinning", kVertex, kLitSkinned, kStroboSkinning},
    {"vs_shinyskinninghard", kVertex, kLitSkinned, kStroboSkinning},
    {"vs_shinyhilight", kVertex, kLit, kHilight},
    {"vs_shinyskinninghilight", kVertex, kLitSkinned, kHilightSkinning},
    {"vs_shinyskinninghardhilight", kVertex, kLitSkinned, kHilightSkinning},
    {"vs_default_uvanim_ucolor_skinning", kVertex, kUVAnimSingle, kUVAnim},
    {"vs_default_uvanim_ucolor_skinninghard", kVertex, kUVAnimSingle, kUVAnim},
    {"vs_default_uvanim_vcolor_skinning", kVertex, kUVAnimVertex, kUVAnim},
    {"vs_default_uvanim_vcolor_skinninghard", kVertex, kUVAnimVertex, kUVAnim},
    {"vs_xray", kVertex, kPosition, kXRay},
    {"vs_xrayskinning", kVertex, kPositionSkinned, kXRaySkinning},
    {"vs_xrayskinninghard", kVertex, kPositionSkinned, kXRaySkinning},
    {"vs_shield", kVertex, kLit, kShield},
    {"vs_glass", kVertex, kLit, kGlass},
    {"vs_flashlight", kVertex, kLit, kCommon},
    {"vs_ground", kVertex, kTwoUVSets, kGround},
    {"vs_projectile", kVertex, kTracer, kProjectile},
    {"vs_forcefield", kVertex, kTwoUVSets, kForceField},
    {"vs_flare", kVertex, kTwoUVSets, kFlare},
    {"vs_boxcirclefadeout", kVertex, kFade, kCircleFade},
    {"vs_boxfadeout", kVertex, kFade, kBoxFade},
    {"vs_depthskinning", kVertex, kPositionSkinned, kDepthSkinning},
    {"vs_depthskinninghard", kVertex, kPositionSkinned, kDepthSkinning},
    // Fragment functions.
    {"fs_matteglowmap", kFragment, nullptr, nullptr},
    {"fs_mattebloom", kFragment, nullptr, nullptr},
    {"fs_matte_strobo", kFragment, nullptr, nullptr},
    {"fs_matte", kFragment, nullptr, nullptr},
    {"fs_mattenoshadowmap", kFragment, nullptr, nullptr},
    {"fs_mattehilight", kFragment, nullptr, nullptr},
    {"fs_mattedistancefield", kFragment, nullptr, nullptr},
    {"fs_mattedistancefieldnoshadowmap", kFragment, nullptr, nullptr},
    {"fs_shiny", kFragment, nullptr, nullptr},
    {"fs_shinynoshadowmap", kFragment, nullptr, nullptr},
    {"fs_shiny_strobo", kFragment, nullptr, nullptr},
    {"fs_shinyhilight", kFragment, nullptr, nullptr},
    {"fs_default_ucolor", kFragment, nullptr, nullptr},
    {"fs_default_vcolor", kFragment, nullptr, nullptr},
    {"fs_default_vcolor_add", kFragment, nullptr, nullptr},
    {"fs_xray", kFragment, nullptr, nullptr},
    {"fs_shield", kFragment, nullptr, nullptr},
    {"fs_glass", kFragment, nullptr, nullptr},
    {"fs_flashlight", kFragment, nullptr, nullptr},
    {"fs_ground", kFragment, nullptr, nullptr},
    {"fs_projectile", kFragment, nullptr, nullptr},
    {"fs_forcefield", kFragment, nullptr, nullptr},
    {"fs_flare", kFragment, nullptr, nullptr},
    {"fs_boxcirclefadeout", kFragment, nullptr, nullptr},
    {"fs_boxfadeout", kFragment, nullptr, nullptr},
};

constexpr u32 kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

}  // namespace metal_library

/// The library rows with `name`'s row replaced (other attributes or
/// uniforms) or, with `replacement` null, left out.
inline std::vector<SRecordedFunction> LibraryWith(const char* name, const SRecordedFunction* replacement) {
  std::vector<SRecordedFunction> rows;
  for (const SRecordedFunction& row : metal_library::kFunctions) {
    if (std::strcmp(row.m_pName, name) != 0) {
      rows.push_back(row);
    } else if (replacement) {
      rows.push_back(*replacement);
    }
  }
  return rows;
}

// --- The fixture -------------------------------------------------------------------------------

class AppShaderMetal : public ::testing::Test {
 protected:
  /// Float position, normal, colour and both UV sets.
  static constexpr u32 kFullFormat = 0x2121 | 0x8000;

  void SetUp() override {
    ASSERT_TRUE(m_spMetal->AddFunctions(metal_library::kFunctions, metal_library::kFunctionCount));
    StartDevice();
    CShaderManager::Set(m_spManager.get());
    CGameShaderManager::RegisterPrograms();
    m_spRenderEnv = new CWorldRenderEnv();
    m_spInstance = new CASInstanceEnv();
    m_spInstance->m_wpRenderEnv = m_spRenderEnv.Get();
    UseFormat(kFullFormat);
  }
  void TearDown() override {
    CShaderManager::Set(nullptr);
    m_Stream.Clear();
    m_spDevice.reset();
    SetSystemDefaultMetalDevice(nullptr);
  }

  void StartDevice() {
    SetSystemDefaultMetalDevice(m_spMetal.get());
    m_spDevice = std::make_unique<CRenderMETAL>();
    ASSERT_TRUE(m_spDevice->Init());
  }
  /// Another device over another library (the first goes); nothing is
  /// registered with it.
  void ReplaceDevice(const std::vector<SRecordedFunction>& library) {
    const u32 format = m_Stream.m_uFormat;
    m_Stream.Clear();
    m_spDevice.reset();
    m_spMetal = std::make_unique<CRecordingMetal>();
    ASSERT_TRUE(m_spMetal->AddFunctions(library.data(), u32(library.size())));
    StartDevice();
    UseFormat(format);
  }
  /// The test's stream in `format`, four vertices uploaded: the device binds
  /// a stream's components only once its Metal buffer exists.
  void UseFormat(u32 format) {
    ASSERT_TRUE(m_Stream.Create(format, 4, kPrimitiveTriangles, 0));
    ASSERT_NE(m_Stream.Lock(0, 4), nullptr);
    m_Stream.Unlock();
  }

  CRenderMETAL& Device() { return *m_spDevice; }
  CGameShaderManager& Manager() { return *m_spManager; }
  CProgramCache& Cache() { return m_spDevice->GetProgramCache(); }
  CMETALProgram* Current() { return Cache().GetCurrent(); }
  u32 CurrentId() { return Current() ? Current()->GetId() : 0; }
  /// The current program's two function names, "vertex/fragment".
  std::string CurrentFunctions() {
    CMETALProgram* program = Current();
    if (!program) return "none";
    const SMetalFunction* fragment = program->GetFragmentFunction();
    return std::string(program->GetVertexFunction()->m_pName) + "/" + (fragment ? fragment->m_pName : "");
  }

  /// A record of the test's stream drawn by `shader` for the test's
  /// instance, with identity model and viewer matrices.
  CRenderCall Record(CShader& shader) {
    CRenderCall record;
    record.m_pShader = &shader;
    record.m_pVertexStream = &m_Stream;
    record.m_pWorld = &kMatrix43Identity;
    record.m_pAuxMatrix1 = &kMatrix43Identity;
    record.m_wpContextObject = m_spInstance.Get();
    return record;
  }
  /// Begins a record as the device would (a fresh vertex layout, its model
  /// matrix current); false when the shader declines it.
  bool Begin(CRenderCall& record) {
    Device().ClearVertexLayout();
    Device().SetWorld(record.m_pWorld);
    return record.m_pShader->BeginMetal(record);
  }
  void End(CRenderCall& record) { record.m_pShader->EndMetal(record); }

  /// `count` floats of uniform `name` in the current program's block; empty
  /// when the program does not declare it.
  std::vector<float> Uniform(const char* name, u32 count) {
    CMETALProgram* program = Current();
    const i32 offset = program ? program->GetUniformIndex(name) : -1;
    if (offset < 0 || !program->GetUniformBlock()) return {};
    std::vector<float> values(count);
    std::memcpy(values.data(), program->GetUniformBlock() + offset, count * 4);
    return values;
  }
  Mat44 Matrix(const char* name) {
    Mat44 m;
    const std::vector<float> values = Uniform(name, 16);
    if (values.size() == 16) std::memcpy(m.m, values.data(), 64);
    return m;
  }
  /// The stream component bound to attribute `name` of the current program
  /// for this draw; -1 when none is.
  i32 BoundComponent(const char* name) {
    CMETALProgram* program = Current();
    const i32 index = program ? program->GetAttributeIndex(name) : -1;
    if (index < 0 || index > Device().GetHighestAttribute()) return -1;
    const u32 slot = Device().GetVertexAttribute(u32(index)).m_uSlot;
    return (Device().GetUsedSlots() >> slot) & 1 ? i32(slot) : -1;
  }

  std::unique_ptr<CRecordingMetal> m_spMetal = std::make_unique<CRecordingMetal>();
  std::unique_ptr<CRenderMETAL> m_spDevice;
  std::unique_ptr<CGameShaderManager> m_spManager = std::make_unique<CGameShaderManager>();
  TSmartPtr<CWorldRenderEnv> m_spRenderEnv;
  TSmartPtr<CASInstanceEnv> m_spInstance;
  CVertexStream m_Stream;
};

}  // namespace vost::test
