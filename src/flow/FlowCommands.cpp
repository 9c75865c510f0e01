/*
 * Implements script steps that run a console line once, repeat a line until it answers 0, or wait
 * for a time. Both command kinds expand their text against the running instance and hand it to the
 * parser reached through that instance's manager and world. The waiting kind counts down a timer
 * held in the instance, so Start has to set it before Update and IsDone use it.
 */
#include "flow/FlowCommands.h"

#include "characters/GameCharacter.h"
#include "database/DBParser.h"
#include "flow/ScriptInstance.h"
#include "flow/ScriptManager.h"
#include "foundation/Digits.h"
#include "gameworld/GameWorld.h"
#include "services/GameServices.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vost {

// Flow tags are stored in reading order: "fCMD" is the bytes 66 43 4D 44.
VOST_DEFINE_RTTI(CDBFlowCmd, "CDBFlowCmd", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowCmd, "fCMD", "f_cmd");
VOST_DEFINE_RTTI(CDBFlowSyncCmd, "CDBFlowSyncCmd", CDBFlowCmd);
VOST_DEFINE_CLASS_RECORD(CDBFlowSyncCmd, "fSCM", "f_sync_cmd");
VOST_DEFINE_RTTI(CDBFlowWait, "CDBFlowWait", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowWait, "fWAI", "f_wait");

namespace {

constexpr char kTokenMark = '@';

/// The command parser of the services of the world the instance's scripts
/// run in; null without.
CDBParser* ParserOf(CScriptInstance& instance) {
  const CScriptManager* manager = instance.GetManager();
  const CGameWorld* world = manager ? manager->GetWorld() : nullptr;
  IGameServices* services = world ? world->GetServices() : nullptr;
  return services ? services->GetParser() : nullptr;
}

}  // namespace

// --- f_cmd --------------------------------------------------------------------------

CDBFlowCmd::CDBFlowCmd() { SetString("cmd", "", &m_sCmd); }

TSmartPtr<CDBNode> CDBFlowCmd::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowCmd()); }

void CDBFlowCmd::Start(CScriptInstance& instance) { RunLine(ParserOf(instance), ExpandCommand(instance)); }

// With an owner named "Bob", "heal @me@ now" becomes "heal Bob now". An unknown token vanishes but
// the spaces around it stay.
String CDBFlowCmd::ExpandCommand(CScriptInstance& instance) const {
  const char* text = m_sCmd.GetCStr();
  const i32 length = m_sCmd.GetLength();
  String line;
  i32 i = 0;
  while (i < length) {
    if (text[i] != kTokenMark) {
      line.AppendChar(text[i++]);
      continue;
    }
    const i32 start = i + 1;
    i32 end = start;
    while (end < length && text[end] != kTokenMark) ++end;
    // A closing mark right away (or none left at all) ends the line.
    if (end == start) break;
    // The length test comes first so that only the exact token matches; "men" would otherwise pass
    // the two-character comparison.
    if (end - start == 2 && std::strncmp(text + start, "me", 2) == 0) {
      CScriptManager* manager = instance.GetManager();
      if (CGameCharacter* owner = KindCast<CGameCharacter>(manager ? manager->GetOwner() : nullptr)) {
        line.Append(owner->GetName());
      }
    }
    i = end + 1;
  }
  return line;
}

// The result tells only whether there was a parser to take the line, not whether the command
// succeeded.
bool CDBFlowCmd::RunLine(CDBParser* parser, const String& line) {
  if (!parser) return false;
  parser->ParseLine(line);
  return true;
}

// --- f_sync_cmd ---------------------------------------------------------------------

TSmartPtr<CDBNode> CDBFlowSyncCmd::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowSyncCmd()); }

bool CDBFlowSyncCmd::IsDone(CScriptInstance& instance) {
  CDBParser* parser = ParserOf(instance);
  // Asking whether the step is done runs the line again, with its tokens expanded anew, so each
  // call repeats the command's effects. Without a parser the step counts as done, since no answer
  // could ever end it.
  if (!RunLine(parser, ExpandCommand(instance))) return true;
  return ReadResult(parser->GetReturnText()) == 0;
}

i32 CDBFlowSyncCmd::ReadResult(const String& text) {
  const char* p = text.GetCStr();
  // The answer's digits wrap in 32 bits.
  if (ReadNumberBase(p) == 16) return static_cast<i32>(static_cast<u32>(ReadDigits(p, 16)));
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const u32 value = static_cast<u32>(ReadDigits(p, 10));
  // Negating as unsigned keeps the lowest value, -2147483648, within defined arithmetic. "-5"
  // reads as -5, and "4294967297" wraps to 1.
  return static_cast<i32>(negative ? 0u - value : value);
}

// --- f_wait -------------------------------------------------------------------------

CDBFlowWait::CDBFlowWait() { SetReal("dur", 0.0f, &m_fDuration); }

TSmartPtr<CDBNode> CDBFlowWait::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowWait()); }

void CDBFlowWait::Start(CScriptInstance& instance) { instance.m_fWaitTimer = m_fDuration; }

void CDBFlowWait::Update(CScriptInstance& instance, float dt) {
  // A wait of 0.5 with steps of 0.2 runs through about 0.3 and 0.1 and then stops at 0 on the
  // third step.
  instance.m_fWaitTimer = std::max(instance.m_fWaitTimer - dt, 0.0f);
}

// A duration of 0 or less is done at the first check after Start.
bool CDBFlowWait::IsDone(CScriptInstance& instance) { return instance.m_fWaitTimer <= 0.0f; }

}  // namespace vost
