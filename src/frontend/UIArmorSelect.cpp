#include "frontend/UIArmorSelect.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/ScreenBlur.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "frontend/UIStore.h"
#include "frontend/UIStoreLink.h"
#include "input/GameInput.h"
#include "items/DBGameEquipmentDef.h"
#include "items/Inventory.h"
#include "progress/Profile.h"
#include "services/GameServices.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

/// The backdrop's blur works on a quarter of the screen.
constexpr i32 kBackdropDownscale = 2;
constexpr i32 kFontHeader = 10;

float U(float v) { return UIScale::Float(v); }

u32 Black(float alpha) { return static_cast<u32>(255.0f * std::clamp(alpha, 0.0f, 1.0f)) << 24; }

}  // namespace

// --- Life ----------------------------------------------------------------------------------

TSmartPtr<UIArmorSelect> UIArmorSelect::Create() {
  return TSmartPtr<UIArmorSelect>(new (std::nothrow) UIArmorSelect());
}

UIArmorSelect::UIArmorSelect() {
  m_spStore = UIStore::Create();
  m_spBackdrop = CScreenBlur::Create(kBackdropDownscale);
  if (m_CommandListener.Bind(this, &UIArmorSelect::OnCommand)) RegisterOpenStore(m_CommandListener);
}

UIArmorSelect::~UIArmorSelect() { UnregisterCommands(m_CommandListener); }

void UIArmorSelect::OnCommand(const CDBCommandCall& call, CContext*) {
  if (m_bShown && call.m_uId == kOpenStoreCommandId) OpenStorePage(m_spStore.Get());
}

void UIArmorSelect::DropEntries() {
  m_aEntries.Clear();
  m_SelectedDef.Reset();
}

void UIArmorSelect::Reset(const Event_PlatformD* event) {
  DropEntries();
  if (m_spStore) m_spStore->Reset(event);
}

void UIArmorSelect::Show(bool show) {
  m_bShown = show;
  if (show) {
    m_aEntries.Clear();
  } else {
    m_SelectedDef.Reset();
  }
}

void UIArmorSelect::SetShownImmediate(bool show) {
  m_bShown = show;
  m_fFade = show ? 1.0f : 0.0f;
}

void UIArmorSelect::Hide(SUIInputContext& context) {
  Show(false);
  PlayUISound(context, "MENU_back");
}

// --- The list ------------------------------------------------------------------------------

void UIArmorSelect::BuildList() {
  DropEntries();
  IGameServices* app = IGameServices::Get();
  CFactoryContext* factory = app ? app->GetFactoryContext() : nullptr;
  CDB_profile* player = GetActiveProfile().Get();
  TArray<CDBGameEquipmentDef*> outfits;
  CDBGameEquipmentDef::GetAllOutfits(outfits);
  u32 equipped = 0;
  for (CDBGameEquipmentDef* outfit : outfits) {
    // An outfit whose resources fail to load is listed all the same.
    if (factory) CDBNodePtr(outfit).LoadResources(factory, 0);
    Entry* entry = m_aEntries.AppendNew();
    if (!entry) break;
    entry->SetCaption(outfit->m_sDisplay.GetCStr());
    entry->m_Def = outfit;
    if (Profile::IsLoadoutOutfit(player, outfit)) {
      entry->m_bSelectedCard = true;
      m_SelectedDef = outfit;
      equipped = m_aEntries.GetCount() - 1;
    }
  }
  if (!m_aEntries.IsEmpty()) {
    SelectEntry(m_aEntries[equipped]);
    m_iSelected = std::clamp(static_cast<i32>(equipped), 0, static_cast<i32>(m_aEntries.GetCount()) - 1);
  }
  m_ScrollArea.Init(false);
  m_ScrollArea.m_Slider.SetHorizontal();
  if (CDraw2D* draw = app ? app->GetDraw2D() : nullptr) {
    m_BackButton.m_Rect = UIDraw::BackButtonRect(*draw);
    m_StoreButton.m_Rect = UIDraw::StoreButtonRect(*draw);
  }
  m_BackButton.m_pIcon = UIAtlas_GetTile(EUIImage::BUTTON_BACK);
  m_ContinueButton.SetCaption("ui_continue");
  m_ContinueButton.m_pIcon = UIAtlas_GetTile(EUIImage::ICON_CONTINUE);
}

void UIArmorSelect::SelectEntry(Entry& entry) {
  for (Entry& each : m_aEntries) each.m_bSelectedCard = false;
  entry.m_bSelectedCard = true;
  m_SelectedDef = entry.m_Def.Get();
}

bool UIArmorSelect::EquipOrBuySelected() {
  CDBGameEquipmentDef* outfit = m_SelectedDef.Get();
  if (!outfit) return false;
  CDB_profile* player = GetActiveProfile().Get();
  if (Profile::HasItem(player, outfit)) {
    if (!Profile::SetLoadoutOutfit(player, outfit)) return false;
    Show(false);
    return true;
  }
  if (IGameServices* app = IGameServices::Get()) app->ConfirmPurchase(outfit);
  return false;
}

// --- Frame ---------------------------------------------------------------------------------

void UIArmorSelect::Update(SUIUpdateContext& context) {
  if (m_spStore) m_spStore->Update(context);
  const float dt = context.m_fDt;
  if (m_bShown) {
    m_fFade = std::min(m_fFade + kFadeRate * dt, 1.0f);
  } else {
    m_fFade = std::max(m_fFade - kFadeRate * dt, 0.0f);
    if (m_fFade <= 0.0f) return;
  }
  for (u32 i = 0; i < m_aEntries.GetCount(); ++i) {
    Entry& entry = m_aEntries[i];
    entry.m_bSelected = static_cast<i32>(i) == m_iSelected;
    entry.Update(context);
  }
  for (Entry& entry : m_aEntries) {
    const float step = entry.m_bSelectedCard ? kFadeRate * dt : -kFadeRate * dt;
    entry.m_fSelectionAnim = std::clamp(entry.m_fSelectionAnim + step, 0.0f, 1.0f);
    if (CDBGameEquipmentDef* outfit = entry.m_Def.Get())
      outfit->m_fHighlight = std::clamp(outfit->m_fHighlight - kFlashRate * dt, 0.0f, 1.0f);
  }
  m_ScrollArea.Update(context);
  m_BackButton.Update(context);
  m_StoreButton.Update(context);
  m_ContinueButton.Update(context);
}

void UIArmorSelect::DrawHeader(SUIDrawContext& context, const Rect& header) {
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = 0;
  draw.m_uColor0 = Black(0.5f * m_fFade);
  UIDraw::FillRect(draw, header);
  draw.SetFont(kFontHeader);
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(m_fFade);
  CLocString title("ui_select_armor");
  draw.GetTextBuilder().Start(title.c_str()).Write(header.x + 0.5f * header.width, header.y + 0.5f * header.height, 0);
}

void UIArmorSelect::Draw(SUIDrawContext& context) {
  if (m_fFade <= 0.0f || !context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  if (m_aEntries.IsEmpty()) BuildList();
  context.m_fAlpha = m_fFade;
  const Rect v = draw.m_rcView;
  Rect area{v.x, U(200.0f), v.width, 0.5f * v.height};
  if (!draw.IsWideScreen()) area.y = U(300.0f);
  const Rect header{area.x, area.y - U(80.0f), area.width, U(80.0f)};
  if (m_spBackdrop) draw.DrawElementFadeScaled(m_spBackdrop.Get(), 0, m_fFade);
  draw.m_iAlign = 0;
  draw.m_uColor0 = Black(0.2f * m_fFade);
  UIDraw::FillRect(draw, area);
  DrawHeader(context, header);

  const float cardWidth = draw.GetTileSize(UIAtlas_GetTile(EUIImage::BRICK_ARMOR)).x + U(100.0f);
  const float cardHeight = draw.GetTileSize(UIAtlas_GetTile(EUIImage::ARMOR_HEAVY)).y - U(50.0f);
  const float margin = U(20.0f);
  const Rect inner{area.x + margin, area.y + margin, std::max(0.0f, area.width - 2.0f * margin),
                   std::max(0.0f, area.height - 2.0f * margin)};
  m_ScrollArea.SetRect(inner);
  bool targetFound = false;
  float targetX = 0.0f;
  for (u32 i = 0; i < m_aEntries.GetCount(); ++i) {
    Rect card{inner.x + static_cast<float>(i) * (cardWidth + U(40.0f)),
              inner.y + 0.55f * inner.height - 0.5f * cardHeight, cardWidth, cardHeight};
    if (static_cast<i32>(i) == m_iScrollTarget) {
      targetFound = true;
      targetX = card.x;
    }
    m_ScrollArea.AddContent(card);
    m_aEntries[i].m_Rect = card;
  }
  for (const Entry& entry : m_aEntries) DrawCard(context, entry);

  const Rect strip{area.x, area.y + area.height - U(10.0f), area.width, U(6.0f)};
  UIDraw::ScrollBar(draw, strip, m_ScrollArea.m_Slider, *context.m_pSetup, false, m_fFade);
  if (targetFound) {
    m_ScrollArea.m_Slider.SetTarget(0, false, -(targetX - 0.5f * v.height));
    m_iScrollTarget = -1;
  }
  DrawPowerPanel(context, Rect{area.x, strip.y + strip.height, area.width, U(120.0f)}, m_SelectedDef.Get());

  m_BackButton.m_Rect = UIDraw::BackButtonRect(draw);
  m_StoreButton.m_Rect = UIDraw::StoreButtonRect(draw);
  UIDraw::BackButton(context, m_BackButton);
  UIDraw::StoreButton(context, m_StoreButton);
  const TArray<Rect> corner = UILayout::CornerButtonRow(draw, 1, UILayout::GetDefaultSize(draw));
  if (corner.GetCount() > 0) m_ContinueButton.m_Rect = corner[0];
  CDBGameEquipmentDef* outfit = m_SelectedDef.Get();
  const bool owned = outfit && Profile::HasItem(GetActiveProfile().Get(), outfit);
  m_ContinueButton.m_uStyle = owned ? UIButton::kStyleNormal : UIButton::kStyleGray;
  UIDraw::Button(context, m_ContinueButton, StringW());
  if (m_spStore) m_spStore->Draw(context);
}

// --- Input ---------------------------------------------------------------------------------

bool UIArmorSelect::OnTap(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_spStore && m_spStore->OnTap(context)) return true;
  m_ScrollArea.HandleInput(context);
  m_iSelected = -1;
  for (u32 i = 0; i < m_aEntries.GetCount(); ++i) {
    Entry& entry = m_aEntries[i];
    if (!entry.HitTest(context)) continue;
    m_iSelected = static_cast<i32>(i);
    if (!entry.m_bActivated) break;
    if (!entry.m_bSelectedCard) {
      SelectEntry(entry);
      PlayUISound(context, "MENU_action");
    } else if (EquipOrBuySelected()) {
      PlayUISound(context, "MENU_action");
    }
    break;
  }
  if (m_ContinueButton.HitTest(context) && m_ContinueButton.m_bActivated) {
    if (EquipOrBuySelected()) PlayUISound(context, "MENU_action");
  } else if (m_BackButton.HitTest(context) && m_BackButton.m_bActivated) {
    Hide(context);
  } else if (m_StoreButton.HitTest(context) && m_StoreButton.m_bActivated) {
    if (OpenStorePage(m_spStore.Get())) PlayUISound(context, "MENU_action");
  }
  return true;
}

void UIArmorSelect::OnRelease(const STouchEvent* event) {
  if (m_spStore) m_spStore->OnRelease(event);
}

void UIArmorSelect::Step(i32 step, SUIInputContext& context) {
  const i32 count = static_cast<i32>(m_aEntries.GetCount());
  if (count == 0) return;
  i32 c = 0;
  if (step < 0) {
    c = m_iSelected < 1 ? count - 1 : (m_iSelected > count ? 0 : m_iSelected - 1);
  } else {
    c = m_iSelected + 1 >= count ? 0 : m_iSelected + 1;
  }
  i32 found = m_iSelected;
  for (i32 k = 0; k < count; ++k) {
    const Entry& entry = m_aEntries[static_cast<u32>(c)];
    if (entry.m_bEnabled && !entry.m_bLocked) {
      found = c;
      break;
    }
    c = (c + step + count) % count;
  }
  if (found == m_iSelected) return;
  m_iSelected = std::clamp(found, 0, count - 1);
  SelectEntry(m_aEntries[static_cast<u32>(m_iSelected)]);
  m_iScrollTarget = m_iSelected;
  PlayUISound(context, "MENU_navigate");
}

bool UIArmorSelect::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_spStore && m_spStore->OnAction(event, context)) return true;
  if (IsActionBound(context, kActionPrevious, event)) {
    Step(-1, context);
  } else if (IsActionBound(context, kActionNext, event)) {
    Step(1, context);
  } else if (IsActionBound(context, kActionConfirm, event)) {
    if (EquipOrBuySelected()) PlayUISound(context, "MENU_action");
  } else if (IsActionBound(context, kActionBack, event)) {
    Hide(context);
  } else if (IsActionBound(context, kActionStore, event)) {
    if (OpenStorePage(m_spStore.Get())) PlayUISound(context, "MENU_action");
  }
  return true;
}

bool UIArmorSelect::OnBack(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_spStore && m_spStore->OnBack(context)) return true;
  Hide(context);
  return true;
}

}  // namespace vost
