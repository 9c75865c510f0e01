#pragma once

// UIFloatingMessages: the short texts that float in the world above one
// character: remarks, pickup texts and damage numbers. The character's code
// adds them; the HUD updates and draws them above the character. So far the
// list and adding to it (with the stacking of new texts over older ones near
// them); the update, the motion, popup requests, the owner colour and the
// drawing come with the in-game HUD.
//
// Counted; the character holds its list by a counted reference and the list
// holds its owner weakly, so adding to the list of a character that has gone
// does nothing. Records are stored by value and grow the array by eight.
// Icons are held weakly (the tile map owns them). Main thread only.

#include "foundation/Array.h"
#include "foundation/Color.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameCharacter;
class CPlateTile;

class UIFloatingMessages : public CRefObject {
 public:
  /// One floating text.
  struct SMessage {
    TWeakPtr<CPlateTile> m_IconBefore;
    TWeakPtr<CPlateTile> m_IconAfter;
    Vec3 m_vPosition;
    Vec3 m_vVelocity;
    Vec3 m_vAcceleration;
    float m_fDamping = 0.0f;
    u8 m_bPhysics = 0;
    float m_fSpare = 0.0f;
    /// Seconds left.
    float m_fLife = 0.0f;
    Color4 m_Color;
    StringW m_sText;
    float m_fScale = 1.0f;
    /// 0 draws no ring.
    float m_fRing = 0.0f;
  };

  explicit UIFloatingMessages(CGameCharacter* owner);
  ~UIFloatingMessages() override;

  /// AddAt half a unit above the owner.
  virtual void AddAtOwner(const StringW& text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                          CPlateTile* iconAfter, float scale, float lifetime, float ring);
  /// Appends a text at `position` with the list's current motion; with
  /// `stack` it is made room for among the older texts near it. Nothing once
  /// the owner has gone.
  virtual void AddAt(const Vec3& position, const StringW& text, const Color4& colour, bool stack,
                     CPlateTile* iconBefore, CPlateTile* iconAfter, float scale, float lifetime, float ring);

  const TArray<SMessage>& GetMessages() const { return m_aMessages; }

  /// The motion given to the texts added next.
  Vec3 m_vVelocity;
  Vec3 m_vAcceleration;
  float m_fDamping = 0.0f;
  u8 m_bPhysics = 0;

 private:
  /// Moves older texts near the newest one out of its way.
  void Stack();

  TWeakPtr<CGameCharacter> m_Owner;
  TArray<SMessage> m_aMessages;
};

}  // namespace vost
