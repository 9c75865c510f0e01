// The OpenGL ES device drawing records into the view on Mesa: what reaches
// the framebuffer, its TGA capture read back by Pillow, draws split into GL
// calls, attributes sent only when they change, index types, matrices and
// the state it keeps from GL.

#include "GLCallCounter.h"
#include "RenderGLESSupport.h"
#include "foundation/MathConstants.h"
#include "foundation/MemoryStream.h"
#include "gles/GLES20_RenderTarget.h"
#include "gles/ShaderGLES.h"
#include "render/RenderProjector.h"
#include "render/ShaderLightMap.h"
#include "render/ShaderManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace vost::test {
namespace {

using RenderGLES = CRenderGLESTest;

/// The capture of `target` as Pillow reads it, after checking its header.
std::vector<u8> CaptureWithPillow(CRenderGLES& device, IRenderTarget* target, const ScratchDir& scratch, u32 width,
                                  u32 height) {
  CMemoryStream stream;
  EXPECT_TRUE(device.CaptureToStream(target, &stream));
  const u8* tga = stream.GetData();
  EXPECT_EQ(stream.GetLength(), 18 + width * height * 3);
  if (stream.GetLength() < 18) return {};
  EXPECT_EQ(tga[2], 2) << "uncompressed true colour";
  EXPECT_EQ(tga[12] | tga[13] << 8, int(width));
  EXPECT_EQ(tga[14] | tga[15] << 8, int(height));
  EXPECT_EQ(tga[16], 24);
  EXPECT_EQ(tga[17], 0) << "rows bottom-up";
  const std::string path = scratch.Write("capture.tga", std::vector<u8>(tga, tga + stream.GetLength()));
  u32 w = 0, h = 0;
  std::vector<u8> rgb = PillowRGB(path, w, h);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  return rgb;
}

TEST_F(RenderGLES, ATriangleSubmittedNowDrawsAndItsCaptureIsWhatGLReads) {
  CVertexStream triangle;
  Fill(triangle, {{-1, -1, 1, 0, 0, 1}, {1, -1, 0, 1, 0, 1}, {-1, 1, 0, 0, 1, 1}});
  ScratchDir scratch;

  // The view.
  Device().BeginFrame();
  ClearView({1, 0.25f, 0.5f, 0.75f});
  Device().Submit(Record(triangle), 0, 3, 0, RQ_IMMEDIATE);
  Device().EndFrame();
  const std::vector<u8> view = ReadSurface();
  EXPECT_GT(view[0], 200) << "the red corner is drawn";
  const size_t topRight = (size_t(kHeight - 1) * kWidth + kWidth - 1) * 4;
  EXPECT_EQ(std::vector<u8>(view.begin() + topRight, view.begin() + topRight + 4), (std::vector<u8>{64, 128, 191, 255}))
      << "outside the triangle the clear colour stays";
  EXPECT_EQ(CaptureWithPillow(Device(), nullptr, scratch, kWidth, kHeight), FlipToRGB(view, kWidth, kHeight));

  // A target whose rows of 13 x 3 bytes are no whole words.
  SRenderTargetDesc desc;
  desc.m_uFlags = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit;
  desc.m_uWidth = 13;
  desc.m_uHeight = 7;
  TSmartPtr<IRenderTarget> target = Device().CreateRenderTarget(desc);
  ASSERT_TRUE(target);
  Device().SetClearColor({1, 0.5f, 0.25f, 1});
  Device().SetRenderTarget(target.Get(), true, false);
  Device().Submit(Record(triangle), 0, 3, 0, RQ_IMMEDIATE);
  std::vector<u8> pixels(13 * 7 * 4);
  glReadPixels(0, 0, 13, 7, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  Device().SetRenderTarget(nullptr, false, false);
  EXPECT_EQ(CaptureWithPillow(Device(), target.Get(), scratch, 13, 7), FlipToRGB(pixels, 13, 7));
  EXPECT_EQ(Device().GetRenderTarget(), nullptr) << "the capture binds the previous target again";
}

TEST_F(RenderGLES, CapturesRefuseWhatCannotBeWritten) {
  CMemoryStream stream;
  EXPECT_FALSE(Device().CaptureToStream(nullptr, nullptr));
  // A depth target has no colour for GL to read.
  SRenderTargetDesc desc;
  desc.m_uKind = IRenderTarget::kTypeDepth;
  desc.m_uWidth = desc.m_uHeight = 4;
  TSmartPtr<IRenderTarget> target = Device().CreateRenderTarget(desc);
  ASSERT_TRUE(target);
  EXPECT_FALSE(Device().CaptureToStream(target.Get(), &stream));
  EXPECT_EQ(stream.GetLength(), 0u) << "a refused read writes nothing";
  EXPECT_EQ(Device().GetRenderTarget(), nullptr) << "the previous target is bound again";
}

TEST_F(RenderGLES, LargeRecordsAreSplitAndARepeatedRecordSendsNoAttributes) {
  constexpr u32 kVertices = 2500000;
  // Two float coordinates a vertex, the least a vertex holds.
  CVertexStream points;
  ASSERT_TRUE(points.Create(3, kVertices, kPrimitivePoints, 0));
  ASSERT_NE(points.Lock(0, kVertices), nullptr);
  points.Unlock();
  const CRenderCall record = Record(points);

  CGLCallCounter counter;
  CGLRecorder gl(false);
  // Kind 9 is no kind: points.
  Device().Submit(record, 0, kVertices, 9, RQ_IMMEDIATE);
  ASSERT_EQ(gl.Draws().size(), 3u);
  const i64 expected[3][2] = {{0, 1000000}, {1000000, 1000000}, {2000000, 500000}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gl.Draws()[i].m_uMode, u32(GL_POINTS));
    EXPECT_EQ(gl.Draws()[i].m_iFirst, expected[i][0]);
    EXPECT_EQ(gl.Draws()[i].m_iCount, expected[i][1]);
  }
  EXPECT_EQ(counter[kGL_glVertexAttribPointer], 1u);

  counter.Reset();
  gl.Reset();
  Device().Submit(record, 0, kVertices, 9, RQ_IMMEDIATE);
  EXPECT_EQ(gl.Draws().size(), 3u);
  EXPECT_EQ(counter[kGL_glVertexAttribPointer], 0u);
  EXPECT_EQ(counter[kGL_glEnableVertexAttribArray], 0u);
  EXPECT_EQ(counter[kGL_glBindBuffer], 0u);

  // A range past the stream's end is cut to its vertices.
  gl.Reset();
  Device().Submit(record, kVertices - 10, 100, 0, RQ_IMMEDIATE);
  ASSERT_EQ(gl.Draws().size(), 1u);
  EXPECT_EQ(gl.Draws()[0].m_iCount, 10);
}

TEST_F(RenderGLES, AColourTheStreamDoesNotHaveReadsWhiteNotTheArrayBefore) {
  // First a coloured triangle, whose colour array then goes with its
  // buffer; then a stream of positions only, drawn by a program that reads
  // a vertex colour.
  {
    CVertexStream coloured;
    Fill(coloured, {{-1, -1, 0, 1, 0, 1}, {1, -1, 0, 1, 0, 1}, {-1, 1, 0, 1, 0, 1}});
    ClearView();
    Device().Submit(Record(coloured), 0, 3, 0, RQ_IMMEDIATE);
    EXPECT_EQ(Pixel(1, 1), (std::array<u8, 4>{0, 255, 0, 255}));
  }
  CVertexStream positions;
  ASSERT_TRUE(positions.Create(3, 3, kPrimitiveTriangles, 0));  // two floats a vertex
  auto* xy = static_cast<float*>(positions.Lock(0, 3));
  ASSERT_NE(xy, nullptr);
  const float corners[6] = {-1, -1, 1, -1, -1, 1};
  std::memcpy(xy, corners, sizeof corners);
  positions.Unlock();
  m_Shader.m_bBindMissingColor = true;
  CRenderCall record = Record(positions);
  record.m_Color = {1, 0, 0, 1};
  ClearView();
  while (glGetError() != GL_NO_ERROR) {
  }
  Device().Submit(record, 0, 3, 0, RQ_IMMEDIATE);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "no array of no type was asked for";
  EXPECT_EQ(Pixel(1, 1), (std::array<u8, 4>{255, 255, 255, 255}));
  m_Shader.m_bBindMissingColor = false;
}

TEST_F(RenderGLES, IndexTypesDrawAsTheirGLTypeOrNotAtAll) {
  CVertexStream triangle;
  Fill(triangle, {{-1, -1, 1, 0, 0, 1}, {1, -1, 1, 0, 0, 1}, {-1, 1, 1, 0, 0, 1}});
  const struct {
    u32 code;
    u32 type;  // 0: not drawn
  } cases[] = {{kDataInt8, GL_UNSIGNED_BYTE},
               {kDataUInt8, GL_UNSIGNED_BYTE},
               {kDataInt16, GL_UNSIGNED_SHORT},
               {kDataUInt16, GL_UNSIGNED_SHORT},
               {kDataInt32, GL_UNSIGNED_INT},
               {kDataUInt32, GL_UNSIGNED_INT},
               {kDataFixed, 0},
               {kDataFloat, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "index type " << c.code);
    CIndexStream indices;
    ASSERT_TRUE(indices.Create(c.code, 3, kPrimitiveTriangles, 0));
    auto* bytes = static_cast<u8*>(indices.Lock(0, 3));
    ASSERT_NE(bytes, nullptr);
    for (u32 i = 0; i < 3; ++i) bytes[i * indices.m_uStride] = u8(i);  // little-endian, the rest zero
    indices.Unlock();

    ClearView();
    CGLRecorder gl;
    m_spPlatform->m_Lines.clear();
    Device().Submit(Record(triangle, &indices), 0, 3, 0, RQ_IMMEDIATE);
    if (c.type != 0) {
      ASSERT_EQ(gl.Draws().size(), 1u);
      EXPECT_EQ(gl.Draws()[0].m_uType, c.type);
      EXPECT_EQ(Pixel(4, 4), (std::array<u8, 4>{255, 0, 0, 255}));
    } else {
      EXPECT_TRUE(gl.Draws().empty());
      EXPECT_EQ(Pixel(4, 4), (std::array<u8, 4>{0, 0, 0, 255}));
      ASSERT_EQ(m_spPlatform->m_Lines.size(), 1u);
      EXPECT_EQ(m_spPlatform->m_Lines[0], "index element type " + std::to_string(c.code) + " cannot be drawn");
      Device().Submit(Record(triangle, &indices), 0, 3, 0, RQ_IMMEDIATE);
      EXPECT_EQ(m_spPlatform->m_Lines.size(), 1u) << "reported once";
    }
  }
}

TEST_F(RenderGLES, ACountOfZeroOrARefusingShaderDrawsNothing) {
  CVertexStream triangle;
  Fill(triangle, {{-1, -1, 1, 0, 0, 1}, {1, -1, 1, 0, 0, 1}, {-1, 1, 1, 0, 0, 1}});
  const struct {
    u32 count;
    bool refuse;
    u32 ends;
  } cases[] = {{0, false, 1}, {3, true, 0}};
  for (const auto& c : cases) {
    m_Shader.m_bRefuse = c.refuse;
    m_Shader.m_uBegins = m_Shader.m_uEnds = 0;
    CGLRecorder gl;
    Device().Submit(Record(triangle), 0, c.count, 0, RQ_IMMEDIATE);
    EXPECT_TRUE(gl.Draws().empty());
    EXPECT_EQ(m_Shader.m_uBegins, 1u);
    EXPECT_EQ(m_Shader.m_uEnds, c.ends);
  }
}

TEST_F(RenderGLES, TheWorldMatrixIsTakenByAddressAndAppliedToRecords) {
  // Products in row-vector order: world, then view, then projection.
  Matrix43 view = kMatrix43Identity;
  view.rows[3] = {0, 1, 0};
  Mat44 projection = {};
  projection.m[0][0] = projection.m[1][1] = projection.m[2][2] = 2;
  projection.m[3][3] = 1;
  Device().SetView(view);
  Device().SetProjection(projection);
  Matrix43 world = kMatrix43Identity;
  world.rows[3] = {0.25f, 0, 0};
  Device().SetWorld(&world);
  EXPECT_FLOAT_EQ(Device().GetModelViewProjection().m[3][0], 0.5f);
  EXPECT_FLOAT_EQ(Device().GetModelViewProjection().m[3][1], 2.0f);

  world.rows[3].x = 0.5f;
  Device().SetWorld(&world);
  EXPECT_FLOAT_EQ(Device().GetModelViewProjection().m[3][0], 0.5f) << "the same address is not taken again";
  Device().ResetRenderState();
  EXPECT_EQ(Device().GetWorld(), nullptr);
  Device().SetWorld(&world);
  EXPECT_FLOAT_EQ(Device().GetModelViewProjection().m[3][0], 1.0f);
  Device().SetWorld(nullptr);
  EXPECT_EQ(Device().GetWorld(), &kMatrix43Identity);

  // A record's own matrix moves the left half of the view to the right.
  Device().SetView(kMatrix43Identity);
  Device().SetProjection(Mat44::FromMatrix43(kMatrix43Identity));
  CVertexStream left;
  Fill(left, {{-1, -1, 0, 0, 1, 1}, {0, -1, 0, 0, 1, 1}, {-1, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}},
       kPrimitiveTriangleStrip);
  Matrix43 shift = kMatrix43Identity;
  shift.rows[3] = {1, 0, 0};
  CRenderCall record = Record(left);
  record.m_pWorld = &shift;
  ClearView();
  Device().Submit(record, 0, 4, 0, RQ_IMMEDIATE);
  EXPECT_EQ(Device().GetWorld(), &shift);
  EXPECT_EQ(Pixel(kWidth / 4, kHeight / 2), (std::array<u8, 4>{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(kWidth * 3 / 4, kHeight / 2), (std::array<u8, 4>{0, 0, 255, 255}));
}

TEST_F(RenderGLES, ProjectorsLastUntilTheNextStateReset) {
  struct SProjector final : IRenderProjector {
    CTexture* GetProjectedTexture() const override { return nullptr; }
    bool IsDropShadow() const override { return false; }
    u32 GetMatrixMode() const override { return 1; }
    const Matrix43& GetTextureMatrix() const override { return kMatrix43Identity; }
  } projector;
  // A light-map record's restore unbinds its light map and leaves the
  // projectors; the resets of frames and flushes forget them.
  CShaderLightMap lightMap;
  CRenderCall record;
  const std::function<void()> resets[] = {[this] { Device().ResetRenderState(); }, [this] { Device().BeginFrame(); },
                                          [this] { Device().FlushQueues(0); }};
  for (const auto& reset : resets) {
    Device().SetProjector(0, &projector);
    Device().SetProjector(3, &projector);
    CShaderBackEndGLES::Get().End(lightMap, record);
    EXPECT_EQ(Device().GetProjector(0), &projector);
    reset();
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(Device().GetProjector(i), nullptr) << i;
  }
  Device().EndFrame();
}

TEST_F(RenderGLES, ClearColourAndTexturesReachGLOnlyWhenTheyChange) {
  CGLCallCounter counter;
  Device().SetClearColor({1, 1, 0.5f, 0});
  EXPECT_EQ(counter.Total(), 0u) << "opaque orange is held from the start";

  // A null texture is the white one, bound even on a unit never set (the
  // copies show what it holds).
  Device().SetTexture(3, nullptr);
  EXPECT_EQ(counter[kGL_glBindTexture], 1u);
  GLint bound = 0;
  glActiveTexture(GL_TEXTURE3);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_TRUE(glIsTexture(GLuint(bound)));

  counter.Reset();
  Device().SetTexture(3, nullptr);
  Device().SetTexture(8, nullptr);  // no such unit
  EXPECT_EQ(counter.Total(), 0u);
}

/// Hands the tests' shader out for every type while installed.
class CTestShaderManager : public CShaderManager {
 public:
  explicit CTestShaderManager(CShader* shader) : m_pShader(shader) { CShaderManager::Set(this); }
  ~CTestShaderManager() override { CShaderManager::Set(nullptr); }
  u32 GetTypeCount() override { return 2; }
  CShader* GetShaderByType(u32) override { return m_pShader; }

 private:
  CShader* m_pShader;
};

TEST_F(RenderGLES, AStartingDeviceLeavesTheStateItFinds) {
  // The layer's copy starts with the context; a device started on it sends
  // no switch of its own.
  GLState::Enable(GL_SCISSOR_TEST);
  GLState::Commit();
  ASSERT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  {
    auto device = std::make_unique<CRenderGLES>();
    const CGLCallCounter counter;
    device->Init();
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(counter[kGL_glDisable] + counter[kGL_glEnable] + counter[kGL_glDisableVertexAttribArray], 0u);
  }
  // A device that ends leaves the context as it began for the next.
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(RenderGLES, ShadersBuildWithTheDeviceAndReloadUnlessAsked) {
  CTestShaderManager manager(&m_Shader);
  auto device = std::make_unique<CRenderGLES>();
  m_Shader.m_uBuilds = m_Shader.m_uReleases = 0;
  device->Init();
  EXPECT_EQ(m_Shader.m_uBuilds, 2u) << "once per type";
  device->ReloadShaders(1);
  EXPECT_EQ(m_Shader.m_uReleases, 0u);
  device->ReloadShaders(0);
  EXPECT_EQ(m_Shader.m_uReleases, 2u);
  EXPECT_EQ(m_Shader.m_uBuilds, 4u);
  device.reset();
  EXPECT_EQ(m_Shader.m_uReleases, 4u);
  EXPECT_EQ(CRenderGLES::Get(), nullptr);
  EXPECT_EQ(CRenderDevice::Get(), nullptr);
  // The fixture's device draws on.
  m_spDevice->Init();
  m_Shader.BuildProgramsGL();
}

}  // namespace
}  // namespace vost::test
