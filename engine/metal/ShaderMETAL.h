#pragma once

// The Metal bodies of the engine's shader classes (CShader, CShaderDepth,
// CShaderEnvMap, CShaderLightMap, CShaderCopy, CShaderGaussianBlur),
// installed by the device's Init:
//
// - CDefaultProgramMETAL: one program of the engine's tables with what it
//   binds: the position (and, by its class, the normal, the vertex colour
//   and the first UV set) as attributes, the model-view-projection matrix
//   and, by its class, the record's colour, its UV animation, the lighting
//   of light 0 and the projectors' texture matrices as uniforms. Names
//   resolve against the program by reflection the first time it is used; a
//   name the program lacks is not written. A program whose functions are
//   missing leaves the object without one, and it draws nothing.
// - CShaderBackEndMETAL: the record's render state from its flags, the
//   program variant the record picks (the default table of 32 entries, the
//   light-map programs by the record's projectors, the depth program), and
//   the full-screen copy and blur with the named programs "COPY" and "GAUS".
//
// The tables' objects are built by the shaders' build operations and
// deleted by their release; the programs stay with the device's cache. The
// named programs are made the first time they are needed. Main thread only.

#include "foundation/Types.h"
#include "render/ShaderBackEnd.h"

namespace vost {

class CMETALProgram;
class CRenderCall;

class CDefaultProgramMETAL {
 public:
  enum EBinds : u32 {
    kNormal = 0x1,
    kColor = 0x2,
    kUV0 = 0x4,
    kRecordColor = 0x8,
    kUVAnimation = 0x10,
    kLighting = 0x20,
    kTextureMatrix0 = 0x40,
    kTextureMatrix1 = 0x80,
  };

  /// An anonymous program of the two functions (id 0), or the program held
  /// under a four-character id, built when missing on each use.
  CDefaultProgramMETAL(const char* vertex, const char* fragment, u32 binds, u32 id = 0);

  /// Makes the program current with a fresh uniform block, binds the
  /// attributes from the record's stream and writes the uniforms, then binds
  /// unit 0 to the record's texture slot 0. False, doing nothing, without a
  /// program.
  bool Use(const CRenderCall& record);
  /// The program the object draws with; null when it could not be built.
  CMETALProgram* GetProgram();
  u32 GetBinds() const { return m_uBinds; }

 private:
  enum EUniform : u32 {
    kMVP,
    kColorUniform,
    kTranslateUV,
    kScaleUV,
    kViewPos,
    kPoint,
    kAmbient,
    kDiffuse,
    kTexture0,
    kTexture1,
    kUniformCount,
  };
  enum EAttribute : u32 { kPosition, kNormalAttribute, kColorAttribute, kUV0Attribute, kAttributeCount };

  void Resolve(CMETALProgram& program);

  const char* m_pVertex;
  const char* m_pFragment;
  u32 m_uBinds;
  u32 m_uId;
  CMETALProgram* m_pProgram = nullptr;
  /// The program the indices and offsets below belong to.
  CMETALProgram* m_pResolved = nullptr;
  i32 m_aiAttribute[kAttributeCount] = {-1, -1, -1, -1};
  i32 m_aiUniform[kUniformCount] = {};
};

class CShaderBackEndMETAL final : public IShaderBackEnd {
 public:
  static CShaderBackEndMETAL& Get();

  void BuildPrograms(CShader& shader) override;
  void ReleasePrograms(CShader& shader) override;
  /// The record's state (colour mask, depth test and writes, culling, the
  /// bent or scaled world, blending), then the shader's program variant.
  bool Begin(CShader& shader, CRenderCall& record) override;
  /// Undoes the record's exceptions; the light map's projectors go.
  void End(CShader& shader, CRenderCall& record) override;
  bool BeginCopy(CShader& shader) override;
  void EndCopy(CShader& shader) override;
  bool UseProgram(CShader& shader, u32 variant, CRenderCall& record) override;

  /// The default table's entry `variant`; null when empty or not built.
  static CDefaultProgramMETAL* GetDefaultProgram(u32 variant);
  /// The light-map shader's programs: 0 lit, 1 vertex colour, 2 drop
  /// shadow, 3 light map with drop shadow.
  static CDefaultProgramMETAL* GetLightMapProgram(u32 index);

 private:
  CShaderBackEndMETAL() = default;
};

}  // namespace vost
