// The elevator of the entry and exit slabs. Its clips hold their last key,
// so that a finished ride reads as done and the floor stays where the ride
// left it.

#include "Elevators.h"

#include "ClipBuilder.h"

#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatial.h"

#include <new>

namespace sgbuild {

using namespace vost;

namespace {

/// The middle of a slab of 20 x 20 cells.
constexpr float kMiddle = 10.0f;
/// How far below (and, for the surface, above) the floor a ride goes.
constexpr float kShaft = 10.0f;
/// Two seconds at 10 keys a second.
constexpr u32 kRideKeys = 21;

}  // namespace

bool AddElevator(CSGNode& root) {
  TSmartPtr<CSGAnimation> elevator(new (std::nothrow) CSGAnimation());
  if (!elevator) return false;
  elevator->SetNameFromCString("elevator");
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{kMiddle, 0, kMiddle};
  elevator->m_Spatial.SetLocalTransform(at);
  elevator->m_Spatial.m_Local.m_Sphere = {Vec3{}, kShaft};
  TSmartPtr<CSGSpatial> ground(new (std::nothrow) CSGSpatial());
  if (!ground) return false;
  ground->SetNameFromCString("GroundNull");
  elevator->AddChild(ground.Get());
  AddSlideClip(*elevator, "Anim_Arrive", "GroundNull", {0, -kShaft, 0}, {0, 0, 0}, kRideKeys, ANIMCLIP_HOLD);
  AddSlideClip(*elevator, "Anim_Depart", "GroundNull", {0, 0, 0}, {0, -kShaft, 0}, kRideKeys, ANIMCLIP_HOLD);
  AddSlideClip(*elevator, "Anim_Surface", "GroundNull", {0, 0, 0}, {0, kShaft, 0}, kRideKeys, ANIMCLIP_HOLD);
  root.AddChild(elevator.Get());
  return true;
}

}  // namespace sgbuild
