#pragma once

// Scripted input: a text file of steps, one a line, that a run replays at the
// start of its frames through the paths live input takes, so that a run of
// the game depends on nothing but its script.
//
//   wait N                     N frames pass
//   wait state NAME            until the application's current state is NAME
//                              (the run fails after kWaitStateBound frames)
//   tap X Y                    a touch that begins on one frame, ends on the next
//   touch began|moved|ended X Y
//   key down|up CODE           a keyboard key (SDL's key name, "a", "left",
//                              "space", "left ctrl", or its number)
//   pad down|up CODE           a controller button of player 0 (the engine's
//                              key bits, 1 to 2048)
//   axis N VALUE               stick axis N (0 left x, 1 left y, 2 right x,
//                              3 right y) at VALUE in -1..1
//   console LINE               a console line, run where the console device's
//                              lines run (after the frame's pre-update event)
//   snapshot                   the host writes what the game holds
//   quit                       the run ends with 0
//
// Blank lines and lines starting with '#' are skipped. Positions are in the
// display's pixels (the target the frame is drawn into).
//
// CInputScript parses (bounds-checked, every error naming its line);
// CInputScriptPlayer replays: touches through a CGameView of the display's
// size (the window's touch capture), keys as SDL key events into the
// platform's SDL input device (the shell's when windowed, its own headless),
// buttons and axes through a device of its own in front of that one, and
// console lines through the application's command line, at the point of the
// frame where the console device is polled (after the pre-update event). Allocation: the
// step list at parse time; the player's views and devices when it starts.
// Main thread only.

#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/String.h"
#include "foundation/Types.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace vost {

class CGamePlatform;
class CGameView;
class CInputDeviceSDL;
class CScriptedInputDevice;
struct Event_PreUpdate;

struct SInputStep {
  enum EKind : u8 { kWait, kWaitState, kTap, kTouch, kKey, kPad, kAxis, kConsole, kSnapshot, kQuit };
  /// Touch phases as the touch capture reports them.
  enum EPhase : u8 { kEnded = 0, kBegan = 1, kMoved = 2 };

  EKind m_eKind = kWait;
  /// The line of the script, from 1.
  u32 m_uiLine = 0;
  /// Frames to wait; the key code, button bits or axis number.
  u32 m_uiValue = 0;
  /// Touch phase; 1 for down, 0 for up.
  u8 m_uiPhase = 0;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  /// Axis position.
  float m_fAxis = 0.0f;
  /// State name; console line.
  String m_sText;
};

class CInputScript {
 public:
  /// The most bytes a script holds: far above any script of steps, far
  /// below what an endless input would make of the memory.
  static constexpr u32 kMaxBytes = 1u << 20;

  /// Parses the `length` bytes of `text`; false with `error` ("line 3: ...")
  /// at the first bad line (a line with a zero byte is one) or for a text
  /// longer than kMaxBytes. Input bytes quoted in `error` are escaped
  /// (MessageText).
  bool Parse(const char* text, size_t length, String& error);
  /// Parses a zero-ended text.
  bool Parse(const char* text, String& error);
  /// Reads and parses the file at `path`; a folder, an unreadable file and
  /// one longer than kMaxBytes (read no further than that) are refused, the
  /// error naming the path.
  bool Load(const char* path, String& error);
  const TArray<SInputStep>& GetSteps() const { return m_aSteps; }
  /// The first console step whose command is `command` (ASCII case-blind);
  /// null when there is none.
  const SInputStep* FindConsoleCommand(const char* command) const;

 private:
  bool ParseLine(const char* line, u32 number, String& error);
  TArray<SInputStep> m_aSteps;
};

class CInputScriptPlayer {
 public:
  /// Frames a "wait state" step waits before the run fails.
  static constexpr u32 kWaitStateBound = 1800;

  struct SHooks {
    /// The name of the application's current state; empty when none.
    std::function<String()> m_CurrentState;
    /// A "snapshot" step; false (with `why` set) fails the run there.
    std::function<bool(const SInputStep& step, String& why)> m_Snapshot;
    /// A "console" step's line, just before it runs.
    std::function<void(const String& line)> m_Console;
    /// A "quit" step, before the platform is asked to exit with 0.
    std::function<void(const SInputStep& step)> m_Quit;
    /// A step that failed the run (`why` names the fault); the player asks
    /// the platform to exit with 1 after it.
    std::function<void(const SInputStep& step, const char* why)> m_Failed;
  };

  CInputScriptPlayer(const CInputScript& script, SHooks hooks);
  ~CInputScriptPlayer();
  CInputScriptPlayer(const CInputScriptPlayer&) = delete;
  CInputScriptPlayer& operator=(const CInputScriptPlayer&) = delete;

  /// The shell's after-frame hook: runs the steps due before the next frame.
  void AfterFrame(CGamePlatform& platform, u32 frame);
  /// Puts the platform's input device back as it found it; the run's end
  /// calls this while the platform is still there.
  void Detach();
  /// Every step has run.
  bool IsFinished() const { return m_uiNext >= m_Script.GetSteps().GetCount() && !m_bTapEnding; }
  bool HasFailed() const { return m_bFailed; }
  /// The step the script stands at (waits on, or runs next); null once
  /// every step has run.
  const SInputStep* GetCurrentStep() const {
    return m_uiNext < m_Script.GetSteps().GetCount() ? &m_Script.GetSteps()[m_uiNext] : nullptr;
  }

 private:
  void Attach(CGamePlatform& platform);
  /// Runs one step; false when the step waits (the rest run next frame).
  bool Run(CGamePlatform& platform, const SInputStep& step);
  void Fail(CGamePlatform& platform, const SInputStep& step, const char* why);
  void OnPreUpdate(const Event_PreUpdate& event, CContext* context);

  const CInputScript& m_Script;
  SHooks m_Hooks;
  CGamePlatform* m_pPlatform = nullptr;
  std::unique_ptr<CGameView> m_spView;
  std::unique_ptr<CInputDeviceSDL> m_spOwnKeyboard;
  std::unique_ptr<CScriptedInputDevice> m_spDevice;
  TEventListener<Event_PreUpdate> m_PreUpdate;
  /// The console steps due at the next update, in script order.
  TArray<const SInputStep*> m_aConsoleSteps;
  u32 m_uiNext = 0;
  u32 m_uiWaited = 0;
  float m_fTapX = 0.0f;
  float m_fTapY = 0.0f;
  bool m_bTapEnding = false;
  bool m_bFailed = false;
};

}  // namespace vost
