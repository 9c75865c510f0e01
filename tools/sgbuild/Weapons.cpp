// The weapon meshes, built of boxes (Boxman.h's BoxNode) lying along +z
// from the hand, small beside the boxman's arms.

#include "Weapons.h"

#include "Boxman.h"

#include "scenegraph/SGNode.h"

#include <string>

namespace sgbuild {

using namespace vost;

namespace {

struct SBox {
  Vec3 m_vAt;
  Vec3 m_vHalf;
};

/// A root named `name` over the boxes; a firearm (`barrel` above 0) adds
/// "muzzle" at z = barrel and "flash" just beyond it.
template <unsigned N>
TSmartPtr<CSGObject> Weapon(const char* name, const SBox (&boxes)[N], float barrel, float height) {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString(name);
  for (unsigned i = 0; i < N; ++i) {
    const std::string part = std::string(name) + "_" + std::to_string(i);
    root->AddChild(BoxNode(part.c_str(), boxes[i].m_vAt, boxes[i].m_vHalf).Get());
  }
  if (barrel > 0.0f) {
    root->AddChild(PointNode("muzzle", Vec3{0, height, barrel}).Get());
    root->AddChild(BoxNode("flash", Vec3{0, height, barrel + 0.08f}, Vec3{0.06f, 0.06f, 0.08f}).Get());
  }
  return TSmartPtr<CSGObject>(root.Get());
}

/// A grip and a short slide.
TSmartPtr<CSGObject> Pistol() {
  const SBox boxes[] = {{{0, -0.06f, 0}, {0.02f, 0.06f, 0.03f}}, {{0, 0.02f, 0.06f}, {0.025f, 0.03f, 0.1f}}};
  return Weapon("weapon_pistol", boxes, 0.16f, 0.02f);
}

/// A stock, a body and a thick barrel.
TSmartPtr<CSGObject> Shotgun() {
  const SBox boxes[] = {{{0, -0.02f, -0.15f}, {0.03f, 0.05f, 0.12f}},
                        {{0, 0.02f, 0.08f}, {0.035f, 0.04f, 0.12f}},
                        {{0, 0.03f, 0.35f}, {0.03f, 0.03f, 0.16f}}};
  return Weapon("weapon_shotgun", boxes, 0.51f, 0.03f);
}

/// A stock, a body with a magazine and a long barrel.
TSmartPtr<CSGObject> Rifle() {
  const SBox boxes[] = {{{0, -0.02f, -0.15f}, {0.03f, 0.05f, 0.12f}},
                        {{0, 0.02f, 0.08f}, {0.035f, 0.045f, 0.14f}},
                        {{0, -0.07f, 0.1f}, {0.02f, 0.06f, 0.03f}},
                        {{0, 0.03f, 0.4f}, {0.015f, 0.015f, 0.18f}}};
  return Weapon("weapon_rifle", boxes, 0.58f, 0.03f);
}

/// A tank under a wide nozzle.
TSmartPtr<CSGObject> Flamethrower() {
  const SBox boxes[] = {{{0, -0.05f, 0.0f}, {0.08f, 0.08f, 0.15f}}, {{0, 0.05f, 0.25f}, {0.04f, 0.04f, 0.15f}}};
  return Weapon("weapon_flamethrower", boxes, 0.4f, 0.05f);
}

/// A handle and a long flat blade.
TSmartPtr<CSGObject> Blade() {
  const SBox boxes[] = {{{0, 0, 0}, {0.02f, 0.02f, 0.06f}}, {{0, 0, 0.35f}, {0.005f, 0.04f, 0.3f}}};
  return Weapon("weapon_blade", boxes, 0.0f, 0.0f);
}

/// Three short hooks side by side: a creature's claws.
TSmartPtr<CSGObject> Claws() {
  const SBox boxes[] = {{{-0.04f, 0, 0.08f}, {0.01f, 0.015f, 0.08f}},
                        {{0, 0, 0.1f}, {0.01f, 0.015f, 0.1f}},
                        {{0.04f, 0, 0.08f}, {0.01f, 0.015f, 0.08f}}};
  return Weapon("weapon_claws", boxes, 0.0f, 0.0f);
}

/// A body with a pin on top.
TSmartPtr<CSGObject> Grenade() {
  const SBox boxes[] = {{{0, 0, 0}, {0.05f, 0.06f, 0.05f}}, {{0, 0.08f, 0}, {0.015f, 0.02f, 0.015f}}};
  return Weapon("weapon_grenade", boxes, 0.0f, 0.0f);
}

/// One unit long along +z, thin; the projectile stretches it.
TSmartPtr<CSGObject> Tracer() {
  const SBox boxes[] = {{{0, 0, 0.5f}, {0.01f, 0.01f, 0.5f}}};
  return Weapon("weapon_tracer", boxes, 0.0f, 0.0f);
}

const SItemMesh kWeaponMeshes[] = {
    {"weapon_pistol.sg", Pistol}, {"weapon_shotgun.sg", Shotgun},
    {"weapon_rifle.sg", Rifle},   {"weapon_flamethrower.sg", Flamethrower},
    {"weapon_blade.sg", Blade},   {"weapon_grenade.sg", Grenade},
    {"weapon_tracer.sg", Tracer}, {"weapon_claws.sg", Claws},
};

}  // namespace

const SItemMesh* GetWeaponMeshes(unsigned& count) {
  count = sizeof kWeaponMeshes / sizeof kWeaponMeshes[0];
  return kWeaponMeshes;
}

}  // namespace sgbuild
