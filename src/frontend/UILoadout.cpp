#include "frontend/UILoadout.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/ScreenBlur.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "foundation/Runtime.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "frontend/UIStore.h"
#include "frontend/UIStoreLink.h"
#include "input/GameInput.h"
#include "items/DBGameWeaponDef.h"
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

/// Names equal without regard to ASCII letter case.
bool SameName(const String& a, const String& b) {
  return EqualsFoldedAscii(a.GetCStr(), static_cast<size_t>(a.GetLength()), b.GetCStr(),
                           static_cast<size_t>(b.GetLength()));
}

float Toward(float value, bool up, float step) { return std::clamp(value + (up ? step : -step), 0.0f, 1.0f); }

bool Reachable(const UILoadout::Entry& entry) { return entry.m_bEnabled && !entry.m_bLocked; }

}  // namespace

// --- Lists ---------------------------------------------------------------------------------

UILoadout::Entry* UILoadout::EntryList::InsertAt(i32 index) {
  if (index < 0 || static_cast<u32>(index) > m_aEntries.GetCount()) return nullptr;
  return m_aEntries.InsertAt(static_cast<u32>(index), Entry());
}

// --- Life ----------------------------------------------------------------------------------

TSmartPtr<UILoadout> UILoadout::Create() { return TSmartPtr<UILoadout>(new (std::nothrow) UILoadout()); }

UILoadout::UILoadout() {
  m_spStore = UIStore::Create();
  m_spBackdrop = CScreenBlur::Create(kBackdropDownscale);
  if (m_CommandListener.Bind(this, &UILoadout::OnCommand)) RegisterOpenStore(m_CommandListener);
}

UILoadout::~UILoadout() { UnregisterCommands(m_CommandListener); }

void UILoadout::OnCommand(const CDBCommandCall& call, CContext*) {
  if (m_bShown && call.m_uId == kOpenStoreCommandId) OpenStorePage(m_spStore.Get());
}

void UILoadout::DropEntries() {
  m_Entries.Clear();
  m_iEntriesSlot = -1;
}

void UILoadout::Reset(const Event_PlatformD* event) {
  DropEntries();
  if (m_spStore) m_spStore->Reset(event);
  if (m_spBackdrop) m_spBackdrop->CreateTargets();
}

void UILoadout::Show(bool show) {
  m_bShown = show;
  if (!show) return;
  m_iWeaponSlot = 0;
  // Cards built for the other slot would lock the wrong weapon.
  if (m_iEntriesSlot != 0) DropEntries();
  if (m_spBackdrop) m_spBackdrop->MarkDirty();
}

void UILoadout::SetShownImmediate(bool show) {
  m_bShown = show;
  m_fFade = show ? 1.0f : 0.0f;
  if (show && m_spBackdrop) m_spBackdrop->MarkDirty();
}

void UILoadout::SetWeaponSlot(i32 slot) {
  m_iWeaponSlot = slot;
  DropEntries();
}

void UILoadout::Hide(SUIInputContext& context) {
  Show(false);
  PlayUISound(context, "MENU_back");
}

// --- The list ------------------------------------------------------------------------------

void UILoadout::BuildList() {
  DropEntries();
  CDB_profile* player = GetActiveProfile().Get();
  const String other = Profile::GetLoadoutWeapon(player, m_iWeaponSlot == 0 ? 1u : 0u);
  IGameServices* app = IGameServices::Get();
  CFactoryContext* factory = app ? app->GetFactoryContext() : nullptr;
  for (CDBGameWeaponDef* weapon : CDBGameWeaponDef::GetLoadoutWeapons()) {
    // A weapon whose resources fail to load is listed all the same.
    if (factory) CDBNodePtr(weapon).LoadResources(factory, 0);
    Entry* entry = m_Entries.Append();
    if (!entry) break;
    entry->SetCaption(weapon->m_sDisplay.GetCStr());
    entry->m_Def = weapon;
    entry->m_bLocked = !other.IsEmpty() && SameName(weapon->GetName(), other);
  }
  m_iEntriesSlot = m_iWeaponSlot;
  const i32 index = GetPreferredIndex(m_iWeaponSlot);
  const i32 count = static_cast<i32>(m_Entries.GetCount());
  if (index >= 0 && index < count) {
    m_iScrollTarget = index;
    ChooseEntry(m_Entries[static_cast<u32>(index)]);
    m_iCursor = std::clamp(index, 0, count - 1);
  } else {
    m_Panel.SetWeapon(nullptr);
  }
  m_Panel.m_bVisible = true;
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

i32 UILoadout::GetPreferredIndex(i32 slot) const {
  CDB_profile* player = GetActiveProfile().Get();
  const u32 count = m_Entries.GetCount();
  for (u32 i = 0; i < count; ++i) {
    const Entry& entry = m_Entries[i];
    if (!entry.m_bLocked && Profile::IsLoadoutWeapon(player, entry.m_Def.Get(), slot == 0 ? 0u : 1u))
      return static_cast<i32>(i);
  }
  for (u32 i = 0; i < count; ++i) {
    const Entry& entry = m_Entries[i];
    if (!entry.m_bLocked && Stats::CanAfford(player, entry.m_Def.Get())) return static_cast<i32>(i);
  }
  for (u32 i = 0; i < count; ++i) {
    if (!m_Entries[i].m_bLocked) return static_cast<i32>(i);
  }
  return -1;
}

void UILoadout::ChooseEntry(Entry& entry) {
  for (Entry& each : m_Entries) each.m_bChosen = false;
  entry.m_bChosen = true;
  m_Panel.m_bVisible = true;
  m_Panel.SetWeapon(entry.m_Def.Get());
}

bool UILoadout::EquipOrBuySelected() {
  CDBGameWeaponDef* weapon = m_Panel.m_Weapon.Get();
  CDB_profile* player = GetActiveProfile().Get();
  if (weapon && Profile::HasItem(player, weapon)) {
    if (!Profile::SetLoadoutWeapon(player, weapon, m_iWeaponSlot == 0 ? 0u : 1u)) return false;
    Show(false);
    return true;
  }
  IGameServices* app = IGameServices::Get();
  if (app && weapon) app->ConfirmPurchase(weapon);
  return false;
}

// --- Frame ---------------------------------------------------------------------------------

void UILoadout::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  m_Panel.m_fFade = Toward(m_Panel.m_fFade, m_Panel.m_bVisible, kFadeRate * dt);
  if (m_Panel.m_fFade > 0.0f) m_Panel.m_fBarTimer = Toward(m_Panel.m_fBarTimer, true, kBarRate * dt);
  m_Popups.Update(context);
  if (m_spStore) m_spStore->Update(context);
  if (m_bShown) {
    m_fFade = std::min(m_fFade + kFadeRate * dt, 1.0f);
  } else {
    m_fFade = std::max(m_fFade - kFadeRate * dt, 0.0f);
    if (m_fFade <= 0.0f) return;
  }
  for (u32 i = 0; i < m_Entries.GetCount(); ++i) {
    Entry& entry = m_Entries[i];
    entry.m_bSelected = static_cast<i32>(i) == m_iCursor;
    entry.Update(context);
  }
  for (Entry& entry : m_Entries) {
    entry.m_fHighlight = Toward(entry.m_fHighlight, entry.m_bChosen, kFadeRate * dt);
    if (CDBGameWeaponDef* weapon = entry.m_Def.Get())
      weapon->m_fHighlight = std::clamp(weapon->m_fHighlight - kFlashRate * dt, 0.0f, 1.0f);
  }
  m_ScrollArea.Update(context);
  m_BackButton.Update(context);
  m_StoreButton.Update(context);
  m_ContinueButton.Update(context);
}

void UILoadout::DrawHeader(SUIDrawContext& context, const Rect& header) {
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = 0;
  draw.m_uColor0 = static_cast<u32>(255.0f * std::clamp(0.5f * context.m_fAlpha, 0.0f, 1.0f)) << 24;
  UIDraw::FillRect(draw, header);
  draw.SetFont(kFontHeader);
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(context.m_fAlpha);
  CLocString title(m_iWeaponSlot == 0 ? "ui_select_primary" : "ui_select_secondary");
  draw.GetTextBuilder().Start(title.c_str()).Write(header.x + 0.5f * header.width, header.y + 0.5f * header.height, 0);
}

void UILoadout::Draw(SUIDrawContext& context) {
  if (m_fFade <= 0.0f || !context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  if (m_Entries.IsEmpty()) BuildList();
  context.m_fAlpha = m_fFade;
  const Rect v = draw.m_rcView;
  const float w = U(545.0f);
  const float h = U(284.0f);
  Rect area{v.x, U(200.0f), v.width, 2.0f * h + U(120.0f)};
  if (!draw.IsWideScreen()) area.y = U(300.0f);
  const Rect header{v.x, area.y - U(88.0f), v.width, U(80.0f)};

  if (m_spBackdrop) draw.DrawElementFadeScaled(m_spBackdrop.Get(), 0, m_fFade);
  draw.m_iAlign = 0;
  draw.m_uColor0 = static_cast<u32>(255.0f * std::clamp(0.5f * m_fFade, 0.0f, 1.0f)) << 24;
  UIDraw::FillRect(draw, Rect{area.x, area.y - U(17.0f), area.width, area.height});
  DrawHeader(context, header);

  const float margin = U(20.0f);
  const Rect inner{area.x + margin, area.y + margin, std::max(0.0f, area.width - 2.0f * margin),
                   std::max(0.0f, area.height - 2.0f * margin)};
  m_ScrollArea.SetRect(inner);
  bool targetFound = false;
  float targetX = 0.0f;
  for (u32 i = 0; i < m_Entries.GetCount(); ++i) {
    const float column = static_cast<float>(i / 2);
    Rect card{inner.x + column * (w + U(60.0f)), (i % 2 == 0) ? inner.y : inner.y + h + U(40.0f), w, h};
    if (static_cast<i32>(i) == m_iScrollTarget) {
      targetFound = true;
      targetX = card.x;
    }
    m_ScrollArea.AddContent(card);
    m_Entries[i].m_Rect = card;
  }
  for (const Entry& entry : m_Entries) DrawCard(context, entry);

  const Rect strip{v.x, inner.y + 2.0f * h + U(80.0f), v.width, U(6.0f)};
  UIDraw::ScrollBar(draw, strip, m_ScrollArea.m_Slider, *context.m_pSetup, false, m_fFade);
  if (targetFound) {
    m_ScrollArea.m_Slider.SetTarget(0, false, -(targetX - 0.5f * v.height));
    m_iScrollTarget = -1;
  }
  m_Panel.Draw(context, area, m_iWeaponSlot);

  m_BackButton.m_Rect = UIDraw::BackButtonRect(draw);
  m_StoreButton.m_Rect = UIDraw::StoreButtonRect(draw);
  UIDraw::BackButton(context, m_BackButton);
  UIDraw::StoreButton(context, m_StoreButton);
  const TArray<Rect> corner = UILayout::CornerButtonRow(draw, 1, UILayout::GetDefaultSize(draw));
  if (corner.GetCount() > 0) m_ContinueButton.m_Rect = corner[0];
  CDBGameWeaponDef* weapon = m_Panel.m_Weapon.Get();
  const bool owned = weapon && Profile::HasItem(GetActiveProfile().Get(), weapon);
  m_ContinueButton.m_uStyle = owned ? UIButton::kStyleNormal : UIButton::kStyleGray;
  UIDraw::Button(context, m_ContinueButton, StringW());
  m_Popups.Draw(context);
  if (m_spStore) m_spStore->Draw(context);
}

// --- Input ---------------------------------------------------------------------------------

bool UILoadout::OnTap(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_spStore && m_spStore->OnTap(context)) return true;
  if (m_Popups.OnTouch(context)) return true;
  m_ScrollArea.HandleInput(context);
  m_iCursor = -1;
  for (u32 i = 0; i < m_Entries.GetCount(); ++i) {
    Entry& entry = m_Entries[i];
    if (!entry.HitTest(context)) continue;
    m_iCursor = static_cast<i32>(i);
    if (entry.m_bActivated) {
      if (!entry.m_bChosen) {
        ChooseEntry(entry);
        PlayUISound(context, "MENU_action");
      } else if (EquipOrBuySelected()) {
        PlayUISound(context, "MENU_action");
      }
    }
    break;
  }
  if (m_ContinueButton.HitTest(context) && m_ContinueButton.m_bActivated) {
    PlayUISound(context, EquipOrBuySelected() ? "MENU_back" : "MENU_locked");
  } else if (m_BackButton.HitTest(context) && m_BackButton.m_bActivated) {
    Hide(context);
  } else if (m_StoreButton.HitTest(context) && m_StoreButton.m_bActivated) {
    if (OpenStorePage(m_spStore.Get())) PlayUISound(context, "MENU_action");
  }
  return true;
}

void UILoadout::OnRelease(const STouchEvent* event) {
  if (m_spStore) m_spStore->OnRelease(event);
}

bool UILoadout::Move(u32 action, SUIInputContext& context) {
  const i32 count = static_cast<i32>(m_Entries.GetCount());
  i32 target = m_iCursor;
  if (action == kActionUp || action == kActionDown) {
    const bool up = action == kActionUp;
    const i32 next = up ? m_iCursor - 1 : m_iCursor + 1;
    const bool rowFits = up ? (m_iCursor % 2 != 0) : (m_iCursor >= 0 && m_iCursor % 2 == 0);
    if (rowFits && next >= 0 && next < count && Reachable(m_Entries[static_cast<u32>(next)])) target = next;
  } else {
    const i32 step = action == kActionLeft ? -2 : 2;
    i32 c = m_iCursor + step;
    for (i32 k = 0; k < count; ++k) {
      if (c >= count) c = 0;
      if (c < 0) c = count - 1;
      if (Reachable(m_Entries[static_cast<u32>(c)])) {
        target = c;
        break;
      }
      c += step;
    }
  }
  if (count == 0 || target == m_iCursor) return true;
  m_iCursor = std::clamp(target, 0, count - 1);
  ChooseEntry(m_Entries[static_cast<u32>(m_iCursor)]);
  m_iScrollTarget = m_iCursor;
  PlayUISound(context, "MENU_navigate");
  return true;
}

bool UILoadout::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_spStore && m_spStore->OnAction(event, context)) return true;
  if (m_Popups.OnAction(event, context)) return true;
  for (u32 action : {kActionUp, kActionDown, kActionLeft, kActionRight}) {
    if (IsActionBound(context, action, event)) return Move(action, context);
  }
  if (IsActionBound(context, kActionConfirm, event)) {
    if (EquipOrBuySelected()) PlayUISound(context, "MENU_action");
    return true;
  }
  if (IsActionBound(context, kActionBack, event)) {
    Hide(context);
    return true;
  }
  if (IsActionBound(context, kActionStore, event)) {
    if (OpenStorePage(m_spStore.Get())) PlayUISound(context, "MENU_action");
    return true;
  }
  return false;
}

bool UILoadout::OnBack(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_Popups.Back()) return true;
  if (m_spStore && m_spStore->OnBack(context)) return true;
  Hide(context);
  return true;
}

}  // namespace vost
