#pragma once

// CMinimapSettings: what the minimap reads of "/game.ui.minimap": its
// colours, marker images, zoom, edge fade and the height from which a cell
// is a wall, and the cell size, gap and stride that follow from the zoom. A
// missing node or key leaves that value's default. The map reads it once and keeps it until its window
// grows (then the zoom returns to "default_zoom").
//
// Counted; holds the images weakly (the UI atlas owns them). Main thread
// only; the minimap's face.

#include "database/DBNodePtr.h"
#include "foundation/Color.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CPlateTile;

class CMinimapSettings : public CRefObject {
 public:
  static constexpr float kDefaultZoom = 1.0f;
  static constexpr float kDefaultEdgeFade = 16.0f;
  static constexpr float kMinZoom = 0.1666667f;
  static constexpr float kMaxZoom = 10.0f;
  /// Target pixels of one cell at zoom 1.
  static constexpr float kCellPixels = 6.0f;
  /// A cell whose top reaches this height is a wall ("wall_height").
  static constexpr float kWallHeight = 8.0f;

  /// Every value from `node` (null: every default).
  void Read(const CDBNodePtr& node);
  /// Cell size, gap and stride from the zoom: size trunc(6 zoom + 0.5), gap
  /// 0, stride size + gap, the same along both axes.
  void UpdateCellSize();

  Color4 m_Abyss{1, 1, 1, 1};
  Color4 m_Ground{1, 1, 1, 1};
  Color4 m_Bottom{1, 0.25f, 0.25f, 0.25f};
  Color4 m_Wall{1, 1, 1, 1};
  Color4 m_Base{1, 1, 1, 1};
  Color4 m_UnlockedObject{1, 1, 1, 1};
  Color4 m_LockedObject{1, 1, 1, 1};
  Color4 m_Pickup{1, 1, 1, 1};
  Color4 m_Enemy{1, 1, 1, 1};
  Color4 m_Alerted{1, 1, 1, 1};
  Color4 m_Combat{1, 1, 1, 1};
  Color4 m_Allied{1, 1, 1, 1};
  Color4 m_Player{1, 1, 1, 1};
  Color4 m_Water{1, 1, 1, 1};
  Color4 m_Grid{1, 1, 1, 1};
  Color4 m_Objectives{1, 1, 1, 1};
  i32 m_aiCellSize[2] = {6, 6};
  i32 m_aiCellGap[2] = {0, 0};
  i32 m_aiCellStride[2] = {6, 6};
  float m_fZoom = kDefaultZoom;
  float m_fEdgeFade = kDefaultEdgeFade;
  float m_fWallHeight = kWallHeight;
  CPlateTile* m_pPlayerImage = nullptr;
  CPlateTile* m_pCharacterImage = nullptr;
  CPlateTile* m_pBountyImage = nullptr;
  CPlateTile* m_pEdgeImage = nullptr;
  CPlateTile* m_pObjectiveImage = nullptr;
  CPlateTile* m_pObjectiveEdgeImage = nullptr;
};

}  // namespace vost
