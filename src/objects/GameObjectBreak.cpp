// The game object's life: damage, break orders and their countdown,
// breaking, repair, turning on and off, touch, the use by hand with a
// consumed item, and the flow scripts' verbs and "Is" queries.

#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "characters/UIFloatingMessages.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "effects/DamageMessage.h"
#include "effects/GameEffects.h"
#include "files/LocString.h"
#include "foundation/Runtime.h"
#include "gameworld/GameWorld.h"
#include "objects/DBGameObjectDef.h"
#include "objects/GameObject.h"
#include "objects/ScriptArgs.h"
#include "objects/SlabAnimations.h"
#include "platform/Platform.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"

namespace vost {

namespace {

/// The damage kind that characters treat as healing.
constexpr i32 kHealingDamage = 10;
// Alpha comes first, as in Color4: opaque, full red, no green and no blue.
constexpr float kColourRed[4] = {1, 1, 0, 0};

// Uses only the matrix's first three vectors, so an offset is turned with the object and not moved
// by its position.
Vec3 Rotate(const Matrix43& m, const Vec3& v) { return m[0] * v.x + m[1] * v.y + m[2] * v.z; }

StringW Localised(const char* key) { return CLocString(key).ToString(); }

}  // namespace

// --- Damage -----------------------------------------------------------------------------------------

void CGameObject::OnMessage(CWorldMsg* message) {
  WMsg_Damage* damage = KindCast<WMsg_Damage>(message);
  if (!damage) {
    CWorldObject::OnMessage(message);
    return;
  }
  // An object without health left ignores further damage, so one emptying of the health gives one
  // break order. Damage of the healing kind changes nothing here.
  if (m_fHealth <= 0.0f || damage->GetDamageType() == kHealingDamage) return;
  m_fHealth -= damage->GetAmount();
  if (m_pDef && m_pDef->m_fHealth != 0.0f) {
    // The share of health left blends the flash from the start colour at full health to the end
    // colour at none. With 50 of 200 left, t is 0.25: a quarter of the start colour and three
    // quarters of the end colour. The check above keeps the division from a zero health.
    const float t = m_fHealth / m_pDef->m_fHealth;
    const Color4& a = m_pDef->m_HitColorStart;
    const Color4& b = m_pDef->m_HitColorEnd;
    m_HitColor = Color4{b.a + (a.a - b.a) * t, b.r + (a.r - b.r) * t, b.g + (a.g - b.g) * t, b.b + (a.b - b.b) * t};
    m_fHitFlash = 1.0f;
  }
  if (m_fHealth <= 0.0f) {
    CWorldObject* attacker =
        m_pWorld ? KindCast<CWorldObject>(m_pWorld->FindObjectById(damage->GetAttacker())) : nullptr;
    // An order, not an immediate break: an object with a countdown stands until it runs out. An
    // attacker that is no character counts as no instigator.
    Break(false, KindCast<CGameCharacter>(attacker));
  }
}

// --- Breaking ---------------------------------------------------------------------------------------

void CGameObject::PlayAt(const CDBNodePtr& fx, const Vec3& offset, CWorldObject* owner, const float* factors) {
  CGameWorld* world = GetGameWorld();
  if (!fx || !world || !world->m_spEffects) return;
  // The offset is given in the object's own axes and must be turned before it is added to the
  // centre. The effect points along the object's third axis.
  const Matrix43 local = GetLocalTransform();
  world->m_spEffects->PlayFX(fx, m_vCenter + Rotate(local, offset), local[2], owner ? owner : this, factors, nullptr);
}

// Breaks at once when told to or when no countdown is set; otherwise it starts the countdown that
// RunCountdown ends. A further order during the countdown does not restart it or replay its
// effect, but its instigator replaces the earlier one.
void CGameObject::Break(bool now, CWorldObject* instigator) {
  if (!IsBreakable()) return;
  m_Instigator = instigator;
  if (now || m_fBreakCountdown <= 0.0f) {
    // Scripts and use can break an object that still has health; at zero, OnMessage ignores later
    // damage until Repair refills it.
    m_fHealth = 0.0f;
    DoBreak();
    return;
  }
  if (m_fCountdownLeft > 0.0f) return;
  m_fCountdownLeft = m_fBreakCountdown;
  if (m_pDef) PlayAt(m_CountdownFx, m_pDef->m_vBreakCountdownFxOffset, instigator, nullptr);
  Activate();
}

// Advances a running countdown by one step and breaks the object in the step that reaches zero.
// Until then it can float a digit over the object for the local player.
void CGameObject::RunCountdown(float dt) {
  if (m_fCountdownLeft <= 0.0f) return;
  const float before = m_fCountdownLeft;
  m_fCountdownLeft -= dt;
  if (m_fCountdownLeft <= 0.0f) {
    // Must pass true: with false, Break would find no countdown running and start a new one.
    Break(true, m_Instigator.Get());
    if (!NeedsUpdateAlways()) Deactivate();
    return;
  }
  CGameWorld* world = GetGameWorld();
  CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  if (!player || !player->m_pFloatingMessages || !m_pDef || !m_pDef->m_bBreakCountdownVis) return;
  for (i32 n = 1; n <= 5; ++n) {
    // Digits count half seconds, and n shows in the step that brings the time left down to n
    // halves. From 1.02 to 0.99 the doubled times are 2.04 and 1.98, so 2 appears. A step that
    // crosses several shows the lowest. A countdown of exactly 2.5 starts with 4, because 5 is not
    // below the doubled start.
    if (2.0f * m_fCountdownLeft <= static_cast<float>(n) && static_cast<float>(n) < 2.0f * before) {
      // One character and its terminator; this holds because n stays a single digit.
      const char16_t digit[2] = {static_cast<char16_t>(u'0' + n), 0};
      const Color4 red{kColourRed[0], kColourRed[1], kColourRed[2], kColourRed[3]};
      player->m_pFloatingMessages->AddAt(m_vCenter, StringW(digit), red, false, nullptr, nullptr, 2.0f, 1.0f, 6.0f);
      break;
    }
  }
}

void CGameObject::DoBreak() {
  // The broken flag makes the statistics, effects and hook below run once per break; Repair clears
  // it.
  if (!IsBreakable() || m_bBroken) return;
  m_bBroken = true;
  CGameWorld* world = GetGameWorld();
  if (world && world->m_spStageStats) world->m_spStageStats->OnObjectBroken(this);
  if (m_spIntact) m_spIntact->SetHidden(true);
  if (m_spBroken) m_spBroken->SetHidden(false);
  // Either the broken object goes on occupying its cells, or they are freed.
  if (m_pDef && m_pDef->m_bKeepCollisionOnBreak) {
    StampFootprint();
  } else {
    ClearFootprint();
  }
  m_spObjectFxInstance.Reset();
  if (m_pDef) {
    const float factors[4] = {1.0f, GetObjectScale(), 1.0f, 1.0f};
    // When the instigator yields null, PlayAt names this object as the owner instead.
    CWorldObject* owner = m_Instigator.Get();
    PlayAt(m_BreakFx, m_pDef->m_vBreakFxOffset, owner, factors);
    PlayAt(m_AfterBreakFx, m_pDef->m_vBreakFxOffset, owner, factors);
  }
  // Runs after the flag, the models and the footprint have changed, so the script meets the object
  // already broken.
  if (world && m_BreakHook) world->m_ScriptManager.Run(m_BreakHook);
  m_fRepairLeft = m_pDef ? m_pDef->m_fAutoRepair : -1.0f;
  // Only a positive repair time activates the object; zero or the -1 used without a definition
  // does not.
  if (m_fRepairLeft > 0.0f) Activate();
}

// Undoes DoBreak's lasting changes: health, flag, models and footprint. It also refills an object
// that is damaged but not broken. Without a definition the health becomes 0, at which OnMessage
// ignores damage.
void CGameObject::Repair() {
  if (!IsBreakable()) return;
  m_fHealth = m_pDef ? m_pDef->m_fHealth : 0.0f;
  m_bBroken = false;
  if (m_spIntact) m_spIntact->SetHidden(false);
  if (m_spBroken) m_spBroken->SetHidden(true);
  StampFootprint();
}

void CGameObject::TurnOn(CGameCharacter*) {
  if (IsBreakable()) Repair();
}

// For a breakable object, off means broken and on means repaired. The break goes through Break
// with false, so a set countdown still runs first.
void CGameObject::TurnOff() {
  if (IsBreakable()) Break(false, nullptr);
}

// --- Touch and use ----------------------------------------------------------------------------------

void CGameObject::OnTouch(CWorldObject* other) {
  if (!IsAutoInteract()) return;
  CGameCharacter* character = KindCast<CGameCharacter>(other);
  if (!character || character->IsDead()) return;
  // Renewed by every accepted touch, also while the object is on, whereas TurnOn runs only from
  // the off state.
  m_fTouchRelease = kTouchHold;
  if (!IsStateOn()) TurnOn(character);
}

// Returns whether the use was accepted. The order matters: a disabled object refuses first, then a
// missing item does, and only after both is the item taken, the hook run and the break ordered.
bool CGameObject::Interact(CGameCharacter* user) {
  if (m_bDisabled) return false;
  CGameWorld* world = GetGameWorld();
  if (user && m_ConsumedItem) {
    const bool carried = user->GetGear().HasItemWithDef(m_ConsumedItem);
    // Only the local player is told, and not by objects that work by touch.
    const bool tell = !IsAutoInteract() && world && world->m_LocalPlayer.Get() == user;
    StringW text = Localised(carried ? "ui_item_used" : "ui_item_required");
    if (tell) {
      text += CLocString(m_ConsumedItem->GetString("display", String())).ToString();
      const Color4 colour = carried ? Color4{1, 1, 1, 1} : Color4{1, 1, 0.5f, 0.5f};
      user->ShowFloatingMessage(text, colour, true, nullptr, nullptr, 1.0f, 2.0f);
    }
    // The refusal comes after the message, so the player learns which item is required.
    if (!carried) return false;
    user->GetGear().DiscardGear(m_ConsumedItem, true);
  }
  if (world && m_InteractHook) world->m_ScriptManager.Run(m_InteractHook);
  if (m_bBreakOnInteract) Break(false, user);
  return true;
}

// --- Script verbs and queries -------------------------------------------------------------------

bool CGameObject::OnScriptCommand(const TArray<String>& words) {
  // The verb is the third word and its first argument the fourth. A verb that matches no branch
  // still ends in true; the ship and the stations rely on this when they pass their own verbs on
  // and return this result.
  if (words.GetCount() < 3) return false;
  const char* verb = words[2].GetCStr();
  const u32 count = words.GetCount();
  // Stands in for a missing argument; it must live as long as the reference bound to it.
  const String none;
  const String& first = count > 3 ? words[3] : none;
  if (EqualsFoldedAscii(verb, "on")) {
    TurnOn(nullptr);
  } else if (EqualsFoldedAscii(verb, "off")) {
    TurnOff();
  } else if (EqualsFoldedAscii(verb, "auto")) {
    m_bAutoInteract = ReadArgFlag(first);
  } else if (EqualsFoldedAscii(verb, "anim") && m_Animation.Get()) {
    CSGAnimation* animation = m_Animation.Get();
    const i32 clip = animation->FindClip(first.GetCStr());
    if (clip < 0) {
      IGameServices* app = GetServices();
      if (app && app->GetPlatform()) app->GetPlatform()->Log("No such animation sequence.");
      return false;
    }
    // The flag is read whenever a word follows the clip name.
    const bool stopOthers = ReadArgFlag(count > 4 ? words[4] : none);
    if (stopOthers) animation->StopAll();
    animation->PlayClip(static_cast<u32>(clip));
  } else if (EqualsFoldedAscii(verb, "hud_icon") || EqualsFoldedAscii(verb, "world_icon")) {
    CPlateTile* tile = FindPlateTile(GetGameWorld(), first.GetCStr());
    (EqualsFoldedAscii(verb, "hud_icon") ? m_pHudIcon : m_pWorldIcon) = tile;
  } else if (EqualsFoldedAscii(verb, "consume")) {
    m_ConsumedItem = FindItemDef(first);
  } else if (EqualsFoldedAscii(verb, "disable")) {
    m_bDisabled = true;
  } else if (EqualsFoldedAscii(verb, "enable")) {
    m_bDisabled = false;
  } else if (EqualsFoldedAscii(verb, "rumble")) {
    float strength = ReadArgReal(first);
    // Keeps the strength within 0 to 1: 3 becomes 1 and -2 becomes 0.
    strength = strength < 0.0f ? 0.0f : (strength > 1.0f ? 1.0f : strength);
    CGameWorld* world = GetGameWorld();
    if (world && world->m_spChaseCamera) world->m_spChaseCamera->AddShake(strength, m_vCenter);
  }
  return true;
}

bool CGameObject::OnScriptQuery(const TArray<String>& words) {
  if (words.GetCount() < 2) return false;
  const String& name = words[1];
  // The length is checked before the first two letters are taken. False serves both as "no" and as
  // "unknown query", so a caller cannot tell them apart.
  if (name.GetLength() < 2 || !EqualsFoldedAscii(name.Mid(0, 2).GetCStr(), "is")) return false;
  // An object that cannot break answers false whatever its state.
  if (EqualsFoldedAscii(name.GetCStr(), "IsBroken")) return IsBreakable() && !IsStateOn();
  if (EqualsFoldedAscii(name.GetCStr(), "IsStateOn")) return IsStateOn();
  if (EqualsFoldedAscii(name.GetCStr(), "IsInteractable")) return CanBeUsed();
  return false;
}

}  // namespace vost
