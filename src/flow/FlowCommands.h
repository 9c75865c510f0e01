#pragma once

// The flow kinds that run console lines and wait:
//
// CDBFlowCmd ("f_cmd", "fCMD"): runs its line, "cmd" with its @tokens@
// expanded (ExpandCommand), through the command parser of the services of
// the world its script runs in when it starts; done at once.
//
// CDBFlowSyncCmd ("f_sync_cmd", "fSCM"): runs the line on every step and is
// done in the step whose result text (the parser's return text of the line)
// reads 0; a line that leaves no result is therefore done after one run.
//
// CDBFlowWait ("f_wait", "fWAI"): waits "dur" seconds on the instance's wait
// timer; the step that reaches it already counts.
//
// Parameters are declared by the constructors and bound to members, which
// the database's reading replaces; nothing of a run is kept in the node.
// Main thread only.

#include "flow/FlowInstruction.h"

namespace vost {

class CDBParser;

class CDBFlowCmd : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "cmd" "".
  CDBFlowCmd();
  TSmartPtr<CDBNode> Allocate() const override;

  void Start(CScriptInstance& instance) override;

  /// The line of "cmd": every token between at signs is replaced, "me" (as
  /// written) by the name of the manager's owner when that is a character,
  /// any other by nothing. A token without a closing at sign runs to the
  /// end; an at sign as the last character, or an empty token, ends the line
  /// there.
  String ExpandCommand(CScriptInstance& instance) const;
  /// Runs `line` through `parser`; false when there is none.
  static bool RunLine(CDBParser* parser, const String& line);

  String m_sCmd;
};

class CDBFlowSyncCmd : public CDBFlowCmd {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;

  void Start(CScriptInstance&) override {}
  bool IsDone(CScriptInstance& instance) override;

  /// A result text as an integer: hexadecimal digits from the third
  /// character when the second is "x" or "X", else an optional sign and
  /// decimal digits; 32 bits, wrapping; no digits give 0.
  static i32 ReadResult(const String& text);
};

class CDBFlowWait : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "dur" 0.0 (seconds).
  CDBFlowWait();
  TSmartPtr<CDBNode> Allocate() const override;

  void Start(CScriptInstance& instance) override;
  /// Counts the timer down, stopping at 0.
  void Update(CScriptInstance& instance, float dt) override;
  bool IsDone(CScriptInstance& instance) override;

  float m_fDuration = 0.0f;
};

}  // namespace vost
