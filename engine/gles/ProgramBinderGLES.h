#pragma once

// Program binders: one object per entry of the built-in program tables
// (ShaderGLES.cpp). A binder loads its anonymous program from the device's
// program cache when it is made, looks every location it feeds up once by
// name, and on Apply makes the program current and uploads what one draw
// record needs: the model-view-projection matrix, colours, uv animation,
// the dynamic light, projector texture matrices, vertex attributes from the
// record's stream, samplers (once: they live in the program) and textures.
// Matrix, uv and light values are compared with the binder's own caches, so
// static geometry re-sends little.
//
// A binder owns nothing: its program stays with the cache when the binder is
// deleted. The device must exist when one is made or applied. Main thread
// only.
//
// The game's shaders fall back to these binders' programs, and its tests
// look them up to see which program drew.

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "gles/RenderGLES.h"

namespace vost {

class CProgramGLES;
class CRenderCall;

/// The uniforms and attributes of the dynamic-light programs.
struct SDynLightUniformsGLES {
  /// Looks the block's locations up on `program` ("attribUV0" only with
  /// `uv`) and zeroes the matrix cache.
  void Init(const CProgramGLES* program, bool uv);
  /// Matrix, position (and uv) attributes, material colours, eye position,
  /// light 0 and the normal attribute.
  void Apply(const CRenderCall& record);

  i32 m_iModelViewProjection = -1;
  i32 m_iPosition = -1;
  i32 m_iUV0 = -1;
  i32 m_iNormal = -1;
  i32 m_iViewPos = -1;
  float m_afModelViewProjection[16] = {};
  SLightUniformsGLES m_Light;
};

class CProgramBinderGLES {
 public:
  /// Loads the anonymous program of the two source files; null on failure.
  CProgramBinderGLES(const char* vertexFile, const char* fragmentFile);
  virtual ~CProgramBinderGLES() = default;
  CProgramBinderGLES(const CProgramBinderGLES&) = delete;
  CProgramBinderGLES& operator=(const CProgramBinderGLES&) = delete;

  /// Makes the program current and feeds it the record; false, with
  /// nothing done, when the program failed to build.
  virtual bool Apply(const CRenderCall& record) = 0;

  CProgramGLES* GetProgram() const { return m_pProgram; }
  /// Set once the failure of this binder's program was logged.
  bool m_bFailureReported = false;

 protected:
  i32 Uniform(const char* name) const;
  i32 Attrib(const char* name) const;
  /// Makes the program current; false without one.
  bool Use();
  /// The model-view-projection matrix, through the binder's cache unless
  /// `everyTime`.
  void SendModelViewProjection(bool everyTime = false);
  void BindAttrib(const CRenderCall& record, u32 kind, i32 location, bool normalised);
  /// The uv offset and scale of an animated record ((0, 0) and (1, 1)
  /// otherwise), each when it differs from its cache.
  void SendUVAnimation(const CRenderCall& record);
  /// "u_texture0" = 0 ... for `count` samplers, the first time only.
  void SendSamplersOnce(u32 count);
  /// Units 0 .. count - 1 take the record's texture slots.
  static void BindTextures(const CRenderCall& record, u32 count);

  CProgramGLES* m_pProgram;
  i32 m_iModelViewProjection = -1;
  i32 m_iColor = -1;
  i32 m_iTranslateUV = -1;
  i32 m_iScaleUV = -1;
  i32 m_aiSampler[2] = {-1, -1};
  i32 m_aiTextureMatrix[2] = {-1, -1};
  i32 m_iPosition = -1;
  i32 m_iColorAttrib = -1;
  i32 m_iUV0 = -1;
  i32 m_iNormal = -1;
  float m_afModelViewProjection[16] = {};
  Vec2 m_vTranslateCache{0, 0};
  Vec2 m_vScaleCache{0, 0};
  bool m_bSamplersSet = false;
};

// The binders; their table entries and source files are in ShaderGLES.cpp.
// "UColor": the record's colour; "VColor": vertex colours times it; "UVAnim":
// with uv offset and scale; "DynLight": lit by light 0; "NoTex": untextured.

class CProgramBinderGLES_UColor : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_UColor(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
};

class CProgramBinderGLES_VColor : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_VColor(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
};

class CProgramBinderGLES_UVAnimUColor : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_UVAnimUColor(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
};

class CProgramBinderGLES_UVAnimVColor : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_UVAnimVColor(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
};

class CProgramBinderGLES_DynLight : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_DynLight(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
  SDynLightUniformsGLES m_Block;
};

class CProgramBinderGLES_UVAnimDynLight : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_UVAnimDynLight(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
  SDynLightUniformsGLES m_Block;
};

class CProgramBinderGLES_UColorNoTex : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_UColorNoTex(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
};

class CProgramBinderGLES_VColorNoTex : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_VColorNoTex(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
};

class CProgramBinderGLES_DynLightNoTex : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_DynLightNoTex(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
  SDynLightUniformsGLES m_Block;
};

/// Position only: the depth pass.
class CProgramBinderGLES_Pos : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_Pos(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
};

/// Vertex colours under a light-map projector (unit 1, "u_mtxTex1").
class CProgramBinderGLES_LightMapVColor : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_LightMapVColor(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
};

/// Lit by light 0 under a light-map projector.
class CProgramBinderGLES_LightMapDynLight : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_LightMapDynLight(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
  SDynLightUniformsGLES m_Block;
};

/// A drop-shadow projector's own geometry; its matrix is sent every time.
class CProgramBinderGLES_DropShadow : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_DropShadow(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
};

/// A drop shadow with a second projector; its matrix is sent every time.
class CProgramBinderGLES_LightMapDropShadow : public CProgramBinderGLES {
 public:
  CProgramBinderGLES_LightMapDropShadow(const char* vertexFile, const char* fragmentFile);
  bool Apply(const CRenderCall& record) override;
};

}  // namespace vost
