#pragma once

// The flow kinds that fill the world's dialogue queue (CDialogue):
//
// CDBFlowActor ("f_actor", "fACT"): sets up the speaker "who" with its
// world actor "act", portrait tiles "gen" and display key "txt"; done at
// once. "loc" is kept but not read.
//
// CDBFlowDialog ("f_dialog", "fDIA"): queues the line "txt" of "who" with
// the expression "emo", shown "t" seconds (-1 or less: until the player
// dismisses it); done while no queued line waits for the player. "loc" is
// kept but not read.
//
// CDBFlowDia ("f_dia", "fDI2"): queues the line of "cmd" ("speaker.
// expression.key") shown "t" seconds; done as "f_dialog".
//
// CDBFlowComment ("f_comment", "fCMT"): a remark of "who" with the text key
// "loc" over the owner character; done at once unless "sync" asks it to wait
// until every voice line has run out. "txt" is kept but not read.
//
// Without a world the instructions queue nothing and are done at once.
// Main thread only.

#include "flow/FlowInstruction.h"

namespace vost {

class CDialogue;

class CDBFlowActor : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "who", "act", "gen", "loc", "txt", all "".
  CDBFlowActor();
  TSmartPtr<CDBNode> Allocate() const override;
  void Start(CScriptInstance& instance) override;

  String m_sWho;
  String m_sAct;
  String m_sGen;
  String m_sLoc;
  String m_sTxt;
};

class CDBFlowDialog : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "who", "emo", "loc", "txt", all ""; "t" -1.0.
  CDBFlowDialog();
  TSmartPtr<CDBNode> Allocate() const override;
  void Start(CScriptInstance& instance) override;
  void Update(CScriptInstance&, float) override {}
  bool IsDone(CScriptInstance& instance) override;

  /// The dialogue queue of the instance's world; null without one.
  static CDialogue* GetDialogue(CScriptInstance& instance);

  String m_sWho;
  String m_sEmo;
  String m_sLoc;
  String m_sTxt;
  float m_fTime = -1.0f;
};

class CDBFlowDia : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "cmd" ""; "t" -1.0.
  CDBFlowDia();
  TSmartPtr<CDBNode> Allocate() const override;
  void Start(CScriptInstance& instance) override;
  void Update(CScriptInstance&, float) override {}
  bool IsDone(CScriptInstance& instance) override;

  String m_sCmd;
  float m_fTime = -1.0f;
};

class CDBFlowComment : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "who", "loc", "txt", all ""; "sync" false.
  CDBFlowComment();
  TSmartPtr<CDBNode> Allocate() const override;
  void Start(CScriptInstance& instance) override;
  void Update(CScriptInstance&, float) override {}
  bool IsDone(CScriptInstance& instance) override;

  String m_sWho;
  String m_sLoc;
  String m_sTxt;
  bool m_bSync = false;
};

}  // namespace vost
