#pragma once

// CUniformWriterMETAL: the Metal device's matrices, lights and texture
// projectors, and the writers that store values computed from them into the
// current program's uniform block, at byte offsets from the program's
// reflection. The block is plain memory (a slice of the uniform ring); no
// Metal call is made here.
//
// Every write is checked against the block's size: a write that does not fit
// (or a missing block) stores nothing and answers false, so a stale offset
// cannot write past the block. Colours are {a, r, g, b} and are written
// r, g, b(, a). The products view x projection and world x view x projection
// are kept lazily behind two dirty flags. Main thread only.
//
// Internal to the metal library: the Metal device's uniform writers.

#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/Types.h"
#include "render/RenderDevice.h"

namespace vost {

class CUniformWriterMETAL {
 public:
  static constexpr u32 kLights = 4;
  static constexpr u32 kProjectors = 4;

  CUniformWriterMETAL();

  /// The block the writers fill; null or size 0 makes every write fail.
  void SetBlock(u8* block, u32 size) {
    m_pBlock = block;
    m_uBlockSize = block ? size : 0;
  }

  // --- Device state ---------------------------------------------------------------

  void SetView(const Matrix43& view);
  void SetProjection(const Mat44& projection);
  /// Nothing when `world` is the current pointer; null counts as identity.
  void SetWorld(const Matrix43* world);
  void SetWorldIdentity();
  const Matrix43* GetWorldPointer() const { return m_pWorld; }
  /// After a new encoder: the world pointer is forgotten, both products are
  /// recomputed on next use and the projectors are cleared.
  void Reset();
  void SetLight(u32 index, const SRenderLight* light);
  /// Projector `n`'s texture matrix (not copied) and its world-space flag:
  /// 0 means the matrix is relative to the drawn object's world.
  void SetTextureProjector(u32 n, const Matrix43* matrix, u32 worldSpace);

  // --- Writers ----------------------------------------------------------------------

  bool SetIntUniform(u32 offset, i32 value) { return Write(offset, &value, 4); }
  bool SetFloatUniform(u32 offset, float value) { return Write(offset, &value, 4); }
  /// The bytes after the two or three floats are left unchanged.
  bool SetVec2Uniform(u32 offset, const Vec2& value);
  bool SetVec3Uniform(u32 offset, const Vec3& value);
  /// r, g, b, a.
  bool SetVec4Uniform(u32 offset, const Color4& color);
  bool SetFloat4Uniform(u32 offset, const float* values) { return Write(offset, values, 16); }
  bool SetFloatArrayUniform(u32 offset, u32 count, const float* values) { return Write(offset, values, count * 4ull); }
  bool SetVec4ArrayUniform(u32 offset, u32 count, const float* values) { return Write(offset, values, count * 16ull); }
  bool SetMatrix3x4ArrayUniform(u32 offset, const float* matrices, u32 count) {
    return Write(offset, matrices, count * 48ull);
  }
  bool SetMatrixUniform(u32 offset, const Mat44& matrix) { return Write(offset, &matrix, 64); }
  /// World x view x projection, brought up to date first.
  bool UpdateMatrices(u32 offset);
  /// View x projection, brought up to date first.
  bool UpdateModelMatrices(u32 offset);
  /// Identity without a projector at n; else its matrix widened to 4x4,
  /// times world first unless the projector is in world space.
  bool SetUniformTextureMatrix(u32 offset, u32 n);
  /// A point light's position in object space with w 1; a directional
  /// light's negated direction in object space with w 0.
  void GetLightViewVector(float out[4], u32 light) const;
  bool SetUniformLightViewPos(u32 offset, const Vec3& point);
  bool SetUniformLightViewDir(u32 offset, const Vec3& direction);
  bool SetUniformLightAttenuation(u32 offset, u32 light);
  /// The given colour times light i's diffuse, specular or ambient colour,
  /// channel by channel; r, g, b are written.
  bool SetUniformLightDiffuse(u32 offset, u32 light, const Color4& color);
  bool SetUniformLightSpecular(u32 offset, u32 light, const Color4& color);
  bool SetUniformLightAmbient(u32 offset, u32 light, const Color4& color);

  const Mat44& GetWorld() const { return m_World; }
  /// How often each product was recomputed, for the lazy-update checks.
  u32 GetViewProjectionBuilds() const { return m_uViewProjectionBuilds; }
  u32 GetWorldViewProjectionBuilds() const { return m_uWorldViewProjectionBuilds; }

 private:
  bool Write(u32 offset, const void* data, u64 size);
  bool WriteLitColor(u32 offset, const Color4& light, const Color4& color);
  const SRenderLight& Light(u32 index) const { return m_aLights[index < kLights ? index : 0]; }
  void UpdateViewProjection();

  u8* m_pBlock = nullptr;
  u32 m_uBlockSize = 0;
  const Matrix43* m_pWorld;
  Mat44 m_Projection;
  Mat44 m_View;
  Mat44 m_World;
  Mat44 m_ViewProjection;
  Mat44 m_WorldViewProjection;
  bool m_bViewProjectionDirty = false;
  bool m_bWorldViewProjectionDirty = false;
  SRenderLight m_aLights[kLights];
  const Matrix43* m_apProjectors[kProjectors] = {};
  u32 m_auProjectorWorldSpace[kProjectors] = {};
  u32 m_uViewProjectionBuilds = 0;
  u32 m_uWorldViewProjectionBuilds = 0;
};

}  // namespace vost
