// The energy shell: set-up, marks, pulse, light, placement and drawing.

#include "characters/ShieldVisual.h"

#include "characters/GamePuppet.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "effects/DamageMessage.h"
#include "effects/GameEffects.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameLights.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"
#include "shaders/ASInstanceEnv.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr Color4 kWhite{1, 1, 1, 1};
/// Pulse periods in seconds: calm, and with the shield critical.
constexpr float kCalmPeriod = 3.0f;
constexpr float kCriticalPeriod = 1.0f;
constexpr float kFullTurn = 6.283f;
/// How far ahead of the body, along where it looks, the shell sits.
constexpr float kLead = 0.15f;

Color4 Scaled(const Color4& colour, float factor) {
  return {colour.a * factor, colour.r * factor, colour.g * factor, colour.b * factor};
}

}  // namespace

CShieldVisual::~CShieldVisual() {
  m_pLight.Reset();
  m_pMesh.Reset();
  m_pAttachNode.Reset();
  m_GoneFx.Reset();
  m_HitFx.Reset();
  m_Def.Reset();
}

// Fails only for an invalid definition or when its resources do not load, and then leaves the
// members untouched. Without a world or factory loading is skipped, and a missing mesh is
// accepted: the methods that use the mesh test for it.
bool CShieldVisual::Init(const CDBNodePtr& definition, CGameWorld* world) {
  if (!definition.IsValid()) return false;
  IGameServices* app = world ? world->GetServices() : nullptr;
  if (CFactoryContext* factory = app ? app->GetFactoryContext() : nullptr) {
    if (!definition.LoadResources(factory, 0)) return false;
  }
  m_pWorld = world;
  m_pMesh = LoadMesh(definition);
  m_HitFx = CDBNode::GetLinkByURL(definition, CDBURL("hitFX"), CDBNodePtr());
  m_GoneFx = CDBNode::GetLinkByURL(definition, CDBURL("goneFX"), CDBNodePtr());
  m_cColor = CDBNode::GetColor4ByURL(definition, CDBURL("color"), kWhite);
  m_cColorCritical = CDBNode::GetColor4ByURL(definition, CDBURL("colorCriticalEnergyLevel"), kWhite);
  m_cColorImpact = CDBNode::GetColor4ByURL(definition, CDBURL("colorImpact"), kWhite);
  m_fCriticalEnergyLevel =
      std::clamp(CDBNode::GetRealByURL(definition, CDBURL("criticalEnergyLevel"), 10.0f), 0.0f, 100.0f);
  m_fDefaultVisibility = std::clamp(CDBNode::GetRealByURL(definition, CDBURL("defaultVisibility"), 0.0f), 0.0f, 1.0f);
  m_fTimeVisibleAfterHit =
      std::clamp(CDBNode::GetRealByURL(definition, CDBURL("timeVisibleAfterHit"), 5.0f), 0.0f, 300.0f);
  m_Def = definition;
  return true;
}

TSmartPtr<CSGPolyShape> CShieldVisual::LoadMesh(const CDBNodePtr& definition) {
  const CSGPolyShape* source = KindCast<CSGPolyShape>(definition.GetResourceByURL(CDBURL("mesh")));
  if (!source) return TSmartPtr<CSGPolyShape>();
  // The shell gets its own copy, since placement writes to the mesh's transform and the
  // definition's shape must not move with it.
  TSmartPtr<CSGObject> copy = source->Clone();
  return TSmartPtr<CSGPolyShape>(KindCast<CSGPolyShape>(copy.Get()));
}

void CShieldVisual::SetTransform(const Matrix43& transform) {
  if (m_pMesh) m_pMesh->m_Spatial.SetLocalTransform(transform);
  // Placing the shell by hand also starts it afresh, without marks and at its resting visibility.
  m_iNumHits = 0;
  m_fVisibility = m_fDefaultVisibility;
}

void CShieldVisual::Update(float dt) {
  // Marks age once each; a finished mark takes the last live one's slot.
  for (i32 i = m_iNumHits - 1; i >= 0; --i) {
    m_aHits[i].m_fTime -= dt;
    // Running from the end makes this swap work: the mark moved into the slot was already aged
    // this frame, and the loop does not visit it again.
    if (m_aHits[i].m_fTime <= 0.0f) m_aHits[i] = m_aHits[--m_iNumHits];
  }
  if (m_fFlashTime > 0.0f) m_fFlashTime = std::max(0.0f, m_fFlashTime - dt);

  if (!(m_fEnergy > 0.0f)) {
    // With no energy the shell does not vanish at once; the blend at the end halves its visibility
    // each frame.
    m_fPulse = 0.0f;
  } else if (m_fFlashTime > 0.0f) {
    // Fully shown after a hit, fading over the flare-up's last second.
    m_fPulse = std::min(1.0f, m_fFlashTime);
  } else {
    m_fPulse = CalmPulse(dt);
  }
  // Runs before the blend, so the light follows the visibility of the previous frame.
  UpdateLight();
  m_fVisibility = 0.5f * m_fPulse + 0.5f * m_fVisibility;
}

float CShieldVisual::CalmPulse(float dt) {
  const float period = IsCritical() ? kCriticalPeriod : kCalmPeriod;
  m_fPhase += dt;
  if (m_fPhase < 0.0f) m_fPhase += period;
  // One period is taken off per frame. If the energy turns critical at phase 2.5, the phase comes
  // back into the shorter period over the next frames; the sine is the same for whole periods, so
  // nothing jumps.
  if (m_fPhase > period) m_fPhase -= period;
  // The wave runs from -0.25 to 0.75, so its square gives one strong swell of up to 0.5625 and a
  // faint one of 0.0625 per period.
  const float wave = (std::sin(m_fPhase / period * kFullTurn) + 0.5f) * 0.5f;
  return m_fDefaultVisibility * wave * wave;
}

void CShieldVisual::UpdateLight() {
  // The light sits at the mesh; without one there is nothing to light.
  if (!m_pMesh) return;
  if (m_fVisibility > 0.0f || m_iNumHits >= 2) {
    // The light is created on first need and then kept. Creation may yield nothing, in which case
    // the next call tries again.
    if (!m_pLight && m_pWorld && m_pWorld->m_spLights) {
      m_pLight = m_pWorld->m_spLights->CreateLight(CDBNodePtr(), false);
    }
    float strength = m_fVisibility;
    for (i32 i = 0; i < m_iNumHits; ++i) strength += m_aHits[i].m_fTime;
    strength = std::clamp(strength, 0.0f, 1.0f);
    if (!m_pLight) return;
    // Squaring makes weak light fall off faster: strength 0.5 gives a factor of 0.125, full
    // strength 0.5. The range goes from 1 to 2.
    m_pLight->m_Color = Scaled(GetCurrentColor(), strength * strength * 0.5f);
    m_pLight->SetPosition(m_pMesh->m_Spatial.GetWorldSphere().m_vCentre);
    m_pLight->SetRange(strength + 1.0f);
  } else if (m_pLight) {
    // The light is blacked out instead of released, so that it can be used again at the next hit.
    m_pLight->m_Color = Color4{};
    m_pLight->SetRange(0.0f);
  }
}

void CShieldVisual::OnHit(const WMsg_Damage& message, float shieldLeft) {
  const Vec3& position = message.GetPosition();
  const Vec3& direction = message.GetDirection();
  CGameEffects* effects = m_pWorld ? m_pWorld->m_spEffects.Get() : nullptr;
  // Tested before the damage type, so the shell's end is shown even for damage that leaves no
  // mark.
  if (!(shieldLeft > 0.0f) && effects && m_GoneFx.IsValid()) {
    effects->PlayFX(m_GoneFx, position, -direction, nullptr, nullptr, nullptr);
  }
  // Compared unsigned: only types 0 to 4 mark the shell.
  if (static_cast<u32>(message.GetDamageType()) >= kFirstUnmarkedType || !m_pMesh) return;

  if (effects && m_HitFx.IsValid()) {
    effects->PlayFX(m_HitFx, position - direction * 0.5f, -direction, nullptr, nullptr, nullptr);
  }
  m_fFlashTime = m_fTimeVisibleAfterHit;
  // Strength is also the mark's life in seconds: an amount of 0.05 is raised to 0.2, and 0.5 or
  // more gives a full second.
  const float strength = std::clamp(2.0f * message.GetAmount(), 0.2f, 1.0f);

  // The mark's direction in the mesh's own frame.
  const Matrix43& world = m_pMesh->m_Spatial.m_World.m_Transform;
  // Taken from a point one damage direction back from the impact, so that the mark faces the side
  // the hit came from. The dot products with the world rows below turn it into the mesh's frame.
  const Vec3 d = (position - direction) - world.Translation();
  SShieldHit& hit = m_aHits[NewHitSlot()];
  hit.m_vDir = Normalise(Vec3{Dot(d, world.rows[0]), Dot(d, world.rows[1]), Dot(d, world.rows[2])});
  hit.m_fTime = strength;
  // The count grows only after a free slot was filled; in a full array the new mark has replaced
  // the one with the least time left.
  if (m_iNumHits < kMaxHits) ++m_iNumHits;
}

i32 CShieldVisual::NewHitSlot() const {
  if (m_iNumHits < kMaxHits) return m_iNumHits;
  i32 weakest = 0;
  for (i32 i = 1; i < kMaxHits; ++i) {
    if (m_aHits[i].m_fTime < m_aHits[weakest].m_fTime) weakest = i;
  }
  return weakest;
}

void CShieldVisual::UpdatePlacement(CGamePuppet* puppet) {
  // A shell with energy is placed even while invisible, so it is already in position when a hit
  // makes it show.
  if (!(m_fVisibility > 0.0f) && !(m_fEnergy > 0.0f)) return;
  if (!m_pMesh) return;
  CSGAnimation* scene = puppet ? puppet->GetScene() : nullptr;
  const CSGSpatialBlock* body = scene ? scene->GetSpatial() : nullptr;
  if (body) {
    // The attachment is looked up once and kept. A missing name, or a node without a spatial
    // block, falls back to the scene itself.
    if (!m_pAttachNode) {
      const String name = CDBNode::GetStringByURL(m_Def, CDBURL("mesh_attach"), String());
      CSGObject* named = SG::FindByName(scene, name.GetCStr());
      m_pAttachNode = named && named->GetSpatial() ? named : static_cast<CSGObject*>(scene);
    }
    Vec3 look;
    if (puppet->m_fAimingTarget > 0.0f) {
      look = *puppet->GetAimTarget();
    } else if (const CSGSpatialBlock* bone =
                   puppet->GetLookAtBone() ? puppet->GetLookAtBone()->GetSpatial() : nullptr) {
      look = bone->m_World.m_Transform.rows[2];
    }
    const Vec3& p = body->GetWorldPosition();
    const CSGSpatialBlock* attach = m_pAttachNode ? m_pAttachNode->GetSpatial() : nullptr;
    // Without an attachment the shell sits 1 above the body's origin.
    const float height = attach ? attach->GetWorldPosition().y : p.y + 1.0f;

    // The shell's first row points against the look, flattened to the ground so that it stands
    // upright. Looking along {0, 0, 1} gives rows {0, 0, -1}, up and {1, 0, 0}. A nearly vertical
    // look has no ground direction, hence the fixed axis.
    Vec3 front{-look.x, 0.0f, -look.z};
    front = front.LengthSquared() > 0.0001f ? Normalise(front) : Vec3{1.0f, 0.0f, 0.0f};
    const Vec3 up{0.0f, 1.0f, 0.0f};
    Matrix43 placed = kMatrix43Identity;
    placed.rows[0] = front;
    placed.rows[1] = up;
    placed.rows[2] = Cross(front, up);
    placed.rows[3] = Vec3{p.x + kLead * look.x, height + kLead * look.y, p.z + kLead * look.z};
    m_pMesh->m_Spatial.SetLocalTransform(placed);
  }
  // Runs without a body as well, so a transform given through SetTransform is carried through too.
  m_pMesh->UpdateTransformRoot(nullptr, 0);
}

void CShieldVisual::Render(CSGCamera* camera, CSGCullContext* context) {
  if (!(m_fVisibility > 0.0f) || !m_pMesh || !context) return;
  // Passes that do not include the shield layer draw nothing and leave the shader block alone.
  if ((context->m_uiLayerMask & kShieldPassLayer) == 0) return;
  CASInstanceEnv* block = KindCast<CASInstanceEnv>(context->m_SubmitRef);
  if (!block) return;
  block->m_ShieldColour = GetCurrentColor();
  block->m_ImpactColour = m_cColorImpact;
  // The block receives a pointer into m_aHits, not a copy, so the marks must stay in place while
  // it is in use. The block has to be filled before Cull submits the mesh.
  block->m_pHitDirections = &m_aHits[0].m_vDir.x;
  block->m_uHitCount = static_cast<u32>(m_iNumHits);
  block->m_fVisibility = m_fVisibility;
  m_pMesh->Cull(camera, context);
}

}  // namespace vost
