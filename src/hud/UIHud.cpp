/*
 * Drives the in-game HUD page: ticks, taps, keys and script calls change the state on the UIHud
 * object, and the draw pass shows that state. Drawing also feeds input, since a tap on an
 * interaction area is tested against the rectangles the last draw stored. Much of the behaviour
 * sits in the widgets' own static functions, so what matters here is the order of the calls, the
 * shared page alpha and the values handed from one widget to the next. An open loadout picker
 * takes the widgets' place for drawing and tapping, while the updates go on beneath it.
 */
#include "hud/UIHud.h"

#include "characters/GameCharacter.h"
#include "draw2d/Draw2D.h"
#include "frontend/RectMath.h"
#include "frontend/TouchController.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIBasics.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UIOperations.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/UICharacterOverlays.h"
#include "hud/UIFloatingPopups.h"
#include "hud/UIHudLayout.h"
#include "hud/UIHudWidget.h"
#include "hud/UIObjectiveMarkers.h"
#include "input/GameInput.h"
#include "items/ComboState.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "notices/UIHudEvents.h"
#include "objects/GameObject.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

/// At or below this the page counts as faded out.
constexpr float kHidden = 0.0001f;
// Alpha per second: a full fade takes 1 / 4 = 0.25 s.
constexpr float kFadeRate = 4.0f;
constexpr float kHighlightRate = 4.0f;
constexpr float kInteractFadeRate = 5.0f;
// Per second, so a prompt's ramp needs 1 / 0.125 = 8 s to reach 1.
constexpr float kTutorialRamp = 0.125f;
// Also per second: the sneak cycle lasts 1 / 1.125, about 0.89 s, against one second for the other
// prompts.
constexpr float kSneakCycle = 1.125f;
/// A line shown this long or less is not advanced by a tap: the tap that
/// dismissed the last one must not skip it too.
constexpr float kLineGuard = 0.12f;
/// The history collapses when dragged this far past its top.
constexpr float kCollapsePull = 20.0f;
constexpr u32 kRed = 0xFF0000FFu;
constexpr u32 kActionInteract = 1;
constexpr u32 kActionPause = 14;
constexpr const char* kActionSound = "MENU_action";

// Without operations nothing happens, yet the callers still report the tap or key as handled.
void RunPause(SUIContext& context) {
  if (context.m_pOperations) context.m_pOperations->Pause();
}

/// The player's interaction target when it is a game object that refuses.
bool TargetDeclines(const CGameCharacter& player) {
  // With no target, or one of another kind, the cast gives null and the answer is false, so
  // callers go on to use the gear.
  const CGameObject* object = KindCast<CGameObject>(player.GetGear().GetTouchObject());
  return object && !object->CanBeUsed();
}

bool IsGrenade(const CGameWeapon* weapon) {
  return weapon && weapon->GetWeaponDef() && weapon->GetWeaponDef()->m_bGrenade;
}

// Either counter above zero is enough. The weapon must not be null; callers test IsGrenade first,
// which turns null away.
bool HasAmmo(const CGameWeapon* weapon) { return weapon->GetMagazineAmmo() > 0 || weapon->GetAmmo() > 0; }

}  // namespace

TSmartPtr<UIHud> UIHud::Create() { return TSmartPtr<UIHud>(new (std::nothrow) UIHud()); }

// The popups stay null when memory runs out, so the draw and the update both test m_spPopups.
UIHud::UIHud() : m_spPopups(new (std::nothrow) UIFloatingPopups()) {}

// Defined here, where UIFloatingPopups is a complete type; the header only forward-declares it.
UIHud::~UIHud() = default;

// --- Draw ------------------------------------------------------------------------------------------

void UIHud::Draw(SUIDrawContext& context) {
  if (!context.m_pDraw) return;
  const bool picker = m_Picker.m_uOpen != 0;
  if (!picker) DrawLowHealth(context);
  // Comes after the low-health overlay and before the widgets, so it colours the overlay but
  // leaves the widgets on top.
  m_Tint.Draw(*context.m_pDraw);
  if (m_fAlpha > kHidden) {
    // The widgets draw at the page's alpha; the pages after this one keep
    // the root's.
    const float rootAlpha = context.m_fAlpha;
    context.m_fAlpha = m_fAlpha;
    if (picker) {
      UIHudLoadout::Draw(m_Picker, context);
    } else {
      DrawWidgets(context);
    }
    context.m_fAlpha = rootAlpha;
  }
  if (picker) return;
  // The conversation box outlasts the page's fade: in a cutscene, or while a line waits for a tap,
  // it is drawn even at a page alpha of 0. It gets the root's alpha, which has been put back by
  // now.
  if (m_uCutscene || UIHudWidget::IsWaitingForTap(context.m_pWorld) || m_fAlpha > kHidden) {
    UIConversationBox::Draw(m_Conversation, context, m_uCutscene != 0);
  }
}

// Two effects follow the health fraction: from a half down the vignette pulses, from a fifth down
// a red fade joins it. At 40 of 100 only the vignette runs, at 15 of 100 both do. The combo's
// damage flash adds to the vignette at any health, even without a player.
void UIHud::DrawLowHealth(SUIDrawContext& context) {
  const CGameWorld* world = context.m_pWorld;
  if (UIHudWidget::IsWorldPaused(world) || UIHudWidget::IsWaitingForTap(world)) return;
  const CGameCharacter* player = UIHudWidget::GetLocalPlayer(world);
  float pulse = 0.0f;
  float bounce = 0.0f;
  // The maximum is tested before the division, so a player without any maximum health gets no
  // pulse instead of a division by zero.
  if (player && player->GetVitals().GetMaxHealth() > kHidden && context.m_pSetup) {
    const float health = Clamp01(player->GetHealth() / player->GetVitals().GetMaxHealth());
    if (health <= 0.5f) pulse = context.m_pSetup->m_fPulse;
    if (health <= 0.2f) bounce = context.m_pSetup->m_fAbsSine;
  }
  const float flash = world && world->GetComboState() ? world->GetComboState()->GetDamageFlash() : 0.0f;
  const float vignette = Clamp01(pulse + flash);
  CDraw2D& draw = *context.m_pDraw;
  // A bounce of 0.5 gives (0.5 + 0.1) * 0.4 = 0.24; the clamp caps the fade at 0.4, so the world
  // stays visible through it.
  if (bounce > 0.0f) draw.DrawFadeColor(Clamp01(bounce + 0.1f) * 0.4f, kRed);
  if (vignette > 0.0f) draw.DrawVignette(kRed, 0, 0.0f, Clamp01(vignette * 0.9f));
}

void UIHud::DrawWidgets(SUIDrawContext& context) {
  // Refills the interaction areas, so it has to run before UIInteractPrompt::Update below gets the
  // record. TapInteraction tests the same list later.
  m_Interact.m_aRects = UIObjectiveMarkers::DrawAll(m_TaskSchedule, context);
  UIPauseButton::Draw(m_PauseButton, context);
  UITutorialPrompts::Draw(m_aTutorials, context);
  UIInteractPrompt::Update(m_Interact, context);
  UIHighValuesNotice::Draw(m_Notice, context);
  // The bottom of the clocks goes to the rating further down, as the score panel's result goes to
  // the heart monitor. Each producer must stay ahead of its consumer.
  const float clocksBottom = UIMissionTimer::Draw(m_Countdown, m_Stopwatch, context);
  Vec2 below;
  UIScorePanel::Draw(m_ScorePanel, context, below);
  UIKillStreak::Draw(m_KillStreak, context);
  UITaskSchedule::Draw(m_TaskSchedule, context);
  UIHudRating::Draw(m_Rating, context, clocksBottom);
  UIHeartMonitor::Draw(m_Heart, context, below);
  UIWeaponPanel::Draw(m_WeaponPanel, context);
  UIHeatGauge::Draw(m_HeatGauge, context);
  UIComboSpecials::Draw(context);
  UIMessageBox::Draw(m_MessageBox, context);
  if (m_spPopups) {
    // Set again before every draw, because the rectangle follows the drawer's current screen and
    // the UI scale.
    m_spPopups->SetWeaponPanelRect(UIHudLayout::GetWeaponPanelRect(context));
    m_spPopups->Draw(context);
  }
}

// --- Update ----------------------------------------------------------------------------------------

void UIHud::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  // Moves by 4 * dt and stops at the ends: with a dt of 0.1, fading in from 0 goes 0.4, 0.8, 1.
  m_fAlpha = m_uVisible ? std::min(m_fAlpha + kFadeRate * dt, 1.0f) : std::max(m_fAlpha - kFadeRate * dt, 0.0f);
  UIHudLoadout::Update(m_Picker, context);
  m_Tint.Update(dt);
  UIHudEvents::Update(dt);

  // A line that starts waiting lets go of the sticks.
  const bool waiting = UIHudWidget::IsWaitingForTap(context.m_pWorld);
  // Only the step from not waiting to waiting releases the touches. Without the remembered flag
  // each tick would drop the finger that comes to answer the line.
  if (!m_uDialogueWasShowing && waiting && context.m_pTouch) context.m_pTouch->ReleaseTouches(nullptr);
  m_uDialogueWasShowing = waiting ? 1 : 0;
  if (m_Conversation.m_bExpanded) {
    UIScrollArea& scroll = m_Conversation.m_Scroll;
    scroll.Update(context);
    // Tests the slider's target: with a maximum of 0, a target of 21 collapses the history and one
    // of 20 does not.
    if (scroll.m_Slider.GetTarget() > scroll.m_Slider.GetMax() + kCollapsePull) m_Conversation.m_bExpanded = false;
  }
  UITaskSchedule::Update(m_TaskSchedule, context);

  // Rises while pressed and falls otherwise at the same rate: a press of 0.1 s reaches 0.4 and
  // takes another 0.1 s to die away.
  const float highlight = m_PauseButton.m_uPressed ? kHighlightRate * dt : -kHighlightRate * dt;
  m_PauseButton.m_fHighlight = Clamp01(m_PauseButton.m_fHighlight + highlight);
  UpdateTutorials(dt);
  // This update only raises the fade: from 0 it is full after 1 / 5 = 0.2 s.
  m_Interact.m_fFade = std::min(m_Interact.m_fFade + kInteractFadeRate * dt, 1.0f);

  for (u32 i = 0; i < m_WeaponSelection.m_aButtons.GetCount(); ++i) {
    UIButton& button = m_WeaponSelection.m_aButtons[i];
    button.m_bSelected = static_cast<i32>(i) == m_WeaponSelection.m_iSelected;
    button.Update(context);
  }
  if (CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld)) SwitchEmptyGrenade(*player);
  UIHighValuesNotice::Update(m_Notice, context);
  UpdateTimers(context);

  UIScorePanel::Update(m_ScorePanel, context);
  UIHudRating::Update(m_Rating, context);
  UIHeartMonitor::Update(m_Heart, context);
  UIWeaponPanel::Update(m_WeaponPanel, context);
  UIHeatGauge::Update(m_HeatGauge, context);
  UIKillStreak::Update(m_KillStreak, context);
  UIMessageBox::Update(m_MessageBox, context);
  if (m_spPopups) m_spPopups->Update(context);
}

// Each shown prompt has a repeating cycle and a one-way ramp; hidden prompts stand still. A cycle
// past 1 restarts at 0 and drops the excess, so 0.99 + 0.02 becomes 0, not 0.01.
void UIHud::UpdateTutorials(float dt) {
  // Relies on move and shoot being neighbours in the enum, with sneak outside the range, as it has
  // its own cycle rate below.
  for (u32 i = kTutorialMove; i <= kTutorialShoot; ++i) {
    STutorialPrompt& prompt = m_aTutorials[i];
    if (!prompt.m_uShown) continue;
    prompt.m_fCycle += dt;
    if (prompt.m_fCycle > 1.0f) prompt.m_fCycle = 0.0f;
    prompt.m_fRamp = std::min(prompt.m_fRamp + kTutorialRamp * dt, 1.0f);
  }
  STutorialPrompt& sneak = m_aTutorials[kTutorialSneak];
  if (!sneak.m_uShown) return;
  sneak.m_fRamp += kTutorialRamp * dt;
  if (sneak.m_fRamp > 1.0f) sneak.m_fRamp = 1.0f;
  sneak.m_fCycle += kSneakCycle * dt;
  if (sneak.m_fCycle > 1.0f) sneak.m_fCycle = 0.0f;
}

void UIHud::UpdateTimers(SUIUpdateContext& context) {
  CGameWorld* world = context.m_pWorld;
  if (UIHudWidget::IsWorldPaused(world)) return;
  if (m_Countdown.m_uActive) {
    const float before = m_Countdown.m_fRemaining;
    m_Countdown.m_fRemaining -= context.m_fDt;
    // The script runs only on the tick that crosses zero. From 0.01 s, a tick of 0.016 s gives
    // -0.006 and runs it; on the next tick the value before is already negative. The countdown
    // stays active and keeps falling below zero.
    if (before > 0.0f && m_Countdown.m_fRemaining <= 0.0f && world) {
      world->GetScriptManager().RunByName(m_Countdown.m_sScript.GetCStr());
    }
  }
  if (m_Stopwatch.m_uRunning) m_Stopwatch.m_fElapsed += context.m_fDt;
}

// Runs on every tick with a local player and acts in two cases: an empty grenade is in use, or
// nothing is in hand and the remembered weapon is gone.
void UIHud::SwitchEmptyGrenade(CGameCharacter& player) {
  const TArray<TSmartPtr<CGameWeapon>>& weapons = player.GetGear().GetWeapons();
  CGameWeapon* remembered = m_WeaponSelection.m_Remembered.Get();
  CGameWeapon* current = player.GetGear().GetCurrentWeapon();
  if (!current) {
    if (weapons.IsEmpty()) return;
    // Nothing in hand and no remembered weapon still carried: ask for the first weapon of the list
    // and leave the rest to a later tick.
    if (!remembered || UIHudWidget::WeaponIndex(player, remembered) < 0) {
      m_WeaponSelection.m_Remembered.Reset();
      player.GetGear().CanSelectWeapon(0);
      return;
    }
    current = remembered;
  }
  if (!IsGrenade(current) || HasAmmo(current)) return;
  const i32 at = UIHudWidget::WeaponIndex(player, current);
  const i32 count = static_cast<i32>(weapons.GetCount());
  CGameWeapon* next = nullptr;
  // The first grenade after the current one, else from the list's start.
  for (i32 step = 1; step < count && !next; ++step) {
    // The modulo wraps the search: with four weapons and the current one at 2, it looks at 3, 0
    // and 1. The step stays below the count, so the current weapon is not tried again.
    CGameWeapon* candidate = weapons[(at + step) % count].Get();
    if (IsGrenade(candidate)) next = candidate;
  }
  // Only the first grenade found is considered. If that one is empty too, the choice falls back to
  // the remembered weapon, which may be null.
  CGameWeapon* choice = next && HasAmmo(next) ? next : remembered;
  const i32 index = choice ? UIHudWidget::WeaponIndex(player, choice) : -1;
  // Nothing to change to, or a weapon no longer carried: the empty grenade stays in use.
  if (index < 0) return;
  player.GetGear().CanSelectWeapon(index);
  player.GetMotion().StopAiming();
}

// --- Input -----------------------------------------------------------------------------------------

bool UIHud::OnTap(SUIInputContext& context) {
  if (m_Picker.m_uOpen) return UIHudLoadout::Tap(m_Picker, context);
  // The helpers below read m_pTouch without testing it, so this check must stay ahead of them.
  if (!context.m_pTouch) return false;
  if (UIMessageBox::Tap(m_MessageBox, context)) return true;
  if (TapPauseButton(context)) return true;
  if (UIWeaponPanel::Tap(m_WeaponPanel, context)) return true;
  if (TapConversation(context)) return true;
  if (UITaskSchedule::Tap(m_TaskSchedule, context)) return true;
  // The weapon slot buttons would be asked here; nothing fills them.
  return TapInteraction(context);
}

// Any touch now inside the button is taken, so nothing beneath it reacts. A press has to begin
// inside to light the button, and the pause runs when the finger lifts, not when it lands.
bool UIHud::TapPauseButton(SUIInputContext& context) {
  const CTrackedTouch& touch = *context.m_pTouch;
  const Rect& rect = m_PauseButton.m_Rect;
  if (!InsideArea(rect, touch.m_Current.m_vScreen)) return false;
  if (InsideArea(rect, touch.m_Start.m_vScreen)) m_PauseButton.m_uPressed = 1;
  if (touch.m_bDown || !m_PauseButton.m_uPressed) return true;
  m_PauseButton.m_uPressed = 0;
  RunPause(context);
  return true;
}

// Works in three states. While the dialogue is showing, a tap anywhere goes to it. With the box
// collapsed, the panel skips a line and the history button opens the history. With the box
// expanded, a tap on the panel closes it and any other touch there scrolls.
bool UIHud::TapConversation(SUIInputContext& context) {
  CGameWorld* world = context.m_pWorld;
  if (!world) return false;
  CDialogue& dialogue = world->GetDialogue();
  CTrackedTouch& touch = *context.m_pTouch;
  const Vec2& at = touch.m_Current.m_vScreen;
  const Vec2& from = touch.m_Start.m_vScreen;
  const bool tap = touch.m_iState == CTrackedTouch::kTap;
  const bool lifted = !touch.m_bDown;
  const TArray<TSmartPtr<CDialogueLine>>& queue = dialogue.GetQueue();
  // Only the front line counts, and it must have run for more than 0.12 s: a tap at 0.10 s is
  // still taken but skips nothing.
  const bool seen = !queue.IsEmpty() && queue[0] && queue[0]->m_fElapsed > kLineGuard;
  UIConversationBox& box = m_Conversation;

  if (dialogue.IsShowing()) {
    if (queue.IsEmpty()) return false;
    if (tap && seen) {
      PlayUISound(context, kActionSound);
      dialogue.Skip();
    }
    return true;
  }
  if (!box.m_bExpanded) {
    if (InsideArea(box.m_Panel, at)) {
      if (queue.IsEmpty()) return false;
      // The touch must both begin and end on the panel, so a finger that slid in from elsewhere
      // does not skip the line.
      if (InsideArea(box.m_Panel, from) && lifted && tap && seen) {
        PlayUISound(context, kActionSound);
        dialogue.Skip();
      }
      return true;
    }
    if (!InsideArea(box.m_HistoryButton, at)) return false;
    if (InsideArea(box.m_HistoryButton, from) && lifted && tap) {
      PlayUISound(context, kActionSound);
      box.m_bExpanded = true;
      box.m_Scroll.Init(true);
    }
    return true;
  }
  if (!InsideArea(box.m_Panel, at)) return false;
  if (tap && InsideArea(box.m_Panel, from) && lifted) {
    PlayUISound(context, kActionSound);
    box.m_bExpanded = false;
  } else {
    // Anything but a finished tap is a drag: the touch is marked as claimed before the scroll area
    // handles it.
    touch.m_bClaimed = true;
    box.m_Scroll.HandleInput(context);
  }
  return true;
}

bool UIHud::TapInteraction(SUIInputContext& context) {
  CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  // A target that refuses leaves the tap untaken, just as it lets the interaction key pass in
  // OnAction.
  if (!player || TargetDeclines(*player)) return false;
  const CTrackedTouch& touch = *context.m_pTouch;
  if (touch.m_iState != CTrackedTouch::kTap) return false;
  // These are the areas of the last DrawWidgets call. The first one hit ends the search, so
  // overlapping areas cause a single use.
  for (const Rect& rect : m_Interact.m_aRects) {
    if (!InsideArea(rect, touch.m_Current.m_vScreen)) continue;
    Interact(*player, context);
    return true;
  }
  return false;
}

void UIHud::Interact(CGameCharacter& player, SUIInputContext& context) {
  player.GetGear().Use();
  PlayUISound(context, kActionSound);
}

bool UIHud::OnAction(const Event_Key& event, SUIInputContext& context) {
  // Keys come from a game controller or from the desktop's keyboard, whose
  // events carry touch play's source so that its walk keys keep moving the
  // player: both mean the same actions.
  if (m_MessageBox.m_uVisible) return UIMessageBox::OnAction(m_MessageBox, event, context);
  CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  // Without a player every key counts as handled, the pause key included.
  if (!player) return true;
  if (!TargetDeclines(*player) && IsActionBound(context, kActionInteract, event)) {
    Interact(*player, context);
    return true;
  }
  if (UIWeaponPanel::OnAction(m_WeaponPanel, event, context)) return true;
  if (!IsActionBound(context, kActionPause, event)) return false;
  RunPause(context);
  return true;
}

void UIHud::SwitchWeapon(SUIInputContext& context) {
  // The sound depends on the result: a switch the panel turns down stays silent.
  if (UIWeaponPanel::TrySwitch(m_WeaponPanel, context)) PlayUISound(context, UIWeaponPanel::kSwitchSound);
}

// --- The HUD's own operations ----------------------------------------------------------------------

void UIHud::SetScreenTint(const Color4& color, float seconds) { m_Tint.Set(color, seconds); }

void UIHud::SetStopwatch(const String& label, i32 running, i32 reset) {
  m_Stopwatch.m_sLabel = label;
  m_Stopwatch.m_uRunning = running != 0 ? 1 : 0;
  // Without a reset the time is kept: stopped at 12 s, the stopwatch goes on from 12 when started
  // again.
  if (reset != 0) m_Stopwatch.m_fElapsed = 0.0f;
}

void UIHud::SetMissionTimer(const String& label, i32 seconds, const String& script) {
  m_Countdown.m_sLabel = label;
  m_Countdown.m_sScript = script;
  m_Countdown.m_fRemaining = static_cast<float>(seconds);
  // Zero or a negative number turns the countdown off, and UpdateTimers then skips it, so the
  // script does not run.
  m_Countdown.m_uActive = seconds >= 1 ? 1 : 0;
}

void UIHud::OpenLoadoutPicker(SUIDrawContext& context, const String& slot) {
  // The null group leaves the choice to the slot's name; a name the picker does not know ends at
  // its first slot.
  UIHudLoadout::Open(m_Picker, context, CDBNodePtr(), slot);
}

void UIHud::OnScriptVerb(const char* verb, i32 value) {
  String name(verb ? verb : "");
  name.ToLower();
  const u8 on = value != 0 ? 1 : 0;
  static constexpr const char* kTutorials[kTutorialCount] = {"tutorial_move", "tutorial_shoot", "tutorial_sneak"};
  for (u32 i = 0; i < kTutorialCount; ++i) {
    if (name != kTutorials[i]) continue;
    // Both timers restart even if the prompt was already shown, so repeating the verb replays it
    // from the start.
    m_aTutorials[i] = STutorialPrompt{on, 0.0f, 0.0f};
    return;
  }
  if (name == "disable_weaponsel") {
    m_WeaponSelection.m_uEnabled = 0;
  } else if (name == "enable_weaponsel") {
    m_WeaponSelection.m_uEnabled = 1;
  } else if (name == "hide") {
    m_uVisible = 0;
    // The alpha is set along with the flag, since the flag alone would fade over a quarter of a
    // second, as "fadeout" does.
    m_fAlpha = 0.0f;
  } else if (name == "show") {
    m_uVisible = 1;
    m_fAlpha = 1.0f;
  } else if (name == "fadeout") {
    m_uVisible = 0;
  } else if (name == "fadein") {
    m_uVisible = 1;
  } else if (name == "cutscene") {
    m_uCutscene = on;
  }
}

void UIHud::PreDraw(SUIDrawContext&) {}

void UIHud::OnLocalPlayerRendered(SUIWorldDrawContext& context, CGameCharacter& player) {
  // The page's alpha goes along here and in the calls below, so the overlays on the characters
  // fade with the widgets.
  UICharacterOverlays::OnLocalPlayerRendered(context, &player, m_fAlpha);
}

void UIHud::DrawAwareness(SUIWorldDrawContext& context, CGameCharacter& character) {
  UICharacterOverlays::DrawAwareness(context, &character, m_fAlpha);
}

void UIHud::DrawEdgeIndicator(SUIDrawContext& context, const Vec2& position, CGameCharacter& character) {
  UICharacterOverlays::DrawEdgeIndicator(context, position, &character, m_fAlpha);
}

void UIHud::OnCharacterRendered(SUIWorldDrawContext& context, CGameCharacter& character, u32) {
  UICharacterOverlays::OnCharacterRendered(context, &character, m_fAlpha);
}

}  // namespace vost
