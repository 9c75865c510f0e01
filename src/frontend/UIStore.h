#pragma once

// UIStore: the store page, which sells packs of credits through the
// platform's store. Opened over the page that made it, it shows the store
// device's offers as a row of bricks inside a bar across the middle of the
// screen: a first tap on a brick arms it, a second buys it, and it stays
// armed, so one more tap buys the pack again; left and right arm the
// neighbouring brick and confirm arms or buys the selected one. A tap
// above or below the bar, the back button, the back action and the owner's
// back request close it. While the store is busy it swallows every input and
// draws a busy veil. A payment the platform's store holds waiting (for its
// own screens or an approval) leaves the store free: that pack's brick says
// its payment waits and is not bought again, and the other packs sell.
//
// What a brick shows comes from the offer (title, price) and from the child
// of "/game.store" named by the offer's product identifier (icon, credits,
// sparkle offset), which the offer's node link points at. The bricks are
// built lazily by the draw and again whenever the offer container's
// revision moves.
//
// The result of a purchase does not come back to the page: the
// application's purchase handler (CApp::OnPurchaseResult) shows the popup
// that ShowPurchaseError or ShowPurchaseComplete picks. The popups are the
// children of "/game.ui.store.popups".
//
// Counted (UIStore::Create); owns its bricks, areas and backdrop, holds the
// offers weakly. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIScrollArea.h"

namespace vost {

class CDraw2D;
class CScreenBlur;
class CStoreDevice;
class IGameServices;
class IStoreOffer;

/// One offer's brick.
struct UIStoreBrick {
  static constexpr float kGlossInterval = 5.0f;

  UIButton m_Button;
  /// Null once the store device has dropped the offer.
  TWeakPtr<IStoreOffer> m_Offer;
  /// Shows the cursor frame; the next tap or confirm on it buys.
  bool m_bArmed = false;
  /// The gloss sweep's position, 1 down to 0; 0: no sweep.
  float m_fGloss = 0.0f;
  float m_fGlossInterval = 0.0f;
  /// Seconds until the next sweep.
  float m_fGlossCountdown = 0.0f;
};

class UIStore : public UIGameSubClass {
 public:
  static constexpr const char* kPopupsPath = "/game.ui.store.popups";
  static constexpr const char* kProductsPath = "/game.store";
  /// Fade rate, per second.
  static constexpr float kFadeRate = 4.0f;
  /// Seconds between the starts of neighbouring bricks' sweeps.
  static constexpr float kGlossStagger = 0.3f;
  /// Gloss fall, per second: a sweep lasts a third of a second.
  static constexpr float kGlossRate = 3.0f;

  /// A new page over `services`, which outlive it (null when out of
  /// memory); the caller takes the counted reference.
  static UIStore* Create(IGameServices& services);

  explicit UIStore(IGameServices& services);
  ~UIStore() override;

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  /// Drops the bricks, the selection and the centre request; the next
  /// visible draw builds the bricks again.
  void Reset(const Event_PlatformD* event) override;
  /// Opening reports the page shown; the fade follows in Update.
  void Show(bool show) override;
  bool OnBack(SUIInputContext& context) override;

  /// The bar with its backdrop and title.
  void DrawHeader(SUIDrawContext& context, const Rect& bar);
  void DrawOffer(SUIDrawContext& context, const UIStoreBrick& brick);
  /// One brick per offer of the store device, in the container's order,
  /// each linked to its product node; the first selected.
  void BuildOfferList(const Rect& screen);
  /// BuildOfferList, the back button placed by `draw` rather than by the
  /// application's drawer (the one the draw is given).
  void BuildOfferList(const Rect& screen, CDraw2D& draw);

  /// The error popup of a purchase that failed with `error` (the store's
  /// EStorePurchaseResult): 5 "error_purchase_payment_no_allowed", 3
  /// "error_purchase_cancelled", any other "error_purchase_fail"; null when
  /// services' database has no such node.
  static CDBNodePtr ShowPurchaseError(IGameServices& services, i32 error);
  /// The popup "purchase_complete", prepared for a purchase of `credits`:
  /// the text value "credits_iap" set to them and the popup's "icon" to
  /// `icon`. Null (with the value set) when the popup does not exist in
  /// the services' database.
  static CDBNodePtr ShowPurchaseComplete(IGameServices& services, u32 credits, const String& icon);

  const TArray<UIStoreBrick>& GetBricks() const { return m_aBricks; }
  i32 GetSelected() const { return m_iSelected; }
  bool IsShown() const override { return m_bShown; }
  float GetFade() const { return m_fFade; }
  i32 GetCentreRequest() const { return m_iCentreRequest; }
  const TArray<Rect>& GetOutsideAreas() const { return m_aOutsideAreas; }
  UIScrollArea& GetScrollArea() { return m_ScrollArea; }
  UIButton& GetBackButton() { return m_BackButton; }

 private:
  /// Arms the brick at `index` alone (a valid index).
  void Arm(i32 index);
  /// Arms the selected brick, or buys its offer when it is armed (the
  /// brick stays armed); nothing without a selection.
  void ConfirmSelected(SUIInputContext& context);
  void Purchase(SUIInputContext& context, IStoreOffer& offer);
  /// The neighbour of the selection `step` (-1 or 1) away, wrapping, armed
  /// and centred.
  void Move(i32 step, SUIInputContext& context);
  void Close(SUIInputContext& context);
  bool IsBrick(i32 index) const { return index >= 0 && static_cast<u32>(index) < m_aBricks.GetCount(); }

  IGameServices& m_Services;
  TArray<UIStoreBrick> m_aBricks;
  i32 m_iSelected = -1;
  bool m_bShown = false;
  float m_fFade = 0.0f;
  UIScrollArea m_ScrollArea;
  i32 m_iCentreRequest = -1;
  UIButton m_BackButton;
  u32 m_uiOfferStamp = ~0u;
  TArray<Rect> m_aOutsideAreas;
  TSmartPtr<CScreenBlur> m_spBackdrop;
};

}  // namespace vost
