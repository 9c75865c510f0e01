#pragma once

// UIPopupManager: shows one popup node at a time over its owner's screen,
// fades it in and out and takes the input while it shows. The UI roots own
// one each and offer it every tap, key and back request before their pages.
//
// ShowRef and ShowByURL show only nodes of the popup kind (CDB_popup). The
// button rows are not laid out: a popup shows as a text popup, which any
// touch dismisses. Drawing is the dimmed screen only.
//
// Holds the popup by weak reference; allocates nothing. Main thread only.

#include "database/DBNodePtr.h"
#include "database/MetaData.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "platform/PlatformEvents.h"

namespace vost {

class CDraw2D;
class CGameInput;
class CUISoundBank;

class UIPopupManager {
 public:
  /// The fade's rate, per second.
  static constexpr float kFadeRate = 4.0f;
  /// The game input's back action, which closes the popup.
  static constexpr u32 kActionBack = 6;

  UIPopupManager() = default;
  UIPopupManager(const UIPopupManager&) = delete;
  UIPopupManager& operator=(const UIPopupManager&) = delete;

  /// Shows `node` with `argument`, replacing the popup shown (the fade is
  /// kept); a popup's message is prepared first (CDB_popup::PrepareMessage).
  /// False, with nothing changed, for a null node.
  bool Show(const CDBNodePtr& node, i32 argument);
  /// Show for a node of the popup kind, else Show with null (false).
  bool ShowRef(const CDBNodePtr& node, i32 argument);
  /// ShowRef for the node at `url` in the application's database.
  bool ShowByURL(const char* url, i32 argument);

  /// Fades in while shown, out otherwise.
  void Update(float dt);
  /// While faded in and the popup is alive: the screen darkened by half
  /// the fade.
  void Draw(CDraw2D* draw) const;
  /// A touch reported by the owner's tracker: a shown popup without buttons
  /// closes with "MENU_action"; true while a popup is shown.
  bool OnTouch(CUISoundBank* sounds);
  /// A key: true while a popup is shown (it swallows every key); a key
  /// `input` binds to the back action closes it without a sound.
  bool OnAction(const Event_Key& event, const CGameInput* input);
  /// Closes a popup still faded in (no sound, no command); true then.
  bool Back();
  /// The buttons are laid out again at the next draw; there are none.
  void ClearButtons() {}
  /// Releases the popup; the fade then runs down.
  void Close();

  /// A live popup is wanted on screen.
  bool IsShowing() const { return m_bShown && m_Popup.Get() != nullptr; }
  CMetaData* GetPopup() const { return m_Popup.Get(); }
  i32 GetArgument() const { return m_iArgument; }
  float GetFade() const { return m_fFade; }
  i32 GetSelected() const { return m_iSelected; }

 private:
  TWeakPtr<CMetaData> m_Popup;
  i32 m_iSelected = -1;
  i32 m_iArgument = 0;
  bool m_bShown = false;
  float m_fFade = 0.0f;
};

}  // namespace vost
