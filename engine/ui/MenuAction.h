#pragma once

// CMenuAction: a small object a data-driven menu attaches to an item. Read
// takes its parameters from a database node; Execute does its one thing to
// the menu's page stack, the database or the platform, as often as the item
// is triggered. Read may be called again and replaces every field it reads.
//
// Each concrete action class is a kind, named in the kind table
// (CMenuActionKind): the table holds one static entry per kind, in a fixed
// order, whose Create makes a new action of that kind. What turns a menu's
// node into an action (which field names the kind, which item keeps it) is
// the menu's own; FindMenuActionKind finds an entry by its name.
//
// Actions carry no reference count: whoever creates one owns it outright and
// deletes it. Main thread only.

#include "foundation/Object.h"
#include "foundation/Types.h"

#include <new>

namespace vost {

class CDBNodePtr;
class CMenuAction;
class CMenuPageStack;

/// The kind entry of an action class: its name and how to make one.
class CMenuActionKind {
 public:
  constexpr explicit CMenuActionKind(const char* name) : m_pszName(name) {}
  CMenuActionKind(const CMenuActionKind&) = delete;
  CMenuActionKind& operator=(const CMenuActionKind&) = delete;

  /// A new action of the kind at its creation values, owned by the caller;
  /// null when it cannot be allocated. The base entry makes nothing.
  virtual CMenuAction* Create() const { return nullptr; }
  const char* GetName() const { return m_pszName; }

 protected:
  // Entries are static and never destroyed through the base.
  ~CMenuActionKind() = default;

 private:
  const char* m_pszName;
};

/// The entry of the action class T.
template <typename T>
class TMenuActionKind final : public CMenuActionKind {
 public:
  using CMenuActionKind::CMenuActionKind;
  CMenuAction* Create() const override;
};

/// The second face of every action: a table with a destructor and one
/// operation that does nothing.
class IMenuActionSignal {
 public:
  virtual ~IMenuActionSignal() = default;
  virtual void Signal() {}
};

class CMenuAction : public IObject, public IMenuActionSignal {
  VOST_DECLARE_RTTI()

 public:
  CMenuAction() = default;
  ~CMenuAction() override = default;
  CMenuAction(const CMenuAction&) = delete;
  CMenuAction& operator=(const CMenuAction&) = delete;

  /// A hook that does nothing in every action.
  virtual void Hook() {}
  /// Reads the parameters by URL from `node`; missing ones take their
  /// defaults.
  virtual void Read(const CDBNodePtr& node) = 0;
  /// Performs the action; `context` is used by no kind.
  virtual void Execute(void* context, CMenuPageStack* stack) = 0;
  /// The kind entry of the action's class.
  virtual const CMenuActionKind& GetKind() const = 0;
};

// Classes of the action tree that have no kind and no operations of their
// own: a menu derives its own actions from them.
class CInvokeAction : public CMenuAction {
  VOST_DECLARE_RTTI()
};
class CCallbackAction : public CMenuAction {
  VOST_DECLARE_RTTI()
};
class CItemModeFlipAction : public CMenuAction {
  VOST_DECLARE_RTTI()
};

/// The number of kinds in the table.
inline constexpr u32 kMenuActionKindCount = 13;
/// The kind table, in its fixed order ("BackAction" first, "db_command"
/// last).
const CMenuActionKind* const* GetMenuActionKinds();
/// The entry named `name` (letter case included), or null.
const CMenuActionKind* FindMenuActionKind(const char* name);

template <typename T>
CMenuAction* TMenuActionKind<T>::Create() const {
  return new (std::nothrow) T();
}

}  // namespace vost

/// In an action class's body: its type record and its kind entry, which
/// GetKind answers. The source file defines both (the entry constinit).
#define VOST_DECLARE_MENU_ACTION(Class)                \
  VOST_DECLARE_RTTI()                                  \
                                                       \
 public:                                               \
  static const ::vost::TMenuActionKind<Class> ms_Kind; \
  const ::vost::CMenuActionKind& GetKind() const override { return ms_Kind; }
