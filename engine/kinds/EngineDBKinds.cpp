/*
 * Connects the engine's libraries to its registries: one function stores a registration callback
 * per slot, the other calls the scene graph's and the world's holder registration. The kinds
 * themselves reach a database only when a stored callback is run with it.
 */
#include "kinds/EngineDBKinds.h"

#include "database/DBKindRegistry.h"
#include "draw2d/DBAnimation.h"
#include "draw2d/DBBox.h"
#include "draw2d/DBDrawPlate.h"
#include "files/DBBlob.h"
#include "files/DBResource.h"
#include "files/DBSample.h"
#include "particles/DBParticleEmitter.h"
#include "render/DBTexture.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGHolders.h"
#include "ui/DBMenuTransition.h"
#include "world/WorldHolders.h"

namespace vost {

// A slot takes one function, so this bundles the three resource registrations behind a single
// address.
void RegisterResourceKinds(CDBManager& database) {
  RegisterDBResource(database);
  RegisterDBTexture(database);
  RegisterDBSample(database);
}

void RegisterDrawPlateKinds(CDBManager& database) {
  CDBDrawPlate::RegisterKind(database);
  CDBTextureAtlas::RegisterKind(database);
}

void RegisterEngineDBKinds() {
  CDBKindRegistry::Set(EDBKindSlot::Resources, &RegisterResourceKinds);
  CDBKindRegistry::Set(EDBKindSlot::DrawPlates, &RegisterDrawPlateKinds);
  CDBKindRegistry::Set(EDBKindSlot::Particles, &RegisterDBParticleEmitter);
  CDBKindRegistry::Set(EDBKindSlot::Box, &RegisterDBBox);
  CDBKindRegistry::Set(EDBKindSlot::BlendTree, &RegisterBlendTreeKinds);
  CDBKindRegistry::Set(EDBKindSlot::Blob, &RegisterDBBlob);
  CDBKindRegistry::Set(EDBKindSlot::MenuTransitions, &RegisterMenuTransitionKinds);
  CDBKindRegistry::Set(EDBKindSlot::UIAnimations, &RegisterAnimNodes);
}

void RegisterEngineFactoryHolders() {
  // Scene graph holders go first, since the list has to be in the order in which the factory
  // context inserts them.
  RegisterSceneGraphFactoryHolders();
  RegisterWorldFactoryHolders();
}

}  // namespace vost
