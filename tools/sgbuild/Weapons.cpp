// The weapon meshes, built of lit boxes (Boxman.h's BoxNode) lying along +z
// from the hand, small beside the boxman's arms: dark gunmetal with a
// coloured part each, so the held weapon reads in the player's hands. The
// muzzle flash and the tracer give light, so they are drawn unlit.

#include "Weapons.h"

#include "Boxman.h"

#include "scenegraph/SGNode.h"

#include <string>

namespace sgbuild {

using namespace vost;

namespace {

/// Colours, red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
constexpr u32 kGunmetal = 0xFF4C4844u;
constexpr u32 kGrip = 0xFF242628u;
constexpr u32 kBarrel = 0xFF70706Cu;
constexpr u32 kWood = 0xFF285A8Cu;
constexpr u32 kFuelRed = 0xFF2830C8u;
constexpr u32 kBladeSteel = 0xFFD8D0C8u;
constexpr u32 kBone = 0xFFB8D8E8u;
constexpr u32 kGrenadeGreen = 0xFF38603Cu;
constexpr u32 kFlash = 0xFF50D8FFu;
constexpr u32 kTracer = 0xFFFFFFFFu;

struct SBox {
  Vec3 m_vAt;
  Vec3 m_vHalf;
  u32 m_uColour;
};

/// A root named `name` over the boxes; a firearm (`barrel` above 0) adds
/// "muzzle" at z = barrel and "flash" just beyond it.
template <unsigned N>
TSmartPtr<CSGObject> Weapon(const char* name, const SBox (&boxes)[N], float barrel, float height) {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString(name);
  for (unsigned i = 0; i < N; ++i) {
    const std::string part = std::string(name) + "_" + std::to_string(i);
    root->AddChild(BoxNode(part.c_str(), boxes[i].m_vAt, boxes[i].m_vHalf, boxes[i].m_uColour).Get());
  }
  if (barrel > 0.0f) {
    root->AddChild(PointNode("muzzle", Vec3{0, height, barrel}).Get());
    root->AddChild(GlowBoxNode("flash", Vec3{0, height, barrel + 0.08f}, Vec3{0.06f, 0.06f, 0.08f}, kFlash).Get());
  }
  return TSmartPtr<CSGObject>(root.Get());
}

/// A grip and a short slide.
TSmartPtr<CSGObject> Pistol() {
  const SBox boxes[] = {{{0, -0.06f, 0}, {0.02f, 0.06f, 0.03f}, kGrip},
                        {{0, 0.02f, 0.06f}, {0.025f, 0.03f, 0.1f}, kGunmetal}};
  return Weapon("weapon_pistol", boxes, 0.16f, 0.02f);
}

/// A stock, a body and a thick barrel.
TSmartPtr<CSGObject> Shotgun() {
  const SBox boxes[] = {{{0, -0.02f, -0.15f}, {0.03f, 0.05f, 0.12f}, kWood},
                        {{0, 0.02f, 0.08f}, {0.035f, 0.04f, 0.12f}, kGunmetal},
                        {{0, 0.03f, 0.35f}, {0.03f, 0.03f, 0.16f}, kBarrel}};
  return Weapon("weapon_shotgun", boxes, 0.51f, 0.03f);
}

/// A stock, a body with a magazine and a long barrel.
TSmartPtr<CSGObject> Rifle() {
  const SBox boxes[] = {{{0, -0.02f, -0.15f}, {0.03f, 0.05f, 0.12f}, kGrip},
                        {{0, 0.02f, 0.08f}, {0.035f, 0.045f, 0.14f}, kGunmetal},
                        {{0, -0.07f, 0.1f}, {0.02f, 0.06f, 0.03f}, kGrip},
                        {{0, 0.03f, 0.4f}, {0.015f, 0.015f, 0.18f}, kBarrel}};
  return Weapon("weapon_rifle", boxes, 0.58f, 0.03f);
}

/// A tank under a wide nozzle.
TSmartPtr<CSGObject> Flamethrower() {
  const SBox boxes[] = {{{0, -0.05f, 0.0f}, {0.08f, 0.08f, 0.15f}, kFuelRed},
                        {{0, 0.05f, 0.25f}, {0.04f, 0.04f, 0.15f}, kBarrel}};
  return Weapon("weapon_flamethrower", boxes, 0.4f, 0.05f);
}

/// A handle and a long flat blade.
TSmartPtr<CSGObject> Blade() {
  const SBox boxes[] = {{{0, 0, 0}, {0.02f, 0.02f, 0.06f}, kGrip}, {{0, 0, 0.35f}, {0.005f, 0.04f, 0.3f}, kBladeSteel}};
  return Weapon("weapon_blade", boxes, 0.0f, 0.0f);
}

/// Three short hooks side by side: a creature's claws.
TSmartPtr<CSGObject> Claws() {
  const SBox boxes[] = {{{-0.04f, 0, 0.08f}, {0.01f, 0.015f, 0.08f}, kBone},
                        {{0, 0, 0.1f}, {0.01f, 0.015f, 0.1f}, kBone},
                        {{0.04f, 0, 0.08f}, {0.01f, 0.015f, 0.08f}, kBone}};
  return Weapon("weapon_claws", boxes, 0.0f, 0.0f);
}

/// A body with a pin on top.
TSmartPtr<CSGObject> Grenade() {
  const SBox boxes[] = {{{0, 0, 0}, {0.05f, 0.06f, 0.05f}, kGrenadeGreen},
                        {{0, 0.08f, 0}, {0.015f, 0.02f, 0.015f}, kBarrel}};
  return Weapon("weapon_grenade", boxes, 0.0f, 0.0f);
}

/// One unit long along +z, thin and unlit; the projectile stretches it.
TSmartPtr<CSGObject> Tracer() {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString("weapon_tracer");
  root->AddChild(GlowBoxNode("weapon_tracer_0", Vec3{0, 0, 0.5f}, Vec3{0.01f, 0.01f, 0.5f}, kTracer).Get());
  return TSmartPtr<CSGObject>(root.Get());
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
