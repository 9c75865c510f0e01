/*
 * Reads a text script into a list of steps and plays it against the running platform, frame by
 * frame. Load and Parse pass lines to ParseLine, which appends a step or stops the parse with an
 * error that names the line. The player's AfterFrame hooks itself into the platform, then runs
 * steps until one has to wait. Touches go through a view of the player's own, buttons and axes
 * through a device wrapped round the live one, and console lines wait in a queue for the next
 * pre-update event. A step that fails ends the script and asks the platform to exit with 1.
 */
#include "platform/linux/InputScript.h"

#include "app/EngineGameApp.h"
#include "database/DBParser.h"
#include "foundation/MessageText.h"
#include "foundation/Runtime.h"
#include "platform/InputDevice.h"
#include "platform/PlatformEvents.h"
#include "platform/linux/FixtureText.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/GameView.h"
#include "platform/linux/InputDeviceSDL.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/Shell.h"

#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace vost {

// --- The scripted device ----------------------------------------------------------------

/// The platform's input device as the script sees it: the live device behind
/// it (the keyboard's and any controller's bits and sticks) with the script's
/// buttons and sticks added, as one more controller of player 0.
class CScriptedInputDevice : public CInputDevice {
 public:
  // Keeps a reference and owns nothing: the live device must outlast this wrapper.
  explicit CScriptedInputDevice(CInputDevice& live) : m_Live(live) {}

  CInputDevice& GetLive() { return m_Live; }
  // Changes the held word, which the queries do not see until UpdateControllers copies it. A
  // button put down and up again between two updates therefore leaves no trace, so a script needs
  // a wait between the two steps.
  void SetButtons(u32 bits, bool down) {
    m_uiHeld = down ? (m_uiHeld | bits) : (m_uiHeld & ~bits);
    m_bScriptChangedLast = true;
  }
  void SetAxis(u32 axis, float value) {
    // The index must be 0 to 3, which ParseLine ensures. The value is rounded, so 0.5 gives 16384,
    // and unlike a button it counts from the next read without an update.
    m_aiAxes[axis] = static_cast<i32>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
  }

  bool IsAccelerometerActive() override { return m_Live.IsAccelerometerActive(); }
  bool ReadAccelerometer(Vec3& out) override { return m_Live.ReadAccelerometer(out); }
  bool ReadTrigger(u32 player, float& value, u32 trigger) override {
    return m_Live.ReadTrigger(player, value, trigger);
  }
  void OnInactive() override { m_Live.OnInactive(); }
  void OnActive() override { m_Live.OnActive(); }
  bool IsButtonDown(u32 player, u32 keys) override {
    return m_Live.IsButtonDown(player, keys) || (player == 0 && (m_uiCurrent & keys) == keys);
  }
  bool WasButtonPressed(u32 player, u32 keys) override {
    // Follows the same edge rule as the live controllers: the full combination is down now and no
    // part of it was down before.
    const bool mine = player == 0 && (m_uiCurrent & keys) == keys && (m_uiPrevious & keys) == 0;
    return m_Live.WasButtonPressed(player, keys) || mine;
  }
  bool WasButtonReleased(u32 player, u32 keys) override {
    const bool mine = player == 0 && (m_uiPrevious & keys) == keys && (m_uiCurrent & keys) == 0;
    return m_Live.WasButtonReleased(player, keys) || mine;
  }
  void UpdateControllers() override {
    m_Live.UpdateControllers();
    // Previous must take the old current before held replaces it, or no edge would ever show.
    m_uiPrevious = m_uiCurrent;
    m_uiCurrent = m_uiHeld;
  }
  bool ReadStickRaw(u32 player, i32& x, i32& y, i32& z, u32 stick) override {
    // Axes 0 and 1 are x and y of stick 0; axes 2 and 3 serve any other stick number. The script
    // takes over a stick while either of its axes is off zero, and the live device answers again
    // once both are back at 0.
    const u32 first = stick == 0 ? 0 : 2;
    if (player == 0 && (m_aiAxes[first] != 0 || m_aiAxes[first + 1] != 0)) {
      x = m_aiAxes[first];
      y = m_aiAxes[first + 1];
      z = 0;
      return true;
    }
    return m_Live.ReadStickRaw(player, x, y, z, stick);
  }
  u32 GetKeySource() override {
    // The latest pad or key step decides: a pad step makes the source a game controller, and a key
    // step hands the question back to the live device. Axis steps leave it as it was.
    return m_bScriptChangedLast ? Event_Key::kSourceGameController : m_Live.GetKeySource();
  }
  void KeyChanged() { m_bScriptChangedLast = false; }

 private:
  CInputDevice& m_Live;
  u32 m_uiHeld = 0;
  u32 m_uiPrevious = 0;
  u32 m_uiCurrent = 0;
  i32 m_aiAxes[4] = {0, 0, 0, 0};
  bool m_bScriptChangedLast = false;
};

namespace {

std::vector<std::string> Words(const char* line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// Signs are refused because strtoul would accept "-1" and wrap it to a huge number. A number too
// large for strtoul comes back as its maximum and fails the test against `most`; trailing letters
// fail on *end.
bool ParseCount(const std::string& text, u32 most, u32& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 10);
  if (*end || value > most) return false;
  out = static_cast<u32>(value);
  return true;
}

bool ParseReal(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan", which the finite test refuses.
  if (*end || !std::isfinite(value) || std::fabs(value) > 1.0e6) return false;
  out = static_cast<float>(value);
  return true;
}

bool ParseDownUp(const std::string& text, u8& out) {
  if (text != "down" && text != "up") return false;
  out = text == "down" ? 1 : 0;
  return true;
}

/// SDL's key code for a key name or number; 0 for none. Named keys need
/// no started SDL.
u32 ParseKeyCode(const std::string& text) {
  // A number is tried first, so "1" means key code 1, while the key labelled 1 has the code 49.
  // The limit keeps the value within SDL's signed key codes.
  u32 number = 0;
  if (ParseCount(text, 0x7FFFFFFFu, number)) return number;
  const SDL_Keycode key = SDL_GetKeyFromName(text.c_str());
  return key == SDLK_UNKNOWN ? 0 : static_cast<u32>(key);
}

}  // namespace

// --- CInputScript -----------------------------------------------------------------------

bool CInputScript::Load(const char* path, String& error) {
  // Only a regular file: a FIFO or a device could hold the start for ever.
  std::string text;
  std::string why;
  if (!ReadRegularFile(path, kMaxBytes, text, why)) {
    error.Format("%s: %s", path ? QuotedPath(path).c_str() : "(no path)",
                 why == "is a folder" ? "is a folder, not a script" : why.c_str());
    return false;
  }
  if (text.size() > kMaxBytes) {
    error.Format("%s: is longer than %u bytes, the most a script may hold", QuotedPath(path).c_str(), kMaxBytes);
    return false;
  }
  if (!Parse(text.data(), text.size(), error)) {
    // Built in a second string because `error` is itself one of the arguments.
    String located;
    located.Format("%s: %s", QuotedPath(path).c_str(), error.GetCStr());
    error = located;
    return false;
  }
  return true;
}

// A null text counts as an empty script and parses to no steps.
bool CInputScript::Parse(const char* text, String& error) { return Parse(text, text ? std::strlen(text) : 0, error); }

bool CInputScript::Parse(const char* text, size_t length, String& error) {
  // An earlier script's steps go first. After a failure the steps before the bad line stay in the
  // list, so callers must go by the result.
  m_aSteps.Clear();
  if (length > kMaxBytes) {
    error.Format("longer than %u bytes, the most a script may hold", kMaxBytes);
    return false;
  }
  u32 number = 0;
  // Each pass takes one line up to its newline, or to the end of the text for the last. Blank and
  // comment lines are counted too, so the numbers match an editor's. A newline at the very end
  // starts no further line.
  for (size_t at = 0; at < length;) {
    const void* found = std::memchr(text + at, '\n', length - at);
    const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - text) : length;
    std::string line(text + at, end - at);
    // Accepts files with CR LF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number;
    // A zero byte would end the line early and hide the rest of it.
    const bool zero = line.find('\0') != std::string::npos;
    if (zero) error = "a zero byte; a script is text";
    // The zero test comes first so that ParseLine is skipped and cannot replace its message.
    if (zero || !ParseLine(line.c_str(), number, error)) {
      String located;
      located.Format("line %u: %s", number, error.GetCStr());
      error = located;
      return false;
    }
    at = end + 1;
  }
  return true;
}

// Each known verb sets its form and whether the words fit it, and one check at the end turns a
// misfit into an error that shows the form. Blank lines and comments succeed without adding a
// step.
bool CInputScript::ParseLine(const char* line, u32 number, String& error) {
  const std::vector<std::string> words = Words(line);
  // A '#' starts a comment only as the line's first character after blanks; later on it is part of
  // the step.
  if (words.empty() || words[0][0] == '#') return true;
  SInputStep step;
  step.m_uiLine = number;
  const std::string& verb = words[0];
  const size_t count = words.size();
  bool good = false;
  const char* form = "";
  if (verb == "wait") {
    form = "wait N | wait state NAME";
    if (count == 3 && words[1] == "state") {
      step.m_eKind = SInputStep::kWaitState;
      step.m_sText = words[2].c_str();
      good = true;
    } else {
      step.m_eKind = SInputStep::kWait;
      good = count == 2 && ParseCount(words[1], 1000000u, step.m_uiValue);
    }
  } else if (verb == "tap") {
    form = "tap X Y";
    step.m_eKind = SInputStep::kTap;
    step.m_uiPhase = SInputStep::kBegan;
    good = count == 3 && ParseReal(words[1], step.m_fX) && ParseReal(words[2], step.m_fY);
  } else if (verb == "touch") {
    form = "touch began|moved|ended X Y";
    step.m_eKind = SInputStep::kTouch;
    good = count == 4 && ParseReal(words[2], step.m_fX) && ParseReal(words[3], step.m_fY);
    if (good && words[1] == "began") {
      step.m_uiPhase = SInputStep::kBegan;
    } else if (good && words[1] == "moved") {
      step.m_uiPhase = SInputStep::kMoved;
    } else if (good && words[1] == "ended") {
      step.m_uiPhase = SInputStep::kEnded;
    } else {
      // Reached for an unknown phase as well as for coordinates that did not parse.
      good = false;
    }
  } else if (verb == "key") {
    form = "key down|up CODE";
    step.m_eKind = SInputStep::kKey;
    // SDL's names may hold spaces ("Left Ctrl"): the name is the rest.
    std::string name = count >= 3 ? words[2] : std::string();
    // "key down Left Ctrl" arrives as four words and is joined to "Left Ctrl"; a run of spaces
    // shrinks to one.
    for (size_t i = 3; i < count; ++i) name += " " + words[i];
    // ParseKeyCode's 0 stands for no key, so a misspelt name is refused here and not at play time.
    good = count >= 3 && ParseDownUp(words[1], step.m_uiPhase) && (step.m_uiValue = ParseKeyCode(name)) != 0;
  } else if (verb == "pad") {
    form = "pad down|up CODE (1 to 2048)";
    step.m_eKind = SInputStep::kPad;
    // Codes may be added together: 3 presses 1 and 2 at once. The limit leaves out the trigger
    // bits, 4096 and 8192.
    good = count == 3 && ParseDownUp(words[1], step.m_uiPhase) && ParseCount(words[2], 2048u, step.m_uiValue) &&
           step.m_uiValue != 0;
  } else if (verb == "axis") {
    form = "axis N VALUE (N 0 to 3, VALUE -1 to 1)";
    step.m_eKind = SInputStep::kAxis;
    good = count == 3 && ParseCount(words[1], 3u, step.m_uiValue) && ParseReal(words[2], step.m_fAxis) &&
           std::fabs(step.m_fAxis) <= 1.0f;
  } else if (verb == "console") {
    form = "console LINE";
    step.m_eKind = SInputStep::kConsole;
    // The verb is the first word, so the search is sure to find it. The raw line is used because
    // splitting into words would lose the spacing inside the command.
    const char* rest = std::strstr(line, "console") + std::strlen("console");
    while (*rest == ' ' || *rest == '\t') ++rest;
    std::string text(rest);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    step.m_sText = text.c_str();
    good = !text.empty();
  } else if (verb == "snapshot" || verb == "quit") {
    form = verb == "quit" ? "quit" : "snapshot";
    step.m_eKind = verb == "quit" ? SInputStep::kQuit : SInputStep::kSnapshot;
    good = count == 1;
  } else {
    error.Format("unknown step '%s'", MessageText(verb.data(), verb.size()).GetCStr());
    return false;
  }
  if (!good) {
    error.Format("bad step '%s' (%s)", MessageText(line).GetCStr(), form);
    return false;
  }
  if (m_aSteps.Append(step)) return true;
  error = "out of memory";
  return false;
}

// Compares the first word of each console step without regard to ASCII case. The result points
// into the step list and lasts until the next Parse.
const SInputStep* CInputScript::FindConsoleCommand(const char* command) const {
  for (const SInputStep& step : m_aSteps) {
    if (step.m_eKind != SInputStep::kConsole) continue;
    const std::vector<std::string> words = Words(step.m_sText.GetCStr());
    if (!words.empty() && EqualsFoldedAscii(words[0].c_str(), command)) return &step;
  }
  return nullptr;
}

// --- CInputScriptPlayer -----------------------------------------------------------------

CInputScriptPlayer::CInputScriptPlayer(const CInputScript& script, SHooks hooks)
    : m_Script(script), m_Hooks(std::move(hooks)) {
  // Bound once here, but no event arrives until Attach connects it.
  m_PreUpdate.Bind(this, &CInputScriptPlayer::OnPreUpdate);
}

// The platform may still be using m_spDevice, which is about to be destroyed, so the live device
// has to be put back first.
CInputScriptPlayer::~CInputScriptPlayer() { Detach(); }

void CInputScriptPlayer::Attach(CGamePlatform& platform) {
  m_pPlatform = &platform;
  CLinuxGLSurface* display = Platform::GetDisplaySurface();
  const u32 width = display ? display->GetWidth() : static_cast<u32>(platform.GetScreenWidth());
  const u32 height = display ? display->GetHeight() : static_cast<u32>(platform.GetScreenHeight());
  // Display pixels in, display pixels through: the capture's scale is 1.
  m_spView.reset(new (std::nothrow) CGameView(width, height, width, height, &platform));
  CInputDevice* live = platform.GetInputDevice();
  // The test also fails for a null device, so a platform without any input device gets this
  // keyboard too.
  if (!dynamic_cast<CInputDeviceSDL*>(live)) {
    // Headless: the keyboard the window would have, with the default bindings.
    m_spOwnKeyboard.reset(new (std::nothrow) CInputDeviceSDL(SDesktopBindings::Defaults()));
    live = m_spOwnKeyboard.get();
  }
  if (live) m_spDevice.reset(new (std::nothrow) CScriptedInputDevice(*live));
  if (m_spDevice) platform.GetContext().SetInputDevice(m_spDevice.get());
  platform.GetPreUpdateEvent().Connect(m_PreUpdate);
}

void CInputScriptPlayer::Detach() {
  if (!m_pPlatform) return;
  // After the shell's end the platform is gone, and its event with it.
  if (Platform::GetShellPlatform() != m_pPlatform) {
    m_PreUpdate.DisconnectAll();
    m_pPlatform = nullptr;
    return;
  }
  // Restores the live device only if the wrapper is still installed, so a device set by someone
  // else stays. The player's own keyboard is replaced by null, as it goes with the player.
  if (m_spDevice && m_pPlatform->GetInputDevice() == m_spDevice.get()) {
    CInputDevice* live = &m_spDevice->GetLive();
    m_pPlatform->GetContext().SetInputDevice(live == m_spOwnKeyboard.get() ? nullptr : live);
  }
  m_pPlatform->GetPreUpdateEvent().Disconnect(m_PreUpdate);
  m_pPlatform = nullptr;
}

void CInputScriptPlayer::OnPreUpdate(const Event_PreUpdate&, CContext*) {
  if (!m_pPlatform || m_aConsoleSteps.GetCount() == 0) return;
  // A line may run a command that queues none; the list is taken first.
  TArray<const SInputStep*> steps = m_aConsoleSteps;
  m_aConsoleSteps.Clear();
  // The line goes where a console line goes: the application's command
  // line (the console device's own lines reach no one in this system).
  CEngineGameApp* app = m_pPlatform->GetApp();
  for (const SInputStep* step : steps) {
    // A refused line also drops the lines queued behind it.
    if (m_bFailed) return;
    if (m_Hooks.m_Console) m_Hooks.m_Console(step->m_sText);
    if (!app) continue;
    // A line the parser refuses (an unknown command, broken syntax) prints
    // an error and nothing else happens: the step failed.
    CDBParser* parser = app->GetParser();
    // The count is compared before and after the call, since the parser's earlier errors are in it
    // as well.
    const u32 errors = parser ? parser->GetErrorCount() : 0;
    app->ExecuteCommandLine(step->m_sText);
    if (parser && parser->GetErrorCount() != errors) {
      String why;
      why.Format("the console refused the line \"%s\"", MessageText(step->m_sText.GetCStr()).GetCStr());
      Fail(*m_pPlatform, *step, why.GetCStr());
    }
  }
}

// Takes "tap 10 20", "wait 2", "snapshot" like this: frame 1 presses, frame 2 releases and counts
// 1, frame 3 counts 2, and frame 4 counts 3, which passes the wait and takes the snapshot in the
// same frame.
void CInputScriptPlayer::AfterFrame(CGamePlatform& platform, u32) {
  if (m_bFailed) return;
  if (m_pPlatform != &platform) {
    // A different platform means the old hooks are undone before new ones are made.
    Detach();
    Attach(platform);
  }
  if (m_bTapEnding) {
    // The release comes before any further step, so the step after a tap finds the pointer up.
    m_bTapEnding = false;
    if (m_spView) m_spView->PointerUp(CGameView::kMouseKey, m_fTapX, m_fTapY);
  }
  const TArray<SInputStep>& steps = m_Script.GetSteps();
  while (m_uiNext < steps.GetCount() && !m_bFailed) {
    // A false result leaves m_uiNext and m_uiWaited as Run set them, so a waiting step is asked
    // again next frame with its count kept.
    if (!Run(platform, steps[m_uiNext])) return;
    m_uiWaited = 0;
    ++m_uiNext;
  }
}

void CInputScriptPlayer::Fail(CGamePlatform& platform, const SInputStep& step, const char* why) {
  // Set before the hook runs; AfterFrame and OnPreUpdate both stop on it.
  m_bFailed = true;
  if (m_Hooks.m_Failed) m_Hooks.m_Failed(step, why);
  platform.RequestExit(1);
}

bool CInputScriptPlayer::Run(CGamePlatform& platform, const SInputStep& step) {
  switch (step.m_eKind) {
    // "wait 2" holds at counts 1 and 2 and passes at 3, two frames after it was first reached;
    // "wait 0" passes at once.
    case SInputStep::kWait:
      // This hook's frame counts as the first.
      return ++m_uiWaited > step.m_uiValue;
    case SInputStep::kWaitState: {
      const String current = m_Hooks.m_CurrentState ? m_Hooks.m_CurrentState() : String();
      if (current == step.m_sText) return true;
      // Bounds the wait, so a state that does not come ends the run with an error and not a hang.
      if (++m_uiWaited > kWaitStateBound) {
        String why;
        why.Format("the state %s was not reached in %u frames", step.m_sText.GetCStr(), kWaitStateBound);
        Fail(platform, step, why.GetCStr());
      }
      return false;
    }
    case SInputStep::kTap:
      if (m_spView) m_spView->PointerDown(CGameView::kMouseKey, step.m_fX, step.m_fY);
      m_fTapX = step.m_fX;
      m_fTapY = step.m_fY;
      m_bTapEnding = true;
      // The end comes with the next frame; the steps after it too.
      ++m_uiNext;
      m_uiWaited = 0;
      return false;
    case SInputStep::kTouch:
      // Without a view a touch counts as done, so the script goes on.
      if (!m_spView) return true;
      if (step.m_uiPhase == SInputStep::kBegan) {
        m_spView->PointerDown(CGameView::kMouseKey, step.m_fX, step.m_fY);
      } else if (step.m_uiPhase == SInputStep::kMoved) {
        m_spView->PointerMoved(CGameView::kMouseKey, step.m_fX, step.m_fY);
      } else {
        m_spView->PointerUp(CGameView::kMouseKey, step.m_fX, step.m_fY);
      }
      return true;
    case SInputStep::kKey:
      if (m_spDevice) {
        if (auto* keyboard = dynamic_cast<CInputDeviceSDL*>(&m_spDevice->GetLive())) {
          // Sent through HandleEvent so that bindings, held keys and the pause rule work as for a
          // real key. The zeroed event has no repeat mark, which HandleEvent would ignore.
          SDL_Event event{};
          event.type = step.m_uiPhase ? SDL_KEYDOWN : SDL_KEYUP;
          event.key.state = step.m_uiPhase ? SDL_PRESSED : SDL_RELEASED;
          event.key.keysym.sym = static_cast<SDL_Keycode>(step.m_uiValue);
          keyboard->HandleEvent(event);
        }
        m_spDevice->KeyChanged();
      }
      return true;
    case SInputStep::kPad:
      if (m_spDevice) m_spDevice->SetButtons(step.m_uiValue, step.m_uiPhase != 0);
      return true;
    case SInputStep::kAxis:
      if (m_spDevice) m_spDevice->SetAxis(step.m_uiValue, step.m_fAxis);
      return true;
    case SInputStep::kConsole:
      // Queued as a pointer into the script's list, so the script must not be parsed again during
      // play. The line runs at the next pre-update, after any steps that follow it in this frame.
      m_aConsoleSteps.Append(&step);
      return true;
    case SInputStep::kSnapshot:
      if (m_Hooks.m_Snapshot) {
        String why;
        if (!m_Hooks.m_Snapshot(step, why)) {
          Fail(platform, step, why.GetCStr());
          return false;
        }
      }
      return true;
    case SInputStep::kQuit:
      if (m_Hooks.m_Quit) m_Hooks.m_Quit(step);
      platform.RequestExit(0);
      // Holds the script here, so steps written after "quit" do not run.
      return false;
  }
  return true;
}

}  // namespace vost
