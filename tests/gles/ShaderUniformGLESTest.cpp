// What the binders and uniform objects send, and what blending and the blur
// draw: checked against GL's own calls and against numpy's reference values
// (data/shader_reference.py).

#include "../foundation/ExternalTool.h"
#include "ShaderSupportGLES.h"
#include "gles/ProgramBinderGLES.h"
#include "gles/ShaderUniformGLES.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::CEngineShaderTest;

// --- Recorded uniform calls -------------------------------------------------------------

/// Records every glUniform* call (entry, location, first values) and passes
/// it on.
class CUniformRecorder {
 public:
  // Holds at most four floats. A matrix is recorded by its first four elements and a 1fv call by
  // its element count alone, so tests can count those calls but not check their full contents.
  struct SCall {
    std::string m_sEntry;
    i32 m_iLocation;
    float m_afValues[4];
  };

  // Copies the current function table, swaps in the uniform entries that record, and installs the
  // copy; other GL calls go through unchanged. Captureless lambdas cannot reach the object, so the
  // table to forward to is static. Use one recorder at a time: a second would point s_pNext at the
  // first one's table, whose entries would then call themselves without end.
  CUniformRecorder() {
    s_pNext = &GL();
    m_Table = GL();
    m_Table.glUniform1i = [](GLint l, GLint v) { Add("1i", l, {float(v)}), s_pNext->glUniform1i(l, v); };
    m_Table.glUniform1f = [](GLint l, GLfloat v) { Add("1f", l, {v}), s_pNext->glUniform1f(l, v); };
    m_Table.glUniform1fv = [](GLint l, GLsizei n, const GLfloat* v) {
      Add("1fv", l, {float(n)}), s_pNext->glUniform1fv(l, n, v);
    };
    m_Table.glUniform2f = [](GLint l, GLfloat x, GLfloat y) { Add("2f", l, {x, y}), s_pNext->glUniform2f(l, x, y); };
    m_Table.glUniform3f = [](GLint l, GLfloat x, GLfloat y, GLfloat z) {
      Add("3f", l, {x, y, z}), s_pNext->glUniform3f(l, x, y, z);
    };
    m_Table.glUniform4f = [](GLint l, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
      Add("4f", l, {x, y, z, w}), s_pNext->glUniform4f(l, x, y, z, w);
    };
    m_Table.glUniformMatrix4fv = [](GLint l, GLsizei n, GLboolean t, const GLfloat* m) {
      Add("m4", l, {m[0], m[1], m[2], m[3]}), s_pNext->glUniformMatrix4fv(l, n, t, m);
    };
    Calls().clear();
    m_pPrevious = InstallGLFunctions(&m_Table);
  }
  // GL calls go through a table inside this object, so the previous one must be back in place
  // before the object dies.
  ~CUniformRecorder() { InstallGLFunctions(m_pPrevious); }

  // Shared by all recorders and emptied by each constructor. A pointer into an entry holds only
  // until the next recorded call or clear, as either may move or drop the entries.
  static std::vector<SCall>& Calls() {
    static std::vector<SCall> calls;
    return calls;
  }
  /// Calls of `entry` at the location `name` has on the current program.
  static size_t Count(const char* entry, const char* name) {
    // Locations belong to a program, and the name is looked up in the one in use now. Count right
    // after the draw in question, and clear the calls first when another program drew before, as
    // the same number may mean another uniform there. An unknown name gives -1.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const i32 location = glGetUniformLocation(GLuint(program), name);
    size_t n = 0;
    for (const SCall& c : Calls()) n += c.m_sEntry == entry && c.m_iLocation == location;
    return n;
  }
  static size_t Count(const char* entry) {
    size_t n = 0;
    for (const SCall& c : Calls()) n += c.m_sEntry == entry;
    return n;
  }

 private:
  static void Add(const char* entry, i32 location, std::initializer_list<float> values) {
    // The empty braces zero the values, so entries with fewer than four floats leave zeros behind
    // them. The loop does not check the length; callers pass four at most.
    SCall call{entry, location, {}};
    int i = 0;
    for (float v : values) call.m_afValues[i++] = v;
    Calls().push_back(call);
  }
  static inline const SGLFunctions* s_pNext = nullptr;
  SGLFunctions m_Table;
  const SGLFunctions* m_pPrevious;
};

// Runs the Python script and hands back its output, which the tests read as a stream of numbers.
// The order of their reads must therefore follow the order of printing.
std::string Reference(const std::string& arguments) {
  return test::RunTool("'" + std::string(VOST_REFERENCE_PYTHON) + "' '" + VOST_SOURCE_DIR +
                       "/tests/gles/data/shader_reference.py' " + arguments);
}

using ShaderUniformGLES = CEngineShaderTest;

// --- Forwarders and light vectors -----------------------------------------------------------

TEST_F(ShaderUniformGLES, AColourGoesOutAsRedGreenBlueAlpha) {
  CUniformRecorder recorder;
  const Color4 color{1.0f, 0.5f, 0.25f, 0.125f};  // alpha, red, green, blue
  // GL ignores a uniform sent to location -1, so no program is needed, while the recorder still
  // sees the call.
  GLES::Uniform4f(-1, &color);
  ASSERT_EQ(CUniformRecorder::Calls().size(), 1u);
  // The four components all differ, so a swap of any two would show: alpha 1 moves from first to
  // last.
  const float* v = CUniformRecorder::Calls()[0].m_afValues;
  EXPECT_EQ((std::array<float, 4>{v[0], v[1], v[2], v[3]}), (std::array<float, 4>{0.5f, 0.25f, 0.125f, 1.0f}));
}

TEST_F(ShaderUniformGLES, LightVectorsInObjectSpaceMatchNumpy) {
  const struct {
    u8 kind;
    Vec3 position;
    std::array<float, 4> identity;
  } kLights[] = {
      {0, {0, -1, 0}, {0, 1, 0, 0}},  // directional: the way towards the light
      {1, {1, 2, 3}, {1, 2, 3, 1}},   // point
  };
  // Orthogonal axes with scale and a translation: the cheap inverse is the
  // true inverse here.
  const Matrix43 world{{{0, 2, 0}, {-2, 0, 0}, {0, 0, 0.5f}, {1, 2, 3}}};
  // Flattens the matrix to twelve numbers, row by row, with the translation last, ahead of the
  // light vector on the script's command line.
  std::ostringstream rows;
  for (const Vec3& r : world.rows) rows << r.x << ' ' << r.y << ' ' << r.z << ' ';
  for (const auto& c : kLights) {
    SRenderLight light;
    light.m_uKind = c.kind;
    light.m_vPosition = c.position;
    Device().SetLight(0, &light);
    CUniformRecorder recorder;
    // Two sends per light: call 0 with the identity world, call 1 with the matrix. The checks
    // below rely on this order.
    Device().SetWorldIdentity();
    Device().SetLightPositionUniform(-1, 0, nullptr);
    Device().SetWorld(&world);
    Device().SetLightPositionUniform(-1, 0, nullptr);
    ASSERT_EQ(CUniformRecorder::Calls().size(), 2u);
    const float* v = CUniformRecorder::Calls()[0].m_afValues;
    EXPECT_EQ((std::array<float, 4>{v[0], v[1], v[2], v[3]}), c.identity);

    // A directional light is turned round to point towards the light before the inverse, as the
    // identity case above also expects. A point light goes in as it is.
    const Vec3 vector = c.kind ? c.position : c.position * -1.0f;
    std::istringstream numpy(Reference("inverse " + rows.str() + std::to_string(vector.x) + " " +
                                       std::to_string(vector.y) + " " + std::to_string(vector.z)));
    // The script answers with both readings of the vector, first as a point and then as a
    // direction; all six are read and the light's kind chooses.
    float point[3], direction[3];
    numpy >> point[0] >> point[1] >> point[2] >> direction[0] >> direction[1] >> direction[2];
    const float* expected = c.kind ? point : direction;
    const float* got = CUniformRecorder::Calls()[1].m_afValues;
    // The point light sits at (1, 2, 3), which is also the matrix's translation, so in object
    // space it lands on the origin.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 1e-5) << int(c.kind) << " " << i;
    // The fourth component tells the kinds apart: 1 for a point light and 0 for a direction, which
    // a translation must not move.
    EXPECT_EQ(got[3], c.kind ? 1.0f : 0.0f);
  }
}

// --- Call counts -------------------------------------------------------------------------------

TEST_F(ShaderUniformGLES, CachesKeepRepeatedValuesFromGL) {
  const u8 kWhite[4] = {255, 255, 255, 255};
  CVertexStream quad;
  FillQuad(quad, kWhite);
  CTexture* texture = TwoTexels(kWhite, kWhite);
  CRenderCall call;
  call.m_pVertexStream = &quad;
  call.m_pShader = &CShaderManager::Get()->m_Default;
  call.m_uFlags = RCF_TWO_SIDED;
  call.m_apTextures[0] = texture;  // entry 0: uniform colour, textured
  ClearView();

  CUniformRecorder recorder;
  Device().Submit(call, 0, 4, 0, RQ_IMMEDIATE);
  Device().Submit(call, 0, 4, 0, RQ_IMMEDIATE);
  // Count looks at the program in use, so these checks follow the draws directly, before another
  // program is chosen.
  EXPECT_EQ(CUniformRecorder::Count("m4", "u_ModelViewProjection"), 1u) << "same world and camera: sent once";
  EXPECT_EQ(CUniformRecorder::Count("1i", "u_texture0"), 1u) << "samplers live in the program";
  EXPECT_EQ(CUniformRecorder::Count("4f", "u_color"), 2u) << "the colour is sent with every record";

  // A uv-animation binder's first apply without the flag sends the scale
  // (1, 1) but not the offset (0, 0), which GL already holds.
  call.m_uFlags |= RCF_UVANIM;
  call.m_vUVOffset = {0, 0};
  call.m_vUVScale = {1, 1};
  CUniformRecorder::Calls().clear();
  Device().Submit(call, 0, 4, 0, RQ_IMMEDIATE);
  // GL starts the uniforms of a newly linked program at zero. An offset of (0, 0) therefore needs
  // no call, while a scale of (1, 1) differs from the initial zeros and has to be sent.
  EXPECT_EQ(CUniformRecorder::Count("2f", "u_v2TranslateUV0"), 0u);
  EXPECT_EQ(CUniformRecorder::Count("2f", "u_v2ScaleUV0"), 1u);

  // The drop-shadow binders send the matrix for every record.
  CProgramBinderGLES_DropShadow shadow("dropshadow.vsh", "dropshadow.fsh");
  ASSERT_NE(shadow.GetProgram(), nullptr);
  CUniformRecorder::Calls().clear();
  // Applied directly, without a Submit, so the calls counted are the binder's own. Record and
  // matrices stay the same between the two, yet both send.
  EXPECT_TRUE(shadow.Apply(call));
  EXPECT_TRUE(shadow.Apply(call));
  EXPECT_EQ(CUniformRecorder::Count("m4", "u_ModelViewProjection"), 2u);
}

TEST_F(ShaderUniformGLES, DynamicLightSendsOnlyWhatChanged) {
  CProgramBinderGLES_DynLight binder("default_dynlight.vsh", "default_vcolor.fsh");
  ASSERT_NE(binder.GetProgram(), nullptr);
  SRenderLight light;
  light.m_Diffuse = {1, 1, 1, 1};
  Device().SetLight(0, &light);
  CVertexStream quad;
  const u8 kWhite[4] = {255, 255, 255, 255};
  FillQuad(quad, kWhite);
  CRenderCall call;
  call.m_pVertexStream = &quad;
  CUniformRecorder recorder;
  ASSERT_TRUE(binder.Apply(call));
  // The first Apply fills the binder's caches and its calls are dropped; what follows measures
  // only the repeats.
  CUniformRecorder::Calls().clear();
  ASSERT_TRUE(binder.Apply(call));
  EXPECT_EQ(CUniformRecorder::Count("3f", "u_v3Diffuse") + CUniformRecorder::Count("4f", "u_v4Point") +
                CUniformRecorder::Count("3f", "u_v3Ambient"),
            0u);
  // Context colour 1 is the diffuse material, alpha first. Changing it alters the diffuse product
  // but not the ambient one, so only the former may go out again.
  call.m_aContextColors[1] = {1, 0.5f, 0.5f, 0.5f};
  ASSERT_TRUE(binder.Apply(call));
  EXPECT_EQ(CUniformRecorder::Count("3f", "u_v3Diffuse"), 1u);
  EXPECT_EQ(CUniformRecorder::Count("3f", "u_v3Ambient"), 0u);
}

TEST_F(ShaderUniformGLES, AReloadedBlurSendsItsUniformsAgain) {
  SRenderTargetDesc desc;
  desc.m_uKind = IRenderTarget::kTypeColor;
  desc.m_uFlags = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit;
  desc.m_uWidth = test::CGLTest::kWidth;
  desc.m_uHeight = test::CGLTest::kHeight;
  TSmartPtr<IRenderTarget> source = Device().CreateRenderTarget(desc);
  ASSERT_TRUE(source);
  CShaderGaussianBlur& blur = CShaderManager::Get()->m_Blur;
  blur.SetTaps(3);
  ClearView();

  CUniformRecorder recorder;
  // Gives the sends of sampler, radius, texture size and weights, in that order. It asks the
  // current program for their locations, so call it straight after DrawTarget while the blur is
  // still in use.
  auto counts = [] {
    return std::array<size_t, 4>{CUniformRecorder::Count("1i", "u_texture0"), CUniformRecorder::Count("1i", "u_radius"),
                                 CUniformRecorder::Count("2f", "u_vecInvTextureDims"),
                                 CUniformRecorder::Count("1fv", "u_aWeights[0]")};
  };
  Device().DrawTarget(source.Get(), &blur);
  EXPECT_EQ(counts(), (std::array<size_t, 4>{1, 1, 1, 1}));
  CUniformRecorder::Calls().clear();
  Device().DrawTarget(source.Get(), &blur);
  EXPECT_EQ(counts(), (std::array<size_t, 4>{0, 0, 0, 1})) << "only the weights go every time";

  Device().ReloadShaders(1);  // named programs only
  CUniformRecorder::Calls().clear();
  Device().DrawTarget(source.Get(), &blur);
  // The new program has none of the old values, so the three cached uniforms must go out again
  // together with the weights.
  EXPECT_EQ(counts(), (std::array<size_t, 4>{1, 1, 1, 1}));

  // A build that loads 'GAUS' anew (a new device's Init does) leaves the
  // blur's uniforms to be sent to the new program, not taken as the old
  // one's.
  Device().ReloadShaders(1);
  blur.BuildProgramsGL();
  CUniformRecorder::Calls().clear();
  Device().DrawTarget(source.Get(), &blur);
  EXPECT_EQ(counts(), (std::array<size_t, 4>{1, 1, 1, 1}));
}

// --- Pixels against the references ---------------------------------------------------------------

TEST_F(ShaderUniformGLES, BlendWordsDrawTheGLBlendEquation) {
  // The script takes the source as red, green, blue, alpha fractions and the destination as bytes.
  // Color4 puts alpha first, so the two constants below hold the same numbers in another order.
  std::istringstream numpy(Reference("blend 0.8 0.4 0.2 0.6 51 153 204 102"));
  const Color4 kSource{0.6f, 0.8f, 0.4f, 0.2f};       // alpha, red, green, blue
  const Color4 kDestination{0.4f, 0.2f, 0.6f, 0.8f};  // clears to 51 153 204 102
  const u8 kWhite[4] = {255, 255, 255, 255};
  CVertexStream quad;
  FillQuad(quad, kWhite);
  for (u32 word = 0; word <= 10; ++word) {
    // The source colour in bytes: 0.8, 0.4, 0.2 and 0.6 times 255.
    std::array<int, 4> expected{204, 102, 51, 153};  // no blending: the source
    // The script's results cover words 1 to 9, four numbers each. Reading for word 0 or 10 would
    // shift those that follow, so these two keep the plain source colour.
    if (word >= 1 && word <= 9) numpy >> expected[0] >> expected[1] >> expected[2] >> expected[3];
    CRenderCall call;
    call.m_pVertexStream = &quad;
    call.m_pShader = &CShaderManager::Get()->m_Default;
    call.m_uFlags = RCF_TWO_SIDED | RCF_TRANSPARENT;
    call.m_eBlendMode = word;
    call.m_Color = kSource;
    // Cleared for each word, because the previous draw has changed the destination the equation
    // reads.
    ClearView(kDestination);
    Device().Submit(call, 0, 4, 0, RQ_IMMEDIATE);
    const std::array<u8, 4> got = Pixel(4, 4);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], expected[c], 1) << "blend word " << word << " channel " << c;
  }
}

TEST_F(ShaderUniformGLES, TheBlurOfALineIsNumpysConvolution) {
  constexpr u32 kLine = 16;
  // The output holds three weights and then one value for each column of the view. Both parts come
  // from this one stream, so the weights must be read first.
  std::istringstream numpy(Reference("blur 3 " + std::to_string(test::CGLTest::kWidth) + " " + std::to_string(kLine)));
  CShaderGaussianBlur& blur = CShaderManager::Get()->m_Blur;
  blur.SetTaps(3);
  for (int i = 0; i < 3; ++i) {
    float w = 0;
    numpy >> w;
    EXPECT_NEAR(blur.m_afWeights[i], w, 1e-6) << i;
  }
  // The centre sample counts once and the other two weights on both sides, which makes five
  // samples. A sum of 1 keeps an evenly coloured image at its brightness.
  EXPECT_NEAR(blur.m_afWeights[0] + 2 * (blur.m_afWeights[1] + blur.m_afWeights[2]), 1.0f, 1e-6);

  SRenderTargetDesc desc;
  desc.m_uKind = IRenderTarget::kTypeColor;
  desc.m_uFlags = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit;
  desc.m_uWidth = test::CGLTest::kWidth;
  desc.m_uHeight = test::CGLTest::kHeight;
  TSmartPtr<IRenderTarget> source = Device().CreateRenderTarget(desc);
  ASSERT_TRUE(source);
  // Alpha first: opaque black, so that the white column is all the blur has to spread.
  Device().SetClearColor({1, 0, 0, 0});
  Device().SetRenderTarget(source.Get(), true, true);
  // One white column, drawn past the state layer and put back.
  glEnable(GL_SCISSOR_TEST);
  glScissor(kLine, 0, 1, test::CGLTest::kHeight);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // Matches the clear colour set through the device above. The state layer did not see the raw
  // calls, and GL must again hold what it believes was set.
  glClearColor(0, 0, 0, 1);

  // One texel to the right, in texture coordinates, so the blur runs along x only.
  blur.m_vStep = {1.0f / test::CGLTest::kWidth, 0.0f};
  ClearView();
  Device().DrawTarget(source.Get(), &blur);
  // Picks up the stream after the weights, one number a column. Row 4 stands for the others, since
  // the white column spans the full height and the blur does not mix rows.
  for (u32 x = 0; x < test::CGLTest::kWidth; ++x) {
    int expected = 0;
    numpy >> expected;
    EXPECT_NEAR(Pixel(x, 4)[0], expected, 1) << "x " << x;
  }
}

}  // namespace
}  // namespace vost
