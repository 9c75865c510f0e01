#include "effects/LaserSightRenderer.h"

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "files/FactoryContext.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "platform/ProjectInfo.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/TextureManager.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace vost {

namespace {

// The lamp's own constants: its pi and its full turn are not the library's.
constexpr float kLampPi = 3.1415f;
constexpr float kTurn = 6.283f;
constexpr float kSmokeTurnTime = 360.0f;
constexpr float kSmokeBackTurnTime = -300.0f;
constexpr float kSame = 0.0001f;
constexpr float kMaxCornerHeight = 6.0f;
constexpr float kGLESBeamLength = 1.0f;
constexpr float kMetalBeamLength = 2.0f;
// The vertices are rewritten every frame, the indices written once.
constexpr u16 kVertexUsage = kUsageRespecify | kUsageRespecifyRange;
constexpr u16 kIndexUsage = kUsageStatic | kUsageRespecifyRange;
// Blended, no depth writes, both faces; added to what is behind.
constexpr u32 kBeamFlags = RCF_TRANSPARENT | RCF_NO_DEPTH_WRITE | RCF_TWO_SIDED;
constexpr u32 kBlendAdditive = 3;
// The beam's colour per unit of the lamp's: a faint haze, not the light.
constexpr Color4 kBeamScale{1.0f, 6.0f / 255.0f, 5.0f / 255.0f, 4.0f / 255.0f};

/// 0 to 255 from a component clamped to 0..1, truncated.
u32 Byte(float component) { return u32(std::clamp(component, 0.0f, 1.0f) * 255.0f); }

/// `v` turned by `angle` about the unit axis `axis`, through the quaternion
/// (axis sin(angle / 2), cos(angle / 2)).
Vec3 Rotate(const Vec3& v, const Vec3& axis, float angle) {
  const Vec3 u = axis * std::sin(angle * 0.5f);
  const float w = std::cos(angle * 0.5f);
  const Vec3 t = Cross(u, v) * 2.0f;
  return v + t * w + Cross(u, t);
}

/// Brought into 0..turn; a phase that is no number starts again at 0.
float WrapPhase(float phase) {
  if (!std::isfinite(phase)) return 0.0f;
  phase = std::fmod(phase, kTurn);
  return phase < 0.0f ? phase + kTurn : phase;
}

/// `offset` (x, y, 0) in view space turned into the world by the rows of
/// the view rotation.
Vec3 ToWorld(const Matrix43& view, float x, float y) {
  return {x * view.rows[0].x + y * view.rows[0].y, x * view.rows[1].x + y * view.rows[1].y,
          x * view.rows[2].x + y * view.rows[2].y};
}

}  // namespace

CLaserSightRenderer::~CLaserSightRenderer() {
  m_spTarget.Reset();
  m_spSmokeTexture.Reset();
  m_wpLightTexture.Reset();
  m_spCamera.Reset();
}

CLaserSightRenderer* CLaserSightRenderer::Create(CFactoryContext* factory) {
  CLaserSightRenderer* lamp = new (std::nothrow) CLaserSightRenderer();
  if (lamp) lamp->m_pFactory = factory;
  return lamp;
}

void CLaserSightRenderer::Reset() {
  m_vSmokeOrigin = Vec3{};
  m_vSmokeOffsets = Vec3{};
  m_afPhase[0] = m_afPhase[1] = 0.0f;
  SetColor(Color4{1, 1, 1, 1});
  m_fTilt = 0.0f;
  UpdateLight(Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
  BuildBuffers();
  CTextureManager* textures = m_pFactory ? KindCast<CTextureManager>(m_pFactory->m_pTextureManager) : nullptr;
  m_spSmokeTexture = textures ? textures->CreateTexture(kSmokeTexture, kSmokeTextureFlags) : nullptr;
}

void CLaserSightRenderer::BuildBuffers() {
  const u32 vertices = 4 * m_uSegments;
  if (m_VertexStream.m_uCount == vertices && m_VertexStream.m_spBuffer) return;
  m_VertexStream.Create(kVertexFormat, vertices, kPrimitiveTriangles, kVertexUsage);
  const u32 indices = 6 * m_uSegments;
  if (!m_IndexStream.Create(kDataUInt16, indices, kPrimitiveTriangles, kIndexUsage)) return;
  auto* out = static_cast<u16*>(m_IndexStream.Lock(0, indices));
  if (!out) return;
  for (u32 quad = 0; quad < m_uSegments; ++quad) {
    const u16 first = u16(4 * quad);
    const u16 pattern[6] = {first, u16(first + 1), u16(first + 2), u16(first + 2), u16(first + 1), u16(first + 3)};
    std::memcpy(out + size_t{6} * quad, pattern, sizeof(pattern));
  }
  m_IndexStream.Unlock();
}

// --- The anchor ---------------------------------------------------------------

bool CLaserSightRenderer::SetTarget(CGameCharacter* character, const char* name) {
  if (character) {
    CGamePuppet* puppet = character->GetPuppet();
    m_spTarget = puppet ? SG::FindByName(puppet->GetScene(), name) : nullptr;
  }
  return m_spTarget.Get() != nullptr;
}

Vec3 CLaserSightRenderer::GetPosition() const {
  const CSGSpatialBlock* spatial = m_spTarget ? m_spTarget->GetSpatial() : nullptr;
  return spatial ? spatial->m_World.m_Transform.Translation() : Vec3{0, 2, 0};
}

Vec3 CLaserSightRenderer::GetDirection() const {
  const CSGSpatialBlock* spatial = m_spTarget ? m_spTarget->GetSpatial() : nullptr;
  return spatial ? spatial->m_World.m_Transform.rows[2] : Vec3{0, 0, 1};
}

// --- The light ------------------------------------------------------------------

void CLaserSightRenderer::UpdateLight(const Vec3& position, const Vec3& direction, const Vec3& up) {
  CSGCamera* camera = GetCamera().Get();
  if (!camera) return;
  // Tilted about the lamp's sideways axis; a direction along the up vector
  // has none and stays as it is.
  const Vec3 axis = Normalise(Cross(up, direction));
  const Vec3 aimed = axis == Vec3{} ? direction : Rotate(direction, axis, -m_fTilt);

  camera->SetOrthographic(false);
  camera->SetAspect(1.0f);
  camera->SetFov(m_fFov);
  camera->SetNear(kNear);
  camera->SetFar(m_fFar);
  camera->m_uiCamFlags |= CSGCamera::kAllDirty;
  camera->LookAtUp(position, position + aimed, up);
  camera->Apply();

  // The inverse of the view: its rotation's columns as rows, and the eye.
  const Matrix43& view = camera->GetViewMatrix();
  const Vec3& t = view.rows[3];
  m_Lamp.rows[0] = {view.rows[0].x, view.rows[1].x, view.rows[2].x};
  m_Lamp.rows[1] = {view.rows[0].y, view.rows[1].y, view.rows[2].y};
  m_Lamp.rows[2] = {view.rows[0].z, view.rows[1].z, view.rows[2].z};
  m_Lamp.rows[3] = -Vec3{Dot(view.rows[0], t), Dot(view.rows[1], t), Dot(view.rows[2], t)};
}

void CLaserSightRenderer::SetLightTexture(CTexture* texture) { m_wpLightTexture = texture; }

void CLaserSightRenderer::SetFovTilt(float fov, float tilt) {
  const float radians = std::clamp(tilt * kLampPi / 180.0f, -kMaxTilt, kMaxTilt);
  if (std::fabs(fov - m_fFov) < kSame && std::fabs(radians - m_fTilt) < kSame && m_uSegments == kSegments &&
      m_IndexStream.m_spBuffer) {
    return;
  }
  m_uSegments = kSegments;
  m_fFov = fov;
  m_fTilt = radians;
  BuildBuffers();
}

TSmartPtr<CSGCamera> CLaserSightRenderer::GetCamera() {
  if (!m_spCamera) m_spCamera = new (std::nothrow) CSGCamera();
  return m_spCamera;
}

Color4 CLaserSightRenderer::GetLightColor() const {
  const float i = m_fIntensity;
  return {m_Color.a * i, m_Color.r * i, m_Color.g * i, m_Color.b * i};
}

Vec3 CLaserSightRenderer::GetLightForward() {
  CSGCamera* camera = GetCamera().Get();
  return camera ? camera->GetSpatial()->m_World.m_Transform.rows[2] : Vec3{0, 0, 1};
}

// --- The beam -------------------------------------------------------------------

void CLaserSightRenderer::Update(float dt) {
  const Vec3& o = m_vSmokeOrigin;
  m_vSmokeOffsets = {3.0f * std::cos(m_afPhase[0]) + 0.1f * o.x, 2.0f * std::sin(m_afPhase[0]) + 0.1f * o.z,
                     4.0f * std::cos(m_afPhase[1]) + 0.1f * o.x};
  // A step that is no number would stop the smoke for good.
  if (!std::isfinite(dt)) return;
  m_afPhase[0] = WrapPhase(m_afPhase[0] + dt * kTurn / kSmokeTurnTime);
  m_afPhase[1] = WrapPhase(m_afPhase[1] + dt * kTurn / kSmokeBackTurnTime);
}

void CLaserSightRenderer::Render(CSGCamera* camera, const CSGCullContext* params) {
  if (!camera) return;
  CPlatform* platform = CPlatform::Get();
  const bool metal = platform && platform->IsGfxApiSupported(kGraphicsMetal);
  const float length = std::min(metal ? kMetalBeamLength : kGLESBeamLength, m_fFar);
  const float spread = std::tan(m_fFov * (kLampPi / 180.0f) * 0.5f);

  const Matrix43& view = camera->GetViewMatrix();
  const Vec3& p = m_Lamp.rows[3];
  m_vSmokeOrigin = {Dot(p, view.rows[0]), Dot(p, view.rows[1]), Dot(p, view.rows[2])};

  const u32 color = Byte(m_Color.a * kBeamScale.a) << 24 | Byte(m_Color.r * kBeamScale.r) << 16 |
                    Byte(m_Color.g * kBeamScale.g) << 8 | Byte(m_Color.b * kBeamScale.b);
  auto* out = static_cast<SParticleVertex*>(m_VertexStream.Lock(0, 4 * m_uSegments));
  if (!out) return;
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (u32 k = 0; k < m_uSegments; ++k) {
    const float d = kNear + float(k) * (length - kNear) / float(m_uSegments);
    const Vec3 centre = p - m_Lamp.rows[2] * d;
    const float h = spread * d;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
    for (u32 c = 0; c < 4; ++c) {
      Vec3 corner = centre + ToWorld(view, corners[c][0], corners[c][1]);
      corner.y = std::clamp(corner.y, 0.0f, kMaxCornerHeight);
      out[4 * k + c] = {corner, m_vSmokeOffsets, color, uv[c][0], uv[c][1]};
    }
  }
  m_VertexStream.Unlock();

  SetupDrawRecord(*camera, params);
  if (CRenderDevice* device = CRenderDevice::Get()) {
    device->Submit(m_RenderCall, 0, 6 * m_uSegments, kPrimitiveFromStream, RQ_IMMEDIATE);
  }
}

void CLaserSightRenderer::SetupDrawRecord(CSGCamera& camera, const CSGCullContext* params) {
  CRenderCall& record = m_RenderCall;
  record.m_pAuxMatrix0 = &camera.GetViewMatrix();
  record.m_pAuxMatrix1 = &camera.GetSpatial()->m_World.m_Transform;
  record.m_pWorld = &kMatrix43Identity;
  record.m_uFlags |= kBeamFlags;
  record.m_eColorMode = 0;
  record.m_apTextures[0] = m_wpLightTexture.Get();
  record.m_apTextures[2] = m_spSmokeTexture.Get();
  record.m_eBlendMode = kBlendAdditive;
  record.m_pVertexStream = &m_VertexStream;
  record.m_pIndexStream = &m_IndexStream;
  record.m_wpContextObject = params ? params->m_SubmitRef : nullptr;
  // The binding multiplies the pass's tint into the record's colour and adds
  // its projector: start from white and none each frame, or the beam would
  // fade a little more with every frame of a tinted pass.
  record.m_Color = Color4{1, 1, 1, 1};
  record.m_wpProjector[0].Reset();
  record.m_wpProjector[1].Reset();
  record.SetShaderFromMaterial(kShader, params);
}

}  // namespace vost
