#pragma once

// CRenderGLES: the render device over OpenGL ES. It turns the renderer's draw
// records into GL draws and owns what those draws share: the program cache,
// the frame's framebuffer (the platform view's, or a multisample one of its
// own that is resolved into the view's at frame end), the current render
// target, the transform matrices with their lazily built products, four
// lights, the texture bound per unit (a 1x1 white texture stands in for
// none) and the vertex-attribute state last sent, so that a record sends
// only the attributes that differ from the one before.
//
// One device per process: made at start-up, then Init with the GL context
// current; it registers itself as the renderer's device. Every GL call goes
// through the GL state layer. Owns the program cache, the white texture, the
// full-screen quad buffer and the multisample framebuffer; holds the current
// render target, the world matrix source and the bound textures without
// counting them. Main thread only (the context's); no locks.

#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/Types.h"
#include "render/RenderDevice.h"

namespace vost {

class CProgramCacheGLES;
class IRenderProjector;
class GLES20_RenderTarget;

/// The uniforms of one light and the record's material colours, with the
/// values last sent for them (SetLightUniforms). Filled by the program
/// binders; a location of -1 is sent anyway (GL ignores it).
struct SLightUniformsGLES {
  i32 m_iPoint = -1;        // "u_v4Point"
  i32 m_iAttenuation = -1;  // "u_v3Attenuation"
  i32 m_iSpecular = -1;     // "u_v3Specular"
  i32 m_iDiffuse = -1;      // "u_v3Diffuse"
  i32 m_iAmbient = -1;      // "u_v3Ambient"
  Color4 m_DiffuseMaterial;
  Color4 m_AmbientMaterial;
  Color4 m_SpecularMaterial;
  float m_afPointCache[3] = {};
  float m_afAttenuationCache[3] = {};
  float m_afSpecularCache[3] = {};
  float m_afDiffuseCache[3] = {};
  float m_afAmbientCache[3] = {};
};

class CRenderGLES : public CRenderDevice {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kMaxAttributes = 16;
  static constexpr u32 kTextureUnits = 8;
  static constexpr u32 kLights = 4;
  static constexpr u32 kProjectors = 4;
  /// The most vertices or indices one GL draw call is given.
  static constexpr u32 kDrawCallLimit = 1000000;
  /// A GL framebuffer or renderbuffer name that is none.
  static constexpr u32 kNone = 0xFFFFFFFF;

  /// One vertex attribute as sent to GL (or wanted for the next draw).
  /// What a program reads from an attribute with no array behind it.
  enum class EConstantAttrib : u8 {
    /// Whatever the context holds (nothing was asked for).
    kNone,
    /// 0, 0, 0, 1: GL's own start value.
    kZero,
    /// 1, 1, 1, 1: a vertex colour that leaves the rest as it is.
    kWhite,
  };

  struct SVertexAttrib {
    u16 m_uType = 0;
    u32 m_uCount = 0;
    bool m_bNormalised = false;
    u32 m_uStride = 0;
    /// 0: m_pPointer is a client-memory address.
    u32 m_uBuffer = 0;
    bool m_bEnabled = false;
    /// For an attribute the stream does not have (array disabled): the
    /// constant the program reads instead.
    EConstantAttrib m_eConstant = EConstantAttrib::kNone;
    /// A byte offset into the buffer, or an address in client memory.
    const void* m_pPointer = nullptr;

    bool operator==(const SVertexAttrib& o) const {
      return m_bEnabled == o.m_bEnabled && m_eConstant == o.m_eConstant && m_uBuffer == o.m_uBuffer &&
             m_pPointer == o.m_pPointer && m_uType == o.m_uType && m_uCount == o.m_uCount && m_uStride == o.m_uStride &&
             m_bNormalised == o.m_bNormalised;
    }
  };

  /// Every field at its start value and the program cache made; no GL call.
  CRenderGLES();
  /// Deletes the white texture, the quad buffer and the multisample
  /// framebuffer, lets every engine shader release its programs and ends
  /// the program cache. The context must be current.
  ~CRenderGLES() override;
  CRenderGLES(const CRenderGLES&) = delete;
  CRenderGLES& operator=(const CRenderGLES&) = delete;

  /// The device after Init; null before.
  static CRenderGLES* Get() { return ms_pInstance; }
  static bool Exists() { return ms_pInstance != nullptr; }

  /// With the context current: installs the device, reads the attribute
  /// limit, makes the white texture and the quad buffer, builds every engine
  /// shader's programs, finds the back buffer (the platform's view target,
  /// else framebuffer 1) and binds it over its whole size.
  void Init();
  /// What lets this device make depth targets that shaders sample (kind 3):
  /// "OpenGL ES 3.0" when the context is at least that version, else
  /// "GL_OES_depth_texture" when the context offers it; null when neither
  /// does, and then the device makes no depth target. Known after Init.
  const char* GetDepthTextureSource() const { return m_pDepthTextureSource; }
  /// The answer above for a context's GL_VERSION and GL_EXTENSIONS texts
  /// (either may be null).
  static const char* FindDepthTextureSource(const char* version, const char* extensions);
  /// Turns multisampling on or off; the sample count is clamped to 2..16 and
  /// kept even when nothing else changes. On makes a multisample framebuffer
  /// of the back buffer's size; one GL will not complete leaves
  /// multisampling off with 2 samples.
  void SetMultisample(bool on, i32 samples);
  /// Frames are drawn into the multisample framebuffer while multisampling
  /// is on, and resolved into the back buffer at frame end.
  void EnableDiscard() { m_bManagedFrame = true; }

  /// Null only when it could not be allocated.
  CProgramCacheGLES* GetProgramCache() { return m_pProgramCache; }
  /// Makes attribute `attribute` of `stream` the wanted input at
  /// `location` for the record being drawn (the shaders' binders call it).
  /// Nothing for location 0xFFFFFFFF or past the attribute limit, or when
  /// the stream's buffer is not this device's or was never uploaded. An
  /// attribute the stream's format does not have is sent as a constant
  /// (white for the colour, 0, 0, 0, 1 otherwise) with its array disabled:
  /// GL refuses an array of no type and would keep the one before, which may
  /// point into a buffer long deleted.
  void BindVertexAttrib(const CVertexStream& stream, u32 attribute, u32 location, bool normalised);
  /// Called when a buffer object is deleted: an attribute still pointing at
  /// its name is sent again before the next draw (GL hands the name out
  /// again).
  static void ForgetBuffer(u32 buffer);

  // --- Uniform upload from the device's state -------------------------------------
  // Each cache belongs to the caller's program (16 floats for matrices, 3
  // for vectors); a null cache sends every time.

  /// view x projection.
  void UpdateMatrices(i32 location, float* cache);
  /// world x view x projection.
  void SetMatrixUniform(i32 location, float* cache);
  /// The texture matrix of projector `index` (0 to 3): the identity while no
  /// projector is set; world x matrix for a projector of matrix mode 0.
  void SetTextureMatrixUniform(i32 location, u32 index, float* cache);
  /// The projector whose matrix the texture-matrix uniforms of `index`
  /// (0 to 3; others are ignored) send; null for none. Not counted: the
  /// light-map shader sets it for its draws, and a state reset forgets it.
  void SetProjector(u32 index, const IRenderProjector* projector);
  const IRenderProjector* GetProjector(u32 index) const {
    return index < kProjectors ? m_apProjectors[index] : nullptr;
  }
  /// Light `index`'s vector in object space: a point light's position with
  /// w 1, a directional light's negated direction with w 0; the cache holds
  /// x, y and z.
  void SetLightPositionUniform(i32 location, u32 index, float* cache);
  /// Light `index`'s vector, attenuation and its specular, diffuse and
  /// ambient colours times the block's material colours, each sent when it
  /// differs from the block's cache.
  void SetLightUniforms(SLightUniformsGLES& block, u32 index);

  /// The framebuffer binding Init found.
  u32 GetDefaultFramebuffer() const { return m_uInitialFramebuffer; }
  /// The framebuffer frames end in: the view's as it is now (a window may
  /// take its place, CLinuxGLSurface), else the one Init chose.
  u32 GetBackBuffer() const;
  bool IsMultisampled() const { return m_bMultisample; }
  i32 GetMultisampleCount() const { return m_iSampleCount; }
  bool IsDiscardEnabled() const { return m_bManagedFrame; }

  /// view x projection, rebuilt when one of them changed.
  const Mat44& GetViewProjection();
  /// world x view x projection, rebuilt when one of the three changed.
  const Mat44& GetModelViewProjection();
  const Mat44& GetWorldMatrix() const { return m_World; }
  /// The light of index 0 to 3 (any other index answers light 0).
  const SRenderLight& GetLight(u32 index) const { return m_aLights[index < kLights ? index : 0]; }
  const Color4& GetClearColor() const { return m_ClearColor; }
  u32 GetAttributeLimit() const { return m_uAttributeLimit; }
  IRenderTarget* GetRenderTarget() const { return m_pCurrentTarget; }

  // --- CRenderDevice ----------------------------------------------------------

  void ResetRenderState() override;
  /// Clip depth runs -1..1.
  bool IsDepthRangeZeroToOne() override { return false; }
  void BeginFrame() override;
  void EndFrame() override;
  void SetView(const Matrix43& view) override;
  void SetProjection(const Mat44& projection) override;
  void SetLight(u32 index, const SRenderLight* light) override;
  void SetTexture(u32 unit, CTexture* texture) override;
  /// The matrix is copied when its address differs from the current one's:
  /// a changed matrix under the same address is not taken again. Null is
  /// the identity.
  void SetWorld(const Matrix43* world) override;
  void SetWorldIdentity() override;
  const Matrix43* GetWorld() override { return m_pWorldSource; }
  void FlushQueues(u32 discard) override;
  void FlushQueue2(u32 flags) override;
  /// The platform's screen size (the view's framebuffer); 0 without one.
  u32 GetWidth() override { return GetScreenWidth(); }
  u32 GetHeight() override { return GetScreenHeight(); }
  /// The bound target's size; the screen's while the view is bound.
  u32 GetTargetWidth() override;
  u32 GetTargetHeight() override;
  void SetScissor(i32 x, i32 y, i32 w, i32 h) override;
  void DisableScissor() override;
  void SetDepthGreater(bool greater) override;
  void SetClearColor(const Color4& color) override;
  /// Colour (never on a depth-only target, whose colour writes go off),
  /// depth when asked and there is some, and stencil whenever the target
  /// has it.
  void Clear(bool color, bool depth) override;
  TSmartPtr<IRenderTarget> CreateRenderTarget(const SRenderTargetDesc& desc) override;
  IRenderTarget* SetRenderTarget(IRenderTarget* target, bool clearColor, bool clearDepth) override;
  void CopyTarget(IRenderTarget* source, IRenderTarget* destination, CShader* shader) override;
  void DrawTarget(IRenderTarget* source, CShader* shader) override;
  /// Reads RGBA rows (a multisampled frame is resolved first) and writes
  /// them as a bottom-up 24-bit TGA. False, with nothing written, when there
  /// is no stream, the size is empty or past 65535, or GL refuses the read.
  bool CaptureToStream(IRenderTarget* target, IStream* stream) override;
  void CopyToTarget(IRenderTarget* destination, CShader* shader) override;
  /// The back buffer's samples as GL reported them at Init.
  u32 GetSampleCount() override { return m_uBackBufferSamples; }
  void ReloadShaders(u32 flags) override;

  /// Draws `count` vertices (or indices) from `first`, in calls of at most
  /// kDrawCallLimit, when both streams have this device's buffers and the
  /// shader agrees. Index types 1 and 2 are bytes, 3 and 4 shorts, 5 and 6
  /// ints; a record with any other is logged and not drawn.
  void DrawEntry(const CRenderCall& record, u32 first, u32 count, u32 primitive) override;

 protected:
  /// CBufferData_GLES20 over GL_ARRAY_BUFFER with usage bits 0 to 2, and
  /// over GL_ELEMENT_ARRAY_BUFFER with bit 0.
  CRenderBufferData* MakeVertexBufferData(u32 size, const CVertexStream& stream) override;
  CRenderBufferData* MakeIndexBufferData(u32 size, const CIndexStream& stream) override;
  const CRTTI& GetBufferKind() const override;

 private:
  void MakeWhiteTexture();
  void MakeQuadBuffer();
  void BuildShaderPrograms();
  void DeleteMultisampleObjects();
  /// The framebuffer of the platform's view target, or kNone without one.
  static u32 GetViewFramebuffer(IRenderTarget* target);
  /// Binds `framebuffer` with a viewport of w x h.
  static void BindFramebuffer(u32 framebuffer, u32 width, u32 height);
  /// Whether frames go to the multisample framebuffer.
  bool IsFrameMultisampled() const { return m_bManagedFrame && m_bMultisample; }
  /// Copies the multisample framebuffer into the back buffer, and with
  /// `discard` lets GL drop the multisample contents; the back buffer is
  /// bound for both reading and drawing afterwards.
  void BlitMultisampleFrame(bool discard);
  /// The frame's end under multisampling: blit, discard, back buffer bound
  /// over its whole size.
  void Resolve();
  bool ReadPixelsToTGA(u32 width, u32 height, IStream* stream);
  /// The quad over the whole target, through attribute 0.
  void DrawFullScreenQuad();
  void InvalidateAppliedAttributes() { m_bAppliedValid = false; }
  /// Sends every wanted attribute that differs from the applied one.
  void ApplyAttributes();
  /// The GL index type of an index element code; 0 for codes without one.
  u32 GetIndexType(u32 code);

  static CRenderGLES* ms_pInstance;

  u32 m_uWhiteTexture = kNone;
  u32 m_uQuadBuffer = 0;
  u32 m_uBackBuffer = 1;
  u32 m_uBackBufferSamples = 0;
  bool m_bMultisample = false;
  i32 m_iSampleCount = 2;
  bool m_bManagedFrame = false;
  /// Between BeginFrame and EndFrame.
  bool m_bFrameOpen = false;
  u32 m_uMultisampleFramebuffer = kNone;
  u32 m_uMultisampleColor = kNone;
  u32 m_uMultisampleDepth = kNone;
  u32 m_uInitialFramebuffer = 0;
  IRenderTarget* m_pCurrentTarget = nullptr;
  const char* m_pDepthTextureSource = nullptr;
  const Matrix43* m_pWorldSource;
  Mat44 m_Projection;
  Mat44 m_View;
  Mat44 m_World;
  Mat44 m_ViewProjection;
  Mat44 m_ModelViewProjection;
  bool m_bViewProjectionDirty = false;
  bool m_bModelViewProjectionDirty = false;
  Color4 m_ClearColor{1.0f, 1.0f, 0.5f, 0.0f};
  SRenderLight m_aLights[kLights];
  const IRenderProjector* m_apProjectors[kProjectors] = {};
  CTexture* m_apTextures[kTextureUnits] = {};
  /// A bit per unit whose GL binding is the one m_apTextures names; clear
  /// bits always bind (at start, after a state reset and after a copy).
  u32 m_uKnownUnits = 0;
  CProgramCacheGLES* m_pProgramCache = nullptr;
  u32 m_uVerticesPerCall = kDrawCallLimit;
  u32 m_uIndicesPerCall = kDrawCallLimit;
  u32 m_uAttributeLimit = kMaxAttributes;
  SVertexAttrib m_aWanted[kMaxAttributes];
  SVertexAttrib m_aApplied[kMaxAttributes];
  bool m_bAppliedValid = false;
  /// One bit per index element code already reported as not drawable.
  u32 m_uReportedIndexTypes = 0;
};

}  // namespace vost
