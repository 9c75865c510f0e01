#pragma once

// CMenuPage: a page of a data-driven menu as its page stack (CMenuPageStack)
// sees it: a name, the three arguments of a message page, two optional child
// objects told when the page is left, and the operations the stack calls as
// pages change. A concrete menu derives its pages from it; every operation
// does nothing here and CanLeave answers yes.
//
// A counted engine object of the concrete menu: the stack and the keyboard
// only point at it (the keyboard weakly). Main thread only.

#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// An object of a page that is told when its page stops being shown.
class IMenuPageChild {
 public:
  virtual ~IMenuPageChild() = default;
  /// `back` is true when the page is left by going back.
  virtual void OnLeave(bool back) = 0;
};

class CMenuPage : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  CMenuPage() = default;
  explicit CMenuPage(const char* name) : m_sName(name) {}

  /// The page becomes the shown page: `forward` when it is entered by a push
  /// or shown as a message, false when it is returned to.
  virtual void OnActivate(bool forward, i32 argument);
  /// A message page is taken away.
  virtual void OnClose(bool closed);
  /// The on-screen keyboard was started for this page.
  virtual void OnKeyboardOpen();
  /// Whether going back may leave this page.
  virtual bool CanLeave();
  /// The page stops being the shown page: `back` when it is left by going
  /// back, false when another page is pushed over it.
  virtual void OnLeave(bool back);

  const String& GetName() const { return m_sName; }
  void SetName(const char* name) { m_sName = name; }

  /// The message arguments ShowMessage stores before showing the page.
  i32 m_aiMessageArgs[3] = {0, 0, 0};
  /// Told after the page's own OnLeave; not owned, either may be null.
  IMenuPageChild* m_apChildren[2] = {nullptr, nullptr};

 private:
  String m_sName;
};

}  // namespace vost
