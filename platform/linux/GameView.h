#pragma once

// CGameView: the window's touch capture. It turns the desktop's pointers
// (the mouse, and the fingers of a touch screen) into the engine's touch
// codes and game coordinates and hands each one at once to the platform's
// OnTouch, as the phone's game view does with its touches.
//
// Each live pointer holds a touch id from one process-wide 16-bit counter
// (0, 1, ..., 65535, then 0 again), taken at its first report: normally its
// press, or its first move or release when the press was never seen. A
// release (or a cancel) is reported with phase 0 and the pointer is
// forgotten after it, so the end carries the id of the begin.
//
// Positions: the frame is drawn from a framebuffer of the target size,
// scaled evenly into the window with bars where the shapes differ
// (WindowFit.h), so window pixels are taken from the picture's corner and
// scaled once into target units, the same scale both ways, and the
// platform maps target units to render units. A pointer pressed in a bar
// is not the game's; one held that moves into a bar stays at the picture's
// edge. The picture's place follows the window when it is resized.
//
// The shell's views over the game (PlatformViews.h) see a pointer first:
// one pressed in a view that takes pointers is the view's until its
// release and never reaches the platform.
//
// Allocation: the pointer list grows by a few entries. Main thread only. The
// platform given is not owned; without one, CPlatform::Get is asked at each
// report (nothing is reported when there is none).

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "platform/linux/WindowFit.h"

namespace vost {

class CPlatform;

class CGameView {
 public:
  /// The pointer key of the mouse; fingers use their own keys.
  static constexpr u64 kMouseKey = ~u64{0};

  /// A view of a window of `windowWidth` x `windowHeight` pixels showing a
  /// target of `targetWidth` x `targetHeight`.
  CGameView(u32 targetWidth, u32 targetHeight, u32 windowWidth, u32 windowHeight, CPlatform* platform = nullptr);

  /// The window's new size; the picture's place and the scale follow. A
  /// zero side keeps the old ones (a minimised window).
  void Resize(u32 windowWidth, u32 windowHeight);

  /// A pointer pressed, moved or released at window pixel (x, y). `key`
  /// tells the pointers apart (kMouseKey, or a finger's own key).
  void PointerDown(u64 key, float x, float y) { Report(key, 1, x, y); }
  void PointerMoved(u64 key, float x, float y) { Report(key, 2, x, y); }
  void PointerUp(u64 key, float x, float y) { Report(key, 0, x, y); }

  /// The target the view shows, in pixels.
  u32 GetTargetWidth() const { return m_uiTargetWidth; }
  u32 GetTargetHeight() const { return m_uiTargetHeight; }
  /// Target units a window pixel (the same both ways, but for rounding).
  double GetInputScaleX() const { return m_dScaleInputX; }
  double GetInputScaleY() const { return m_dScaleInputY; }
  /// The block of the window the picture covers.
  const Platform::SPixelRect& GetPicture() const { return m_Picture; }
  /// Live pointers.
  u32 GetPointerCount() const { return m_aPointers.GetCount(); }
  /// Whether `key` is a live pointer.
  bool IsPointerLive(u64 key) const;

  /// The id the next new pointer takes (the counter is the process's).
  static u32 GetNextTouchId();

 private:
  struct SPointer {
    u64 m_uiKey;
    u32 m_uiId;
  };

  /// `mode` 1 began, 2 moved, 0 ended.
  void Report(u64 key, u32 mode, float x, float y);
  /// The pointer's id, taking the next one for a pointer not seen before;
  /// kNoId when the list cannot grow.
  u32 FindOrAddPointer(u64 key);
  void RemovePointer(u64 key);

  static constexpr u32 kNoId = 0xFFFFFFFFu;

  u32 m_uiTargetWidth;
  u32 m_uiTargetHeight;
  Platform::SPixelRect m_Picture;
  double m_dScaleInputX = 1.0;
  double m_dScaleInputY = 1.0;
  CPlatform* m_pPlatform;
  TArray<SPointer> m_aPointers;
};

}  // namespace vost
