#pragma once

// The menu actions that work the page stack: "BackAction" (go back),
// "GotoPage" (push a page), "ShowMessage" (show a message page),
// "FadeCallback" (fade with a named callback) and "ShowKeyboard" (start the
// on-screen keyboard for a parameter). Each reads its parameters by URL from
// its node and calls its page stack when executed; without a stack Execute
// does nothing.

#include "foundation/String.h"
#include "foundation/Types.h"
#include "ui/MenuAction.h"

namespace vost {

class IKeyboardHandler;

/// "BackAction": "steps" (u32, 1), "force" (bool, false).
class CBackAction : public CMenuAction {
  VOST_DECLARE_MENU_ACTION(CBackAction)

 public:
  void Read(const CDBNodePtr& node) override;
  void Execute(void* context, CMenuPageStack* stack) override;

  u32 m_uSteps = 1;
  bool m_bForce = false;
};

/// "GotoPage": "page" (string), "root" (bool, false), "stack_add" (bool,
/// true). Pushes with the root flag when root, and the not-added flag
/// unless stack_add.
class CPageAction : public CMenuAction {
  VOST_DECLARE_MENU_ACTION(CPageAction)

 public:
  void Read(const CDBNodePtr& node) override;
  void Execute(void* context, CMenuPageStack* stack) override;
  /// The push flags Execute passes.
  u32 GetPushFlags() const;

  String m_sPage;
  bool m_bRoot = false;
  bool m_bStackAdd = true;
};

/// "ShowMessage": "message" (string), shown with the arguments 0, 0, 0.
class CShowMessageAction : public CMenuAction {
  VOST_DECLARE_MENU_ACTION(CShowMessageAction)

 public:
  void Read(const CDBNodePtr& node) override;
  void Execute(void* context, CMenuPageStack* stack) override;

  String m_sMessage;
};

/// "FadeCallback": "fadetime" (real, 0.5), "callback" (string). Fades with
/// the flag false and the callback registered under the name, or none.
class CFadeCallbackAction : public CMenuAction {
  VOST_DECLARE_MENU_ACTION(CFadeCallbackAction)

 public:
  void Read(const CDBNodePtr& node) override;
  void Execute(void* context, CMenuPageStack* stack) override;

  static constexpr float kDefaultFadeTime = 0.5f;

  float m_fFadeTime = kDefaultFadeTime;
  String m_sCallback;
};

/// "ShowKeyboard": the ten "flag_..." parameters (bool, false each) make
/// the keyboard flags afresh on every Read; "heading" (string), "max_length"
/// (u32, 64), "min_length" (u32, 0), "param" (string). The handler is owned
/// and deleted with the action; Read never sets one.
class CKeyboardAction : public CMenuAction {
  VOST_DECLARE_MENU_ACTION(CKeyboardAction)

 public:
  CKeyboardAction() = default;
  ~CKeyboardAction() override;

  void Read(const CDBNodePtr& node) override;
  void Execute(void* context, CMenuPageStack* stack) override;

  static constexpr u32 kDefaultMaxLength = 64;

  IKeyboardHandler* m_pHandler = nullptr;
  u32 m_uFlags = 0;
  String m_sHeading;
  u32 m_uMaxLength = kDefaultMaxLength;
  u32 m_uMinLength = 0;
  String m_sParam;
};

}  // namespace vost
