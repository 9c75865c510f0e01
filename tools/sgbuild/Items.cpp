// The item meshes, built of boxes (Boxman.h's BoxNode): small enough to lie
// inside the pickup sphere (radius 0.75) and standing on the floor.

#include "Items.h"

#include "Boxman.h"

#include "scenegraph/SGNode.h"

#include <string>

namespace sgbuild {

using namespace vost;

namespace {

/// A root node named `name` with the boxes given as (position, half extents).
struct SBox {
  Vec3 m_vAt;
  Vec3 m_vHalf;
};
template <unsigned N>
TSmartPtr<CSGObject> Boxes(const char* name, const SBox (&boxes)[N]) {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString(name);
  for (unsigned i = 0; i < N; ++i) {
    const std::string part = std::string(name) + "_" + std::to_string(i);
    root->AddChild(BoxNode(part.c_str(), boxes[i].m_vAt, boxes[i].m_vHalf).Get());
  }
  return TSmartPtr<CSGObject>(root.Get());
}

/// A cross standing upright: the health pack.
TSmartPtr<CSGObject> Heal() {
  const SBox boxes[] = {{{0, 0.35f, 0}, {0.08f, 0.25f, 0.05f}}, {{0, 0.35f, 0}, {0.25f, 0.08f, 0.05f}}};
  return Boxes("pu_heal", boxes);
}

/// A stack of three flat chips: credits.
TSmartPtr<CSGObject> Credits() {
  const SBox boxes[] = {{{0, 0.04f, 0}, {0.15f, 0.03f, 0.15f}},
                        {{0, 0.1f, 0}, {0.15f, 0.03f, 0.15f}},
                        {{0, 0.16f, 0}, {0.15f, 0.03f, 0.15f}}};
  return Boxes("pu_credits", boxes);
}

/// A crate with a lid: ammunition.
TSmartPtr<CSGObject> Ammo() {
  const SBox boxes[] = {{{0, 0.15f, 0}, {0.25f, 0.15f, 0.15f}}, {{0, 0.32f, 0}, {0.27f, 0.02f, 0.17f}}};
  return Boxes("pu_ammo", boxes);
}

/// A block on a post: the weapon upgrade.
TSmartPtr<CSGObject> WeaponUpgrade() {
  const SBox boxes[] = {{{0, 0.2f, 0}, {0.04f, 0.2f, 0.04f}}, {{0, 0.5f, 0}, {0.15f, 0.1f, 0.15f}}};
  return Boxes("pu_weapon_upgrade", boxes);
}

/// A flat card with a stripe: the key.
TSmartPtr<CSGObject> KeyCard() {
  const SBox boxes[] = {{{0, 0.3f, 0}, {0.15f, 0.1f, 0.01f}}, {{0, 0.35f, 0.015f}, {0.15f, 0.02f, 0.005f}}};
  return Boxes("key_card", boxes);
}

/// A low plate with a trigger on top: the trap.
TSmartPtr<CSGObject> Trap() {
  const SBox boxes[] = {{{0, 0.03f, 0}, {0.3f, 0.03f, 0.3f}}, {{0, 0.08f, 0}, {0.05f, 0.02f, 0.05f}}};
  return Boxes("trap_mine", boxes);
}

const SItemMesh kItemMeshes[] = {
    {"pu_heal.sg", Heal},     {"pu_credits.sg", Credits}, {"pu_ammo.sg", Ammo}, {"pu_weapon_upgrade.sg", WeaponUpgrade},
    {"key_card.sg", KeyCard}, {"trap_mine.sg", Trap},
};

}  // namespace

const SItemMesh* GetItemMeshes(unsigned& count) {
  count = sizeof kItemMeshes / sizeof kItemMeshes[0];
  return kItemMeshes;
}

}  // namespace sgbuild
