#pragma once

// UIStageEnd: the page a floor ends on. Sent "fadein" by the in-game root
// when the floor's flow script completes the mission, it plays a fixed
// timeline over the elevator screen: the floor-complete banner, the
// statistics lines counting up one after another, the score, the rating bar
// lighting the three stars, the end buttons, and last the popups for the
// floor's credits ("salary") and a new high score. A tap or the activate
// action skips to the end; then taps close the popups one at a time and
// reach the end buttons, whose console command lines come from
// "/game.ui.frontend.level_end". While shown the page swallows every other
// key, back included: it is left by its end buttons.
//
// The timeline is a clock of states: the update counts the current state's
// time down and moves to the next state; the draw starts the clock, says
// how long the next state lasts, marks the panels' sound cues due and
// wishes the counting loop on or off, and the update plays them. So a state
// changes only after a draw, and every change costs one tick. All numbers
// come from the stage score tracker (CStageStats); the page computes none.
//
// Counted; owns its end buttons, cues and gloss timers and reaches the
// elevator screen, the rating screen, the UI sound bank and the analytics
// reporter through the application's services at each use. Main thread
// only.

#include "floors/StageStats.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"

namespace vost {

class CDraw2D;
class IScreenServices;

/// A one-shot sound of a panel: due when the draw first shows the panel,
/// played once by the next update.
struct SStageEndCue {
  enum EState : i32 { kWaiting = 0, kDue = 1, kPlayed = 2 };
  String m_sName;
  String m_sSound;
  i32 m_iState = kWaiting;
};

/// What a statistics line shows.
struct SStageEndLine {
  const char* m_pszLabel = "";
  float m_fValue = 0.0f;
  /// Two decimals at once; otherwise an integer counted up.
  bool m_bDecimal = false;
  /// The bar's fill, 0..1.
  float m_fFraction = 0.0f;
  bool m_bBar = false;
};

class UIStageEnd : public UIGameSubClass {
  VOST_DECLARE_RTTI()

 public:
  static constexpr const char* kButtonsPath = "/game.ui.frontend.level_end";
  static constexpr const char* kChallengeButton = "i_challenge";
  /// A skip was asked for; the next draw finishes.
  static constexpr i32 kSkip = 1000;
  /// The timeline is over; later states count on and change nothing.
  static constexpr i32 kFinished = 9000;
  static constexpr u32 kCueCount = 6;

  /// A new hidden page over `services`, which outlive it; null when memory
  /// runs out.
  static TSmartPtr<UIStageEnd> Create(IScreenServices& services);
  ~UIStageEnd() override;

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override { (void)event; }
  /// Claims every touch while shown, so the controls under it do not act.
  bool OnTouchDown(SUIInputContext& context) override;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  /// Drops the end buttons; the next draw past state 10 builds them again.
  void Reset(const Event_PlatformD* event) override;
  /// Swallows back while shown; nothing closes.
  bool OnBack(SUIInputContext& context) override;

  /// "hide", "show", "fadeout" or "fadein", in any letter case; any other
  /// verb does nothing.
  virtual void Command(const String& verb);
  /// Whether the update advances the elevator screen (on by default). The
  /// in-game root turns it off in a tick whose exit transition advanced it,
  /// so that the elevator moves once a tick.
  void SetAdvancesElevator(bool on) { m_bAdvanceElevator = on; }
  /// The end buttons of "/game.ui.frontend.level_end", a corner column
  /// rectangle each; the first selected.
  void CreateButtons(CDraw2D& draw);

  /// Where the panels go on the drawer's view.
  struct SLayout {
    /// The score panel, at the right edge, one end button wide.
    Rect m_Score;
    /// The rating panel under it, 90 units narrower.
    Rect m_Rating;
    /// The statistics lines, left of them.
    Rect m_Stats;
    /// Where the first line starts.
    Vec2 m_vCursor;
  };
  static SLayout Layout(CDraw2D& draw);
  /// Where the popups stand at full size: the store's band ("STORE_BAR")
  /// as tall as it is, 1400 units wide (the screen's width at most),
  /// centred on the screen.
  static Rect PopupRect(CDraw2D& draw);
  /// The card rectangles of `count` kill kinds in `area`: (280, 110) units
  /// centred on the points of one or two rows; none for more than five.
  static TArray<Rect> LayoutKillCards(const Rect& area, u32 count);
  /// The number a line shows at its panel's point `t`: decimal lines with
  /// two decimals rounded half up at once, the others counted up to their
  /// value with the locale's grouping.
  static StringW FormatLineValue(const SStageEndLine& line, float t);

  // The panels and popups, each drawn from the tracker's numbers at its
  // point t (0..1) of its state.
  void DrawStatLine(SUIDrawContext& ctx, float t, Vec2& cursor, const SStageEndLine& line, const Rect& box);
  void DrawSalaryPopup(SUIDrawContext& ctx, float t, const Rect& bar, float gloss);
  void DrawHighScorePopup(SUIDrawContext& ctx, float t, const Rect& bar, float gloss);
  void DrawCreditLines(SUIDrawContext& ctx, float a, const Rect& list);
  void DrawCreditTotal(SUIDrawContext& ctx, float a, const Rect& band);

  i32 GetState() const { return m_iState; }
  float GetProgress() const { return m_fProgress; }
  float GetFade() const { return m_fFade; }
  bool IsShown() const override { return m_bShown; }
  bool IsSalaryOpen() const { return m_bSalaryOpen; }
  bool IsHighScoreOpen() const { return m_bHighScoreOpen; }
  bool IsCounterLoopWanted() const { return m_bCounterLoopWanted; }
  bool IsCounterLoopPlaying() const { return m_bCounterLoopPlaying; }
  float GetFill() const { return m_fFill; }
  i32 GetSelected() const { return m_iSelected; }
  const TArray<UIMenuButton>& GetButtons() const { return m_aButtons; }
  const SStageEndCue& GetCue(u32 index) const { return m_aCues[index]; }

 protected:
  explicit UIStageEnd(IScreenServices& services);

 private:
  /// The cue named `name` from waiting to due.
  void MarkDue(const char* name);
  /// Whether the panel of `state` is drawn, and its progress p.
  bool Reached(i32 state) const;
  float PanelProgress(i32 state) const;
  void Restart();
  void StartCounterLoop(bool on);
  /// Runs the button's command line and plays "MENU_action"; nothing for an
  /// index that names no button or a button without a command.
  void Activate(i32 index, SUIInputContext& context);
  void SelectStep(i32 step, SUIInputContext& context);
  bool IsCounting() const { return m_iState < kSkip; }

  void DrawFloorComplete(SUIDrawContext& ctx, float p);
  void DrawStatsBox(SUIDrawContext& ctx, float p, const Rect& box);
  void DrawLineBar(SUIDrawContext& ctx, float t, float a, const Rect& bar, const SStageEndLine& line);
  void DrawKillCards(SUIDrawContext& ctx, float t, const TArray<CStageStats::SKillRecord>& kills, Vec2& cursor,
                     const Rect& box);
  void DrawKillCard(SUIDrawContext& ctx, float a, const Rect& card, const CStageStats::SKillRecord& entry);
  void DrawScore(SUIDrawContext& ctx, float t, const Rect& area, i32 score);
  void DrawRating(SUIDrawContext& ctx, float fill, const Rect& area);

  /// The frame both popups share; answers the opacity a and sets `inner`
  /// and `scaled`.
  float DrawPopupFrame(SUIDrawContext& ctx, float t, const Rect& bar, float gloss, float rate, Rect& scaled,
                       Rect& inner);
  void DrawCreditLine(SUIDrawContext& ctx, float a, const Rect& row, const CStageStats::SCredit& entry);

  IScreenServices& m_Services;
  TArray<UIMenuButton> m_aButtons;
  i32 m_iSelected = -1;
  bool m_bStarted = true;
  bool m_bShown = false;
  float m_fFade = 0.0f;
  float m_fRemaining = 0.0f;
  float m_fDuration = 0.0f;
  float m_fNextDuration = 1.0f;
  float m_fProgress = 0.0f;
  i32 m_iState = 0;
  bool m_bTimerRunning = false;
  bool m_bTouchPending = false;
  bool m_bSalaryOpen = false;
  bool m_bHighScoreOpen = false;
  float m_fPreviousFill = 0.0f;
  float m_fFill = 0.0f;
  /// The fill up to which the stars' crossings were reported: each is
  /// reported once, however many updates or draws a frame has.
  float m_fReportedFill = 0.0f;
  bool m_bRatingResetPending = true;
  bool m_bCounterLoopWanted = false;
  bool m_bCounterLoopPlaying = false;
  bool m_bAdvanceElevator = true;
  SStageEndCue m_aCues[kCueCount];
  UIGleamTimer m_SalaryGloss;
  UIGleamTimer m_HighScoreGloss;
};

}  // namespace vost
