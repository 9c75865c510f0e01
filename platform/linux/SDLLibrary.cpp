// SDL, opened the first time a program calls it.
//
// The programs do not link SDL: Debian's SDL needs some fifty shared libraries
// (X11, Wayland, PulseAudio, D-Bus...), and loading them cost every program
// that holds the platform layer about a tenth of a second of CPU at start,
// whether it opened a window or not (most tests and the headless game never
// do). Each SDL function the engine calls is defined here with the header's
// own declaration, so a changed signature fails to compile; the first call
// opens the library and looks the function up. The library is opened with
// global symbols, as a linked one would be, so that the X libraries it loads
// still find what the program exports for them (WindowPresenter.cpp).

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/linux/SDLLibrary.h"

#include <dlfcn.h>

#include "foundation/LazyLibrary.h"
#include "platform/linux/XServerHold.h"

namespace {

constexpr const char kLibrary[] = "libSDL2-2.0.so.0";

}  // namespace

// Opened with global symbols (above).
#define VOST_SDL_FORWARD(name, ...)                                                                         \
  static const auto real = reinterpret_cast<decltype(&name)>(::vost::FindInLibrary(kLibrary, #name, true)); \
  return real(__VA_ARGS__)

extern "C" {

int SDL_Init(Uint32 flags) {
  // The X server must not reset between one start of the video and the
  // next (XServerHold.h).
  if (flags & SDL_INIT_VIDEO) vost::Platform::HoldXServer();
  VOST_SDL_FORWARD(SDL_Init, flags);
}
void SDL_Quit(void) { VOST_SDL_FORWARD(SDL_Quit); }
const char* SDL_GetError(void) { VOST_SDL_FORWARD(SDL_GetError); }

int SDL_SetError(const char* fmt, ...) {
  // The library's own is variadic too: format here and pass the text.
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  VOST_SDL_FORWARD(SDL_SetError, "%s", text);
}

Uint32 SDL_WasInit(Uint32 flags) { VOST_SDL_FORWARD(SDL_WasInit, flags); }
int SDL_OpenURL(const char* url) { VOST_SDL_FORWARD(SDL_OpenURL, url); }

SDL_bool SDL_SetHint(const char* name, const char* value) { VOST_SDL_FORWARD(SDL_SetHint, name, value); }
SDL_bool SDL_SetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority) {
  VOST_SDL_FORWARD(SDL_SetHintWithPriority, name, value, priority);
}

// SDL_zero's: no reason to open the library.
void* SDL_memset(void* dst, int c, size_t len) { return std::memset(dst, c, len); }

int SDL_PollEvent(SDL_Event* event) { VOST_SDL_FORWARD(SDL_PollEvent, event); }
int SDL_PushEvent(SDL_Event* event) { VOST_SDL_FORWARD(SDL_PushEvent, event); }
int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message, SDL_Window* window) {
  VOST_SDL_FORWARD(SDL_ShowSimpleMessageBox, flags, title, message, window);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  VOST_SDL_FORWARD(SDL_CreateWindow, title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window) { VOST_SDL_FORWARD(SDL_DestroyWindow, window); }
void SDL_ShowWindow(SDL_Window* window) { VOST_SDL_FORWARD(SDL_ShowWindow, window); }
Uint32 SDL_GetWindowID(SDL_Window* window) { VOST_SDL_FORWARD(SDL_GetWindowID, window); }
SDL_Window* SDL_GetWindowFromID(Uint32 id) { VOST_SDL_FORWARD(SDL_GetWindowFromID, id); }
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) { VOST_SDL_FORWARD(SDL_GetWindowSize, window, w, h); }
void SDL_SetWindowSize(SDL_Window* window, int w, int h) { VOST_SDL_FORWARD(SDL_SetWindowSize, window, w, h); }
void SDL_SetWindowPosition(SDL_Window* window, int x, int y) { VOST_SDL_FORWARD(SDL_SetWindowPosition, window, x, y); }
void SDL_GetWindowPosition(SDL_Window* window, int* x, int* y) {
  VOST_SDL_FORWARD(SDL_GetWindowPosition, window, x, y);
}
int SDL_GetWindowBordersSize(SDL_Window* window, int* top, int* left, int* bottom, int* right) {
  VOST_SDL_FORWARD(SDL_GetWindowBordersSize, window, top, left, bottom, right);
}
int SDL_GetWindowDisplayIndex(SDL_Window* window) { VOST_SDL_FORWARD(SDL_GetWindowDisplayIndex, window); }
int SDL_GetDisplayBounds(int displayIndex, SDL_Rect* rect) {
  VOST_SDL_FORWARD(SDL_GetDisplayBounds, displayIndex, rect);
}
int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
  VOST_SDL_FORWARD(SDL_GetDisplayUsableBounds, displayIndex, rect);
}
void SDL_SetWindowTitle(SDL_Window* window, const char* title) { VOST_SDL_FORWARD(SDL_SetWindowTitle, window, title); }
SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info) {
  VOST_SDL_FORWARD(SDL_GetWindowWMInfo, window, info);
}

int SDL_GL_SetAttribute(SDL_GLattr attr, int value) { VOST_SDL_FORWARD(SDL_GL_SetAttribute, attr, value); }
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) { VOST_SDL_FORWARD(SDL_GL_CreateContext, window); }
void SDL_GL_DeleteContext(SDL_GLContext context) { VOST_SDL_FORWARD(SDL_GL_DeleteContext, context); }
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
  VOST_SDL_FORWARD(SDL_GL_MakeCurrent, window, context);
}
SDL_Window* SDL_GL_GetCurrentWindow(void) { VOST_SDL_FORWARD(SDL_GL_GetCurrentWindow); }
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
  VOST_SDL_FORWARD(SDL_GL_GetDrawableSize, window, w, h);
}
int SDL_GL_SetSwapInterval(int interval) { VOST_SDL_FORWARD(SDL_GL_SetSwapInterval, interval); }
void SDL_GL_SwapWindow(SDL_Window* window) { VOST_SDL_FORWARD(SDL_GL_SwapWindow, window); }

SDL_Keycode SDL_GetKeyFromName(const char* name) { VOST_SDL_FORWARD(SDL_GetKeyFromName, name); }
const char* SDL_GetKeyName(SDL_Keycode key) { VOST_SDL_FORWARD(SDL_GetKeyName, key); }

SDL_GameController* SDL_GameControllerOpen(int joystick_index) {
  VOST_SDL_FORWARD(SDL_GameControllerOpen, joystick_index);
}
void SDL_GameControllerClose(SDL_GameController* controller) { VOST_SDL_FORWARD(SDL_GameControllerClose, controller); }
void SDL_GameControllerUpdate(void) { VOST_SDL_FORWARD(SDL_GameControllerUpdate); }
void SDL_GameControllerSetPlayerIndex(SDL_GameController* controller, int player_index) {
  VOST_SDL_FORWARD(SDL_GameControllerSetPlayerIndex, controller, player_index);
}
SDL_Joystick* SDL_GameControllerGetJoystick(SDL_GameController* controller) {
  VOST_SDL_FORWARD(SDL_GameControllerGetJoystick, controller);
}
SDL_bool SDL_GameControllerHasAxis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  VOST_SDL_FORWARD(SDL_GameControllerHasAxis, controller, axis);
}
Sint16 SDL_GameControllerGetAxis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  VOST_SDL_FORWARD(SDL_GameControllerGetAxis, controller, axis);
}
Uint8 SDL_GameControllerGetButton(SDL_GameController* controller, SDL_GameControllerButton button) {
  VOST_SDL_FORWARD(SDL_GameControllerGetButton, controller, button);
}
SDL_GameControllerButton SDL_GameControllerGetButtonFromString(const char* str) {
  VOST_SDL_FORWARD(SDL_GameControllerGetButtonFromString, str);
}

SDL_bool SDL_GameControllerHasSensor(SDL_GameController* controller, SDL_SensorType type) {
  VOST_SDL_FORWARD(SDL_GameControllerHasSensor, controller, type);
}
int SDL_GameControllerSetSensorEnabled(SDL_GameController* controller, SDL_SensorType type, SDL_bool enabled) {
  VOST_SDL_FORWARD(SDL_GameControllerSetSensorEnabled, controller, type, enabled);
}
float SDL_GameControllerGetSensorDataRate(SDL_GameController* controller, SDL_SensorType type) {
  VOST_SDL_FORWARD(SDL_GameControllerGetSensorDataRate, controller, type);
}
int SDL_GameControllerGetSensorData(SDL_GameController* controller, SDL_SensorType type, float* data, int num_values) {
  VOST_SDL_FORWARD(SDL_GameControllerGetSensorData, controller, type, data, num_values);
}
SDL_GameController* SDL_GameControllerFromInstanceID(SDL_JoystickID joyid) {
  VOST_SDL_FORWARD(SDL_GameControllerFromInstanceID, joyid);
}
const char* SDL_GameControllerName(SDL_GameController* controller) {
  VOST_SDL_FORWARD(SDL_GameControllerName, controller);
}

int SDL_NumJoysticks(void) { VOST_SDL_FORWARD(SDL_NumJoysticks); }
SDL_JoystickID SDL_JoystickGetDeviceInstanceID(int device_index) {
  VOST_SDL_FORWARD(SDL_JoystickGetDeviceInstanceID, device_index);
}
int SDL_JoystickAttachVirtualEx(const SDL_VirtualJoystickDesc* desc) {
  VOST_SDL_FORWARD(SDL_JoystickAttachVirtualEx, desc);
}
int SDL_JoystickDetachVirtual(int device_index) { VOST_SDL_FORWARD(SDL_JoystickDetachVirtual, device_index); }
SDL_Joystick* SDL_JoystickOpen(int device_index) { VOST_SDL_FORWARD(SDL_JoystickOpen, device_index); }
void SDL_JoystickClose(SDL_Joystick* joystick) { VOST_SDL_FORWARD(SDL_JoystickClose, joystick); }
SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick* joystick) { VOST_SDL_FORWARD(SDL_JoystickInstanceID, joystick); }
int SDL_JoystickSetVirtualAxis(SDL_Joystick* joystick, int axis, Sint16 value) {
  VOST_SDL_FORWARD(SDL_JoystickSetVirtualAxis, joystick, axis, value);
}
int SDL_JoystickSetVirtualButton(SDL_Joystick* joystick, int button, Uint8 value) {
  VOST_SDL_FORWARD(SDL_JoystickSetVirtualButton, joystick, button, value);
}

}  // extern "C"

namespace vost::Platform {

bool IsSDLStarted(Uint32 subsystems) {
  // RTLD_NOLOAD finds the library only when it is open already.
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return SDL_WasInit(subsystems) == subsystems;
}

}  // namespace vost::Platform
