/*
 * Caches uniform and attribute locations, and most uniform values, so that a draw sends GL only
 * what changed. The setters first call Resolve, which looks a name up in the cache's current
 * program when that program changed or no lookup has succeeded yet. The right program must
 * therefore be current before a set's members are used. The three sets at the end are single
 * shared instances.
 */
#include "gles/ShaderUniformGLES.h"

#include "gles/GLES.h"
#include "gles/ProgramCacheGLES.h"
#include "gles/RenderGLES.h"

#include <cmath>
#include <cstring>

namespace vost {

namespace {

CProgramCacheGLES* Cache() {
  CRenderGLES* device = CRenderGLES::Get();
  return device ? device->GetProgramCache() : nullptr;
}

}  // namespace

// --- Uniforms ---------------------------------------------------------------------------

bool CShaderUniform::Resolve() {
  // A uniform without a name keeps the location it was given and is never looked up.
  if (!m_pszName) return m_iLocation >= 0;
  const bool changed = ProgramChanged();
  // Values cached for another program say nothing about this one, so they are cleared.
  if (changed || m_iLocation < 0) Reset();
  if (changed || m_bNeedsLookup) {
    CProgramCacheGLES* cache = Cache();
    CProgramGLES* current = cache ? cache->GetCurrent() : nullptr;
    // m_bNeedsLookup is left as it was, so a first lookup that fails here is tried again on the
    // next call.
    if (!current) return false;
    m_iLocation = cache->GetUniformLocation(current, m_pszName);
    m_bNeedsLookup = 0;
  }
  return m_iLocation >= 0;
}

void CShaderUniformMatrix::Set() {
  if (Resolve()) CRenderGLES::Get()->SetMatrixUniform(m_iLocation, m_afValue);
}

void CShaderUniformMatrix::Set(const Mat44& matrix, float tolerance) {
  if (!Resolve()) return;
  const float* value = &matrix.m[0][0];
  // Compares with the value last sent, so small moves add up: with tolerance 0.01, an element
  // going from 1.0 to 1.006 is skipped, but 1.012 is sent. A tolerance of 0 always sends.
  if (!ProgramChanged()) {
    bool moved = false;
    for (u32 i = 0; i < 16 && !moved; ++i) moved = std::fabs(value[i] - m_afValue[i]) >= tolerance;
    if (!moved) return;
  }
  std::memcpy(m_afValue, value, sizeof m_afValue);
  GLES::UniformMatrix4fv(m_iLocation, m_afValue);
}

void CShaderUniformMatrix::Reset() {
  for (float& f : m_afValue) f = 0.0f;
}

void CShaderUniformVec3::SetPoint(const Vec3& point) {
  if (Resolve()) GLES::Uniform3fCached(m_iLocation, point, m_afValue);
}

void CShaderUniformVec3::SetDirection(const Vec3& direction) {
  if (Resolve()) GLES::Uniform3fDirCached(m_iLocation, direction, m_afValue);
}

void CShaderUniformVec3::Set(const Vec3& value) {
  if (Resolve()) GLES::Uniform3fIfChanged(m_iLocation, value, m_afValue);
}

void CShaderUniformVec3::Reset() { m_afValue[0] = m_afValue[1] = m_afValue[2] = 0.0f; }

void CShaderUniformVec2::Set(const Vec2& value) {
  if (!Resolve()) return;
  // Uniform values belong to a program, so an equal value must still be sent after a program
  // change.
  if (!ProgramChanged() && value == m_vValue) return;
  m_vValue = value;
  GLES::Uniform2f(m_iLocation, &value);
}

void CShaderUniformInt::Set(i32 value) {
  if (!Resolve()) return;
  if (!ProgramChanged() && value == m_iValue) return;
  m_iValue = value;
  GLES::Uniform1iv(m_iLocation, &value);
}

void CShaderUniformSampler::Set(i32 unit) {
  if (!Resolve()) return;
  if (!ProgramChanged() && unit == m_iUnit) return;
  m_iUnit = unit;
  GLES::Uniform1i(m_iLocation, unit);
}

void CShaderUniformFloatArray::Set(u32 count, const float* values) {
  // Nothing is cached here: the array is sent on every call.
  if (Resolve()) GLES::Uniform1fv(m_iLocation, &count, values);
}

// --- Attributes ---------------------------------------------------------------------------

bool CShaderAttrib::Resolve() {
  if (m_pszName && ((m_pProgramChanged && *m_pProgramChanged) || m_bNeedsLookup)) {
    CProgramCacheGLES* cache = Cache();
    CProgramGLES* current = cache ? cache->GetCurrent() : nullptr;
    if (!current) return false;
    m_iLocation = cache->GetAttribLocation(current, m_pszName);
    m_bNeedsLookup = 0;
  }
  return m_iLocation >= 0;
}

void CShaderAttrib::Bind(const CVertexStream& stream, u32 kind, bool normalised) {
  // The cast cannot wrap, as Resolve returns true only for a location of 0 or more.
  if (Resolve()) CRenderGLES::Get()->BindVertexAttrib(stream, kind, u32(m_iLocation), normalised);
}

// --- Sets -----------------------------------------------------------------------------------

SBlurUniformsGLES& GetBlurUniformsGLES() {
  static SBlurUniformsGLES s_Set;
  return s_Set;
}

SCopyUniformsGLES& GetCopyUniformsGLES() {
  static SCopyUniformsGLES s_Set;
  return s_Set;
}

SEnvMapUniformsGLES& GetEnvMapUniformsGLES() {
  static SEnvMapUniformsGLES s_Set;
  return s_Set;
}

}  // namespace vost
