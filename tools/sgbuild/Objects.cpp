// The object meshes: each a node at the origin, the placement point on the
// floor, over boxes that stay inside the object's footprint.

#include "Objects.h"

#include "Boxman.h"
#include "ClipBuilder.h"

#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"

#include <string>

namespace sgbuild {

using namespace vost;

namespace {

struct SBox {
  Vec3 m_vAt;
  Vec3 m_vHalf;
};

/// Sets the local sphere of `node` to the one around the box of corners
/// `low` and `high`, which the object's bounding sphere is read from.
void Enclose(CSGNode& node, const Vec3& low, const Vec3& high) {
  node.m_Spatial.m_Local.m_Sphere = {(low + high) * 0.5f, (high - low).Length() * 0.5f};
}

/// A node named `name` over the boxes given as (position, half extents).
template <unsigned N>
TSmartPtr<CSGNode> Part(const char* name, const SBox (&boxes)[N]) {
  TSmartPtr<CSGNode> part(new CSGNode());
  part->SetNameFromCString(name);
  for (unsigned i = 0; i < N; ++i) {
    const std::string box = std::string(name) + "_" + std::to_string(i);
    part->AddChild(BoxNode(box.c_str(), boxes[i].m_vAt, boxes[i].m_vHalf).Get());
  }
  return part;
}

/// A root named `name` whose "intact" child shows until the object breaks
/// and whose "broken" child shows after; its bounds are the box of corners
/// `low` and `high`.
template <unsigned N, unsigned M>
TSmartPtr<CSGObject> Breakable(const char* name, const SBox (&intact)[N], const SBox (&broken)[M], const Vec3& low,
                               const Vec3& high) {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString(name);
  root->AddChild(Part("intact", intact).Get());
  root->AddChild(Part("broken", broken).Get());
  Enclose(*root, low, high);
  return TSmartPtr<CSGObject>(root.Get());
}

/// A box of nearly a cell; broken, three low planks.
TSmartPtr<CSGObject> Crate() {
  const SBox intact[] = {{{0, 0.45f, 0}, {0.45f, 0.45f, 0.45f}}};
  const SBox broken[] = {{{-0.2f, 0.05f, 0}, {0.1f, 0.05f, 0.4f}},
                         {{0.15f, 0.05f, 0.1f}, {0.3f, 0.05f, 0.08f}},
                         {{0.1f, 0.05f, -0.25f}, {0.25f, 0.05f, 0.08f}}};
  return Breakable("crate", intact, broken, {-0.45f, 0, -0.45f}, {0.45f, 0.9f, 0.45f});
}

/// A squat block with a detonator on top; broken, a scorch.
TSmartPtr<CSGObject> Charge() {
  const SBox intact[] = {{{0, 0.15f, 0}, {0.3f, 0.15f, 0.3f}}, {{0, 0.35f, 0}, {0.05f, 0.05f, 0.05f}}};
  const SBox broken[] = {{{0, 0.01f, 0}, {0.4f, 0.01f, 0.4f}}};
  return Breakable("charge", intact, broken, {-0.4f, 0, -0.4f}, {0.4f, 0.4f, 0.4f});
}

/// A tall cabinet with a window; broken, the cabinet with its top knocked
/// off.
TSmartPtr<CSGObject> VendingMachine() {
  const SBox intact[] = {{{0, 0.95f, 0}, {0.45f, 0.95f, 0.4f}}, {{0, 1.2f, 0.41f}, {0.3f, 0.4f, 0.01f}}};
  const SBox broken[] = {{{0, 0.6f, 0}, {0.45f, 0.6f, 0.4f}}, {{0.3f, 0.1f, 0.6f}, {0.3f, 0.1f, 0.2f}}};
  return Breakable("vending_machine", intact, broken, {-0.45f, 0, -0.4f}, {0.6f, 1.9f, 0.8f});
}

/// A frame on the floor holding an animation node whose "pad" sinks when
/// stood on ("press") and rises again ("release").
TSmartPtr<CSGObject> PressurePlate() {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString("pressure_plate");
  root->AddChild(BoxNode("frame", {0, 0.01f, 0}, {0.48f, 0.01f, 0.48f}).Get());
  TSmartPtr<CSGAnimation> animation(new CSGAnimation());
  animation->SetNameFromCString("plate_anim");
  TSmartPtr<CSGNode> pad = BoxNode("pad", {0, 0.05f, 0}, {0.4f, 0.03f, 0.4f});
  animation->AddChild(pad.Get());
  AddSlideClip(*animation, "press", "pad", {0, 0.05f, 0}, {0, 0.02f, 0});
  AddSlideClip(*animation, "release", "pad", {0, 0.02f, 0}, {0, 0.05f, 0});
  root->AddChild(animation.Get());
  Enclose(*root, {-0.48f, 0, -0.48f}, {0.48f, 0.08f, 0.48f});
  return TSmartPtr<CSGObject>(root.Get());
}

/// A console on a pedestal with a card slot.
TSmartPtr<CSGObject> Terminal() {
  const SBox boxes[] = {{{0, 0.5f, 0}, {0.2f, 0.5f, 0.2f}},
                        {{0, 1.15f, 0.05f}, {0.4f, 0.25f, 0.1f}},
                        {{0.3f, 1.0f, 0.16f}, {0.05f, 0.02f, 0.01f}}};
  TSmartPtr<CSGNode> root = Part("terminal", boxes);
  Enclose(*root, {-0.4f, 0, -0.2f}, {0.4f, 1.4f, 0.2f});
  return TSmartPtr<CSGObject>(root.Get());
}

/// A post with a lamp on top: "beacon" is the part an alarm shows while its
/// channel is set.
TSmartPtr<CSGObject> Alarm() {
  const SBox post[] = {{{0, 0.6f, 0}, {0.08f, 0.6f, 0.08f}}};
  const SBox lamp[] = {{{0, 1.3f, 0}, {0.15f, 0.1f, 0.15f}}};
  TSmartPtr<CSGNode> root = Part("alarm", post);
  root->AddChild(Part("beacon", lamp).Get());
  Enclose(*root, {-0.15f, 0, -0.15f}, {0.15f, 1.4f, 0.15f});
  return TSmartPtr<CSGObject>(root.Get());
}

/// A flat craft of four cells by three over an animation node whose "hull"
/// comes down from eight units up ("anim_landing") and rises to them again
/// ("anim_takeoff").
TSmartPtr<CSGObject> Ship() {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString("ship");
  TSmartPtr<CSGAnimation> animation(new CSGAnimation());
  animation->SetNameFromCString("ship_anim");
  const SBox hull[] = {{{1.5f, 0.6f, 1.0f}, {1.9f, 0.5f, 1.4f}}, {{1.5f, 1.3f, 1.6f}, {0.6f, 0.3f, 0.5f}}};
  animation->AddChild(Part("hull", hull).Get());
  AddSlideClip(*animation, "anim_landing", "hull", {0, 8, 0}, {0, 0, 0}, 30);
  AddSlideClip(*animation, "anim_takeoff", "hull", {0, 0, 0}, {0, 8, 0}, 30);
  root->AddChild(animation.Get());
  Enclose(*root, {-0.4f, 0, -0.4f}, {3.4f, 1.6f, 2.4f});
  return TSmartPtr<CSGObject>(root.Get());
}

/// A low mound with an opening facing along +z, where creatures come out.
TSmartPtr<CSGObject> GorranNest() {
  const SBox mound[] = {{{0, 0.3f, 0}, {0.7f, 0.3f, 0.7f}}, {{0, 0.75f, -0.1f}, {0.45f, 0.2f, 0.45f}}};
  TSmartPtr<CSGNode> root = Part("gorran_nest", mound);
  Enclose(*root, {-0.7f, 0, -0.7f}, {0.7f, 0.95f, 0.7f});
  return TSmartPtr<CSGObject>(root.Get());
}

const SItemMesh kObjectMeshes[] = {
    {"crate.sg", Crate},
    {"charge.sg", Charge},
    {"vending_machine.sg", VendingMachine},
    {"pressure_plate.sg", PressurePlate},
    {"terminal.sg", Terminal},
    {"alarm.sg", Alarm},
    {"ship.sg", Ship},
    {"gorran_nest.sg", GorranNest},
};

}  // namespace

const SItemMesh* GetObjectMeshes(unsigned& count) {
  count = sizeof kObjectMeshes / sizeof kObjectMeshes[0];
  return kObjectMeshes;
}

}  // namespace sgbuild
