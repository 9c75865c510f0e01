// The elevator screen's scenes. Each is a root over a camera at the origin
// looking down +z and an animation node two units in front of it; the
// clips hold their last key, so that a finished clip reads as done and the
// panels stay where it left them. The camera sees about 1.7 units across
// at that distance: a leaf of 1 x 2 covers its half of the view.

#include "LevelEnd.h"

#include "Boxman.h"
#include "ClipBuilder.h"

#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNode.h"

namespace sgbuild {

using namespace vost;

namespace {

constexpr float kDistance = 2.0f;
/// Half a second at 10 keys a second.
constexpr u32 kKeys = 6;
/// Where a leaf or the cover waits out of view.
constexpr float kAside = 2.5f;
/// The leaves' steel under their panel texture, and the cover's flat dark
/// wipe (red in bits 0-7, green 8-15, blue 16-23, alpha 24-31).
constexpr u32 kLeafColour = 0xFF8C8278u;
constexpr u32 kCoverColour = 0xFF1C1A18u;
/// The rating star's gold.
constexpr u32 kStarColour = 0xFF2EB8F0u;

TSmartPtr<CSGNode> Root(const char* name, TSmartPtr<CSGAnimation>& animation) {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString(name);
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetNameFromCString("camera");
  camera->LookAt({0, 0, 0}, {0, 0, 1});
  root->AddChild(camera.Get());
  animation = new CSGAnimation();
  animation->SetNameFromCString("anim");
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{0, 0, kDistance};
  animation->m_Spatial.SetLocalTransform(at);
  animation->m_Spatial.m_Local.m_Sphere = {Vec3{}, kAside + 1.0f};
  root->AddChild(animation.Get());
  return root;
}

}  // namespace

TSmartPtr<CSGObject> BuildLevelEndDoors() {
  TSmartPtr<CSGAnimation> doors;
  TSmartPtr<CSGNode> root = Root("elevator_doors", doors);
  doors->AddChild(BoxNode("door_left", {-kAside, 0, 0}, {0.5f, 1, 0.05f}, kLeafColour).Get());
  doors->AddChild(BoxNode("door_right", {kAside, 0, 0}, {0.5f, 1, 0.05f}, kLeafColour).Get());
  // Both leaves move in one clip: each key gives the left leaf, then the
  // right one.
  const char* const both[] = {"door_left", "door_right"};
  const auto slide = [](float from, float to) {
    return [=](u32 target, u32 key) {
      const float t = static_cast<float>(key) / static_cast<float>(kKeys - 1);
      const float x = from + (to - from) * t;
      return Vec3{target == 0 ? -x : x, 0, 0};
    };
  };
  AddPositionClip(*doors, "Elevator_Open", both, kKeys, 10.0f, ANIMCLIP_HOLD, slide(0.5f, kAside));
  AddPositionClip(*doors, "Elevator_Close", both, kKeys, 10.0f, ANIMCLIP_HOLD, slide(kAside, 0.5f));
  return TSmartPtr<CSGObject>(root.Get());
}

TSmartPtr<CSGObject> BuildLevelEndTransitions() {
  TSmartPtr<CSGAnimation> cover;
  TSmartPtr<CSGNode> root = Root("transitions", cover);
  cover->AddChild(GlowBoxNode("cover", {0, kAside * 2.0f, 0}, {1.5f, 1.5f, 0.05f}, kCoverColour).Get());
  AddSlideClip(*cover, "TransIn", "cover", {0, kAside * 2.0f, 0}, {0, 0, 0}, kKeys, ANIMCLIP_HOLD);
  AddSlideClip(*cover, "TransOut", "cover", {0, 0, 0}, {0, -kAside * 2.0f, 0}, kKeys, ANIMCLIP_HOLD);
  return TSmartPtr<CSGObject>(root.Get());
}

TSmartPtr<CSGObject> BuildRatingStar() {
  TSmartPtr<CSGAnimation> star;
  TSmartPtr<CSGNode> root = Root("nuke", star);
  star->AddChild(GlowBoxNode("star", {0, 0, 0}, {0.4f, 0.4f, 0.1f}, kStarColour).Get());
  TSmartPtr<CSGNode> emitter(new CSGNode());
  emitter->SetNameFromCString("Emitter");
  star->AddChild(emitter.Get());
  // The states' clips, 0.2 to 0.5 s each: the loops rock the star in place,
  // the one-shot changes move it and end, so the widget runs on into the
  // clip that follows.
  struct SClip {
    const char* name;
    Vec3 from, to;
    u32 keys, mode;
  } const clips[] = {
      {"Anim_Inactive", {0, 0, 0.3f}, {0, 0, 0.3f}, 3, ANIMCLIP_LOOP},
      {"Anim_Active", {0, 0, 0}, {0, 0.02f, 0}, 4, ANIMCLIP_LOOP},
      {"Anim_Filled", {0, 0, -0.3f}, {0, 0, 0}, 5, ANIMCLIP_ONCE},
      {"Anim_Lost", {0, 0, 0}, {0, -0.3f, 0}, 5, ANIMCLIP_ONCE},
      {"Anim_FilledLoop", {0, 0, 0}, {0, 0.03f, 0}, 6, ANIMCLIP_LOOP},
      {"Anim_LostLoop", {0, -0.3f, 0}, {0, -0.32f, 0}, 4, ANIMCLIP_LOOP},
      {"Anim_LostFilled", {0, 0, 0}, {0, -0.3f, 0}, 6, ANIMCLIP_ONCE},
      {"Anim_LostActive", {0, 0, 0}, {0, -0.3f, 0}, 5, ANIMCLIP_ONCE},
      {"Anim_LostInactive", {0, 0, 0.3f}, {0, -0.3f, 0.3f}, 3, ANIMCLIP_ONCE},
  };
  for (const SClip& clip : clips) AddSlideClip(*star, clip.name, "star", clip.from, clip.to, clip.keys, clip.mode);
  return TSmartPtr<CSGObject>(root.Get());
}

}  // namespace sgbuild
