// The item meshes, built of lit boxes (Boxman.h's BoxNode), each part in its
// own colour so a pickup reads at a glance from the chase camera: small
// enough to lie inside the pickup sphere (radius 0.75) and standing on the
// floor.

#include "Items.h"

#include "Boxman.h"

#include "scenegraph/SGNode.h"

#include <string>

namespace sgbuild {

using namespace vost;

namespace {

/// Colours, red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
constexpr u32 kHealGreen = 0xFF48D048u;
constexpr u32 kHealWhite = 0xFFF0F0F0u;
constexpr u32 kGold = 0xFF30B8F0u;
constexpr u32 kOlive = 0xFF3A6B5Au;
constexpr u32 kBrass = 0xFF3090C0u;
constexpr u32 kSteel = 0xFF787068u;
constexpr u32 kCyan = 0xFFE0C040u;
constexpr u32 kCardBlue = 0xFFD07830u;
constexpr u32 kStripe = 0xFF50E8F8u;
constexpr u32 kHazardOrange = 0xFF2890E0u;
constexpr u32 kWarningRed = 0xFF2020E0u;

/// A root node named `name` with the boxes given as (position, half
/// extents, colour).
struct SBox {
  Vec3 m_vAt;
  Vec3 m_vHalf;
  u32 m_uColour;
};
template <unsigned N>
TSmartPtr<CSGObject> Boxes(const char* name, const SBox (&boxes)[N]) {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString(name);
  for (unsigned i = 0; i < N; ++i) {
    const std::string part = std::string(name) + "_" + std::to_string(i);
    root->AddChild(BoxNode(part.c_str(), boxes[i].m_vAt, boxes[i].m_vHalf, boxes[i].m_uColour).Get());
  }
  return TSmartPtr<CSGObject>(root.Get());
}

/// A cross standing upright: the health pack.
TSmartPtr<CSGObject> Heal() {
  // A green cross on a white tablet.
  const SBox boxes[] = {{{0, 0.35f, 0}, {0.08f, 0.25f, 0.05f}, kHealGreen},
                        {{0, 0.35f, 0}, {0.25f, 0.08f, 0.05f}, kHealGreen},
                        {{0, 0.35f, -0.06f}, {0.3f, 0.3f, 0.02f}, kHealWhite}};
  return Boxes("pu_heal", boxes);
}

/// A stack of three flat chips: credits.
TSmartPtr<CSGObject> Credits() {
  const SBox boxes[] = {{{0, 0.04f, 0}, {0.15f, 0.03f, 0.15f}, kGold},
                        {{0, 0.1f, 0}, {0.15f, 0.03f, 0.15f}, kGold},
                        {{0, 0.16f, 0}, {0.15f, 0.03f, 0.15f}, kGold}};
  return Boxes("pu_credits", boxes);
}

/// A crate with a lid: ammunition.
TSmartPtr<CSGObject> Ammo() {
  const SBox boxes[] = {{{0, 0.15f, 0}, {0.25f, 0.15f, 0.15f}, kOlive}, {{0, 0.32f, 0}, {0.27f, 0.02f, 0.17f}, kBrass}};
  return Boxes("pu_ammo", boxes);
}

/// A block on a post: the weapon upgrade.
TSmartPtr<CSGObject> WeaponUpgrade() {
  const SBox boxes[] = {{{0, 0.2f, 0}, {0.04f, 0.2f, 0.04f}, kSteel}, {{0, 0.5f, 0}, {0.15f, 0.1f, 0.15f}, kCyan}};
  return Boxes("pu_weapon_upgrade", boxes);
}

/// A flat card with a stripe: the key.
TSmartPtr<CSGObject> KeyCard() {
  const SBox boxes[] = {{{0, 0.3f, 0}, {0.15f, 0.1f, 0.01f}, kCardBlue},
                        {{0, 0.35f, 0.015f}, {0.15f, 0.02f, 0.005f}, kStripe}};
  return Boxes("key_card", boxes);
}

/// A low plate with a trigger on top: the trap.
TSmartPtr<CSGObject> Trap() {
  const SBox boxes[] = {{{0, 0.03f, 0}, {0.3f, 0.03f, 0.3f}, kHazardOrange},
                        {{0, 0.08f, 0}, {0.05f, 0.02f, 0.05f}, kWarningRed}};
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
