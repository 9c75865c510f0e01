#pragma once

// UICharacterOverlays: what the HUD draws for single characters rather than
// for the screen: the floating messages above every drawn character, the
// local player's laser beam and another character's awareness (all in the
// world pass, on the 3D drawers of the world draw context), and the arrows
// at the screen's edge that point to characters out of view (in the 2D
// pass). The HUD page's character hooks call these with its alpha; nothing
// is drawn at a HUD alpha of 0.0001 or less. Stateless free functions; a
// character's floating-message list is made on its first use. Message texts
// are drawn as plain text. Main thread only, inside the frame's draw.

#include "characters/UIFloatingMessages.h"
#include "foundation/Color.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDraw3D;
class CGameCharacter;
class CGameWorld;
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
/// The colour a character is shown in: its owner colour, else RGB_ENEMY
/// when it is hostile to the local player and RGB_FRIENDLY when not.
Color4 CharacterColour(const CGameWorld* world, const UISetup& setup, CGameCharacter& character);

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

/// The first 3D drawer's slot for the ground under a character: drawing
/// units are world units along x and z.
constexpr u32 kGroundSlot = 3;
/// How much of its palette colour's alpha the vision cone keeps: it lies
/// over the floor it shows.
constexpr float kConeAlpha = 0.3f;
/// The status effects shown, in the order their dots stand, with their
/// colours.
struct SStatusDot {
  u32 m_uKind;
  Color4 m_Colour;
};
inline constexpr SStatusDot kStatusDots[] = {
    {1, {1.0f, 150 / 255.0f, 100 / 255.0f, 200 / 255.0f}}, {2, {1.0f, 1.0f, 180 / 255.0f, 0.0f}},
    {3, {1.0f, 100 / 255.0f, 190 / 255.0f, 20 / 255.0f}},  {4, {1.0f, 230 / 255.0f, 60 / 255.0f, 60 / 255.0f}},
    {6, {1.0f, 150 / 255.0f, 100 / 255.0f, 200 / 255.0f}},
};
/// What a character other than the local player knows and carries, at its
/// opacity (the HUD alpha, the context's and the character's own fade):
/// over its head, in the first 3D drawer's slot 1, a marker in its colour
/// (BOX_ARROW_DOWN), above it the icon of the first carried item that has
/// one, above that a dot (LIGHTBLOB, added) for each running status effect
/// of kStatusDots with a pie of its remaining time; on the ground in
/// kGroundSlot the vision cone of its AI, RGB_RED in combat and RGB_WHITE
/// else; and its laser while it aims.
void DrawAwareness(SUIWorldDrawContext& context, CGameCharacter* character, float hudAlpha);
/// A filled wedge about `centre` of `radius`, from the angle `start` through
/// `sweep` radians (x towards 0, y towards a quarter turn), in `colour` at
/// `opacity`; quads of the flat tile, which the world pass's drawers draw
/// where their ring shapes draw nothing.
void DrawWedge(CDraw3D& draw, const Vec2& centre, float radius, float start, float sweep, const Color4& colour,
               float opacity);

}  // namespace UICharacterOverlays

}  // namespace vost
