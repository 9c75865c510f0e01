/*
 * Reads the minimap's colours, marker images, zoom and wall height from a database node, with a
 * default for each value. Read takes the plain values through the node's metadata and the images
 * through ReadImage, then limits the zoom and calls UpdateCellSize, which derives the cell's pixel
 * sizes from it.
 */
#include "frontend/MinimapSettings.h"

#include "database/MetaData.h"
#include "draw2d/PlateTile.h"
#include "draw2d/UIAtlas.h"

#include <algorithm>

namespace vost {

namespace {

constexpr Color4 kWhite{1, 1, 1, 1};
constexpr Color4 kBottom{1, 0.25f, 0.25f, 0.25f};

// The fallback tile serves three cases: a null node, a key without an object, and an object that
// is not a plate tile.
CPlateTile* ReadImage(const CDBNodePtr& node, const char* key, EUIImage fallback) {
  CPlateTile* def = UIAtlas_GetTile(fallback);
  if (node.IsNull()) return def;
  CPlateTile* tile = KindCast<CPlateTile>(node.GetBoxObject(key, nullptr));
  return tile ? tile : def;
}

}  // namespace

// A null node is accepted and puts the defaults in place, so no value from an earlier Read
// survives.
void CMinimapSettings::Read(const CDBNodePtr& node) {
  const CMetaData* values = node.Get();
  auto color = [values](const char* key, const Color4& def) { return values ? values->GetColor4(key, def) : def; };
  m_fEdgeFade = values ? values->GetReal("distanceFadeout", kDefaultEdgeFade) : kDefaultEdgeFade;
  m_Abyss = color("ARGB_ABYSS", kWhite);
  m_Ground = color("ARGB_GROUND", kWhite);
  m_Bottom = color("ARGB_BOTTOMLINEAR", kBottom);
  m_Wall = color("ARGB_TOPLINEAR", kWhite);
  m_Base = color("ARGB_MAPBASE", kWhite);
  m_Water = color("ARGB_WATER", kWhite);
  m_Pickup = color("ARGB_PICKUP", kWhite);
  m_UnlockedObject = color("ARGB_UNLOCKEDOBJECT", kWhite);
  m_LockedObject = color("ARGB_LOCKEDOBJECT", kWhite);
  m_Enemy = color("ARGB_ENEMY_EASE", kWhite);
  m_Alerted = color("ARGB_ENEMY_ALERTED", kWhite);
  m_Combat = color("ARGB_ENEMY_COMBAT", kWhite);
  m_Allied = color("ARGB_ALLIED", kWhite);
  m_Player = color("ARGB_PLAYER", kWhite);
  m_Grid = color("ARGB_GRIDCOLOR", kWhite);
  m_Objectives = color("ARGB_OBJECTIVES", kWhite);
  m_pPlayerImage = ReadImage(node, "marker_player", EUIImage::MM_HERO);
  m_pCharacterImage = ReadImage(node, "marker_npc", EUIImage::MM_NPC);
  // One key, two defaults: the bounty image is the only one drawn.
  m_pEdgeImage = ReadImage(node, "marker_edge", EUIImage::MM_ENTRANCE);
  m_pBountyImage = ReadImage(node, "marker_edge", EUIImage::MM_LARGENPC);
  m_pObjectiveImage = ReadImage(node, "marker_objective", EUIImage::MM_OBJECTIVE);
  m_pObjectiveEdgeImage = ReadImage(node, "marker_objectiveEdge", EUIImage::MM_PING);
  m_fZoom = values ? values->GetReal("default_zoom", kDefaultZoom) : kDefaultZoom;
  // The floors' own scale: a cell whose top reaches this is drawn as wall.
  m_fWallHeight = values ? values->GetReal("wall_height", kWallHeight) : kWallHeight;
  // The clamp must come before UpdateCellSize, or the cell sizes would follow a zoom outside the
  // permitted range.
  m_fZoom = std::clamp(m_fZoom, kMinZoom, kMaxZoom);
  UpdateCellSize();
}

// Has to run after a change of m_fZoom, since the sizes are stored and not worked out on use.
void CMinimapSettings::UpdateCellSize() {
  // Adding 0.5 before the cast rounds a positive size to the nearest pixel: 10.4 gives 10 and 10.6
  // gives 11.
  const i32 size = static_cast<i32>(kCellPixels * m_fZoom + 0.5f);
  // The gap is 0 at any finite zoom, as 0.5 truncates to 0, so the stride equals the size.
  const i32 gap = static_cast<i32>(0.0f * m_fZoom + 0.5f);
  for (u32 i = 0; i < 2; ++i) {
    m_aiCellSize[i] = size;
    m_aiCellGap[i] = gap;
    m_aiCellStride[i] = size + gap;
  }
}

}  // namespace vost
