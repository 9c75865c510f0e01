// The door slab: animation nodes at known places, at floor height, so that
// a door or station placed on a cell binds to the node on it (the two cache
// nodes stand one unit either side of the cache's cell).

#include "Doors.h"

#include "Boxman.h"
#include "ClipBuilder.h"

#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"

namespace sgbuild {

using namespace vost;

namespace {

/// The leaves' steel blue (red in bits 0-7, green 8-15, blue 16-23).
constexpr u32 kLeafColour = 0xFF907868u;

/// An animation node named `name` at (x, 0, z) over a door leaf.
TSmartPtr<CSGAnimation> Mover(const char* name, float x, float z) {
  TSmartPtr<CSGAnimation> node(new CSGAnimation());
  node->SetNameFromCString(name);
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{x, 0, z};
  node->m_Spatial.SetLocalTransform(at);
  node->m_Spatial.m_Local.m_Sphere = {Vec3{}, 1.0f};
  node->AddChild(BoxNode("leaf", {0, 1, 0}, {0.5f, 1, 0.1f}, kLeafColour).Get());
  // One second each, holding the last key.
  AddSlideClip(*node, "anim_open", "leaf", {0, 1, 0}, {0, 3, 0}, 11, ANIMCLIP_HOLD);
  AddSlideClip(*node, "anim_close", "leaf", {0, 3, 0}, {0, 1, 0}, 11, ANIMCLIP_HOLD);
  return node;
}

struct SPlace {
  const char* m_pName;
  float m_fX;
  float m_fZ;
};

const SPlace kPlaces[] = {
    {"door1_anim", 2.5f, 2.5f},    {"door2_anim", 6.5f, 2.5f}, {"bridge1_anim", 10.5f, 2.5f},
    {"bridge2_anim", 14.5f, 2.5f}, {"cache_a", 2.5f, 7.5f},    {"cache_b", 2.5f, 9.5f},
    {"chest1_anim", 6.5f, 8.5f},   {"med1_anim", 10.5f, 8.5f},
};

}  // namespace

TSmartPtr<CSGObject> BuildDoorSlab() {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString("door_slab");
  for (const SPlace& place : kPlaces) root->AddChild(Mover(place.m_pName, place.m_fX, place.m_fZ).Get());
  return TSmartPtr<CSGObject>(root.Get());
}

}  // namespace sgbuild
