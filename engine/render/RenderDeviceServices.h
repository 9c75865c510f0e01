#pragma once

// How the engine application makes and unmakes render devices: the renderer
// hands it the base device (graphics type 5, draws nothing) and the one
// destroyer every device shares; each back end adds its own creator.

namespace vost {

/// Fills the application's base-device creator and its device destroyer.
void RegisterRenderDeviceServices();

}  // namespace vost
