#pragma once

// WMsg_Damage ('wDMG', "WMsg_Damage"): one hit as its victim receives it.
// Every kind of hit (projectiles, melee strikes, blasts, effects, the
// console's smite) fills one on the stack and hands it to
// CGameProjectiles::SendDamage, which stamps the attacker, sender and target
// ids and dispatches it; the world delivers it at once to the target's
// OnMessage. Characters, game objects and items tell it by its kind.
//
// The tag is a most-significant-first word like every world message's
// (FourCC.h): 0x77444D47, stored as the bytes 47 4D 44 77. The class record
// has no kind name. The message is delivered here only and never sent to
// other peers, and a peer never delivers one it received (its flags lack
// CWorldMsg::kSend). Its stream is its members from the last declared to the
// first, 66 bytes: splash, affliction time, affliction, shield pierce,
// position, direction, attacker, ambush, hit grade, context, damage type,
// amount, then the base's target and sender. Reals are 16.16 words (cut
// toward zero), booleans one byte.
//
// A plain message object owned by its sender for one SendDamage call.
// Main thread only.

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "world/WorldMsg.h"

namespace vost {

class CDBManager;

class WMsg_Damage : public CWorldMsg {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Damage types with a meaning of their own.
  enum EDamageType : i32 {
    kTypeHit = 0,
    /// Heals a character other than the local player.
    kTypeHeal = 10,
    /// The console's smite: no floating number on the local player.
    kTypeSmite = 11
  };
  enum EHitGrade : i32 { kGradeNormal = 1, kGradeCritical = 2 };

  /// Every member at its default: type and context 0, hit grade 1, no
  /// ambush, zero vectors, no pierce, no affliction, no splash.
  WMsg_Damage() = default;

  /// Delivered at once, here only.
  u32 GetFlags() const override { return kDeliver; }

  /// Enters the class record in `database`'s "worldmsg" registry; nothing
  /// for null.
  static void Register(CDBManager* database);

  float GetAmount() const { return m_fAmount.m_Value; }
  void SetAmount(float amount) { m_fAmount.m_Value = amount; }
  i32 GetDamageType() const { return m_iDamageType.m_Value; }
  void SetDamageType(i32 type) { m_iDamageType.m_Value = type; }
  i32 GetContext() const { return m_iContext.m_Value; }
  void SetContext(i32 context) { m_iContext.m_Value = context; }
  i32 GetHitGrade() const { return m_iHitGrade.m_Value; }
  void SetHitGrade(i32 grade) { m_iHitGrade.m_Value = grade; }
  bool IsAmbush() const { return m_bAmbush.m_Value; }
  void SetAmbush(bool ambush) { m_bAmbush.m_Value = ambush; }
  /// World id of the character the hit is credited to; 0 for none.
  u32 GetAttacker() const { return static_cast<u32>(m_iAttacker.m_Value); }
  void SetAttacker(u32 id) { m_iAttacker.m_Value = static_cast<i32>(id); }
  /// The unit direction the hit travels in.
  const Vec3& GetDirection() const { return m_vDirection.m_Value; }
  void SetDirection(const Vec3& direction) { m_vDirection.m_Value = direction; }
  /// The world point of the hit.
  const Vec3& GetPosition() const { return m_vPosition.m_Value; }
  void SetPosition(const Vec3& position) { m_vPosition.m_Value = position; }
  /// 0 to 1: the share of the amount that passes a shield.
  float GetShieldPierce() const { return m_fShieldPierce.m_Value; }
  void SetShieldPierce(float pierce) { m_fShieldPierce.m_Value = pierce; }
  i32 GetAffliction() const { return m_iAffliction.m_Value; }
  void SetAffliction(i32 affliction) { m_iAffliction.m_Value = affliction; }
  /// Seconds; no affliction when not above 0.
  float GetAfflictionTime() const { return m_fAfflictionTime.m_Value; }
  void SetAfflictionTime(float seconds) { m_fAfflictionTime.m_Value = seconds; }
  /// The hit comes from an area blast.
  bool IsSplash() const { return m_bSplash.m_Value; }
  void SetSplash(bool splash) { m_bSplash.m_Value = splash; }

 private:
  TAutoMember<float> m_fAmount{*this};
  TAutoMember<i32> m_iDamageType{*this};
  TAutoMember<i32> m_iContext{*this};
  TAutoMember<i32> m_iHitGrade{*this, kGradeNormal};
  TAutoMember<bool> m_bAmbush{*this};
  TAutoMember<i32> m_iAttacker{*this};
  TAutoMember<Vec3> m_vDirection{*this};
  TAutoMember<Vec3> m_vPosition{*this};
  TAutoMember<float> m_fShieldPierce{*this};
  TAutoMember<i32> m_iAffliction{*this};
  TAutoMember<float> m_fAfflictionTime{*this};
  TAutoMember<bool> m_bSplash{*this};
};

}  // namespace vost
