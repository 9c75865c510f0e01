#pragma once

// CProjectInfo: the start-up configuration. The application fills it, from
// these defaults, in its configuration step; the platform copies it and reads
// its screen, timing, orientation, touch, version and service settings. A
// plain value; copies share the texts' storage.

#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Version.h"
#include "platform/PlatformEvents.h"

namespace vost {

/// Graphics back ends.
enum EGraphicsType : u32 {
  kGraphicsGLES1 = 0,
  kGraphicsGLES2 = 1,
  kGraphicsGLES3 = 2,
  kGraphicsMetal = 3,
  /// The base render device, which draws nothing: what start-up falls back
  /// to when Metal was asked for and is not there.
  kGraphicsBaseDevice = 5,
};

struct CProjectInfo {
  CProjectInfo() { m_Version.Set(1, 0, 0, CVersion::kAbsent); }

  /// Framebuffer size in pixels; set when the surface is made.
  i32 m_iScreenWidth = 480;
  i32 m_iScreenHeight = 320;
  /// A frame that gathered less than one whole step does nothing.
  u8 m_uiWholeStepsOnly = 1;
  u32 m_uiRandomSeed = 0;
  /// Fixed steps per second.
  u32 m_uiTickRate = 30;
  /// The game's drawing resolution; game coordinates are in these units.
  i32 m_iRenderWidth = 960;
  i32 m_iRenderHeight = 640;
  /// 0: none; else caps the render height.
  i32 m_iMaxRenderHeight = 0;
  /// The orientation bits the platform accepts.
  u32 m_uiAllowedOrientations = kOrientationLandscapeLeft | kOrientationLandscapeRight;
  /// Touch movement beyond which a touch is a drag.
  i32 m_iDragThresholdX = 30;
  i32 m_iDragThresholdY = 30;
  /// An ended touch reports no movement.
  u8 m_uiClearDeltaOnEnd = 1;
  /// Above 0: the OpenGL ES device is asked for multisampling with this
  /// many samples.
  i32 m_iMultisampleCount = 0;
  /// Set: the OpenGL ES device enables its discard extension.
  u8 m_uiDiscard = 0;
  /// Start-up exchanges screen width and height, and render width and height.
  u8 m_uiSwapSize = 0;
  /// Replaced at start-up by the installed application's version.
  CVersion m_Version;
  u32 m_uiBusyIndicatorStyle = 2;
  String m_sSharingText1;
  String m_sSharingText2;
  /// The low byte is UseHighResAssets.
  u16 m_uiHighResAssets = 0;
  String m_sProjectName = "VostProject";
  String m_sLeaderboardText;
  /// EGraphicsType; the application always sets it.
  u32 m_uiGraphicsType = kGraphicsGLES1;
  /// 1: the game-network and cloud adapters are made at start-up.
  u32 m_uiOnlineServices = 1;
};

}  // namespace vost
