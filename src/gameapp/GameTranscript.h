#pragma once

// CGameTranscript: what happened in a run of the game, one line an event,
// each line starting with the tick (fixed steps run so far) and the frame:
//
//   <tick> <frame> state <from> <to>
//   <tick> <frame> init_step <name>            INIT's step beginnings
//   <tick> <frame> load_step <n>               LOAD's steps, each as it first runs
//   <tick> <frame> current stage <s> chapter <c> floor <f> level_seed <n>
//   <tick> <frame> layout ... / cell ...       the generator's layout
//   <tick> <frame> command <line>              a line run as a console line
//                                              (a script's), before it runs
//   <tick> <frame> console <line>              every console output line
//   <tick> <frame> analytics <name> k=v ...    every usage event
//   <tick> <frame> snapshot ...                at a script's snapshot: the
//                                              state, the current game and,
//                                              when the world source gives a
//                                              world, its objects in id order
//                                              (id, kind, position in 1/256
//                                              units, health), the local
//                                              player's weapon and ammunition
//                                              and the stage tracker's total
//                                              and rating x 1000
//   <tick> <frame> world / object ...          every 60 ticks of "GAME", the
//                                              world's lines as a snapshot's
//   <tick> <frame> quit                        at a script's quit, followed
//                                              by the active profile's
//                                              statistics
//   <tick> <frame> page shown|hidden <class>   a screen page came up or went
//                                              (its class's name)
//   <tick> <frame> popup <path>                a popup shown (its node's path)
//   <tick> <frame> play_state <n>              the in-game root's play state,
//                                              on entering "GAME" and at each
//                                              change (0 playing, 1 paused,
//                                              2 stage complete)
//   <tick> <frame> player died|lives           the local player's death and
//                                              its respawn
//   <tick> <frame> hurt <target> <id> by <attacker> <id> damage <d>
//                  health <h> shield <s>       a hit on or by the local
//                                              player that took health or
//                                              shield: the two characters
//                                              (definition name and world
//                                              id; "-" 0 for no attacker)
//                                              and what was taken and left
//   <tick> <frame> ai <name> <id> <mode> <task>
//                                              an AI chose another mode
//                                              (idle, investigate, attack,
//                                              hunt, ...) and runs the
//                                              behaviour <task> ("-" none);
//                                              a first think's idle is not
//                                              written
//   <tick> <frame> game_over shown|hidden      the game-over panel
//   <tick> <frame> stage_end score <s> reward <r> chapter_bonus <b>
//                  rating <r x 1000> credits <c>
//                                              when the stage completes: the
//                                              floor's final figures and the
//                                              active profile's credits
//   <tick> <frame> purchase <product> result <code> credits <c>
//                                              each purchase result and the
//                                              credits after it
//   <tick> <frame> score_post <board> score <s> context <0x...>
//                                              each score posted to a board
//   <tick> <frame> special <slot> <name> used|refused
//                                              each combo special the
//                                              player uses, and each choice
//                                              of one that is refused
//   <tick> <frame> fault <n> step operations in one frame
//                                              INIT and LOAD together ran
//                                              more than one step operation
//                                              in the frame (never in a
//                                              sound run)
//
// A transcript is what makes two runs comparable: it holds no address, no
// wall-clock time and no real printed as one (every real is rounded to an
// integer first). States, steps and the layout are read once a frame after
// it ran, which sees every change since a scripted run's clock runs one
// tick a frame and the states run at most one step a tick; console lines
// usage events, popups, score posts, specials, hurts and AI modes are
// written as they happen; pages, the play state and the game-over panel are
// read once a frame, and a purchase result at the end of the frame it
// arrived in, once the application has paid for it.
//
// Allocation: the file and the listeners at Attach. Main thread only. The
// application and platform given to Attach must outlive the transcript or
// be detached from it first (Detach).

#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/StoreDevice.h"
#include "services/RunObserver.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace vost {

class CApp;
class CGameWorld;
class CPlatform;
struct CEventParam;
struct Event_Tick;

class CGameTranscript : public IRunObserver {
 public:
  CGameTranscript();
  ~CGameTranscript();
  CGameTranscript(const CGameTranscript&) = delete;
  CGameTranscript& operator=(const CGameTranscript&) = delete;

  /// Starts a new file at `path` (truncated); false when it cannot be
  /// written.
  bool Open(const char* path);
  /// Ends the file; false when a write failed.
  bool Close();
  bool IsOpen() const { return m_pFile != nullptr; }

  /// Listens to `app`'s console output and `platform`'s ticks, from the
  /// frame about to run (the first, when called from the application's
  /// factory).
  void Attach(CApp& app, CPlatform& platform);
  void Detach();

  /// After frame `frame` ran: the state, step and layout changes it made.
  void AfterFrame(u32 frame);
  void OnAnalyticsEvent(const String& name, const TArray<CEventParam>& params);
  void OnPopupShown(const CMetaData& popup) override;
  void OnScorePosted(const String& board, i64 score, u64 context) override;
  void OnSpecialChosen(i32 slot, const String& name, bool used) override;
  void OnCharacterHurt(const SRunHurt& hurt) override;
  void OnAIMode(const String& name, u32 id, const char* mode, const char* task) override;
  /// `line` is about to run as a console line.
  void OnCommandLine(const String& line);
  void OnSnapshot();
  /// Where a snapshot finds the running world (the play state's); null, or
  /// a source answering null, writes no world lines.
  void SetWorldSource(std::function<CGameWorld*()> source) { m_WorldSource = std::move(source); }
  /// The world's lines of a snapshot.
  void WriteWorld(const CGameWorld& world);
  void OnQuit();
  /// A line of the run's own ("failed: ...").
  void Note(const char* text);

  u32 GetTicks() const { return m_uiTicks; }

 private:
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void OnTick(const Event_Tick& event, CContext* context);
  void OnConsoleText(const String& text, CContext* context);
  void OnPurchase(const Event_StorePurchaseCompleted& event, CContext* context);
  /// The pages that came up or went since the last frame.
  void PollPages();
  /// The in-game root's play state and game-over panel.
  void PollPlay();
  void WriteStageEnd();
  void WritePurchases();
  /// Listens to the platform's store device, which start-up may replace.
  void ListenToStore();
  void WriteCurrentGame();
  void WriteLayout();
  void PollStates();
  /// The fault line when INIT's and LOAD's step operations rose by more
  /// than one since the last frame.
  void CheckStepOperations();
  /// INIT's and LOAD's step operations so far.
  u32 CountStepOperations() const;

  std::FILE* m_pFile = nullptr;
  bool m_bWriteFailed = false;
  CApp* m_pApp = nullptr;
  CPlatform* m_pPlatform = nullptr;
  TEventListener<Event_Tick> m_TickListener;
  TEventListener<String> m_ConsoleListener;
  TEventListener<Event_StorePurchaseCompleted> m_PurchaseListener;
  CStoreDevice* m_pStore = nullptr;
  /// A shown page: its serial and class name.
  struct SShownPage {
    u32 m_uiSerial = 0;
    String m_sName;
  };
  std::vector<SShownPage> m_aShownPages;
  /// Purchase results of this frame: product and result code.
  std::vector<std::pair<String, u32>> m_aPurchases;
  /// The play state last written; -1 outside "GAME".
  i32 m_iPlayState = -1;
  bool m_bGameOverShown = false;
  bool m_bPlayerDead = false;
  u32 m_uiTicks = 0;
  /// The frame running (the one after the last AfterFrame).
  u32 m_uiFrame = 1;
  String m_sState;
  String m_sInitStep;
  i32 m_iLoadStep = -1;
  bool m_bLayoutWritten = false;
  std::function<CGameWorld*()> m_WorldSource;
  /// The tick at which the play state's world is written next.
  u32 m_uiNextWorldTick = 0;
  /// INIT's and LOAD's step operations after the last frame.
  u32 m_uiStepOperations = 0;
};

}  // namespace vost
