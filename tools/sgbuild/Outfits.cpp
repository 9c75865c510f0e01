// The player's figures and the hats: the boxman scene in olive fatigues
// (the creatures wear red), with the outfit's armour on it as its picture
// shows it (tools/plates/ui_plate.py): no armour; steel helmet, chest plate
// and shoulder pads; gunmetal helmet with a blue visor, a cuirass, wide
// pauldrons and shin guards. A hat is a mesh over the origin of the head
// it is worn on, of the figure's own parts (PartNode), so that the
// silhouette the world draws of what is hidden does not show the head
// through it.

#include "Outfits.h"

#include "Boxman.h"
#include "scenegraph/SGNode.h"

namespace sgbuild {

using namespace vost;

namespace {

/// Colours, red in bits 0-7 ... alpha 24-31, those of the outfits' pictures.
constexpr u32 kFatigues = 0xFF567C70u;
constexpr u32 kSeam = 0xFF3A584Eu;
constexpr u32 kSkin = 0xFF92B6E0u;
constexpr u32 kBoot = 0xFF262A2Eu;
constexpr u32 kSteel = 0xFFAAA096u;
constexpr u32 kGunmetal = 0xFF6E645Cu;
constexpr u32 kVisor = 0xFFD29646u;
constexpr u32 kCap = 0xFF3E604Eu;
constexpr u32 kCapRim = 0xFF284234u;

constexpr SFigureLook kPlayerLook{kFatigues, kSeam, kSkin, kBoot};

TSmartPtr<CSGObject> NoArmour() { return BuildFigure("player", kPlayerLook, {}); }

TSmartPtr<CSGObject> LightArmour() {
  const SFigurePiece pieces[] = {
      {"helmet", "head", {0, 0.09f, 0}, {0.17f, 0.08f, 0.17f}, kSteel},
      {"chest_plate", "body", {0, 0.05f, 0.16f}, {0.18f, 0.22f, 0.02f}, kSteel},
      {"pad_left", "body", {0.27f, 0.3f, 0}, {0.09f, 0.06f, 0.14f}, kSteel},
      {"pad_right", "body", {-0.27f, 0.3f, 0}, {0.09f, 0.06f, 0.14f}, kSteel},
  };
  return BuildFigure("player_light_armor", kPlayerLook, pieces);
}

TSmartPtr<CSGObject> HeavyArmour() {
  const SFigurePiece pieces[] = {
      {"helmet", "head", {0, 0.08f, 0}, {0.17f, 0.09f, 0.17f}, kGunmetal},
      {"visor", "head", {0, 0, 0.18f}, {0.12f, 0.035f, 0.012f}, kVisor},
      {"cuirass", "body", {0, 0.04f, 0}, {0.27f, 0.33f, 0.17f}, kGunmetal},
      {"pad_left", "body", {0.29f, 0.33f, 0}, {0.11f, 0.07f, 0.16f}, kGunmetal},
      {"pad_right", "body", {-0.29f, 0.33f, 0}, {0.11f, 0.07f, 0.16f}, kGunmetal},
      {"shin_left", "L_foot", {0, 0.12f, 0}, {0.09f, 0.08f, 0.12f}, kGunmetal},
      {"shin_right", "R_foot", {0, 0.12f, 0}, {0.09f, 0.08f, 0.12f}, kGunmetal},
  };
  return BuildFigure("player_heavy_armor", kPlayerLook, pieces);
}

/// A field cap: a crown over the head's top, a peak over the face.
TSmartPtr<CSGObject> Cap() {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString("hat_cap");
  root->AddChild(PartNode("hat_cap_crown", {0, 0.2f, 0}, {0.18f, 0.06f, 0.18f}, kCap).Get());
  root->AddChild(PartNode("hat_cap_peak", {0, 0.15f, 0.22f}, {0.17f, 0.015f, 0.07f}, kCapRim).Get());
  return TSmartPtr<CSGObject>(root.Get());
}

const SItemMesh kOutfitMeshes[] = {
    {"player.sg", NoArmour},
    {"player_light_armor.sg", LightArmour},
    {"player_heavy_armor.sg", HeavyArmour},
    {"hat_cap.sg", Cap},
};

}  // namespace

const SItemMesh* GetOutfitMeshes(unsigned& count) {
  count = sizeof kOutfitMeshes / sizeof kOutfitMeshes[0];
  return kOutfitMeshes;
}

}  // namespace sgbuild
