#pragma once

// UICharacterOverlays: what the HUD draws for single characters rather than
// for the screen: the floating messages above every drawn character and the
// local player's laser beam (both in the world pass, on the 3D drawers of
// the world draw context), and the arrows at the screen's edge that point
// to characters out of view (in the 2D pass). The HUD page's character
// hooks call these with its alpha; nothing is drawn at a HUD alpha of
// 0.0001 or less. Stateless free functions; a character's floating-message
// list is made on its first use. Message texts are drawn as plain text.
// Main thread only, inside the frame's draw.

#include "characters/UIFloatingMessages.h"
#include "foundation/Color.h"
#include "foundation/Vector.h"

namespace vost {

class CGameCharacter;
struct SUIDrawContext;
struct SUIWorldDrawContext;
struct UISetup;

namespace UICharacterOverlays {

/// Length of the local player's laser beam when nothing is in the way.
constexpr float kLaserLength = 20.0f;

/// The palette entries a character's owner colour is made of.
UIFloatingMessages::SOwnerPalette OwnerPalette(const UISetup& setup);
/// The owner colour of `list` from `setup`'s palette; white without either.
Color4 OwnerColour(const UIFloatingMessages* list, const UISetup* setup);

/// The player's messages, then its laser sight when its weapon shows one.
void OnLocalPlayerRendered(SUIWorldDrawContext& context, CGameCharacter* player, float hudAlpha);
/// The character's messages in the first 3D drawer's slot 1, centred on
/// their world points, with their icons and rings.
void OnCharacterRendered(SUIWorldDrawContext& context, CGameCharacter* character, float hudAlpha);
/// The arrow at the screen's edge for a character projected to `screenPos`
/// (0..1 on each axis); none while it is on screen, hidden or uncontrolled,
/// or too far off.
void DrawEdgeIndicator(SUIDrawContext& context, const Vec2& screenPos, CGameCharacter* character, float hudAlpha);

/// Where a character's laser runs: from the muzzle along -m_vAim for
/// m_fLength.
struct SLaserBeam {
  Vec3 m_vMuzzle;
  /// The opposite of the beam's way, unit length.
  Vec3 m_vAim;
  float m_fLength = 0.0f;
};
/// The character's beam of at most `length`, cut where the world's
/// collision is hit (the character's own nodes stand aside for the cast).
SLaserBeam CastLaserSight(CGameCharacter& character, float length);
/// The beam of CastLaserSight in the second 3D drawer's slot 2. Without the
/// smoke texture it is plain red.
void DrawLaserSight(SUIWorldDrawContext& context, CGameCharacter* character, float length);

}  // namespace UICharacterOverlays

}  // namespace vost
