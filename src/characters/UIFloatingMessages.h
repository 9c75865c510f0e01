#pragma once

// UIFloatingMessages: the short texts that float in the world above one
// character: remarks, pickup texts and damage numbers. The character's code
// adds them; the HUD updates and draws them above the character. The list
// also collects the character's requests for floating popup icons. The list
// keeps the texts and their motion (adding with stacking, the update) and
// the popup requests, and works out the colour its owner is marked in; it
// draws nothing.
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
struct UISetup;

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

  /// One floating popup icon asked for: where and of which kind (0
  /// currency, 1 heart, 2 upgrade).
  struct SPopupRequest {
    Vec3 m_vPosition;
    i32 m_iKind = 0;
  };
  /// The most requests one AddPopupRequests adds, and the most the list
  /// keeps pending: only the local player's list is ever taken, so the
  /// others' would grow for good.
  static constexpr i32 kMaxPopupRequests = 200;

  /// The palette entries the owner colour is made of (the screens' palette
  /// lives above the play group, so its reader hands them over).
  struct SOwnerPalette {
    Color4 m_Player;
    Color4 m_Friendly;
    Color4 m_Unfriendly;
  };

  explicit UIFloatingMessages(CGameCharacter* owner, const UISetup* setup = nullptr);
  ~UIFloatingMessages() override;

  /// Null for a null character; else the character's list, made on first
  /// use with `setup` (which may be null) and kept by the character.
  static UIFloatingMessages* GetOrCreate(CGameCharacter* character, const UISetup* setup);

  /// Ages every text by `dt` seconds and drops those run out; rising texts
  /// fade and rise in their last second, physics texts fade and move in at
  /// most three fixed steps of 1/60 s.
  virtual void Update(float dt);

  /// AddAt half a unit above the owner.
  virtual void AddAtOwner(const StringW& text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                          CPlateTile* iconAfter, float scale, float lifetime, float ring);
  /// Appends a text at `position` with the list's current motion; with
  /// `stack` it is made room for among the older texts near it. Nothing once
  /// the owner has gone.
  virtual void AddAt(const Vec3& position, const StringW& text, const Color4& colour, bool stack,
                     CPlateTile* iconBefore, CPlateTile* iconAfter, float scale, float lifetime, float ring);

  /// The motion given to the texts added next.
  virtual void SetMotion(bool physics, const Vec3& velocity, const Vec3& acceleration, float damping);
  /// max(1, min(count, 200)) requests of `kind` half a unit below the owner;
  /// those beyond 200 pending are dropped.
  virtual void AddPopupRequests(i32 kind, i32 count);
  /// Moves the pending requests into `out` (emptied first), in order.
  virtual void TakePopupRequests(TArray<SPopupRequest>& out);
  /// The colour the owner is marked in: the player's own (darker and
  /// turned while crouching), the unfriendly one while confused, else a
  /// blend of how the owner's faction stands to the player's and how aware
  /// the owner is of the player, at unit length. Opaque white when the
  /// owner or the local player is gone.
  virtual Color4 GetOwnerColour(const SOwnerPalette& palette) const;
  /// The palette the HUD handed over for the character's own passes (its
  /// x-ray silhouette and highlight), which cannot read the screens'
  /// palette; null until one was handed over.
  void SetOwnerPalette(const SOwnerPalette& palette);
  const SOwnerPalette* GetOwnerPalette() const { return m_bOwnerPalette ? &m_OwnerPalette : nullptr; }

  const TArray<SMessage>& GetMessages() const { return m_aMessages; }
  const TArray<SPopupRequest>& GetPopupRequests() const { return m_aPopupRequests; }
  const UISetup* GetSetup() const { return m_pSetup; }

  /// The motion given to the texts added next.
  Vec3 m_vVelocity;
  Vec3 m_vAcceleration;
  float m_fDamping = 0.0f;
  u8 m_bPhysics = 0;
  /// The HUD's speech bubbles over the owner are stacked by the sum of
  /// their ages (each at most 1), summed once per bubble frame.
  u32 m_uBubbleFrame = 0;
  float m_fBubbleStack = 0.0f;

 private:
  /// Moves older texts near the newest one out of its way.
  void Stack();

  const UISetup* m_pSetup = nullptr;
  SOwnerPalette m_OwnerPalette;
  u8 m_bOwnerPalette = 0;
  TWeakPtr<CGameCharacter> m_Owner;
  TArray<SMessage> m_aMessages;
  TArray<SPopupRequest> m_aPopupRequests;
};

}  // namespace vost
