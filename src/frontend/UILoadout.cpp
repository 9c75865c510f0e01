/*
 * Gives the shelf page its weapon-specific answers: which items to show, which one is locked,
 * which to choose first and how to equip it. CollectItems records the edited slot and the name of
 * the other slot's weapon, and IsLocked compares against that stored name, so a change of slot has
 * to drop the entries to have it read again. Choosing a card hands its weapon to the panel, whose
 * fade and bar timer advance in UpdatePanel and are only read when it draws.
 */
#include "frontend/UILoadout.h"

#include "draw2d/Draw2D.h"
#include "foundation/Runtime.h"
#include "frontend/UIContext.h"
#include "items/DBGameWeaponDef.h"
#include "items/Inventory.h"
#include "progress/Profile.h"
#include "progress/ProgressData.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

/// Names equal without regard to ASCII letter case.
bool SameName(const String& a, const String& b) {
  return EqualsFoldedAscii(a.GetCStr(), static_cast<size_t>(a.GetLength()), b.GetCStr(),
                           static_cast<size_t>(b.GetLength()));
}

}  // namespace

SShelfLayout UILoadout::MakeLayout() {
  SShelfLayout layout;
  layout.m_uRows = 2;
  layout.m_fColumnGap = 60.0f;
  layout.m_fRowGap = 40.0f;
  layout.m_fAreaPadding = 80.0f;
  layout.m_fHeaderGap = 88.0f;
  layout.m_fFillAlpha = 0.5f;
  layout.m_fFillAbove = 17.0f;
  layout.m_fStripInset = 20.0f;
  layout.m_bScrollToChosen = true;
  layout.m_bTakesEveryKey = false;
  layout.m_pszContinued = "MENU_back";
  layout.m_pszNotContinued = "MENU_locked";
  return layout;
}

TSmartPtr<UILoadout> UILoadout::Create(IScreenServices& services) {
  return TSmartPtr<UILoadout>(new (std::nothrow) UILoadout(services));
}

UILoadout::UILoadout(IScreenServices& services) : UIShelfPage(services, MakeLayout()) {}

void UILoadout::Show(bool show) {
  UIShelfPage::Show(show);
  if (!show) return;
  m_iWeaponSlot = 0;
  // Cards built for the other slot would lock the wrong weapon.
  if (m_iEntriesSlot != 0) DropEntries();
}

void UILoadout::SetWeaponSlot(i32 slot) {
  m_iWeaponSlot = slot;
  DropEntries();
}

// --- The shelf -----------------------------------------------------------------------------

TArray<CDBGameEquipmentDef*> UILoadout::CollectItems() {
  // Reads the opposite slot: editing 0 asks for 1, and editing any other slot asks for 0.
  m_sOther = Profile::GetLoadoutWeapon(GetActiveProfile().Get(), m_iWeaponSlot == 0 ? 1u : 0u);
  m_iEntriesSlot = m_iWeaponSlot;
  TArray<CDBGameEquipmentDef*> items;
  for (CDBGameWeaponDef* weapon : CDBGameWeaponDef::GetLoadoutWeapons(ProgressData::GetDatabase()))
    items.Append(weapon);
  return items;
}

bool UILoadout::IsLocked(const CDBGameEquipmentDef* item) const {
  // With nothing in the other slot the stored name is empty and no card is locked.
  return item && !m_sOther.IsEmpty() && SameName(item->GetName(), m_sOther);
}

// Three passes over the cards, from the strongest preference to the weakest, each taking the first
// match. The lock flags come from the built entries, so these must belong to `slot`. Without
// entries the result is -1 too.
i32 UILoadout::GetPreferredIndex(i32 slot) const {
  CDB_profile* player = GetActiveProfile().Get();
  const EntryList& entries = GetEntries();
  const u32 count = entries.GetCount();
  for (u32 i = 0; i < count; ++i) {
    const Entry& entry = entries[i];
    if (!entry.m_bLocked && Profile::IsLoadoutWeapon(player, entry.m_Def.Get(), slot == 0 ? 0u : 1u))
      return static_cast<i32>(i);
  }
  for (u32 i = 0; i < count; ++i) {
    const Entry& entry = entries[i];
    if (!entry.m_bLocked && Stats::CanAfford(player, entry.m_Def.Get())) return static_cast<i32>(i);
  }
  for (u32 i = 0; i < count; ++i) {
    if (!entries[i].m_bLocked) return static_cast<i32>(i);
  }
  return -1;
}

bool UILoadout::Equip(CDB_profile* player, CDBGameEquipmentDef* item) {
  return Profile::SetLoadoutWeapon(player, item, m_iWeaponSlot == 0 ? 0u : 1u);
}

const char* UILoadout::GetHeaderKey() const { return m_iWeaponSlot == 0 ? "ui_select_primary" : "ui_select_secondary"; }

Vec2 UILoadout::GetCardSize(CDraw2D&) { return UIScale::Vec2(Vec2{kCardWidth, kCardHeight}); }

// --- The panel -----------------------------------------------------------------------------

void UILoadout::OnChosen(CDBGameEquipmentDef* item) {
  m_Panel.m_bVisible = true;
  m_Panel.SetWeapon(KindCast<CDBGameWeaponDef>(item));
}

void UILoadout::UpdatePanel(float dt) {
  const float step = kFadeRate * dt;
  m_Panel.m_fFade = std::clamp(m_Panel.m_fFade + (m_Panel.m_bVisible ? step : -step), 0.0f, 1.0f);
  // The bars wait until the panel has begun to show, so their growth is not spent unseen. A dt of
  // 0.1 adds 0.2.
  if (m_Panel.m_fFade > 0.0f) m_Panel.m_fBarTimer = std::clamp(m_Panel.m_fBarTimer + kBarRate * dt, 0.0f, 1.0f);
}

void UILoadout::DrawPanel(SUIDrawContext& context, const Rect& list, const Rect&) {
  m_Panel.Draw(context, list, m_iWeaponSlot);
}

}  // namespace vost
