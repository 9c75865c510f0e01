#pragma once

// The menu actions that set a database value: "SetString", "SetStringW",
// "SetInt", "SetBool", "SetReal" write their "value" to the parameter that
// "param" names by URL from the action's node, and "OnOffAction" turns the
// bool there over (creating it true when it is missing). Their common base
// CSetAction reads the node and "param" and has no kind of its own. The
// page stack is not used.

#include "database/DBNodePtr.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "ui/MenuAction.h"

namespace vost {

class CDBURL;

class CSetAction : public CMenuAction {
  VOST_DECLARE_RTTI()

 public:
  /// Keeps a counted reference to `node` and reads "param" (string).
  void Read(const CDBNodePtr& node) override;
  /// Writes the value (WriteValue); nothing in the base.
  void Execute(void* context, CMenuPageStack* stack) override;
  /// Writes the action's value at "param" from the node; nothing in the base.
  virtual void WriteValue() {}

  CDBNodePtr m_Node;
  /// URL of the target parameter, relative to the node.
  String m_sParam;

 protected:
  CDBURL GetTarget() const;
};

/// "SetString": "value" (string).
class CSetString : public CSetAction {
  VOST_DECLARE_MENU_ACTION(CSetString)

 public:
  void Read(const CDBNodePtr& node) override;
  void WriteValue() override;

  String m_sValue;
};

/// "SetStringW": "value" (wide string).
class CSetStringW : public CSetAction {
  VOST_DECLARE_MENU_ACTION(CSetStringW)

 public:
  void Read(const CDBNodePtr& node) override;
  void WriteValue() override;

  StringW m_sValue;
};

/// "SetInt": "value" read as its 32 bits and written as a signed integer.
class CSetInt : public CSetAction {
  VOST_DECLARE_MENU_ACTION(CSetInt)

 public:
  void Read(const CDBNodePtr& node) override;
  void WriteValue() override;

  i32 m_iValue = 0;
};

/// "SetBool": "value" (bool, false).
class CSetBool : public CSetAction {
  VOST_DECLARE_MENU_ACTION(CSetBool)

 public:
  void Read(const CDBNodePtr& node) override;
  void WriteValue() override;

  bool m_bValue = false;
};

/// "SetReal": "value" (real, 0).
class CSetReal : public CSetAction {
  VOST_DECLARE_MENU_ACTION(CSetReal)

 public:
  void Read(const CDBNodePtr& node) override;
  void WriteValue() override;

  float m_fValue = 0.0f;
};

/// "OnOffAction": writes the negation of the bool at "param" (false when
/// missing).
class COnOffAction : public CSetAction {
  VOST_DECLARE_MENU_ACTION(COnOffAction)

 public:
  void Execute(void* context, CMenuPageStack* stack) override;
};

}  // namespace vost
