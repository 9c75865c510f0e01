#pragma once

// UIPause: the page that covers play while it is paused. It fades in over
// a blurred snapshot of the game with a header bar (the game's logo, the
// "paused" title and the current chapter and floor), a column of up to
// three buttons at the right edge (resume, options, go home), the player's
// credits with a way into the store and, below the header, the map page
// with the minimap. It embeds its own options page, store page and popup
// manager; going home asks first ("/game.ui.confirm_go_home").
//
// The in-game root makes it with its other pages, opens it when play
// pauses and closes it when play resumes; the page itself stops nothing
// but the game's sounds. Its draw publishes the content rectangle (one for
// the whole program) that the map lays itself out in.
//
// Counted (the in-game root holds it); owns its sub-pages, backdrop and
// buttons. Main thread only, inside the root's update, draw and input.

#include "draw2d/ScreenBlur.h"
#include "draw2d/UIAtlas.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIOptions.h"
#include "frontend/UIPopupManager.h"
#include "frontend/UIStore.h"
#include "hud/UIPauseMap.h"

namespace vost {

class CDraw2D;
class IScreenServices;

/// One button of the bar: the button, then what it runs.
struct SPauseEntry : UIButton {
  /// "resume", "options" or "dlg_gohome".
  String m_sKind;
  /// The console command the go-home entry's popup leads to; empty for
  /// the others.
  String m_sArgument;
};

class UIPause : public UIGameSubClass {
 public:
  /// The open options, by index.
  enum EOption : u32 { kOptionWorld = 0, kOptionLocal, kOptionShowOptions, kOptionShowResume, kOptionShowGoHome };
  static constexpr u32 kOptionCount = 5;
  /// Fade change per second.
  static constexpr float kFadeRate = 4.0f;
  /// Below this the page is not drawn.
  static constexpr float kLeastFade = 0.0001f;
  static constexpr i32 kBackdropDownscale = 2;
  static constexpr const char* kGoHomePopup = "/game.ui.confirm_go_home";
  /// The game input's actions the page answers.
  static constexpr u32 kActionConfirm = 1;
  static constexpr u32 kActionBack = 6;
  static constexpr u32 kActionPause = 14;
  static constexpr u32 kActionStore = 18;
  static constexpr u32 kActionPrevious = 19;
  static constexpr u32 kActionNext = 20;
  /// The content rectangle's height is kept within these.
  static constexpr float kMinContentHeight = 200.0f;
  static constexpr float kMaxContentHeight = 3000.0f;

  /// A new page with its map, options, backdrop and store, over
  /// `services`, which outlive it; null without memory.
  static TSmartPtr<UIPause> Create(IScreenServices& services);

  explicit UIPause(IScreenServices& services);
  ~UIPause() override;

  // --- Page operations ---------------------------------------------------------------------

  /// Backdrop, header, map, buttons, credits, options page and popups at
  /// the fade; then the store page.
  void Draw(SUIDrawContext& context) override;
  /// The store page in every state; the rest while the fade is above 0.
  void Update(SUIUpdateContext& context) override;
  /// While open every tap is taken.
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override;
  /// While open the touch is claimed from the controls.
  bool OnTouchDown(SUIInputContext& context) override;
  /// While open every key is taken.
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  void OnAppActivity(const Event_Active& event) override;
  /// The map page's, the store page's and the options page's.
  void Reset(const Event_PlatformD* event) override;

  // --- The page's own ----------------------------------------------------------------------

  /// The minimap's picture, painted before the world renders; only while
  /// open on the map page.
  void PreRender(SUIDrawContext& context);
  /// Opens with the five options (kOptionCount values): the entries
  /// rebuilt, the first selected, the backdrop captured again, the game's
  /// sounds paused, "MENU_action".
  void Open(const bool* options);
  /// Fades out, or at once when `immediate`.
  void Close(bool immediate);
  /// Runs entry `index` by its kind, asking the context's operations to
  /// resume; nothing for another index or kind.
  void RunEntry(u32 index, SUIContext& context);
  /// The header bar `bar` at slide `t` (0..1) and opacity `alpha`.
  void DrawHeader(CDraw2D& draw, const Rect& bar, float t, float alpha);
  /// The chapter's display name, ", ", "ui_floor", a space and the floor
  /// counted from 1.
  static StringW GetFloorLine();
  /// The "Deaccel" ease of the header's slide at `t`.
  static float Ease(float t);

  /// The content rectangle of the latest draw (zero before any).
  static const Rect& GetContentRect() { return ms_ContentRect; }
  static void SetContentRect(const Rect& rect) { ms_ContentRect = rect; }

  bool IsOpen() const { return m_bOpen != 0; }
  bool IsShown() const override { return IsOpen(); }
  float GetFade() const { return m_fFade; }
  void SetFade(float fade) { m_fFade = fade; }
  i32 GetSelected() const { return m_iSelected; }
  void SetSelected(i32 selected) { m_iSelected = selected; }
  u32 GetEntryCount() const { return m_aEntries.GetCount(); }
  SPauseEntry& GetEntry(u32 index) { return m_aEntries[index]; }
  const bool* GetOptions() const { return m_abOptions; }
  UIOptions* GetOptionsPage() const { return m_spOptions.Get(); }
  UIStore* GetStore() const { return m_spStore.Get(); }
  UIPauseMap* GetMapPage() const { return m_spMap.Get(); }
  UIGameSubClass* GetCurrentPage() const { return m_pCurrent; }
  UIPopupManager& GetPopups() { return m_Popups; }
  CScreenBlur* GetBackdrop() const { return m_spBackdrop.Get(); }
  UIButton& GetCreditsButton() { return m_Credits; }

 private:
  void AddEntry(const char* caption, EUIImage icon, const char* kind, const char* argument);
  /// The selection moved by `step` (-1 or 1), wrapping and skipping
  /// entries that are disabled or locked.
  void StepSelection(i32 step);
  void ShowStore(CUISoundBank* sounds);

  static Rect ms_ContentRect;

  IScreenServices& m_Services;
  TArray<SPauseEntry> m_aEntries;
  i32 m_iSelected = -1;
  u8 m_bOpen = 0;
  float m_fFade = 0.0f;
  bool m_abOptions[kOptionCount] = {true, true, true, true, true};
  TSmartPtr<UIOptions> m_spOptions;
  UIGameSubClass* m_pCurrent = nullptr;
  UIPopupManager m_Popups;
  TSmartPtr<CScreenBlur> m_spBackdrop;
  TSmartPtr<UIPauseMap> m_spMap;
  UIButton m_Credits;
  TSmartPtr<UIStore> m_spStore;
};

}  // namespace vost
