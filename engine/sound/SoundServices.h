#pragma once

// How the engine application makes and unmakes its sound manager: start-up
// hands it the creator (the manager made, then Init) and the destroyer
// through CEngineServices. Main thread only.

namespace vost {

void RegisterSoundManagerCreator();

}  // namespace vost
