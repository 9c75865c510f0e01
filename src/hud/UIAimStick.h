#pragma once

// UIAimStick: the in-game controls' aim-and-fire stick for weapons that
// fire one shot a release: a virtual stick (driven by the controller's
// right stick), the character it aims with (weakly), how long it has been
// held ready to fire, the aim prompt's visibility, the fire request the
// overlay's update turns into an attack, the deflection at or above which
// a release fires (0.4), and the touch that drives it.
//
// Its virtual operations are the ones the automatic stick
// (hud/UIAutoAimStick.h) overrides: the cancel hint, the reactions to a
// shot and to readiness, the release rule and the controller's fire key.
// The overlay (hud/UIControls.h) runs the rest, and while the stick is
// active its draw casts the aim through the world (CastAim): the segment
// and what it met stay on the stick until the next cast.
//
// Owned by value by the overlay. Main thread only.

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "frontend/VirtualStick.h"
#include "hud/UIStickTouch.h"
#include "platform/PlatformEvents.h"

namespace vost {

class CGameCharacter;
class CTrackedTouch;
class CWorldObject;
struct SUIDrawContext;
struct SUIInputContext;
struct SUIUpdateContext;

class UIAimStick {
 public:
  static constexpr float kFireThreshold = 0.4f;
  /// The controller's right stick.
  static constexpr i32 kPadStick = 1;
  /// The fire action of the game's bindings.
  static constexpr u32 kActionFire = 2;
  static constexpr const char* kCancelShot = "ui_cancel_shot";
  /// The hint's font.
  static constexpr i32 kHintFont = 2;

  UIAimStick();
  virtual ~UIAimStick() = default;
  UIAimStick(const UIAimStick&) = delete;
  UIAimStick& operator=(const UIAimStick&) = delete;

  /// Below the threshold a release cancels the shot: "ui_cancel_shot" is
  /// drawn centred at `position` (font 2, "RGB_SATURATED" at the context's
  /// opacity) and the answer is true; else nothing and false.
  virtual bool DrawHint(const Vec2& position, SUIDrawContext& context);
  /// An attack started: the request is spent.
  virtual void OnFired(SUIUpdateContext& context);
  /// The stick is held with a weapon ready to fire for `holdTime` seconds;
  /// nothing here.
  virtual void OnFiring(SUIUpdateContext& context, float holdTime, float dt);
  /// The release rule, once `touch` has lifted (LetGo).
  void OnTouch(CGameCharacter& character, const CTrackedTouch& touch);
  /// The stick let go, by its touch or by the keyboard's fire key: below
  /// the threshold the shot is cancelled and `character` stops aiming, else
  /// one shot is requested; either way the stick goes idle. Inside the dead
  /// zone a walking player's stick aims along the walk at full deflection,
  /// so a short touch fires where the player walks.
  virtual void LetGo(CGameCharacter& character);
  /// A key of the fire action requests a shot (true); any other key false.
  virtual bool OnPadFire(const Event_Key& event, SUIInputContext& context);

  /// Inactive, no direction, its touch let go, the last aim forgotten, and
  /// the character it aimed with, while it lives, stops aiming and is
  /// forgotten.
  void Reset();

  /// Where the aim met the world at the last cast.
  struct SAimSegment {
    Vec3 m_vFrom;
    Vec3 m_vTo;
    /// The first point of the segment that meets something; m_vTo when
    /// nothing does.
    Vec3 m_vHit;
    /// Whether a segment was cast, and whether it met anything.
    u8 m_bCast = 0;
    u8 m_bHit = 0;
    /// What it met: empty for the level's own walls and floors (and once
    /// the object is gone).
    TWeakPtr<CWorldObject> m_Object;
  };
  /// The shot `character` would fire along the stick: from its muzzle,
  /// moved along the ground's part of its weapon's barrel until level with
  /// the character, along the stick's direction for its deflection times
  /// the weapon's "eff_range", cast through the world's collision like a
  /// projectile with the character's own attached objects standing aside.
  /// Without a current weapon or a collision world nothing is cast.
  void CastAim(CGameCharacter& character);
  /// No segment.
  void ClearAim() { m_Aim = SAimSegment{}; }

  CVirtualStick m_Stick;
  TWeakPtr<CGameCharacter> m_Character;
  /// Seconds held ready to fire.
  float m_fHoldTime = 0.0f;
  /// 1 until the stick has been used for a second.
  float m_fPromptAlpha = 1.0f;
  u8 m_uFireRequest = 0;
  float m_fFireThreshold = kFireThreshold;
  UIStickTouch m_Touch;
  SAimSegment m_Aim;
};

}  // namespace vost
