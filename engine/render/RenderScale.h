#pragma once

// Reduced-resolution rendering of the game world. Between BeginScaledRender
// and EndScaledRender the world is drawn into an offscreen target of the
// screen size times g_fRenderScale, then stretched over the back buffer; at
// scale 1 (the value this system keeps) it is drawn straight into the back
// buffer. The same place holds the device-detail test the world picks its
// detail settings by. Main thread only.

#include "foundation/RefObject.h"
#include "render/RenderTarget.h"

namespace vost {

/// Read clamped to 0..1; 1 at start and never changed by the system.
extern float g_fRenderScale;
/// The scaled target while one is in use.
extern TSmartPtr<IRenderTarget> g_spScaledTarget;

/// Colour without alpha in 8-bit channels, linear, clamped, depth and
/// stencil; the second attempt drops the 8-bit channels.
inline constexpr u32 kScaledTargetFlags = 0xDE;
inline constexpr u32 kScaledTargetFallbackFlags = 0x9E;

/// Binds the scaled target (or the platform's main target), clearing.
void BeginScaledRender();
/// Stretches the scaled target, when there is one, over the back buffer.
void EndScaledRender();
/// Keeps g_spScaledTarget in step with the scale and the screen size.
void UpdateScaledTarget();
/// A target of the scaled size; empty when both attempts fail.
TSmartPtr<IRenderTarget> CreateScaledTarget();
/// The scaled size: trunc(s * screen + 0.5) each way.
void GetScaledSize(u32& width, u32& height);
/// False for the platform's device types 3, 4, 5, 12 and 13.
bool IsHighDetailDevice();
/// The render scale is not offered as a setting.
bool IsRenderScaleOptionAvailable();
void ApplyRenderScaleSetting();

}  // namespace vost
