#pragma once

// CComboState: the local player's combo meter, its five special slots and
// its kill streak.
//
// Kills by the player fill the meter; each whole level it passes unlocks the
// next slot (slot 0 at level 1 ... slot 4 at level 5) and starts five
// seconds of grace. Outside the grace the meter drains three hundredths of a
// level a second and loses the player's hits as a share of the maximum
// health; falling below a level locks that level's slot again. Beside it a
// kill streak runs: each kill keeps a streak timer (at most 7 seconds)
// alive and adds to the streak's score, which is paid to the stage score
// when the timer runs out; the fifth, tenth and fifteenth kill are
// announced with a sample and a banner.
//
// A slot (CComboSlot) holds a special (items/DBComboPowerDef.h) loaded
// from the outfit's "combo_specials" node; an unlocked, idle slot can be
// fired (UseSpecial), which plays the special's effect, acts by its name and
// starts its active time and then its cooldown.
//
// The game world makes one at its construction (Create, with itself as
// owner, held weakly here), updates it every frame and feeds it kills
// (OnKill) and the player's damage (OnPlayerDamaged); the HUD reads it.
// Counted. Allocates nothing after construction. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "items/DBComboPowerDef.h"

namespace vost {

class CGameCharacter;
class CGameWorld;
class IGameServices;

/// One of the five special slots. An index outside 0 to 4 gives the shared
/// inert slot: locked, unassigned, without special.
class CComboSlot {
 public:
  virtual ~CComboSlot() = default;

  /// The special's icon tile (the box "icon"); null without a special.
  virtual IObject* GetIcon() const;
  /// Cooldown left over the full cooldown; 0 without a special or when that
  /// is below 0.0001.
  virtual float GetCooldownFraction() const;
  /// Active time left over the full active time; 0 likewise.
  virtual float GetDurationFraction() const;
  /// Assigned, unlocked and not cooling down.
  virtual bool CanActivate() const { return IsAssigned() && IsAvailable() && !IsCoolingDown(); }
  virtual bool IsActive() const { return m_fActiveLeft > 0.0f; }
  virtual bool IsCoolingDown() const { return m_fCooldownLeft > 0.0f; }
  /// Locked or unassigned.
  virtual bool IsUnavailable() const { return m_bLocked || !m_bAssigned; }
  virtual bool IsAvailable() const { return !IsUnavailable(); }
  virtual bool IsAssigned() const { return m_bAssigned; }
  virtual bool IsUnassigned() const { return !m_bAssigned; }
  /// 1 when unlocked, falling to 0 within a second.
  virtual float GetFlash() const { return m_fFlash; }
  /// The special's "name" and "desc"; empty without a special.
  virtual const String& GetName() const;
  virtual const String& GetDesc() const;

  /// Back to the empty slot: no special, no timers, locked, unassigned, no
  /// reductions, no flash.
  void Empty();

  TWeakPtr<CDBComboSpecialDef> m_Special;
  float m_fCooldownLeft = 0.0f;
  float m_fActiveLeft = 0.0f;
  bool m_bLocked = true;
  bool m_bAssigned = false;
  float m_fCooldownReduction = 0.0f;
  float m_fDurationIncrease = 0.0f;
  float m_fFlash = 0.0f;
};

class CComboState : public CRefObject {
 public:
  static constexpr i32 kMaxLevel = 5;
  static constexpr i32 kSlotCount = 5;
  /// Seconds: the longest streak timer, a new streak's timer, the grace
  /// after a level is passed.
  static constexpr float kStreakCap = 7.0f;
  static constexpr float kStreakStart = 3.5f;
  static constexpr float kGraceTime = 5.0f;
  /// Levels a second the meter drains outside the grace.
  static constexpr float kDrainRate = 0.03f;
  /// The damage flash's fall a second.
  static constexpr float kFlashFall = 4.0f;

  /// A new state of `owner`, reset, slot 0 selected, the three streak
  /// samples looked up; null for a null owner or without memory.
  static TSmartPtr<CComboState> Create(CGameWorld* owner);

  /// Grace or drain, the damage flash, the slots' active times, cooldowns
  /// and flashes, then the streak timer (paying the streak when it ends).
  virtual void Update(float dt);
  /// ResetMeter, then every slot emptied.
  virtual void ResetAll();
  /// The player's death resets the meter; a kill by the player (or one
  /// without a victim) fills the meter and the streak.
  virtual void OnKill(CGameCharacter* victim, CGameCharacter* killer);
  /// The local player's hit (outside the grace) drains its share of the
  /// maximum health from the meter and ends the speed boost.
  virtual void OnPlayerDamaged(CGameCharacter* character, float damage);
  /// Pays a running streak out now; its timer runs on.
  virtual void FlushStreak();
  /// Fires the selected slot's special; whether it fired.
  virtual bool UseSpecial();
  /// Selects an assigned, unlocked slot; false otherwise.
  virtual bool SelectSpecial(i32 index);
  /// ResetAll, then slots 0 to 4 from `node` (the outfit's
  /// "combo_specials"; null leaves them empty).
  virtual void LoadSpecials(const CDBNodePtr& node);
  virtual i32 GetMaxLevel() const { return kMaxLevel; }
  virtual i32 GetLevel() const { return m_iLevel; }
  /// Level + fraction.
  virtual float GetMeterTotal() const { return static_cast<float>(m_iLevel) + m_fFraction; }
  /// Level / 5 + fraction.
  virtual float GetMeterFraction() const { return static_cast<float>(m_iLevel) / kMaxLevel + m_fFraction; }
  virtual i32 GetStreakKills() const { return m_iStreakKills; }
  /// The streak's score times the stage's score multiplier.
  virtual float GetStreakScore() const;
  virtual float GetStreakTimeFraction() const { return m_fStreakTimer / kStreakCap; }
  virtual float GetDamageFlash() const { return m_fDamageFlash; }
  /// Slot `index`, or the inert slot outside 0 to 4.
  virtual CComboSlot* GetSlot(i32 index);
  virtual i32 GetSlotCount() const { return kSlotCount; }
  virtual CComboSlot* GetSelectedSlot() { return GetSlot(m_iSelected); }
  /// Slots whose special still exists.
  virtual i32 CountAssignedSlots() const;
  virtual bool IsSwitchOn() const { return false; }

  /// Changes the meter by `amount` levels, unlocking and locking slots as
  /// whole levels are passed; the fraction ends within 0 to 1.
  void AddToMeter(float amount);
  /// Level, fraction, streak and grace to 0 and every slot locked; the
  /// flash, the selection and the slots' timers stay.
  void ResetMeter();
  /// Empties slot `index` and loads the special `node`'s "slot<index>"
  /// names, still locked.
  void LoadSlot(const CDBNodePtr& node, i32 index);

  float GetFraction() const { return m_fFraction; }
  float GetStreakTimer() const { return m_fStreakTimer; }
  float GetGraceTimer() const { return m_fGraceTimer; }
  i32 GetSelectedIndex() const { return m_iSelected; }

  i32 m_iLevel = 0;
  float m_fFraction = 0.0f;
  i32 m_aiThresholds[kMaxLevel] = {2, 3, 4, 5, 6};
  float m_fDamageFlash = 0.0f;
  float m_fStreakTimer = 0.0f;
  i32 m_iStreakKills = 0;
  float m_fStreakScore = 0.0f;
  CDBNodePtr m_aStreakSamples[3];
  float m_fGraceTimer = 0.0f;
  i32 m_iSelected = 0;
  CComboSlot m_aSlots[kSlotCount];
  TWeakPtr<CGameWorld> m_Owner;

 protected:
  explicit CComboState(CGameWorld* owner);

 private:
  /// The application's services as the owner holds them; null without.
  IGameServices* GetServices() const;
  /// The owner's stage score takes the streak; kills and score to 0.
  void PayStreak();
  /// Whether firing `special` (the slot's) acts: a full heal needs missing
  /// health.
  void Act(const CDBComboSpecialDef& special, CGameCharacter& player, float duration);
};

}  // namespace vost
