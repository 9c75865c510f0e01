// The door slab: animation nodes at known places, at floor height, so that
// a door or station placed on a cell binds to the node on it (the two cache
// nodes stand one unit either side of the cache's cell).

#include "Doors.h"

#include "Boxman.h"

#include "scenegraph/AnimationData.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"

namespace sgbuild {

using namespace vost;

namespace {

/// A clip of eleven keys at rate 10 (one second) raising or lowering the
/// node "leaf" between heights `from` and `to`; it holds its last key.
void LeafClip(CSGAnimation& owner, const char* name, float from, float to) {
  TSmartPtr<CAnimationData> data(new CAnimationData());
  data->m_fRate = 10.0f;
  data->m_uFrameCount = 11;
  SAnimTrack& track = *data->m_aTracks.AppendNew();
  track.m_strName = "POSITION";
  track.m_uType = ANIMTRACK_VEC3;
  track.m_uFlags = ANIMTRACK_LERP;
  track.m_aTargets.AppendNew()->m_strNode = "leaf";
  for (u32 k = 0; k < 11; ++k) {
    const float y = from + (to - from) * static_cast<float>(k) / 10.0f;
    for (float value : {0.0f, y, 0.0f}) track.m_afValues.Append(value);
  }
  CSGAnimClip* clip = new CSGAnimClip();
  clip->m_strName = name;
  clip->m_spData = data;
  clip->m_fWeight = 1.0f;
  clip->m_uMode = ANIMCLIP_HOLD;
  clip->m_wpOwner = &owner;
  owner.m_apClips.Append(clip);
}

/// An animation node named `name` at (x, 0, z) over a door leaf.
TSmartPtr<CSGAnimation> Mover(const char* name, float x, float z) {
  TSmartPtr<CSGAnimation> node(new CSGAnimation());
  node->SetNameFromCString(name);
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{x, 0, z};
  node->m_Spatial.SetLocalTransform(at);
  node->m_Spatial.m_Local.m_Sphere = {Vec3{}, 1.0f};
  node->AddChild(BoxNode("leaf", {0, 1, 0}, {0.5f, 1, 0.1f}).Get());
  LeafClip(*node, "anim_open", 1.0f, 3.0f);
  LeafClip(*node, "anim_close", 3.0f, 1.0f);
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
