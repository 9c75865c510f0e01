#pragma once

// The context records a UI root builds on its stack for one call into its
// pages, its popup manager and its transition: all share a head of six
// pointers (the root's world, its set-up block, its camera, the
// application's notification queue, the root's operations and the
// services the root was handed); the draw
// record adds the 2D drawer, the opacity and the drawables deferred to the
// end of the frame, the update record the tick's length, the touch
// controller and the stage-complete flag, the input record the touch being
// handled and the UI sound bank, and the world-pass record the drawers of
// the world's pass.
//
// Plain values, never kept beyond the call; nothing is owned (the root
// frees the deferred array's storage, never the drawables).

#include "foundation/Array.h"
#include "foundation/Types.h"

namespace vost {

class CDraw2D;
class CDraw3D;
class CGameWorld;
class CSGCamera;
class CTouchController;
class CTrackedTouch;
class CUISoundBank;
class IScreenServices;
class IUIOperations;
class UINotifications;
struct SUIDrawContext;
struct UISetup;

/// Something a page draws after every page has drawn.
class IUIDeferredDrawable {
 public:
  virtual void Draw(SUIDrawContext& context) = 0;

 protected:
  ~IUIDeferredDrawable() = default;
};

struct SUIContext {
  CGameWorld* m_pWorld = nullptr;
  UISetup* m_pSetup = nullptr;
  CSGCamera* m_pCamera = nullptr;
  UINotifications* m_pNotifications = nullptr;
  /// The root's operations; null where no root stands behind the call.
  IUIOperations* m_pOperations = nullptr;
  /// The application's services as the root was handed them; null where
  /// no root stands behind the call.
  IScreenServices* m_pServices = nullptr;
};

/// Given to Draw.
struct SUIDrawContext : SUIContext {
  u8 m_uFlags = 0;
  CDraw2D* m_pDraw = nullptr;
  /// 1.0 from the root; a page stores its own fade here before drawing.
  float m_fAlpha = 1.0f;
  u32 m_uWord = 0;
  /// Drawn by the root after the pages, in the order appended.
  TArray<IUIDeferredDrawable*> m_aDeferred;
};

/// Given to Update.
struct SUIUpdateContext : SUIContext {
  u8 m_uFlags = 0;
  /// The tick's length, seconds.
  float m_fDt = 0.0f;
  /// The root's touch controller; may be null.
  CTouchController* m_pTouch = nullptr;
  /// The in-game root's floor is complete.
  u8 m_uStageComplete = 0;
};

/// Given to the touch, key and back operations.
struct SUIInputContext : SUIContext {
  /// A page may set it to ask its root for a follow-up.
  u8 m_uResult = 0;
  /// The touch being handled; for keys and back a record that stands for
  /// no touch (id and partner CTrackedTouch::kNoTouch).
  CTrackedTouch* m_pTouch = nullptr;
  /// The application's (CApp::GetUISoundEvents); may be null.
  CUISoundBank* m_pSounds = nullptr;
};

/// Given to DrawWorld, during the world's pass.
struct SUIWorldDrawContext : SUIContext {
  static constexpr u32 kDraw3DCount = 4;

  u8 m_uFlags = 0;
  CDraw2D* m_pDraw = nullptr;
  /// The application's 3D drawers: its first, third, second and fourth.
  CDraw3D* m_apDraw3D[kDraw3DCount] = {};
  float m_fAlpha = 1.0f;
};

}  // namespace vost
