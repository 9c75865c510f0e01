#pragma once

// The factions, their relations and the named surface materials of the game
// world: indices and codes the world's tables, the characters and the
// content share. Plain values.

#include "foundation/Types.h"

namespace vost {

/// The factions, indices of the relation table.
enum EFaction : i32 {
  kFactionArtemis,
  kFactionNeutral,
  kFactionBandit,
  kFactionGraywater,
  kFactionRanger,
  kFactionAlien,
  kFactionInsane,
  kFactionCount
};

/// Entries of the faction relation table, which holds only 0 and 2; the AI
/// answers kRelationNone about no object at all.
enum EFactionRelation : i32 { kRelationNotHostile = 0, kRelationNone = 1, kRelationHostile = 2 };

/// The named surface materials of grid cells and characters. Every other code
/// is plain and has no name; 99 marks a cell without a tile.
enum ESurfaceMaterial : i32 {
  kMaterialDirt = 0,
  kMaterialWood = 1,
  kMaterialMetal = 2,
  kMaterialStone = 3,
  kMaterialWater = 4,
  kMaterialDeath = 66,
  kMaterialFlesh = 77,
  kMaterialGorran = 88
};

}  // namespace vost
