// The world grid's face lists: the simple faces of a cell (its floor and the
// walls up to higher neighbours) and its full list (its top, walls, ledges
// toward drops, its edge walls with their tops, the sides of its neighbours'
// occupants, and caps closing the ends of the neighbours' edge walls).

#include "gameworld/WorldGrid.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr float kEpsilon = 0.0001f;
/// A drop deeper than this below a cell's top gets a ledge face.
constexpr float kLedgeDrop = 1.5f;

float Units(i16 height) { return static_cast<float>(height) / 256.0f; }

/// The four sides of a cell, in the order -x, +x, -z, +z.
struct SSideShape {
  i32 m_iStepX;
  i32 m_iStepZ;
  /// The side's boundary from the cell's centre.
  float m_fDx;
  float m_fDz;
  u32 m_uOrientation;
  /// The side's edge wall is a +x edge (else a +z edge).
  bool m_bXEdge;
};

constexpr SSideShape kSides[4] = {
    {-1, 0, -0.5f, 0.0f, SGridFace::kFacesPlusX, true},
    {1, 0, 0.5f, 0.0f, SGridFace::kFacesMinusX, true},
    {0, -1, 0.0f, -0.5f, SGridFace::kFacesPlusZ, false},
    {0, 1, 0.0f, 0.5f, SGridFace::kFacesMinusZ, false},
};

SGridFace MakeFace(float x, float y, float z, float halfA, float halfB, u32 orientation, u32 key, u32 flags,
                   u32 surface) {
  return SGridFace{Vec3{x, y, z}, halfA, halfB, orientation, key, flags, surface};
}

u32 LevelFlags(i16 floor) {
  return floor == 0 ? SGridFace::kKindLevel | SGridFace::kFloorAtZero : SGridFace::kKindLevel;
}

/// The top face of a cell with nothing standing on it: its floor.
SGridFace LevelTop(u32 key, const CWorldGrid::SGridCell& cell) {
  const float cx = static_cast<float>(CWorldGrid::CellX(key)) + 0.5f;
  const float cz = static_cast<float>(CWorldGrid::CellZ(key)) + 0.5f;
  return MakeFace(cx, Units(cell.m_iFloor), cz, 0.5f, 0.5f, SGridFace::kFacesUp, key, LevelFlags(cell.m_iFloor),
                  cell.m_uSurface);
}

}  // namespace

// What one side of the cell sees: its neighbour and the edge wall between.
struct CWorldGrid::SFaceSide {
  u32 m_uKey = 0;
  const CWorldGrid::SGridCell* m_pCell = nullptr;
  float m_fFloor = 0;
  /// The neighbour's floor plus its occupant height.
  float m_fTop = 0;
  bool m_bFacing = false;
  float m_fEdge = 0;
  u32 m_uEdgeKey = 0;
  u8 m_uEdgeCode = 0;
  /// The top of the side's edge wall over the higher floor (0 without one,
  /// or when the wall stands on the neighbour's side); the caps of the sides
  /// across compare with it.
  float m_fEdgeTop = 0;
};

void CWorldGrid::StartList(SGridFaceList** owner) {
  if (*owner) {
    (*owner)->m_uCount = 0;
  } else {
    m_Ring.Take(owner);
  }
}

const SGridFaceList& CWorldGrid::Answer(SGridFaceList* const* owner) {
  static const UGridFaceSlot kNoFaces;
  return *owner ? **owner : kNoFaces.m_Header;
}

const SGridFaceList& CWorldGrid::GetSimpleFaces(u32 key, i32, i32) {
  const SGridCell& cell = FindCell(key);
  StartList(&m_pScratch);
  const float f = Units(cell.m_iFloor);
  const float cx = static_cast<float>(CellX(key)) + 0.5f;
  const float cz = static_cast<float>(CellZ(key)) + 0.5f;
  m_Ring.Append(&m_pScratch,
                MakeFace(cx, f, cz, 0.5f, 0.5f, SGridFace::kFacesUp, key, LevelFlags(cell.m_iFloor), cell.m_uSurface));
  for (const SSideShape& shape : kSides) {
    const u32 nkey = StepKey(key, shape.m_iStepX, shape.m_iStepZ);
    const SGridCell& n = FindCell(nkey);
    const float top = Units(n.m_iFloor) + Units(n.m_iOccupantHeight);
    if (top <= f) continue;
    m_Ring.Append(&m_pScratch,
                  MakeFace(cx + shape.m_fDx, (f + top) / 2, cz + shape.m_fDz, 0.5f, (top - f) / 2, shape.m_uOrientation,
                           nkey, SGridFace::kKindLevel | SGridFace::kVertical, n.m_uSurface));
  }
  return Answer(&m_pScratch);
}

const SGridFaceList& CWorldGrid::BuildCellFaces(u32 key, SGridCell& cell, i32 sx, i32 sz) {
  SGridFaceList** owner = &cell.m_pFaces;
  if (cell.m_uOccupantSurface == kUncachedSurface) {
    GetSimpleFaces(key, sx, sz);
    owner = &m_pScratch;
  } else {
    StartList(owner);
  }
  BuildFaces(key, cell, sx, sz, owner);
  return Answer(owner);
}

const SGridFaceList& CWorldGrid::GetOutsideFaces(u32 key, i32 sx, i32 sz) {
  SGridCell& cell = m_DefaultCell;
  // Amid missing chunks every neighbour is the default cell too: with nothing
  // standing on it and no edge walls, BuildFaces would find its floor alone,
  // so the floor goes into the same list without the neighbours' lookups.
  const bool plain = cell.m_iOccupantHeight <= 0 && cell.m_iEdgeX <= 0 && cell.m_iEdgeZ <= 0 &&
                     cell.m_uOccupantSurface != kUncachedSurface;
  if (!plain || HasChunkAround(key)) return BuildCellFaces(key, cell, sx, sz);
  StartList(&cell.m_pFaces);
  m_Ring.Append(&cell.m_pFaces, LevelTop(key, cell));
  return Answer(&cell.m_pFaces);
}

bool CWorldGrid::HasChunkAround(u32 key) const {
  // A cell away from its chunk's border has its neighbours in that chunk.
  if ((key & 15u) - 1u < 14u && ((key >> 16) & 15u) - 1u < 14u) return FindChunkCached(ChunkKey(key)) != nullptr;
  // The nine cells lie in the chunks of the block's four corners.
  const u32 low = StepKey(key, -1, -1);
  const u32 high = StepKey(key, 1, 1);
  const u32 corners[4] = {low, high, (low & 0xFFFF0000u) | (high & 0xFFFFu), (high & 0xFFFF0000u) | (low & 0xFFFFu)};
  for (u32 corner : corners) {
    if (FindChunkCached(ChunkKey(corner))) return true;
  }
  return false;
}

void CWorldGrid::BuildFaces(u32 key, const SGridCell& cell, i32 sx, i32 sz, SGridFaceList** owner) {
  const float f = Units(cell.m_iFloor);
  const bool occupied = cell.m_iOccupantHeight > 0;
  const float t = occupied ? f + Units(cell.m_iOccupantHeight) : f;
  const float cx = static_cast<float>(CellX(key)) + 0.5f;
  const float cz = static_cast<float>(CellZ(key)) + 0.5f;
  auto add = [&](const SGridFace& face) { m_Ring.Append(owner, face); };

  add(occupied
          ? MakeFace(cx, t, cz, 0.5f, 0.5f, SGridFace::kFacesUp, key, SGridFace::kKindOccupant, cell.m_uOccupantSurface)
          : LevelTop(key, cell));

  const bool facing[4] = {sx<1, sx> - 1, sz<1, sz> - 1};
  SFaceSide sides[4];
  for (u32 d = 0; d < 4; ++d) {
    const SSideShape& shape = kSides[d];
    SFaceSide& side = sides[d];
    side.m_uKey = StepKey(key, shape.m_iStepX, shape.m_iStepZ);
    side.m_pCell = &FindCell(side.m_uKey);
    side.m_fFloor = Units(side.m_pCell->m_iFloor);
    side.m_fTop = side.m_fFloor + Units(side.m_pCell->m_iOccupantHeight);
    side.m_bFacing = facing[d];
    // The -x and -z walls belong to the neighbour, the +x and +z ones to the
    // cell.
    const bool neighbourOwns = shape.m_iStepX < 0 || shape.m_iStepZ < 0;
    const SGridCell& owning = neighbourOwns ? *side.m_pCell : cell;
    side.m_uEdgeKey = neighbourOwns ? side.m_uKey : key;
    side.m_fEdge = Units(shape.m_bXEdge ? owning.m_iEdgeX : owning.m_iEdgeZ);
    side.m_uEdgeCode = shape.m_bXEdge ? owning.m_uEdgeXCode : owning.m_uEdgeZCode;
  }

  for (u32 d = 0; d < 4; ++d) {
    const SSideShape& shape = kSides[d];
    SFaceSide& side = sides[d];
    const SGridCell& n = *side.m_pCell;
    const float nf = side.m_fFloor;
    const float nt = side.m_fTop;
    const float dx = shape.m_fDx;
    const float dz = shape.m_fDz;
    const u32 orientation = shape.m_uOrientation;
    const float m1 = std::max(nf, f);
    float m2 = std::max(m1, t);

    if (nf > t) {
      add(MakeFace(cx + dx, (t + nf) / 2, cz + dz, 0.5f, (nf - t) / 2, orientation, side.m_uKey,
                   SGridFace::kKindLevel | SGridFace::kVertical, n.m_uSurface));
    } else if (nf < t - kLedgeDrop) {
      add(MakeFace(cx + dx, (t + 1) / 2, cz + dz, 0.5f, 0.5f, orientation, side.m_uKey,
                   SGridFace::kKindLevel | SGridFace::kVertical | SGridFace::kLedge, cell.m_uSurface));
    }

    if (side.m_fEdge > 0) {
      const float h = m1 + side.m_fEdge;
      const u32 kind = shape.m_bXEdge ? SGridFace::kKindEdgeX : SGridFace::kKindEdgeZ;
      const float edgeA = shape.m_bXEdge ? 0.1f : 0.5f;
      const float edgeB = shape.m_bXEdge ? 0.5f : 0.1f;
      side.m_fEdgeTop = h;
      if (h > m2) {
        if (nf - f < -kEpsilon || nt - h > kEpsilon) {
          // The wall's top set back from a step down or below a higher
          // neighbour occupant.
          add(MakeFace(cx + 0.9f * dx, h, cz + 0.9f * dz, edgeA - 0.1f * std::fabs(dx), edgeB - 0.1f * std::fabs(dz),
                       SGridFace::kFacesUp, side.m_uEdgeKey, kind, side.m_uEdgeCode));
        } else if (side.m_bFacing && std::fabs(nf - f) < kEpsilon) {
          add(MakeFace(cx + dx, h, cz + dz, edgeA, edgeB, SGridFace::kFacesUp, side.m_uEdgeKey, kind,
                       side.m_uEdgeCode));
        }
        if (h > t) {
          const bool inside = nf <= f;
          const float reach = inside ? 0.8f : 1.0f;
          add(MakeFace(cx + reach * dx, (m2 + h) / 2, cz + reach * dz, 0.5f, (h - m2) / 2, orientation, side.m_uEdgeKey,
                       kind | SGridFace::kVertical, side.m_uEdgeCode));
          if (!inside) side.m_fEdgeTop = 0;
        }
      }
      m2 = std::max(m1, side.m_fEdgeTop);
    }

    if (n.m_iOccupantHeight > 0 && nt > m2) {
      add(MakeFace(cx + dx, (m2 + nt) / 2, cz + dz, 0.5f, (nt - m2) / 2, orientation, side.m_uKey,
                   SGridFace::kKindOccupant | SGridFace::kVertical, n.m_uOccupantSurface));
    }
  }

  AddCaps(key, t, sides, owner);
}

void CWorldGrid::AddCaps(u32 key, float t, const SFaceSide* sides, SGridFaceList** owner) {
  const float cx = static_cast<float>(CellX(key)) + 0.5f;
  const float cz = static_cast<float>(CellZ(key)) + 0.5f;
  for (u32 d = 0; d < 4; ++d) {
    const SSideShape& shape = kSides[d];
    const SFaceSide& side = sides[d];
    const float nf = side.m_fFloor;
    // Beside an x side the caps close +z edges, beside a z side +x edges; the
    // thresholds are the edge tops of the sides across.
    const bool xSide = shape.m_bXEdge;
    const u32 diagonal1 = xSide ? StepKey(side.m_uKey, 0, -1) : StepKey(side.m_uKey, -1, 0);
    const u32 diagonal2 = xSide ? StepKey(side.m_uKey, 0, 1) : StepKey(side.m_uKey, 1, 0);
    const float threshold1 = xSide ? sides[2].m_fEdgeTop : sides[0].m_fEdgeTop;
    const float threshold2 = xSide ? sides[3].m_fEdgeTop : sides[1].m_fEdgeTop;
    const u32 flags = (xSide ? SGridFace::kKindEdgeZ : SGridFace::kKindEdgeX) | SGridFace::kVertical;
    const float bx = cx + shape.m_fDx;
    const float bz = cz + shape.m_fDz;
    auto cap = [&](const SGridCell& edgeCell, u32 edgeKey, const SGridCell& beyond, float threshold, float offset) {
      const float e = Units(xSide ? edgeCell.m_iEdgeZ : edgeCell.m_iEdgeX);
      if (!(e > kEpsilon) || Units(beyond.m_iFloor) - nf >= kEpsilon) return;
      if (!(nf + e - std::max(threshold, t) > kEpsilon)) return;
      const float x = xSide ? bx : cx + offset;
      const float z = xSide ? cz + offset : bz;
      m_Ring.Append(owner, MakeFace(x, (nf + (nf + e)) / 2, z, 0.05f, e / 2, shape.m_uOrientation, edgeKey, flags,
                                    xSide ? edgeCell.m_uEdgeZCode : edgeCell.m_uEdgeXCode));
    };
    // The first diagonal cell's own edge, then the edge between the
    // neighbour and the second diagonal cell.
    const SGridCell& first = FindCell(diagonal1);
    cap(first, diagonal1, first, threshold1, -0.45f);
    cap(*side.m_pCell, side.m_uKey, FindCell(diagonal2), threshold2, 0.45f);
  }
}

}  // namespace vost
