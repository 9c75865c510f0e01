// The object meshes: each a node at the origin, the placement point on the
// floor, over lit boxes (Boxman.h's BoxNode) that stay inside the object's
// footprint, each part in its own colour: wooden crates, a red charge, a
// blue vending machine, a yellow pressure pad. The alarm's beacon gives
// light, so it is drawn unlit.

#include "Objects.h"

#include "Boxman.h"
#include "ClipBuilder.h"

#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"

#include <string>

namespace sgbuild {

using namespace vost;

namespace {

/// Colours, red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
constexpr u32 kWood = 0xFF3C78B0u;
constexpr u32 kDarkWood = 0xFF28547Cu;
constexpr u32 kChargeRed = 0xFF2828C0u;
constexpr u32 kDetonator = 0xFF30C8E8u;
constexpr u32 kScorch = 0xFF202224u;
constexpr u32 kMachineBlue = 0xFFA85828u;
constexpr u32 kWindow = 0xFFF0E0A8u;
constexpr u32 kFrameGrey = 0xFF585450u;
constexpr u32 kPadYellow = 0xFF20B8E0u;
constexpr u32 kPedestal = 0xFF908C88u;
constexpr u32 kConsole = 0xFF98805Au;
constexpr u32 kSlotGreen = 0xFF40E040u;
constexpr u32 kPost = 0xFF706C68u;
constexpr u32 kBeacon = 0xFF3030FFu;
constexpr u32 kHull = 0xFFC0BCB4u;
constexpr u32 kCockpit = 0xFF805030u;
constexpr u32 kMound = 0xFF305C58u;
constexpr u32 kMoundTop = 0xFF284440u;

struct SBox {
  Vec3 m_vAt;
  Vec3 m_vHalf;
  u32 m_uColour;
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
    part->AddChild(BoxNode(box.c_str(), boxes[i].m_vAt, boxes[i].m_vHalf, boxes[i].m_uColour).Get());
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
  const SBox intact[] = {{{0, 0.45f, 0}, {0.45f, 0.45f, 0.45f}, kWood}};
  const SBox broken[] = {{{-0.2f, 0.05f, 0}, {0.1f, 0.05f, 0.4f}, kWood},
                         {{0.15f, 0.05f, 0.1f}, {0.3f, 0.05f, 0.08f}, kDarkWood},
                         {{0.1f, 0.05f, -0.25f}, {0.25f, 0.05f, 0.08f}, kWood}};
  return Breakable("crate", intact, broken, {-0.45f, 0, -0.45f}, {0.45f, 0.9f, 0.45f});
}

/// A squat block with a detonator on top; broken, a scorch.
TSmartPtr<CSGObject> Charge() {
  const SBox intact[] = {{{0, 0.15f, 0}, {0.3f, 0.15f, 0.3f}, kChargeRed},
                         {{0, 0.35f, 0}, {0.05f, 0.05f, 0.05f}, kDetonator}};
  const SBox broken[] = {{{0, 0.01f, 0}, {0.4f, 0.01f, 0.4f}, kScorch}};
  return Breakable("charge", intact, broken, {-0.4f, 0, -0.4f}, {0.4f, 0.4f, 0.4f});
}

/// A tall cabinet with a window; broken, the cabinet with its top knocked
/// off.
TSmartPtr<CSGObject> VendingMachine() {
  const SBox intact[] = {{{0, 0.95f, 0}, {0.45f, 0.95f, 0.4f}, kMachineBlue},
                         {{0, 1.2f, 0.41f}, {0.3f, 0.4f, 0.01f}, kWindow}};
  const SBox broken[] = {{{0, 0.6f, 0}, {0.45f, 0.6f, 0.4f}, kMachineBlue},
                         {{0.3f, 0.1f, 0.6f}, {0.3f, 0.1f, 0.2f}, kMachineBlue}};
  return Breakable("vending_machine", intact, broken, {-0.45f, 0, -0.4f}, {0.6f, 1.9f, 0.8f});
}

/// A frame on the floor holding an animation node whose "pad" sinks when
/// stood on ("press") and rises again ("release").
TSmartPtr<CSGObject> PressurePlate() {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString("pressure_plate");
  root->AddChild(BoxNode("frame", {0, 0.01f, 0}, {0.48f, 0.01f, 0.48f}, kFrameGrey).Get());
  TSmartPtr<CSGAnimation> animation(new CSGAnimation());
  animation->SetNameFromCString("plate_anim");
  TSmartPtr<CSGNode> pad = BoxNode("pad", {0, 0.05f, 0}, {0.4f, 0.03f, 0.4f}, kPadYellow);
  animation->AddChild(pad.Get());
  AddSlideClip(*animation, "press", "pad", {0, 0.05f, 0}, {0, 0.02f, 0});
  AddSlideClip(*animation, "release", "pad", {0, 0.02f, 0}, {0, 0.05f, 0});
  root->AddChild(animation.Get());
  Enclose(*root, {-0.48f, 0, -0.48f}, {0.48f, 0.08f, 0.48f});
  return TSmartPtr<CSGObject>(root.Get());
}

/// A console on a pedestal with a card slot.
TSmartPtr<CSGObject> Terminal() {
  const SBox boxes[] = {{{0, 0.5f, 0}, {0.2f, 0.5f, 0.2f}, kPedestal},
                        {{0, 1.15f, 0.05f}, {0.4f, 0.25f, 0.1f}, kConsole},
                        {{0.3f, 1.0f, 0.16f}, {0.05f, 0.02f, 0.01f}, kSlotGreen}};
  TSmartPtr<CSGNode> root = Part("terminal", boxes);
  Enclose(*root, {-0.4f, 0, -0.2f}, {0.4f, 1.4f, 0.2f});
  return TSmartPtr<CSGObject>(root.Get());
}

/// A post with a lamp on top: "beacon" is the part an alarm shows while its
/// channel is set.
TSmartPtr<CSGObject> Alarm() {
  const SBox post[] = {{{0, 0.6f, 0}, {0.08f, 0.6f, 0.08f}, kPost}};
  TSmartPtr<CSGNode> root = Part("alarm", post);
  TSmartPtr<CSGNode> beacon(new CSGNode());
  beacon->SetNameFromCString("beacon");
  beacon->AddChild(GlowBoxNode("beacon_0", {0, 1.3f, 0}, {0.15f, 0.1f, 0.15f}, kBeacon).Get());
  root->AddChild(beacon.Get());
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
  const SBox hull[] = {{{1.5f, 0.6f, 1.0f}, {1.9f, 0.5f, 1.4f}, kHull},
                       {{1.5f, 1.3f, 1.6f}, {0.6f, 0.3f, 0.5f}, kCockpit}};
  animation->AddChild(Part("hull", hull).Get());
  AddSlideClip(*animation, "anim_landing", "hull", {0, 8, 0}, {0, 0, 0}, 30);
  AddSlideClip(*animation, "anim_takeoff", "hull", {0, 0, 0}, {0, 8, 0}, 30);
  root->AddChild(animation.Get());
  Enclose(*root, {-0.4f, 0, -0.4f}, {3.4f, 1.6f, 2.4f});
  return TSmartPtr<CSGObject>(root.Get());
}

/// A low mound with an opening facing along +z, where creatures come out.
TSmartPtr<CSGObject> GorranNest() {
  const SBox mound[] = {{{0, 0.3f, 0}, {0.7f, 0.3f, 0.7f}, kMound},
                        {{0, 0.75f, -0.1f}, {0.45f, 0.2f, 0.45f}, kMoundTop}};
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
