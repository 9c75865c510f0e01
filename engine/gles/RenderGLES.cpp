// CRenderGLES: construction, set-up, frames and the fixed-function state.
// Draws and buffers are in RenderGLESDraw.cpp, targets, clears, copies,
// capture and multisampling in RenderGLESTargets.cpp.

#include "gles/RenderGLES.h"

#include "foundation/MathConstants.h"
#include "gles/GLES.h"
#include "gles/GLES20_RenderTarget.h"
#include "gles/GLState.h"
#include "gles/ProgramCacheGLES.h"
#include "gles/ShaderGLES.h"
#include "platform/Platform.h"
#include "render/RenderProjector.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CRenderGLES, "CRenderGLES", CRenderDevice);

CRenderGLES* CRenderGLES::ms_pInstance = nullptr;

namespace {

constexpr Mat44 kIdentity44 = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// GL keeps an error until it is read, and Init must not mistake an old one for the failure of its
// own query. The count of 16 ends the loop even if GetError keeps returning an error.
void DropStaleErrors() {
  for (int i = 0; i < 16 && GLES::GetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

// --- Construction -------------------------------------------------------------------

CRenderGLES::CRenderGLES()
    : m_pWorldSource(&kMatrix43Identity),
      m_Projection(kIdentity44),
      m_View(kIdentity44),
      m_World(kIdentity44),
      m_ViewProjection(kIdentity44),
      m_ModelViewProjection(kIdentity44),
      m_pProgramCache(new (std::nothrow) CProgramCacheGLES()) {}

CRenderGLES::~CRenderGLES() {
  if (m_uWhiteTexture != kNone && GLES::IsTexture(m_uWhiteTexture)) GLState::DeleteTextures(1, &m_uWhiteTexture);
  m_uWhiteTexture = kNone;
  if (m_uQuadBuffer != 0) GLState::DeleteBuffers(1, &m_uQuadBuffer);
  m_uQuadBuffer = 0;
  m_iSampleCount = 2;
  if (m_bMultisample) {
    m_bMultisample = false;
    DeleteMultisampleObjects();
  }
  // The shaders let go of their programs while the cache that owns them still exists; deleting the
  // cache below also makes GL calls, so the context must still be current.
  CShaderManager::ForEachShader([](CShader& shader) { shader.ReleaseProgramsGL(); });
  if (CShader::GetBackEndGL() == &CShaderBackEndGLES::Get()) CShader::SetBackEndGL(nullptr);
  delete m_pProgramCache;
  m_pProgramCache = nullptr;
  if (ms_pInstance == this) {
    ms_pInstance = nullptr;
    // The context goes with the device: what the shadow holds is of no
    // context the next device will have.
    GLState::Init();
  }
}

// --- Set-up -------------------------------------------------------------------------------

void CRenderGLES::Init() {
  // The device is registered before the shaders build, because a program binder needs an existing
  // device when it is made.
  CRenderDevice::Set(this);
  ms_pInstance = this;

  DropStaleErrors();
  i32 attributes = kMaxAttributes;
  GLES::GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
  // A failed or negative answer falls back to kMaxAttributes; the next step caps larger answers at
  // the same value, so the limit never exceeds it.
  if (GLES::GetError() != GL_NO_ERROR || attributes < 0) attributes = kMaxAttributes;
  m_uAttributeLimit = u32(attributes) < kMaxAttributes ? u32(attributes) : kMaxAttributes;

  GLES::StencilFunc(GL_ALWAYS, 0, 0xFFFFFFFF);
  GLES::StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  MakeWhiteTexture();
  m_uVerticesPerCall = kDrawCallLimit;
  m_uIndicesPerCall = kDrawCallLimit;
  BuildShaderPrograms();

  m_pDepthTextureSource = FindDepthTextureSource(reinterpret_cast<const char*>(GLES::GetString(GL_VERSION)),
                                                 reinterpret_cast<const char*>(GLES::GetString(GL_EXTENSIONS)));

  i32 binding = 0;
  GLES::GetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
  m_uInitialFramebuffer = u32(binding);
  // Without a view target the device draws into framebuffer 1, as the
  // phone's first framebuffer is.
  const u32 view = GetViewFramebuffer(CPlatform::Get() ? CPlatform::Get()->GetDefaultRenderTarget() : nullptr);
  m_uBackBuffer = view != kNone ? view : 1;

  InvalidateAppliedAttributes();
  MakeQuadBuffer();
  BindFramebuffer(m_uBackBuffer, GetWidth(), GetHeight());
  i32 samples = 0;
  // GL_SAMPLES describes the framebuffer bound at the moment, so the query has to follow the bind
  // of the back buffer.
  GLES::GetIntegerv(GL_SAMPLES, &samples);
  m_uBackBufferSamples = samples > 0 ? u32(samples) : 0;
}

// One white texel, which SetTexture binds where a unit gets no texture: sampling gives 1 at
// whatever uv, so a shader that multiplies by the texel keeps its colour.
void CRenderGLES::MakeWhiteTexture() {
  static const u8 kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  if (m_uWhiteTexture != kNone) return;  // a second Init keeps the first one's
  GLES::GenTextures(1, &m_uWhiteTexture);
  GLState::ActiveTexture(GL_TEXTURE0);
  GLState::BindTexture(GL_TEXTURE_2D, m_uWhiteTexture);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  GLES::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
  GLState::BindTexture(GL_TEXTURE_2D, 0);
}

void CRenderGLES::MakeQuadBuffer() {
  // The full-screen triangle strip of the target copies.
  static const float kQuad[8] = {-1, 1, -1, -1, 1, 1, 1, -1};
  if (m_uQuadBuffer != 0) return;
  GLES::GenBuffers(1, &m_uQuadBuffer);
  GLState::BindBuffer(GL_ARRAY_BUFFER, m_uQuadBuffer);
  // Four x, y corners in clip space. The first triangle, (-1, 1), (-1, -1), (1, 1), runs
  // counter-clockwise, as the strip's second then does, which matches the front face that
  // ResetRenderState sets with back faces culled.
  GLES::BufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
  GLState::BindBuffer(GL_ARRAY_BUFFER, 0);
}

void CRenderGLES::BuildShaderPrograms() {
  CShader::SetBackEndGL(&CShaderBackEndGLES::Get());
  CShaderManager::ForEachShader([](CShader& shader) { shader.BuildProgramsGL(); });
}

u32 CRenderGLES::GetViewFramebuffer(IRenderTarget* target) {
  auto* view = KindCast<GLES20_RenderTarget>(target);
  if (!view) return kNone;
  return view->GetDrawFramebuffer();
}

u32 CRenderGLES::GetBackBuffer() const {
  const u32 view = GetViewFramebuffer(CPlatform::Get() ? CPlatform::Get()->GetDefaultRenderTarget() : nullptr);
  return view != kNone ? view : m_uBackBuffer;
}

void CRenderGLES::BindFramebuffer(u32 framebuffer, u32 width, u32 height) {
  GLState::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  GLState::SetViewport(0, 0, i32(width), i32(height));
}

// --- Frames -----------------------------------------------------------------------------

void CRenderGLES::ResetRenderState() {
  GLState::Enable(GL_CULL_FACE);
  GLState::SetFrontFace(GL_CCW);
  GLState::SetCullFace(GL_BACK);
  GLState::ClearDepth(1.0f);
  GLState::SetDepthFunc(GL_LEQUAL);
  GLState::SetDepthMask(1);
  GLState::Enable(GL_DEPTH_TEST);
  GLState::SetColorMask(1, 1, 1, 1);
  for (const IRenderProjector*& projector : m_apProjectors) projector = nullptr;
  for (CTexture*& texture : m_apTextures) texture = nullptr;
  // With no unit known, the next SetTexture binds even when it is given null, which equals the
  // pointer just stored.
  m_uKnownUnits = 0;
  // Matches neither a caller's matrix nor the identity, so the next SetWorld or SetWorldIdentity
  // converts anew; m_World keeps its old value until then.
  m_pWorldSource = nullptr;
  m_bViewProjectionDirty = true;
  m_bModelViewProjectionDirty = true;
}

void CRenderGLES::BeginFrame() {
  InvalidateAppliedAttributes();
  CRenderDevice::BeginFrame();
  // Has to come before the clear below: glClear obeys the depth and colour masks, which this turns
  // on.
  ResetRenderState();
  m_bFrameOpen = true;
  if (IsFrameMultisampled()) {
    BindFramebuffer(m_uMultisampleFramebuffer, GetWidth(), GetHeight());
    Clear(true, true);
  }
}

void CRenderGLES::EndFrame() {
  // The queues are drawn before the resolve: drawn after it they would miss
  // the multisampled frame and meet the back buffer's stale depth.
  FlushAll();
  if (IsFrameMultisampled()) Resolve();
  m_bFrameOpen = false;
  ResetRenderState();
}

void CRenderGLES::FlushQueues(u32 discard) {
  ResetRenderState();
  CRenderDevice::FlushQueues(discard);
}

void CRenderGLES::FlushQueue2(u32 flags) {
  ResetRenderState();
  CRenderDevice::FlushQueue2(flags);
}

// --- Matrices and lights ------------------------------------------------------------------

void CRenderGLES::SetView(const Matrix43& view) {
  m_View = Mat44::FromMatrix43(view);
  m_bViewProjectionDirty = true;
  m_bModelViewProjectionDirty = true;
}

void CRenderGLES::SetProjection(const Mat44& projection) {
  m_Projection = projection;
  m_bViewProjectionDirty = true;
  m_bModelViewProjectionDirty = true;
}

void CRenderGLES::SetWorld(const Matrix43* world) {
  if (!world) {
    SetWorldIdentity();
    return;
  }
  // The comparison is by address, not by content: a matrix altered in place is not read again
  // until another source or ResetRenderState has come between. The pointer is kept for this test,
  // the values being copied into m_World.
  if (world == m_pWorldSource) return;
  m_pWorldSource = world;
  m_World = Mat44::FromMatrix43(*world);
  m_bModelViewProjectionDirty = true;
}

void CRenderGLES::SetWorldIdentity() {
  if (m_pWorldSource == &kMatrix43Identity) return;
  m_pWorldSource = &kMatrix43Identity;
  m_World = kIdentity44;
  m_bModelViewProjectionDirty = true;
}

const Mat44& CRenderGLES::GetViewProjection() {
  if (m_bViewProjectionDirty) {
    Mat44::Multiply(m_ViewProjection, m_View, m_Projection);
    m_bViewProjectionDirty = false;
  }
  return m_ViewProjection;
}

const Mat44& CRenderGLES::GetModelViewProjection() {
  if (m_bModelViewProjectionDirty) {
    // GetViewProjection refreshes its own result first, so a new view costs two products here and
    // a new world one. The order is world, view, projection from left to right.
    Mat44::Multiply(m_ModelViewProjection, m_World, GetViewProjection());
    m_bModelViewProjectionDirty = false;
  }
  return m_ModelViewProjection;
}

// --- Uniform upload ------------------------------------------------------------------------

void CRenderGLES::UpdateMatrices(i32 location, float* cache) {
  // Sends the view-projection without the world matrix, unlike SetMatrixUniform, so it suits
  // vertices already in world space.
  GLES::UniformMatrix4fvCached(location, &GetViewProjection().m[0][0], cache);
}

void CRenderGLES::SetMatrixUniform(i32 location, float* cache) {
  GLES::UniformMatrix4fvCached(location, &GetModelViewProjection().m[0][0], cache);
}

void CRenderGLES::SetTextureMatrixUniform(i32 location, u32 index, float* cache) {
  const IRenderProjector* projector = GetProjector(index);
  if (!projector) {
    GLES::UniformMatrix4fvCached(location, &kIdentity44.m[0][0], cache);
    return;
  }
  Mat44 matrix = Mat44::FromMatrix43(projector->GetTextureMatrix());
  // In mode 0 the projector's matrix starts from world space, so the world matrix goes in front to
  // accept model-space positions; in other modes it is sent as it is.
  if (projector->GetMatrixMode() == 0) Mat44::Multiply(matrix, m_World, matrix);
  GLES::UniformMatrix4fvCached(location, &matrix.m[0][0], cache);
}

void CRenderGLES::SetProjector(u32 index, const IRenderProjector* projector) {
  // Keeps the pointer and not a copy, so the projector must live until it is replaced or
  // ResetRenderState clears the slots. An index out of range is ignored.
  if (index < kProjectors) m_apProjectors[index] = projector;
}

// Brings the light into the model space of the current world matrix, so the world has to be set
// before this is called.
void CRenderGLES::SetLightPositionUniform(i32 location, u32 index, float* cache) {
  const SRenderLight& light = GetLight(index);
  Vec3 v;
  float w;
  if (light.m_uKind != 0) {
    v = m_World.InverseTransformPoint(light.m_vPosition);
    w = 1.0f;
  } else {
    // For kind 0 m_vPosition is the direction in which the light travels; it is negated to point
    // towards the light. With an identity world (0, -1, 0) is sent as (0, 1, 0) with w = 0.
    v = m_World.InverseTransformVector(light.m_vPosition * -1.0f);
    w = 0.0f;
  }
  if (cache) {
    if (cache[0] == v.x && cache[1] == v.y && cache[2] == v.z) return;
    cache[0] = v.x;
    cache[1] = v.y;
    cache[2] = v.z;
  }
  GL().glUniform4f(location, v.x, v.y, v.z, w);
}

namespace {

// The red, green and blue of light colour times material colour.
Vec3 Lit(const Color4& light, const Color4& material) {
  return {light.r * material.r, light.g * material.g, light.b * material.b};
}

}  // namespace

// The caches hold products of light and material, so a change in either sends the uniform again.
// The material colours must be in the block before the call.
void CRenderGLES::SetLightUniforms(SLightUniformsGLES& block, u32 index) {
  const SRenderLight& light = GetLight(index);
  SetLightPositionUniform(block.m_iPoint, index, block.m_afPointCache);
  GLES::Uniform3fIfChanged(block.m_iAttenuation, light.m_vAttenuation, block.m_afAttenuationCache);
  GLES::Uniform3fIfChanged(block.m_iSpecular, Lit(light.m_Specular, block.m_SpecularMaterial), block.m_afSpecularCache);
  GLES::Uniform3fIfChanged(block.m_iDiffuse, Lit(light.m_Diffuse, block.m_DiffuseMaterial), block.m_afDiffuseCache);
  GLES::Uniform3fIfChanged(block.m_iAmbient, Lit(light.m_Ambient, block.m_AmbientMaterial), block.m_afAmbientCache);
}

void CRenderGLES::SetLight(u32 index, const SRenderLight* light) {
  if (index < kLights && light) m_aLights[index] = *light;
}

// --- Textures and fixed-function state -----------------------------------------------------

void CRenderGLES::SetTexture(u32 unit, CTexture* texture) {
  if (unit >= kTextureUnits) return;
  // The pointer alone is not enough: after ResetRenderState every slot is null although the unit
  // may still have an old texture bound, so the unit's bit (for unit 1, value 2) must be set too.
  if (m_apTextures[unit] == texture && (m_uKnownUnits & (1u << unit))) return;
  m_apTextures[unit] = texture;
  m_uKnownUnits |= 1u << unit;
  GLState::ActiveTexture(GL_TEXTURE0 + unit);
  if (texture) {
    texture->Bind();
  } else {
    GLState::BindTexture(GL_TEXTURE_2D, m_uWhiteTexture);
  }
}

u32 CRenderGLES::GetTargetWidth() { return m_pCurrentTarget ? m_pCurrentTarget->GetWidth() : GetWidth(); }

u32 CRenderGLES::GetTargetHeight() { return m_pCurrentTarget ? m_pCurrentTarget->GetHeight() : GetHeight(); }

void CRenderGLES::SetScissor(i32 x, i32 y, i32 w, i32 h) {
  // GL refuses a negative width or height with an error and leaves the old rectangle, so those
  // become 0, an area that lets no pixel through.
  GLES::Scissor(x < 1 ? 0 : x, y < 1 ? 0 : y, w < 1 ? 0 : w, h < 1 ? 0 : h);
  GLState::Enable(GL_SCISSOR_TEST);
}

void CRenderGLES::DisableScissor() { GLState::Disable(GL_SCISSOR_TEST); }

void CRenderGLES::SetDepthGreater(bool greater) { GLState::SetDepthFunc(greater ? GL_GREATER : GL_LEQUAL); }

void CRenderGLES::SetClearColor(const Color4& color) {
  if (color == m_ClearColor) return;
  m_ClearColor = color;
  GLES::ClearColor(color.r, color.g, color.b, color.a);
}

// --- Shaders --------------------------------------------------------------------------------

void CRenderGLES::ReloadShaders(u32 flags) {
  // No program may be current here, or GL would put off the deletion of one released below.
  if (m_pProgramCache) m_pProgramCache->Use(nullptr);
  // With bit 0 set the shaders keep what they have and just the named programs of the cache go.
  if (!(flags & 1)) {
    CShaderManager::ForEachShader([](CShader& shader) { shader.ReleaseProgramsGL(); });
    CShaderManager::ForEachShader([](CShader& shader) { shader.BuildProgramsGL(); });
  }
  if (m_pProgramCache) m_pProgramCache->ReleaseNamedPrograms();
}

}  // namespace vost
