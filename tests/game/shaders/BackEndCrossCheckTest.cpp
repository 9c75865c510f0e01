// One queue drawn by both render devices, compared entry by entry: the
// OpenGL ES device on Mesa with its GL calls recorded, and the Metal device
// over the recording layer. Both streams are put in the same words: passes
// (the target drawn into and what its start clears), scissor rectangles, and
// draws (target, primitive, first, count, index size, the textures of the
// units the shader samples, blending, depth test and writes, culling and
// colour writes). Where the two devices are made to differ, the table of
// differences says what each does; everywhere else they must agree.

#include "../../metal/MetalTestSupport.h"
#include "AppShaderMetalSupport.h"
#include "AppShaderTestSupport.h"
#include "gles/GLES20_RenderTarget.h"
#include "gles/TextureGLES.h"
#include "metal/FrameStateMETAL.h"
#include "metal/RenderTargetMETAL.h"
#include "metal/TextureMETAL.h"
#include "render/ShaderManager.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// An event of a stream before the passes are merged.
struct SEvent {
  enum EKind { kPass, kScissor, kDraw } m_eKind;
  std::string m_sTarget;  // passes
  bool m_bColor = false, m_bDepth = false;
  std::string m_sText;  // scissor and draws

  static SEvent Pass(const std::string& target, bool color = false, bool depth = false) {
    return SEvent{kPass, target, color, depth, std::string()};
  }
  static SEvent Line(EKind kind, const std::string& text) { return SEvent{kind, std::string(), false, false, text}; }
};

/// Consecutive passes of one target without a draw between are one pass
/// that clears what any of them cleared: a device may start a pass where the
/// other only clears.
std::vector<std::string> Normalise(const std::vector<SEvent>& events) {
  std::vector<SEvent> merged;
  for (const SEvent& event : events) {
    if (event.m_eKind == SEvent::kPass && !merged.empty() && merged.back().m_eKind == SEvent::kPass &&
        merged.back().m_sTarget == event.m_sTarget) {
      merged.back().m_bColor = merged.back().m_bColor || event.m_bColor;
      merged.back().m_bDepth = merged.back().m_bDepth || event.m_bDepth;
      continue;
    }
    merged.push_back(event);
  }
  std::vector<std::string> lines;
  for (const SEvent& event : merged) {
    if (event.m_eKind != SEvent::kPass) {
      lines.push_back(event.m_sText);
      continue;
    }
    std::string clears = event.m_bColor && event.m_bDepth ? "colour+depth"
                         : event.m_bColor                 ? "colour"
                         : event.m_bDepth                 ? "depth"
                                                          : "none";
    lines.push_back("pass " + event.m_sTarget + " clear " + clears);
  }
  return lines;
}

const char* FactorName(u64 metal) {
  switch (metal) {
    case kMTLBlendZero:
      return "zero";
    case kMTLBlendOne:
      return "one";
    case kMTLBlendSourceColor:
      return "srcColour";
    case kMTLBlendOneMinusSourceColor:
      return "1-srcColour";
    case kMTLBlendSourceAlpha:
      return "srcAlpha";
    case kMTLBlendOneMinusSourceAlpha:
      return "1-srcAlpha";
    case kMTLBlendDestinationColor:
      return "dstColour";
    default:
      return "?";
  }
}

u64 FactorOfGL(i32 gl) {
  switch (gl) {
    case GL_ZERO:
      return kMTLBlendZero;
    case GL_ONE:
      return kMTLBlendOne;
    case GL_SRC_COLOR:
      return kMTLBlendSourceColor;
    case GL_ONE_MINUS_SRC_COLOR:
      return kMTLBlendOneMinusSourceColor;
    case GL_SRC_ALPHA:
      return kMTLBlendSourceAlpha;
    case GL_ONE_MINUS_SRC_ALPHA:
      return kMTLBlendOneMinusSourceAlpha;
    case GL_DST_COLOR:
      return kMTLBlendDestinationColor;
    default:
      return 99;
  }
}

std::string Blend(bool on, u64 source, u64 destination) {
  // Blending one, zero draws what blending off draws.
  if (!on || (source == kMTLBlendOne && destination == kMTLBlendZero)) return "off";
  return std::string(FactorName(source)) + "/" + FactorName(destination);
}

const char* CompareName(u64 metal) {
  static const char* const kNames[] = {"never", "less", "equal", "lequal", "greater", "notequal", "gequal", "always"};
  return metal < 8 ? kNames[metal] : "?";
}

u64 CompareOfGL(i32 gl) { return gl >= GL_NEVER && gl <= GL_ALWAYS ? u64(gl - GL_NEVER) : 99; }

std::string Mask(u32 bits) {
  std::string mask;
  if (bits & 8) mask += "r";
  if (bits & 4) mask += "g";
  if (bits & 2) mask += "b";
  if (bits & 1) mask += "a";
  return mask.empty() ? "none" : mask;
}

/// What is compared of a draw, besides its textures.
std::string DrawText(const std::string& target, u32 primitive, u64 first, u64 count, const char* index,
                     const std::string& textures, const std::string& blend, const std::string& depth, const char* cull,
                     const std::string& mask) {
  return "draw " + target + " prim " + std::to_string(primitive) + " first " + std::to_string(first) + " count " +
         std::to_string(count) + " index " + index + " tex" + textures + " blend " + blend + " depth " + depth +
         " cull " + cull + " mask " + mask;
}

// --- The GL stream ----------------------------------------------------------------------------

/// Installed for its life over the GL table: records passes, clears,
/// scissors and draws with the state GL holds at each draw.
class CGLStream {
 public:
  CGLStream(std::map<u32, std::string> framebuffers, std::map<u32, std::string> textures, u32 framebuffer)
      : m_Framebuffers(std::move(framebuffers)), m_Textures(std::move(textures)), m_uFramebuffer(framebuffer) {
    s_pThis = this;
    s_pNext = &GL();
    m_Table = GL();
    m_Table.glBindFramebuffer = [](GLenum target, GLuint framebuffer) {
      if (target != GL_READ_FRAMEBUFFER) s_pThis->Bind(framebuffer);
      s_pNext->glBindFramebuffer(target, framebuffer);
    };
    m_Table.glFramebufferTexture2D = [](GLenum target, GLenum attachment, GLenum kind, GLuint texture, GLint level) {
      if (kind >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && kind <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z) s_pThis->Face(kind);
      s_pNext->glFramebufferTexture2D(target, attachment, kind, texture, level);
    };
    m_Table.glClear = [](GLbitfield mask) {
      s_pThis->m_Events.push_back(
          SEvent::Pass(s_pThis->Target(), (mask & GL_COLOR_BUFFER_BIT) != 0, (mask & GL_DEPTH_BUFFER_BIT) != 0));
      s_pNext->glClear(mask);
    };
    m_Table.glScissor = [](GLint x, GLint y, GLsizei w, GLsizei h) {
      s_pThis->m_Events.push_back(SEvent::Line(SEvent::kScissor, "scissor " + std::to_string(x) + " " +
                                                                     std::to_string(y) + " " + std::to_string(w) + " " +
                                                                     std::to_string(h)));
      s_pNext->glScissor(x, y, w, h);
    };
    m_Table.glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
      // The game's programs are finished with an empty draw when they load.
      if (count > 0) s_pThis->Draw(mode, u64(first), u64(count), "-");
      s_pNext->glDrawArrays(mode, first, count);
    };
    m_Table.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* offset) {
      const bool wide = type == GL_UNSIGNED_INT;
      s_pThis->Draw(mode, reinterpret_cast<uintptr_t>(offset) / (wide ? 4 : 2), u64(count), wide ? "32" : "16");
      s_pNext->glDrawElements(mode, count, type, offset);
    };
    m_pPrevious = InstallGLFunctions(&m_Table);
  }
  ~CGLStream() {
    InstallGLFunctions(m_pPrevious);
    s_pThis = nullptr;
  }
  CGLStream(const CGLStream&) = delete;
  CGLStream& operator=(const CGLStream&) = delete;

  /// The units the next draws' textures are compared on.
  void SetUnits(u32 units) { m_uUnits = units; }
  const std::vector<SEvent>& GetEvents() const { return m_Events; }

 private:
  std::string Target() const {
    auto found = m_Framebuffers.find(m_uFramebuffer);
    std::string label = found != m_Framebuffers.end() ? found->second : "fb" + std::to_string(m_uFramebuffer);
    return label == "C" && m_iFace >= 0 ? label + "." + std::to_string(m_iFace) : label;
  }
  /// A cube face attached: the pass just started draws into it.
  void Face(u32 kind) {
    m_iFace = i32(kind - GL_TEXTURE_CUBE_MAP_POSITIVE_X);
    if (!m_Events.empty() && m_Events.back().m_eKind == SEvent::kPass) {
      m_Events.back().m_sTarget = Target();
    } else {
      m_Events.push_back(SEvent::Pass(Target()));
    }
  }
  void Bind(u32 framebuffer) {
    if (framebuffer == m_uFramebuffer) return;
    m_uFramebuffer = framebuffer;
    m_Events.push_back(SEvent::Pass(Target()));
  }
  i32 Get(u32 name) const {
    i32 value = 0;
    s_pNext->glGetIntegerv(name, &value);
    return value;
  }
  void Draw(u32 mode, u64 first, u64 count, const char* index) {
    static const u32 kPrimitive[] = {kPrimitivePoints,     kPrimitiveLines,     kPrimitiveLineLoop,
                                     kPrimitiveLineStrip,  kPrimitiveTriangles, kPrimitiveTriangleStrip,
                                     kPrimitiveTriangleFan};
    std::string textures;
    const i32 active = Get(GL_ACTIVE_TEXTURE);
    for (u32 unit = 0; unit < m_uUnits; ++unit) {
      s_pNext->glActiveTexture(GL_TEXTURE0 + unit);
      const i32 bound = Get(GL_TEXTURE_BINDING_2D) != 0 ? Get(GL_TEXTURE_BINDING_2D) : Get(GL_TEXTURE_BINDING_CUBE_MAP);
      auto found = m_Textures.find(u32(bound));
      textures +=
          " " + std::to_string(unit) + ":" + (found != m_Textures.end() ? found->second : std::to_string(bound));
    }
    s_pNext->glActiveTexture(u32(active));
    const std::string blend =
        Blend(Get(GL_BLEND) != 0, FactorOfGL(Get(GL_BLEND_SRC_RGB)), FactorOfGL(Get(GL_BLEND_DST_RGB)));
    // Without the test GL writes no depth either.
    const bool test = Get(GL_DEPTH_TEST) != 0;
    const std::string depth = std::string(test ? CompareName(CompareOfGL(Get(GL_DEPTH_FUNC))) : "always") + " write " +
                              (test && Get(GL_DEPTH_WRITEMASK) ? "1" : "0");
    const char* cull = !Get(GL_CULL_FACE) ? "none" : Get(GL_CULL_FACE_MODE) == GL_BACK ? "back" : "front";
    i32 mask[4] = {};
    s_pNext->glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    const u32 bits = (mask[0] ? 8 : 0) | (mask[1] ? 4 : 0) | (mask[2] ? 2 : 0) | (mask[3] ? 1 : 0);
    m_Events.push_back(SEvent::Line(SEvent::kDraw, DrawText(Target(), mode < 7 ? kPrimitive[mode] : 0, first, count,
                                                            index, textures, blend, depth, cull, Mask(bits))));
  }

  static inline CGLStream* s_pThis = nullptr;
  static inline const SGLFunctions* s_pNext = nullptr;
  std::map<u32, std::string> m_Framebuffers;
  std::map<u32, std::string> m_Textures;
  u32 m_uFramebuffer;
  i32 m_iFace = -1;
  u32 m_uUnits = 0;
  std::vector<SEvent> m_Events;
  SGLFunctions m_Table;
  const SGLFunctions* m_pPrevious;
};

// --- The Metal stream ---------------------------------------------------------------------------

/// The recorder's log in the same words, following what each encoder has
/// bound; `units` gives, per draw in order, the units compared.
std::vector<SEvent> MetalEvents(const CRecordingMetal& metal, const std::map<MetalHandle, std::string>& textures,
                                const std::vector<u32>& units) {
  const auto label = [&textures](MetalHandle texture) {
    auto found = textures.find(texture);
    return found != textures.end() ? found->second : "t" + std::to_string(texture);
  };
  std::vector<SEvent> events;
  std::string target;
  SMetalPipelineDesc pipeline;
  SMetalDepthStencilDesc depth;
  u64 cull = 0;
  MetalHandle bound[kMetalTextureUnits] = {};
  size_t draw = 0;
  static const u32 kPrimitive[] = {kPrimitivePoints, kPrimitiveLines, kPrimitiveLineStrip, kPrimitiveTriangles,
                                   kPrimitiveTriangleStrip};
  for (const SMetalCommand& c : metal.GetCommands()) {
    switch (c.m_eKind) {
      case kCmdRenderEncoder: {
        const SMetalRenderPassDesc& pass = *metal.GetPass(u32(c.m_auArgs[0]));
        const MetalHandle drawn = pass.m_Color.m_hTexture != 0 ? pass.m_Color.m_hTexture : pass.m_Depth.m_hTexture;
        target = label(drawn);
        if (target == "C") target += "." + std::to_string(pass.m_Color.m_uSlice);
        events.push_back(
            SEvent::Pass(target, pass.m_Color.m_hTexture != 0 && pass.m_Color.m_uLoadAction == kMTLLoadActionClear,
                         pass.m_Depth.m_hTexture != 0 && pass.m_Depth.m_uLoadAction == kMTLLoadActionClear));
        pipeline = SMetalPipelineDesc();
        depth = SMetalDepthStencilDesc();
        cull = 0;
        for (MetalHandle& texture : bound) texture = 0;
        break;
      }
      case kCmdPipelineState:
        pipeline = metal.GetPipelineDescs()[u32(c.m_auArgs[0] - 1)];
        break;
      case kCmdDepthStencilState:
        depth = metal.GetDepthStencilDescs()[u32(c.m_auArgs[0] - 1)];
        break;
      case kCmdCullMode:
        cull = c.m_auArgs[0];
        break;
      case kCmdFragmentTexture:
        bound[c.m_auArgs[1]] = c.m_auArgs[0];
        break;
      case kCmdScissorRect:
        events.push_back(SEvent::Line(
            SEvent::kScissor, "scissor " + std::to_string(c.m_auArgs[0]) + " " + std::to_string(c.m_auArgs[1]) + " " +
                                  std::to_string(c.m_auArgs[2]) + " " + std::to_string(c.m_auArgs[3])));
        break;
      case kCmdDraw:
      case kCmdDrawIndexed: {
        const bool indexed = c.m_eKind == kCmdDrawIndexed;
        std::string sampled;
        for (u32 unit = 0; unit < (draw < units.size() ? units[draw] : 0); ++unit) {
          sampled += " " + std::to_string(unit) + ":" + label(bound[unit]);
        }
        ++draw;
        const u64 first = indexed ? c.m_auArgs[4] / (c.m_auArgs[2] == kMTLIndexUInt32 ? 4 : 2) : c.m_auArgs[1];
        const u64 count = indexed ? c.m_auArgs[1] : c.m_auArgs[2];
        const char* index = !indexed ? "-" : c.m_auArgs[2] == kMTLIndexUInt32 ? "32" : "16";
        events.push_back(SEvent::Line(
            SEvent::kDraw,
            DrawText(target, kPrimitive[c.m_auArgs[0] < 5 ? c.m_auArgs[0] : 0], first, count, index, sampled,
                     Blend(pipeline.m_bBlending, pipeline.m_uSourceRGB, pipeline.m_uDestinationRGB),
                     std::string(CompareName(depth.m_uDepthCompare)) + " write " + (depth.m_bDepthWrite ? "1" : "0"),
                     cull == kMTLCullModeBack    ? "back"
                     : cull == kMTLCullModeFront ? "front"
                                                 : "none",
                     Mask(pipeline.m_uWriteMask))));
        break;
      }
      default:
        break;
    }
  }
  return events;
}

// --- The queue --------------------------------------------------------------------------------

/// What one device draws the queue with: made on that device.
struct SQueueObjects {
  CVertexStream m_Triangle;  // position, normal, colour, both UV sets
  CVertexStream m_Fan;
  CIndexStream m_Indices;
  TSmartPtr<CTexture> m_spPicture;
  TSmartPtr<IRenderTarget> m_spColor, m_spSecond, m_spDepth, m_spCube;
};

constexpr u32 kFormat = 0x2121 | 0x8000;

void Make(SQueueObjects& o, CTextureManager& textures) {
  ASSERT_TRUE(o.m_Triangle.Create(kFormat, 3, kPrimitiveTriangles, 0));
  ASSERT_NE(o.m_Triangle.Lock(0, 3), nullptr);
  o.m_Triangle.Unlock();
  ASSERT_TRUE(o.m_Fan.Create(kFormat, 3, kPrimitiveTriangleFan, 0));
  ASSERT_NE(o.m_Fan.Lock(0, 3), nullptr);
  o.m_Fan.Unlock();
  ASSERT_TRUE(o.m_Indices.Create(kDataUInt16, 6, kPrimitiveTriangles, 0));
  auto* indices = static_cast<u16*>(o.m_Indices.Lock(0, 6));
  ASSERT_NE(indices, nullptr);
  for (u16 i = 0; i < 6; ++i) indices[i] = u16(i % 3);
  o.m_Indices.Unlock();
  TSmartPtr<CImage> image = new CImage(2, 2, PixelFormat::RGBA8888, String("picture"));
  o.m_spPicture = textures.CreateTextureFromImage(image.Get(), String("picture"), Rect{0, 0, 1, 1}, 0);
  CRenderDevice& device = *CRenderDevice::Get();
  const auto target = [&device](u32 kind, u32 flags, u32 size) {
    SRenderTargetDesc desc;
    desc.m_uKind = kind;
    desc.m_uFlags = flags;
    desc.m_uWidth = desc.m_uHeight = size;
    return device.CreateRenderTarget(desc);
  };
  o.m_spColor = target(IRenderTarget::kTypeColor, IRenderTarget::kFlagDepth, 16);
  o.m_spSecond = target(IRenderTarget::kTypeColor, IRenderTarget::kFlagDepth, 16);
  o.m_spDepth = target(IRenderTarget::kTypeDepth, 0, 16);
  o.m_spCube = target(IRenderTarget::kTypeCubeMap, IRenderTarget::kFlagDepth, 16);
  ASSERT_TRUE(o.m_spColor && o.m_spSecond && o.m_spDepth && o.m_spCube);
}

/// The units compared at each draw of the queue, in order.
const std::vector<u32> kUnits = {1, 1, 0, 4, 1, 1, 0, 1, 1, 0, 1, 0};

/// Draws the queue on the global device with the installed shader manager;
/// `units` is told the units of each draw before it.
template <typename Units>
void DrawQueue(SQueueObjects& o, CAppShaderManager& manager, CASInstanceEnv* instance, Units units) {
  CRenderDevice& device = *CRenderDevice::Get();
  CShader* engine = CShaderManager::GetShader(CShaderManager::kTypeDefault);
  size_t draw = 0;
  const auto submit = [&](CRenderCall record, u32 first, u32 count, u32 primitive = 0) {
    units(kUnits[draw++]);
    record.m_pWorld = &kMatrix43Identity;
    record.m_pAuxMatrix1 = &kMatrix43Identity;
    record.m_wpContextObject = instance;
    device.Submit(record, first, count, primitive, RQ_IMMEDIATE);
  };
  const auto record = [&](CShader* shader, CVertexStream& stream, CIndexStream* indices = nullptr) {
    CRenderCall call;
    call.m_pShader = shader;
    call.m_pVertexStream = &stream;
    call.m_pIndexStream = indices;
    return call;
  };

  device.BeginFrame();
  device.SetClearColor({1, 0.25f, 0.5f, 0.75f});
  // A textured record on the screen, then a clear before any target switch.
  CRenderCall textured = record(engine, o.m_Triangle);
  textured.m_apTextures[0] = o.m_spPicture.Get();
  submit(textured, 0, 3);
  device.Clear(true, true);
  submit(textured, 0, 3);
  // Scissored, indexed, vertex-coloured, blended and two-sided.
  device.SetScissorClamped(-4, 2, 20, 6, 0);
  CRenderCall blended = record(engine, o.m_Triangle, &o.m_Indices);
  blended.m_uFlags = RCF_TRANSPARENT | RCF_TWO_SIDED;
  blended.m_eBlendMode = 1;
  blended.m_eColorMode = 0;
  submit(blended, 3, 3);
  device.DisableScissor();
  // A game shader.
  CRenderCall matte = record(&manager.m_Matte, o.m_Triangle);
  matte.m_apTextures[0] = o.m_spPicture.Get();
  submit(matte, 0, 3);
  // A colour target, cleared, then another whose switch asks colour kept and depth cleared.
  device.SetRenderTarget(o.m_spColor.Get(), true, true);
  submit(textured, 0, 3);
  device.SetRenderTarget(o.m_spSecond.Get(), false, true);
  submit(textured, 0, 3);
  // The shadow pass: a depth-only target drawn with the depth shader.
  device.SetRenderTarget(o.m_spDepth.Get(), false, true);
  device.SetShaderOverride(CShaderManager::GetShader(CShaderManager::kTypeDepth));
  submit(record(engine, o.m_Triangle), 0, 3);
  device.SetShaderOverride(nullptr);
  // A cube face.
  o.m_spCube->AttachCubeFace(3);
  submit(textured, 0, 3);
  // A copy and a fill.
  units(kUnits[draw++]);
  device.CopyTarget(o.m_spColor.Get(), o.m_spSecond.Get(), nullptr);
  units(kUnits[draw++]);
  device.CopyToTarget(o.m_spSecond.Get(), nullptr);
  // Back on the screen: a record sampling a target, and a fan.
  device.SetRenderTarget(nullptr, false, false);
  CRenderCall sampling = record(engine, o.m_Triangle);
  sampling.m_apTextures[0] = o.m_spColor->GetAsTexture();
  submit(sampling, 0, 3);
  submit(record(engine, o.m_Fan), 0, 3);
  device.EndFrame();
}

// --- Where the devices are made to differ --------------------------------------------------------

/// At aligned position `at`, GL's entry and Metal's; empty for an entry the
/// device does not have.
struct SDifference {
  size_t at;
  const char* gl;
  const char* metal;
  const char* why;
};

const SDifference kDifferences[] = {
    {0, "", "pass screen clear colour+depth", "Metal's frame begins with the view's pass, cleared"},
    {2, "pass screen clear colour+depth", "",
     "a clear before the first target switch only counts on Metal: the view's pass began cleared"},
    {4, "scissor 0 8 16 6", "scissor 0 2 16 6", "GL's scissor origin is the bottom left, Metal's the top left"},
    {6, "", "scissor 0 0 32 16", "GL turns the scissor test off; Metal scissors to the whole target"},
    {10, "pass T2 clear depth", "pass T2 clear colour+depth",
     "on Metal SetRenderTarget's last flag decides both clears"},
    {14, "pass C.3 clear none", "pass C.3 clear colour+depth", "on Metal a cube face is attached with both clears"},
    {16, "pass T2 clear none", "pass T2 clear colour+depth", "Metal binds a copy's destination with both clears"},
    {17, "draw T2 prim 6 first 0 count 4 index - tex 0:T blend off depth always write 0 cull back mask rgba",
     "draw T2 prim 6 first 0 count 4 index - tex 0:T blend off depth always write 0 cull none mask rgb",
     "Metal's full-screen passes send cull none, and a new encoder writes no alpha until a record's mask"},
    {18, "pass C.3 clear none", "pass C.0 clear none",
     "the cube bound again after the copy: GL's framebuffer keeps the face it drew into, Metal's switch back "
     "draws into slice 0"},
    {20, "draw T2 prim 6 first 0 count 4 index - tex blend off depth always write 0 cull back mask rgba",
     "draw T2 prim 6 first 0 count 4 index - tex blend off depth always write 0 cull none mask rgb",
     "as at 17, for the fill"},
    {21, "pass C.3 clear none", "pass C.0 clear none", "as at 18, after the fill"},
    {24, "draw screen prim 7 first 0 count 3 index - tex blend off depth lequal write 1 cull back mask rgba",
     "draw screen prim 1 first 0 count 3 index - tex blend off depth lequal write 1 cull back mask rgba",
     "Metal has no triangle fans: they draw as points"},
};

class BackEndCrossCheck : public AppShaderGL {};

TEST_F(BackEndCrossCheck, OneQueueDrawsAlikeOnBothDevices) {
  // --- OpenGL ES ---
  SQueueObjects gl;
  Make(gl, m_Textures);
  if (HasFatalFailure()) return;
  // The white texture GL binds for none.
  Device().SetTexture(7, nullptr);
  Commit();
  GetLinkedGLFunctions().glActiveTexture(GL_TEXTURE7);
  const u32 white = u32(GetInteger(GL_TEXTURE_BINDING_2D));
  GetLinkedGLFunctions().glActiveTexture(GL_TEXTURE0);
  Device().SetTexture(7, nullptr);
  const auto framebuffer = [](const TSmartPtr<IRenderTarget>& t) {
    return static_cast<GLES20_RenderTarget*>(t.Get())->GetFramebuffer();
  };
  const auto texture = [](const TSmartPtr<IRenderTarget>& t) {
    return static_cast<GLES20_RenderTarget*>(t.Get())->GetTexture();
  };
  std::vector<std::string> glLines;
  {
    const u32 screen = u32(GetInteger(GL_FRAMEBUFFER_BINDING));
    CGLStream stream({{Surface().GetFramebuffer(), "screen"},
                      {screen, "screen"},
                      {framebuffer(gl.m_spColor), "T"},
                      {framebuffer(gl.m_spSecond), "T2"},
                      {framebuffer(gl.m_spDepth), "D"},
                      {framebuffer(gl.m_spCube), "C"}},
                     {{white, "white"},
                      {static_cast<CTextureGLES*>(gl.m_spPicture.Get())->GetData()->GetGLName(), "picture"},
                      {texture(gl.m_spColor), "T"},
                      {texture(gl.m_spSecond), "T2"}},
                     screen);
    DrawQueue(gl, Manager(), m_spInstance.Get(), [&stream](u32 units) { stream.SetUnits(units); });
    glLines = Normalise(stream.GetEvents());
  }

  // --- Metal, over the recorder ---
  CRenderDevice* glDevice = CRenderDevice::Get();
  CShaderManager* glManager = CShaderManager::Get();
  CPlatform* platform = CPlatform::Get();
  IRenderTarget* glView = platform->GetDefaultRenderTarget();
  CRecordingMetal metal;
  ASSERT_TRUE(metal.AddFunctions(engine_library::kFunctions, engine_library::kFunctionCount));
  ASSERT_TRUE(metal.AddFunctions(metal_library::kFunctions, metal_library::kFunctionCount));
  SetSystemDefaultMetalDevice(&metal);
  std::vector<std::string> metalLines;
  {
    VOSTMetalView view(kWidth, kHeight, kWidth, kHeight, metal, platform);
    CGameShaderManager manager;
    CShaderManager::Set(&manager);
    {
      CRenderMETAL device;
      ASSERT_TRUE(device.Init());
      CGameShaderManager::RegisterPrograms();
      CTextureManager textures(0x1, &CTextureBackEndMETAL::Get());
      SQueueObjects objects;
      Make(objects, textures);
      metal.ClearCommands();
      DrawQueue(objects, manager, m_spInstance.Get(), [](u32) {});
      view.DrawView();
      const auto color = [](const TSmartPtr<IRenderTarget>& t) {
        return static_cast<METAL_RenderTarget*>(t.Get())->GetMetalTexture();
      };
      metalLines =
          Normalise(MetalEvents(metal,
                                {{metal.GetDrawableTexture(1), "screen"},
                                 {CMetalFrameState::Get().GetWhiteTexture(), "white"},
                                 {static_cast<CTextureMETAL*>(objects.m_spPicture.Get())->GetMetalTexture(), "picture"},
                                 {color(objects.m_spColor), "T"},
                                 {color(objects.m_spSecond), "T2"},
                                 {color(objects.m_spDepth), "D"},
                                 {color(objects.m_spCube), "C"}},
                                kUnits));
    }
    CShaderManager::Set(glManager);
  }
  SetSystemDefaultMetalDevice(nullptr);
  CRenderDevice::Set(glDevice);
  platform->SetDefaultRenderTarget(glView);

  // --- Entry by entry ---
  size_t g = 0, m = 0;
  size_t at = 0;
  for (; g < glLines.size() || m < metalLines.size(); ++at) {
    const SDifference* difference = nullptr;
    for (const SDifference& d : kDifferences) difference = d.at == at ? &d : difference;
    if (difference) {
      if (*difference->gl) {
        ASSERT_LT(g, glLines.size());
        EXPECT_EQ(glLines[g++], difference->gl) << at << ": " << difference->why;
      }
      if (*difference->metal) {
        ASSERT_LT(m, metalLines.size());
        EXPECT_EQ(metalLines[m++], difference->metal) << at << ": " << difference->why;
      }
      continue;
    }
    ASSERT_TRUE(g < glLines.size() && m < metalLines.size()) << "one stream ends at " << at;
    EXPECT_EQ(glLines[g++], metalLines[m++]) << "entry " << at;
  }
  if (HasFailure()) {
    for (const std::string& line : glLines) std::printf("GL    %s\n", line.c_str());
    for (const std::string& line : metalLines) std::printf("Metal %s\n", line.c_str());
  }
}

}  // namespace
}  // namespace vost::test
