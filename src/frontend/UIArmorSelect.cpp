/*
 * Supplies the outfit half of a shelf page: which items stand on it, which card starts out chosen,
 * how one is equipped and how large a card is. The outfits come from the progress database, while
 * the equipped one is looked up in and written to the active profile's loadout. Showing and hiding
 * run the base page's step first and then drop this page's entries or its choice.
 */
#include "frontend/UIArmorSelect.h"

#include "draw2d/Draw2D.h"
#include "draw2d/UIAtlas.h"
#include "frontend/UIContext.h"
#include "items/DBGameEquipmentDef.h"
#include "items/Inventory.h"
#include "progress/Profile.h"
#include "progress/ProgressData.h"

#include <new>

namespace vost {

SShelfLayout UIArmorSelect::MakeLayout() {
  SShelfLayout layout;
  layout.m_uRows = 1;
  layout.m_fColumnGap = 40.0f;
  layout.m_fAreaShare = 0.5f;
  layout.m_fRowsAt = 0.55f;
  layout.m_fHeaderGap = 80.0f;
  layout.m_fFillAlpha = 0.2f;
  layout.m_fStripInset = 10.0f;
  layout.m_bScrollToChosen = false;
  layout.m_bTakesEveryKey = true;
  layout.m_pszContinued = "MENU_action";
  layout.m_pszNotContinued = nullptr;
  return layout;
}

TSmartPtr<UIArmorSelect> UIArmorSelect::Create(IScreenServices& services) {
  return TSmartPtr<UIArmorSelect>(new (std::nothrow) UIArmorSelect(services));
}

UIArmorSelect::UIArmorSelect(IScreenServices& services) : UIShelfPage(services, MakeLayout()) {}

void UIArmorSelect::Show(bool show) {
  UIShelfPage::Show(show);
  if (show) {
    DropEntries();
  } else {
    DropChosen();
  }
}

// --- The shelf -----------------------------------------------------------------------------

TArray<CDBGameEquipmentDef*> UIArmorSelect::CollectItems() {
  TArray<CDBGameEquipmentDef*> outfits;
  CDBGameEquipmentDef::GetAllOutfits(ProgressData::GetDatabase(), outfits);
  return outfits;
}

i32 UIArmorSelect::GetFirstChoice() const {
  const EntryList& entries = GetEntries();
  // An empty shelf answers -1, so an answer of 0 or more is an index into the entries.
  if (entries.IsEmpty()) return -1;
  CDB_profile* player = GetActiveProfile().Get();
  for (u32 i = 0; i < entries.GetCount(); ++i) {
    if (Profile::IsLoadoutOutfit(player, entries[i].m_Def.Get())) return static_cast<i32>(i);
  }
  return 0;
}

bool UIArmorSelect::Equip(CDB_profile* player, CDBGameEquipmentDef* item) {
  return Profile::SetLoadoutOutfit(player, item);
}

Vec2 UIArmorSelect::GetCardSize(CDraw2D& draw) {
  // Each dimension comes from a different tile: tiles 300 wide and 400 high would give a 400 by
  // 350 card at UI scale 1.
  return Vec2{draw.GetTileSize(UIAtlas_GetTile(EUIImage::BRICK_ARMOR)).x + UIScale::Float(100.0f),
              draw.GetTileSize(UIAtlas_GetTile(EUIImage::ARMOR_HEAVY)).y - UIScale::Float(50.0f)};
}

void UIArmorSelect::DrawPanel(SUIDrawContext& context, const Rect& list, const Rect& strip) {
  DrawPowerPanel(context, Rect{list.x, strip.y + strip.height, list.width, UIScale::Float(120.0f)}, GetChosenDef());
}

}  // namespace vost
