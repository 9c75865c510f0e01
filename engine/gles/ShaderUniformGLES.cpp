#include "gles/ShaderUniformGLES.h"

#include "gles/GLES.h"
#include "gles/ProgramCacheGLES.h"
#include "gles/RenderGLES.h"

namespace vost {

namespace {

CProgramCacheGLES* Cache() {
  CRenderGLES* device = CRenderGLES::Get();
  return device ? device->GetProgramCache() : nullptr;
}

}  // namespace

// --- Uniforms ---------------------------------------------------------------------------

bool CShaderUniform::Resolve() {
  if (!m_pszName) return m_iLocation >= 0;
  const bool changed = ProgramChanged();
  if (changed || m_iLocation < 0) Reset();
  if (changed || m_bNeedsLookup) {
    CProgramCacheGLES* cache = Cache();
    CProgramGLES* current = cache ? cache->GetCurrent() : nullptr;
    if (!current) return false;
    m_iLocation = cache->GetUniformLocation(current, m_pszName);
    m_bNeedsLookup = 0;
  }
  return m_iLocation >= 0;
}

void CShaderUniformMatrix::Set() {
  if (Resolve()) CRenderGLES::Get()->SetMatrixUniform(m_iLocation, m_afValue);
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

void CShaderUniformVec3::Reset() { m_afValue[0] = m_afValue[1] = m_afValue[2] = 0.0f; }

void CShaderUniformVec2::Set(const Vec2& value) {
  if (!Resolve()) return;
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
  if (Resolve()) GLES::Uniform1fv(m_iLocation, &count, values);
}

// --- Attributes ---------------------------------------------------------------------------

void CShaderAttrib::Bind(const CVertexStream& stream, u32 kind, bool normalised) {
  if (m_pszName && ((m_pProgramChanged && *m_pProgramChanged) || m_bNeedsLookup)) {
    CProgramCacheGLES* cache = Cache();
    CProgramGLES* current = cache ? cache->GetCurrent() : nullptr;
    if (!current) return;
    m_iLocation = cache->GetAttribLocation(current, m_pszName);
    m_bNeedsLookup = 0;
  }
  if (m_iLocation >= 0) CRenderGLES::Get()->BindVertexAttrib(stream, kind, u32(m_iLocation), normalised);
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
