/*
 * Runs the combo meter and the kill streak, and fires the special powers that the meter unlocks.
 * Kills, hits and drain all go through AddToMeter, which moves the level and locks or unlocks the
 * slots it crosses. LoadSpecials has to fill the slots first, since a level passed unlocks nothing
 * in an empty one; SelectSpecial and UseSpecial then act on unlocked slots, and Update runs down
 * the timers UseSpecial started. The streak keeps a timer and score of its own, handed to the
 * stage statistics by PayStreak when the timer ends or on a flush.
 */
#include "items/ComboState.h"

#include "app/DBLookup.h"
#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "draw2d/PlateTile.h"
#include "effects/GameEffects.h"
#include "floors/StageStats.h"
#include "gameworld/GameWorld.h"
#include "notices/UINotifications.h"
#include "progress/AchievementManager.h"
#include "services/GameServices.h"
#include "services/RunObserver.h"
#include "sound/SoundManager.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace vost {

namespace {

// Paired by index with kAnnouncedKills: the first sample goes with the fifth kill, the second with
// the tenth, the third with the fifteenth.
constexpr const char* kStreakSamplePaths[3] = {"/samples.KillstreakA", "/samples.KillstreakB", "/samples.KillstreakC"};
/// Streak kills announced, with banners kKillStreak + 0, 1, 2.
constexpr i32 kAnnouncedKills[3] = {5, 10, 15};
/// What a kill without a victim counts.
constexpr float kDefaultKillValue = 1.0f;
constexpr float kDefaultKillScore = 100.0f;
/// Shares of a kill's score: the streak timer's extension (over the kind-0
/// score value) and the streak's score.
constexpr float kStreakTimeShare = 0.7f;
constexpr float kStreakScoreShare = 0.15f;
/// Below this a full cooldown or active time counts as none.
constexpr float kTimeEpsilon = 0.0001f;

/// The shared inert slot; nothing writes it.
CComboSlot& InertSlot() {
  // Built at the first call and shared from then on, so GetSlot can return a usable pointer for a
  // bad index and its callers need no null test.
  static CComboSlot inert;
  return inert;
}

// The NaN test comes first because std::clamp compares with less-than, which is false for NaN, and
// would hand the NaN back. Here it becomes 0, so a bad amount cannot stay in the meter.
float ClampFraction(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

void PlayUISound(IGameServices* app, const char* name) {
  if (CUISoundBank* bank = app ? app->GetUISoundEvents() : nullptr) bank->Play(name, 1.0f);
}

bool NameIs(const CDBComboSpecialDef& special, const char* name) { return special.m_sName == name; }

}  // namespace

// --- CComboSlot ----------------------------------------------------------------------------

IObject* CComboSlot::GetIcon() const {
  CDBComboSpecialDef* special = m_Special.Get();
  return special ? CDBNodePtr(special).GetBoxObject("icon", nullptr) : nullptr;
}

// The full time uses the same formula as UseSpecial, so the fraction starts at 1 on firing. With a
// cooldown of 20 and a reduction of 0.25 the whole is 15, and 7.5 seconds left read as 0.5. The
// epsilon test keeps a zero whole out of the division.
float CComboSlot::GetCooldownFraction() const {
  const CDBComboSpecialDef* special = m_Special.Get();
  const float whole = special ? special->m_fCooldown * (1.0f - m_fCooldownReduction) : 0.0f;
  return whole < kTimeEpsilon ? 0.0f : m_fCooldownLeft / whole;
}

float CComboSlot::GetDurationFraction() const {
  const CDBComboSpecialDef* special = m_Special.Get();
  const float whole = special ? special->m_fDuration * (m_fDurationIncrease + 1.0f) : 0.0f;
  return whole < kTimeEpsilon ? 0.0f : m_fActiveLeft / whole;
}

const String& CComboSlot::GetName() const {
  const CDBComboSpecialDef* special = m_Special.Get();
  return special ? special->m_sName : String::GetEmpty();
}

const String& CComboSlot::GetDesc() const {
  const CDBComboSpecialDef* special = m_Special.Get();
  return special ? special->m_sDesc : String::GetEmpty();
}

// Leaves the slot locked as well as unassigned, so a special loaded afterwards still has to be
// earned through the meter.
void CComboSlot::Empty() {
  m_Special.Reset();
  m_fCooldownLeft = m_fActiveLeft = 0.0f;
  m_bLocked = true;
  m_bAssigned = false;
  m_fCooldownReduction = m_fDurationIncrease = 0.0f;
  m_fFlash = 0.0f;
}

// --- Construction ---------------------------------------------------------------------------

TSmartPtr<CComboState> CComboState::Create(CGameWorld* owner) {
  if (!owner) return TSmartPtr<CComboState>();
  return TSmartPtr<CComboState>(new (std::nothrow) CComboState(owner));
}

CComboState::CComboState(CGameWorld* owner) : m_Owner(owner) {
  // A virtual call inside a constructor runs this class's own ResetAll, even if a derived class
  // overrides it.
  ResetAll();
  // The owning world holds its services before it makes its parts.
  CDBManager* database = owner ? owner->GetDatabase() : nullptr;
  for (u32 i = 0; i < 3; ++i) m_aStreakSamples[i] = GetDBNodeIn(database, kStreakSamplePaths[i]);
}

IGameServices* CComboState::GetServices() const {
  const CGameWorld* world = m_Owner.Get();
  return world ? world->GetServices() : nullptr;
}

// --- The meter ------------------------------------------------------------------------------

void CComboState::AddToMeter(float amount) {
  // The amount is in levels. At level 1 with 0.75, adding 0.5 gives 1.25, which becomes level 2
  // with 0.25 and unlocks slot 1. Taking 0.3 from level 2 with 0.1 gives -0.2, which becomes level
  // 1 with 0.8 and locks slot 1 again. Both loops repeat, so one large amount can cross several
  // levels.
  m_fFraction += amount;
  while (m_fFraction >= 1.0f && m_iLevel < kMaxLevel) {
    // The level before the increment is the index of the slot it unlocks, so the increment has to
    // stay below this block.
    CComboSlot& slot = m_aSlots[m_iLevel];
    if (CDBComboSpecialDef* special = slot.m_bAssigned ? slot.m_Special.Get() : nullptr) {
      slot.m_bLocked = false;
      slot.m_fFlash = 1.0f;
      IGameServices* app = GetServices();
      if (UINotifications* banners = app ? app->GetNotifications() : nullptr) {
        SNotificationData data;
        data.m_Icon = KindCast<CPlateTile>(slot.GetIcon());
        data.m_sText = special->m_sName;
        banners->Push(UINotifications::kPowerUnlocked, data);
      }
      if (CAchievementManager* achievements = app ? app->GetAchievements() : nullptr)
        achievements->ReportStat("combo_unlocked", m_iLevel);
      PlayUISound(app, "HUD_combo_gained");
    }
    // The level rises and the grace restarts even when the slot is empty or its special is gone;
    // just the unlocking and its announcements are skipped.
    ++m_iLevel;
    m_fFraction -= 1.0f;
    m_fGraceTimer = kGraceTime;
  }
  while (m_fFraction < 0.0f && m_iLevel >= 1) {
    m_fFraction += 1.0f;
    --m_iLevel;
    // The level is already lowered here, so it indexes the same slot that passing this level had
    // unlocked.
    CComboSlot& slot = m_aSlots[m_iLevel];
    if (slot.m_bAssigned && slot.m_Special) {
      slot.m_bLocked = true;
      PlayUISound(GetServices(), "HUD_combo_lost");
    }
  }
  // Catches what the loops leave over: at the top level a surplus stays at 1, and at level 0 a
  // deficit ends at 0.
  m_fFraction = ClampFraction(m_fFraction);
}

// Drops a running streak without paying it, since PayStreak is not called. Slots stay assigned and
// keep their active and cooldown times.
void CComboState::ResetMeter() {
  m_iLevel = 0;
  m_fFraction = 0.0f;
  m_fStreakTimer = 0.0f;
  m_iStreakKills = 0;
  m_fStreakScore = 0.0f;
  m_fGraceTimer = 0.0f;
  for (CComboSlot& slot : m_aSlots) slot.m_bLocked = true;
}

void CComboState::ResetAll() {
  ResetMeter();
  for (CComboSlot& slot : m_aSlots) slot.Empty();
}

// --- Kills and hits -------------------------------------------------------------------------

void CComboState::OnKill(CGameCharacter* victim, CGameCharacter* killer) {
  if (victim && victim->IsPlayer()) {
    ResetMeter();
    return;
  }
  // A kill without a victim passes this test whatever the killer is, and counts with the default
  // value and score.
  if (victim && !(killer && killer->IsPlayer())) return;
  const float value = victim ? victim->m_fComboValue : kDefaultKillValue;
  const float score = victim ? static_cast<float>(victim->m_iScoreValue) : kDefaultKillScore;

  // Past the last level the last threshold still divides.
  AddToMeter(value / static_cast<float>(m_aiThresholds[std::min(m_iLevel, kMaxLevel - 1)]));
  m_fDamageFlash = 0.0f;

  const i32 kindValue = CStageStats::GetKindScoreValue(0);
  // A timer that has run out means a new streak, which starts at 3.5 seconds. Later kills extend
  // it in proportion to their score: one worth exactly the kind-0 value adds 0.7 seconds, up to
  // the cap of 7.
  if (m_fStreakTimer <= 0.0f) {
    m_fStreakTimer = kStreakStart;
    m_fStreakScore = 0.0f;
  } else if (kindValue != 0) {
    m_fStreakTimer = std::min(m_fStreakTimer + score * kStreakTimeShare / static_cast<float>(kindValue), kStreakCap);
  } else if (score > 0.0f) {
    // Without a kind-0 value any scoring kill counts as a full extension.
    m_fStreakTimer = kStreakCap;
  }
  // Added after the timer branch, because a new streak has just set the score to 0 there. A kill
  // worth 100 adds 15.
  m_fStreakScore += score * kStreakScoreShare;
  ++m_iStreakKills;

  // A breeder killed with creatures still to come adds those it will not
  // release.
  const CCreatureSpawner* spawner = victim ? &victim->m_Spawner : nullptr;
  // The remaining creatures raise the score alone, not the kill count: 4 left at a kind value of
  // 100 add 4 * 100 * 0.15 = 60.
  if (spawner && spawner->m_Owner && spawner->m_SpawnType && spawner->m_iRemaining > 0) {
    m_fStreakScore += static_cast<float>(kindValue) * static_cast<float>(spawner->m_iRemaining) * kStreakScoreShare;
  }

  for (u32 i = 0; i < 3; ++i) {
    // The count grows by one a kill, so testing for equality announces each step once in a streak.
    if (m_iStreakKills != kAnnouncedKills[i]) continue;
    IGameServices* app = GetServices();
    CSoundManager* sounds = app ? app->GetSoundManager() : nullptr;
    if (sounds && m_aStreakSamples[i]) sounds->Play(m_aStreakSamples[i], 1.0f, 0.0f);
    if (UINotifications* banners = app ? app->GetNotifications() : nullptr) {
      SNotificationData data;
      data.m_iKills = m_iStreakKills;
      // The multiplied score is cut to a whole number before it is multiplied by the kills: 5
      // kills with a score of 75 and a multiplier of 1 show 375.
      data.m_iBonus = m_iStreakKills * static_cast<i32>(m_fStreakScore * CStageStats::GetScoreMultiplier());
      banners->Push(UINotifications::kKillStreak + static_cast<i32>(i), data);
    }
  }
}

void CComboState::OnPlayerDamaged(CGameCharacter* character, float damage) {
  if (!character || !character->IsPlayer()) return;
  const float maxHealth = character->GetVitals().GetMaxHealth();
  // During the grace a hit is ignored altogether: no drain, no flash, and the speed boost goes on.
  // The test for a positive maximum also guards the division below.
  if (maxHealth <= 0.0f || m_fGraceTimer > 0.0f) return;
  // A hit for 25 of 100 maximum health costs a quarter of a level.
  AddToMeter(-(damage / maxHealth));
  m_fDamageFlash = 1.0f;
  for (CComboSlot& slot : m_aSlots) {
    const CDBComboSpecialDef* special = slot.m_Special.Get();
    if (!special || !NameIs(*special, "speed_boost")) continue;
    if (slot.IsActive()) {
      slot.m_fActiveLeft = 0.0f;
      PlayUISound(GetServices(), "HUD_combo_end");
    }
    // Ends the search at the first slot that holds the speed boost, active or not.
    break;
  }
  // Stands outside the loop, so the status is cleared on the character even when no slot shows the
  // boost as active.
  character->GetVitals().SetStatusEffect(CGameCharacter::kStatusSpeedBoost, -1.0f);
}

// --- Time -----------------------------------------------------------------------------------

void CComboState::Update(float dt) {
  // Grace and drain exclude each other within a frame: the frame that uses up the grace does not
  // drain yet.
  if (m_fGraceTimer > 0.0f) {
    m_fGraceTimer -= dt;
  } else {
    AddToMeter(-kDrainRate * dt);
  }
  m_fDamageFlash = ClampFraction(m_fDamageFlash - kFlashFall * dt);
  for (CComboSlot& slot : m_aSlots) {
    if (slot.m_fActiveLeft > 0.0f) {
      slot.m_fActiveLeft -= dt;
      if (slot.m_fActiveLeft <= 0.0f) {
        slot.m_fActiveLeft = 0.0f;
        PlayUISound(GetServices(), "HUD_combo_end");
      }
    } else if (slot.m_fCooldownLeft > 0.0f) {
      slot.m_fCooldownLeft -= dt;
    }
    slot.m_fFlash = ClampFraction(slot.m_fFlash - dt);
  }
  if (m_fStreakTimer > 0.0f) {
    m_fStreakTimer -= dt;
    if (m_fStreakTimer <= 0.0f && m_Owner) PayStreak();
  }
}

void CComboState::FlushStreak() {
  if (m_fStreakTimer > 0.0f && m_Owner) PayStreak();
}

// Passes the score without the stage multiplier, which GetStreakScore and the banner apply for
// display. After a flush the timer still runs, so kills made before it ends count from 0 towards a
// further payment.
void CComboState::PayStreak() {
  CGameWorld* world = m_Owner.Get();
  if (world && world->m_spStageStats) world->m_spStageStats->OnKillStreak(m_fStreakScore, m_iStreakKills);
  m_iStreakKills = 0;
  m_fStreakScore = 0.0f;
}

// --- Queries --------------------------------------------------------------------------------

float CComboState::GetStreakScore() const { return m_fStreakScore * CStageStats::GetScoreMultiplier(); }

CComboSlot* CComboState::GetSlot(i32 index) {
  return index >= 0 && index < kSlotCount ? &m_aSlots[index] : &InertSlot();
}

i32 CComboState::CountAssignedSlots() const {
  i32 count = 0;
  // Tests the weak pointer, not m_bAssigned, which stays true after a special has been destroyed.
  for (const CComboSlot& slot : m_aSlots) count += slot.m_Special ? 1 : 0;
  return count;
}

// --- Specials -------------------------------------------------------------------------------

void CComboState::LoadSpecials(const CDBNodePtr& node) {
  ResetAll();
  for (i32 i = 0; i < kSlotCount; ++i) LoadSlot(node, i);
}

void CComboState::LoadSlot(const CDBNodePtr& node, i32 index) {
  if (index < 0 || index >= kSlotCount) return;
  CComboSlot& slot = m_aSlots[index];
  // Emptied before anything can fail, so a missing node, URL or special leaves a clean empty slot
  // instead of the previous outfit's power.
  slot.Empty();
  if (!node) return;
  char key[8];
  // The range check above keeps the index to one digit, so the key fits the buffer with its
  // terminator.
  std::snprintf(key, sizeof(key), "slot%d", static_cast<int>(index));
  const String& url = CDBNode::GetStringByURL(node, CDBURL(key), String::GetEmpty());
  if (url.IsEmpty()) return;
  const CGameWorld* world = m_Owner.Get();
  CDBManager* database = world ? world->GetDatabase() : nullptr;
  CDBComboSpecialDef* special = KindCast<CDBComboSpecialDef>(GetDBNodeIn(database, url.GetCStr()).Get());
  if (!special) return;
  special->ResolvePlayerFx();
  slot.m_Special = special;
  slot.m_bAssigned = true;
  // Both modifiers are read from the outfit's node, not from the special, so all slots loaded from
  // one node share them.
  slot.m_fCooldownReduction = CDBNode::GetRealByURL(node, CDBURL("special_cooldown_reduction"), 0.0f);
  slot.m_fDurationIncrease = CDBNode::GetRealByURL(node, CDBURL("special_duration_increase"), 0.0f);
}

bool CComboState::SelectSpecial(i32 index) {
  const CComboSlot* slot = GetSlot(index);
  // An index out of range gives the inert slot, which is unassigned, so it is refused here and the
  // old selection stays.
  if (slot->IsUnassigned() || slot->IsUnavailable()) return false;
  m_iSelected = index;
  return true;
}

bool CComboState::UseSpecial() {
  CGameWorld* world = m_Owner.Get();
  CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  if (!player) return false;
  CComboSlot* slot = GetSelectedSlot();
  CDBComboSpecialDef* special = slot->m_Special.Get();
  if (!special) return false;
  // Refused before any timer is set, so trying to heal at full health costs no cooldown.
  if (NameIs(*special, "full_heal") && player->GetHealth() >= player->GetVitals().GetMaxHealth()) return false;
  if (!slot->CanActivate()) return false;

  const float active = special->m_fDuration * (1.0f + slot->m_fDurationIncrease);
  // Both timers are set together but run one after the other in Update. A duration of 10 with an
  // increase of 0.2 gives 12 seconds active, a cooldown of 30 with a reduction of 0.1 gives 27,
  // and the slot is ready again after 39.
  slot->m_fActiveLeft = active;
  slot->m_fCooldownLeft = special->m_fCooldown * (1.0f - slot->m_fCooldownReduction);

  if (const CDBNodePtr& fx = special->GetPlayerFx()) {
    // Afflictions the effect deals last as long as the special.
    for (u32 i = 0; i < fx.GetChildCount(); ++i) {
      const CDBNodePtr child = fx.GetChild(i);
      // Written into the effect's own nodes before it is played. Children without a positive time
      // are left alone, so they do not turn into afflictions.
      if (CDBNode::GetRealByURL(child, CDBURL("afflict_dur"), 0.0f) > 0.0f)
        CDBNode::SetRealByURL(child, CDBURL("afflict_dur"), active);
    }
    if (CGameEffects* effects = world->m_spEffects.Get()) {
      // This one is placed at the player's position; the others are played on the player.
      if (NameIs(*special, "ring_of_frost")) {
        effects->SpawnAt(fx, player->GetPosition(), player, nullptr);
      } else {
        effects->PlayFXOn(fx, player);
      }
    }
  }
  Act(*special, *player, active);
  if (IRunObserver* observer = IRunObserver::Get()) observer->OnSpecialChosen(m_iSelected, slot->GetName(), true);
  return true;
}

// Picks the action by the special's exact name. A special with another name has no action here,
// and its effect node does all the work.
void CComboState::Act(const CDBComboSpecialDef& special, CGameCharacter& player, float duration) {
  if (NameIs(special, "full_heal")) {
    player.GetVitals().Heal(false, 1.0f, duration <= kTimeEpsilon ? 0.0f : duration);
  } else if (NameIs(special, "speed_boost")) {
    player.GetVitals().SetStatusEffect(CGameCharacter::kStatusSpeedBoost, duration);
  } else if (NameIs(special, "damage_boost")) {
    player.GetVitals().SetStatusEffect(CGameCharacter::kStatusDamageBoost, duration);
  } else if (NameIs(special, "heat_nullifier")) {
    player.GetVitals().SetStatusEffect(CGameCharacter::kStatusHeatNullifier, duration);
  }
}

}  // namespace vost
