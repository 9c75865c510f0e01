#pragma once

// Start-up's one place where every library above the engine application
// hands in how its services are made: the renderer's base device, the sound
// manager, the particle manager and the world's start-up hook
// (CEngineServices). The game
// platform calls it when it is made; calling it again changes nothing.

namespace vost::Platform {

void InstallEngineServices();

}  // namespace vost::Platform
