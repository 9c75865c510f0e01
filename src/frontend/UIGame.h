#pragma once

// UIGame: the base of the two UI roots, the front end of the MENU state and
// the in-game root of the GAME state. It holds the game world the screen
// shows (a new empty one when it is given none), gives every root operation
// through which its app state feeds it frames, draws and input a body that
// does nothing (Back answers true), and plays the root's screen transition.
//
// UIScreenTransition: the elevator screen (CApp::GetElevatorScreen) closing
// over the screen ("TransIn") or opening from it ("TransOut"). While it runs
// the roots take no input; when its animation is done the completion
// callback fires, and the screen stays drawn only when a callback ran (the
// closed doors then cover the switch to the next state).
//
// While the transition runs, each root's input operations answer true and
// do nothing else; keys and back reach pages with a record that stands for
// no touch (CTrackedTouch's default), made on the stack for the call.
//
// Each root is its pages' IUIOperations: the base answers the achievements
// screen for both, the front end and the in-game root add their own.
//
// Counted; the owning state holds its root. The world is held counted; the
// transition's callback target weakly. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIOperations.h"
#include "frontend/UIPageList.h"
#include "platform/PlatformEvents.h"
#include "platform/TouchEvent.h"

namespace vost {

class CGameWorld;
class CSGCamera;
class CTrackedTouch;
class IScreenServices;
class UIGame;
class UIGameSubClass;
struct SUIDrawContext;
struct SUIInputContext;
struct SUIUpdateContext;

struct UIScreenTransition {
  using Callback = void (UIGame::*)();

  /// Calls the callback on its target when both are set and the target
  /// lives; whether it called.
  bool FireCallback();
  /// Target released, function cleared.
  void ClearCallback();

  TWeakPtr<UIGame> m_Target;
  Callback m_pfnCallback = nullptr;
  /// The elevator screen is drawn over the root.
  bool m_bActive = false;
  /// The animation plays; input is blocked.
  bool m_bRunning = false;
};

class UIGame : public CRefObject, public IUIOperations {
 public:
  /// Holds `world`, or a new empty world over `services` for null (none
  /// without memory). The transition plays on the services' elevator
  /// screen; `services` outlive the root, and a root without them (one that
  /// stands alone) has no transition to wait for.
  UIGame(IScreenServices* services, CGameWorld* world);
  ~UIGame() override;
  UIGame(const UIGame&) = delete;
  UIGame& operator=(const UIGame&) = delete;

  // --- Root operations; each does nothing (or answers false) here ---------------------

  /// The application's start-up loading has finished.
  virtual void OnDataLoaded() {}
  /// Once per tick, `dt` seconds.
  virtual void Update(float dt) { (void)dt; }
  /// The frame's draw.
  virtual void OnEvent(const Event_Draw& event) { (void)event; }
  /// The platform's general event.
  virtual bool OnPlatformEvent(const Event_Platform& event) {
    (void)event;
    return false;
  }
  virtual bool OnRawTouch(const STouchEvent& event) {
    (void)event;
    return false;
  }
  /// Two further platform notifications around the mouse wheel's, which
  /// gives its steps.
  virtual bool OnInputEventA(const Event_PlatformA& event) {
    (void)event;
    return false;
  }
  virtual bool OnWheel(const Event_PlatformB& event) {
    (void)event;
    return false;
  }
  virtual bool OnInputEventB(const Event_PlatformC& event) {
    (void)event;
    return false;
  }
  /// A key or game-controller action.
  virtual void OnKeyAction(const Event_Key& event) { (void)event; }
  virtual void OnAppActivity(const Event_Active& event) { (void)event; }
  /// Every tracked touch released; `event` may be null.
  virtual void OnTouchRelease(const STouchEvent* event) { (void)event; }
  /// The touch controller's report of a decided touch, every update;
  /// whether something handled it.
  virtual bool OnTouchReport(CTrackedTouch& touch) {
    (void)touch;
    return false;
  }
  /// The touch controller's word that a touch begins; whether something
  /// claimed it.
  virtual bool OnTouchBegin(CTrackedTouch& touch) {
    (void)touch;
    return false;
  }
  /// The free camera has the view.
  virtual bool IsFreeCameraActive() { return false; }
  /// A spare notification: no root takes it and nothing sends it.
  virtual void SpareNotifyA() {}
  /// A script command of the playing state; whether it was carried out.
  virtual bool OnStateCommand(const char* name, const TArray<String>& args) {
    (void)name;
    (void)args;
    return false;
  }
  /// Spare queries and notifications, in the root interface for a root that
  /// needs one more: none answers anything but false here, no root takes
  /// them and nothing asks them.
  virtual bool SpareQueryA() { return false; }
  virtual void SpareNotifyB() {}
  virtual bool SpareQueryB() { return false; }
  virtual bool SpareQueryC() { return false; }
  virtual void SpareNotifyC() {}
  /// Shows the popup at once.
  virtual void ShowPopup(const CDBNodePtr& popup, i32 argument) {
    (void)popup;
    (void)argument;
  }
  /// Keeps the popup to show later.
  virtual void QueuePopup(const CDBNodePtr& popup, i32 argument) {
    (void)popup;
    (void)argument;
  }
  /// The part of the screen the root keeps for itself: none (the zero
  /// rectangle) for every root.
  virtual Rect GetReservedRect() const { return Rect{}; }
  virtual void SpareNotifyD() {}
  virtual bool SpareQueryD() { return false; }
  virtual void SpareNotifyE() {}
  /// A platform notification asking the pages to lay themselves out again.
  virtual void Reset(const Event_PlatformD* event) { (void)event; }
  /// The player asked to go back; whether it was taken.
  virtual bool Back() { return true; }
  /// The owning state became current.
  virtual void OnEnter() {}
  /// The owning state stops being current.
  virtual void OnLeave() {}

  // --- IUIOperations ------------------------------------------------------------------------

  /// The achievements manager of the world's application shows its screen.
  void ShowAchievements() override;

  // --- The screen transition ---------------------------------------------------------------

  /// Stores the callback (a null target clears it), then StartTransitionIn.
  void StartTransitionInWithCallback(UIGame* target, UIScreenTransition::Callback callback);
  /// Active and running; the elevator screen's "TransIn" (doors closing).
  void StartTransitionIn();
  /// Active and running; "TransOut" (doors opening).
  void StartTransitionOut();
  /// Nothing unless running. When the elevator screen's animation is done:
  /// running cleared, the callback fired, active cleared when nothing was
  /// called; true. Else the elevator screen advances by the context's dt;
  /// false.
  bool UpdateTransition(const SUIUpdateContext& context);
  /// The elevator screen with the context's drawer, while active.
  void DrawTransition(const SUIDrawContext& context);
  /// Active cleared; running kept.
  void HideTransition() { m_Transition.m_bActive = false; }
  bool IsTransitionRunning() const { return m_Transition.m_bRunning; }
  bool IsTransitionActive() const { return m_Transition.m_bActive; }
  UIScreenTransition& GetTransition() { return m_Transition; }

  // --- The pages the root holds ------------------------------------------------------------

  /// Holds `page` counted and lists it in the page list, above the others;
  /// false for null (a caller's fault) or without memory.
  bool AddPage(UIGameSubClass* page);
  u32 GetPageCount() const { return m_aPages.GetCount(); }
  /// The page added `index`th; null from `GetPageCount()` on (a caller's
  /// fault).
  UIGameSubClass* GetPage(u32 index) const;

  CGameWorld* GetWorld() const { return m_spWorld.Get(); }
  /// The camera touch positions are unprojected through, asked at each
  /// touch event; null here.
  virtual CSGCamera* GetTouchCamera() { return nullptr; }

 protected:
  // Through the page list: draw and update reach the pages first added
  // first; taps, keys and back the last added first, stopping at the first
  // that takes them. BackPages answers whether a page took it.
  void DrawPages(SUIDrawContext& context);
  void UpdatePages(SUIUpdateContext& context);
  bool TapPages(SUIInputContext& context);
  bool TouchDownPages(SUIInputContext& context);
  bool ActionPages(const Event_Key& event, SUIInputContext& context);
  bool BackPages(SUIInputContext& context);
  void ReleasePages(const STouchEvent* event);

  UIScreenTransition m_Transition;

 private:
  IScreenServices* m_pServices;
  TSmartPtr<CGameWorld> m_spWorld;
  TArray<TSmartPtr<UIGameSubClass>> m_aPages;
  UIPageList m_PageList;
};

}  // namespace vost
