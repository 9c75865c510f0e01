#pragma once

// CDBKindRegistry: where the libraries above the database hand in the
// registration of their node kinds, so that every database registers the
// engine's kinds in one fixed order without depending on those libraries.
//
// The order interleaves the subsystems, so a subsystem may own several slots
// (the file layer has three). Each slot holds one function that registers the
// slot's kinds, in their order, with CDBManager::RegisterClass. The database's
// constructor runs the filled slots, between its own kinds, with registry id
// 1; an empty slot registers nothing.
//
// Start-up fills the slots explicitly (each library offers a function for it)
// before the first database is made; there is no static-initialisation magic.
// The slots are process-wide plain words: main thread only.

#include "foundation/Types.h"

namespace vost {

class CDBManager;

/// The slots, in registration order. The database's own kinds stand before
/// the first ("node", "node_greater", "node_lesser"), between BlendTree and
/// Blob ("dbfactory") and between Blob and MenuTransitions ("template").
enum class EDBKindSlot : u32 {
  Resources,        // "res", "tex", "sample"
  DrawPlates,       // "plate", "atlas"
  Particles,        // "emitter"
  Box,              // "box"
  BlendTree,        // "bt_node", "bt_play", "bt_select", "bt_blend", "bt_impulse"
  Blob,             // "blob"
  MenuTransitions,  // "db_transition_base", the four "trans_" kinds, "NODE_transition", "ITEM_transition"
  UIAnimations,     // "keyframe", "anim_channel", "ui_anim", "ui_animref": the game's, stamped as such
  Count,
};

using DBKindRegistrar = void (*)(CDBManager& database);

class CDBKindRegistry {
 public:
  /// Fills `slot` (null empties it), replacing what it held.
  static void Set(EDBKindSlot slot, DBKindRegistrar registrar);
  static DBKindRegistrar Get(EDBKindSlot slot);
  /// Empties every slot.
  static void Clear();
  /// Calls the slot's function with `database`, when the slot is filled.
  static void Run(EDBKindSlot slot, CDBManager& database);

 private:
  static DBKindRegistrar ms_aSlots[static_cast<u32>(EDBKindSlot::Count)];
};

}  // namespace vost
