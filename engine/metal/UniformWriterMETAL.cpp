/*
 * Computes matrix and light values from stored device state and copies them into the current
 * uniform block. The setters store state and mark the combined matrices as outdated; the Update
 * methods rebuild what is outdated and then write it. SetBlock must have supplied a block before a
 * writer can succeed. World and projector matrices are compared or kept by pointer, so their
 * lifetime and identity matter to the caller.
 */
#include "metal/UniformWriterMETAL.h"

#include "foundation/MathConstants.h"

#include <cstring>

namespace vost {

CUniformWriterMETAL::CUniformWriterMETAL()
    : m_pWorld(&kMatrix43Identity),
      m_Projection(kMat44Identity),
      m_View(kMat44Identity),
      m_World(kMat44Identity),
      m_ViewProjection(kMat44Identity),
      m_WorldViewProjection(kMat44Identity) {}

bool CUniformWriterMETAL::Write(u32 offset, const void* data, u64 size) {
  // The sum is taken in 64 bits so that it cannot wrap: offset 0xFFFFFFF0 plus 64 is 0x100000030
  // and is refused, where 32 bits would give 0x30 and pass.
  if (!m_pBlock || !data || static_cast<u64>(offset) + size > m_uBlockSize) return false;
  std::memcpy(m_pBlock + offset, data, size);
  return true;
}

void CUniformWriterMETAL::SetView(const Matrix43& view) {
  m_View = Mat44::FromMatrix43(view);
  m_bViewProjectionDirty = true;
  m_bWorldViewProjectionDirty = true;
}

void CUniformWriterMETAL::SetProjection(const Mat44& projection) {
  m_Projection = projection;
  m_bViewProjectionDirty = true;
  m_bWorldViewProjectionDirty = true;
}

void CUniformWriterMETAL::SetWorld(const Matrix43* world) {
  if (!world) world = &kMatrix43Identity;
  // Compares addresses, not contents: a matrix edited in place under the same pointer is not
  // picked up until another pointer or Reset comes between.
  if (world == m_pWorld) return;
  m_pWorld = world;
  m_World = Mat44::FromMatrix43(*world);
  m_bWorldViewProjectionDirty = true;
}

void CUniformWriterMETAL::SetWorldIdentity() { SetWorld(&kMatrix43Identity); }

void CUniformWriterMETAL::Reset() {
  // SetWorld replaces null by the identity's address, so null matches no later call and the next
  // SetWorld converts its matrix again. Until then m_World keeps its old value.
  m_pWorld = nullptr;
  m_bViewProjectionDirty = true;
  m_bWorldViewProjectionDirty = true;
  for (u32 n = 0; n < kProjectors; ++n) m_apProjectors[n] = nullptr;
}

void CUniformWriterMETAL::SetLight(u32 index, const SRenderLight* light) {
  // The light is copied, so the caller's record may change afterwards; a null light or an index
  // past 3 changes nothing.
  if (index < kLights && light) m_aLights[index] = *light;
}

void CUniformWriterMETAL::SetTextureProjector(u32 n, const Matrix43* matrix, u32 worldSpace) {
  if (n >= kProjectors) return;
  m_apProjectors[n] = matrix;
  m_auProjectorWorldSpace[n] = worldSpace;
}

bool CUniformWriterMETAL::SetVec2Uniform(u32 offset, const Vec2& value) {
  const float v[2] = {value.x, value.y};
  return Write(offset, v, sizeof(v));
}

bool CUniformWriterMETAL::SetVec3Uniform(u32 offset, const Vec3& value) {
  const float v[3] = {value.x, value.y, value.z};
  return Write(offset, v, sizeof(v));
}

bool CUniformWriterMETAL::SetVec4Uniform(u32 offset, const Color4& color) {
  const float v[4] = {color.r, color.g, color.b, color.a};
  return Write(offset, v, sizeof(v));
}

void CUniformWriterMETAL::UpdateViewProjection() {
  if (!m_bViewProjectionDirty) return;
  Mat44::Multiply(m_ViewProjection, m_View, m_Projection);
  m_bViewProjectionDirty = false;
  ++m_uViewProjectionBuilds;
}

bool CUniformWriterMETAL::UpdateMatrices(u32 offset) {
  if (m_bWorldViewProjectionDirty) {
    // Must come first, since the product below reads m_ViewProjection. When only the world
    // changed, this returns at once and one multiplication is enough.
    UpdateViewProjection();
    Mat44::Multiply(m_WorldViewProjection, m_World, m_ViewProjection);
    m_bWorldViewProjectionDirty = false;
    ++m_uWorldViewProjectionBuilds;
  }
  return Write(offset, &m_WorldViewProjection, 64);
}

bool CUniformWriterMETAL::UpdateModelMatrices(u32 offset) {
  // Leaves the world product's flag set, so a later UpdateMatrices still rebuilds that product.
  UpdateViewProjection();
  return Write(offset, &m_ViewProjection, 64);
}

bool CUniformWriterMETAL::SetUniformTextureMatrix(u32 offset, u32 n) {
  const Matrix43* projector = n < kProjectors ? m_apProjectors[n] : nullptr;
  if (!projector) return Write(offset, &kMat44Identity, 64);
  Mat44 matrix = Mat44::FromMatrix43(*projector);
  // World goes on the left so that an object-space point is taken to world space before the
  // projector applies. The result overwrites the right operand, so Multiply must allow that.
  if (m_auProjectorWorldSpace[n] == 0) Mat44::Multiply(matrix, m_World, matrix);
  return Write(offset, &matrix, 64);
}

void CUniformWriterMETAL::GetLightViewVector(float out[4], u32 index) const {
  const SRenderLight& light = Light(index);
  const bool positional = light.m_uKind != 0;
  const Vec3 v = positional ? m_World.InverseTransformPoint(light.m_vPosition)
                            : m_World.InverseTransformVector(light.m_vPosition * -1.0f);
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = positional ? 1.0f : 0.0f;
}

bool CUniformWriterMETAL::SetUniformLightViewPos(u32 offset, const Vec3& point) {
  return SetVec3Uniform(offset, m_World.InverseTransformPoint(point));
}

bool CUniformWriterMETAL::SetUniformLightViewDir(u32 offset, const Vec3& direction) {
  return SetVec3Uniform(offset, m_World.InverseTransformVector(direction));
}

bool CUniformWriterMETAL::SetUniformLightAttenuation(u32 offset, u32 light) {
  return SetVec3Uniform(offset, Light(light).m_vAttenuation);
}

bool CUniformWriterMETAL::WriteLitColor(u32 offset, const Color4& light, const Color4& color) {
  return SetVec3Uniform(offset, Vec3{light.r * color.r, light.g * color.g, light.b * color.b});
}

// The light record's colours are read by name, in the order the OpenGL ES
// device uses them, so both back ends light a record alike.
bool CUniformWriterMETAL::SetUniformLightDiffuse(u32 offset, u32 light, const Color4& color) {
  return WriteLitColor(offset, Light(light).m_Diffuse, color);
}

bool CUniformWriterMETAL::SetUniformLightSpecular(u32 offset, u32 light, const Color4& color) {
  return WriteLitColor(offset, Light(light).m_Specular, color);
}

bool CUniformWriterMETAL::SetUniformLightAmbient(u32 offset, u32 light, const Color4& color) {
  return WriteLitColor(offset, Light(light).m_Ambient, color);
}

}  // namespace vost
