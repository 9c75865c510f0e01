// EGL, opened the first time a program calls it.
//
// The programs do not link EGL, for the reason the GL ES functions are not
// linked (engine/gles/GLESLibrary.cpp): most programs that hold the platform
// layer never make a context. Each EGL function the platform layer and its
// tests call is defined here with the header's own declaration; the first
// call opens the library and looks the function up.

#include <EGL/egl.h>

#include "foundation/LazyLibrary.h"

namespace {

constexpr const char kLibrary[] = "libEGL.so.1";

}  // namespace

#define VOST_EGL_FORWARD(name, ...) VOST_LAZY_FORWARD(kLibrary, name, __VA_ARGS__)

extern "C" {

EGLBoolean EGLAPIENTRY eglBindAPI(EGLenum api) { VOST_EGL_FORWARD(eglBindAPI, api); }
EGLBoolean EGLAPIENTRY eglChooseConfig(EGLDisplay dpy, const EGLint* attrib_list, EGLConfig* configs,
                                       EGLint config_size, EGLint* num_config) {
  VOST_EGL_FORWARD(eglChooseConfig, dpy, attrib_list, configs, config_size, num_config);
}
EGLContext EGLAPIENTRY eglCreateContext(EGLDisplay dpy, EGLConfig config, EGLContext share_context,
                                        const EGLint* attrib_list) {
  VOST_EGL_FORWARD(eglCreateContext, dpy, config, share_context, attrib_list);
}
EGLBoolean EGLAPIENTRY eglDestroyContext(EGLDisplay dpy, EGLContext ctx) {
  VOST_EGL_FORWARD(eglDestroyContext, dpy, ctx);
}
EGLContext EGLAPIENTRY eglGetCurrentContext(void) { VOST_EGL_FORWARD(eglGetCurrentContext); }
EGLDisplay EGLAPIENTRY eglGetCurrentDisplay(void) { VOST_EGL_FORWARD(eglGetCurrentDisplay); }
EGLSurface EGLAPIENTRY eglGetCurrentSurface(EGLint readdraw) { VOST_EGL_FORWARD(eglGetCurrentSurface, readdraw); }
EGLint EGLAPIENTRY eglGetError(void) { VOST_EGL_FORWARD(eglGetError); }
EGLDisplay EGLAPIENTRY eglGetPlatformDisplay(EGLenum platform, void* native_display, const EGLAttrib* attrib_list) {
  VOST_EGL_FORWARD(eglGetPlatformDisplay, platform, native_display, attrib_list);
}
EGLBoolean EGLAPIENTRY eglInitialize(EGLDisplay dpy, EGLint* major, EGLint* minor) {
  VOST_EGL_FORWARD(eglInitialize, dpy, major, minor);
}
EGLBoolean EGLAPIENTRY eglMakeCurrent(EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext ctx) {
  VOST_EGL_FORWARD(eglMakeCurrent, dpy, draw, read, ctx);
}
EGLBoolean EGLAPIENTRY eglReleaseThread(void) { VOST_EGL_FORWARD(eglReleaseThread); }
EGLBoolean EGLAPIENTRY eglTerminate(EGLDisplay dpy) { VOST_EGL_FORWARD(eglTerminate, dpy); }
}  // extern "C"
