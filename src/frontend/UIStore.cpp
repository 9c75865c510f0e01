/*
 * Runs the store page: a bar across the screen with a scrolling row of bricks, one for each offer
 * of the platform's store, where one confirm arms a brick and the next one buys. Draw does the
 * layout: it builds the bricks when there are none or the store's revision has moved, and sets the
 * rectangles that input tests afterwards. Update moves the fade, the buttons and the gloss.
 * Closing only clears the shown flag, so the page is still drawn until its fade has run out, but
 * takes no input meanwhile.
 */
#include "frontend/UIStore.h"

#include "analytics/AnalyticsReporter.h"
#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/ScreenBlur.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/LocValues.h"
#include "frontend/RectMath.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "online/StoreDevice.h"
#include "platform/Platform.h"
#include "services/GameServices.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

// Action numbers of the keys the page answers.
constexpr u32 kActionConfirm = 1;
constexpr u32 kActionBack = 6;
constexpr u32 kActionLeft = 7;
constexpr u32 kActionRight = 8;

// Font indices of the drawer's set.
constexpr i32 kFontOfferTitle = 4;
constexpr i32 kFontCredits = 5;
constexpr i32 kFontPrompt = 6;
constexpr i32 kFontTitle = 10;

// Alignment words of the drawer.
constexpr i32 kAlignRightMiddle = kAlignRight | kAlignCentreY;
constexpr i32 kAlignRightBottom = kAlignRight | kAlignBottom;

/// Blend modes of the drawer.
constexpr i32 kBlendNormal = 0;
constexpr i32 kBlendAdd = 1;

/// Where a brick's text area starts, as a share of its width: right of the
/// well that holds the pack's picture.
constexpr float kTextAreaLeft = 0.45f;

/// The room between the bar's dark top edge and the title (UI units).
constexpr float kTitleGap = 6.0f;

/// The kind of screen effect behind the bar.
constexpr i32 kBackdropKind = 2;

// Null when there is no platform. The helpers below then answer false, and BuildOfferList leaves
// the row empty.
CStoreDevice* StoreDevice(IGameServices& services) {
  CPlatform* platform = services.GetPlatform();
  return platform ? platform->GetStoreDevice() : nullptr;
}

bool StoreIsBusy(CStoreDevice* store) { return store && store->IsBusy(); }

/// The platform's store holds a payment for the offer: it is not bought
/// again until that one ends.
bool IsPaymentWaiting(CStoreDevice* store, IStoreOffer& offer) {
  return store && store->IsPaymentWaiting(offer.GetProductId());
}

Rect ScreenRect(const CDraw2D& draw) {
  const SDrawIntRect& s = draw.m_rcScreen;
  return {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.w), static_cast<float>(s.h)};
}

}  // namespace

// --- Life ----------------------------------------------------------------------------------------

UIStore* UIStore::Create(IGameServices& services) { return new (std::nothrow) UIStore(services); }

// No bricks are built here: the first Draw that finds the page visible sees an empty list and
// builds them.
UIStore::UIStore(IGameServices& services) : m_Services(services), m_spBackdrop(CScreenBlur::Create(kBackdropKind)) {}

UIStore::~UIStore() {
  m_spBackdrop.Reset();
  m_aOutsideAreas.Clear();
  m_aBricks.Clear();
}

// --- The bricks ----------------------------------------------------------------------------------

void UIStore::BuildOfferList(const Rect& screen) {
  (void)screen;
  // Building starts from nothing, so the old bricks' arming and gloss and the selection are lost
  // with every rebuild.
  m_aBricks.Clear();
  m_iSelected = -1;
  CStoreDevice* store = StoreDevice(m_Services);
  const CDBNodePtr products = GetDBNode(m_Services.GetEngineApp(), kProductsPath);
  if (store) {
    const COfferContainer& offers = store->GetOffers();
    const u32 count = offers.GetCount();
    for (u32 i = 0; i < count; ++i) {
      UIStoreBrick* brick = m_aBricks.Append(UIStoreBrick());
      // When no brick can be appended the list ends early, and the bricks made so far stay usable.
      if (!brick) break;
      brick->m_fGlossInterval = UIStoreBrick::kGlossInterval;
      // The last brick gets zero and glosses first, the others follow towards the left. With three
      // offers the countdowns are 2, 1 and 0 times kGlossStagger.
      brick->m_fGlossCountdown = static_cast<float>(count - 1 - i) * kGlossStagger;
      IStoreOffer* offer = offers.GetAt(i);
      // A null offer keeps its brick, so brick and offer indices stay equal. Such a brick is drawn
      // as a bare tile and buys nothing.
      if (!offer) continue;
      brick->m_Offer = offer;
      // The identifier comes from the platform's store: ".." would step up
      // to "/game" itself, so it names no product.
      const String id = offer->GetProductId();
      const CDBNodePtr node = products && id != ".." ? products.ResolveChild(id.GetCStr()) : CDBNodePtr();
      // The link sits on the offer itself. DrawOffer reads the icon, the credits and the sparkle's
      // offset through it. Without a products node it gets a null target, and the offer still has
      // its brick.
      offer->GetNodeLink().SetTarget(node.Get());
    }
    // Draw compares this stamp with the store's current revision to learn that the bricks are out
    // of date.
    m_uiOfferStamp = static_cast<u32>(offers.GetRevision());
  }
  // Gives 0 when there are bricks and -1 when there are none: three bricks make min(2, 0) = 0, an
  // empty list makes min(-1, 0) = -1. The first brick is selected but not armed.
  m_iSelected = std::min(static_cast<i32>(m_aBricks.GetCount()) - 1, 0);
  m_ScrollArea.Init(false);
  m_ScrollArea.m_Slider.SetHorizontal();
  if (CDraw2D* draw = m_Services.GetDraw2D()) m_BackButton.m_Rect = UIDraw::BackButtonRect(*draw);
  m_BackButton.m_pIcon = Image(EUIImage::BUTTON_BACK);
}

void UIStore::BuildOfferList(const Rect& screen, CDraw2D& draw) {
  BuildOfferList(screen);
  // The drawer that shows the page places its back button.
  m_BackButton.m_Rect = UIDraw::BackButtonRect(draw);
}

// Drops the bricks, and with them their hold on the offers. The shown flag and the fade stay, so a
// visible page builds its row again at its next draw.
void UIStore::Reset(const Event_PlatformD*) {
  m_aBricks.Clear();
  m_iSelected = -1;
  m_iCentreRequest = -1;
}

// --- The tick ------------------------------------------------------------------------------------

void UIStore::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  if (m_bShown) {
    m_fFade = std::min(m_fFade + kFadeRate * dt, 1.0f);
  } else {
    // A closed page keeps updating while it fades. From the tick that reaches zero the rest is
    // skipped, so buttons, scrolling and gloss stand still on an invisible page.
    m_fFade -= kFadeRate * dt;
    if (m_fFade <= 0.0f) {
      m_fFade = 0.0f;
      return;
    }
  }
  for (u32 i = 0; i < m_aBricks.GetCount(); ++i) {
    UIButton& button = m_aBricks[i].m_Button;
    // m_iSelected is the one source of the selection. The button's flag is overwritten before its
    // update, so that the update works with this tick's choice.
    button.m_bSelected = static_cast<i32>(i) == m_iSelected;
    button.Update(context);
  }
  m_ScrollArea.Update(context);
  m_BackButton.Update(context);
  for (u32 i = 0; i < m_aBricks.GetCount(); ++i) {
    UIStoreBrick& brick = m_aBricks[i];
    // The gloss runs from 1 down to 0, and the countdown waits until it has finished. One round
    // therefore lasts the interval plus the time of the sweep itself.
    if (brick.m_fGloss > 0.0f) {
      brick.m_fGloss = std::max(brick.m_fGloss - kGlossRate * dt, 0.0f);
      continue;
    }
    brick.m_fGlossCountdown -= dt;
    if (brick.m_fGlossCountdown <= 0.0f) {
      brick.m_fGloss = 1.0f;
      brick.m_fGlossCountdown = brick.m_fGlossInterval;
    }
  }
}

// --- Input ---------------------------------------------------------------------------------------

bool UIStore::OnTap(SUIInputContext& context) {
  // Only a shown page claims the tap. From here on every path answers true, whether or not
  // something was hit.
  if (!m_bShown) return false;
  // While a payment waits the offers take no tap, but the page can be
  // left: a payment that never ends must not hold the player here.
  if (StoreIsBusy(StoreDevice(m_Services))) {
    if (m_BackButton.HitTest(context) && m_BackButton.m_bActivated) Close(context);
    return true;
  }
  m_ScrollArea.HandleInput(context);
  // A tap beside the bricks leaves nothing selected, but disarms nothing: a brick armed earlier
  // still buys when it is next activated.
  m_iSelected = -1;
  for (u32 i = 0; i < m_aBricks.GetCount(); ++i) {
    if (!m_aBricks[i].m_Button.HitTest(context)) continue;
    m_iSelected = static_cast<i32>(i);
    if (m_aBricks[i].m_Button.m_bActivated) ConfirmSelected(context);
    break;
  }
  if (m_BackButton.HitTest(context) && m_BackButton.m_bActivated) {
    Close(context);
    return true;
  }
  // A tap above or below the bar closes the page, but a drag does not, since it may be scrolling
  // the row.
  const CTrackedTouch* touch = context.m_pTouch;
  if (!touch || touch->m_iState == CTrackedTouch::kDrag) return true;
  for (const Rect& area : m_aOutsideAreas) {
    // Both ends of the touch must lie in the same area. A touch that starts on a brick and slides
    // off the bar, or goes from above the bar to below it, closes nothing.
    if (Contains(area, touch->m_Start.m_vScreen) && Contains(area, touch->m_Current.m_vScreen)) {
      Close(context);
      break;
    }
  }
  return true;
}

bool UIStore::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  // While the store is busy only the back key acts; the other keys are swallowed.
  if (StoreIsBusy(StoreDevice(m_Services))) {
    if (IsActionBound(context, kActionBack, event)) Close(context);
    return true;
  }
  if (IsActionBound(context, kActionLeft, event)) {
    Move(-1, context);
  } else if (IsActionBound(context, kActionRight, event)) {
    Move(1, context);
  } else if (IsActionBound(context, kActionConfirm, event)) {
    ConfirmSelected(context);
  } else if (IsActionBound(context, kActionBack, event)) {
    Close(context);
  }
  return true;
}

// Works while the store is busy too. Closing hides the page and cancels no payment.
bool UIStore::OnBack(SUIInputContext& context) {
  if (!m_bShown) return false;
  Close(context);
  return true;
}

// Flips the flag only; Update does the fading. Each call with true is reported to analytics, even
// if the page was already shown.
void UIStore::Show(bool show) {
  m_bShown = show;
  if (!show) return;
  if (CAnalyticsReporter* analytics = m_Services.GetAnalytics()) analytics->ReportIAPPageShown();
}

// Keeps at most one brick armed by clearing all of them first. The index is not checked here:
// callers must pass one that names a brick.
void UIStore::Arm(i32 index) {
  for (UIStoreBrick& brick : m_aBricks) brick.m_bArmed = false;
  m_aBricks[static_cast<u32>(index)].m_bArmed = true;
}

void UIStore::ConfirmSelected(SUIInputContext& context) {
  if (!IsBrick(m_iSelected)) return;
  UIStoreBrick& brick = m_aBricks[static_cast<u32>(m_iSelected)];
  // The first confirm only arms, so a single stray tap starts no payment. A brick reached with the
  // left and right keys was armed by Move already, and one confirm buys it.
  if (!brick.m_bArmed) {
    Arm(m_iSelected);
    PlayUISound(context, "MENU_action");
    return;
  }
  IStoreOffer* offer = brick.m_Offer.Get();
  if (!offer) return;
  // Its brick says the payment waits; a second one is not started.
  if (IsPaymentWaiting(StoreDevice(m_Services), *offer)) {
    PlayUISound(context, "MENU_locked");
    return;
  }
  // The brick stays armed: a credit pack is bought again with one more tap.
  Purchase(context, *offer);
}

void UIStore::Purchase(SUIInputContext& context, IStoreOffer& offer) {
  // Held: a store answering at once may let go of it.
  TSmartPtr<IStoreOffer> held(&offer);
  PlayUISound(context, "MENU_action");
  held->Purchase();
  // The product identifier is read after the purchase call, so the hold on the offer has to last
  // at least until here.
  if (CAnalyticsReporter* analytics = m_Services.GetAnalytics()) analytics->ReportIAPItemPressed(held->GetProductId());
  PlayUISound(context, "MENU_action");
}

// Steps the selection by -1 or 1 and wraps at both ends. With nothing selected (-1), left goes to
// the last brick and right to the first.
void UIStore::Move(i32 step, SUIInputContext& context) {
  const i32 count = static_cast<i32>(m_aBricks.GetCount());
  if (count == 0) return;
  i32 first = m_iSelected + step;
  if (step < 0 && m_iSelected <= 0) first = count - 1;
  // Catches the step past the right end: with three bricks and the last selected, first is 3 and
  // becomes 0.
  if (first >= count || first < 0) first = step > 0 ? 0 : count - 1;
  // Bricks that are locked or not enabled are passed over; when none
  // qualifies the first candidate stands.
  i32 candidate = first;
  for (i32 tries = 0; tries < count; ++tries) {
    const UIButton& button = m_aBricks[static_cast<u32>(candidate)].m_Button;
    if (button.m_bEnabled && !button.m_bLocked) break;
    // Adding count keeps the remainder from going negative: stepping left from 0 of three gives (0
    // - 1 + 3) % 3 = 2. After count steps the search is back at first.
    candidate = (candidate + step + count) % count;
    if (tries == count - 1) candidate = first;
  }
  // When the search ends on the selected brick nothing happens: no sound, and no arming. A lone
  // selected brick is therefore not armed by the left and right keys.
  if (candidate == m_iSelected) return;
  m_iSelected = std::clamp(candidate, 0, count - 1);
  Arm(m_iSelected);
  // Only noted here, because the bricks' places are worked out in Draw, which scrolls to the brick
  // and clears the request.
  m_iCentreRequest = m_iSelected;
  PlayUISound(context, "MENU_navigate");
}

void UIStore::Close(SUIInputContext& context) {
  Show(false);
  PlayUISound(context, "MENU_back");
}

// --- Drawing -------------------------------------------------------------------------------------

void UIStore::Draw(SUIDrawContext& context) {
  // Leaves before the list is looked at, so a hidden page builds no bricks. After Show, an Update
  // must raise the fade before anything appears.
  if (m_fFade <= 0.0f || !context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect R = ScreenRect(draw);
  CStoreDevice* store = StoreDevice(m_Services);
  // Clearing is enough, as the next line rebuilds an empty list. A store without offers is thus
  // asked again at every draw, and offers that come later appear by themselves.
  if (store && m_uiOfferStamp != static_cast<u32>(store->GetOffers().GetRevision())) m_aBricks.Clear();
  if (m_aBricks.GetCount() == 0) BuildOfferList(R, draw);
  context.m_fAlpha = m_fFade;

  const Vec2 b = draw.GetTileSize(Image(EUIImage::STORE_BAR));
  // As tall as its tile and centred in height: on a screen 1000 high a tile of 400 starts at 300.
  const Rect H{R.x, R.y + R.height / 2 - b.y / 2, R.width, b.y};
  DrawHeader(context, H);

  m_aOutsideAreas.Clear();
  // Rebuilt at each draw for OnTap. The areas keep 40 units away from the bar, so a tap that just
  // misses it does not close the page.
  m_aOutsideAreas.Append(Rect{R.x, R.y, R.width, H.y - U(40.0f)});
  m_aOutsideAreas.Append(Rect{R.x, H.y + H.height + U(40.0f), R.width, R.y + R.height - (H.y + H.height)});

  m_ScrollArea.SetRect(Rect{H.x + U(100.0f), H.y, std::max(H.width - U(200.0f), 0.0f), std::max(H.height, 0.0f)});
  bool centre = false;
  float centreEdge = 0.0f;
  if (m_aBricks.GetCount() > 0) {
    const Vec2 k = draw.GetTileSize(Image(EUIImage::BRICK_STORE));
    float x = H.x;
    // The bricks' middle lies at 55 percent of the bar's height. With a bar at 300 that is 400
    // high and bricks of 200, y is 300 + 220 - 100 = 420.
    const float y = H.y + 0.55f * H.height - k.y / 2;
    m_ScrollArea.ResetContent();
    for (u32 i = 0; i < m_aBricks.GetCount(); ++i) {
      Rect r{x, y, k.x, k.y};
      if (static_cast<i32>(i) == m_iCentreRequest) {
        centre = true;
        centreEdge = x;
      }
      // The row advances from x and not from r, and centreEdge was taken before the scroll area
      // got the rectangle. The button's rectangle set next is what both HitTest and DrawOffer use.
      m_ScrollArea.AddContent(r);
      m_aBricks[i].m_Button.m_Rect = r;
      x += k.x + U(100.0f);
    }
    for (const UIStoreBrick& brick : m_aBricks) DrawOffer(context, brick);
  }

  if (context.m_pSetup) {
    UIDraw::ScrollBar(draw, Rect{H.x, H.y + H.height - U(10.0f), H.width, U(6.0f)}, m_ScrollArea.m_Slider,
                      *context.m_pSetup, false, m_fFade);
  }
  // The screen's height, not its width, by design: the value only places
  // the row. A request that names no brick is dropped with it.
  if (centre) m_ScrollArea.m_Slider.SetTarget(0, false, R.height / 2 - centreEdge);
  m_iCentreRequest = -1;
  UIDraw::CreditsText(context, UIDraw::StoreButtonRect(draw));
  UIDraw::BackButton(context, m_BackButton);

  // Comes last, so that the dimming covers all the page has drawn.
  if (store && store->IsBusy()) {
    draw.DrawFade(0.5f);
    draw.DrawSpinner(Vec2{R.x + R.width / 2, R.y + R.height / 2}, store->GetBusyPhase(), 1.0f);
  }
}

void UIStore::DrawHeader(SUIDrawContext& context, const Rect& bar) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  if (a > 0.0f) draw.DrawElementFadeScaled(m_spBackdrop.Get(), 0, a);
  draw.m_iAlign = 0;
  // This white also colours the title further down, which sets no colour of its own.
  draw.m_uColor0 = PackWhite(a);
  draw.DrawTile(bar, Image(EUIImage::STORE_BAR), 0, 0);
  draw.SetFont(kFontTitle);
  // Hung from just below the bar's dark top edge and its gold rim: centred
  // on the edge, the letters were struck through by the rim.
  draw.m_iAlign = kAlignCentreX;
  CLocString title("ui_store");
  const float top = bar.y + UIDraw::kBandEdgeShare * bar.height + U(kTitleGap);
  draw.GetTextBuilder().Start(title.c_str()).Write(bar.x + bar.width / 2, top, 0);
}

void UIStore::DrawOffer(SUIDrawContext& context, const UIStoreBrick& brick) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  const UIButton& button = brick.m_Button;
  draw.m_iAlign = 0;
  // Snapping stays off for the whole brick. Both ways out turn it on again, and a new early return
  // has to do the same.
  draw.SetPixelSnap(false);
  draw.m_uColor0 = PackWhite(a);

  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  const bool keys = input && input->GetSelectionFade() > 0.0f;
  // The highlight h follows the selection while keys are in use; otherwise an armed brick has it
  // in full and others follow their press. A locked brick shows none.
  float h = keys ? button.m_fSelection : (brick.m_bArmed ? 1.0f : button.m_fPress);
  if (button.m_bLocked) h = 0.0f;
  const float g = U(10.0f) * h;
  const Rect& r = button.m_Rect;
  // Grows the brick about its centre: at h = 1 and one pixel a unit, 400 x 200 becomes 420 x 220.
  // The contents are placed from R and move along, while the button's own rectangle, used for
  // hits, keeps its size.
  const Rect R{r.x - g, r.y - g, r.width + 2 * g, r.height + 2 * g};
  draw.DrawTile(R, Image(EUIImage::BRICK_STORE), 0, 0);

  IStoreOffer* offer = brick.m_Offer.Get();
  if (!offer) {
    draw.SetPixelSnap(true);
    return;
  }
  const CMetaDataLink& node = offer->GetNodeLink();
  CPlateTile* icon = draw.FindTile(node.GetString("icon", String()).GetCStr());
  CTextBuilder& text = draw.GetTextBuilder();

  draw.SetFont(kFontOfferTitle);
  draw.m_iAlign = 0;
  draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_DEEPBLUE, a);
  text.Start(offer->GetTitle().GetCStr()).WriteFitted(R.x + U(18.0f), R.y + U(1.0f), R.width, 0);

  const u32 credits = node.GetUI32("credits", 0);
  Vec2 p{R.x + R.width - U(48.0f), R.y + U(76.0f)};
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentre;
  const float wc = draw.DrawTileScaled(0.4f, p, Image(EUIImage::ICON_CURRENCY), 0, 0);
  // The number ends 20 units left of the currency icon, whatever the icon's drawn width: for 60
  // pixels at one pixel a unit, p.x moves left by 30 + 20 = 50.
  p.x -= wc / 2 + U(20.0f);
  draw.m_iAlign = kAlignRightMiddle;
  draw.SetFont(kFontCredits);
  // Capped before the cast, as a larger u32 would turn into a negative i32.
  text.Start().AppendNumber(static_cast<i32>(std::min<u32>(credits, 0x7FFFFFFF)), 0, false).Write(p.x, p.y, 0);

  draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_LIGHTGREEN, a);
  draw.SetFont(kFontTitle);
  draw.m_iAlign = kAlignRightMiddle;
  // The price slides down by up to 14 units with the highlight: at h = 0.5 it stands 172 + 7 = 179
  // units below the brick's top.
  const float t = std::clamp(h, 0.0f, 1.0f);
  text.Start(offer->GetPrice().GetCStr())
      .WriteFitted(R.x + R.width - U(30.0f), R.y + U(172.0f) + U(14.0f) * t, R.width / 2, 0);

  // A pack whose payment waits says so in the prompt's place: that is why
  // its taps buy nothing. The prompt keeps right of the pack's well: at
  // seven tenths of the brick its first letters reach the dark well, where
  // they do not read.
  const bool waiting = IsPaymentWaiting(StoreDevice(m_Services), *offer);
  draw.SetFont(kFontPrompt);
  draw.m_iAlign = kAlignRightBottom;
  draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_DEEPBLUE, a);
  CLocString prompt = waiting ? CLocString("ui_store_payment_waiting")
                      : input ? input->GetPromptKey("ui_tap_to_purchase")
                              : CLocString("ui_tap_to_purchase");
  // Measured from the text's right edge back to the text area's left. For a brick 400 wide at one
  // pixel a unit it is 220 - 22 = 198; the text ends at 378 and so starts no further left than
  // 180, which is 0.45 of 400.
  const float width = (1.0f - kTextAreaLeft) * R.width - U(22.0f);
  text.Start(prompt.c_str()).WriteFitted(R.x + R.width - U(22.0f), R.y + R.height - U(21.0f), width, 0);
  // The frame marks the brick that the next confirm buys, by the same flag ConfirmSelected tests.
  if (brick.m_bArmed) {
    draw.m_iAlign = 0;
    UIDraw::DrawCursorFrame(draw, Rect{R.x + U(2.0f), R.y - U(6.0f), R.width, R.height - U(8.0f)}, true);
  }

  const Vec2 q{R.x + 0.2f * R.width, R.y + 0.5f * R.height};
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(a);
  draw.DrawTile(q, icon, 0, 0);

  const Vec2 offset = UIScale::Vec2(node.GetVec2("spark_offset", Vec2{0.0f, 0.0f}));
  const float slow = context.m_pSetup ? context.m_pSetup->m_fTenSecondFraction : 0.0f;
  const float pulse = context.m_pSetup ? context.m_pSetup->m_fAbsSine : 0.0f;
  draw.m_fAngle = slow * UISetup::kTurn;
  // The sparkle lies over the pack's picture and swells from 0.8 to 0.85 as the pulse goes from 0
  // to 1. Without a setup it stands still at 0.8.
  draw.DrawTileScaled(0.8f + 0.05f * pulse, Vec2{q.x + offset.x, q.y + offset.y}, Image(EUIImage::ADDITIVE_SPARKLE),
                      kTileRotated, 0);

  if (brick.m_fGloss > 0.0f) {
    // The clip keeps the gloss inside the brick, since its path starts and ends outside. Clip and
    // blend mode must both be put back, or whatever is drawn next would be cut off and added to
    // the picture.
    draw.SetClipRect(R);
    draw.SetRenderMode(kBlendAdd, 0);
    draw.m_uColor0 = PackWhite(0.1f * a);
    draw.m_iAlign = 0;
    // As m_fGloss falls from 1 to 0 the gloss crosses from right to left: its left edge is at 1.0
    // of the width for 1, at 0.25 for 0.5 and at -0.5 for 0.
    draw.DrawTile(Vec2{R.x + (1.5f * brick.m_fGloss - 0.5f) * R.width, R.y}, Image(EUIImage::STORE_BRICKGLOSS), 0, 0);
    draw.SetRenderMode(kBlendNormal, 0);
    draw.ResetClipRect();
  }
  draw.SetPixelSnap(true);
}

// --- The result popups ---------------------------------------------------------------------------

CDBNodePtr UIStore::ShowPurchaseError(IGameServices& services, i32 error) {
  // The general failure stands for every code not singled out below. The method only looks the
  // popup's node up and shows nothing itself; the answer is null without a popups node.
  const char* name = "error_purchase_fail";
  if (error == kStorePurchaseNotAllowed) {
    name = "error_purchase_payment_no_allowed";
  } else if (error == kStorePurchaseCancelled) {
    name = "error_purchase_cancelled";
  }
  const CDBNodePtr popups = GetDBNode(services.GetEngineApp(), kPopupsPath);
  return popups ? popups.ResolveChild(name) : CDBNodePtr();
}

CDBNodePtr UIStore::ShowPurchaseComplete(IGameServices& services, u32 credits, const String& icon) {
  // Set before the lookup, so the value is stored even when no popup is found.
  LocValues::SetInt(&services, "credits_iap", static_cast<i32>(credits));
  const CDBNodePtr popups = GetDBNode(services.GetEngineApp(), kPopupsPath);
  CDBNodePtr popup = popups ? popups.ResolveChild("purchase_complete") : CDBNodePtr();
  // The icon is written into the node before it is handed back, so whoever shows the popup finds
  // the pack's picture there.
  if (popup) popup->SetString("icon", icon.GetCStr());
  return popup;
}

}  // namespace vost
