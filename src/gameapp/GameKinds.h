#pragma once

// RegisterGameKinds: every node kind, world-object kind and world-message
// kind of the game, handed to one database in a fixed order: the game's
// database kinds (level, effect, object and item definitions, flow-script
// instructions, puppet inputs), then its UI and progress nodes
// (RegisterGameUINodes), the world's factories (CWorld::RegisterFactories),
// the world-object kinds and the world-message kinds. A kind joins the list
// when its class exists.
//
// The application calls it on its database at construction; dbtool and the
// tests call it on theirs, so that the game's database sources compile with
// the game's kinds. The database must already hold the engine's kinds
// (RegisterEngineDBKinds before it was made). Main thread only.

namespace vost {

class CDBManager;

void RegisterGameKinds(CDBManager& database);

}  // namespace vost
