// Pickups and interaction: the touched item or object turned into a pickup
// or a use, the consumables' effects (health, credits, weapon upgrades,
// ammunition), the pickup counters of the profile and the first-time
// tutorial pages; and the floating feedback over the character (texts and
// heal numbers).

#include "app/DBLookup.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBNode.h"
#include "draw2d/PlateTile.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "floors/FloorDifficulty.h"
#include "floors/StageStats.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/Inventory.h"
#include "objects/GameObject.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "services/GameServices.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr Color4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
/// Popup icon kinds.
constexpr i32 kIconCurrency = 0;
constexpr i32 kIconHeart = 1;
constexpr i32 kIconUpgrade = 2;
// The count given with an upgrade popup, which has no amount of its own; the credit and heart
// popups pass theirs.
constexpr i32 kUpgradeBurst = 10;

StringW Widen(const char* text) {
  StringW wide;
  wide.AssignWideFromUtf8(text);
  return wide;
}

/// "+" and the amount in decimal.
StringW PlusAmount(i32 amount) {
  String text;
  text.Format("+%d", amount);
  return Widen(text.GetCStr());
}

/// The item's "display" text as it reads now.
StringW DisplayTextOf(const CWorldObject* object) {
  const CDBNodePtr def = object->GetDef();
  return CLocString(def.IsValid() ? def->GetString("display", "something") : String("something")).ToString();
}

// Reads one counter of the active profile through a member pointer. It is 0 without statistics, so
// the "== 1" checks for a first pickup then fail and no tutorial page opens.
i32 ProfileStat(i32 CDB_profile_stats::*member) {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  return stats ? stats.Get()->*member : 0;
}

void PlaySample(IGameServices* app, const CDBNodePtr& sample, const Vec3& position) {
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  if (sound && sample.IsValid()) sound->PlayAt(sample, &position, 1.0f, 1.0f, 1.0f);
}

}  // namespace

void CGameCharacter::OpenTutorial(const char* path) const {
  IGameServices* app = GetServices();
  if (app) app->ShowPopup(GetDBNodeIn(app->GetDBManager(), path), 0);
}

// A touched item goes before a touched object. PickUpTarget clears the item link once the item is
// carried, which lets a later use reach the object.
void CGameCharacter::Use() {
  CWorldObject* target = m_pTouchItem.Get();
  if (!target) target = m_pTouchObject.Get();
  if (target && KindCast<CGameItem>(target)) {
    PickUpTarget();
  } else {
    OnInteract();
  }
}

void CGameCharacter::PickUpTarget() {
  if (m_pPuppet && m_pPuppet->IsDying()) return;
  CGameItem* item = KindCast<CGameItem>(m_pTouchItem.Get());
  if (!item) return;
  // PickUp may remove the item from the world, and the lines after it still read the item, so a
  // reference is held until the end.
  const TSmartPtr<CGameItem> hold(item);
  if (!item->GetOwner()) {
    if (m_pPuppet) m_pPuppet->StopActions();
    PickUp(item);
  }
  // PickUp returns nothing, so its outcome is read from the item. One used up on the spot or
  // refused for a full stack is not owned by this character and stops here; a used-up one has
  // already played its effect in PickUp.
  if (item->IsRemoved() || item->GetOwner() != this) return;
  item->PlayUseFX(this);
  StringW text = Widen("\n\n");
  text.Append(DisplayTextOf(item));
  ShowFloatingMessage(text, kWhite, true, KindCast<CPlateTile>(item->m_pHudIcon), nullptr, 2.0f, 2.0f);
  // The hook is found by the item's own name: an item named "key" runs "OnPickup_key".
  m_Scripts.RunByName((String("OnPickup_") + item->GetName()).GetCStr());
  m_pTouchItem.Reset();
}

void CGameCharacter::OnInteract() {
  if (m_pPuppet && m_pPuppet->IsDying()) return;
  CWorldObject* target = m_pTouchObject.Get();
  if (!target) return;
  // Keeps the object alive through Interact, since its name is still needed for the script
  // afterwards.
  const TSmartPtr<CWorldObject> hold(target);
  // The gesture plays before the object has answered, so a refused use shows it too.
  if (m_pPuppet) {
    m_pPuppet->StopActions();
    m_pPuppet->PlayInteract();
  }
  CGameObject* object = KindCast<CGameObject>(target);
  const bool accepted = object && object->Interact(this);
  if (accepted) m_Scripts.RunByName((String("OnInteract_") + target->GetName()).GetCStr());
  // Only the player hears the answer. A target that is not a CGameObject counts as refused.
  if (IsPlayer()) PlaySample(GetServices(), accepted ? m_InteractOkSample : m_InteractFailSample, GetPosition());
}

void CGameCharacter::PickUp(CGameItem* item) {
  if (!item) return;
  // Weapons leave here, so the owner and stack checks below do not apply to them.
  if (CGameWeapon* weapon = KindCast<CGameWeapon>(item)) {
    AddWeapon(weapon);
    return;
  }
  if (item->GetOwner() == this) return;
  const CDBNodePtr def = item->GetDef();
  // With a maximum of 3 and 3 of the same definition carried, the item is refused and left as it
  // is. A maximum of 0 or less sets no limit, and testing for it first keeps the cast to unsigned
  // valid.
  if (item->IsStackable() && item->GetMaxStack() > 0 &&
      CountItemsWithDef(def) >= static_cast<u32>(item->GetMaxStack())) {
    return;
  }
  // A consumable marked to drop on death is carried instead of used, so a creature can hold it as
  // loot. In the player's hands the mark is cleared.
  if (!item->m_bConsumable || item->IsDropOnDeath()) {
    TakeCarried(item);
    m_aItems.Append(TSmartPtr<CGameItem>(item));
    if (IsPlayer()) item->SetDropOnDeath(false);
    return;
  }
  const String effect = def.IsValid() ? def->GetString("pickup_effect", String()) : String();
  const float value = def.IsValid() ? def->GetReal("pickup_value", 0.0f) : 0.0f;
  // Heal, weapon upgrade and ammo can turn this false, which leaves the item in the world.
  // Credits, and an empty or unknown effect, use the item up regardless.
  bool usedUp = true;
  if (effect == "heal") {
    const float missing = m_Vitals.m_fMaxHealth - m_Vitals.m_fHealth;
    usedUp = missing > kEpsilon;
    if (usedUp) {
      // "pickup_value" is a share of the maximum health, capped by what is missing: at 90 of 100
      // with a value of 0.25, 10 is added, not 25.
      const float amount = std::min(missing, value * m_Vitals.m_fMaxHealth);
      m_Vitals.m_fHealth += amount;
      m_Vitals.m_fHealTime = m_Vitals.m_fHealRate = 0.0f;
      ShowHealNumber(amount);
    }
  } else if (effect == "credits") {
    AddCredits(false, value);
    Stats::AddCreditPickup(GetActiveProfile().Get());
    // Read after this pickup was counted, so 1 means the profile's first.
    if (ProfileStat(&CDB_profile_stats::m_iCreditPickups) == 1) OpenTutorial("/game.ui.tutorial_first_credit");
  } else if (effect == "weapon_upgrade") {
    usedUp = UpgradeWeapon(false);
    if (usedUp) {
      Stats::AddWeaponPickup(GetActiveProfile().Get());
      if (ProfileStat(&CDB_profile_stats::m_iWeaponPickups) == 1) OpenTutorial("/game.ui.tutorial_first_upgrade");
    }
  } else if (effect == "ammo") {
    usedUp = AddAmmo(value);
  }
  if (!usedUp) return;
  item->PlayUseFX(this);
  TSmartPtr<CWorldObject> gone(item);
  if (m_pWorld) m_pWorld->Remove(gone);
}

bool CGameCharacter::AddCredits(bool silent, float value) {
  const IGameServices* app = GetServices();
  const CFloorDifficulty* difficulty = app ? app->GetFloorDifficulty() : nullptr;
  const i32 unit = difficulty ? difficulty->GetCreditUnit() : CFloorDifficulty::kCreditUnit;
  // The fraction is cut off, not rounded: a unit of 25 and a value of 1.5 give 37. `silent` drops
  // only the feedback below; the profile and the stage counter get the amount either way.
  const i32 amount = static_cast<i32>(static_cast<float>(unit) * value);
  Stats::AddCredits(GetActiveProfile().Get(), amount);
  CStageStats::AddToCounter(0, amount);
  if (!silent && m_pFloatingMessages) {
    ShowFloatingMessage(PlusAmount(amount), kWhite, true, UIAtlas_GetTile(EUIImage::ICON_CURRENCY), nullptr, 1.0f,
                        2.0f);
    m_pFloatingMessages->AddPopupRequests(kIconCurrency, amount);
  }
  return true;
}

// Works on slots 0 and 1 only; null when that slot does not exist, as with a single weapon.
CGameWeapon* CGameCharacter::GetOtherSlotWeapon() const {
  const u32 slot = m_iCurrentWeapon == 0 ? 1u : 0u;
  return slot < m_aWeapons.GetCount() ? m_aWeapons[slot].Get() : nullptr;
}

// The current weapon is tried first, the other slot's only when it takes no more. Without a
// current weapon nothing is tried. False tells PickUp to leave the item in place.
bool CGameCharacter::UpgradeWeapon(bool silent) {
  CGameWeapon* weapon = GetCurrentWeapon();
  if (!weapon) return false;
  bool upgraded = weapon->AddUpgrade();
  if (!upgraded) {
    weapon = GetOtherSlotWeapon();
    if (!weapon) return false;
    upgraded = weapon->AddUpgrade();
  }
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  if (profile && weapon->GetDef().IsValid()) {
    // Stores the value the weapon has now under its definition's name, so weapons of one
    // definition share a stored level.
    Profile::SetUpgradeLevel(profile.Get(), weapon->GetDef().GetName(), weapon->GetUpgradeValue());
  }
  if (upgraded && !silent && m_pFloatingMessages) m_pFloatingMessages->AddPopupRequests(kIconUpgrade, kUpgradeBurst);
  return upgraded;
}

// The text rounds up so that a small heal does not read "+0", while the icon count rounds to
// nearest: a heal of 10.4 shows "+11" with a count of 10.
void CGameCharacter::ShowHealNumber(float amount) {
  if (!m_pFloatingMessages) return;
  ShowFloatingMessage(PlusAmount(static_cast<i32>(std::ceil(amount))), kWhite, true,
                      UIAtlas_GetTile(EUIImage::HEART_STATE_1), nullptr, 1.0f, 2.0f);
  m_pFloatingMessages->AddPopupRequests(kIconHeart, static_cast<i32>(amount + 0.5f));
}

// Does nothing for a character without floating messages, so PickUpTarget can call it unchecked.
void CGameCharacter::ShowFloatingMessage(const StringW& text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                                         CPlateTile* iconAfter, float scale, float lifetime) {
  if (m_pFloatingMessages)
    m_pFloatingMessages->AddAtOwner(text, colour, stack, iconBefore, iconAfter, scale, lifetime, 0);
}

}  // namespace vost
