// One queue drawn by both render devices for two frames, compared frame by
// frame and entry by entry: the OpenGL ES device on Mesa with its GL calls
// recorded, and the Metal device over the recording layer. Both streams are
// put in the same words: passes (the target drawn into, and whether its
// colour and its depth start cleared, keep what was there or have lost it,
// which on Metal follows from the pass's load action and from what the last
// pass on that texture stored), and draws (target, primitive, first, count,
// index size, the textures of the units the shader samples with how each is
// sampled, blending with its alpha factors where alpha is written, depth
// test and writes, culling, colour writes, the scissor rectangle from the
// top left, and for the lit draws the uniforms the program is given). Where the two
// devices are made to differ, the table of differences says what each does;
// everywhere else they must agree.

#include "../../metal/MetalTestSupport.h"
#include "AppShaderMetalSupport.h"
#include "AppShaderTestSupport.h"
#include "gles/GLES20_RenderTarget.h"
#include "gles/TextureGLES.h"
#include "metal/FrameStateMETAL.h"
#include "metal/RenderTargetMETAL.h"
#include "metal/TextureMETAL.h"
#include "render/ShaderManager.h"
#include "world/SGProjector.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// What a pass finds in an attachment when it starts.
enum class EContent { kClear, kKeep, kLost };

const char* ContentName(EContent content) {
  return content == EContent::kClear ? "clear" : content == EContent::kKeep ? "keep" : "lost";
}

/// An event of a stream before the passes are merged.
struct SEvent {
  enum EKind { kFrame, kPass, kDraw } m_eKind;
  std::string m_sTarget;  // passes
  EContent m_eColor = EContent::kKeep, m_eDepth = EContent::kKeep;
  std::string m_sText;  // draws

  static SEvent Frame() { return SEvent{kFrame, {}, EContent::kKeep, EContent::kKeep, {}}; }
  static SEvent Pass(const std::string& target, EContent color = EContent::kKeep, EContent depth = EContent::kKeep) {
    return SEvent{kPass, target, color, depth, {}};
  }
  static SEvent Line(EKind kind, const std::string& text) {
    return SEvent{kind, {}, EContent::kKeep, EContent::kKeep, text};
  }
};

using Frames = std::vector<std::vector<std::string>>;

/// The lines of each frame. Consecutive passes of one target without a draw
/// between are one pass, whose attachments start as the last of them says,
/// or as the one before when the last keeps them: a device may start a pass
/// where the other only clears.
Frames Normalise(const std::vector<SEvent>& events) {
  std::vector<std::vector<SEvent>> frames;
  for (const SEvent& event : events) {
    if (event.m_eKind == SEvent::kFrame || frames.empty()) frames.emplace_back();
    if (event.m_eKind == SEvent::kFrame) continue;
    std::vector<SEvent>& merged = frames.back();
    if (event.m_eKind == SEvent::kPass && !merged.empty() && merged.back().m_eKind == SEvent::kPass &&
        merged.back().m_sTarget == event.m_sTarget) {
      if (event.m_eColor != EContent::kKeep) merged.back().m_eColor = event.m_eColor;
      if (event.m_eDepth != EContent::kKeep) merged.back().m_eDepth = event.m_eDepth;
      continue;
    }
    merged.push_back(event);
  }
  Frames lines(frames.size());
  for (size_t f = 0; f < frames.size(); ++f) {
    for (const SEvent& event : frames[f]) {
      lines[f].push_back(event.m_eKind != SEvent::kPass
                             ? event.m_sText
                             : "pass " + event.m_sTarget + " colour " + ContentName(event.m_eColor) + " depth " +
                                   ContentName(event.m_eDepth));
    }
  }
  return lines;
}

// --- The words both streams are put in ---------------------------------------------------------

const char* FactorName(u64 metal) {
  static const char* const kNames[] = {"zero",       "one",       "srcColour",   "1-srcColour", "srcAlpha",
                                       "1-srcAlpha", "dstColour", "1-dstColour", "dstAlpha",    "1-dstAlpha"};
  return metal < 10 ? kNames[metal] : "?";
}

u64 FactorOfGL(i32 gl) {
  switch (gl) {
    case GL_ZERO:
      return 0;
    case GL_ONE:
      return 1;
    case GL_SRC_COLOR:
      return 2;
    case GL_ONE_MINUS_SRC_COLOR:
      return 3;
    case GL_SRC_ALPHA:
      return 4;
    case GL_ONE_MINUS_SRC_ALPHA:
      return 5;
    case GL_DST_COLOR:
      return 6;
    case GL_ONE_MINUS_DST_COLOR:
      return 7;
    case GL_DST_ALPHA:
      return 8;
    case GL_ONE_MINUS_DST_ALPHA:
      return 9;
    default:
      return 99;
  }
}

/// The colour factors, and the alpha factors where alpha is written.
std::string Blend(bool on, u64 source, u64 destination, u64 sourceAlpha, u64 destinationAlpha, bool alphaWritten) {
  if (!on) return "off";
  // Zero, source colour and destination colour, zero both multiply the
  // source by what lies below.
  if (source == kMTLBlendZero && destination == kMTLBlendSourceColor) {
    source = kMTLBlendDestinationColor;
    destination = kMTLBlendZero;
  }
  // Blending one, zero draws what blending off draws.
  std::string text = source == kMTLBlendOne && destination == kMTLBlendZero
                         ? "off"
                         : std::string(FactorName(source)) + "/" + FactorName(destination);
  if (alphaWritten && !(sourceAlpha == kMTLBlendOne && destinationAlpha == kMTLBlendZero)) {
    text += " alpha " + std::string(FactorName(sourceAlpha)) + "/" + FactorName(destinationAlpha);
  }
  return text;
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

/// How a unit is sampled: filter, mipmaps, and the address mode in u and v.
std::string Sampler(bool linear, const char* mips, const char* u, const char* v) {
  std::string text = std::string(linear ? "linear" : "nearest") + "," + mips + "," + u;
  if (std::strcmp(u, v) != 0) text += std::string("/") + v;
  return text;
}

/// A float as text, rounded to four decimals (-0 is 0).
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(std::round(value * 1e4f) / 1e4f + 0.0f));
  return text;
}

/// The size of the screen (the fixture's) and of the targets the queue draws into.
constexpr u32 kScreenWidth = 32, kScreenHeight = 16;
constexpr u32 kTargetSize = 16;

/// A scissor rectangle from the top left of target `label` ("off" for none
/// or the whole target).
std::string Scissor(const std::string& label, u64 x, u64 y, u64 w, u64 h) {
  const bool screen = label == "screen";
  const u64 width = screen ? kScreenWidth : kTargetSize, height = screen ? kScreenHeight : kTargetSize;
  if (x == 0 && y == 0 && w >= width && h >= height) return "off";
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

/// What is compared of a draw, besides its textures and uniforms.
std::string DrawText(const std::string& target, u32 primitive, u64 first, u64 count, const char* index,
                     const std::string& textures, const std::string& blend, const std::string& depth, const char* cull,
                     const std::string& mask, const std::string& scissor) {
  return "draw " + target + " prim " + std::to_string(primitive) + " first " + std::to_string(first) + " count " +
         std::to_string(count) + " index " + index + " tex" + textures + " blend " + blend + " depth " + depth +
         " cull " + cull + " mask " + mask + " scissor " + scissor;
}

// --- What each draw is compared on --------------------------------------------------------------

/// A uniform by its name in each device's programs.
struct SUniform {
  const char* m_pGL;
  const char* m_pMetal;
  u32 m_uCount;
  const char* m_pLabel;
};

// A lit draw's uniforms are the first five; the light map's matrix is the
// OpenGL ES program's second texture matrix.
constexpr SUniform kDrawUniforms[] = {
    {"u_ModelViewProjection", "ModelViewProjection", 16, "mvp"},
    {"u_v3ViewPos", "v3ViewPos", 3, "eye"},
    {"u_v4Point", "v4Point", 4, "light"},
    {"u_v3Ambient", "v3Ambient", 3, "ambient"},
    {"u_v3Diffuse", "v3Diffuse", 3, "diffuse"},
    {"u_mtxTex1", "mtxTex0", 16, "lightmap"},
};

/// The units whose textures are compared at a draw, and its uniforms.
struct SCheck {
  u32 m_uUnits = 0;
  const SUniform* m_pUniforms = nullptr;
  u32 m_uUniforms = 0;
};

constexpr SCheck kNone{};
constexpr SCheck kUnit0{1};
constexpr SCheck kLit{1, kDrawUniforms, 5};
constexpr SCheck kLightMap{2, kDrawUniforms, 6};
constexpr SCheck kCubeFace{1};

/// " label v v v" for each uniform; "?" for one the program lacks.
template <typename Read>
std::string UniformText(const SCheck& check, Read read) {
  std::string text;
  for (u32 i = 0; i < check.m_uUniforms; ++i) {
    const SUniform& uniform = check.m_pUniforms[i];
    std::vector<float> values(uniform.m_uCount);
    text += std::string(" ") + uniform.m_pLabel;
    if (!read(uniform, values.data())) {
      text += " ?";
      continue;
    }
    for (float value : values) text += " " + Number(value);
  }
  return check.m_uUniforms != 0 ? " uniforms" + text : std::string();
}

// --- The GL stream ----------------------------------------------------------------------------

/// Installed for its life over the GL table: records frames, passes,
/// clears and draws with the state GL holds at each draw.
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
      s_pThis->m_Events.push_back(SEvent::Pass(s_pThis->Target(),
                                               (mask & GL_COLOR_BUFFER_BIT) ? EContent::kClear : EContent::kKeep,
                                               (mask & GL_DEPTH_BUFFER_BIT) ? EContent::kClear : EContent::kKeep));
      s_pNext->glClear(mask);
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

  /// What the next draws are compared on.
  void SetCheck(const SCheck& check) { m_Check = check; }
  void BeginFrame() { m_Events.push_back(SEvent::Frame()); }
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
  /// A framebuffer keeps its contents from one bind to the next.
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
  std::string Sampled(u32 kind) const {
    i32 mag = 0, min = 0, s = 0, t = 0;
    glGetTexParameteriv(kind, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(kind, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(kind, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(kind, GL_TEXTURE_WRAP_T, &t);
    const char* mips = (min == GL_NEAREST_MIPMAP_NEAREST || min == GL_LINEAR_MIPMAP_NEAREST) ? "mips nearest"
                       : (min == GL_NEAREST_MIPMAP_LINEAR || min == GL_LINEAR_MIPMAP_LINEAR) ? "mips linear"
                                                                                             : "no mips";
    const auto wrap = [](i32 mode) {
      return mode == GL_REPEAT ? "repeat" : mode == GL_CLAMP_TO_EDGE ? "clamp" : "mirror";
    };
    return Sampler(mag == GL_LINEAR, mips, wrap(s), wrap(t));
  }
  void Draw(u32 mode, u64 first, u64 count, const char* index) {
    static const u32 kPrimitive[] = {kPrimitivePoints,     kPrimitiveLines,     kPrimitiveLineLoop,
                                     kPrimitiveLineStrip,  kPrimitiveTriangles, kPrimitiveTriangleStrip,
                                     kPrimitiveTriangleFan};
    std::string textures;
    const i32 active = Get(GL_ACTIVE_TEXTURE);
    for (u32 unit = 0; unit < m_Check.m_uUnits; ++unit) {
      s_pNext->glActiveTexture(GL_TEXTURE0 + unit);
      const bool flat = Get(GL_TEXTURE_BINDING_2D) != 0;
      const i32 bound = flat ? Get(GL_TEXTURE_BINDING_2D) : Get(GL_TEXTURE_BINDING_CUBE_MAP);
      auto found = m_Textures.find(u32(bound));
      textures += " " + std::to_string(unit) + ":" +
                  (found != m_Textures.end() ? found->second : std::to_string(bound)) + "/" +
                  Sampled(flat ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP);
    }
    s_pNext->glActiveTexture(u32(active));
    i32 mask[4] = {};
    s_pNext->glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    const u32 bits = (mask[0] ? 8 : 0) | (mask[1] ? 4 : 0) | (mask[2] ? 2 : 0) | (mask[3] ? 1 : 0);
    const std::string blend =
        Blend(Get(GL_BLEND) != 0, FactorOfGL(Get(GL_BLEND_SRC_RGB)), FactorOfGL(Get(GL_BLEND_DST_RGB)),
              FactorOfGL(Get(GL_BLEND_SRC_ALPHA)), FactorOfGL(Get(GL_BLEND_DST_ALPHA)), (bits & 1) != 0);
    // Without the test GL writes no depth either.
    const bool test = Get(GL_DEPTH_TEST) != 0;
    const std::string depth = std::string(test ? CompareName(CompareOfGL(Get(GL_DEPTH_FUNC))) : "always") + " write " +
                              (test && Get(GL_DEPTH_WRITEMASK) ? "1" : "0");
    const char* cull = !Get(GL_CULL_FACE) ? "none" : Get(GL_CULL_FACE_MODE) == GL_BACK ? "back" : "front";
    // GL's rectangle is from the bottom left.
    std::string scissor = "off";
    if (Get(GL_SCISSOR_TEST)) {
      i32 box[4] = {};
      s_pNext->glGetIntegerv(GL_SCISSOR_BOX, box);
      const std::string target = Target();
      const i32 height = i32(target == "screen" ? kScreenHeight : kTargetSize);
      scissor = Scissor(target.substr(0, target.find('.')), u64(box[0]), u64(height - box[1] - box[3]), u64(box[2]),
                        u64(box[3]));
    }
    const u32 program = u32(Get(GL_CURRENT_PROGRAM));
    const std::string uniforms = UniformText(m_Check, [program](const SUniform& uniform, float* values) {
      const i32 location = s_pNext->glGetUniformLocation(program, uniform.m_pGL);
      if (location < 0) return false;
      glGetUniformfv(program, location, values);
      return true;
    });
    m_Events.push_back(SEvent::Line(SEvent::kDraw, DrawText(Target(), mode < 7 ? kPrimitive[mode] : 0, first, count,
                                                            index, textures, blend, depth, cull, Mask(bits), scissor) +
                                                       uniforms));
  }

  static inline CGLStream* s_pThis = nullptr;
  static inline const SGLFunctions* s_pNext = nullptr;
  std::map<u32, std::string> m_Framebuffers;
  std::map<u32, std::string> m_Textures;
  u32 m_uFramebuffer;
  i32 m_iFace = -1;
  SCheck m_Check;
  std::vector<SEvent> m_Events;
  SGLFunctions m_Table;
  const SGLFunctions* m_pPrevious;
};

// --- The Metal stream ---------------------------------------------------------------------------

std::string SamplerOf(const SMetalSamplerDesc& desc) {
  const char* mips = desc.m_uMipFilter == kMTLMipNearest  ? "mips nearest"
                     : desc.m_uMipFilter == kMTLMipLinear ? "mips linear"
                                                          : "no mips";
  const auto address = [](u64 mode) { return mode == kMTLAddressRepeat ? "repeat" : "clamp"; };
  return Sampler(desc.m_uMinMagFilter == kMTLFilterLinear, mips, address(desc.m_uAddressS), address(desc.m_uAddressT));
}

/// The recorder's log in the same words, following what each encoder has
/// bound; `checks` gives, per draw of a frame in order, what is compared.
/// A command buffer begins a frame. Uniform values are read from the ring
/// block each draw was given, at the offsets of the device's programs.
std::vector<SEvent> MetalEvents(CRecordingMetal& metal, const std::map<MetalHandle, std::string>& textures,
                                const std::vector<SCheck>& checks) {
  const auto label = [&textures](MetalHandle texture) {
    auto found = textures.find(texture);
    return found != textures.end() ? found->second : "t" + std::to_string(texture);
  };
  // Whether a texture's contents survived the last pass that drew into it.
  std::map<MetalHandle, bool> stored;
  const SMetalRenderPassDesc* pass = nullptr;
  const auto endPass = [&stored, &pass] {
    if (!pass) return;
    if (pass->m_Color.m_hTexture) stored[pass->m_Color.m_hTexture] = pass->m_Color.m_uStoreAction != 0;
    if (pass->m_Depth.m_hTexture) stored[pass->m_Depth.m_hTexture] = pass->m_Depth.m_uStoreAction != 0;
    pass = nullptr;
  };
  const auto content = [&stored](MetalHandle texture, u64 load) {
    if (texture == 0) return EContent::kKeep;
    if (load == kMTLLoadActionClear) return EContent::kClear;
    auto found = stored.find(texture);
    const bool kept = found == stored.end() || found->second;
    return load == kMTLLoadActionLoad && kept ? EContent::kKeep : EContent::kLost;
  };
  const CProgramCache& cache = CRenderMETAL::Get()->GetProgramCache();
  const auto program = [&cache](MetalHandle vertex) -> const CMETALProgram* {
    for (const CMETALProgram* candidate : cache.GetPrograms()) {
      if (candidate->GetVertexFunction()->m_hFunction == vertex) return candidate;
    }
    return nullptr;
  };

  std::vector<SEvent> events;
  std::string target;
  SMetalPipelineDesc pipeline;
  SMetalDepthStencilDesc depth;
  u64 cull = 0;
  MetalHandle bound[kMetalTextureUnits] = {};
  MetalHandle samplers[kMetalTextureUnits] = {};
  MetalHandle uniformBuffer = 0;
  u64 uniformOffset = 0;
  std::string scissor;
  size_t draw = 0;
  static const u32 kPrimitive[] = {kPrimitivePoints, kPrimitiveLines, kPrimitiveLineStrip, kPrimitiveTriangles,
                                   kPrimitiveTriangleStrip};
  for (const SMetalCommand& c : metal.GetCommands()) {
    switch (c.m_eKind) {
      case kCmdCommandBuffer:
        events.push_back(SEvent::Frame());
        draw = 0;
        break;
      case kCmdRenderEncoder: {
        endPass();
        pass = metal.GetPass(u32(c.m_auArgs[0]));
        const MetalHandle drawn = pass->m_Color.m_hTexture != 0 ? pass->m_Color.m_hTexture : pass->m_Depth.m_hTexture;
        target = label(drawn);
        if (target == "C") target += "." + std::to_string(pass->m_Color.m_uSlice);
        events.push_back(SEvent::Pass(target, content(pass->m_Color.m_hTexture, pass->m_Color.m_uLoadAction),
                                      content(pass->m_Depth.m_hTexture, pass->m_Depth.m_uLoadAction)));
        pipeline = SMetalPipelineDesc();
        depth = SMetalDepthStencilDesc();
        cull = 0;
        for (u32 unit = 0; unit < kMetalTextureUnits; ++unit) bound[unit] = samplers[unit] = 0;
        uniformBuffer = 0;
        // A new pass draws to its whole attachment until a rectangle is set.
        scissor = "off";
        break;
      }
      case kCmdEndEncoding:
        endPass();
        break;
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
      case kCmdFragmentSampler:
        samplers[c.m_auArgs[1]] = c.m_auArgs[0];
        break;
      case kCmdVertexBuffer:
        if (c.m_auArgs[2] == 1) {
          uniformBuffer = c.m_auArgs[0];
          uniformOffset = c.m_auArgs[1];
        }
        break;
      case kCmdScissorRect:
        scissor =
            Scissor(target.substr(0, target.find('.')), c.m_auArgs[0], c.m_auArgs[1], c.m_auArgs[2], c.m_auArgs[3]);
        break;
      case kCmdDraw:
      case kCmdDrawIndexed: {
        const bool indexed = c.m_eKind == kCmdDrawIndexed;
        const SCheck check = draw < checks.size() ? checks[draw] : kNone;
        ++draw;
        std::string sampled;
        for (u32 unit = 0; unit < check.m_uUnits; ++unit) {
          const auto kept = stored.find(bound[unit]);
          sampled += " " + std::to_string(unit) + ":" + label(bound[unit]) +
                     (kept != stored.end() && !kept->second ? "(lost)" : "") + "/" +
                     (samplers[unit] ? SamplerOf(metal.GetSamplerDescs()[u32(samplers[unit] - 1)]) : "none");
        }
        const u64 first = indexed ? c.m_auArgs[4] / (c.m_auArgs[2] == kMTLIndexUInt32 ? 4 : 2) : c.m_auArgs[1];
        const u64 count = indexed ? c.m_auArgs[1] : c.m_auArgs[2];
        const char* index = !indexed ? "-" : c.m_auArgs[2] == kMTLIndexUInt32 ? "32" : "16";
        const CMETALProgram* drawn = program(pipeline.m_hVertexFunction);
        const u8* block =
            uniformBuffer ? static_cast<const u8*>(metal.GetContents(uniformBuffer)) + uniformOffset : nullptr;
        const std::string uniforms = UniformText(check, [drawn, block](const SUniform& uniform, float* values) {
          const i32 offset = drawn ? drawn->GetUniformIndex(uniform.m_pMetal) : -1;
          if (offset < 0 || !block) return false;
          std::memcpy(values, block + offset, uniform.m_uCount * 4);
          return true;
        });
        events.push_back(SEvent::Line(
            SEvent::kDraw,
            DrawText(target, kPrimitive[c.m_auArgs[0] < 5 ? c.m_auArgs[0] : 0], first, count, index, sampled,
                     Blend(pipeline.m_bBlending, pipeline.m_uSourceRGB, pipeline.m_uDestinationRGB,
                           pipeline.m_uSourceAlpha, pipeline.m_uDestinationAlpha, (pipeline.m_uWriteMask & 1) != 0),
                     std::string(CompareName(depth.m_uDepthCompare)) + " write " + (depth.m_bDepthWrite ? "1" : "0"),
                     cull == kMTLCullModeBack    ? "back"
                     : cull == kMTLCullModeFront ? "front"
                                                 : "none",
                     Mask(pipeline.m_uWriteMask), scissor) +
                uniforms));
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
  TSmartPtr<CTexture> m_spPicture, m_spLight;
  TSmartPtr<IRenderTarget> m_spColor, m_spSecond, m_spDepth, m_spCube;
  TSmartPtr<CSGProjector> m_spProjector;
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
  // The light map is sampled linear and clamped.
  TSmartPtr<CImage> light = new CImage(2, 2, PixelFormat::RGBA8888, String("light"));
  o.m_spLight = textures.CreateTextureFromImage(light.Get(), String("light"), Rect{0, 0, 1, 1},
                                                kTextureClampU | kTextureClampV | kTextureLinear);
  ASSERT_TRUE(o.m_spPicture && o.m_spLight);
  o.m_spProjector = new CSGProjector();
  o.m_spProjector->m_spTextures[0] = o.m_spLight;
  CRenderDevice& device = *CRenderDevice::Get();
  const auto target = [&device](u32 kind, u32 flags, u32 size) {
    SRenderTargetDesc desc;
    desc.m_uKind = kind;
    desc.m_uFlags = flags;
    desc.m_uWidth = desc.m_uHeight = size;
    return device.CreateRenderTarget(desc);
  };
  o.m_spColor = target(IRenderTarget::kTypeColor, IRenderTarget::kFlagDepth, kTargetSize);
  o.m_spSecond = target(IRenderTarget::kTypeColor, IRenderTarget::kFlagDepth, kTargetSize);
  o.m_spDepth = target(IRenderTarget::kTypeDepth, 0, kTargetSize);
  o.m_spCube = target(IRenderTarget::kTypeCubeMap, IRenderTarget::kFlagDepth, kTargetSize);
  ASSERT_TRUE(o.m_spColor && o.m_spSecond && o.m_spDepth && o.m_spCube);
}

/// What is compared at each draw of a frame of the queue, in order.
const std::vector<SCheck> kChecks = {
    // The screen: textured twice, blended, the game shader, lit, light-mapped, the strip.
    kUnit0,
    kUnit0,
    kNone,
    SCheck{4},
    kLit,
    kLightMap,
    kUnit0,
    // Blend modes 2 to 9.
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    // The two colour targets, the depth target, the cube face, the copy, the fill.
    kUnit0,
    kUnit0,
    kNone,
    kCubeFace,
    kUnit0,
    kNone,
    // Back on the screen: sampling a target, the fan.
    kUnit0,
    kNone,
};

// A point light, a world moved 10 along x and an eye 4 beyond it, so that
// what the lit programs get in the drawn object's frame differs from the
// world's.
const SRenderLight kLight{1, {1, 0.25f, 0.25f, 0.25f}, {1, 0.5f, 0.75f, 1}, {1, 0, 0, 0}, {2, 3, 4}, {1, 0, 0}};
const Matrix43 kMoved{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0}}};
const Matrix43 kEye{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {14, 0, 0}}};
const Matrix43 kView{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -2, -30}}};
const Mat44 kProjection{{{1.5f, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, -1, -1}, {0, 0, -0.2f, 0}}};

/// Draws one frame of the queue on the global device with the installed
/// shader manager; `check` is told what each draw is compared on before it,
/// `frame` is called before the frame begins.
template <typename Check, typename Frame>
void DrawQueue(SQueueObjects& o, CAppShaderManager& manager, CASInstanceEnv* instance, Check check, Frame frame) {
  CRenderDevice& device = *CRenderDevice::Get();
  CShader* engine = CShaderManager::GetShader(CShaderManager::kTypeDefault);
  CShader* lightMap = CShaderManager::GetShader(CShaderManager::kTypeLightMap);
  size_t draw = 0;
  const auto submit = [&](CRenderCall record, u32 first, u32 count, u32 primitive = 0) {
    check(kChecks[draw++]);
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

  frame();
  device.BeginFrame();
  device.SetClearColor({1, 0.25f, 0.5f, 0.75f});
  device.SetView(kView);
  device.SetProjection(kProjection);
  device.SetLight(0, &kLight);
  // A textured record on the screen, then a clear before any target switch.
  CRenderCall textured = record(engine, o.m_Triangle);
  textured.m_apTextures[0] = o.m_spPicture.Get();
  submit(textured, 0, 3);
  device.Clear(true, true);
  submit(textured, 0, 3);
  // Scissored, indexed, vertex-coloured, blended with alpha written, and two-sided.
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
  // Lit, in a moved world; then the same under a light map.
  CRenderCall lit = textured;
  lit.m_uFlags = RCF_LIT;
  lit.m_bContextColors = 1;
  lit.m_aContextColors[0] = {1, 0.5f, 0.5f, 0.5f};
  lit.m_aContextColors[1] = {1, 1, 0.5f, 0.25f};
  lit.m_pWorld = &kMoved;
  lit.m_pAuxMatrix1 = &kEye;
  submit(lit, 0, 3);
  CRenderCall lightMapped = lit;
  lightMapped.m_pShader = lightMap;
  lightMapped.m_wpProjector[0] = o.m_spProjector.Get();
  submit(lightMapped, 0, 3);
  // A strip.
  submit(textured, 0, 3, kPrimitiveTriangleStrip);
  // Every other blend mode, alpha not written.
  for (u32 mode = 2; mode <= 9; ++mode) {
    CRenderCall mixed = record(engine, o.m_Triangle);
    mixed.m_uFlags = RCF_TRANSPARENT | RCF_NO_ALPHA_WRITE;
    mixed.m_eBlendMode = mode;
    submit(mixed, 0, 3);
  }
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
  check(kChecks[draw++]);
  device.CopyTarget(o.m_spColor.Get(), o.m_spSecond.Get(), nullptr);
  check(kChecks[draw++]);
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

/// At aligned position `at` of a frame (0: every frame), GL's entry and
/// Metal's; empty for an entry the device does not have.
struct SDifference {
  u32 frame;
  size_t at;
  const char* gl;
  const char* metal;
  const char* why;
};

const SDifference kDifferences[] = {
    {0, 0, "", "pass screen colour clear depth clear", "Metal's frame begins with the view's pass, cleared"},
    {0, 2, "pass screen colour clear depth clear", "",
     "a clear before the first target switch only counts on Metal: the view's pass began cleared"},
    {0, 4,
     "draw screen prim 5 first 3 count 3 index 16 tex blend srcAlpha/1-srcAlpha alpha srcAlpha/1-srcAlpha depth "
     "lequal write 1 cull none mask rgba scissor 0 2 16 6",
     "draw screen prim 5 first 3 count 3 index 16 tex blend srcAlpha/1-srcAlpha alpha srcAlpha/dstAlpha depth lequal "
     "write 1 cull none mask rgba scissor 0 2 16 6",
     "GL blends alpha by the colour's factors; Metal's blend operation 0 adds source alpha times source alpha to "
     "destination alpha times destination alpha"},
    {0, 5,
     "draw screen prim 5 first 0 count 3 index - tex 0:picture/nearest,no mips,repeat 1:white/nearest,no mips,clamp "
     "2:white/nearest,no mips,clamp 3:white/nearest,no mips,clamp blend off depth lequal write 1 cull back mask rgba "
     "scissor off",
     "draw screen prim 5 first 0 count 3 index - tex 0:picture/nearest,no mips,repeat 1:white/nearest,no mips,repeat "
     "2:white/nearest,no mips,repeat 3:white/nearest,no mips,repeat blend off depth lequal write 1 cull back mask rgba "
     "scissor off",
     "units without a texture sample one white texel, clamped on GL, with the default sampler (repeat) on Metal"},
    {0, 19, "pass T2 colour keep depth clear", "pass T2 colour clear depth clear",
     "on Metal SetRenderTarget's last flag decides both clears"},
    {0, 23, "pass C.3 colour keep depth keep", "pass C.3 colour clear depth clear",
     "on Metal a cube face is attached with both clears"},
    {0, 25, "pass T2 colour keep depth keep", "pass T2 colour clear depth clear",
     "Metal binds a copy's destination with both clears"},
    {0, 26,
     "draw T2 prim 6 first 0 count 4 index - tex 0:T/nearest,no mips,repeat blend off depth always write 0 cull back "
     "mask rgba scissor off",
     "draw T2 prim 6 first 0 count 4 index - tex 0:T/nearest,no mips,repeat blend off depth always write 0 cull none "
     "mask rgb scissor off",
     "Metal's full-screen passes send cull none, and a new encoder writes no alpha until a record's mask"},
    {0, 27, "pass C.3 colour keep depth keep", "pass C.0 colour lost depth lost",
     "the cube bound again after the copy: GL's framebuffer keeps the face it drew into and its contents; Metal's "
     "switch back draws into slice 0, and a target other than the view starts a pass without clears from don't-care"},
    {0, 29, "draw T2 prim 6 first 0 count 4 index - tex blend off depth always write 0 cull back mask rgba scissor off",
     "draw T2 prim 6 first 0 count 4 index - tex blend off depth always write 0 cull none mask rgb scissor off",
     "as at 26, for the fill"},
    {0, 30, "pass C.3 colour keep depth keep", "pass C.0 colour lost depth lost", "as at 27, after the fill"},
    {0, 31, "pass screen colour keep depth keep", "pass screen colour keep depth lost",
     "Metal keeps the view's colour across a switch back, not its depth: the view's pass stores no depth and loads it "
     "as don't-care"},
    {0, 33,
     "draw screen prim 7 first 0 count 3 index - tex blend off depth lequal write 1 cull back mask rgba scissor off",
     "draw screen prim 1 first 0 count 3 index - tex blend off depth lequal write 1 cull back mask rgba scissor off",
     "Metal has no triangle fans: they draw as points"},
};

class BackEndCrossCheck : public AppShaderGL {};

TEST_F(BackEndCrossCheck, OneQueueDrawsAlikeOnBothDevicesFrameAfterFrame) {
  constexpr u32 kFrames = 2;
  static_assert(kWidth == kScreenWidth && kHeight == kScreenHeight);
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
  const auto glName = [](const TSmartPtr<CTexture>& t) {
    return static_cast<CTextureGLES*>(t.Get())->GetData()->GetGLName();
  };
  Frames glFrames;
  {
    const u32 screen = u32(GetInteger(GL_FRAMEBUFFER_BINDING));
    CGLStream stream({{Surface().GetFramebuffer(), "screen"},
                      {screen, "screen"},
                      {framebuffer(gl.m_spColor), "T"},
                      {framebuffer(gl.m_spSecond), "T2"},
                      {framebuffer(gl.m_spDepth), "D"},
                      {framebuffer(gl.m_spCube), "C"}},
                     {{white, "white"},
                      {glName(gl.m_spPicture), "picture"},
                      {glName(gl.m_spLight), "light"},
                      {texture(gl.m_spColor), "T"},
                      {texture(gl.m_spSecond), "T2"}},
                     screen);
    for (u32 frame = 0; frame < kFrames; ++frame) {
      DrawQueue(
          gl, Manager(), m_spInstance.Get(), [&stream](const SCheck& check) { stream.SetCheck(check); },
          [&stream] { stream.BeginFrame(); });
    }
    glFrames = Normalise(stream.GetEvents());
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
  Frames metalFrames;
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
      for (u32 frame = 0; frame < kFrames; ++frame) {
        DrawQueue(
            objects, manager, m_spInstance.Get(), [](const SCheck&) {}, [] {});
        view.DrawView();
      }
      const auto color = [](const TSmartPtr<IRenderTarget>& t) {
        return static_cast<METAL_RenderTarget*>(t.Get())->GetMetalTexture();
      };
      const auto metalName = [](const TSmartPtr<CTexture>& t) {
        return static_cast<CTextureMETAL*>(t.Get())->GetMetalTexture();
      };
      std::map<MetalHandle, std::string> names = {{CMetalFrameState::Get().GetWhiteTexture(), "white"},
                                                  {metalName(objects.m_spPicture), "picture"},
                                                  {metalName(objects.m_spLight), "light"},
                                                  {color(objects.m_spColor), "T"},
                                                  {color(objects.m_spSecond), "T2"},
                                                  {color(objects.m_spDepth), "D"},
                                                  {color(objects.m_spCube), "C"}};
      for (u32 frame = 1; frame <= kFrames; ++frame) names[metal.GetDrawableTexture(frame)] = "screen";
      metalFrames = Normalise(MetalEvents(metal, names, kChecks));
    }
    CShaderManager::Set(glManager);
  }
  SetSystemDefaultMetalDevice(nullptr);
  CRenderDevice::Set(glDevice);
  platform->SetDefaultRenderTarget(glView);

  // --- Frame by frame, entry by entry ---
  ASSERT_EQ(glFrames.size(), kFrames);
  ASSERT_EQ(metalFrames.size(), kFrames);
  // One frame's entries; a stream that ends early stops that frame only.
  const auto compare = [&glFrames, &metalFrames](u32 frame) {
    const std::vector<std::string>& glLines = glFrames[frame - 1];
    const std::vector<std::string>& metalLines = metalFrames[frame - 1];
    size_t g = 0, m = 0;
    for (size_t at = 0; g < glLines.size() || m < metalLines.size(); ++at) {
      const SDifference* difference = nullptr;
      for (const SDifference& d : kDifferences) {
        if (d.at == at && (d.frame == 0 || d.frame == frame)) difference = &d;
      }
      if (difference) {
        if (*difference->gl) {
          ASSERT_LT(g, glLines.size());
          EXPECT_EQ(glLines[g++], difference->gl) << "frame " << frame << " at " << at << ": " << difference->why;
        }
        if (*difference->metal) {
          ASSERT_LT(m, metalLines.size());
          EXPECT_EQ(metalLines[m++], difference->metal) << "frame " << frame << " at " << at << ": " << difference->why;
        }
        continue;
      }
      ASSERT_TRUE(g < glLines.size() && m < metalLines.size()) << "frame " << frame << ": one stream ends at " << at;
      EXPECT_EQ(glLines[g++], metalLines[m++]) << "frame " << frame << " entry " << at;
    }
  };
  for (u32 frame = 1; frame <= kFrames; ++frame) compare(frame);
  if (HasFailure()) {
    for (u32 frame = 0; frame < kFrames; ++frame) {
      for (size_t i = 0; i < glFrames[frame].size(); ++i)
        std::printf("%u GL    %s\n", frame + 1, glFrames[frame][i].c_str());
      for (size_t i = 0; i < metalFrames[frame].size(); ++i)
        std::printf("%u Metal %s\n", frame + 1, metalFrames[frame][i].c_str());
    }
  }
}

/// What Metal's blend stage makes of `source` over `below` (red, green,
/// blue, alpha) with the pipeline's colour factors, added (operation 0, the
/// only one the device sends). The device sets no blend colour, so a factor
/// read from it reads Metal's own, (0, 0, 0, 0).
std::array<float, 3> MetalBlend(const SMetalPipelineDesc& desc, const std::array<float, 4>& source,
                                const std::array<float, 4>& below) {
  if (!desc.m_bBlending) return {source[0], source[1], source[2]};
  constexpr u64 kBlendAlpha = 13;
  const auto factor = [&](u64 which, int c) {
    switch (which) {
      case kMTLBlendZero:
        return 0.0f;
      case kMTLBlendOne:
        return 1.0f;
      case kMTLBlendSourceColor:
        return source[c];
      case kMTLBlendOneMinusSourceColor:
        return 1.0f - source[c];
      case kMTLBlendSourceAlpha:
        return source[3];
      case kMTLBlendOneMinusSourceAlpha:
        return 1.0f - source[3];
      case kMTLBlendDestinationColor:
        return below[c];
      case kMTLBlendDestinationAlpha:
        return below[3];
      case kBlendAlpha:
        return 0.0f;
      default:
        ADD_FAILURE() << "factor " << which;
        return 0.0f;
    }
  };
  std::array<float, 3> out{};
  for (int c = 0; c < 3; ++c) {
    out[c] =
        std::clamp(source[c] * factor(desc.m_uSourceRGB, c) + below[c] * factor(desc.m_uDestinationRGB, c), 0.0f, 1.0f);
  }
  return out;
}

TEST_F(BackEndCrossCheck, EveryBlendModeGivesThePixelGLDraws) {
  // A premultiplied, half transparent colour drawn over the whole view in
  // each blend mode: GL's pixel read back, Metal's worked out from the
  // pipeline the Metal device sets for the same record.
  // The view covered, in the buffers of the device current when it is made.
  const auto fill = [](CVertexStream& cover) {
    const float kCorners[6] = {-1, -1, 3, -1, -1, 3};
    auto* corners = cover.Create(0x3, 3, kPrimitiveTriangles, 0) ? static_cast<float*>(cover.Lock(0, 3)) : nullptr;
    if (!corners) return false;
    std::copy(kCorners, kCorners + 6, corners);
    cover.Unlock();
    return true;
  };
  const std::array<float, 4> source = {0.5f, 0.25f, 0.125f, 0.5f};
  const auto record = [&](CVertexStream& cover, u32 mode) {
    CRenderCall call = Record(*CShaderManager::GetShader(CShaderManager::kTypeDefault), &cover);
    call.m_uFlags = RCF_TRANSPARENT | RCF_NO_DEPTH_TEST | RCF_TWO_SIDED;
    call.m_eBlendMode = mode;
    call.m_Color = {source[3], source[0], source[1], source[2]};
    return call;
  };

  // --- OpenGL ES: what lies below and what the draw leaves, per mode ---
  std::vector<std::array<u8, 4>> below, drawn;
  CVertexStream glCover;
  ASSERT_TRUE(fill(glCover));
  Device().SetView(kMatrix43Identity);
  Device().SetProjection(Mat44::FromMatrix43(kMatrix43Identity));
  for (u32 mode = 1; mode <= 9; ++mode) {
    Device().SetClearColor({1, 0.25f, 0.5f, 1});
    Device().SetRenderTarget(nullptr, true, true);
    std::array<u8, 4> pixel{};
    ASSERT_TRUE(Surface().ReadPixels(kWidth / 2, kHeight / 2, 1, 1, pixel.data()));
    below.push_back(pixel);
    Device().DrawEntry(record(glCover, mode), 0, 3, 0);
    ASSERT_TRUE(Surface().ReadPixels(kWidth / 2, kHeight / 2, 1, 1, pixel.data()));
    drawn.push_back(pixel);
  }
  Device().SetRenderTarget(nullptr, false, false);

  // --- Metal, over the recorder: the pipeline of each mode's draw ---
  CRenderDevice* glDevice = CRenderDevice::Get();
  CShaderManager* glManager = CShaderManager::Get();
  CPlatform* platform = CPlatform::Get();
  IRenderTarget* glView = platform->GetDefaultRenderTarget();
  CRecordingMetal metal;
  ASSERT_TRUE(metal.AddFunctions(engine_library::kFunctions, engine_library::kFunctionCount));
  ASSERT_TRUE(metal.AddFunctions(metal_library::kFunctions, metal_library::kFunctionCount));
  SetSystemDefaultMetalDevice(&metal);
  std::vector<SMetalPipelineDesc> pipelines;
  {
    VOSTMetalView view(kWidth, kHeight, kWidth, kHeight, metal, platform);
    CGameShaderManager manager;
    CShaderManager::Set(&manager);
    {
      CRenderMETAL device;
      ASSERT_TRUE(device.Init());
      CGameShaderManager::RegisterPrograms();
      CVertexStream metalCover;
      EXPECT_TRUE(fill(metalCover));
      device.BeginFrame();
      for (u32 mode = 1; mode <= 9; ++mode) {
        metal.ClearCommands();
        device.Submit(record(metalCover, mode), 0, 3, 0, RQ_IMMEDIATE);
        for (const SMetalCommand& c : metal.GetCommands()) {
          if (c.m_eKind == kCmdPipelineState) pipelines.push_back(metal.GetPipelineDescs()[u32(c.m_auArgs[0] - 1)]);
        }
        EXPECT_EQ(pipelines.size(), mode) << "one pipeline set for the draw of mode " << mode;
      }
      device.EndFrame();
    }
    CShaderManager::Set(glManager);
  }
  SetSystemDefaultMetalDevice(nullptr);
  CRenderDevice::Set(glDevice);
  platform->SetDefaultRenderTarget(glView);

  ASSERT_EQ(pipelines.size(), 9u);
  for (u32 mode = 1; mode <= 9; ++mode) {
    SCOPED_TRACE(testing::Message() << "blend mode " << mode);
    const std::array<u8, 4>& under = below[mode - 1];
    const std::array<float, 3> metalPixel =
        MetalBlend(pipelines[mode - 1], source, {under[0] / 255.0f, under[1] / 255.0f, under[2] / 255.0f, 1});
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(drawn[mode - 1][c], metalPixel[c] * 255.0f, 1.0f) << "channel " << c;
  }
}

}  // namespace
}  // namespace vost::test
