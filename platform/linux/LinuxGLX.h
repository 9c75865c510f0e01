#pragma once

// The window's OpenGL ES contexts when SDL makes them through GLX (on X11,
// with GLX_EXT_create_context_es2_profile): Mesa's software GLX hands the
// X server each swapped frame in shared memory, where its software EGL
// writes the frame through the X socket. CLinuxGLContext and
// CWindowPresenter switch such contexts with these calls.
//
// The functions are taken from the GLX library already in the process: one
// that never made a GLX context has not loaded it, sees none current and
// can make none. Handles are GLX's as untyped values (a Display*, a
// GLXDrawable, a GLXContext), so that callers need not include the X
// headers beside OpenGL ES's.

namespace vost::LinuxGLX {

/// The calling thread's current GLX context, its display and its drawable;
/// null (0) when there is none.
void* GetCurrentContext();
void* GetCurrentDisplay();
unsigned long GetCurrentDrawable();

/// Makes `context` current on the calling thread, drawing to `drawable`
/// (0: no drawable, for a thread that draws only to framebuffer objects);
/// a null `context` lets go of the current one. False when GLX refuses.
bool MakeCurrent(void* display, unsigned long drawable, void* context);

/// A context on `display` in `share`'s share group, of `share`'s
/// configuration, at OpenGL ES level `major`; null when it cannot be made.
void* CreateSharedContext(void* display, void* share, int major);
void DestroyContext(void* display, void* context);

}  // namespace vost::LinuxGLX
