#pragma once

// CDBFlowInstruction ("f_instr", "fINS"): the base of every flow-script
// instruction, and itself the instruction that does nothing and is done at
// once. A flow script is any database node; its children, in order, are its
// top block, and an instruction with children runs them only when its kind
// enters its own node as a block (CScriptInstance::EnterBlock). The runner
// (CScriptInstance::Step) calls Start once when the position reaches an
// instruction, then on every step Update and IsDone and, once done, Next,
// which moves the position on. IsElseBranch marks the branches that run only
// when the instruction before them hands over with else permission.
//
// Values are 32-bit signed integers. GetValue reads a value text: a literal
// (a leading digit; "0x" or "0X" as the second and first character start
// hexadecimal; 32 bits, wrapping), a variable of one of three scopes by its
// prefix ("tmp_": the instance's temporary node; "my_": the manager's
// variable node; "all_": the variable node of the world's own script
// manager; prefixes compare with their case, names without), or an object's
// property "object.name" ("me" is the manager's owner, any other object a
// locator's spawned object), which answers through its OnScriptQuery with
// every part of the text. SetValue assigns to a variable, or hands an
// object's property to the object, which keeps nothing of it. Unresolved
// readings are 0 and unresolvable assignments are dropped, silently.
//
// Instructions keep no per-run state: everything that changes lives in the
// running instance or in variable nodes, so several instances can run one
// node. Main thread only.

#include "database/DBNode.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;
class CRefObject;
class CScriptInstance;

class CDBFlowInstruction : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);

  virtual void Start(CScriptInstance&) {}
  virtual void Update(CScriptInstance&, float /*dt*/) {}
  virtual bool IsDone(CScriptInstance&) { return true; }
  /// Moves on to the following instruction without else permission.
  virtual void Next(CScriptInstance& instance);
  virtual bool IsElseBranch() const { return false; }
  /// Assigns to a scoped variable (made when missing); an object's property
  /// goes to the object's SetScriptValue as decimal text; empty names and
  /// names starting with a digit are ignored.
  virtual void SetValue(CScriptInstance& instance, const String& name, i32 value);
  virtual i32 GetValue(CScriptInstance& instance, const String& text);

  /// The object a value text's first part names: "me" (any case) is the
  /// manager's owner, any other name a locator of the instance's world,
  /// whose spawned object is the answer. Null when nothing lives there.
  static CRefObject* FindScriptObject(CScriptInstance& instance, const String& name);
};

}  // namespace vost
