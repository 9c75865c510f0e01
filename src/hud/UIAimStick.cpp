/*
 * Turns a virtual stick's deflection into a cancelled aim or a fire request, and traces where the
 * shot would land. A lifted touch goes through OnTouch to LetGo, which tests the deflection
 * against the same threshold as DrawHint, so the hint matches what a release would do. The
 * controller's fire key sets the same request directly, and OnFired clears it. CastAim works apart
 * from this and rebuilds the stored aim segment on each call.
 */
#include "hud/UIAimStick.h"

#include "characters/GameCharacter.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "files/LocString.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UISetup.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "scenegraph/SGSpatialBlock.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// A barrel's ground part shorter than this (squared) gives no way along
/// the ground.
constexpr float kFlat = 0.0001f;
/// The collision nodes a projectile meets.
constexpr u32 kShotNodes = 2;

}  // namespace

UIAimStick::UIAimStick() { m_Stick.SetGamepadStick(kPadStick); }

bool UIAimStick::DrawHint(const Vec2& position, SUIDrawContext& context) {
  if (!(m_Stick.m_fDeflection < m_fFireThreshold)) return false;
  // Still true without a drawer: the answer tells whether a release would cancel, not whether text
  // was drawn.
  if (!context.m_pDraw || !context.m_pSetup) return true;
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = kAlignCentre;
  draw.SetFont(kHintFont);
  draw.m_uColor0 = PackColor(context.m_pSetup->RGB_SATURATED, context.m_fAlpha);
  CLocString text(kCancelShot);
  draw.GetTextBuilder().Start(text.c_str()).Write(position.x, position.y, 0);
  return true;
}

void UIAimStick::OnFired(SUIUpdateContext& context) {
  (void)context;
  m_uFireRequest = 0;
}

void UIAimStick::OnFiring(SUIUpdateContext& context, float holdTime, float dt) {
  (void)context;
  (void)holdTime;
  (void)dt;
}

void UIAimStick::OnTouch(CGameCharacter& character, const CTrackedTouch& touch) {
  if (!touch.m_bDown) LetGo(character);
}

void UIAimStick::LetGo(CGameCharacter& character) {
  // Judged before the stick goes idle below. With the default threshold a deflection of 0.3
  // cancels and 0.5 fires; a firing release leaves the character aiming for the requested shot.
  if (m_Stick.m_fDeflection < m_fFireThreshold) {
    character.GetMotion().StopAiming();
  } else {
    m_uFireRequest = 1;
  }
  m_Stick.SetActive(false);
  m_Touch.Release();
}

bool UIAimStick::OnPadFire(const Event_Key& event, SUIInputContext& context) {
  if (!IsActionBound(context, kActionFire, event)) return false;
  m_uFireRequest = 1;
  return true;
}

void UIAimStick::Reset() {
  m_Stick.SetActive(false);
  m_Stick.m_bMovedOrSmoothing = 0;
  m_Touch.Release();
  ClearAim();
  // Fetched before the weak pointer is cleared; a character that is gone or dead is not told to
  // stop aiming.
  CGameCharacter* character = m_Character.Get();
  if (character && !character->IsDead()) character->GetMotion().StopAiming();
  m_Character.Reset();
}

void UIAimStick::CastAim(CGameCharacter& character) {
  // Cleared first, so an early return leaves no stale segment.
  ClearAim();
  const CGameWeapon* weapon = character.GetGear().GetCurrentWeapon();
  const CDBGameWeaponDef* def = weapon ? weapon->GetWeaponDef() : nullptr;
  CGameWorld* world = character.GetGameWorld();
  CGameCollisionWorld* collision = world ? world->GetCollisionWorld() : nullptr;
  if (!def || !collision) return;
  // Level with the character, a muzzle already through a wall still meets
  // it.
  const Vec3 muzzle = character.GetMotion().GetMuzzlePos();
  Vec3 from = muzzle;
  if (const CSGSpatialBlock* spatial = weapon->GetSpatial()) {
    const Vec3& forward = spatial->m_World.m_Transform[2];
    const Vec3 ground{forward.x, 0.0f, forward.z};
    const float lengthSq = Dot(ground, ground);
    if (lengthSq > kFlat) {
      const Vec3 barrel = ground * (1.0f / std::sqrt(lengthSq));
      // Removes the muzzle's offset along the barrel but keeps its height and sideways offset: a
      // muzzle 0.8 ahead starts the cast 0.8 further back. The barrel's sign does not matter, as
      // it enters twice.
      from = muzzle - barrel * Dot(muzzle - character.GetPosition(), barrel);
    }
  }
  SAimSegment& aim = m_Aim;
  aim.m_vFrom = from;
  // Half deflection with a range of 10 reaches 5 units from the moved start, not from the muzzle.
  aim.m_vTo = from + m_Stick.m_vDirection * (m_Stick.m_fDeflection * def->m_fEffRange);
  aim.m_vHit = aim.m_vTo;
  aim.m_bCast = 1;
  SDirectionalCast cast;
  cast.m_vFrom = aim.m_vFrom;
  cast.m_vTo = aim.m_vTo;
  cast.m_bGroupA = cast.m_bGroupB = cast.m_bTestNodes = cast.m_bAheadOnly = 1;
  cast.m_uNodeMask = kShotNodes;
  SAttachmentGuard guard;
  CGameCharacter::PushAttachmentFlag(guard, &character);
  const bool hit = collision->DirectionalCast(cast);
  // Popped before the miss returns, so the push is undone on both paths.
  CGameCharacter::PopAttachmentFlag(guard);
  if (!hit) return;
  aim.m_bHit = 1;
  aim.m_vHit = aim.m_vFrom + (aim.m_vTo - aim.m_vFrom) * cast.m_fFraction;
  aim.m_Object = collision->GetHitObject();
}

}  // namespace vost
