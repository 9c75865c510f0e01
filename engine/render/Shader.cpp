/*
 * Connects shaders to the back ends that do the real work. Each virtual operation forwards the
 * shader itself to the installed OpenGL ES or Metal back end, and without one the void calls do
 * nothing and the others return false. The two static helpers at the end depend on no back end:
 * they work out a record's program variant and its adjusted model matrix from the record alone.
 */
#include "render/Shader.h"

#include "foundation/MathConstants.h"
#include "render/RenderCall.h"
#include "render/RenderTypes.h"
#include "render/ShaderBackEnd.h"
#include "render/VertexStream.h"

namespace vost {

VOST_DEFINE_RTTI(CShader, "CShader", IObject);

CShader::CShader() { m_aeTextureSemantic[0] = 2; }

IShaderBackEnd* CShader::ms_pBackEndGL = nullptr;

void CShader::BuildProgramsGL() {
  if (ms_pBackEndGL) ms_pBackEndGL->BuildPrograms(*this);
}

void CShader::ReleaseProgramsGL() {
  if (ms_pBackEndGL) ms_pBackEndGL->ReleasePrograms(*this);
}

bool CShader::BeginGL(CRenderCall& record) { return ms_pBackEndGL && ms_pBackEndGL->Begin(*this, record); }

void CShader::EndGL(CRenderCall& record) {
  if (ms_pBackEndGL) ms_pBackEndGL->End(*this, record);
}

bool CShader::BeginCopyGL() { return ms_pBackEndGL && ms_pBackEndGL->BeginCopy(*this); }

void CShader::EndCopyGL() {
  if (ms_pBackEndGL) ms_pBackEndGL->EndCopy(*this);
}

bool CShader::UseProgramGL(u32 variant, CRenderCall& record) {
  return ms_pBackEndGL && ms_pBackEndGL->UseProgram(*this, variant, record);
}

IShaderBackEnd* CShader::ms_pBackEndMetal = nullptr;

void CShader::BuildProgramsMetal() {
  if (ms_pBackEndMetal) ms_pBackEndMetal->BuildPrograms(*this);
}

void CShader::ReleaseProgramsMetal() {
  if (ms_pBackEndMetal) ms_pBackEndMetal->ReleasePrograms(*this);
}

bool CShader::BeginMetal(CRenderCall& record) { return ms_pBackEndMetal && ms_pBackEndMetal->Begin(*this, record); }

void CShader::EndMetal(CRenderCall& record) {
  if (ms_pBackEndMetal) ms_pBackEndMetal->End(*this, record);
}

bool CShader::BeginCopyMetal() { return ms_pBackEndMetal && ms_pBackEndMetal->BeginCopy(*this); }

void CShader::EndCopyMetal() {
  if (ms_pBackEndMetal) ms_pBackEndMetal->EndCopy(*this);
}

bool CShader::UseProgramMetal(u32 variant, CRenderCall& record) {
  return ms_pBackEndMetal && ms_pBackEndMetal->UseProgram(*this, variant, record);
}

u32 CShader::GetProgramIndex(const CRenderCall& record) {
  const bool normals = record.m_pVertexStream && (record.m_pVertexStream->m_uFormat & kFormatNormal) != 0;
  u32 base;
  // All three conditions are needed: a lit record whose vertices lack normals falls through to the
  // choice by colour mode.
  if ((record.m_uFlags & RCF_LIT) && record.m_bContextColors && normals) {
    base = 1;
  } else if (record.m_eColorMode == 1) {
    base = 3;
  } else if (record.m_eColorMode == 0) {
    base = 2;
  } else {
    base = 0;
  }
  // The missing texture is tested first, so an untextured record ignores RCF_UVANIM. A lit record
  // gets 17 without a texture, 9 with a texture and animation, and 1 with a texture alone.
  if (!record.m_apTextures[0]) return base + 16;
  return (record.m_uFlags & RCF_UVANIM) ? base + 8 : base;
}

bool CShader::GetDrawWorld(const CRenderCall& record, Matrix43& out) {
  if (!(record.m_uFlags & (RCF_SCALED | RCF_BEND))) return false;
  // A record without a world matrix starts from the identity. The changes go into the copy, so the
  // record's own matrix is not altered.
  out = record.m_pWorld ? *record.m_pWorld : kMatrix43Identity;
  if (record.m_uFlags & RCF_SCALED) {
    // Only the three axis rows are scaled; the translation row is left alone, so the object grows
    // in place.
    for (int axis = 0; axis < 3; ++axis) out.rows[axis] *= record.m_fScale;
  }
  if (record.m_uFlags & RCF_BEND) {
    // The bend is added after scaling and is therefore not scaled itself: an x of 1 with scale 2
    // and bend 0.5 gives 2.5, not 3. The bend's y goes into the row's z.
    out.rows[1].x += record.m_vBend.x;
    out.rows[1].z += record.m_vBend.y;
  }
  return true;
}

}  // namespace vost
