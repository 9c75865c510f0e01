// The elevator of the entry and exit slabs. Its clips hold their last key,
// so that a finished ride reads as done and the floor stays where the ride
// left it. The floor and the deck's node take the same keys: what the player
// stands on is what the player sees.

#include "Elevators.h"

#include "ClipBuilder.h"

#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatial.h"

#include <new>

namespace sgbuild {

using namespace vost;

namespace {

/// Two seconds at 10 keys a second.
constexpr u32 kRideKeys = 21;

Matrix43 At(const Vec3& position) {
  Matrix43 at = kMatrix43Identity;
  at.Translation() = position;
  return at;
}

}  // namespace

bool AddElevator(CSGNode& root, TSmartPtr<CSGObject> platform) {
  TSmartPtr<CSGAnimation> elevator(new (std::nothrow) CSGAnimation());
  TSmartPtr<CSGSpatial> ground(new (std::nothrow) CSGSpatial());
  TSmartPtr<CSGNode> deck(new (std::nothrow) CSGNode());
  if (!elevator || !ground || !deck) return false;
  elevator->SetNameFromCString("elevator");
  elevator->m_Spatial.SetLocalTransform(At(Vec3{kElevatorMiddle, 0, kElevatorMiddle}));
  elevator->m_Spatial.m_Local.m_Sphere = {Vec3{}, kElevatorShaft};
  ground->SetNameFromCString("GroundNull");
  elevator->AddChild(ground.Get());
  deck->SetNameFromCString("platform");
  if (platform) {
    if (const CSGSpatialBlock* shape = platform->GetSpatial())
      deck->m_Spatial.m_Local.m_Sphere = shape->m_Local.m_Sphere;
    deck->AddChild(platform.Get());
  }
  elevator->AddChild(deck.Get());
  const char* const riders[] = {"GroundNull", "platform"};
  const Vec3 rest{}, below{0, -kElevatorShaft, 0}, above{0, kElevatorShaft, 0};
  AddSlideClip(*elevator, "Anim_Arrive", riders, below, rest, kRideKeys, ANIMCLIP_HOLD);
  AddSlideClip(*elevator, "Anim_Depart", riders, rest, below, kRideKeys, ANIMCLIP_HOLD);
  AddSlideClip(*elevator, "Anim_Surface", riders, rest, above, kRideKeys, ANIMCLIP_HOLD);
  root.AddChild(elevator.Get());
  return true;
}

}  // namespace sgbuild
