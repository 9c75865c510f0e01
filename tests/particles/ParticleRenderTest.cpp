// Particle quads on an output-less device: sizes, fading, rotation, the
// visibility tests, back-to-front order within a material and one draw per
// material in material order.

#include "ParticleTestSupport.h"
#include "scenegraph/SGCullContext.h"

#include <cmath>

namespace vost {
namespace {

using test::ParticleTest;
using I = CParticleEmitterInstance;

class ParticleRenderTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    m_pMat0 = Make("steady");
    m_pMat1 = Make("broken_list");
    for (CParticleEmitterInstance* instance : {m_pMat0, m_pMat1}) {
      instance->m_fLifeTime = 2.0f;
      instance->m_fWidth = instance->m_fHeight = 0.5f;
      instance->m_uFlags |= I::kNeverCulled;
    }
  }
  /// A particle of `instance` at `p` (its last record).
  CParticle& Emit(CParticleEmitterInstance* instance, const Vec3& p) {
    instance->EmitAt(p, {}, 0.0f);
    return Manager().GetParticle(u32(Manager().GetLiveCount() - 1));
  }
  /// The vertices written this frame.
  std::vector<SParticleVertex> Vertices(u32 count) {
    auto* v = static_cast<SParticleVertex*>(Manager().GetVertexStream().Lock(0, count));
    std::vector<SParticleVertex> out(v, v + count);
    Manager().GetVertexStream().Unlock();
    return out;
  }
  static Vec3 Centre(const SParticleVertex* quad) {
    return (quad[0].m_vPosition + quad[1].m_vPosition + quad[2].m_vPosition + quad[3].m_vPosition) * 0.25f;
  }

  CParticleEmitterInstance* m_pMat0 = nullptr;
  CParticleEmitterInstance* m_pMat1 = nullptr;
};

void ExpectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST_F(ParticleRenderTest, ABillboardGrowsFadesAndCarriesItsTile) {
  CParticle& particle = Emit(m_pMat0, {0, 0, 0});
  particle.m_fWidth = 2.0f;
  particle.m_fBaseWidth = 0.5f;
  particle.m_fScaleUpTime = 1.0f;
  particle.m_fLife = 1.75f;  // age 0.25
  CParticle& fading = Emit(m_pMat0, {0, 0, 5});
  fading.m_fFadeOutTime = 0.5f;
  fading.m_fLife = 0.25f;
  fading.m_uiColor = 0xFF102030u;
  Manager().BuildQuads();
  ASSERT_EQ(Manager().GetMaterial(0)->m_uiQuads, 2u);
  const std::vector<SParticleVertex> v = Vertices(8);
  // The far one first. Alpha 255 x 0.25 / 0.5 truncates to 127.
  EXPECT_EQ(v[0].m_uColor, 0x7F102030u);
  // Half-width 2 x 0.25 + 0.5 = 1 along the camera's right; half-height
  // 0.5 x 0.25 = 0.125 along its up.
  ExpectNear(v[4].m_vPosition, {-1.0f, 0.125f, 0});
  ExpectNear(v[5].m_vPosition, {1.0f, 0.125f, 0});
  ExpectNear(v[6].m_vPosition, {-1.0f, -0.125f, 0});
  ExpectNear(v[7].m_vPosition, {1.0f, -0.125f, 0});
  EXPECT_EQ(v[4].m_uColor, 0xFFFFFFFFu);
  // The tile's rectangle: (0, 0) to (0.5, 0.5).
  EXPECT_EQ(v[5].m_fU, 0.5f);
  EXPECT_EQ(v[5].m_fV, 0.0f);
  EXPECT_EQ(v[6].m_fU, 0.0f);
  EXPECT_EQ(v[6].m_fV, 0.5f);
  // Normals lean from the corner towards the viewer.
  ExpectNear(v[5].m_vNormal, Normalise(Vec3{1.0f, 0.125f, -1.0f}), 0.003f);
}

TEST_F(ParticleRenderTest, ABillboardTurnedNinetyDegreesSwapsItsAxes) {
  CParticle& particle = Emit(m_pMat0, {0, 0, 0});
  particle.m_fAngle = 90.0f;
  particle.m_fHeight = 1.0f;  // half-width 0.5, half-height 1
  Manager().BuildQuads();
  const std::vector<SParticleVertex> v = Vertices(4);
  // A'' = B' (0, 1, 0) and B'' = -A' (-0.5, 0, 0), up to the table's
  // cosine of about 0.0001.
  ExpectNear(v[1].m_vPosition - v[0].m_vPosition, {0, 2, 0}, 0.001f);
  ExpectNear(v[0].m_vPosition - v[2].m_vPosition, {-1, 0, 0}, 0.001f);
}

TEST_F(ParticleRenderTest, QuadsAreBackToFrontWithinAMaterialAndMaterialsDrawInOrder) {
  Emit(m_pMat1, {0, 0, -5});
  Emit(m_pMat0, {0, 0, 1});
  Emit(m_pMat0, {0, 0, 5});
  Emit(m_pMat1, {0, 0, 9});
  Emit(m_pMat0, {0, 0, 3});
  Manager().Render(nullptr);
  const CParticleMaterial& mat0 = *Manager().GetMaterial(0);
  const CParticleMaterial& mat1 = *Manager().GetMaterial(1);
  EXPECT_EQ(mat0.m_uiFirstIndex, 0u);
  EXPECT_EQ(mat1.m_uiFirstIndex, 18u);
  const std::vector<SParticleVertex> v = Vertices(20);
  const float depths[5] = {5, 3, 1, 9, -5};
  for (int q = 0; q < 5; ++q) EXPECT_NEAR(Centre(&v[size_t(q) * 4]).z, depths[q], 1e-4f) << q;
  // One draw per material, the lower index first whatever the depths.
  ASSERT_EQ(m_Device.m_aDraws.size(), 2u);
  EXPECT_EQ(m_Device.m_aDraws[0].m_uFirst, 0u);
  EXPECT_EQ(m_Device.m_aDraws[0].m_uCount, 18u);
  EXPECT_EQ(m_Device.m_aDraws[0].m_uBlend, 1u);
  EXPECT_EQ(m_Device.m_aDraws[1].m_uFirst, 18u);
  EXPECT_EQ(m_Device.m_aDraws[1].m_uCount, 12u);
  EXPECT_EQ(m_Device.m_aDraws[1].m_uBlend, 3u);
}

TEST_F(ParticleRenderTest, QuadsAtOneDepthKeepTheirPoolOrder) {
  // Enough records for the sort to leave small-list shortcuts behind, at
  // three depths, each told apart by x.
  constexpr int kCount = 90;
  for (int i = 0; i < kCount; ++i) Emit(m_pMat0, {float(i) * 0.01f, 0, float(i % 3) * 2.0f});
  Manager().BuildQuads();
  ASSERT_EQ(Manager().GetMaterial(0)->m_uiQuads, u32(kCount));
  const std::vector<SParticleVertex> v = Vertices(kCount * 4);
  int q = 0;
  for (int depth = 2; depth >= 0; --depth) {
    for (int i = depth; i < kCount; i += 3, ++q) {
      const Vec3 centre = Centre(&v[size_t(q) * 4]);
      ASSERT_NEAR(centre.z, float(depth) * 2.0f, 1e-4f) << q;
      ASSERT_NEAR(centre.x, float(i) * 0.01f, 1e-4f) << q;
    }
  }
}

TEST_F(ParticleRenderTest, TheSideAndTopPlanesAllowHalfAUnitAndTheBottomIsNotTested) {
  const CSGCamera::SPlane* planes = m_spCamera->m_Planes;
  // From the origin (depth 10) along the plane's normal to `outside` beyond it.
  auto beyond = [&](u32 plane, float outside) {
    const CSGCamera::SPlane& p = planes[plane];
    return p.m_vNormal * -(p.m_fD + outside);
  };
  const struct {
    Vec3 position;
    bool drawn;
  } kCases[] = {
      {{0, 0, 390}, true},     // exactly at the far distance
      {{0, 0, 391}, false},    // past it
      {{0, 0, -9.5f}, false},  // nearer than the near distance
      {beyond(CSGCamera::kPlaneSide0, 0.4f), true},
      {beyond(CSGCamera::kPlaneSide0, 0.6f), false},
      {beyond(CSGCamera::kPlaneSide1, 0.6f), false},
      {beyond(CSGCamera::kPlaneSide3, 0.6f), false},
      {beyond(CSGCamera::kPlaneSide2, 5.0f), true},  // below the view
  };
  for (const auto& c : kCases) {
    Manager().SetParticleLimit(1);
    Emit(m_pMat0, c.position);
    Manager().BuildQuads();
    EXPECT_EQ(Manager().GetMaterial(0)->m_uiQuads, c.drawn ? 1u : 0u)
        << c.position.x << " " << c.position.y << " " << c.position.z;
  }
}

TEST_F(ParticleRenderTest, AWorldParticleOutlivesItsEmitterOnScreenAndALocalOneDoesNot) {
  TSmartPtr<CParticleEmitterInstance> local = Manager().CreateEmitter(Emitter("steady"), nullptr);
  local->m_uFlags &= ~I::kWorldSpace;
  local->m_fWidth = local->m_fHeight = 0.5f;
  local->m_Transform.Translation() = {2, 0, 0};
  Emit(m_pMat0, {0, 0, 0});
  Emit(local.Get(), {0, 1, 0});
  Manager().BuildQuads();
  ASSERT_EQ(Manager().GetMaterial(0)->m_uiQuads, 2u);
  // The local record sits in its emitter's space.
  ExpectNear(Centre(&Vertices(8)[4]), {2, 1, 0});

  local.Reset();
  m_Instances.clear();
  Manager().BuildQuads();
  ASSERT_EQ(Manager().GetMaterial(0)->m_uiQuads, 1u);
  const std::vector<SParticleVertex> v = Vertices(4);
  // Camera-facing without its emitter: the camera's right and up.
  ExpectNear(v[1].m_vPosition - v[0].m_vPosition, {1, 0, 0});
}

TEST_F(ParticleRenderTest, WithoutACameraNothingIsDrawnNotEvenLastFramesQuads) {
  Emit(m_pMat0, {0, 0, 0});
  Manager().Render(nullptr);
  EXPECT_EQ(m_Device.m_aDraws.size(), 1u);
  Manager().SetCamera(nullptr);
  Manager().Render(nullptr);
  EXPECT_EQ(Manager().GetMaterial(0)->m_uiQuads, 0u);
  EXPECT_EQ(m_Device.m_aDraws.size(), 1u);
}

TEST_F(ParticleRenderTest, APassTintAppliesOnceAFrameAndItsObjectIsAttached) {
  Emit(m_pMat0, {0, 0, 0});
  CSGCullContext pass;
  pass.m_Tint = {1, 0.5f, 0.5f, 0.5f};
  TSmartPtr<CSGCamera> object = new CSGCamera();
  pass.m_SubmitRef = object.Get();
  for (int frame = 0; frame < 3; ++frame) Manager().Render(&pass);
  const CRenderCall& record = Manager().GetMaterial(0)->m_RenderCall;
  EXPECT_EQ(record.m_Color.r, 0.5f);
  EXPECT_EQ(record.m_wpContextObject.Get(), object.Get());
  Manager().Render(nullptr);
  EXPECT_EQ(record.m_Color.r, 1.0f);
  EXPECT_EQ(record.m_wpContextObject.Get(), nullptr);
}

TEST_F(ParticleRenderTest, ASparkReachesBackAlongItsAxisAndAFlatOneLiesInXZ) {
  m_pMat0->m_uFlags |= I::kSpark;
  m_pMat0->m_vVelocity = {0, 10, 0};
  Emit(m_pMat0, {0, 0, 0});
  m_pMat1->m_uFlags |= I::kAlignUpWorld;
  Emit(m_pMat1, {0, 0, 2});
  Manager().BuildQuads();
  const std::vector<SParticleVertex> v = Vertices(8);
  // a = V x (0.2 / 10 + 0.1) = (0, 1.2, 0), times the half-width 0.5 and
  // grown by 0.1 x V: the quad reaches 1.6 back from the particle. b is
  // the view offset crossed with a: the camera's left.
  ExpectNear(v[1].m_vPosition, {-0.5f, 0, 0});
  ExpectNear(v[0].m_vPosition, {-0.5f, -1.6f, 0});
  ExpectNear(v[3].m_vPosition, {0.5f, 0, 0});
  ExpectNear(v[0].m_vNormal, {0, 0, -1});
  // Flat: corners differ in x and z only.
  for (int i = 4; i < 8; ++i) EXPECT_NEAR(v[size_t(i)].m_vPosition.y, 0.0f, 1e-6f);
  ExpectNear(v[5].m_vPosition - v[4].m_vPosition, {1, 0, 0});
}

}  // namespace
}  // namespace vost
