/*
 * Keeps one character's floating texts and popup requests for other code to read and draw. A new
 * text copies the list's current motion, so SetMotion has to come before the add it is meant for.
 * Update then ages and moves the texts until their life runs out, while stacking happens just
 * once, when a text is added. Popup requests wait separately until TakePopupRequests empties them.
 */
#include "characters/UIFloatingMessages.h"

#include "characters/GameCharacter.h"
#include "draw2d/PlateTile.h"
#include "gameworld/GameWorld.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

/// Texts within this squared distance of each other are stacked.
constexpr float kStackRange = 2.0f;
/// A stacked text sits this share of the newer text's scale above it.
constexpr float kStackStep = 0.45f;
/// Physics texts move in steps of 1/60 s, and not at all in frames this
/// short.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kLeastStep = 0.01f;

float DistanceSquared(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return Dot(d, d);
}

}  // namespace

// A counted owner would form a cycle with the character's counted reference to this list, and
// neither would be freed.
UIFloatingMessages::UIFloatingMessages(CGameCharacter* owner, const UISetup* setup) : m_pSetup(setup), m_Owner(owner) {}

// An existing list is returned unchanged, so `setup` counts only on the call that makes it. The
// allocation does not throw: the result can be null even for a live character.
UIFloatingMessages* UIFloatingMessages::GetOrCreate(CGameCharacter* character, const UISetup* setup) {
  if (!character) return nullptr;
  if (!character->m_pFloatingMessages) {
    character->m_pFloatingMessages = new (std::nothrow) UIFloatingMessages(character, setup);
  }
  return character->m_pFloatingMessages.Get();
}

void UIFloatingMessages::Update(float dt) {
  // The index moves on only past a text that stays, because a removal puts the next one to check
  // in slot i.
  for (u32 i = 0; i < m_aMessages.GetCount();) {
    SMessage& message = m_aMessages[i];
    message.m_fLife -= dt;
    if (message.m_fLife <= 0.0f) {
      m_aMessages.RemoveAt(i);
      continue;
    }
    if (!message.m_bPhysics) {
      // The rise starts with two seconds left, the fade with one: at 1.5 s the text climbs but is
      // still opaque.
      if (message.m_fLife < 2.0f) {
        message.m_Color.a = std::min(message.m_fLife, 1.0f);
        message.m_vPosition.y += dt;
      }
    } else {
      message.m_Color.a = std::min(message.m_fLife, 1.0f);
      // Fixed steps keep the flight the same at any frame rate; a long
      // frame takes no more than three, a very short one none. A frame of
      // 0.02 s takes two: a further step runs while any of the frame is
      // left.
      for (int step = 0; step < 3 && dt > kLeastStep && dt - static_cast<float>(step) * kStep > 0.0f; ++step) {
        message.m_vPosition = message.m_vPosition + message.m_vVelocity * kStep;
        // Damping is the share of velocity kept per step, not per second: a speed of 6 at damping
        // 0.5 without acceleration moves 0.1, then 0.05, then 0.025 units.
        message.m_vVelocity = message.m_vVelocity * message.m_fDamping + message.m_vAcceleration * kStep;
      }
    }
    ++i;
  }
}

void UIFloatingMessages::SetMotion(bool physics, const Vec3& velocity, const Vec3& acceleration, float damping) {
  m_bPhysics = physics ? 1 : 0;
  m_vVelocity = velocity;
  m_vAcceleration = acceleration;
  m_fDamping = damping;
}

void UIFloatingMessages::AddPopupRequests(i32 kind, i32 count) {
  const CGameCharacter* owner = m_Owner.Get();
  SPopupRequest request;
  request.m_vPosition = (owner ? owner->GetPosition() : Vec3{}) - Vec3{0, 0.5f, 0};
  request.m_iKind = kind;
  const i32 total = std::max(1, std::min(count, kMaxPopupRequests));
  for (i32 i = 0; i < total && m_aPopupRequests.GetCount() < static_cast<u32>(kMaxPopupRequests); ++i)
    m_aPopupRequests.Append(request);
}

Color4 UIFloatingMessages::GetOwnerColour(const SOwnerPalette& palette) const {
  constexpr Color4 kWhite{1, 1, 1, 1};
  const CGameCharacter* owner = m_Owner.Get();
  CGameWorld* world = owner ? owner->GetGameWorld() : nullptr;
  const CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  if (!player) return kWhite;
  if (owner == player) {
    const Color4& c = palette.m_Player;
    // Crouching rotates the channels at three quarters: r 0.2, g 0.4, b 0.8 becomes r 0.6, g 0.15,
    // b 0.3.
    return owner->GetMotion().m_bCrouched ? Color4{1, c.b * 0.75f, c.r * 0.75f, c.g * 0.75f} : c;
  }
  if (owner->IsAfflicted(2)) return palette.m_Unfriendly;
  // Weight 0 shows the awareness colour alone, 1 the faction colour alone.
  float weight = 0.0f;
  const i32 awareness = owner->GetRelationTo(player, &weight);
  const i32 relation = world->GetFactionRelation(owner->GetFaction(), player->GetFaction());
  const Color4 marker = owner->GetLook().GetGlowColor();
  Color4 fromAwareness = awareness == 1 ? palette.m_Unfriendly : awareness == 2 ? marker : palette.m_Friendly;
  Color4 fromRelation = palette.m_Friendly;
  if (relation == 1) {
    fromRelation = palette.m_Unfriendly;
  } else if (relation == 2) {
    fromRelation = marker;
    // With faction relation 2, awareness 0 gives the unfriendly colour instead of the friendly
    // one.
    if (awareness == 0) fromAwareness = palette.m_Unfriendly;
  }
  weight = std::clamp(weight, 0.0f, 1.0f);
  Vec3 rgb{fromAwareness.r + (fromRelation.r - fromAwareness.r) * weight,
           fromAwareness.g + (fromRelation.g - fromAwareness.g) * weight,
           fromAwareness.b + (fromRelation.b - fromAwareness.b) * weight};
  const float lengthSq = Dot(rgb, rgb);
  // Unit length stops a mix from looking dull: (0.5, 0.5, 0) becomes about (0.71, 0.71, 0). Near
  // black the division would blow up, so white is used.
  rgb = lengthSq > 0.0001f ? rgb * (1.0f / std::sqrt(lengthSq)) : Vec3{1, 1, 1};
  return Color4{1, rgb.x, rgb.y, rgb.z};
}

void UIFloatingMessages::SetOwnerPalette(const SOwnerPalette& palette) {
  m_OwnerPalette = palette;
  m_bOwnerPalette = 1;
}

void UIFloatingMessages::TakePopupRequests(TArray<SPopupRequest>& out) {
  out.Clear();
  for (const SPopupRequest& request : m_aPopupRequests) out.Append(request);
  m_aPopupRequests.Clear();
}

UIFloatingMessages::~UIFloatingMessages() { m_aMessages.Clear(); }

void UIFloatingMessages::AddAtOwner(const StringW& text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                                    CPlateTile* iconAfter, float scale, float lifetime, float ring) {
  const CGameCharacter* owner = m_Owner.Get();
  if (!owner) return;
  AddAt(owner->GetPosition() + Vec3{0, 0.5f, 0}, text, colour, stack, iconBefore, iconAfter, scale, lifetime, ring);
}

void UIFloatingMessages::AddAt(const Vec3& position, const StringW& text, const Color4& colour, bool stack,
                               CPlateTile* iconBefore, CPlateTile* iconAfter, float scale, float lifetime, float ring) {
  if (!m_Owner.Get()) return;
  SMessage message;
  message.m_IconBefore = iconBefore;
  message.m_IconAfter = iconAfter;
  message.m_vPosition = position;
  message.m_vVelocity = m_vVelocity;
  message.m_vAcceleration = m_vAcceleration;
  message.m_fDamping = m_fDamping;
  message.m_bPhysics = m_bPhysics;
  message.m_fLife = lifetime;
  message.m_Color = colour;
  message.m_sText = text;
  message.m_fScale = scale;
  message.m_fRing = ring;
  m_aMessages.Append(message);
  if (stack && m_aMessages.GetCount() >= 2) Stack();
}

// Walks from the newest text back to the oldest and needs at least one entry. For a rising text
// each neighbour lifted becomes the reference for the next: three texts of scale 1 at height 1 end
// at 1, 1.45 and 1.9, newest lowest. The walk stops at the first neighbour already higher than its
// place.
void UIFloatingMessages::Stack() {
  const u32 newest = m_aMessages.GetCount() - 1;
  const SMessage& added = m_aMessages[newest];
  Vec3 reference = added.m_vPosition;
  float step = added.m_fScale;
  for (u32 i = newest; i-- > 0;) {
    SMessage& older = m_aMessages[i];
    if (added.m_bPhysics) {
      // Flying numbers push each other along their flight, or up.
      if (!older.m_bPhysics || DistanceSquared(older.m_vPosition, added.m_vPosition) > kStackRange) continue;
      // Below one unit a second, 0.05 s of flight would shift the text by less than 0.05 units,
      // too little to part them, so it is lifted instead.
      if (Dot(older.m_vVelocity, older.m_vVelocity) >= 1.0f) {
        older.m_vPosition = older.m_vPosition + older.m_vVelocity * 0.05f;
      } else {
        older.m_vPosition.y += 0.25f;
      }
      continue;
    }
    if (DistanceSquared(older.m_vPosition, reference) > kStackRange) continue;
    if (older.m_vPosition.y > reference.y + kStackStep * step) break;
    older.m_vPosition.y = reference.y + kStackStep * step;
    reference = older.m_vPosition;
    step = older.m_fScale;
  }
}

}  // namespace vost
