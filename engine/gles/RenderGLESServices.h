#pragma once

// How the engine application makes its OpenGL ES render device (graphics
// types 1 and 2): the device is made and initialised with the GL context
// current, which makes it the current render device, then multisampling and
// the discard extension are switched on as the configuration asks. The
// renderer's shared destroyer unmakes it (with the context still current).

namespace vost {

/// Fills the application's OpenGL ES device creator.
void RegisterGLESRenderDeviceCreator();

}  // namespace vost
