// The minimap's picture: the open ground of the floor as filled cells and
// its walls as a skeleton of thick lines through the wall cells, joined to
// their wall neighbours, on the base colour, painted unturned around the
// view centre into the map's target. Repainted whole on every call.

#include "draw2d/Draw2D.h"
#include "frontend/UIContext.h"
#include "frontend/UIMinimap.h"
#include "gameworld/GameWorld.h"
#include "objects/GameDoor.h"
#include "render/RenderDevice.h"

#include <cmath>
#include <cstdlib>

namespace vost {

namespace {

// The masks 0xfff0 and 15 that split a cell coordinate further down hold only for a chunk of 16
// cells.
constexpr i32 kChunkCells = 16;
// Added before masking so that negative cells split like positive ones. Chunks therefore begin at
// cells such as -15, 1 and 17: cell 0 becomes 32767, whose low four bits make it column 15 of the
// chunk starting at -15.
constexpr i32 kBias = 32767;

/// Neighbour bits of a wall cell.
enum : u32 {
  // The straight sides take the low four bits, so WallPieces can switch on them alone and test the
  // diagonals apart. North is the smaller z, up in the picture.
  kEast = 0x1,
  kWest = 0x2,
  kNorth = 0x4,
  kSouth = 0x8,
  kSouthEast = 0x10,
  kSouthWest = 0x20,
  kNorthEast = 0x40,
  kNorthWest = 0x80,
};

struct SPiece {
  i32 x, y, w, h;
};

/// A door (exactly: a bridge, its kind's child, is no door here) never
/// makes its cell a wall, however tall it stands.
bool IsDoor(const CWorldGrid::SGridCell& cell) {
  const CWorldObject* occupant = cell.m_Occupant.Get();
  return occupant && occupant->GetRTTI() == &CGameDoor::ms_RTTI;
}

// Heights are stored in 256ths: a floor of 128 with an occupant of 384 has its top at 2.0.
float Top(const CWorldGrid::SGridCell& cell) {
  return static_cast<float>(static_cast<i32>(cell.m_iFloor) + static_cast<i32>(cell.m_iOccupantHeight)) / 256.0f;
}

bool IsWall(const CWorldGrid::SGridCell& cell, float wallHeight) { return Top(cell) >= wallHeight && !IsDoor(cell); }

u32 Packed(const Color4& c, float alpha) { return MakeDrawColor(alpha, c.r, c.g, c.b); }

/// The line's pieces of a wall cell of size s with band [a, b) for the
/// neighbour bits `n`, into `out`; their count.
u32 WallPieces(u32 n, i32 s, i32 a, i32 b, SPiece (&out)[7]) {
  // DrawChunk passes b = s - a and the pieces count on it: s - b equals a, and a piece starting at
  // a with length b ends at the cell's edge. For s = 8, a = 2 and b = 6 the band is 4 wide.
  const i32 band = b - a;
  const u32 m = n & 0xF;
  const bool ne = (n & kNorthEast) != 0;
  const bool nw = (n & kNorthWest) != 0;
  const bool se = (n & kSouthEast) != 0;
  const bool sw = (n & kSouthWest) != 0;
  u32 k = 0;
  auto add = [&](i32 x, i32 y, i32 w, i32 h) { out[k++] = SPiece{x, y, w, h}; };
  switch (m) {
    case 0:
      // A lone wall cell shows only its ground fill.
      break;
    case 1:
    case 2:
    case 3:
      // One neighbour is enough for a full-length line, so a wall's end runs to the far edge of
      // its cell.
      add(0, a, s, band);
      break;
    case 4:
    case 8:
    case 12:
      add(a, 0, band, s);
      break;
    case 5:
      add(a, a, s - a, band);
      add(a, 0, band, s - b);
      break;
    case 6:
      add(0, a, s - a, band);
      add(a, 0, band, s - b);
      break;
    case 9:
      add(a, a, s - a, band);
      add(a, b, band, s - b);
      break;
    case 10:
      add(0, a, s - a, band);
      add(a, b, band, s - b);
      break;
    case 7:
      add(0, a, s, band);
      // Where a diagonal cell is a wall too, the space between the two arms is filled as well.
      // With s = 8, a = 2, b = 6 and only north-east set, the piece covers x 2 to 8 and y 0 to 2.
      if (ne && nw) {
        add(0, 0, s, s - b);
      } else if (ne) {
        add(a, 0, b, s - b);
      } else if (nw) {
        add(0, 0, b, s - b);
      } else {
        add(a, 0, band, s - b);
      }
      break;
    case 11:
      add(0, a, s, band);
      if (se && sw) {
        add(0, b, s, s - b);
      } else if (se) {
        add(a, b, b, s - b);
      } else if (sw) {
        add(0, b, b, s - b);
      } else {
        add(a, b, band, s - b);
      }
      break;
    case 13:
      add(a, 0, band, s);
      if (ne && se) {
        add(b, 0, s - b, s);
      } else if (ne) {
        add(b, 0, s - b, b);
      } else if (se) {
        add(b, a, s - b, b);
      } else {
        add(b, a, s - b, band);
      }
      break;
    case 14:
      add(a, 0, band, s);
      if (nw && sw) {
        add(0, 0, s - b, s);
      } else if (nw) {
        add(0, 0, s - b, b);
      } else if (sw) {
        add(0, a, s - b, b);
      } else {
        add(0, a, s - b, band);
      }
      break;
    default:
      // Three bands and up to four corners make seven pieces, exactly what `out` can hold.
      add(0, a, s, band);
      add(a, 0, band, s - b);
      add(a, b, band, s - b);
      if (nw) add(0, 0, a, a);
      if (ne) add(b, 0, a, a);
      if (sw) add(0, b, a, a);
      if (se) add(b, b, a, a);
      break;
  }
  return k;
}

}  // namespace

void UIMinimap::GetChunkSpan(const i32 (&region)[2], const i32 (&stride)[2], i32& hx, i32& hy) {
  const i32 wx = kChunkCells * stride[0];
  const i32 wy = kChunkCells * stride[1];
  // Rounded up to whole chunks, with zero for a stride that is not positive. A region of 200
  // pixels at stride 8 has chunks of 128 pixels, so nx is 2 and hx is 2, and the columns run from
  // -2 to 2.
  const i32 nx = wx > 0 ? (region[0] + wx - 1) / wx : 0;
  const i32 ny = wy > 0 ? (region[1] + wy - 1) / wy : 0;
  hx = (nx + 2) >> 1;
  hy = (ny + 3) >> 1;
}

void UIMinimap::UpdateResources(SUIDrawContext& context) {
  if (!IsEnabled() || !IsShown() || !context.m_pWorld || !ReadSettings() || !m_spTargetDraw) return;
  CGameWorld& world = *context.m_pWorld;
  CWorldGrid& grid = world.GetGrid();
  if (m_bBoundsDirty) {
    grid.UpdateBounds();
    m_bBoundsDirty = 0;
  }
  const CMinimapSettings& s = *m_spSettings;
  const i32 sx = s.m_aiCellStride[0];
  const i32 sy = s.m_aiCellStride[1];
  i32 hx = 0;
  i32 hy = 0;
  GetChunkSpan(m_aiRegion, s.m_aiCellStride, hx, hy);

  const Vec3& focus = world.GetFocusPoint();
  // Floored rather than cast, because a cast would put -0.5 in cell 0 instead of cell -1.
  const u32 focusKey =
      CWorldGrid::MakeKey(static_cast<i32>(std::floor(focus.x)), static_cast<i32>(std::floor(focus.z)));
  // Only the chunk under the focus point is flagged, not the others painted below, and this
  // happens even when there is no render device.
  if (CWorldGrid::SGridChunk* chunk = grid.FindChunk(CWorldGrid::ChunkKey(focusKey))) {
    chunk->m_uFlags |= CWorldGrid::SGridChunk::kDrawnOnMap;
  }
  const Vec3 c = GetViewCentre(world);
  const i32 cx = static_cast<i32>(std::floor(c.x));
  const i32 cz = static_cast<i32>(std::floor(c.z));

  CRenderDevice* device = CRenderDevice::Get();
  if (!device) return;
  device->FlushQueues(0);
  device->SetClearColor(s.m_Base);
  // The earlier target is kept for the last line of this method; a return added in between would
  // leave the map's target bound.
  IRenderTarget* previous = device->SetRenderTarget(m_spTarget.Get(), true, true);
  CDraw2D& draw = *m_spTargetDraw;
  draw.DrawBegin(__FILE__, "UpdateResources", __LINE__);
  draw.m_iAlign = 0;
  const i32 halfX = m_aiRegion[0] >> 1;
  const i32 halfY = m_aiRegion[1] >> 1;
  for (i32 j = 1 - hy; j <= hy + 1; ++j) {
    for (i32 i = -hx; i <= hx; ++i) {
      const CWorldGrid::SGridChunk* chunk =
          grid.FindChunk(CWorldGrid::ChunkKey(CWorldGrid::MakeKey(cx + kChunkCells * i, cz + kChunkCells * j)));
      if (!chunk) continue;
      // The chunk's first cell in grid coordinates. For cx = 5 and i = 0, 32772 is masked to
      // 32768, which gives 1.
      const i32 x0 = ((cx + kBias + kChunkCells * i) & 0xfff0) - kBias;
      const i32 z0 = ((cz + kBias + kChunkCells * j) & 0xfff0) - kBias;
      // The view centre must land on the middle pixel. With halfX = 100, stride 8 and c.x = 5.5,
      // the chunk starts at 100 - 4 * 8 - 4 = 64; cell 5 is then at 96 and its middle at 100.
      const i32 px = halfX - ((cx + kBias) & 15) * sx - static_cast<i32>(std::floor(float(sx) * (c.x - float(cx)))) +
                     kChunkCells * i * sx;
      const i32 py = halfY - ((cz + kBias) & 15) * sy - static_cast<i32>(std::floor(float(sy) * (c.z - float(cz)))) +
                     kChunkCells * j * sy;
      // Half a chunk is 8 cells, so this compares the distance between the two middles with the
      // sum of the half sizes and drops chunks that lie outside the picture.
      if (std::abs(px + 8 * sx - halfX) < halfX + 8 * sx && std::abs(py + 8 * sy - halfY) < halfY + 8 * sy) {
        DrawChunk(world, *chunk, draw, px, py, x0, z0);
      }
    }
  }
  draw.DrawEnd(__FILE__, "UpdateResources", __LINE__, 0);
  device->FlushQueues(0);
  device->SetRenderTarget(previous, false, false);
}

void UIMinimap::DrawChunk(CGameWorld& world, const CWorldGrid::SGridChunk& chunk, CDraw2D& draw, i32 px, i32 py, i32 x0,
                          i32 z0) {
  const CMinimapSettings& s = *m_spSettings;
  const CWorldGrid& grid = world.GetGrid();
  const i32 size = s.m_aiCellSize[0];
  const i32 sx = s.m_aiCellStride[0];
  const i32 sy = s.m_aiCellStride[1];
  // The margin beside the band, about a quarter of the cell: size 8 gives 2 and size 16 gives 4.
  // One size serves both directions, so cells are square even where the strides differ.
  const i32 a = ((size + 1) - (size >> 1)) >> 1;
  const i32 b = size - a;
  const u32 ground = Packed(s.m_Ground, s.m_Ground.a);
  const float wall = s.m_fWallHeight;
  for (i32 r = 0; r < kChunkCells; ++r) {
    const i32 y = py + r * sy;
    // A row starting up to one stride above the picture is kept, since its lower part may still
    // show.
    if (y < -sy || y >= m_aiRegion[1]) continue;
    for (i32 col = 0; col < kChunkCells; ++col) {
      const i32 x = px + col * sx;
      const CWorldGrid::SGridCell& cell = chunk.m_aCells[r * kChunkCells + col];
      if (x < -sx || x >= m_aiRegion[0] || cell.m_uSurface == CWorldGrid::kNoTile) continue;
      const float f = static_cast<float>(cell.m_iFloor) / 256.0f;
      if (!IsWall(cell, wall)) {
        // Floors below zero stay in the base colour here. A door's cell also takes this branch, so
        // it shows as plain ground.
        if (f >= 0.0f) {
          draw.m_uColor0 = ground;
          draw.DrawFlatTile(0, 0, float(x), float(y), float(size), float(size));
        }
        continue;
      }
      draw.m_uColor0 = ground;
      draw.DrawFlatTile(0, 0, float(x), float(y), float(size), float(size));
      const i32 gx = x0 + col;
      const i32 gz = z0 + r;
      static constexpr struct {
        i32 dx, dz;
        u32 bit;
      } kNeighbours[8] = {{1, 0, kEast},      {-1, 0, kWest},      {0, -1, kNorth},     {0, 1, kSouth},
                          {1, 1, kSouthEast}, {-1, 1, kSouthWest}, {1, -1, kNorthEast}, {-1, -1, kNorthWest}};
      u32 n = 0;
      for (const auto& k : kNeighbours) {
        // Neighbours are looked up in the whole grid, not in this chunk, so that lines join across
        // chunk borders.
        if (IsWall(grid.FindCell(CWorldGrid::MakeKey(gx + k.dx, gz + k.dz)), wall)) n |= k.bit;
      }
      // The floor decides before the height does: a floor of -512 is -2.0, so even a wall rising
      // from it takes the abyss colour.
      const Color4& line = f < -1.0f ? s.m_Abyss : Top(cell) >= wall ? s.m_Wall : s.m_Ground;
      draw.m_uColor0 = Packed(line, 1.0f);
      SPiece pieces[7];
      const u32 count = WallPieces(n, size, a, b, pieces);
      for (u32 p = 0; p < count; ++p) {
        draw.DrawFlatTile(0, 0, float(x + pieces[p].x), float(y + pieces[p].y), float(pieces[p].w), float(pieces[p].h));
      }
    }
  }
}

}  // namespace vost
