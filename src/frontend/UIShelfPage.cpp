/*
 * Runs a fading page of item cards, from building the list to equipping an item or asking for its
 * purchase. Show only sets a flag; Update moves the fade towards it, and the first visible Draw
 * without cards calls BuildList. Draw also gives each card and corner button its rectangle. Taps
 * and keys both end in ChooseEntry or EquipOrBuySelected, after the store page and the popups have
 * had their turn. A wish to scroll to a card waits in m_iScrollTarget until Draw knows where that
 * card stands.
 */
#include "frontend/UIShelfPage.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/ScreenBlur.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "frontend/UIStore.h"
#include "frontend/UIStoreLink.h"
#include "items/Inventory.h"
#include "progress/Profile.h"

#include <algorithm>

namespace vost {

namespace {

/// The backdrop's blur works on a quarter of the screen.
constexpr i32 kBackdropDownscale = 2;
constexpr i32 kFontHeader = 10;

// Black has zero colour bytes, so only the alpha byte is built: 0.5 gives 127, the word
// 0x7F000000.
u32 Black(float alpha) { return static_cast<u32>(255.0f * std::clamp(alpha, 0.0f, 1.0f)) << 24; }

float Toward(float value, bool up, float step) { return std::clamp(value + (up ? step : -step), 0.0f, 1.0f); }

// Used by the key moves, which skip such cards; taps do not ask it.
bool Reachable(const UIShelfPage::Entry& entry) { return entry.m_bEnabled && !entry.m_bLocked; }

}  // namespace

// --- Lists ---------------------------------------------------------------------------------

UIShelfPage::Entry* UIShelfPage::EntryList::InsertAt(i32 index) {
  // An index equal to the count is allowed, since that is how Append adds at the end.
  if (index < 0 || static_cast<u32>(index) > m_aEntries.GetCount()) return nullptr;
  return m_aEntries.InsertAt(static_cast<u32>(index), Entry());
}

// --- Life ----------------------------------------------------------------------------------

UIShelfPage::UIShelfPage(IScreenServices& services, const SShelfLayout& layout)
    : m_Services(services), m_Layout(layout), m_Popups(&services) {
  m_spStore = UIStore::Create(services);
  m_spBackdrop = CScreenBlur::Create(kBackdropDownscale);
  // The command is registered only when the listener could be bound to this page.
  if (m_CommandListener.Bind(this, &UIShelfPage::OnCommand)) RegisterOpenStore(services, m_CommandListener);
}

// The listener is a member bound to this object, so it has to be unregistered before the members
// are destroyed.
UIShelfPage::~UIShelfPage() { UnregisterCommands(m_Services, m_CommandListener); }

void UIShelfPage::OnCommand(const CDBCommandCall& call, CContext*) {
  // The listener stays registered while the page is hidden, so the shown flag decides whether the
  // command does anything.
  if (m_bShown && call.m_uId == kOpenStoreCommandId) OpenStorePage(m_Services, m_spStore.Get());
}

void UIShelfPage::DropEntries() {
  // References to entries are invalid from here on. The chosen item and the cursor are kept, and
  // the empty list makes the next visible Draw build the cards anew.
  m_Entries.Clear();
  OnEntriesDropped();
}

void UIShelfPage::Reset(const Event_PlatformD* event) {
  DropEntries();
  if (m_spStore) m_spStore->Reset(event);
  if (m_spBackdrop) m_spBackdrop->CreateTargets();
}

void UIShelfPage::Show(bool show) {
  // Nothing appears or vanishes here: Update moves m_fFade at kFadeRate, so a full fade takes a
  // quarter of a second.
  m_bShown = show;
  // The screen behind has changed since the page last showed.
  if (show && m_spBackdrop) m_spBackdrop->MarkDirty();
}

void UIShelfPage::SetShownImmediate(bool show) {
  m_bShown = show;
  m_fFade = show ? 1.0f : 0.0f;
  if (show && m_spBackdrop) m_spBackdrop->MarkDirty();
}

void UIShelfPage::Hide(SUIInputContext& context) {
  Show(false);
  PlayUISound(context, "MENU_back");
}

// --- The list ------------------------------------------------------------------------------

void UIShelfPage::BuildList() {
  // Clearing first keeps a second build from adding the same cards again. The choice is forgotten
  // too, so an item from the last build cannot stay chosen when no card is picked below.
  DropEntries();
  m_Chosen.Reset();
  CFactoryContext* factory = m_Services.GetFactoryContext();
  for (CDBGameEquipmentDef* item : CollectItems()) {
    // An item whose resources fail to load is listed all the same.
    if (factory) CDBNodePtr(item).LoadResources(factory, 0);
    Entry* entry = m_Entries.Append();
    // Without memory the list ends here and the page works with the cards already made.
    if (!entry) break;
    entry->SetCaption(item->m_sDisplay.GetCStr());
    entry->m_Def = item;
    entry->m_bLocked = IsLocked(item);
  }
  const i32 index = GetFirstChoice();
  const i32 count = static_cast<i32>(m_Entries.GetCount());
  // The subclass may answer -1 or an index past a list that was cut short, so both ends are
  // checked before the entry is used. In that case no card is chosen and the subclass hears of it
  // through OnChosen(nullptr).
  if (index >= 0 && index < count) {
    if (m_Layout.m_bScrollToChosen) m_iScrollTarget = index;
    ChooseEntry(m_Entries[static_cast<u32>(index)]);
    m_iCursor = std::clamp(index, 0, count - 1);
  } else {
    OnChosen(nullptr);
  }
  m_ScrollArea.Init(false);
  m_ScrollArea.m_Slider.SetHorizontal();
  if (CDraw2D* draw = m_Services.GetDraw2D()) {
    m_BackButton.m_Rect = UIDraw::BackButtonRect(*draw);
    m_StoreButton.m_Rect = UIDraw::StoreButtonRect(*draw);
  }
  m_BackButton.m_pIcon = UIAtlas_GetTile(EUIImage::BUTTON_BACK);
  m_ContinueButton.SetCaption("ui_continue");
  m_ContinueButton.m_pIcon = UIAtlas_GetTile(EUIImage::ICON_CONTINUE);
}

void UIShelfPage::ChooseEntry(Entry& entry) {
  // Clearing every flag before setting one keeps at most one card chosen, even when the same card
  // is chosen again. The item is also held apart from the cards, by a weak pointer, so it can be
  // asked for after they are dropped.
  for (Entry& each : m_Entries) each.m_bChosen = false;
  entry.m_bChosen = true;
  m_Chosen = entry.m_Def.Get();
  OnChosen(m_Chosen.Get());
}

bool UIShelfPage::EquipOrBuySelected() {
  CDBGameEquipmentDef* item = m_Chosen.Get();
  if (!item) return false;
  CDB_profile* player = GetActiveProfile().Get();
  // Three outcomes share two results: only an equip that succeeds closes the page and returns
  // true. A loadout that refuses the item and a purchase request both return false and leave the
  // page open with the item still chosen, so the same press can equip it once it is owned.
  if (Profile::HasItem(player, item)) {
    if (!Equip(player, item)) return false;
    Show(false);
    return true;
  }
  m_Services.ConfirmPurchase(item);
  return false;
}

// --- Frame ---------------------------------------------------------------------------------

void UIShelfPage::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  // The panel, the popups and the store page are updated before the early return below, so they go
  // on running while this page is hidden.
  UpdatePanel(dt);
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
    // A cursor of -1 matches no card, so nothing is selected after a tap beside the cards.
    entry.m_bSelected = static_cast<i32>(i) == m_iCursor;
    entry.Update(context);
  }
  for (Entry& entry : m_Entries) {
    entry.m_fHighlight = Toward(entry.m_fHighlight, entry.m_bChosen, kFadeRate * dt);
    // The purchase flash is stored in the item, not in the card, and fades from 1 to 0 in half a
    // second. It decays only while this page is visible and a card points to the item.
    if (CDBGameEquipmentDef* item = entry.m_Def.Get())
      item->m_fHighlight = std::clamp(item->m_fHighlight - kFlashRate * dt, 0.0f, 1.0f);
  }
  m_ScrollArea.Update(context);
  m_BackButton.Update(context);
  m_StoreButton.Update(context);
  m_ContinueButton.Update(context);
}

void UIShelfPage::DrawHeader(SUIDrawContext& context, const Rect& header) {
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = 0;
  draw.m_uColor0 = Black(0.5f * m_fFade);
  UIDraw::FillRect(draw, header);
  draw.SetFont(kFontHeader);
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(m_fFade);
  CLocString title(GetHeaderKey());
  draw.GetTextBuilder().Start(title.c_str()).Write(header.x + 0.5f * header.width, header.y + 0.5f * header.height, 0);
}

Rect UIShelfPage::ListArea(CDraw2D& draw, const Vec2& card) const {
  const Rect& v = draw.m_rcView;
  const float rows = static_cast<float>(m_Layout.m_uRows);
  // The card size is already scaled, so only the gap and the padding go through U. With two rows
  // of 200, a scaled gap of 40 and a scaled padding of 40, the area is 400 + 40 + 40 = 480 high.
  const float height = m_Layout.m_fAreaShare > 0.0f
                           ? m_Layout.m_fAreaShare * v.height
                           : rows * card.y + (rows - 1.0f) * U(m_Layout.m_fRowGap) + U(m_Layout.m_fAreaPadding);
  return Rect{v.x, U(draw.IsWideScreen() ? 200.0f : 300.0f), v.width, height};
}

void UIShelfPage::Draw(SUIDrawContext& context) {
  if (m_fFade <= 0.0f || !context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  // Placed after the visibility test, so item resources are not loaded for a page nobody sees.
  if (m_Entries.IsEmpty()) BuildList();
  // The drawing helpers that are given only the context take the page's fade from here.
  context.m_fAlpha = m_fFade;
  const Rect v = draw.m_rcView;
  const Vec2 card = GetCardSize(draw);
  const Rect area = ListArea(draw, card);
  const Rect header{area.x, area.y - U(m_Layout.m_fHeaderGap), area.width, U(80.0f)};

  if (m_spBackdrop) draw.DrawElementFadeScaled(m_spBackdrop.Get(), 0, m_fFade);
  draw.m_iAlign = 0;
  draw.m_uColor0 = Black(m_Layout.m_fFillAlpha * m_fFade);
  UIDraw::FillRect(draw, Rect{area.x, area.y - U(m_Layout.m_fFillAbove), area.width, area.height});
  DrawHeader(context, header);

  const float margin = U(20.0f);
  const Rect inner{area.x + margin, area.y + margin, std::max(0.0f, area.width - 2.0f * margin),
                   std::max(0.0f, area.height - 2.0f * margin)};
  m_ScrollArea.SetRect(inner);
  // A layout with no rows counts as one, since the loop below divides by this number.
  const u32 rows = std::max(m_Layout.m_uRows, 1u);
  const float rowStep = card.y + U(m_Layout.m_fRowGap);
  const float block = static_cast<float>(rows) * rowStep - U(m_Layout.m_fRowGap);
  // The last row has no gap after it: two rows of 200 with a gap of 40 make a block of 2 x 240 -
  // 40 = 440. With m_fRowsAt 0.5 and an inner height of 500, the block starts 250 - 220 = 30 below
  // the inner top.
  const float top = m_Layout.m_fRowsAt < 0.0f ? inner.y : inner.y + m_Layout.m_fRowsAt * inner.height - 0.5f * block;
  bool targetFound = false;
  float targetX = 0.0f;
  for (u32 i = 0; i < m_Entries.GetCount(); ++i) {
    // Cards fill a column before starting the next: with two rows, card 5 stands in column 2, row
    // 1.
    const u32 columnIndex = i / rows;
    const float column = static_cast<float>(columnIndex);
    Rect rect{inner.x + column * (card.x + U(m_Layout.m_fColumnGap)), top + static_cast<float>(i % rows) * rowStep,
              card.x, card.y};
    // The target's place is noted before the rectangle is handed to the scroll area, and is used
    // once all the cards have been added.
    if (static_cast<i32>(i) == m_iScrollTarget) {
      targetFound = true;
      targetX = rect.x;
    }
    m_ScrollArea.AddContent(rect);
    m_Entries[i].m_Rect = rect;
  }
  for (const Entry& entry : m_Entries) DrawCard(context, entry);

  const Rect strip{area.x, area.y + area.height - U(m_Layout.m_fStripInset), area.width, U(6.0f)};
  UIDraw::ScrollBar(draw, strip, m_ScrollArea.m_Slider, *context.m_pSetup, false, m_fFade);
  if (targetFound) {
    m_ScrollArea.m_Slider.SetTarget(0, false, -(targetX - 0.5f * v.height));
    // Cleared so that one request scrolls once and the player can then scroll freely. While no
    // card matches the target, the request stays.
    m_iScrollTarget = -1;
  }
  DrawPanel(context, area, strip);

  m_BackButton.m_Rect = UIDraw::BackButtonRect(draw);
  m_StoreButton.m_Rect = UIDraw::StoreButtonRect(draw);
  UIDraw::BackButton(context, m_BackButton);
  UIDraw::StoreButton(context, m_StoreButton);
  const TArray<Rect> corner = UILayout::CornerButtonRow(draw, 1, UILayout::GetDefaultSize(draw));
  if (corner.GetCount() > 0) m_ContinueButton.m_Rect = corner[0];
  CDBGameEquipmentDef* chosen = m_Chosen.Get();
  const bool owned = chosen && Profile::HasItem(GetActiveProfile().Get(), chosen);
  // Gray tells that the item is not owned or that nothing is chosen. The button still reacts,
  // because pressing it is how the purchase of the chosen item is requested.
  m_ContinueButton.m_uStyle = owned ? UIButton::kStyleNormal : UIButton::kStyleGray;
  UIDraw::Button(context, m_ContinueButton, StringW());
  // The popups and then the store page are drawn last and so lie over the cards; OnTap asks them
  // in the opposite order, topmost first.
  m_Popups.Draw(context);
  if (m_spStore) m_spStore->Draw(context);
}

// --- Input ---------------------------------------------------------------------------------

bool UIShelfPage::OnTap(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_spStore && m_spStore->OnTap(context)) return true;
  if (m_Popups.OnTouch(context)) return true;
  m_ScrollArea.HandleInput(context);
  // A tap that meets no card leaves the cursor at -1. Up and down then do nothing until another
  // card is picked, while left and right start from an end of the list.
  m_iCursor = -1;
  for (u32 i = 0; i < m_Entries.GetCount(); ++i) {
    Entry& entry = m_Entries[i];
    if (!entry.HitTest(context)) continue;
    m_iCursor = static_cast<i32>(i);
    // Touching a card is enough to move the cursor; only an activated one is chosen or, when it
    // was chosen before, equipped or bought.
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
    // The call does the work and its result picks the sound; either sound may be null for silence.
    const char* sound = EquipOrBuySelected() ? m_Layout.m_pszContinued : m_Layout.m_pszNotContinued;
    if (sound) PlayUISound(context, sound);
  } else if (m_BackButton.HitTest(context) && m_BackButton.m_bActivated) {
    Hide(context);
  } else if (m_StoreButton.HitTest(context) && m_StoreButton.m_bActivated) {
    if (OpenStorePage(m_Services, m_spStore.Get())) PlayUISound(context, "MENU_action");
  }
  return true;
}

void UIShelfPage::OnRelease(const STouchEvent* event) {
  if (m_spStore) m_spStore->OnRelease(event);
}

void UIShelfPage::Move(u32 action, SUIInputContext& context) {
  const i32 count = static_cast<i32>(m_Entries.GetCount());
  const i32 rows = static_cast<i32>(std::max(m_Layout.m_uRows, 1u));
  i32 target = m_iCursor;
  if (action == kActionUp || action == kActionDown) {
    // Within the cursor's column only.
    const bool up = action == kActionUp;
    const i32 next = up ? m_iCursor - 1 : m_iCursor + 1;
    const bool inColumn = m_iCursor >= 0 && (up ? m_iCursor % rows != 0 : m_iCursor % rows != rows - 1);
    // With two rows, card 3 is the lower one of its column: up leads to 2 and down is refused, as
    // it would enter the next column. The test against the count covers a last column that is not
    // full.
    if (inColumn && next < count && Reachable(m_Entries[static_cast<u32>(next)])) target = next;
  } else {
    const i32 step = action == kActionLeft ? -rows : rows;
    i32 c = m_iCursor + step;
    // At most one try per card, so the search ends even when no card can be reached. Running off
    // an end lands on the first or last card, not on the same row: with six cards in two rows,
    // right from 5 gives 7 and becomes 0, left from 1 gives -1 and becomes 5.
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
  // An empty list must leave here, since the clamp below needs an upper bound of at least 0. A
  // move that finds no other card makes no sound and chooses nothing.
  if (count == 0 || target == m_iCursor) return;
  m_iCursor = std::clamp(target, 0, count - 1);
  ChooseEntry(m_Entries[static_cast<u32>(m_iCursor)]);
  m_iScrollTarget = m_iCursor;
  PlayUISound(context, "MENU_navigate");
}

bool UIShelfPage::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_spStore && m_spStore->OnAction(event, context)) return true;
  if (m_Popups.OnAction(event, context)) return true;
  for (u32 action : {kActionUp, kActionDown, kActionLeft, kActionRight}) {
    // One row has no up and down.
    if (m_Layout.m_uRows < 2 && (action == kActionUp || action == kActionDown)) continue;
    if (IsActionBound(context, action, event)) {
      Move(action, context);
      return true;
    }
  }
  if (IsActionBound(context, kActionConfirm, event)) {
    // Silent when the item was refused or its purchase was requested; the layout's two sounds
    // belong to the continue button alone.
    if (EquipOrBuySelected()) PlayUISound(context, "MENU_action");
    return true;
  }
  if (IsActionBound(context, kActionBack, event)) {
    Hide(context);
    return true;
  }
  if (IsActionBound(context, kActionStore, event)) {
    if (OpenStorePage(m_Services, m_spStore.Get())) PlayUISound(context, "MENU_action");
    return true;
  }
  // Up and down on a one-row page also end here, unless they are bound to one of the actions
  // above.
  return m_Layout.m_bTakesEveryKey;
}

bool UIShelfPage::OnBack(SUIInputContext& context) {
  if (!m_bShown) return false;
  // A back closes one layer at a time: a popup, then the store page, and the page itself only when
  // neither took it.
  if (m_Popups.Back()) return true;
  if (m_spStore && m_spStore->OnBack(context)) return true;
  Hide(context);
  return true;
}

}  // namespace vost
