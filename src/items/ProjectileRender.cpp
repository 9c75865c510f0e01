// How a projectile draws in the world's passes: a grenade its own mesh, any
// other kind a tracer streak from its position back to the tail kept in its
// shader block, coloured by how far it flew, glowing into the light map and
// fading out once it stopped.

#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"
#include "shaders/ASProjectileProperties.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// The linger the light-map pass sets on the definition.
constexpr float kLightMapLinger = 0.5f;
/// The light-map streak's thickness per unit of glow.
constexpr float kGlowThickness = 5.0f;
/// A stopped projectile's glow: its remaining linger, doubled, times this.
constexpr float kStoppedGlow = 1.5f;
/// A definition's linger below this does not fade the tracer.
constexpr float kMinFadeLinger = 0.1f;

/// The shadow pass's shader override, cleared for one draw.
class COverrideCleared {
 public:
  explicit COverrideCleared(bool clear) : m_pDevice(clear ? CRenderDevice::Get() : nullptr) {
    if (!m_pDevice) return;
    m_pSaved = m_pDevice->GetShaderOverride();
    m_pDevice->SetShaderOverride(nullptr);
  }
  ~COverrideCleared() {
    if (m_pDevice) m_pDevice->SetShaderOverride(m_pSaved);
  }
  COverrideCleared(const COverrideCleared&) = delete;
  COverrideCleared& operator=(const COverrideCleared&) = delete;

 private:
  CRenderDevice* m_pDevice;
  CShader* m_pSaved = nullptr;
};

}  // namespace

void CGameProjectile::Render(CSGCamera* camera, CSGCullContext* context) {
  if (IsFinished() || !context || !m_spMesh || !m_spShaderProperties) return;
  const u32 pass = context->m_uiLayerMask;
  if (pass != 0 && m_uRenderMask != 0 && (pass & m_uRenderMask) == 0) return;
  CASProjectile_Properties& block = *m_spShaderProperties;
  block.m_fScale = m_fThickness;
  const float far = std::clamp((m_fTravelled - m_fEffRange) * m_fInvRange, 0.0f, 1.0f);
  block.m_Colour =
      Color4{m_Colour.a + (m_FarColour.a - m_Colour.a) * far, m_Colour.r + (m_FarColour.r - m_Colour.r) * far,
             m_Colour.g + (m_FarColour.g - m_Colour.g) * far, m_Colour.b + (m_FarColour.b - m_Colour.b) * far};
  CDBGameWeaponDef* def = GetWeaponDef();
  if (pass & kPassLightMap) {
    if (m_fGlow < 0.0001f) return;
    // Every later projectile of the definition lingers this long too.
    if (def) def->m_fProjectileLinger = kLightMapLinger;
    const float g = m_bStopped ? (m_fLinger + m_fLinger) * kStoppedGlow : 1.0f;
    block.m_fScale = g * m_fGlow * kGlowThickness;
    block.m_Colour.a *= g * m_fGlow;
  } else if (m_bStopped && def && def->m_fProjectileLinger >= kMinFadeLinger) {
    block.m_Colour.a *= m_fLinger / def->m_fProjectileLinger;
  }

  if (m_bGrenade) {
    m_spMesh->Cull(camera, context);
    return;
  }
  // The bound covers the whole streak, so that culling keeps it.
  if (CSGSpatialBlock* spatial = m_spMesh->GetSpatial()) {
    const Vec3 half = (block.m_vPrevPosition - m_vPosition) * 0.5f;
    const float radius = half.Length();
    spatial->m_Local.m_Sphere = CBoundSphere(half, radius < 0.0001f ? 0.0f : radius);
  }
  CRefObject* previous = context->m_SubmitRef;
  context->m_SubmitRef = &block;
  {
    const COverrideCleared cleared((pass & kPassShadow) != 0);
    m_spMesh->Cull(camera, context);
  }
  context->m_SubmitRef = previous;
}

}  // namespace vost
