#pragma once

// CMenuPageStack: the navigator of a data-driven menu. It knows the menu's
// pages by name, keeps the history of shown pages as a stack with the
// current page last, moves forward (PushPage) and back (Back), shows named
// message pages over the current page, starts the on-screen keyboard for the
// current page, starts the fader with a named callback, and tells a listener
// of every page change. Menu actions (CMenuAction) and the value slider call
// it.
//
// A concrete menu derives from it, supplies OnEvent, ShowPage and
// ResetStack, and fills its tables: the registered pages, the message pages,
// the callbacks, the listener, the fader and the keyboard. PushPage and Back
// read the page stack and change neither it nor the registered pages: the
// concrete menu's ShowPage and ResetStack keep the stack, so that its last
// entry is the current page.
//
// Pages, message pages, the listener, the fader and the keyboard belong to
// the concrete menu, which keeps them alive while they are set here; the
// callbacks are counted. Page names and message keys compare byte for byte,
// letter case included. Main thread only.

#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "ui/MenuCallback.h"
#include "ui/MenuMessageKey.h"

namespace vost {

class CKeyboardRequest;
class CMenuFader;
class CMenuPage;
class IKeyboardHandler;
class IMenuPageListener;

class CMenuPageStack {
 public:
  /// PushPage's flags.
  enum : u32 {
    /// ResetStack first; the listener hears of a root push.
    kPushRoot = 0x1,
    /// The listener hears that the page is not added to the history.
    kPushNotAdded = 0x2,
    /// The current page is neither named to the listener nor left.
    kPushNoSource = 0x4,
    /// ResetStack first, and fade in after the push.
    kPushResetWithFade = 0x8,
  };

  /// The fade a push with kPushResetWithFade starts.
  static constexpr float kPushFadeSeconds = 0.5f;

  using MessagePageMap = TMap<CMenuMessageKey, CMenuPage*, SMenuMessageHash>;
  using CallbackMap = TMap<String, TSmartPtr<CMenuCallback>, TStdHash<8, String>>;

  CMenuPageStack() = default;
  virtual ~CMenuPageStack() = default;
  CMenuPageStack(const CMenuPageStack&) = delete;
  CMenuPageStack& operator=(const CMenuPageStack&) = delete;

  // --- The concrete menu's operations --------------------------------------------

  /// An event of the menu's own (the value slider sends kSnapEvent).
  virtual void OnEvent(i32 code) = 0;
  /// Shows the page `name` and makes it the last entry of the stack.
  virtual void ShowPage(const char* name) = 0;
  /// Clears the history for a push of `page` with `flags`.
  virtual void ResetStack(CMenuPage* page, u32 flags) = 0;

  // --- Navigation ------------------------------------------------------------------

  /// Shows the registered page `name` (null matches no page). Pushing the
  /// current page, or a name no page has, does nothing.
  void PushPage(const char* name, u32 flags);
  /// Returns `steps` pages down the stack (0 shows the current page again).
  /// Nothing with fewer than two pages or at least as many steps as pages;
  /// unless `force`, nothing when the current page's CanLeave says no.
  void Back(u32 steps, bool force);
  /// Tells `page` that it stops being shown: its OnLeave, then its children's.
  void LeavePage(CMenuPage* page, bool back);
  /// Shows the message page registered under `name` over the others with
  /// the arguments `a`, `b`, `c`. Nothing when it is the message on top or
  /// when no page has the name. In replace mode the first message shown
  /// closes the one on top first.
  void ShowMessage(const char* name, i32 a, i32 b, i32 c);
  /// Starts the fader, when there is one.
  void FadeWithCallback(const TSmartPtr<CMenuCallback>& callback, bool flag, float duration);
  /// The callback registered under `name`, with a count of the caller's own;
  /// null when there is none.
  TSmartPtr<CMenuCallback> FindCallback(const String& name) const;
  /// Starts the keyboard for the current page, unless there is no keyboard
  /// or a request is running.
  void ShowKeyboard(const String& paramURL, u32 maxLength, IKeyboardHandler* handler, u32 flags, const char* heading,
                    u32 minLength);
  /// OnEvent with `code` while events are enabled.
  void NotifyEvent(i32 code);

  /// The last page of the stack; null when it is empty.
  CMenuPage* GetCurrentPage() const;

  // --- The tables -------------------------------------------------------------------

  /// False when the table cannot grow.
  bool RegisterPage(CMenuPage* page) { return page && m_aPages.Append(page) != nullptr; }
  /// False when `key` has a page already or the table cannot grow.
  bool RegisterMessagePage(const String& key, CMenuPage* page) {
    return m_MessagePages.Insert(CMenuMessageKey(key), page);
  }
  /// False when `name` has a callback already or the table cannot grow.
  bool RegisterCallback(const String& name, CMenuCallback* callback) {
    return m_Callbacks.Insert(name, TSmartPtr<CMenuCallback>(callback));
  }

  void SetListener(IMenuPageListener* listener) { m_pListener = listener; }
  void SetFader(CMenuFader* fader) { m_pFader = fader; }
  void SetKeyboard(CKeyboardRequest* keyboard) { m_pKeyboard = keyboard; }
  void SetEventsEnabled(bool on) { m_bEventsEnabled = on; }
  /// Replace mode: the first message shown afterwards takes the place of
  /// the one on top.
  void SetReplaceMessage(bool on) { m_bReplaceMessage = on; }

  const TArray<CMenuPage*>& GetPages() const { return m_aPages; }
  const TArray<CMenuPage*>& GetPageStack() const { return m_aStack; }
  const TArray<CMenuPage*>& GetMessageStack() const { return m_aMessages; }
  const MessagePageMap& GetMessagePages() const { return m_MessagePages; }
  CKeyboardRequest* GetKeyboard() const { return m_pKeyboard; }
  bool IsReplaceDone() const { return m_bReplaceDone; }

 protected:
  /// The history, for the concrete menu's ShowPage and ResetStack.
  TArray<CMenuPage*>& EditPageStack() { return m_aStack; }
  /// The first registered page named `name`, or null.
  CMenuPage* FindPage(const char* name) const;

 private:
  TArray<CMenuPage*> m_aPages;
  TArray<CMenuPage*> m_aStack;
  IMenuPageListener* m_pListener = nullptr;
  CMenuFader* m_pFader = nullptr;
  CKeyboardRequest* m_pKeyboard = nullptr;
  bool m_bEventsEnabled = false;
  TArray<CMenuPage*> m_aMessages;
  MessagePageMap m_MessagePages;
  CallbackMap m_Callbacks;
  bool m_bReplaceMessage = false;
  bool m_bReplaceDone = false;
};

}  // namespace vost
