#pragma once

// The context records a UI root builds on its stack for one call into its
// pages, its popup manager and its transition: all share a head of four
// pointers (the root's world, its set-up block, its camera and the
// application's notification queue); the draw record adds the 2D drawer
// and the opacity, the update record the tick's length, the input record
// the UI sound bank.
//
// Plain values, never kept beyond the call; nothing is owned.

#include "foundation/Types.h"

namespace vost {

class CDraw2D;
class CGameWorld;
class CSGCamera;
class CUISoundBank;
class UINotifications;
struct UISetup;

struct SUIContext {
  CGameWorld* m_pWorld = nullptr;
  UISetup* m_pSetup = nullptr;
  CSGCamera* m_pCamera = nullptr;
  UINotifications* m_pNotifications = nullptr;
};

/// Given to Draw.
struct SUIDrawContext : SUIContext {
  u8 m_uFlags = 0;
  CDraw2D* m_pDraw = nullptr;
  /// 1.0 from the root; a page stores its own fade here before drawing.
  float m_fAlpha = 1.0f;
};

/// Given to Update.
struct SUIUpdateContext : SUIContext {
  u8 m_uFlags = 0;
  /// The tick's length, seconds.
  float m_fDt = 0.0f;
};

/// Given to the touch, key and back operations.
struct SUIInputContext : SUIContext {
  /// A page may set it to ask its root for a follow-up.
  u8 m_uResult = 0;
  /// The application's (CApp::GetUISoundEvents); may be null.
  CUISoundBank* m_pSounds = nullptr;
};

}  // namespace vost
