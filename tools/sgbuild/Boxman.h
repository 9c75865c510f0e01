#pragma once

// "boxman", the game's character puppet (README.md): the scene, an animation
// node over the objects "motion", "body" (with "head", "LookAt", "arms"
// and "weapon") and the feet "L_foot" and "R_foot", five of them drawn as
// boxes, in the colours of a figure and with the pieces it wears; and the
// anim set, an animation node that only carries the clips the puppet plays,
// bound to those names; and "slime_creature", the same scene with the point
// "slimeEmitter". Building them needs the scene graph's factory
// holders and a render device for the mesh streams.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGObject.h"

#include <span>

namespace sgbuild {

/// A node named `name` at `position` drawing a box of half extents `half`
/// in the main and shadow passes, lit (the matte shader) in `colour` (red in
/// bits 0-7 ... alpha 24-31) under the props' panel texture: the items,
/// weapons, objects and doors are built of these.
vost::TSmartPtr<vost::CSGNode> BoxNode(const char* name, const vost::Vec3& position, const vost::Vec3& half,
                                       vost::u32 colour);
/// The same box unlit (the engine's default shader), flat `colour`: a part
/// that gives light rather than takes it (a beacon, a tracer).
vost::TSmartPtr<vost::CSGNode> GlowBoxNode(const char* name, const vost::Vec3& position, const vost::Vec3& half,
                                           vost::u32 colour);
/// A node named `name` at `position` over a shape ("<name>_box") drawing
/// `mesh` in the main and shadow passes.
vost::TSmartPtr<vost::CSGNode> MeshNode(const char* name, const vost::Vec3& position,
                                        vost::TSmartPtr<vost::CPolyMesh> mesh);
/// A part of a figure or of what it wears: a box drawn as the figure's body
/// is, lit in `colour`, in the main and shadow passes and in the passes of
/// the silhouette and the focus outline.
vost::TSmartPtr<vost::CSGNode> PartNode(const char* name, const vost::Vec3& position, const vost::Vec3& half,
                                        vost::u32 colour);
/// A node named `name` at `position` that draws nothing: a point others
/// find by name.
vost::TSmartPtr<vost::CSGNode> PointNode(const char* name, const vost::Vec3& position);

/// A figure's colours (red in bits 0-7 ... alpha 24-31): torso, sleeves,
/// head, feet.
struct SFigureLook {
  vost::u32 m_uTorso;
  vost::u32 m_uSleeves;
  vost::u32 m_uHead;
  vost::u32 m_uFeet;
};
/// A box a figure wears: `m_pName` at `m_vAt` in the frame of its object
/// `m_pOn` ("body", "head", "arms", "L_foot" or "R_foot"), half extents
/// `m_vHalf`, lit as the figure is.
struct SFigurePiece {
  const char* m_pName;
  const char* m_pOn;
  vost::Vec3 m_vAt;
  vost::Vec3 m_vHalf;
  vost::u32 m_uColour;
};

/// The boxman scene named `name` in the colours of `look`, wearing `pieces`;
/// it takes boxman's clips.
vost::TSmartPtr<vost::CSGObject> BuildFigure(const char* name, const SFigureLook& look,
                                             std::span<const SFigurePiece> pieces);
/// The creatures' and faction members' figure.
vost::TSmartPtr<vost::CSGObject> BuildBoxman();
vost::TSmartPtr<vost::CSGObject> BuildBoxmanAnims();
/// "slime_creature": the boxman scene with a point "slimeEmitter" on its
/// body, where a creature's death effect plays; it takes boxman's clips.
vost::TSmartPtr<vost::CSGObject> BuildSlimeCreature();

}  // namespace sgbuild
