#pragma once

// UIVertexTransform: a scale and an offset applied to every vertex a 2D
// drawer emits while it is attached, so a widget can pop a whole panel in
// about a point without measuring what it draws. The HUD's conversation box
// and the in-game loadout picker use it.
//
// A small record on the caller's stack. It holds its drawer weakly; the
// drawer's callback lasts at most until its next DrawBegin or DrawEnd, so an
// attach is paired with an Attach(nullptr) in the same bracket. Main thread
// only.

#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CDrawBase;

struct UIVertexTransform {
  UIVertexTransform() = default;
  UIVertexTransform(const UIVertexTransform&) = delete;
  UIVertexTransform& operator=(const UIVertexTransform&) = delete;
  /// Detaches from a drawer that still lives.
  ~UIVertexTransform() { Attach(nullptr); }

  /// Detaches from the drawer attached before (when it still lives), then
  /// installs Apply on `draw`; null only detaches.
  void Attach(CDrawBase* draw);
  /// The drawer's vertex callback: x' = x sx + ox, y' = y sy + oy.
  static void Apply(float* x, float* y, float* u, float* v, u32* color, void* data);

  TWeakPtr<CDrawBase> m_Draw;
  Vec2 m_vOffset;
  Vec2 m_vScale{1.0f, 1.0f};
};

}  // namespace vost
