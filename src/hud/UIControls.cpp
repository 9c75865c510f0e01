#include "hud/UIControls.h"

#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBManager.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/ScreenServices.h"
#include "frontend/TouchTracker.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/TutorialArrow.h"
#include "hud/UIControlButton.h"
#include "hud/UIHudLayout.h"
#include "hud/UIHudWidget.h"
#include "input/GameInput.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

/// A knob this close to its centre (pixels) gives no direction.
constexpr float kKnobEpsilon = 0.01f;
/// The weapon-switch zone lies this far (UI-scaled) below the selector.
constexpr float kZoneGap = 40.0f;
/// Tile scale of the sticks on a small screen.
constexpr float kSmallScreenScale = 1.35f;
/// The prompts: the arrow's reach, the share its pulse swells it by, the
/// text's gap from the head, its drop and its width (UI units).
constexpr float kArrowReach = 150.0f;
constexpr float kArrowPulse = 0.1f;
constexpr float kTextOffsetX = 10.0f;
constexpr float kTextOffsetY = 7.0f;
constexpr float kTextWidth = 200.0f;
constexpr i32 kPromptFont = 4;
/// The cancel hint's gap from the stick's base and from the screen's edge
/// (UI units).
constexpr float kHintGap = 20.0f;
/// A prompt too tall for its room shrinks by this factor a step, to no
/// less than the least scale.
constexpr float kPromptShrink = 0.95f;
constexpr float kPromptLeastScale = 0.5f;
constexpr const char* kPromptMove = "ui_tutorial_movement";
constexpr const char* kPromptAim = "ui_tutorial_stick_aimfire";

float Length(const Vec2& v) { return std::sqrt(Dot(v, v)); }

/// A saved sensitivity beyond the options' 0..1 would shrink a radius to
/// nothing and leave the stick dead.
float Sensitivity(float value) { return Clamp01(value); }

bool IsGamepadMode(const SUIContext& context) {
  const CGameInput* input = InputOf(context);
  return input && input->IsGamepadMode();
}

bool IsFireHeld(const SUIContext& context) {
  const CGameInput* input = InputOf(context);
  return input && input->IsActionPressed(UIAimStick::kActionFire);
}

/// A prompt's arrow: from beside the stick resting at `rest` up toward the
/// screen's middle, `grow` times its reach.
struct SPromptArrow {
  Vec2 m_vFrom;
  Vec2 m_vTo;
  bool m_bRight = false;
};

SPromptArrow PromptArrow(CDraw2D& draw, const Vec2& rest, float grow) {
  const Vec2 size = draw.GetTileSize(UIAtlas_GetTile(EUIImage::CONTROL_AREA_SMALL));
  SPromptArrow arrow;
  arrow.m_bRight = rest.x >= static_cast<float>(draw.m_rcScreen.x) + static_cast<float>(draw.m_rcScreen.w) / 2.0f;
  const float side = arrow.m_bRight ? -1.0f : 1.0f;
  arrow.m_vFrom = rest + Vec2{side * 0.25f * size.x, -0.25f * size.y};
  arrow.m_vTo = arrow.m_vFrom + UIScale::Vec2(Vec2{side * kArrowReach, -kArrowReach}) * grow;
  return arrow;
}

bool Overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/// `room` less `button`: the room either ends above the button or ends
/// short of it toward the screen's middle (`right`: the room reaches left
/// from the head), whichever keeps more of it.
Rect TakeOut(const Rect& room, const Rect& button, bool right) {
  if (!Overlaps(room, button)) return room;
  Rect above = room;
  above.height = std::max(0.0f, button.y - room.y);
  Rect beside = room;
  if (right) {
    const float end = room.x + room.width;
    beside.x = std::min(end, std::max(room.x, button.x + button.width));
    beside.width = end - beside.x;
  } else {
    beside.width = std::max(0.0f, std::min(room.width, button.x - room.x));
  }
  return above.width * above.height >= beside.width * beside.height ? above : beside;
}

/// Where the first-use prompt of the stick resting at `rest` is written:
/// beside its arrow's head on the side away from the shaft, toward the
/// screen's middle, down to the screen's bottom, less each HUD button (the
/// pause button, the weapon panel's, the reset-camera button and the combo
/// selector with its icons) that reaches into it.
Rect PromptRoom(const SUIDrawContext& context, const Vec2& rest) {
  CDraw2D& draw = *context.m_pDraw;
  // The head at the pulse's full swell: the text stays put while the head
  // swells toward it and back.
  const SPromptArrow arrow = PromptArrow(draw, rest, 1.0f + kArrowPulse);
  const Vec2 d = arrow.m_vTo - arrow.m_vFrom;
  const float length = Length(d);
  const Vec2 along = length > 0.0f ? d * (1.0f / length) : Vec2{0.0f, -1.0f};
  // The head is turned along the arrow: half its extent across the screen.
  const Vec2 head = draw.GetTileSize(UIAtlas_GetTile(EUIImage::ARROW_HEAD));
  const float halfX = 0.5f * (std::abs(along.y) * head.x + std::abs(along.x) * head.y);
  const float gap = UIScale::Float(kTextOffsetX);
  const float sx = static_cast<float>(draw.m_rcScreen.x);
  const float sy = static_cast<float>(draw.m_rcScreen.y);
  const float middle = sx + static_cast<float>(draw.m_rcScreen.w) / 2.0f;
  // Beside the head on the side away from the shaft, toward the screen's
  // middle, down to the screen's bottom.
  Rect room;
  room.y = std::max(sy, arrow.m_vTo.y - 0.5f * head.y + UIScale::Float(kTextOffsetY));
  room.height = std::max(0.0f, sy + static_cast<float>(draw.m_rcScreen.h) - room.y);
  const float inner = arrow.m_vTo.x + (arrow.m_bRight ? -1.0f : 1.0f) * (halfX + gap);
  room.x = arrow.m_bRight ? middle + gap : inner;
  room.width = std::max(0.0f, arrow.m_bRight ? inner - room.x : middle - gap - inner);
  const Rect buttons[] = {UIHudLayout::GetPauseButtonRect(context), UIHudLayout::GetWeaponButtonRect(context),
                          UIHudLayout::GetMoveStickRect(context),
                          UIComboSelector::Footprint(UIHudLayout::GetAimStickRect(context))};
  for (const Rect& button : buttons) room = TakeOut(room, button, arrow.m_bRight);
  return room;
}

/// The local player's move of the tick, which the play session writes to
/// the player; null without the game input.
SPlayerMove* TickMoveOf(const SUIContext& context) {
  CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  return input ? &input->GetPlayerMove() : nullptr;
}

void AskPlayerMove(const SUIContext& context, const Vec3& direction, float amount) {
  if (SPlayerMove* move = TickMoveOf(context)) move->Move(direction, amount);
}

void AskPlayerStop(const SUIContext& context) {
  if (SPlayerMove* move = TickMoveOf(context)) move->Stop();
}

/// The context's head in an input context, as the sticks read it.
SUIInputContext AsInput(const SUIContext& context) {
  SUIInputContext input;
  static_cast<SUIContext&>(input) = context;
  return input;
}

/// The rest position, or, while the root has placed neither rest position
/// yet, where the touch began.
Vec2 RestOrStart(const SUIContext& context, const Vec2& rest, const CTrackedTouch& touch) {
  const UISetup* setup = context.m_pSetup;
  const bool placed = setup && (setup->m_vLeftStick != Vec2{} || setup->m_vRightStick != Vec2{});
  return placed ? rest : touch.m_Start.m_vScreen;
}

bool SameWord(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    if (x != *b) return false;
  }
  return *a == *b;
}

void SwingCamera(const SUIContext& context) {
  if (CUICameraChase* chase = KindCast<CUICameraChase>(context.m_pCamera)) chase->SwingBehind(UIControls::kSwingTime);
}

void CopyStick(CVirtualStick& to, const CVirtualStick& from) {
  to.m_fRadius = from.m_fRadius;
  to.m_vOrigin = from.m_vOrigin;
  to.m_vTouch = from.m_vTouch;
  to.m_fDeflection = from.m_fDeflection;
  to.m_vWorld = from.m_vWorld;
  to.m_vDirection = from.m_vDirection;
}

}  // namespace

TSmartPtr<UIControls> UIControls::Create() { return new (std::nothrow) UIControls(); }

UIControls::UIControls() : m_spCombo(UIComboSelector::Create()) {}

UIAimStick* UIControls::AimStickOf(i32 kind) {
  if (kind == kKindAutomatic) return &m_AutoStick;
  if (kind == kKindOther) return &m_AimStick;
  return nullptr;
}

// --- Activity, settings and script verbs ------------------------------------------------

bool UIControls::IsActive(const SUIContext& context) const {
  if (context.m_pSetup && context.m_pSetup->m_bInputBlocked) return false;
  if (UIHudWidget::IsWorldPaused(context.m_pWorld)) return false;
  if (context.m_pWorld && context.m_pWorld->GetDialogue().IsShowing()) return false;
  return m_uEnabled != 0;
}

void UIControls::ReloadSettings(SUIContext& context) {
  CDBManager* database = context.m_pServices ? context.m_pServices->GetDBManager() : nullptr;
  if (context.m_pSetup && database) UISetup_LoadControls(*context.m_pSetup, database->GetRoot());
}

void UIControls::ScriptCommand(const char* verb) {
  if (!verb) return;
  if (SameWord(verb, "disable")) {
    m_uEnabled = 0;
    OnRelease(nullptr);
  } else if (SameWord(verb, "enable")) {
    m_uEnabled = 1;
  } else if (SameWord(verb, "disable_move")) {
    m_uMoveEnabled = 0;
  } else if (SameWord(verb, "enable_move")) {
    m_uMoveEnabled = 1;
  } else if (SameWord(verb, "disable_attack")) {
    m_uAttackEnabled = 0;
  } else if (SameWord(verb, "enable_attack")) {
    m_uAttackEnabled = 1;
  } else if (SameWord(verb, "disable_sneak")) {
    m_uSneakEnabled = 0;
  } else if (SameWord(verb, "enable_sneak")) {
    m_uSneakEnabled = 1;
  }
}

bool UIControls::OnBack(SUIInputContext& context) {
  (void)context;
  return true;
}

void UIControls::DrawWorld(SUIWorldDrawContext& context) {
  if (IsActive(context)) context.m_fAlpha = 1.0f;
}

// --- The tick -------------------------------------------------------------------------------

void UIControls::Update(SUIUpdateContext& context) {
  UpdateGamepad(context);
  if (!IsActive(context)) {
    DropFocus(context.m_pWorld);
    return;
  }
  CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  if (!player) return;
  if (player->IsDead()) {
    // The root no longer draws the page, whose draw would drop the focus.
    DropFocus(context.m_pWorld);
    OnRelease(nullptr);
    if (m_spCombo) m_spCombo->Cancel();
    return;
  }
  if (m_spCombo) m_spCombo->Update(context);
  m_ResetCamera.Update(context);
  const float dt = context.m_fDt;
  const UISetup* setup = context.m_pSetup;
  if (m_uMoveEnabled && m_iMoveMode == 1) {
    if (m_MoveStick.m_Stick.m_bActive) m_MoveStick.m_fPromptAlpha = std::max(0.0f, m_MoveStick.m_fPromptAlpha - dt);
    const float sensitivity = setup ? Sensitivity(setup->m_fMoveSens) : 0.0f;
    m_MoveStick.m_Stick.m_fRadius = kMoveRadius - kMoveRadiusFall * sensitivity;
  }
  UpdateWeaponKind(*player);
  SwitchAimKind(m_uAttackEnabled ? m_iWeaponKind : kKindNone);
  if (!m_uAttackEnabled) return;
  if (!IsGamepadMode(context)) AimFromKeys(context, *player);
  if (m_iWeaponKind == kKindAutomatic) {
    UIAutoAimStick& stick = m_AutoStick;
    stick.m_uFireRequest = stick.m_Stick.m_fDeflection >= stick.m_fFireThreshold ? 1 : 0;
    if (IsGamepadMode(context) && !IsFireHeld(context)) stick.m_uFireRequest = 0;
    UpdateAimStick(stick, context, *player);
  } else if (m_iWeaponKind == kKindOther) {
    UpdateAimStick(m_AimStick, context, *player);
  }
}

void UIControls::UpdateWeaponKind(const CGameCharacter& player) {
  const CGameWeapon* weapon = player.GetGear().GetCurrentWeapon();
  if (!weapon) return;
  const CDBGameWeaponDef* def = weapon->GetWeaponDef();
  if (def && def->m_bGrenade) {
    m_iWeaponKind = kKindGrenade;
  } else if (def && def->m_bAutomatic) {
    m_iWeaponKind = kKindAutomatic;
  } else {
    m_iWeaponKind = kKindOther;
  }
}

void UIControls::SwitchAimKind(i32 target) {
  if (m_iAimKind != target) {
    if (UIAimStick* stick = AimStickOf(m_iAimKind)) stick->Reset();
  }
  m_iAimKind = target;
}

void UIControls::UpdateAimStick(UIAimStick& stick, SUIUpdateContext& context, CGameCharacter& player) {
  if (player.IsIncapacitated()) stick.Reset();
  const CVirtualStick& record = stick.m_Stick;
  // A released single shot keeps the aim it is fired along until it
  // leaves: the attack needs the character aiming.
  const bool pendingShot = &stick == &m_AimStick && stick.m_uFireRequest;
  if (record.m_bActive) {
    const Vec3 aim = record.m_vDirection * record.m_fDeflection;
    player.GetMotion().SetLookTarget(aim);
    player.GetMotion().AimAt(aim * kAimReach);
  } else {
    player.GetMotion().SetLookTarget(Vec3{});
    if (!pendingShot) player.GetMotion().StopAiming();
  }
  const CGameWeapon* weapon = player.GetGear().GetCurrentWeapon();
  if (!weapon) return;
  if (stick.m_uFireRequest) {
    if (player.GetGear().IsReloading()) {
      stick.m_uFireRequest = 0;
      player.GetMotion().StopAiming();
    } else if (player.GetPuppet() && player.GetPuppet()->IsAimWanted()) {
      // A refused attempt keeps the request for the next tick, unless the
      // weapon has nothing left to fire: it clicked once.
      if (player.GetMotion().TryFireAndHold(SShotRequest{})) {
        stick.OnFired(context);
      } else if (weapon->IsOutOfRounds()) {
        stick.m_uFireRequest = 0;
      }
    } else {
      stick.m_uFireRequest = 0;
    }
  }
  const float sensitivity = context.m_pSetup ? Sensitivity(context.m_pSetup->m_fAimSens) : 0.0f;
  stick.m_Stick.m_fRadius = kAimRadius - kAimRadiusFall * sensitivity;
  if (!record.m_bActive) {
    stick.m_fHoldTime = 0.0f;
    return;
  }
  const float dt = context.m_fDt;
  stick.m_fPromptAlpha = std::max(0.0f, stick.m_fPromptAlpha - dt);
  const CDBGameWeaponDef* def = weapon->GetWeaponDef();
  if (weapon->CanFire() && !(def && def->m_bGrenade)) {
    stick.m_fHoldTime += dt;
    stick.OnFiring(context, stick.m_fHoldTime, dt);
  } else {
    stick.m_fHoldTime = 0.0f;
  }
}

void UIControls::UpdateGamepad(SUIUpdateContext& context) {
  CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  if (!IsActive(context)) {
    if (player) AskPlayerStop(context);
    return;
  }
  if (!IsGamepadMode(context) || !player) return;
  const bool autoAim = m_uAttackEnabled && m_iWeaponKind == kKindAutomatic;
  const CVirtualStick& move = m_MoveStick.m_Stick;
  if (m_MoveStick.m_Stick.UpdateFromGamepad(AsInput(context))) {
    AskPlayerMove(context, move.m_vDirection, kMoveGain * move.m_fDeflection);
  } else {
    AskPlayerStop(context);
  }
  if (autoAim) AimFromPad(context, *player);
}

void UIControls::AimFromPad(const SUIContext& context, CGameCharacter& player) {
  const bool fire = IsFireHeld(context);
  CVirtualStick& aim = m_AutoStick.m_Stick;
  if (aim.UpdateFromGamepad(AsInput(context))) {
    if (aim.m_fDeflection >= m_AutoStick.m_fFireThreshold) return;
  } else if (fire) {
    aim.SetActive(true);
  }
  if (!fire) {
    player.GetMotion().StopAiming();
    return;
  }
  // The character aims where it walks.
  CopyStick(aim, m_MoveStick.m_Stick);
}

void UIControls::AimFromKeys(const SUIContext& context, CGameCharacter& player) {
  UIAimStick* stick = AimStickOf(m_iAimKind);
  if (!stick || stick->m_Touch.Get()) {
    // A finger on the stick aims; the keys wait until it lets go.
    m_uKeyAim = 0;
    return;
  }
  CVirtualStick& record = stick->m_Stick;
  if (!IsFireHeld(context)) {
    if (m_uKeyAim && record.m_bActive) stick->LetGo(player);
    m_uKeyAim = 0;
    return;
  }
  // Held, the fire key aims the stick fully out where the player walks;
  // standing, where it last aimed, or ahead when it starts. The session
  // applies the tick's move before the pages tick: by then the walk is
  // the player's own.
  const Vec3 ahead = m_uKeyAim ? record.m_vDirection : player.GetForward();
  const CCharacterMotion& motion = player.GetMotion();
  const Vec3 walk = motion.IsMoving() ? motion.GetMoveDir() : ahead;
  const SPlayerMove* move = TickMoveOf(context);
  const Vec3 direction = move ? move->DirectionOr(walk) : walk;
  if (!SPlayerMove::Moves(direction)) return;
  record.m_vDirection = SPlayerMove::GroundDirection(direction);
  record.m_fDeflection = 1.0f;
  record.m_bDefaultUsed = 0;
  const Vec2 rest = context.m_pSetup ? context.m_pSetup->m_vRightStick : Vec2{};
  record.m_vOrigin = rest;
  record.m_vTouch = rest;
  record.SetActive(true);
  stick->m_Character = &player;
  m_uKeyAim = 1;
}

// --- Touches --------------------------------------------------------------------------------

bool UIControls::OnTap(SUIInputContext& context) {
  if (!IsActive(context) || !context.m_pTouch) return false;
  CTrackedTouch& touch = *context.m_pTouch;
  const float half = CTouchTracker::ScreenWidth() / 2.0f;
  const float x = touch.m_Start.m_vScreen.x;
  if (x >= half) {
    if (m_spCombo && m_spCombo->OnTouch(context)) return true;
  } else if (TouchResetCamera(context)) {
    return true;
  }
  const Vec2& start = touch.m_Start.m_vScreen;
  const Rect& zone = m_WeaponSwitchZone;
  if (touch.m_iState == CTrackedTouch::kTap && start.x >= zone.x && start.x <= zone.x + zone.width &&
      start.y >= zone.y && start.y <= zone.y + zone.height) {
    context.m_uResult = 1;
    return true;
  }
  const bool flip = context.m_pSetup && context.m_pSetup->m_bFlipSticks;
  if ((x > half) != flip) {
    SwitchAimKind(m_uAttackEnabled ? m_iWeaponKind : kKindNone);
    if (!m_uAttackEnabled) return false;
    UIAimStick* stick = AimStickOf(m_iWeaponKind);
    return stick && TouchAimStick(*stick, context);
  }
  if (!m_uMoveEnabled || m_iMoveMode != 1) return false;
  return TouchMoveStick(context);
}

bool UIControls::TouchResetCamera(SUIInputContext& context) {
  if (!m_ResetCamera.HitTest(context)) return false;
  if (m_ResetCamera.m_bActivated) SwingCamera(context);
  return true;
}

bool UIControls::TouchAimStick(UIAimStick& stick, SUIInputContext& context) {
  CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  if (!player) return false;
  CTrackedTouch& touch = *context.m_pTouch;
  CVirtualStick& record = stick.m_Stick;
  if (stick.m_Touch.Claim(touch, &stick) == UIStickTouch::kForeign) {
    // A second finger below the aiming one is the stick's; above it, it
    // passes on.
    return record.m_bActive && touch.m_Current.m_vScreen.y > record.m_vTouch.y;
  }
  // The direction the player moves in, with the move asked for so far.
  const SPlayerMove* move = TickMoveOf(context);
  const Vec3 fallback = move ? move->DirectionOr(player->GetMotion().GetMoveDir()) : player->GetMotion().GetMoveDir();
  const Vec2 rest = context.m_pSetup ? context.m_pSetup->m_vRightStick : Vec2{};
  if (!record.UpdateFromTouch(context, RestOrStart(context, rest, touch), &fallback, kAimDeadZone)) return false;
  if (Length(record.m_vTouch - record.m_vOrigin) > kKnobEpsilon) {
    const Vec2 motion = touch.m_Current.m_vScreen - touch.m_Previous.m_vScreen;
    DragOrClamp(record, context, motion);
  }
  stick.m_Character = player;
  stick.OnTouch(*player, touch);
  return true;
}

bool UIControls::TouchMoveStick(SUIInputContext& context) {
  CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  if (!player) return false;
  CTrackedTouch& touch = *context.m_pTouch;
  CVirtualStick& record = m_MoveStick.m_Stick;
  if (m_MoveStick.m_Touch.Claim(touch, &m_MoveStick) == UIStickTouch::kForeign) {
    return touch.m_Current.m_vScreen.y > record.m_vTouch.y;
  }
  switch (touch.m_iState) {
    case CTrackedTouch::kHold:
    case CTrackedTouch::kDrag:
    case CTrackedTouch::kFlick:
      break;
    case CTrackedTouch::kTap:
      // A quick tap uses what the character touches; the stick stays idle.
      m_MoveStick.m_Touch.Release();
      player->GetGear().Use();
      return true;
    default:
      return false;
  }
  const Vec2 rest = context.m_pSetup ? context.m_pSetup->m_vLeftStick : Vec2{};
  if (!record.UpdateFromTouch(context, RestOrStart(context, rest, touch), nullptr, kMoveDeadZone)) return false;
  if (Length(record.m_vTouch - record.m_vOrigin) <= kKnobEpsilon) return false;
  DragOrClamp(record, context, Vec2{});
  if (touch.m_bDown) {
    AskPlayerMove(context, record.m_vDirection, kMoveGain * record.m_fDeflection);
  } else {
    AskPlayerStop(context);
    m_MoveStick.Release();
  }
  return true;
}

void UIControls::DragOrClamp(CVirtualStick& stick, const SUIContext& context, const Vec2& motion) {
  const UISetup* setup = context.m_pSetup;
  const bool drag = setup && setup->m_bDragSticks && !setup->m_bStaticSticks;
  const float radius = stick.m_fRadius;
  const Vec2 offset = stick.m_vOrigin - stick.m_vTouch;
  const float distance = Length(offset);
  if (drag) {
    if (distance > radius) stick.m_vOrigin = stick.m_vTouch + offset * (radius / distance);
    const float k = stick.m_fDeflection * stick.m_fDeflection * stick.m_fDeflection;
    stick.m_vOrigin = stick.m_vOrigin + motion * (0.75f * k - 0.5f);
  } else if (distance > radius) {
    stick.m_vTouch = stick.m_vOrigin - offset * (radius / distance);
  }
}

void UIControls::OnRelease(const STouchEvent* event) {
  (void)event;
  m_MoveStick.Release();
  m_AutoStick.Reset();
  if (m_spCombo) m_spCombo->Cancel();
}

bool UIControls::PadAction(const Event_Key& event, SUIInputContext& context) {
  // The camera key swings the camera from the keyboard too; the keyboard's
  // fire key is read as it is held (AimFromKeys).
  if (IsActionBound(context, kActionCamera, event)) {
    SwingCamera(context);
    return true;
  }
  if (!IsGamepadMode(context) || event.m_uiSource != Event_Key::kSourceGameController) return false;
  if (!m_uAttackEnabled) return false;
  if (m_iWeaponKind == kKindAutomatic) return m_AutoStick.OnPadFire(event, context);
  if (m_iWeaponKind == kKindOther && IsActionBound(context, UIAimStick::kActionFire, event)) {
    m_AimStick.m_uFireRequest = 1;
    return true;
  }
  return false;
}

// --- Drawing --------------------------------------------------------------------------------

void UIControls::Draw(SUIDrawContext& context) {
  if (!IsActive(context) || !context.m_pDraw || !context.m_pSetup) {
    DropFocus(context.m_pWorld);
    return;
  }
  const UISetup& setup = *context.m_pSetup;
  const float alpha = context.m_fAlpha;
  // The sticks vanish in the controller's mode.
  context.m_fAlpha = setup.m_pInput ? setup.m_pInput->GetTouchFade() : alpha;
  if (m_uMoveEnabled && m_iMoveMode == 1) {
    DrawStick(context, m_MoveStick.m_Stick, setup.m_vLeftStick, UIAtlas_GetTile(EUIImage::CONTROL_WALK),
              m_MoveStick.m_fPromptAlpha);
  }
  UIAimStick* aim = m_uAttackEnabled ? AimStickOf(m_iWeaponKind) : nullptr;
  if (aim) {
    if (context.m_pWorld) context.m_pWorld->SetFocusObject(nullptr);
    m_Focused.Reset();
    FocusAim(*aim, context.m_pWorld);
    DrawStick(context, aim->m_Stick, setup.m_vRightStick, UIAtlas_GetTile(EUIImage::CONTROL_AIM), aim->m_fPromptAlpha);
    DrawCancelHint(context, *aim);
  } else {
    DropFocus(context.m_pWorld);
  }
  PlaceWeaponSwitchZone(context);
  m_ResetCamera.m_Rect = UIHudLayout::GetMoveStickRect(context);
  UIControlButton::DrawResetCamera(context, UIControlButton{m_ResetCamera.m_Rect, m_ResetCamera.m_fPress});
  context.m_fAlpha = alpha;
  if (m_spCombo) m_spCombo->Draw(context);
}

void UIControls::FocusAim(UIAimStick& stick, CGameWorld* world) {
  CGameCharacter* player = world ? world->GetLocalPlayer() : nullptr;
  if (!player || !stick.m_Stick.m_bActive) {
    stick.ClearAim();
    return;
  }
  stick.CastAim(*player);
  CGameCharacter* target = KindCast<CGameCharacter>(stick.m_Aim.m_Object.Get());
  if (!target || target->IsDead() || !target->IsHostileTo(player)) return;
  world->SetFocusObject(target);
  m_Focused = target;
}

void UIControls::DropFocus(CGameWorld* world) {
  CGameCharacter* focused = m_Focused.Get();
  if (focused && world && world->IsFocusObject(focused)) world->SetFocusObject(nullptr);
  m_Focused.Reset();
}

void UIControls::PlaceWeaponSwitchZone(const SUIDrawContext& context) {
  const CDraw2D& draw = *context.m_pDraw;
  // The selector's rectangle, which its draw takes from the same layout.
  const Rect r = UIHudLayout::GetAimStickRect(context);
  const float sy = static_cast<float>(draw.m_rcScreen.y);
  const float sw = static_cast<float>(draw.m_rcScreen.w);
  const float sh = static_cast<float>(draw.m_rcScreen.h);
  const float u = UIScale::Float(kZoneGap);
  Rect& zone = m_WeaponSwitchZone;
  zone.y = r.y + r.height + u;
  zone.height = sy + sh - zone.y;
  zone.width = sw / 2.0f;
  zone.x = context.m_pSetup->m_bFlipSticks ? u : r.x + r.width - sw / 2.0f;
}

void UIControls::DrawStick(SUIDrawContext& context, const CVirtualStick& stick, const Vec2& rest, CPlateTile* knob,
                           float prompt) {
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackColor(context.m_pSetup->RGB_LIGHT, Clamp01(context.m_fAlpha));
  const float scale = draw.IsSmallScreen() ? kSmallScreenScale : 1.0f;
  if (stick.m_bActive) {
    draw.DrawTileScaled(scale, stick.m_vOrigin, UIAtlas_GetTile(EUIImage::CONTROL_AREA_SMALL), 0, 0);
    draw.DrawTileScaled(scale, stick.m_vTouch, knob, 0, 0);
    const i32 shader = draw.m_iShaderType;
    draw.SetRenderMode(1, shader);
    draw.DrawTileScaled(scale, stick.m_vTouch, UIAtlas_GetTile(EUIImage::CONTROL_GLOW), 0, 0);
    draw.SetRenderMode(0, shader);
  } else {
    draw.DrawTileScaled(scale, rest, knob, 0, 0);
  }
  DrawPrompt(context, rest, prompt);
}

void UIControls::DrawCancelHint(SUIDrawContext& context, UIAimStick& stick) {
  const CVirtualStick& record = stick.m_Stick;
  if (!record.m_bActive) return;
  CDraw2D& draw = *context.m_pDraw;
  const float scale = draw.IsSmallScreen() ? kSmallScreenScale : 1.0f;
  const Vec2 base = draw.GetTileSize(UIAtlas_GetTile(EUIImage::CONTROL_AREA_SMALL)) * scale;
  draw.SetFont(UIAimStick::kHintFont);
  CLocString text(UIAimStick::kCancelShot);
  const Vec2 size{draw.GetTextBuilder().Start(text.c_str()).Measure(), draw.GetFontHeight(0)};
  // Below the base while the knob is above its centre, else above it.
  const float side = record.m_vTouch.y < record.m_vOrigin.y ? 1.0f : -1.0f;
  Vec2 at{record.m_vOrigin.x, record.m_vOrigin.y + side * (0.5f * base.y + UIScale::Float(kHintGap) + 0.5f * size.y)};
  const Rect screen{static_cast<float>(draw.m_rcScreen.x), static_cast<float>(draw.m_rcScreen.y),
                    static_cast<float>(draw.m_rcScreen.w), static_cast<float>(draw.m_rcScreen.h)};
  const float margin = UIScale::Float(kHintGap);
  at.x = std::clamp(at.x, screen.x + margin + 0.5f * size.x,
                    std::max(screen.x + margin + 0.5f * size.x, screen.x + screen.width - margin - 0.5f * size.x));
  at.y = std::clamp(at.y, screen.y + 0.5f * size.y,
                    std::max(screen.y + 0.5f * size.y, screen.y + screen.height - 0.5f * size.y));
  stick.DrawHint(at, context);
}

void UIControls::DrawPrompt(SUIDrawContext& context, const Vec2& rest, float prompt) {
  if (!(prompt > 0.0f)) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  draw.m_uColor0 = PackWhite(Clamp01(context.m_fAlpha * prompt));
  draw.SetPixelSnap(false);
  const SPromptArrow arrow = PromptArrow(draw, rest, 1.0f + kArrowPulse * setup.m_fAbsSine);
  DrawTutorialArrow(draw, arrow.m_vFrom, arrow.m_vTo, arrow.m_bRight);
  draw.m_fAngle = 0.0f;

  CLocString text(arrow.m_bRight != setup.m_bFlipSticks ? kPromptAim : kPromptMove);
  const Rect room = PromptRoom(context, rest);
  draw.SetFont(kPromptFont);
  // The text keeps its width while it fits the room's height, else takes
  // the room's whole width, else shrinks.
  draw.m_fUniformScale = 1.0f;
  float width = std::min(UIScale::Float(kTextWidth), room.width);
  if (draw.MeasureWrappedHeight(kTileScaled, text.c_str(), width) > room.height) width = room.width;
  while (draw.m_fUniformScale > kPromptLeastScale &&
         draw.MeasureWrappedHeight(kTileScaled, text.c_str(), width) > room.height) {
    draw.m_fUniformScale *= kPromptShrink;
  }
  draw.m_iAlign = arrow.m_bRight ? kAlignRight : 0;
  draw.GetTextBuilder()
      .Start(text.c_str())
      .WriteWrapped(arrow.m_bRight ? room.x + room.width : room.x, room.y, width, kTileScaled);
  draw.m_fUniformScale = 1.0f;
  draw.SetPixelSnap(true);
}

}  // namespace vost
