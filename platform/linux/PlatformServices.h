#pragma once

// Start-up's one place where every library above the engine application
// hands in how its services are made (CEngineServices): the renderer's base
// device and the OpenGL ES one, the sound manager, the particle manager and
// the world's start-up hook. The game platform calls it when it is made;
// calling it again changes nothing. RemoveEngineServices, at the end of the
// run, empties those slots and puts the process-wide generators back at
// their start, so that a second run in the process starts as the first.

namespace vost::Platform {

void InstallEngineServices();
void RemoveEngineServices();

}  // namespace vost::Platform
