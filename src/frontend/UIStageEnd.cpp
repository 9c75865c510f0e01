/*
 * Runs the results page at the end of a floor as a timed sequence of numbered states: banner,
 * stats box and its lines, score, rating, buttons, then up to two popups. Command starts or hides
 * the page, Update moves the clock, and Draw paints each panel reached so far. The two depend on
 * each other: Draw lets the clock run, picks the length of the next state and marks sounds as due,
 * while Update changes the state and plays those sounds. Input skips the count first, then closes
 * the popups, and only after that reaches the buttons, whose commands go to the engine app.
 */
#include "frontend/UIStageEnd.h"

#include "analytics/AnalyticsReporter.h"
#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/LocValues.h"
#include "frontend/RectMath.h"
#include "frontend/ScreenServices.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIBasics.h"
#include "frontend/UIDraw.h"
#include "frontend/UIEffect.h"
#include "frontend/UIElevator.h"
#include "frontend/UIGauges.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UIRating.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "progress/CurrentGame.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(UIStageEnd, "UIStageEnd", UIGameSubClass);

namespace {

// Actions of the key bindings.
constexpr u32 kActionActivate = 1;
// Swallowed without effect while the page is shown and fully faded in.
constexpr u32 kActionSideways = 7;
// The same numbers as kActionUp and kActionDown of UISocialList, so both pages step with the same
// bindings.
constexpr u32 kActionPrevious = 19;
constexpr u32 kActionNext = 20;

// Font indices of the drawer's set.
constexpr i32 kFontLabel = 4;
// The kills row of a card only; its points row below uses kFontCardPoints.
constexpr i32 kFontCardKills = 5;
// Shared by the stat labels, the credit rows and both popup titles. TitleRow also takes its height
// from the current font, so another font here moves those titles.
constexpr i32 kFontLine = 6;
// Also sets the previous best in the high score popup.
constexpr i32 kFontCardPoints = 7;
constexpr i32 kFontAmount = 8;
// Shared by the stat values and the credit total.
constexpr i32 kFontValue = 10;
constexpr i32 kFontScore = 11;
constexpr i32 kFontBanner = 12;

// Text flags: drawn at the drawer's text scale.
constexpr u32 kTextAtScale = 8;

// Share of a full fade per second: at 4 the page takes a quarter of a second to fade in or out.
constexpr float kFadeRate = 4.0f;
constexpr float kGlossPeriod = 5.0f;
/// UI units: the popups' width, the bar's height their height.
constexpr float kPopupWidth = 1400.0f;
/// UI units between the popups' top edge and their titles.
constexpr float kTitleGap = 6.0f;
// Colour without alpha; DrawLineBar puts the alpha into the top byte.
constexpr u32 kBarBackground = 0x232323;

/// The cues, in the order the update plays them.
constexpr const char* kCueNames[UIStageEnd::kCueCount][2] = {
    {"salary_show", "MENU_popup"},        {"hiscore_show", "MENU_popup"},       {"stat_gorran_kills", "MENU_showline"},
    {"stat_killstreak", "MENU_showline"}, {"stat_difficulty", "MENU_showline"}, {"stat_extermination", "MENU_showline"},
};

/// The credit sources' label keys; other sources have none.
constexpr const char* kCreditLabels[CStageStats::kCreditSourceCount] = {"ui_salary_stat_gorkills", "ui_salary_rating",
                                                                        "ui_salary_shaft_completion"};

// The effect curves as plain functions of a panel's progress; no effect object is kept between
// calls.
float Deaccel(float t) { return CUIEffect_Deaccel().Curve(t); }
float Pulse(float t) { return CUIEffect_Pulse().Curve(t); }
float Slam(float t) { return CUIEffect_Slam().Curve(t); }

/// Where a popup's title row is centred: under the band's dark top edge
/// with its gold rim, which would strike through a title centred higher,
/// in the drawer's font.
float TitleRow(CDraw2D& draw, const Rect& popup) {
  // Uses the height of the font set at the time of the call, so the caller selects the title's
  // font first.
  return popup.y + UIDraw::kBandEdgeShare * popup.height + U(kTitleGap) + 0.5f * draw.GetFontHeight(0);
}

}  // namespace

// Answers a null pointer when there is no memory, so the caller checks it before use.
TSmartPtr<UIStageEnd> UIStageEnd::Create(IScreenServices& services) {
  return TSmartPtr<UIStageEnd>(new (std::nothrow) UIStageEnd(services));
}

UIStageEnd::UIStageEnd(IScreenServices& services) : m_Services(services) {
  // Copies the name table into the cues, which also carry the playing state. MarkDue finds a cue
  // by this name, so a name changed in the table must change in Draw too.
  for (u32 i = 0; i < kCueCount; ++i) {
    m_aCues[i].m_sName = kCueNames[i][0];
    m_aCues[i].m_sSound = kCueNames[i][1];
  }
  m_SalaryGloss.SetPeriod(kGlossPeriod);
  m_HighScoreGloss.SetPeriod(kGlossPeriod);
}

UIStageEnd::~UIStageEnd() = default;

// --- Verbs ---------------------------------------------------------------------------------------

void UIStageEnd::Command(const String& verb) {
  // Verbs are compared in lower case, so "FadeIn" and "fadein" do the same; an unknown verb
  // changes nothing.
  String name(verb);
  name.ToLower();
  if (name == "hide") {
    // Both the flag and the fade go to zero, so the page vanishes at once; "fadeout" clears only
    // the flag and leaves the fade for Update to run down.
    m_bShown = false;
    m_fFade = 0.0f;
    // A page gone mid-count keeps no wish that would start the loop again.
    m_bCounterLoopWanted = false;
    StartCounterLoop(false);
  } else if (name == "show") {
    m_bShown = true;
    m_fFade = 1.0f;
    // Here the page appears at full opacity and waits half a second in state 0. Unlike "fadein",
    // it does not go through Restart, so the sound cues and the rating fill keep their values.
    m_fRemaining = 0.5f;
    m_iState = 0;
    m_bTimerRunning = false;
    m_bStarted = true;
    m_bTouchPending = false;
    m_bCounterLoopWanted = false;
    // The popups open only if there is something to tell: credits were earned, or the stats flag
    // is set. Draw and the input methods read these two flags to decide what is on top.
    m_bSalaryOpen = !CStageStats::GetCreditList().IsEmpty();
    m_bHighScoreOpen = CStageStats::GetFlag();
  } else if (name == "fadeout") {
    m_bShown = false;
    m_bCounterLoopWanted = false;
    StartCounterLoop(false);
  } else if (name == "fadein") {
    m_bShown = true;
    Restart();
  }
}

// Puts the whole sequence back to its start for "fadein", leaving m_fFade alone so that the page
// fades in from wherever it was.
void UIStageEnd::Restart() {
  // With nothing remaining, the first update after a draw takes the time below zero and leaves
  // state 0 at once.
  m_fRemaining = 0.0f;
  m_iState = 0;
  m_bTimerRunning = false;
  m_bStarted = true;
  m_bTouchPending = false;
  m_bSalaryOpen = !CStageStats::GetCreditList().IsEmpty();
  m_bHighScoreOpen = CStageStats::GetFlag();
  // The three fills go back together. Were the reported fill left at 1, Update would never see a
  // larger one and the rating progress of the next run would go unreported.
  m_fPreviousFill = m_fFill = m_fReportedFill = 0.0f;
  // Only a wish; Draw resets the rating screen when the score panel comes up, one state before the
  // stars are drawn.
  m_bRatingResetPending = true;
  if (UIElevator* elevator = m_Services.GetElevatorScreen()) elevator->CloseDoors();
  m_bCounterLoopWanted = false;
  StartCounterLoop(false);
  // Lets every cue sound again; without this a cue stays played and the second run would be
  // silent.
  for (SStageEndCue& cue : m_aCues) cue.m_iState = SStageEndCue::kWaiting;
}

void UIStageEnd::StartCounterLoop(bool on) {
  // Called on every update, so only a change may reach the sound bank; otherwise the loop would be
  // started anew each frame.
  if (on == m_bCounterLoopPlaying) return;
  // Kept even when there is no sound bank, so the flag tells what was last asked for.
  m_bCounterLoopPlaying = on;
  if (CUISoundBank* sounds = m_Services.GetUISoundEvents()) {
    if (on) {
      sounds->Play("MENU_counterloop", 1.0f);
    } else {
      sounds->Stop("MENU_counterloop");
    }
  }
}

// Draw calls this every frame while a panel is visible. Only a waiting cue becomes due, and Update
// then turns it to played, so each sounds once per Restart. An unknown name does nothing.
void UIStageEnd::MarkDue(const char* name) {
  for (SStageEndCue& cue : m_aCues) {
    if (cue.m_sName == name && cue.m_iState == SStageEndCue::kWaiting) cue.m_iState = SStageEndCue::kDue;
  }
}

// --- Update --------------------------------------------------------------------------------------

void UIStageEnd::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  // Moves the fade towards 1 or 0 and stops there. A frame of 0.1 s changes it by 0.4, so fading
  // in from 0 gives 0.4, 0.8, 1.
  m_fFade = m_bShown ? std::min(m_fFade + kFadeRate * dt, 1.0f) : std::max(m_fFade - kFadeRate * dt, 0.0f);
  if (UIElevator* elevator = m_bAdvanceElevator ? m_Services.GetElevatorScreen() : nullptr) elevator->Update(dt);
  m_SalaryGloss.Update(dt);
  m_HighScoreGloss.Update(dt);

  CUISoundBank* sounds = m_Services.GetUISoundEvents();
  for (SStageEndCue& cue : m_aCues) {
    if (cue.m_iState != SStageEndCue::kDue) continue;
    // Marked as played before the sound is asked for, so a missing sound bank does not leave the
    // cue due for later.
    cue.m_iState = SStageEndCue::kPlayed;
    PlayUISound(sounds, cue.m_sSound.GetCStr());
  }

  // The clock runs only after a draw has set the flag, and a change of state clears it again. Each
  // state is therefore drawn before its time counts, however many updates come in between.
  if (m_bTimerRunning) {
    m_fRemaining -= dt;
    // Progress goes from 0 to 1 over the state: with a duration of 0.5 and 0.2 remaining it is
    // 0.6. A state of practically no length counts as complete, which also avoids the division by
    // zero.
    m_fProgress = m_fDuration > 0.0001f ? 1.0f - m_fRemaining / m_fDuration : 1.0f;
  }
  // At most one state is passed per update, and time beyond its end is dropped rather than carried
  // over, so one long frame cannot jump over several panels.
  if (m_fRemaining < 0.0f) {
    m_bTimerRunning = false;
    m_iState += 1;
    // The length chosen by the last draw becomes both the time left and the divisor for progress.
    m_fRemaining = m_fDuration = m_fNextDuration;
    m_fProgress = 0.0f;
  }

  // Draw only records whether a number is counting; the sound itself is switched here, one update
  // later.
  StartCounterLoop(m_bCounterLoopWanted);

  // Fade, clock and sounds above go on while the page fades out; the report, the buttons and the
  // rating progress stop as soon as it is no longer shown.
  if (!m_bShown) return;
  if (m_bStarted) {
    if (CAnalyticsReporter* reporter = m_Services.GetAnalytics()) {
      reporter->ReportFloorComplete(GetCurrentFloorEvent(), CStageStats::GetRating());
    }
    // Cleared with or without a reporter, so the floor is reported at most once per "show" or
    // "fadein".
    m_bStarted = false;
  }
  for (u32 i = 0; i < m_aButtons.GetCount(); ++i) {
    // m_iSelected is the one record of the selection; the buttons' own flags are rewritten from it
    // here.
    m_aButtons[i].m_bSelected = static_cast<i32>(i) == m_iSelected;
    m_aButtons[i].Update(context);
  }
  // Each third the bar crosses is reported once, however the updates and
  // draws of a frame interleave.
  if (m_fFill > m_fReportedFill) {
    CStageStats::OnRatingProgress(m_Services.GetRatingStars(), m_fFill, m_fReportedFill);
    m_fReportedFill = m_fFill;
  }
}

// --- Input ---------------------------------------------------------------------------------------

bool UIStageEnd::OnTap(SUIInputContext& context) {
  if (!m_bShown) return false;
  // Input during the fade is claimed but has no effect, so a touch left over from play neither
  // skips nor closes anything.
  if (m_fFade < 1.0f) return true;
  const CTrackedTouch* touch = context.m_pTouch;
  const bool down = touch && touch->m_bDown;
  // While the panels count, a touch can only skip. A finished tap does so directly; otherwise the
  // touch must first be seen fresh, which arms it, and then be released. A finger that was down
  // before the count is thus not taken for a skip.
  if (IsCounting()) {
    // NOLINTNEXTLINE(bugprone-branch-clone): both skip, and the branch between keeps an unarmed release out.
    if (touch && touch->m_iState == CTrackedTouch::kTap) {
      m_iState = kSkip;
    } else if (!m_bTouchPending) {
      // The first report of a new touch arms the skip; a later report of a
      // touch that was not armed is ignored.
      if (touch && touch->m_bFresh) m_bTouchPending = true;
    } else if (!down) {
      m_iState = kSkip;
    }
    return true;
  }
  // The high score popup is drawn last, over the salary popup, so a tap closes it first and the
  // salary popup needs another.
  if (m_bHighScoreOpen) {
    // A popup closes on release; a finger still down is claimed and waited for.
    if (down) return true;
    m_bHighScoreOpen = false;
    PlayUISound(context.m_pSounds, "MENU_action");
    return true;
  }
  if (m_bSalaryOpen) {
    if (down) return true;
    m_bSalaryOpen = false;
    PlayUISound(context.m_pSounds, "MENU_action");
    return true;
  }
  // A tap beside all buttons leaves none selected. A hit selects the button, and only one that
  // reports itself activated runs its command; the search stops at the first hit.
  m_iSelected = -1;
  for (u32 i = 0; i < m_aButtons.GetCount(); ++i) {
    if (!m_aButtons[i].HitTest(context)) continue;
    m_iSelected = static_cast<i32>(i);
    if (m_aButtons[i].m_bActivated) Activate(m_iSelected, context);
    break;
  }
  return true;
}

bool UIStageEnd::OnTouchDown(SUIInputContext& context) {
  (void)context;
  return m_bShown;
}

// Back is claimed while the page is shown, so it cannot be left that way.
bool UIStageEnd::OnBack(SUIInputContext& context) {
  (void)context;
  return m_bShown;
}

bool UIStageEnd::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_fFade < 1.0f) return true;
  if (IsActionBound(context, kActionActivate, event)) {
    if (IsCounting()) {
      m_iState = kSkip;
    } else if (m_bSalaryOpen) {
      m_bSalaryOpen = false;
    } else if (m_bHighScoreOpen) {
      m_bHighScoreOpen = false;
    } else {
      Activate(m_iSelected, context);
    }
    return true;
  }
  if (IsActionBound(context, kActionSideways, event)) return true;
  // The selection moves only when the count is over and both popups are closed, as the buttons are
  // the target of keys only then.
  const bool choosing = !IsCounting() && !m_bSalaryOpen && !m_bHighScoreOpen;
  if (choosing && IsActionBound(context, kActionPrevious, event)) {
    SelectStep(-1, context);
  } else if (choosing && IsActionBound(context, kActionNext, event)) {
    SelectStep(1, context);
  }
  // All other keys are claimed too while the page is shown.
  return true;
}

// Moves the selection by one and goes round at both ends, passing over disabled and locked
// buttons. With three buttons, the middle one locked and the first selected, a step of 1 tries
// index 1 and lands on 2.
void UIStageEnd::SelectStep(i32 step, SUIInputContext& context) {
  const i32 count = static_cast<i32>(m_aButtons.GetCount());
  if (count == 0) return;
  i32 first = m_iSelected + step;
  // Covers both the first button and no selection (-1): a step back from either goes to the last
  // button.
  if (step < 0 && m_iSelected <= 0) first = count - 1;
  if (first >= count) first = 0;
  i32 candidate = first;
  bool found = false;
  // Tries each button at most once, so the search ends even if none can be used.
  for (i32 n = 0; n < count; ++n) {
    const UIMenuButton& button = m_aButtons[candidate];
    if (button.m_bEnabled && !button.m_bLocked) {
      found = true;
      break;
    }
    // The count is added before the remainder because a step back from 0 would give -1, and C++
    // keeps that sign.
    candidate = (candidate + step + count) % count;
  }
  // With no usable button the selection still moves, to the plain neighbour.
  if (!found) candidate = first;
  // Back at the same button, as when it is the only usable one: no change and no sound.
  if (candidate == m_iSelected) return;
  m_iSelected = std::clamp(candidate, 0, count - 1);
  PlayUISound(context.m_pSounds, "MENU_navigate");
}

void UIStageEnd::Activate(i32 index, SUIInputContext& context) {
  // An index of -1, meaning nothing selected, ends here, so callers pass m_iSelected unchecked.
  if (index < 0 || index >= static_cast<i32>(m_aButtons.GetCount())) return;
  const String& command = m_aButtons[index].m_sCommand;
  if (command.IsEmpty()) return;
  if (CEngineGameApp* app = m_Services.GetEngineApp()) app->ExecuteCommandLine(command);
  PlayUISound(context.m_pSounds, "MENU_action");
}

void UIStageEnd::Reset(const Event_PlatformD* event) {
  (void)event;
  // The buttons are built again by the next draw that has reached their state, since Draw creates
  // them whenever the array is empty.
  m_aButtons.Clear();
  m_iSelected = -1;
}

// Builds the buttons from the children of the database node, leaving out the challenge button when
// challenges are off. It needs the drawer for the layout, which is why Draw calls it rather than
// Restart.
void UIStageEnd::CreateButtons(CDraw2D& draw) {
  m_aButtons.Clear();
  m_iSelected = -1;
  const CDBNodePtr node = GetDBNode(m_Services.GetEngineApp(), kButtonsPath);
  const bool challenges = m_Services.AreChallengesEnabled();
  const auto isButton = [&](const CDBNodePtr& child) { return challenges || !(child.GetName() == kChallengeButton); };
  // Counted first, so every button gets a rectangle of the column whatever
  // the node holds.
  u32 count = 0;
  for (u32 i = 0; i < node.GetChildCount(); ++i) count += isButton(node.GetChild(i)) ? 1 : 0;
  const TArray<Rect> rects = UILayout::CornerButtonRow(draw, count, Vec2{0.0f, 0.0f});
  for (u32 i = 0; i < node.GetChildCount(); ++i) {
    const CDBNodePtr child = node.GetChild(i);
    if (!isButton(child)) continue;
    UIMenuButton* button = m_aButtons.AppendNew();
    // Without memory for another button the column ends early; those already made stay usable.
    if (!button) break;
    button->SetCaption(CDBNode::GetStringByURL(child, CDBURL("caption"), String::GetEmpty()).GetCStr());
    button->m_pIcon = KindCast<CPlateTile>(child.GetBoxObject("icon", nullptr));
    button->m_sCommand = CDBNode::GetStringByURL(child, CDBURL("action"), String::GetEmpty());
    button->m_Node = child;
    // The rectangle is chosen by the number of buttons made, not by the child index, so a child
    // left out leaves no gap in the column.
    button->m_Rect = rects[m_aButtons.GetCount() - 1];
  }
  // Gives 0 when there is at least one button and -1 when there is none.
  m_iSelected = std::min(static_cast<i32>(m_aButtons.GetCount()) - 1, 0);
}

// --- Draw ----------------------------------------------------------------------------------------

bool UIStageEnd::Reached(i32 state) const { return m_iState > state || (m_iState == state && m_fProgress > 0.0f); }

// Answers 1 for any state but the current one, even one still to come, so ask Reached first.
float UIStageEnd::PanelProgress(i32 state) const { return m_iState == state ? m_fProgress : 1.0f; }

// Paints every panel reached, from the lowest state up, so earlier panels stay while new ones
// join. Each block also sets m_fNextDuration, and the highest block reached wins: in state 8 the
// blocks for 4 to 7 run as well, but the value of block 8 remains.
void UIStageEnd::Draw(SUIDrawContext& ctx) {
  if (m_fFade < 0.0001f || !ctx.m_pDraw) return;
  CDraw2D& draw = *ctx.m_pDraw;
  const i32 s = m_iState;
  const float q = m_fProgress;
  // Lets Update count this state's time. A page faded out returns above, so its sequence comes to
  // rest at the next change of state.
  m_bTimerRunning = true;
  ctx.m_fAlpha = m_fFade;
  draw.SetPixelSnap(false);
  if (s < 0 || (s == 0 && q < 1.0f)) m_fNextDuration = 0.5f;
  if (UIElevator* elevator = m_Services.GetElevatorScreen()) elevator->Draw(&draw);

  if (Reached(2)) DrawFloorComplete(ctx, PanelProgress(2));
  if (Reached(3)) m_fNextDuration = 0.5f;

  const SLayout layout = Layout(draw);
  const Rect& scoreRect = layout.m_Score;
  const Rect& ratingRect = layout.m_Rating;
  const Rect& statsRect = layout.m_Stats;
  Vec2 cursor = layout.m_vCursor;

  if (Reached(4)) {
    const float p = PanelProgress(4);
    DrawStatsBox(ctx, p, statsRect);
    const i32 kills = CStageStats::GetSumOfCounters();
    // True only while this line is the one counting and has something to count, so zero kills stay
    // silent. The killstreak and score blocks below overwrite the wish once they are reached.
    m_bCounterLoopWanted = s == 4 && p < 1.0f && kills != 0;
    MarkDue("stat_gorran_kills");
    // Moves the cursor down for the next line, which is why the lines must be drawn in this order.
    DrawStatLine(ctx, Clamp01(p), cursor,
                 {"ui_stageend_kills", static_cast<float>(kills), false, CStageStats::GetKillRatio(), true}, statsRect);
    // The cards start a little above where the line left the cursor; with
    // no cards the next line stands that much nearer.
    cursor.y -= 0.08f * statsRect.width;
    DrawKillCards(ctx, Clamp01(p), CStageStats::GetKillBreakdown(), cursor, statsRect);
    m_fNextDuration = 0.5f;
  }
  if (Reached(5)) {
    const float p = PanelProgress(5);
    const i32 points = CStageStats::GetKillstreakBonus();
    m_bCounterLoopWanted = s == 5 && p < 1.0f && points != 0;
    MarkDue("stat_killstreak");
    DrawStatLine(
        ctx, Clamp01(p), cursor,
        {"ui_stageend_killstreak_bonus", static_cast<float>(points), false, CStageStats::GetKillstreakRatio(), true},
        statsRect);
    m_fNextDuration = 0.5f;
  }
  if (Reached(6)) {
    MarkDue("stat_extermination");
    DrawStatLine(ctx, Clamp01(PanelProgress(6)), cursor,
                 {"ui_stage_exterminate_bonus", static_cast<float>(CStageStats::GetExterminationBonus()), false,
                  CStageStats::GetExterminationFactor(), true},
                 statsRect);
    m_fNextDuration = 0.5f;
  }
  if (Reached(7)) {
    MarkDue("stat_difficulty");
    DrawStatLine(ctx, Clamp01(PanelProgress(7)), cursor,
                 {"ui_stageend_difmult", CStageStats::GetScoreMultiplier(), true, 0.0f, false}, statsRect);
    // Gives the next state, the score count, a whole second instead of the half second of the
    // lines.
    m_fNextDuration = 1.0f;
  }
  if (Reached(8)) {
    const float p = PanelProgress(8);
    if (m_bRatingResetPending) {
      // Done once per Restart and before the stars are first drawn in state 9, so they do not
      // start from the last floor's state.
      if (UIRating* rating = m_Services.GetRatingScreen()) rating->Reset();
      m_bRatingResetPending = false;
    }
    const i32 score = CStageStats::GetCounter();
    m_bCounterLoopWanted = p < 1.0f && score != 0;
    DrawScore(ctx, Clamp01(p), scoreRect, score);
    m_fNextDuration = 1.0f;
  }
  if (Reached(9)) {
    m_fPreviousFill = m_fFill;
    // Update compares this with the fill it last reported, so the drawn bar is what drives the
    // rating progress.
    m_fFill = Clamp01(PanelProgress(9));
    DrawRating(ctx, m_fFill, ratingRect);
    m_fNextDuration = 0.5f;
  }
  if (Reached(10)) {
    if (m_aButtons.IsEmpty()) CreateButtons(draw);
    // Stays in force for the popups below; by then state 10 is over and its progress reads 1,
    // which leaves just the page's fade.
    ctx.m_fAlpha = PanelProgress(10) * m_fFade;
    for (const UIMenuButton& button : m_aButtons) UIDraw::Button(ctx, button, StringW());
  }

  // The popups, over everything.
  const Rect bar = PopupRect(draw);
  // The state of the next popup. With both open, the salary popup comes at 11, the high score at
  // 12 and the end at 13; with only the high score it comes at 11 and the end at 12.
  i32 last = 11;
  if (m_bSalaryOpen) {
    if (Reached(last)) {
      MarkDue("salary_show");
      DrawSalaryPopup(ctx, Clamp01(PanelProgress(last)), bar, m_SalaryGloss.m_fGleam);
    }
    last = 12;
  }
  if (m_bHighScoreOpen) {
    if (Reached(last)) {
      MarkDue("hiscore_show");
      DrawHighScorePopup(ctx, Clamp01(PanelProgress(last)), bar, m_HighScoreGloss.m_fGleam);
    }
    last += 1;
  }
  // The clock goes on after the last panel and Update would keep raising the state, so it is set
  // back here.
  if (Reached(last)) m_iState = kFinished;
  // A page fading out wishes no count, so the loop that "fadeout" stopped
  // stays stopped.
  if (!m_bShown) m_bCounterLoopWanted = false;
}

UIStageEnd::SLayout UIStageEnd::Layout(CDraw2D& draw) {
  const Rect& view = draw.m_rcView;
  const float right = view.x + view.width;
  const TArray<Rect> button = UILayout::CornerButtonRow(draw, 1, Vec2{0.0f, 0.0f});
  // The side column is as wide as one corner button; without a rectangle it has no width.
  const float bw = button.IsEmpty() ? 0.0f : button[0].width;
  const float y0 = U(336.0f) - U(60.0f);
  SLayout layout;
  layout.m_Score = {right - bw, y0, bw, U(250.0f)};
  // Directly below the score and ending at the same right edge, but 90 units narrower on the left.
  layout.m_Rating = {right - (bw - U(90.0f)), y0 + U(250.0f), bw - U(90.0f), U(250.0f)};
  // Takes the width left beside the column. DrawStatsBox paints its box 20 units larger on every
  // side, which the subtracted 260 units leave room for.
  layout.m_Stats = {U(70.0f), y0 + U(20.0f), view.width - bw - U(260.0f), 0.65f * view.height};
  layout.m_vCursor = {U(90.0f), U(336.0f)};
  return layout;
}

Rect UIStageEnd::PopupRect(CDraw2D& draw) {
  const Rect& view = draw.m_rcView;
  const Vec2 size = draw.GetTileSize(Image(EUIImage::STORE_BAR));
  // The store's band is drawn stretched across the screen: at its own
  // width it would be a sliver too narrow for a line.
  const float width = std::min(view.width, U(kPopupWidth));
  return {view.x + 0.5f * (view.width - width), view.y + 0.5f * (view.height - size.y), width, size.y};
}

StringW UIStageEnd::FormatLineValue(const SStageEndLine& line, float t) {
  if (line.m_bDecimal) {
    // Rounded half up: the multiplier 1.15 is 1.1499999 in single precision,
    // whose truncated digits would read 1.14.
    StringW digits;
    digits.AppendDecimal(2, line.m_fValue);
    return digits;
  }
  CTextBuilder text;
  // Whole numbers count up along the curve with t, while decimals above show their final value
  // from the start.
  text.AppendNumberW(ToDisplayInt(line.m_fValue * Deaccel(t) + 0.5f), 0);
  return StringW(text.GetText());
}

void UIStageEnd::DrawFloorComplete(SUIDrawContext& ctx, float p) {
  CDraw2D& draw = *ctx.m_pDraw;
  const float w = draw.m_rcView.width;
  const Rect banner{0.0f, U(100.0f), w, U(120.0f)};
  const float a = ctx.m_fAlpha * p;
  draw.m_iAlign = 0;
  draw.DrawPanelFrame(banner, a);
  // The values are set before the text is looked up, so that it can show them.
  LocValues::SetInt(&m_Services, "floor", FloorNumberShown(GetCurrentFloor()));
  const TSmartPtr<CDB_chapter_def> chapter = GetCurrentChapter();
  // Without a current chapter the count is 0.
  LocValues::SetInt(&m_Services, "credits", chapter ? chapter->GetStageCount() : 0);
  CTextBuilder& text = Localised(draw, "ui_stageend_floorcomplete");
  const float t = Clamp01(p);
  // Smooth step from 0 to 1, slow at both ends: 0.25 gives about 0.16 and 0.5 gives 0.5. The
  // text's first offset from the right shrinks with it, from 0.7 of the width to none.
  const float ss = t * t * (3.0f - 2.0f * t);
  const float x = banner.x + U(60.0f) + 0.7f * w * (1.0f - ss) + 0.3f * w * (1.0f - Slam(t));
  const float y = banner.y + 0.5f * banner.height + U(10.0f);
  draw.m_iAlign = kAlignCentreY;
  draw.m_uColor0 = PackWhite(a);
  draw.SetFont(kFontBanner);
  text.WriteBox(x, y, 10.0f - 10.0f * ss, 0);
}

void UIStageEnd::DrawStatsBox(SUIDrawContext& ctx, float p, const Rect& c) {
  CDraw2D& draw = *ctx.m_pDraw;
  const Rect box{c.x - U(20.0f), c.y - U(20.0f), c.width + U(40.0f), c.height + U(40.0f)};
  draw.m_iAlign = 0;
  draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_DARKBLUE, 0.7f * Clamp01(p));
  UIDraw::DrawRoundBox(draw, box);
  draw.DrawTile(Vec2{box.x + box.width, box.y + U(12.0f)}, Image(EUIImage::BOX_ARROW_RIGHT), 0, 0);
}

void UIStageEnd::DrawStatLine(SUIDrawContext& ctx, float t, Vec2& cursor, const SStageEndLine& line, const Rect& box) {
  if (t <= 0.0f) return;
  CDraw2D& draw = *ctx.m_pDraw;
  // Ten times the progress, clamped: at full page alpha the line is opaque after a tenth of its
  // time, while number and bar go on growing.
  const float a = Clamp01(10.0f * ctx.m_fAlpha * t);
  // A copy, because the cursor moves on before the bar is drawn and the bar belongs under this
  // line.
  const Vec2 p0 = cursor;
  draw.m_iAlign = kAlignCentreY;
  draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_SHIELDTINT, a);
  const float x = p0.x + draw.DrawTileScaled(0.5f, p0, Image(EUIImage::ICON_TRIS), 0, 0) + U(20.0f);
  const float scale = 1.0f + (1.2f - 1.0f) * Pulse(t);

  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentreY;
  draw.SetFont(kFontLine);
  draw.m_fUniformScale = scale;
  Localised(draw, line.m_pszLabel).Write(x, p0.y, kTextAtScale);

  draw.m_iAlign = kAlignRight | kAlignCentreY;
  draw.SetFont(kFontValue);
  draw.m_fUniformScale = scale;
  draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_LIGHTGREEN, a);
  draw.GetTextBuilder().Start(FormatLineValue(line, t).GetCStr()).Write(p0.x + 0.95f * box.width, p0.y, kTextAtScale);

  cursor.y += 0.22f * box.height;
  DrawLineBar(ctx, t, a, {p0.x, p0.y + U(40.0f), 0.95f * box.width, U(6.0f)}, line);
}

void UIStageEnd::DrawLineBar(SUIDrawContext& ctx, float t, float a, const Rect& bar, const SStageEndLine& line) {
  if (!line.m_bBar) return;
  CDraw2D& draw = *ctx.m_pDraw;
  draw.m_iAlign = 0;
  draw.m_uColor0 = (static_cast<u32>(Clamp01(a) * 255.0f) << 24) | kBarBackground;
  draw.DrawRect(bar, 0, 0);
  // The bar grows with t: a fraction of 0.6 at half time fills 0.3 of the width. A fraction above
  // 1 is cut at the full width.
  const Rect fill{bar.x, bar.y, bar.width * Clamp01(line.m_fFraction * t), bar.height};
  // The colour follows the final fraction, not the growing one, so a full line is green from its
  // first frame.
  draw.m_uColor0 = PalettePacked(ctx, line.m_fFraction >= 1.0f ? &UISetup::RGB_LIGHTGREEN : &UISetup::RGB_RED, a);
  draw.DrawRect(fill, 0, 0);
}

void UIStageEnd::DrawKillCards(SUIDrawContext& ctx, float t, const TArray<CStageStats::SKillRecord>& kills,
                               Vec2& cursor, const Rect& box) {
  // No kills, no space: the cursor stays where it is.
  if (kills.IsEmpty()) return;
  // Four or more cards stand in two rows, so their area is twice as high.
  const float h = 0.13f * box.height * (kills.GetCount() >= 4 ? 2.0f : 1.0f);
  const TArray<Rect> cards = LayoutKillCards({cursor.x, cursor.y, 0.95f * box.width, h}, kills.GetCount());
  for (u32 i = 0; i < cards.GetCount(); ++i) DrawKillCard(ctx, t, cards[i], kills[i]);
  cursor.y += h + U(60.0f);
}

TArray<Rect> UIStageEnd::LayoutKillCards(const Rect& area, u32 count) {
  static constexpr Vec2 kOne[] = {{0.5f, 0.5f}};
  static constexpr Vec2 kTwo[] = {{0.25f, 0.5f}, {0.75f, 0.5f}};
  static constexpr Vec2 kThree[] = {{0.15f, 0.5f}, {0.5f, 0.5f}, {0.85f, 0.5f}};
  static constexpr Vec2 kFour[] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  static constexpr Vec2 kFive[] = {{0.18f, 0.25f}, {0.5f, 0.25f}, {0.82f, 0.25f}, {0.3f, 0.75f}, {0.7f, 0.75f}};
  // Indexed by the number of cards; each entry holds that many centres as shares of the area. The
  // check below keeps 0, whose entry is null, and counts above 5 out of the table.
  static constexpr const Vec2* kCentres[] = {nullptr, kOne, kTwo, kThree, kFour, kFive};
  TArray<Rect> cards;
  if (count == 0 || count > 5) return cards;
  const Vec2 size{U(280.0f), U(110.0f)};
  for (u32 i = 0; i < count; ++i) {
    const Vec2 c = kCentres[count][i];
    cards.Append(
        {area.x + c.x * area.width - 0.5f * size.x, area.y + c.y * area.height - 0.5f * size.y, size.x, size.y});
  }
  return cards;
}

void UIStageEnd::DrawKillCard(SUIDrawContext& ctx, float a, const Rect& k, const CStageStats::SKillRecord& entry) {
  CDraw2D& draw = *ctx.m_pDraw;
  draw.m_iAlign = 0;
  draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_SPLASHBLUE, a);
  UIDraw::DrawRoundBox(draw, k);
  // In a card 280 units wide the text starts at 104 and the kills row may take 170, ending at 274,
  // just inside the edge. The points row may take 164.
  const float x1 = k.x + 0.35f * k.width + U(6.0f);
  const float w1 = std::max(0.7f * k.width - U(12.0f), 0.0f);
  // Half the card less a margin: at 110 units high this is 43, which puts the two rows' centres at
  // 27.5 and 82.5.
  const float h1 = std::max(0.5f * k.height - U(12.0f), 0.0f);
  const i32 kills = std::max(entry.m_iKills, 0);
  const i32 value = std::max(entry.m_iScoreValue, 0);
  // What the kills scored, as the kills line counts it: kills of one kind
  // can be worth different points.
  const i32 points = std::max(entry.m_iPoints, 0);

  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentreY;
  draw.SetFont(kFontCardKills);
  draw.GetTextBuilder()
      .Start()
      .AppendNumber(kills, 0, false)
      .Append(" x ")
      .AppendNumber(value, 0, false)
      .WriteFitted(x1, k.y + U(6.0f) + 0.5f * h1, w1 - U(14.0f), 0);

  draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_LIGHTGREEN, a);
  draw.SetFont(kFontCardPoints);
  draw.GetTextBuilder()
      .Start()
      .AppendNumber(points, 0, false)
      .WriteFitted(x1, k.y + 0.5f * k.height + U(6.0f) + 0.5f * h1, w1 - U(20.0f), 0);

  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(a);
  CPlateTile* icon = entry.m_pszIcon ? draw.FindTile(entry.m_pszIcon) : nullptr;
  draw.DrawTile(Vec2{k.x + 0.1f * k.width, k.y + 0.5f * k.height}, icon, 0, 0);
}

void UIStageEnd::DrawScore(SUIDrawContext& ctx, float t, const Rect& area, i32 score) {
  if (t <= 0.0f) return;
  CDraw2D& draw = *ctx.m_pDraw;
  const float a = Clamp01(10.0f * ctx.m_fAlpha * t);
  // The arrow hangs below the box, so the box gives up the arrow's height and both stay within the
  // area.
  const float ah = draw.GetTileSize(Image(EUIImage::BOX_ARROW_DOWN)).y;
  draw.m_iAlign = 0;
  draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_DARKBLUE, 0.7f * a);
  // The box runs past the screen's right edge.
  UIDraw::DrawRoundBox(draw, {area.x, area.y, area.width + U(20.0f), area.height - ah});
  draw.m_iAlign = kAlignCentreX;
  draw.DrawTile(Vec2{area.x + 0.5f * area.width, area.y + area.height - ah}, Image(EUIImage::BOX_ARROW_DOWN), 0, 0);

  const float y = area.y + 0.5f * (area.height - ah);
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentreY;
  const float x = area.x + U(20.0f) +
                  draw.DrawTile(Vec2{area.x + U(20.0f), y}, Image(EUIImage::ICON_LEADERBOARD_SMALL), 0, 0) + U(20.0f);
  draw.SetFont(kFontLabel);
  // The end of the written label, from which the room left for the number is worked out; a longer
  // translation makes the number's space smaller.
  const float x2 = x + Localised(draw, "ui_hud_score").Write(x, y, 0);

  draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_LIGHTGREEN, a);
  draw.m_iAlign = kAlignRight | kAlignCentreY;
  draw.SetFont(kFontScore);
  draw.GetTextBuilder()
      .Start()
      .AppendNumberW(ToDisplayInt(static_cast<float>(score) * Deaccel(t) + 0.5f), 0)
      .WriteFitted(area.x + area.width - U(30.0f), y, area.width - (x2 - area.x + U(20.0f)), 0);
}

void UIStageEnd::DrawRating(SUIDrawContext& ctx, float fill, const Rect& area) {
  CDraw2D& draw = *ctx.m_pDraw;
  draw.m_uColor0 = PackWhite(Clamp01(10.0f * ctx.m_fAlpha * fill));
  draw.m_iAlign = 0;
  draw.SetFont(kFontLabel);
  Localised(draw, "ui_salary_rating").Write(area.x, area.y, 0);
  UIRating* rating = m_Services.GetRatingScreen();
  // Without a rating screen only the label is drawn.
  if (!rating) return;
  CStageStats::SStarFill stars[CStageStats::kStarCount];
  // Splits the one fill of the bar into a fill for each star, which the rating screen then draws.
  CStageStats::GetStarFills(fill, stars);
  const float fills[UIRating::kStarCount] = {stars[0].m_fFill, stars[1].m_fFill, stars[2].m_fFill};
  rating->Draw(&draw, fills, &area);
}

// --- Popups --------------------------------------------------------------------------------------

float UIStageEnd::DrawPopupFrame(SUIDrawContext& ctx, float t, const Rect& bar, float gloss, float rate, Rect& scaled,
                                 Rect& inner) {
  CDraw2D& draw = *ctx.m_pDraw;
  // The popup grows about its centre from 5% of its size. At k = 0.5 a bar 1400 wide is drawn 700
  // wide, moved in by 350.
  const float k = 0.05f + 0.95f * Slam(t);
  scaled = {bar.x + bar.width * (1.0f - k) * 0.5f, bar.y + bar.height * (1.0f - k) * 0.5f,
            std::max(k * bar.width, 0.0f), std::max(k * bar.height, 0.0f)};
  // The rate sets how soon the popup is opaque: at full page alpha, 2 takes half of the state and
  // 4 a quarter.
  const float a = Clamp01(rate * ctx.m_fAlpha * t);
  // Darkens what has been drawn so far, so it must come before the popup's own tile.
  if (a > 0.0f) draw.DrawFade(0.6f * a);
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = 0;
  draw.DrawTile(scaled, Image(EUIImage::STORE_BAR), 0, 0);
  // The content area leaves out 12% at the top and 4% at the bottom of the band.
  inner = {scaled.x, scaled.y + 0.12f * scaled.height, scaled.width, 0.84f * scaled.height};
  if (gloss > 0.0f) {
    // The gloss slides from 0.7 of the width left of the area to just past its right edge; at 0.5
    // it stands at 0.15. The clip cuts off what hangs over, and both clip and render mode are put
    // back for later drawing.
    draw.SetClipRect(inner);
    draw.SetRenderMode(1, 0);
    draw.m_uColor0 = PackWhite(Clamp01(0.1f * a));
    draw.m_iAlign = 0;
    draw.DrawTileFitted({inner.x + (1.7f * gloss - 0.7f) * inner.width, inner.y, inner.width, inner.height},
                        Image(EUIImage::STORE_BRICKGLOSS), 0);
    draw.SetRenderMode(0, 0);
    draw.ResetClipRect();
  }
  return a;
}

void UIStageEnd::DrawSalaryPopup(SUIDrawContext& ctx, float t, const Rect& bar, float gloss) {
  CDraw2D& draw = *ctx.m_pDraw;
  Rect s, inner;
  const float a = DrawPopupFrame(ctx, t, bar, gloss, 2.0f, s, inner);
  // Set before TitleRow, which measures the current font.
  draw.SetFont(kFontLine);
  const float y = TitleRow(draw, s);
  draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_COIN, a);
  draw.m_iAlign = kAlignCentreY;
  const float x =
      s.x + U(10.0f) + draw.DrawTile(Vec2{s.x + U(10.0f), y}, Image(EUIImage::ICON_CURRENCY_SMALL), 0, 0) + U(12.0f);
  draw.m_uColor0 = PackWhite(a);
  Localised(draw, "ui_salary").Write(x, y, 0);

  // Splits the content from top to bottom: 60% credit lines, 20% total, 20% for the prompt to go
  // on.
  const float h = inner.height;
  DrawCreditLines(ctx, a, {inner.x, inner.y, inner.width, 0.6f * h});
  DrawCreditTotal(ctx, a, {inner.x, inner.y + 0.6f * h, inner.width, 0.2f * h});
  UIDraw::TapToContinue(ctx, {inner.x, inner.y + 0.8f * h, inner.width, 0.2f * h}, a);
}

void UIStageEnd::DrawCreditLines(SUIDrawContext& ctx, float a, const Rect& list) {
  const TArray<CStageStats::SCredit> credits = CStageStats::GetCreditList();
  if (credits.IsEmpty()) return;
  // At least three rows, so one or two entries stay at the top.
  const TArray<Rect> rows = UILayout::SplitRows(list, std::max(credits.GetCount(), 3u));
  for (u32 i = 0; i < credits.GetCount() && i < rows.GetCount(); ++i) DrawCreditLine(ctx, a, rows[i], credits[i]);
}

void UIStageEnd::DrawCreditLine(SUIDrawContext& ctx, float a, const Rect& row, const CStageStats::SCredit& entry) {
  CDraw2D& draw = *ctx.m_pDraw;
  const float in = U(50.0f);
  const float iw = std::max(row.width - 2.0f * in, 0.0f);
  // The three columns, label, coin and amount, take 65%, 10% and 25% of the width inside the
  // margins.
  const Rect c0{row.x + in, row.y, 0.65f * iw, row.height};
  const Rect c1{row.x + in + 0.65f * iw, row.y, 0.1f * iw, row.height};
  const Rect c2{row.x + in + 0.75f * iw, row.y, 0.25f * iw, row.height};

  draw.SetFont(kFontLine);
  draw.m_iAlign = kAlignCentreY;
  draw.m_uColor0 = PackWhite(a);
  // The source indexes the label table, so one outside it gets an empty label; its amount is still
  // shown.
  const bool known = entry.m_iSource >= 0 && entry.m_iSource < CStageStats::kCreditSourceCount;
  CTextBuilder& label = known ? Localised(draw, kCreditLabels[entry.m_iSource]) : draw.GetTextBuilder().Start();
  label.WriteFitted(c0.x, c0.y + 0.5f * c0.height, c0.width, 0);

  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_COIN, a);
  draw.DrawTileScaled(1.0f, Centre(c1), Image(EUIImage::ICON_CURRENCY_SMALL), 0, 0);

  draw.m_iAlign = kAlignCentreY;
  draw.SetFont(kFontAmount);
  draw.m_uColor0 = PackWhite(a);
  draw.GetTextBuilder()
      .Start()
      .AppendNumber(entry.m_iAmount, 0, false)
      .WriteFitted(c2.x, c2.y + 0.5f * c2.height, c2.width, 0);
}

void UIStageEnd::DrawCreditTotal(SUIDrawContext& ctx, float a, const Rect& band) {
  CDraw2D& draw = *ctx.m_pDraw;
  draw.m_uColor0 = PackWhite(a);
  draw.SetFont(kFontValue);
  draw.m_iAlign = kAlignCentreY;
  CTextBuilder& text = draw.GetTextBuilder().Start().AppendNumber(CStageStats::GetCreditTotal(), 0, false);
  // Measured first, in the font it is written in, because icon, gap and number are centred as one
  // group. With a gap of 20, a number 100 wide and an icon 50 wide drawn at 0.8, the group is 160
  // wide and starts 80 left of the centre.
  const float tw = text.Measure();
  const float iw = draw.GetTileSize(Image(EUIImage::ICON_CURRENCY)).x;
  const float gap = U(20.0f);
  const float x = band.x + 0.5f * band.width - 0.5f * (gap + tw + 0.8f * iw);
  const float y = band.y + 0.5f * band.height;
  const float drawn = draw.DrawTileScaled(0.8f, Vec2{x, y}, Image(EUIImage::ICON_CURRENCY), 0, 0);
  text.Write(x + drawn + gap, y, 0);

  draw.m_uColor0 = PackWhite(Clamp01(0.5f * a));
  draw.DrawTile({band.x + U(20.0f), band.y + band.height, band.width - U(40.0f), U(3.0f)}, Image(EUIImage::LINE_2PX), 0,
                0);
}

void UIStageEnd::DrawHighScorePopup(SUIDrawContext& ctx, float t, const Rect& bar, float gloss) {
  CDraw2D& draw = *ctx.m_pDraw;
  Rect s, inner;
  const float a = DrawPopupFrame(ctx, t, bar, gloss, 4.0f, s, inner);
  // The same scale as DrawPopupFrame uses, so sparkles and emblem grow with the frame.
  const float k = 0.05f + 0.95f * Slam(t);
  draw.m_iAlign = kAlignCentreY;
  draw.SetFont(kFontLine);
  draw.m_uColor0 = PackWhite(a);
  Localised(draw, "ui_notif_highscore").Write(s.x + U(10.0f), TitleRow(draw, s), 0);

  const Rect g{inner.x + 0.1f * inner.width, inner.y + 0.09f * inner.height, 0.8f * inner.width, 0.5f * inner.height};
  const Rect g0{g.x, g.y, 0.4f * g.width, g.height};
  const Rect g1{g.x + 0.4f * g.width, g.y, 0.6f * g.width, g.height};

  // Two sparkles turning opposite ways behind the emblem.
  const float spin = ctx.m_pSetup ? ctx.m_pSetup->m_fSpin : 0.0f;
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentre;
  draw.m_fAngle = spin;
  draw.DrawTileScaled(k, Centre(g0), Image(EUIImage::ADDITIVE_SPARKLE), kTileRotated, 0);
  draw.m_fAngle = -spin;
  draw.DrawTileScaled(k, Centre(g0), Image(EUIImage::ADDITIVE_SPARKLE), kTileRotated, 0);
  // Put back to zero so that the turn does not carry over to later drawing.
  draw.m_fAngle = 0.0f;
  draw.DrawTileScaled(k, Centre(g0), Image(EUIImage::SPLASH_HIGHSCORE), 0, 0);

  draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_LIGHTGREEN, a);
  draw.SetFont(kFontScore);
  const Vec2 c1 = Centre(g1);
  draw.GetTextBuilder()
      .Start()
      .AppendNumberW(CStageStats::GetCounter(), 0)
      .WriteFitted(c1.x, c1.y, g1.width - U(20.0f), 0);

  const i32 previous = CStageStats::GetPreviousBest();
  // A previous best of 0 is taken as none, and the row is left out.
  if (previous != 0) {
    draw.SetFont(kFontLabel);
    // Label and number have different fonts, so each is measured in its own before either is
    // written; the row is then centred from both widths and the gap.
    const float w1 = Localised(draw, "ui_stageend_prevhiscore").Measure();
    draw.SetFont(kFontCardPoints);
    const float w2 = draw.GetTextBuilder().Start().AppendNumberW(previous, 0).Measure();
    const float y = g.y + g.height + 0.1f * inner.height;
    const float x0 = g.x + 0.5f * g.width - 0.5f * (w1 + U(20.0f) + w2);
    draw.m_uColor0 = PackWhite(a);
    draw.m_iAlign = kAlignCentreY;
    draw.SetFont(kFontLabel);
    const float drawn = Localised(draw, "ui_stageend_prevhiscore").Write(x0, y, 0);
    draw.m_uColor0 = PalettePacked(ctx, &UISetup::RGB_LIGHTGREEN, a);
    draw.SetFont(kFontCardPoints);
    draw.GetTextBuilder().Start().AppendNumberW(previous, 0).Write(x0 + drawn + U(20.0f), y, 0);
  }
  UIDraw::TapToContinue(ctx, {g.x, g.y + g.height + 0.2f * inner.height, 0.8f * inner.width, 0.2f * inner.height}, a);
}

}  // namespace vost
