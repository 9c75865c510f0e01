#pragma once

// The start-up registration of the engine's node kinds: one function that
// fills the slots of CDBKindRegistry with every kind the engine has, so that
// each database made afterwards knows them by tag and by kind name. dbtool,
// the game and the tests call it once, before they make a database; content
// that uses a kind compiles as soon as the kind joins it here.
//
// It lives in the lowest library that sees every library with node kinds
// (the particle library today, above the file layer, the renderer and the
// 2D library) and moves up as kinds arrive from higher ones. Nothing here allocates; main thread only,
// like the registry.

namespace vost {

class CDBManager;

/// The "Resources" slot: "res", "tex", "sample".
void RegisterResourceKinds(CDBManager& database);
/// The "DrawPlates" slot: "plate", "atlas".
void RegisterDrawPlateKinds(CDBManager& database);

/// Fills every slot whose kinds exist ("res", "tex", "sample", "plate",
/// "atlas", "emitter", "box", the five "bt_" kinds, "blob", and the UI
/// animations' "keyframe", "anim_channel", "ui_anim", "ui_animref"); the
/// others stay empty.
void RegisterEngineDBKinds();

}  // namespace vost
