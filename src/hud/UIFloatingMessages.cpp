/*
 * Adds texts to one character's list and moves older texts out of the way of a new one. AddAtOwner
 * turns the owner's position into a point for AddAt, which fills a record from its arguments and
 * the list's motion fields, appends it and may then call Stack. Stack takes the last record as the
 * newest, so it has to run after the append.
 */
#include "hud/UIFloatingMessages.h"

#include "characters/GameCharacter.h"
#include "draw2d/PlateTile.h"

namespace vost {

namespace {

/// Texts within this squared distance of each other are stacked.
constexpr float kStackRange = 2.0f;
/// A stacked text sits this share of the newer text's scale above it.
constexpr float kStackStep = 0.45f;

float DistanceSquared(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return Dot(d, d);
}

}  // namespace

UIFloatingMessages::UIFloatingMessages(CGameCharacter* owner) : m_Owner(owner) {}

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
      // At a speed of 1 or more the text moves on by 0.05 seconds of its own flight; a slower one
      // goes up instead.
      if (Dot(older.m_vVelocity, older.m_vVelocity) >= 1.0f) {
        older.m_vPosition = older.m_vPosition + older.m_vVelocity * 0.05f;
      } else {
        older.m_vPosition.y += 0.25f;
      }
      continue;
    }
    // Each lifted text becomes the reference for the next older one: with a new text and two old
    // ones at y = 2, all of scale 1, the old ones go to 2.45 and 2.9.
    if (DistanceSquared(older.m_vPosition, reference) > kStackRange) continue;
    // A text already clear of the one below it ends the walk, and the older ones stay where they
    // are.
    if (older.m_vPosition.y > reference.y + kStackStep * step) break;
    older.m_vPosition.y = reference.y + kStackStep * step;
    reference = older.m_vPosition;
    step = older.m_fScale;
  }
}

}  // namespace vost
