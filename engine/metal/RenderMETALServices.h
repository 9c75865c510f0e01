#pragma once

// How the engine application makes its Metal render device (graphics type
// 3): the device is made and initialised, which makes it the current render
// device; on a system without a Metal device none is made. The renderer's
// shared destroyer unmakes it.

namespace vost {

/// Fills the application's Metal device creator.
void RegisterMETALRenderDeviceCreator();

}  // namespace vost
