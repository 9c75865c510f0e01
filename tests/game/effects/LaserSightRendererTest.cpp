// The weapon lamp on the recording device: a new lamp's values and the one
// without an anchor, the cone's set-up and when it rebuilds, the streams, the
// beam's quads (distances, sizes, the floor clamp, the Metal length), its
// colour, the smoke's drift, the light camera's aim against Rodrigues'
// rotation computed with numpy, and the draw record with the smoke texture
// loaded through the application's texture manager.

#include "../../render/RenderTestSupport.h"
#include "../../render/TextureTestSupport.h"
#include "app/EngineGameApp.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/LaserSightRenderer.h"
#include "particles/ParticleManager.h"
#include "platform/ProjectInfo.h"
#include "render/ShaderManager.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGNode.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/AppShaderManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace vost::test {
namespace {

// Allowed difference in world units for positions and sizes; the checks against the computed aim
// pass a tighter one.
constexpr float kTolerance = 0.0005f;

void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

/// Keeps a copy of every record drawn and counts the index buffers made.
class CLampDevice : public CRecordingDevice {
 public:
  // Stores a copy, because the tests look at the record after the call has returned and compare
  // two renders with each other.
  void DrawEntry(const CRenderCall& record, u32 first, u32 count, u32 primitive) override {
    CRecordingDevice::DrawEntry(record, first, count, primitive);
    m_aRecords.push_back(record);
  }
  // Counts the request before passing it on, so the tests can tell a rebuild of the streams from a
  // call that kept them.
  bool CreateIndexBuffer(CIndexStream& stream) override {
    ++m_iIndexBuffers;
    return CRecordingDevice::CreateIndexBuffer(stream);
  }
  std::vector<CRenderCall> m_aRecords;
  int m_iIndexBuffers = 0;
};

/// A camera at `eye` looking at `target` with `up`.
TSmartPtr<CSGCamera> Camera(const Vec3& eye, const Vec3& target, const Vec3& up) {
  // The transform update follows the aiming, so that the camera's world matrix matches its new
  // place before a Render reads it.
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->LookAtUp(eye, target, up);
  camera->UpdateTransformRoot(nullptr, 0);
  return camera;
}

class LaserSightTest : public TDeviceTest<CLampDevice> {
 protected:
  void SetUp() override {
    // The shader manager is registered first and the lamp made last, so that the lamp comes into
    // being with shaders and a device in place.
    CShaderManager::Set(m_spManager.get());
    TDeviceTest::SetUp();
    m_spLamp = CLaserSightRenderer::Create();
  }
  void TearDown() override {
    // The streams give their buffers back to the device.
    m_spLamp.Reset();
    TDeviceTest::TearDown();
    CRenderDevice::Set(nullptr);
    // The manager belongs to this fixture and is destroyed with it, so the global pointer must not
    // outlive the test.
    CShaderManager::Set(nullptr);
  }

  /// The beam's vertices as the last Render wrote them.
  std::vector<SParticleVertex> Vertices() {
    // Locking is not a const operation, while the lamp hands its stream out as const; the contents
    // are just read here.
    auto& stream = const_cast<CVertexStream&>(m_spLamp->GetVertexStream());
    const auto* first = static_cast<const SParticleVertex*>(stream.Lock(0, stream.m_uCount));
    std::vector<SParticleVertex> copy;
    // The copy is made before Unlock, since the pointer is good only while the stream is locked. A
    // failed Lock gives an empty vector, so callers check for 40 vertices before they index.
    if (first) copy.assign(first, first + stream.m_uCount);
    stream.Unlock();
    return copy;
  }
  std::vector<u16> Indices() {
    auto& stream = const_cast<CIndexStream&>(m_spLamp->GetIndexStream());
    const auto* first = static_cast<const u16*>(stream.Lock(0, stream.m_uCount));
    std::vector<u16> copy;
    if (first) copy.assign(first, first + stream.m_uCount);
    stream.Unlock();
    return copy;
  }
  /// A lamp at `position` shining along +z, its beam rendered for a camera
  /// looking along +x from beside it.
  std::vector<SParticleVertex> RenderAlongZ(const Vec3& position) {
    // The order matters: Reset makes the streams, UpdateLight places the lamp, and Render fills in
    // the vertices that are then read back.
    m_spLamp->Reset();
    m_spLamp->UpdateLight(position, Vec3{0, 0, 1}, Vec3{0, 1, 0});
    // Stands 5 units to the side, looking across the beam, so the quads that face it lie in the
    // plane x = position.x.
    TSmartPtr<CSGCamera> camera = Camera(position - Vec3{5, 0, 0}, position, Vec3{0, 1, 0});
    m_spLamp->Render(camera.Get(), nullptr);
    return Vertices();
  }

  std::unique_ptr<CAppShaderManagerGLES> m_spManager = std::make_unique<CAppShaderManagerGLES>();
  TSmartPtr<CLaserSightRenderer> m_spLamp;
};

TEST_F(LaserSightTest, ANewLampHasItsConeAndNoAnchor) {
  CLaserSightRenderer& lamp = *m_spLamp;
  EXPECT_EQ(lamp.GetFov(), 130.0f);
  EXPECT_EQ(lamp.GetFar(), 10.0f);
  EXPECT_EQ(lamp.GetIntensity(), 1.0f);
  EXPECT_EQ(lamp.GetColor(), (Color4{1, 1, 1, 1}));
  // Returns whether the lamp has an anchor afterwards. Without one it stands at (0, 2, 0) and
  // shines along +z.
  EXPECT_FALSE(lamp.SetTarget(nullptr, "Lamp"));
  EXPECT_EQ(lamp.GetPosition(), (Vec3{0, 2, 0}));
  EXPECT_EQ(lamp.GetDirection(), (Vec3{0, 0, 1}));
  EXPECT_EQ(lamp.GetCamera().Get(), lamp.GetCamera().Get()) << "made once and kept";
  EXPECT_FALSE(lamp.GetLightTexture());
}

TEST_F(LaserSightTest, TheAnchorIsTheObjectOfThatNameInThePuppetsScene) {
  TSmartPtr<CGameCharacter> character(new CGameCharacter());
  character->SetPuppet(new CGamePuppet());
  TSmartPtr<CSGAnimation> scene(new CSGAnimation());
  TSmartPtr<CSGNode> node(new CSGNode());
  node->SetNameFromCString("Lamp");
  Matrix43 at = kMatrix43Identity;
  // Together with row 2 this is a quarter turn about y: the forward axis becomes (1, 0, 0), which
  // the lamp must report as its direction.
  at.rows[0] = {0, 0, -1};
  at.rows[2] = {1, 0, 0};
  at.Translation() = {4, 1.5f, -2};
  node->m_Spatial.SetLocalTransform(at);
  scene->AddChild(node.Get());
  // Brings the node's world transform up to date before the lamp reads its position and direction
  // from it.
  scene->UpdateTransformRoot(nullptr, 0);
  character->GetPuppet()->m_pScene = scene;

  CLaserSightRenderer& lamp = *m_spLamp;
  EXPECT_TRUE(lamp.SetTarget(character.Get(), "LAMP")) << "letter case aside";
  EXPECT_EQ(lamp.GetTarget(), node.Get());
  EXPECT_EQ(lamp.GetPosition(), (Vec3{4, 1.5f, -2}));
  EXPECT_EQ(lamp.GetDirection(), (Vec3{1, 0, 0}));
  // A null character keeps the anchor found before, so the result is true although the name is a
  // different one; on a new lamp the same call gives false.
  EXPECT_TRUE(lamp.SetTarget(nullptr, "head")) << "no character: nothing changes";
  // With a character present, a name that is not found drops the old anchor, and the lamp goes
  // back to its default place and direction.
  EXPECT_FALSE(lamp.SetTarget(character.Get(), "head"));
  EXPECT_EQ(lamp.GetPosition(), (Vec3{0, 2, 0}));
  EXPECT_EQ(lamp.GetDirection(), (Vec3{0, 0, 1}));
}

TEST_F(LaserSightTest, SetFovTiltClampsTheTiltAndBuildsOnlyWhenSomethingChanged) {
  CLaserSightRenderer& lamp = *m_spLamp;
  lamp.SetFovTilt(90.0f, 120.0f);
  // The tilt is held in radians with 3.1415 for pi, so the limit of 90 degrees is 3.1415 / 2 =
  // 1.57075; the 120 degrees asked for end up there.
  EXPECT_EQ(lamp.GetTilt(), 1.57075f);
  EXPECT_EQ(lamp.GetFov(), 90.0f);
  EXPECT_EQ(Device().m_iIndexBuffers, 1) << "the first call makes the streams";
  // Repeats the same request, whose 120 degrees differ from the clamped tilt that is stored; the
  // streams must not be made again.
  lamp.SetFovTilt(90.0f, 120.0f);
  EXPECT_EQ(Device().m_iIndexBuffers, 1);
  EXPECT_EQ(lamp.GetTilt(), 1.57075f);
  lamp.SetFovTilt(60.0f, -200.0f);
  EXPECT_EQ(lamp.GetTilt(), -1.57075f);
  EXPECT_EQ(lamp.GetFov(), 60.0f);
  EXPECT_EQ(Device().m_iIndexBuffers, 1) << "the streams already hold ten quads";
  lamp.SetFovTilt(60.0f, 45.0f);
  // Inside the limits the angle is just converted: 45 * 3.1415 / 180 = 0.785375.
  EXPECT_NEAR(lamp.GetTilt(), 45.0f * 3.1415f / 180.0f, 1e-6f);
}

TEST_F(LaserSightTest, ResetMakesTheStreamsOfTenQuads) {
  m_spLamp->Reset();
  const CVertexStream& vertices = m_spLamp->GetVertexStream();
  // Ten quads with four corners of their own, none shared between neighbours.
  EXPECT_EQ(vertices.m_uCount, 40u);
  EXPECT_EQ(vertices.m_uFormat, 0x2121u);
  EXPECT_EQ(vertices.m_uStride, 36u);
  EXPECT_EQ(vertices.m_uUsage, 6u);
  const CIndexStream& indices = m_spLamp->GetIndexStream();
  EXPECT_EQ(indices.m_uType, 4u);
  EXPECT_EQ(indices.m_uUsage, 5u);
  std::vector<u16> expected;
  for (u16 k = 0; k < 10; ++k) {
    // Two triangles per quad that share the edge from corner 1 to corner 2. Quad k starts at
    // vertex 4k, so quad 1 uses 4, 5, 6, 6, 5, 7, and the ten make 60 indices.
    for (u16 i : {0, 1, 2, 2, 1, 3}) expected.push_back(u16(4 * k + i));
  }
  EXPECT_EQ(Indices(), expected);
  EXPECT_EQ(m_spLamp->GetSmokeTexture(), nullptr) << "no application: no texture, and no failure";
  m_spLamp->Reset();
  EXPECT_EQ(Device().m_iIndexBuffers, 1) << "a second Reset keeps the streams";
}

/// Each quad's centre and half-size from its four corners.
void ExpectQuads(const std::vector<SParticleVertex>& vertices, const Vec3& lamp, float length) {
  // A failed ASSERT leaves this helper but not the test that called it, which is why the caller
  // checks the size again before indexing.
  ASSERT_EQ(vertices.size(), 40u);
  // The half-size of a quad per unit of distance: the tangent of half the 130 degree cone, about
  // 2.144.
  const float spread = std::tan(130.0f * 3.1415f / 180.0f * 0.5f);
  for (u32 k = 0; k < 10; ++k) {
    const SParticleVertex* q = &vertices[4 * k];
    // A tenth of the way from 0.15 to the length per quad. For a length of 1 the step is 0.085, so
    // the last quad stands at 0.15 + 9 * 0.085 = 0.915 and not at the full length.
    const float d = 0.15f + float(k) * (length - 0.15f) / 10.0f;
    // The mean of the four corners is the centre of the quad, whatever way it is turned. This
    // holds as long as no corner was clamped to the floor.
    const Vec3 centre = (q[0].m_vPosition + q[1].m_vPosition + q[2].m_vPosition + q[3].m_vPosition) * 0.25f;
    ExpectNear(centre, lamp + Vec3{0, 0, d}, "centre");
    // The quads face the camera, which looks along +x.
    const float h = spread * d;
    // Corners 0 and 1 span one side and corners 0 and 2 the other; both must be twice the
    // half-size, so the quad is a square.
    EXPECT_NEAR((q[1].m_vPosition - q[0].m_vPosition).Length(), 2 * h, kTolerance) << k;
    EXPECT_NEAR((q[2].m_vPosition - q[0].m_vPosition).Length(), 2 * h, kTolerance) << k;
    EXPECT_NEAR(q[3].m_vPosition.y - q[0].m_vPosition.y, 2 * h, kTolerance) << "corner 2 and 3 above 0 and 1";
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(q[c].m_vPosition.x, lamp.x, kTolerance);
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(q[c].m_fU, uv[c][0]);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(q[c].m_fV, uv[c][1]);
  }
}

TEST_F(LaserSightTest, TheBeamIsTenQuadsFromTheLampToItsLength) {
  // High enough to stay off the floor: the largest half-size is 1.9621, so the lowest corner is at
  // 3 - 1.9621 = 1.0379.
  const Vec3 lamp{1, 3, 2};
  const std::vector<SParticleVertex> vertices = RenderAlongZ(lamp);
  ExpectQuads(vertices, lamp, 1.0f);
  ASSERT_EQ(vertices.size(), 40u);
  // 0.15 to 0.915 units ahead, half-sizes 0.3216 to 1.9621.
  EXPECT_NEAR((vertices[1].m_vPosition - vertices[0].m_vPosition).Length() / 2, 0.3216f, 0.0001f);
  EXPECT_NEAR((vertices[37].m_vPosition - vertices[36].m_vPosition).Length() / 2, 1.9621f, 0.0001f);
  // Corners 36 and 39 are opposite ones of the last quad, so their sum is twice its centre, which
  // is 0.915 ahead of the lamp at z = 2.
  EXPECT_NEAR(vertices[36].m_vPosition.z + vertices[39].m_vPosition.z, 2 * (2 + 0.915f), 0.001f);
}

TEST_F(LaserSightTest, UnderMetalTheBeamReachesTwiceAsFar) {
  ScratchDir dir;
  CScratchPlatform platform(dir.GetPath().string());
  // Set before the lamp is rendered, so that the longer beam is chosen for the quads read back.
  platform.GetProjectInfo().m_uiGraphicsType = kGraphicsMetal;
  // The larger quads reach past the floor and the ceiling: measured along
  // their lower edges.
  const std::vector<SParticleVertex> vertices = RenderAlongZ(Vec3{0, 3, 0});
  ASSERT_EQ(vertices.size(), 40u);
  const float spread = std::tan(130.0f * 3.1415f / 180.0f * 0.5f);
  for (u32 k = 0; k < 10; ++k) {
    // With a length of 2 the step is (2 - 0.15) / 10 = 0.185, which puts the last quad at 0.15 + 9
    // * 0.185 = 1.815.
    const float d = 0.15f + float(k) * 0.185f;
    // The last half-size is about 3.89, more than the lamp's height of 3, so the lower corners are
    // clamped. Corners 0 and 1 are moved in height alone, so their distance and their middle in z
    // can still be measured.
    const Vec3& a = vertices[4 * k].m_vPosition;
    const Vec3& b = vertices[4 * k + 1].m_vPosition;
    EXPECT_NEAR((a.z + b.z) / 2, d, kTolerance) << k;
    EXPECT_NEAR((b - a).Length() / 2, spread * d, kTolerance) << k;
  }
  EXPECT_NEAR(vertices[36].m_vPosition.z + vertices[37].m_vPosition.z, 2 * 1.815f, 0.001f);
}

TEST_F(LaserSightTest, ALampLowOverTheFloorPointingDownKeepsItsCornersAtHeightZero) {
  m_spLamp->Reset();
  // The first quad is 0.15 below the lamp, at height 0.05. The second is 0.235 below, which would
  // be -0.035, so from there on the corners are lifted to 0.
  const Vec3 lamp{2, 0.2f, 1};
  m_spLamp->UpdateLight(lamp, Vec3{0, -1, 0}, Vec3{0, 0, 1});
  // Seen from above, the quads lie flat: every corner at the quad's height.
  TSmartPtr<CSGCamera> camera = Camera(Vec3{2, 10, 1}, lamp, Vec3{0, 0, 1});
  m_spLamp->Render(camera.Get(), nullptr);
  const std::vector<SParticleVertex> vertices = Vertices();
  ASSERT_EQ(vertices.size(), 40u);
  for (u32 i = 0; i < 4; ++i) EXPECT_NEAR(vertices[i].m_vPosition.y, 0.05f, kTolerance) << "the first quad is above";
  // Compared exactly, because the clamp gives 0 itself and not a value close to it.
  for (u32 i = 4; i < 40; ++i) EXPECT_EQ(vertices[i].m_vPosition.y, 0.0f) << i;
}

TEST_F(LaserSightTest, TheBeamColourIsAFaintScaleOfTheLampColour) {
  struct SCase {
    Color4 m_Color;
    u32 m_uPacked;
  };
  // Colours are given as alpha, red, green, blue and packed with alpha in the top byte. Alpha
  // scales to 255 and is cut off, so 0.5 gives 127, 0x7F. The other channels get small factors, so
  // red 1 gives 6 and blue 2 gives 8. Results are held to 0 to 255: alpha -1 becomes 0x00 and red
  // 100 becomes 0xFF.
  const SCase cases[] = {
      {{1, 1, 1, 1}, 0xFF060504u},
      {{0.5f, 1, 0, 2}, 0x7F060008u},
      {{-1, 100, 0.5f, 0}, 0x00FF0200u},
  };
  // Makes the streams and places the lamp; the loop then changes just the colour and renders
  // again.
  ASSERT_EQ(RenderAlongZ(Vec3{0, 3, 0}).size(), 40u);
  TSmartPtr<CSGCamera> camera = Camera(Vec3{-5, 3, 0}, Vec3{0, 3, 0}, Vec3{0, 1, 0});
  for (const SCase& c : cases) {
    m_spLamp->SetColor(c.m_Color);
    // Must leave the packed colours alone: the beam ignores the intensity, which goes into the
    // light colour checked at the end.
    m_spLamp->SetIntensity(3.0f);
    m_spLamp->Render(camera.Get(), nullptr);
    for (const SParticleVertex& v : Vertices()) EXPECT_EQ(v.m_uColor, c.m_uPacked) << std::hex << c.m_uPacked;
  }
  m_spLamp->SetColor({1, 0.5f, 0.25f, 2});
  m_spLamp->SetIntensity(2.0f);
  // The intensity scales all four channels, alpha included: 1 * 2, 0.5 * 2, 0.25 * 2 and 2 * 2.
  EXPECT_EQ(m_spLamp->GetLightColor(), (Color4{2, 1, 0.5f, 4}));
}

/// The distance between two phases round the lamp's turn of 6.283.
float PhaseGap(float a, float b) {
  // Phases on either side of the wrap are close although their numbers are not: for 0.001 and
  // 6.282 the plain difference is 6.281, and the gap is 6.283 - 6.281 = 0.002.
  const float gap = std::fabs(a - b);
  return std::min(gap, 6.283f - gap);
}

TEST_F(LaserSightTest, TheSmokeTurnsOnceIn360SecondsAndBackOnceIn300) {
  m_spLamp->Reset();
  // A step of zero moves no phase but works out the offsets, here (3 cos 0, 2 sin 0, 4 cos 0) =
  // (3, 0, 4).
  m_spLamp->Update(0.0f);
  ExpectNear(m_spLamp->GetSmokeOffsets(), Vec3{3, 0, 4}, "at phase 0");
  m_spLamp->Update(90.0f);
  EXPECT_NEAR(m_spLamp->GetPhase(0), 6.283f / 4, 1e-4f);
  // The second phase runs backwards: 90 of 300 seconds is 0.3 of a turn, taken from 0 and wrapped,
  // which leaves 0.7 of a turn.
  EXPECT_NEAR(m_spLamp->GetPhase(1), 6.283f * (1 - 0.3f), 1e-4f);
  // Brings the offsets up to the phases just reached without moving them; the values expected are
  // about (0, 2, -1.24).
  m_spLamp->Update(0.0f);
  ExpectNear(m_spLamp->GetSmokeOffsets(),
             Vec3{3 * std::cos(6.283f / 4), 2 * std::sin(6.283f / 4), 4 * std::cos(6.283f * 0.7f)},
             "a quarter turn on");

  // The same time in small steps ends at the same phases, and each phase
  // comes back to its start after its own period.
  TSmartPtr<CLaserSightRenderer> stepped(CLaserSightRenderer::Create());
  // 900 steps of 0.1 make the same 90 seconds. The gap is compared round the turn and with a wider
  // tolerance, because the small steps add up rounding errors.
  for (int i = 0; i < 900; ++i) stepped->Update(0.1f);
  EXPECT_LT(PhaseGap(stepped->GetPhase(0), m_spLamp->GetPhase(0)), 1e-3f);
  EXPECT_LT(PhaseGap(stepped->GetPhase(1), m_spLamp->GetPhase(1)), 1e-3f);
  // Another 270 seconds make 360 in all, one full period of the first phase.
  for (int i = 0; i < 2700; ++i) stepped->Update(0.1f);
  EXPECT_LT(PhaseGap(stepped->GetPhase(0), 0.0f), 2e-3f) << "360 s";
  TSmartPtr<CLaserSightRenderer> back(CLaserSightRenderer::Create());
  back->Update(150.0f);
  EXPECT_NEAR(back->GetPhase(1), 6.283f / 2, 1e-3f) << "backwards";
  back->Update(150.0f);
  EXPECT_LT(PhaseGap(back->GetPhase(1), 0.0f), 1e-3f) << "300 s";
  for (float phase : {stepped->GetPhase(0), stepped->GetPhase(1), back->GetPhase(1)}) {
    EXPECT_GE(phase, 0.0f);
    EXPECT_LE(phase, 6.283f);
  }
  // A huge step and one that is not a number must both leave finite phases, since the phases carry
  // over from one Update to the next and would stay spoilt.
  back->Update(1e30f);
  back->Update(std::nanf(""));
  EXPECT_TRUE(std::isfinite(back->GetPhase(0)) && std::isfinite(back->GetPhase(1)));
}

TEST_F(LaserSightTest, RenderKeepsTheLampPositionSeenFromTheCameraForTheSmoke) {
  const Vec3 lamp{1, 3, 2};
  RenderAlongZ(lamp);
  // The camera looks along +x: its right R = (0, 0, -1), up U = (0, 1, 0)
  // and forward F = (1, 0, 0); the origin is -x R + y U - z F.
  const Vec3 origin = m_spLamp->GetSmokeOrigin();
  // For the lamp at (1, 3, 2) this is -1 * (0, 0, -1) + 3 * (0, 1, 0) - 2 * (1, 0, 0) = (-2, 3,
  // 1). The camera's own position does not enter, just its axes.
  ExpectNear(origin, Vec3{-2, 3, 1}, "origin");
  m_spLamp->Update(0.0f);
  // A tenth of the origin shifts the offsets at phase 0: x goes into the first and third, z into
  // the second, giving (2.8, 0.1, 3.8).
  ExpectNear(m_spLamp->GetSmokeOffsets(), Vec3{3 + 0.1f * origin.x, 0.1f * origin.z, 4 + 0.1f * origin.x}, "offsets");
}

/// Made by tests/game/effects/data/lamp_rodrigues.py (run with
/// /usr/bin/python3): direction, up, tilt in degrees, and numpy's unit
/// light direction after Rodrigues' rotation by -tilt about
/// normalise(up x direction).
struct SAimCase {
  // Need not have unit length; the lamp has to normalise it, as the expected directions are unit
  // vectors.
  Vec3 m_vDirection;
  Vec3 m_vUp;
  float m_fTilt;
  Vec3 m_vExpected;
};
// The third case asks for 120 degrees but expects the result of the clamped 90, a direction at
// right angles to (1, 1, 1). The fourth shows the sign: a positive tilt of 10 degrees lifts a
// level beam, with y = sin 10 = 0.1736.
const SAimCase kAimCases[] = {
    {{5.0f, -2.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 30.0f, {0.9696004f, 0.1492316f, 0.1939201f}},
    {{0.0f, -1.0f, 5.0f}, {0.0f, 1.0f, 0.0f}, -45.0f, {0.0f, -0.8320374f, 0.5547195f}},
    {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 120.0f, {-0.4082215f, -0.4082215f, 0.8165233f}},
    {{0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f}, 10.0f, {0.0f, 0.1736431f, 0.9848086f}},
    {{-3.0f, -0.5f, -4.0f}, {0.0f, 1.0f, 0.0f}, -89.0f, {0.04924627f, -0.996626f, 0.06566169f}},
};

TEST_F(LaserSightTest, UpdateLightTurnsTheDirectionByTheTiltAsRodriguesDoes) {
  const Vec3 position{1, 2, 3};
  for (const SAimCase& c : kAimCases) {
    // The tilt is set before UpdateLight, which turns the direction by it.
    m_spLamp->SetFovTilt(70.0f, c.m_fTilt);
    m_spLamp->UpdateLight(position, c.m_vDirection, c.m_vUp);
    ExpectNear(m_spLamp->GetLightForward(), c.m_vExpected, "light forward", 1e-5f);
    const Matrix43& matrix = m_spLamp->GetLampMatrix();
    // The lamp's matrix follows the camera convention, in which the z axis points away from what
    // is looked at.
    ExpectNear(matrix.rows[2], -c.m_vExpected, "the lamp's z axis points back", 1e-5f);
    ExpectNear(matrix.rows[3], position, "the lamp's position", 1e-5f);
    EXPECT_NEAR(Dot(matrix.rows[0], matrix.rows[1]), 0.0f, 1e-5f);
    EXPECT_NEAR(matrix.rows[0].Length(), 1.0f, 1e-5f);
  }
  CSGCamera& camera = *m_spLamp->GetCamera();
  EXPECT_FALSE(camera.IsOrthographic());
  EXPECT_EQ(camera.m_fFov, 70.0f);
  EXPECT_EQ(camera.m_fAspect, 1.0f);
  // The same 0.15 at which the beam's first quad stands.
  EXPECT_EQ(camera.m_fNear, 0.15f);
  EXPECT_EQ(camera.m_fFar, 10.0f);
  Mat44 expected;
  const float* p = camera.m_afProj;
  // Rebuilds the projection from the camera's own six values, so the comparison shows that the
  // device got this camera's matrix.
  expected = Mat44::Perspective(p[0], p[1], p[2], p[3], p[4], p[5]);
  EXPECT_EQ(Device().m_Projection, expected) << "applied to the device";
}

// --- The draw record, with the application's texture manager --------------------

class LaserSightDrawTest : public LaserSightTest {
 protected:
  // Registered as a plain function pointer, which can carry no state; the back end therefore
  // reaches it through the static member.
  static CTextureManagerBase* MakeManager() { return new (std::nothrow) CTextureManager(0, s_pBackEnd); }

  class CLampApp : public CEngineGameApp {
   public:
    CLampApp() : CEngineGameApp(nullptr) { SetFactoryContext(new CFactoryContext()); }
  };

  void SetUp() override {
    std::filesystem::create_directories(m_Dir.GetPath() / "data/textures");
    // The platform below uses the scratch folder as its root, so the smoke texture has to be there
    // under its usual path before the lamp's Reset loads it.
    std::filesystem::copy_file(VOST_SOURCE_DIR "/data/archives/data/data/textures/Laser_smoke.pvr",
                               m_Dir.GetPath() / "data/textures/Laser_smoke.pvr");
    // The back end and the creator are in place before the application is made, so that a texture
    // manager made for it uses the recording back end.
    s_pBackEnd = &m_BackEnd;
    m_pfnSaved = CFactoryHolders::GetTextureManagerCreator();
    CFactoryHolders::SetTextureManagerCreator(&MakeManager);
    m_spApp = std::make_unique<CLampApp>();
    LaserSightTest::SetUp();
    // Replaces the lamp made by the base SetUp, which had no factory context and so could not load
    // the smoke texture.
    m_spLamp = CLaserSightRenderer::Create(m_spApp->GetFactoryContext());
  }
  void TearDown() override {
    // The lamp goes first, then the light texture, then the application with its texture manager,
    // so that no texture outlives its manager. The creator saved in SetUp is put back afterwards
    // for other tests.
    LaserSightTest::TearDown();
    m_spTexture.Reset();
    m_spApp.reset();
    CFactoryHolders::SetTextureManagerCreator(m_pfnSaved);
    s_pBackEnd = nullptr;
  }

  static inline CRecordingTextureBackEnd* s_pBackEnd = nullptr;
  ScratchDir m_Dir;
  // Declared after the folder, since members are initialised in this order and this one needs its
  // path.
  CScratchPlatform m_Platform{m_Dir.GetPath().string()};
  CRecordingTextureBackEnd m_BackEnd;
  TextureManagerCreator m_pfnSaved = nullptr;
  std::unique_ptr<CLampApp> m_spApp;
  // The strong reference to the light texture; the lamp holds it weakly, so resetting this one
  // makes the lamp's slot go empty.
  TSmartPtr<CTexture> m_spTexture{new CRecordedTexture(nullptr, nullptr, 0xF)};
};

TEST_F(LaserSightDrawTest, TheBeamIsOneAdditiveFlashlightDrawOfTenQuads) {
  m_spLamp->Reset();
  ASSERT_NE(m_spLamp->GetSmokeTexture(), nullptr);
  EXPECT_EQ(m_BackEnd.m_aFlags, std::vector<u32>{12}) << "the smoke texture's load flags";
  m_spLamp->SetLightTexture(m_spTexture.Get());
  EXPECT_EQ(m_spLamp->GetLightTexture().Get(), m_spTexture.Get());

  TSmartPtr<CASInstanceEnv> instance(new CASInstanceEnv());
  CSGCullContext params;
  params.m_SubmitRef = instance.Get();
  // A dimmed pass must not darken the beam a little more every frame.
  params.m_Tint = {1, 0.5f, 0.5f, 0.5f};
  TSmartPtr<CSGCamera> camera = Camera(Vec3{-5, 2, 0}, Vec3{0, 2, 0}, Vec3{0, 1, 0});
  m_spLamp->Render(camera.Get(), &params);
  // Rendered twice because the lamp may keep its record between frames; the checks below look at
  // the second draw, where anything that builds up would show.
  m_spLamp->Render(camera.Get(), &params);

  ASSERT_EQ(Device().m_aDrawn.size(), 2u);
  const SDrawn& drawn = Device().m_aDrawn[1];
  EXPECT_EQ(drawn.m_uFirst, 0u);
  // Ten quads of two triangles make 60 indices over the 40 vertices.
  EXPECT_EQ(drawn.m_uCount, 60u);
  EXPECT_EQ(drawn.m_uPrimitive, 0u);
  const CRenderCall& record = Device().m_aRecords[1];
  EXPECT_EQ(record.m_pVertexStream, &m_spLamp->GetVertexStream());
  EXPECT_EQ(record.m_pVertexStream->m_uCount, 40u);
  EXPECT_EQ(record.m_pIndexStream, &m_spLamp->GetIndexStream());
  EXPECT_EQ(record.m_eBlendMode, 3u);
  EXPECT_EQ(record.m_uFlags, 0x10a0u);
  EXPECT_EQ(record.m_eColorMode, 0u);
  EXPECT_EQ(record.m_apTextures[0], m_spTexture.Get());
  EXPECT_EQ(record.m_apTextures[2], m_spLamp->GetSmokeTexture());
  EXPECT_EQ(record.m_pShader, &m_spManager->m_FlashLight);
  // Looking the shader up by its code gives the very object the manager holds.
  EXPECT_EQ(record.m_pShader, CShaderManager::GetShader(0x494C4661));
  EXPECT_EQ(record.m_wpContextObject.Get(), instance.Get());
  // The record points at the camera's own matrices and does not copy them, so the camera has to
  // live until the draw is done.
  EXPECT_EQ(record.m_pAuxMatrix0, &camera->GetViewMatrix());
  EXPECT_EQ(record.m_pAuxMatrix1, &camera->GetSpatial()->m_World.m_Transform);
  // The quads are written in world coordinates already, so the world matrix must not move them
  // again.
  EXPECT_EQ(*record.m_pWorld, kMatrix43Identity);
  // Had the tint been multiplied into the kept record at both renders, the last three channels
  // would be 0.5 * 0.5 = 0.25.
  EXPECT_EQ(record.m_Color, (Color4{1, 0.5f, 0.5f, 0.5f})) << "the tint once";

  // The light texture is held weakly: once it is gone the slot is empty.
  m_spTexture.Reset();
  EXPECT_FALSE(m_spLamp->GetLightTexture());
  // Rendering without a context still draws; the record then has neither the light texture nor the
  // instance left over from the draw before.
  m_spLamp->Render(camera.Get(), nullptr);
  ASSERT_EQ(Device().m_aRecords.size(), 3u);
  EXPECT_EQ(Device().m_aRecords[2].m_apTextures[0], nullptr);
  EXPECT_EQ(Device().m_aRecords[2].m_wpContextObject.Get(), nullptr);
}

TEST_F(LaserSightDrawTest, WithoutACameraNothingIsDrawn) {
  m_spLamp->Reset();
  // The lamp is fully set up here, so the missing camera is the one reason why nothing is drawn.
  m_spLamp->Render(nullptr, nullptr);
  EXPECT_TRUE(Device().m_aDrawn.empty());
}

}  // namespace
}  // namespace vost::test
