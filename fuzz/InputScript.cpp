// Fuzz target: the game's scripted input (CInputScript::Parse), as `game
// --input` reads a script file.
//
// Input: the script's bytes. Beyond not crashing, it checks that:
// - a refused script names its line ("line N: ", N no more than the lines
//   the input has) and the error is one line of printable ASCII, whatever
//   bytes the input held;
// - a script holding a zero byte is refused;
// - every step of an accepted script keeps its values in their ranges, and
//   the steps' lines rise;
// - nothing allocated is kept.

#include "platform/linux/InputScript.h"
#include "common/FuzzCheck.h"
#include "foundation/Memory.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace vost;
using vost::fuzz::Check;

namespace {

bool IsMessageText(const String& text) {
  for (i32 i = 0; i < text.GetLength(); ++i) {
    const u8 byte = static_cast<u8>(text[i]);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

u32 CountLines(const u8* data, size_t size) {
  u32 lines = 1;
  for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  return lines;
}

bool IsPosition(float value) { return std::isfinite(value) && std::fabs(value) <= 1.0e6f; }

void CheckStep(const SInputStep& step) {
  switch (step.m_eKind) {
    case SInputStep::kWait:
      Check(step.m_uiValue <= 1000000u);
      break;
    case SInputStep::kWaitState:
    case SInputStep::kConsole:
      Check(!step.m_sText.IsEmpty());
      break;
    case SInputStep::kTap:
    case SInputStep::kTouch:
      Check(IsPosition(step.m_fX) && IsPosition(step.m_fY));
      Check(step.m_uiPhase <= SInputStep::kMoved);
      break;
    case SInputStep::kKey:
      Check(step.m_uiValue != 0 && step.m_uiPhase <= 1);
      break;
    case SInputStep::kPad:
      Check(step.m_uiValue >= 1 && step.m_uiValue <= 2048 && step.m_uiPhase <= 1);
      break;
    case SInputStep::kAxis:
      Check(step.m_uiValue <= 3 && std::fabs(step.m_fAxis) <= 1.0f);
      break;
    case SInputStep::kSnapshot:
    case SInputStep::kQuit:
      break;
  }
}

void Run(const u8* data, size_t size) {
  CInputScript script;
  String error;
  const char* text = reinterpret_cast<const char*>(data);
  const u32 lines = CountLines(data, size);
  if (!script.Parse(text, size, error)) {
    Check(IsMessageText(error));
    u32 line = 0;
    Check(std::sscanf(error.GetCStr(), "line %u: ", &line) == 1 && line >= 1 && line <= lines);
    return;
  }
  Check(size == 0 || !std::memchr(data, 0, size));
  u32 previous = 0;
  for (const SInputStep& step : script.GetSteps()) {
    Check(step.m_uiLine > previous && step.m_uiLine <= lines);
    previous = step.m_uiLine;
    CheckStep(step);
  }
  script.FindConsoleCommand("net");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > CInputScript::kMaxBytes) return 0;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
