#pragma once

// Every node kind and factory holder the engine has, in one place at the top
// of the engine's libraries. RegisterEngineDBKinds fills the slots of
// CDBKindRegistry, so that each database made afterwards knows the kinds by
// tag and by kind name; RegisterEngineFactoryHolders fills the resource
// factory's holder list. dbtool, the game and the tests call them once, before
// they make a database or a factory context; content that uses a kind compiles
// as soon as the kind joins it here. A library of the engine that brings new
// kinds or holders registers them here, never below.
//
// Nothing here allocates; main thread only, like the registries.

namespace vost {

class CDBManager;

/// The "Resources" slot: "res", "tex", "sample".
void RegisterResourceKinds(CDBManager& database);
/// The "DrawPlates" slot: "plate", "atlas".
void RegisterDrawPlateKinds(CDBManager& database);

/// Fills every slot: "res", "tex", "sample", "plate", "atlas", "emitter",
/// "box", the five "bt_" kinds, "blob", the seven menu transition kinds,
/// and the UI animations' "keyframe", "anim_channel", "ui_anim",
/// "ui_animref".
void RegisterEngineDBKinds();

/// Hands the scene graph's and the world's class records to the factory's
/// holder list (CFactoryHolders), in the order the factory context inserts
/// them.
void RegisterEngineFactoryHolders();

}  // namespace vost
