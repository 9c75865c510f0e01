#pragma once

// What the Metal tests share: the engine's shader library as a table for
// the recorder; a fixture with a platform that keeps the view's target, the
// recorder installed as the system's device and an initialised Metal device;
// a bare encoder; and the recorder's log as lines of text ("enc2 draw 3 0
// 4"), so that a test states the stream it expects the way the calls read.

#include "metal/RenderMETAL.h"
#include "platform/Platform.h"
#include "platform/linux/RecordingMetal.h"
#include "platform/linux/VOSTMetalView.h"
#include "render/IndexStream.h"
#include "render/RenderCall.h"
#include "render/RenderTarget.h"
#include "render/RenderTypes.h"
#include "render/ShaderManager.h"
#include "render/VertexStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vost::test {

/// Recorded calls as text, one per line.
using Lines = std::vector<std::string>;

// --- The engine's shader library -----------------------------------------------------------

namespace engine_library {

constexpr u32 kVertex = kMTLFunctionTypeVertex;
constexpr u32 kFragment = kMTLFunctionTypeFragment;

constexpr const char* kPosition[] = {"position", nullptr};
constexpr const char* kPositionUV[] = {"position", "uv0", nullptr};
constexpr const char* kPositionColor[] = {"position", "color", nullptr};
constexpr const char* kPositionColorUV[] = {"position", "color", "uv0", nullptr};
constexpr const char* kLit[] = {"position", "normal", "uv0", nullptr};

constexpr SRecordedUniform kColour[] = {{"ModelViewProjection", 64}, {"v4Color", 16}, {}};
constexpr SRecordedUniform kLighting[] = {{"ModelViewProjection", 64}, {"v4Point", 16},   {"v3ViewPos", 12},
                                          {"v3Ambient", 12},           {"v3Diffuse", 12}, {}};
constexpr SRecordedUniform kAnimated[] = {
    {"ModelViewProjection", 64}, {"v4Color", 16}, {"v2TranslateUV0", 8}, {"v2ScaleUV0", 8}, {}};
constexpr SRecordedUniform kAnimatedLighting[] = {{"ModelViewProjection", 64}, {"v4Point", 16},   {"v3ViewPos", 12},
                                                  {"v3Ambient", 12},           {"v3Diffuse", 12}, {"v4Color", 16},
                                                  {"v2TranslateUV0", 8},       {"v2ScaleUV0", 8}, {}};
constexpr SRecordedUniform kLightMapLit[] = {
    {"ModelViewProjection", 64}, {"mtxTex0", 64},   {"v3ViewPos", 12}, {"v4Point", 16},
    {"v3Attenuation", 12},       {"v3Ambient", 12}, {"v3Diffuse", 12}, {}};
constexpr SRecordedUniform kLightMapColour[] = {{"ModelViewProjection", 64}, {"mtxTex0", 64}, {"v4Color", 16}, {}};
constexpr SRecordedUniform kDropShadow[] = {{"ModelViewProjection", 64}, {"mtxTex0", 64}, {}};
constexpr SRecordedUniform kTwoProjectors[] = {{"ModelViewProjection", 64}, {"mtxTex0", 64}, {"mtxTex1", 64}, {}};
constexpr SRecordedUniform kBlur[] = {{"vecInvTextureDims", 8}, {"radius", 4}, {"aWeights", 400}, {}};
constexpr SRecordedUniform kDepth[] = {{"ModelViewProjection", 64}, {}};

constexpr SRecordedFunction kFunctions[] = {
    {"vs_default_ucolor", kVertex, kPositionUV, kColour},
    {"vs_default_ucolor_notex", kVertex, kPosition, kColour},
    {"vs_default_vcolor", kVertex, kPositionColorUV, kColour},
    {"vs_default_vcolor_notex", kVertex, kPositionColor, kColour},
    {"vs_default_dynlight", kVertex, kLit, kLighting},
    {"vs_default_uvanim_ucolor", kVertex, kPositionUV, kAnimated},
    {"vs_default_uvanim_dynlight", kVertex, kLit, kAnimatedLighting},
    {"vs_default_uvanim_vcolor", kVertex, kPositionColorUV, kAnimated},
    {"vs_lightmap_dynlight", kVertex, kLit, kLightMapLit},
    {"vs_lightmap_vcolor", kVertex, kPositionColorUV, kLightMapColour},
    {"vs_dropshadow", kVertex, kPositionColor, kDropShadow},
    {"vs_lightmap_dropshadow", kVertex, kPositionColor, kTwoProjectors},
    {"vs_default_copy", kVertex, kPosition, nullptr},
    {"vs_guassianblur_copy", kVertex, kPosition, kBlur},
    {"vs_default_pos", kVertex, kPosition, kDepth},
    {"fs_default_ucolor", kFragment, nullptr, nullptr},
    {"fs_default_vcolor", kFragment, nullptr, nullptr},
    {"fs_default_vcolor_add", kFragment, nullptr, nullptr},
    {"fs_default_ucolor_notex", kFragment, nullptr, nullptr},
    {"fs_default_vcolor_notex", kFragment, nullptr, nullptr},
    {"fs_lightmap_vcolor", kFragment, nullptr, nullptr},
    {"fs_dropshadow", kFragment, nullptr, nullptr},
    {"fs_lightmap_dropshadow", kFragment, nullptr, nullptr},
    {"fs_default_copy", kFragment, nullptr, nullptr},
    {"fs_guassianblur_copy", kFragment, nullptr, nullptr},
};

constexpr u32 kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

}  // namespace engine_library

// --- The fixture ------------------------------------------------------------------------------

/// A platform of a fixed screen size that keeps the view's target.
class CMetalTestPlatform : public CPlatform {
 public:
  CMetalTestPlatform(i32 width, i32 height) {
    SetScreenWidth(width);
    SetScreenHeight(height);
    SetInstance(this);
  }
  IRenderTarget* GetDefaultRenderTarget() override { return m_pTarget; }
  void SetDefaultRenderTarget(IRenderTarget* target) override { m_pTarget = target; }

 private:
  IRenderTarget* m_pTarget = nullptr;
};

/// The recorder as the system's device and the view's layer, holding the
/// engine's library (and whatever a test adds before SetUp), a 1024 x 768
/// platform, the view over it, and a Metal device after Init.
class CMetalDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Metal.AddFunctions(engine_library::kFunctions, engine_library::kFunctionCount));
    StartDevice();
  }
  /// The view and the device over whatever library the recorder holds.
  void StartDevice() {
    SetSystemDefaultMetalDevice(&m_Metal);
    m_spView = std::make_unique<VOSTMetalView>(1024, 768, 1024, 768, m_Metal, &m_Platform);
    m_spDevice = std::make_unique<CRenderMETAL>();
    ASSERT_TRUE(m_spDevice->Init());
  }
  void TearDown() override {
    m_spDevice.reset();
    m_spView.reset();
    SetSystemDefaultMetalDevice(nullptr);
  }

  CRenderMETAL& Device() { return *m_spDevice; }
  CProgramCache& Cache() { return m_spDevice->GetProgramCache(); }
  /// The log from now on is what a test looks at.
  u32 Mark() const { return m_Metal.GetCommands().GetCount(); }

  /// `stream` of `count` vertices in `format`, locked and uploaded.
  static void MakeVertices(CVertexStream& stream, u32 count, u32 format = kPositionFormat,
                           u32 primitive = kPrimitiveTriangles, u16 usage = 0) {
    ASSERT_TRUE(stream.Create(format, count, u16(primitive), usage));
    ASSERT_NE(stream.Lock(0, count), nullptr);
    stream.Unlock();
  }
  /// `stream` of `count` indices of `type` (0, 1, 2, ... as far as they go).
  static void MakeIndices(CIndexStream& stream, u32 count, u32 type = kDataUInt16,
                          u32 primitive = kPrimitiveTriangles) {
    ASSERT_TRUE(stream.Create(type, count, u16(primitive), 0));
    auto* bytes = static_cast<u8*>(stream.Lock(0, count));
    ASSERT_NE(bytes, nullptr);
    for (u32 i = 0; i < count && type == kDataUInt16; ++i) reinterpret_cast<u16*>(bytes)[i] = u16(i % 3);
    stream.Unlock();
  }
  /// A record of `vertices` drawn with the engine's default shader.
  static CRenderCall Record(CVertexStream& vertices, CIndexStream* indices = nullptr) {
    CRenderCall record;
    record.m_pVertexStream = &vertices;
    record.m_pIndexStream = indices;
    record.m_pShader = CShaderManager::GetShader(0);
    return record;
  }
  /// Begin, draw, end and present one frame of `record`.
  void DrawFrame(const CRenderCall& record, u32 count) {
    Device().BeginFrame();
    Device().DrawEntry(record, 0, count, 0);
    Device().EndFrame();
    m_spView->DrawView();
  }

  /// Three-float positions only.
  static constexpr u32 kPositionFormat = 0x1;

  CMetalTestPlatform m_Platform{1024, 768};
  CRecordingMetal m_Metal;
  std::unique_ptr<VOSTMetalView> m_spView;
  std::unique_ptr<CRenderMETAL> m_spDevice;
};

/// An encoder of a fresh command buffer; the log is cleared after making it.
inline IMetalEncoder& NewEncoder(CRecordingMetal& metal) {
  static const SMetalRenderPassDesc kPass;
  IMetalEncoder* encoder = metal.NewCommandQueue()->CommandBuffer()->RenderCommandEncoder(kPass);
  metal.ClearCommands();
  return *encoder;
}

/// One recorded call as text: the receiver ("enc2", "cb1", "queue1", or
/// nothing for the device and the layer), the call, its arguments.
inline std::string Describe(const SMetalCommand& c) {
  struct SName {
    const char* m_pName;
    const char* m_pReceiver;
    u32 m_uArgs;
  };
  static const SName kNames[] = {
      {"pipeline", "enc", 1},
      {"depthStencil", "enc", 1},
      {"stencilRef", "enc", 1},
      {"cull", "enc", 1},
      {"scissor", "enc", 4},
      {"texture", "enc", 2},
      {"sampler", "enc", 2},
      {"vertexBuffer", "enc", 3},
      {"fragmentBuffer", "enc", 3},
      {"draw", "enc", 3},
      {"drawIndexed", "enc", 5},
      {"winding", "enc", 1},
      {"end", "enc", 0},
      {"newQueue", "", 1},
      {"newLibrary", "", 0},
      {"newBuffer", "", 4},
      {"releaseBuffer", "", 1},
      {"newTexture", "", 5},
      {"replaceRegion", "", 5},
      {"getBytes", "", 5},
      {"releaseTexture", "", 1},
      {"commandBuffer", "queue", 1},
      {"encoder", "cb", 1},
      {"onCompleted", "cb", 0},
      {"present", "cb", 1},
      {"commit", "cb", 0},
      {"wait", "cb", 0},
      {"layerDevice", "", 1},
      {"layerFormat", "", 1},
      {"framebufferOnly", "", 1},
      {"opaque", "", 1},
      {"drawableSize", "", 2},
      {"nextDrawable", "", 2},
  };
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == kCmdNextDrawable + 1, "a name for every call");
  const SName& name = kNames[c.m_eKind];
  std::string line;
  if (*name.m_pReceiver) line = std::string(name.m_pReceiver) + std::to_string(c.m_uObject) + " ";
  line += name.m_pName;
  for (u32 i = 0; i < name.m_uArgs; ++i) line += " " + std::to_string(c.m_auArgs[i]);
  return line;
}

/// The log from entry `from` on, one line per call; with `kinds`, only the
/// calls of those kinds.
inline std::vector<std::string> Transcript(const CRecordingMetal& metal, u32 from = 0,
                                           std::vector<EMetalCommand> kinds = {}) {
  std::vector<std::string> lines;
  const TArray<SMetalCommand>& commands = metal.GetCommands();
  for (u32 i = from; i < commands.GetCount(); ++i) {
    bool wanted = kinds.empty();
    for (EMetalCommand kind : kinds) wanted = wanted || commands[i].m_eKind == kind;
    if (wanted) lines.push_back(Describe(commands[i]));
  }
  return lines;
}

}  // namespace vost::test
