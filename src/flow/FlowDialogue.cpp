/*
 * Passes script parameters to the world's dialogue queue and holds the script back while the
 * player has something to read or hear. Start makes the request once; IsDone is then asked in the
 * same step and on each later one, so a waiting instruction does not queue its line twice. The
 * kinds share GetDialogue to reach the queue, and IsDone looks at the state of the whole queue,
 * not at the instruction's own line.
 */
#include "flow/FlowDialogue.h"

#include "characters/GameCharacter.h"
#include "flow/ScriptInstance.h"
#include "flow/ScriptManager.h"
#include "gameworld/GameWorld.h"

#include <new>

namespace vost {

// Flow tags are stored in reading order: "fDI2" is the bytes 66 44 49 32.
VOST_DEFINE_RTTI(CDBFlowActor, "CDBFlowActor", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowActor, "fACT", "f_actor");
VOST_DEFINE_RTTI(CDBFlowDialog, "CDBFlowDialog", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowDialog, "fDIA", "f_dialog");
VOST_DEFINE_RTTI(CDBFlowDia, "CDBFlowDia", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowDia, "fDI2", "f_dia");
VOST_DEFINE_RTTI(CDBFlowComment, "CDBFlowComment", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowComment, "fCMT", "f_comment");

namespace {

/// Done unless a queued line waits for the player.
bool NoLineWaits(CScriptInstance& instance) {
  // The answer covers lines from other scripts too, so an instruction can go on waiting for a line
  // it did not queue.
  const CDialogue* dialogue = CDBFlowDialog::GetDialogue(instance);
  return !dialogue || !dialogue->IsShowing();
}

}  // namespace

// Returns a pointer into the world, which keeps ownership. Each caller has to test for null, since
// an instance may run without a world.
CDialogue* CDBFlowDialog::GetDialogue(CScriptInstance& instance) {
  CGameWorld* world = instance.GetWorld();
  return world ? &world->m_Dialogue : nullptr;
}

// --- f_actor ------------------------------------------------------------------------

CDBFlowActor::CDBFlowActor() {
  SetString("who", "", &m_sWho);
  SetString("act", "", &m_sAct);
  SetString("gen", "", &m_sGen);
  SetString("loc", "", &m_sLoc);
  SetString("txt", "", &m_sTxt);
}

TSmartPtr<CDBNode> CDBFlowActor::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowActor()); }

void CDBFlowActor::Start(CScriptInstance& instance) {
  // The inherited IsDone is true at once, so an f_dialog right after this one starts in the same
  // step, with the speaker already set up.
  if (CDialogue* dialogue = CDBFlowDialog::GetDialogue(instance)) dialogue->SetActor(m_sWho, m_sAct, m_sGen, m_sTxt);
}

// --- f_dialog -----------------------------------------------------------------------

CDBFlowDialog::CDBFlowDialog() {
  SetString("who", "", &m_sWho);
  SetString("emo", "", &m_sEmo);
  SetString("loc", "", &m_sLoc);
  SetString("txt", "", &m_sTxt);
  // Bound with the same default as the member's initialiser; a script that leaves "t" out gets a
  // line that stays until dismissed.
  SetReal("t", -1.0f, &m_fTime);
}

TSmartPtr<CDBNode> CDBFlowDialog::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowDialog()); }

void CDBFlowDialog::Start(CScriptInstance& instance) {
  if (CDialogue* dialogue = GetDialogue(instance)) dialogue->AddLine(m_sWho, m_sEmo, m_sTxt, m_fTime);
}

bool CDBFlowDialog::IsDone(CScriptInstance& instance) { return NoLineWaits(instance); }

// --- f_dia --------------------------------------------------------------------------

CDBFlowDia::CDBFlowDia() {
  SetString("cmd", "", &m_sCmd);
  SetReal("t", -1.0f, &m_fTime);
}

TSmartPtr<CDBNode> CDBFlowDia::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowDia()); }

void CDBFlowDia::Start(CScriptInstance& instance) {
  // The text of "cmd" goes over whole; it is not split into its parts here.
  if (CDialogue* dialogue = CDBFlowDialog::GetDialogue(instance)) dialogue->AddDiaLine(m_sCmd, m_fTime);
}

bool CDBFlowDia::IsDone(CScriptInstance& instance) { return NoLineWaits(instance); }

// --- f_comment ----------------------------------------------------------------------

CDBFlowComment::CDBFlowComment() {
  SetString("who", "", &m_sWho);
  SetString("loc", "", &m_sLoc);
  SetString("txt", "", &m_sTxt);
  SetBool("sync", false, &m_bSync);
}

TSmartPtr<CDBNode> CDBFlowComment::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowComment()); }

void CDBFlowComment::Start(CScriptInstance& instance) {
  CDialogue* dialogue = CDBFlowDialog::GetDialogue(instance);
  if (!dialogue) return;
  CScriptManager* manager = instance.GetManager();
  // The remark is tied to the manager's owner, not to "who". Without a manager, or with an owner
  // that is no character, null is passed.
  dialogue->Comment(m_sWho, m_sLoc, KindCast<CGameCharacter>(manager ? manager->GetOwner() : nullptr));
}

bool CDBFlowComment::IsDone(CScriptInstance& instance) {
  const CDialogue* dialogue = CDBFlowDialog::GetDialogue(instance);
  // The null test comes before the voice lines are read, and it counts as done because a missing
  // queue could never run empty. With "sync" set, the wait lasts until all voice lines are gone,
  // not just this remark's.
  return !m_bSync || !dialogue || dialogue->GetVoiceLines().IsEmpty();
}

}  // namespace vost
