// The game's own slabs against the character's tick: every slab of
// data/slabs laid in the grid as a floor lays it, unturned, and the test
// creature (the player's size, step and puppet) walked and pushed into each
// of its walls, corners, crates and edge walls. The body never rises onto a
// wall or a crate, never passes an edge wall, and never stands in a cell
// that is not the slab's floor.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../../tools/slabbuild/TileMap.h"
#include "UpdateFixtures.h"
#include "cameras/UICameraChase.h"
#include "characters/GamePuppet.h"
#include "gameworld/PlaySession.h"
#include "input/KeyboardMove.h"
#include "input/PlayerMove.h"

namespace vost::test {
namespace {

constexpr float kTick = 1.0f / 60.0f;
/// Where the slab's local cell (0, 0) lies.
constexpr i32 kOrigin = 100;
constexpr i32 kSize = tools::CTileMap::kSize;
/// The highest floor a body may stand on: the lifts' platforms.
constexpr float kHighestFloor = 0.25f;
/// A walk looks this far ahead for something to walk into.
constexpr float kReach = 2.5f;
constexpr u32 kWalkTicks = 30;
constexpr u32 kPushTicks = 15;
/// A lunge's speed ("melee_charge_vel" of the creatures' claws).
constexpr float kPushSpeed = 8.0f;

std::vector<std::filesystem::path> SlabFolders() {
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(VOST_SOURCE_DIR "/data/slabs")) {
    if (std::filesystem::exists(entry.path() / "tiles.map")) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

/// Eight ways, and each axis a few degrees off to both sides, as a chase
/// camera's bearing turns the keys: the slide along a wall met nearly
/// head-on then runs at full speed into the next corner.
std::vector<Vec3> Directions() {
  std::vector<Vec3> directions;
  for (i32 k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * 0.78539816f;
    directions.push_back({std::cos(a), 0, std::sin(a)});
    if (k % 2 == 0) {
      for (const float off : {-0.05f, 0.05f}) directions.push_back({std::cos(a + off), 0, std::sin(a + off)});
    }
  }
  return directions;
}

class WallWalkTest : public UpdateFixture {
 protected:
  CWorldGrid& Grid() { return m_World->m_Grid; }

  /// The slab's tiles with local (0, 0) at (origin, origin), ringed by walls
  /// 3 high where its passages would meet the next slab: the floor ends with
  /// the slab.
  void Lay(const tools::CTileMap& map, i32 origin = kOrigin) {
    const tools::STile wall{0, 768, 0, 0, 0, 2, 0, 0, 0};
    for (i32 i = -1; i <= kSize; ++i) {
      for (i32 j = -1; j <= kSize; ++j) {
        const bool ring = i < 0 || j < 0 || i == kSize || j == kSize;
        const tools::STile& t = ring ? wall : map.At(i, j);
        const u32 key = CWorldGrid::MakeKey(origin + i, origin + j);
        Grid().SetEdge(key, {1, 0}, true, true, t.edgeXCode, t.edgeX / 256.0f);
        Grid().SetEdge(key, {0, 1}, true, true, t.edgeZCode, t.edgeZ / 256.0f);
        CWorldGrid::SGridCell& cell = *Grid().GetCell(key);
        cell.m_iFloor = t.floor;
        cell.m_iOccupantHeight = t.occupant;
        cell.m_uSurface = ring ? CWorldGrid::kNoTile : t.surface;
        cell.m_uOccupantSurface = t.occupantCode;
        cell.m_uFlags = t.flags;
      }
    }
  }
  bool Floor(i32 x, i32 z) const {
    const CWorldGrid::SGridCell& cell = m_World->m_Grid.FindCell(CWorldGrid::MakeKey(x, z));
    return cell.m_uSurface != CWorldGrid::kNoTile && (cell.m_iFloor + cell.m_iOccupantHeight) / 256.0f <= kHighestFloor;
  }
  /// The entry slab where a floor lays it, local (0, 0) at the world's (0, 0)
  /// (a slab's walls there stand at coordinates with other roundings than
  /// at kOrigin); false when its map does not parse.
  bool LayEntryRoom() {
    std::ifstream file(VOST_SOURCE_DIR "/data/slabs/slab_entry/tiles.map");
    std::stringstream text;
    text << file.rdbuf();
    tools::CTileMap map;
    std::string error;
    if (!map.Parse(text.str(), error)) return false;
    Lay(map, 0);
    return true;
  }
  /// Whether a walker gets from the floor cell (x, z) to its neighbour one
  /// step along an axis: floor there, and no edge wall between.
  bool Open(i32 x, i32 z, i32 dx, i32 dz) const {
    return Floor(x + dx, z + dz) && m_World->m_Grid.GetEdgeHeight(CWorldGrid::MakeKey(x, z), {dx, dz}) <= 0.0f;
  }
  /// Whether the cells from (x0, z0) to (x1, z1), at most one apart on each
  /// axis, join through open steps, along x first or along z first.
  bool Joined(i32 x0, i32 z0, i32 x1, i32 z1) const {
    const i32 dx = x1 - x0;
    const i32 dz = z1 - z0;
    if (std::abs(dx) > 1 || std::abs(dz) > 1) return false;
    if (!dx || !dz) return (!dx && !dz) || Open(x0, z0, dx, dz);
    return (Open(x0, z0, dx, 0) && Open(x1, z0, 0, dz)) || (Open(x0, z0, 0, dz) && Open(x0, z1, dx, 0));
  }
  /// Whether a straight line from the centre of (x, z) along `direction`
  /// meets a wall, a crate or an edge wall within kReach.
  bool MeetsAWall(i32 x, i32 z, const Vec3& direction) const {
    for (float s = 0.1f; s <= kReach; s += 0.1f) {
      const i32 nx = static_cast<i32>(std::floor(x + 0.5f + direction.x * s));
      const i32 nz = static_cast<i32>(std::floor(z + 0.5f + direction.z * s));
      if (!Joined(x, z, nx, nz)) return true;
      x = nx;
      z = nz;
    }
    return false;
  }
  /// A floor cell with a wall, a crate or an edge wall at its sides or
  /// corners.
  bool BesideAWall(i32 x, i32 z) const {
    for (i32 dz = -1; dz <= 1; ++dz) {
      for (i32 dx = -1; dx <= 1; ++dx) {
        if (!Joined(x, z, x + dx, z + dz)) return true;
      }
    }
    return false;
  }
  /// The grounds (a wall's and a crate's apart) and edge walls of (x, z)
  /// and the cells around it.
  std::string Surroundings(i32 x, i32 z) const {
    std::string key;
    for (i32 dz = -1; dz <= 1; ++dz) {
      for (i32 dx = -1; dx <= 1; ++dx) {
        const u32 cell = CWorldGrid::MakeKey(x + dx, z + dz);
        const CWorldGrid::SGridCell& at = m_World->m_Grid.FindCell(cell);
        key += std::to_string(at.m_iFloor + at.m_iOccupantHeight) + (Floor(x + dx, z + dz) ? '.' : '#');
        key += m_World->m_Grid.GetEdgeHeight(cell, {1, 0}) > 0.0f ? '|' : ' ';
        key += m_World->m_Grid.GetEdgeHeight(cell, {0, 1}) > 0.0f ? '_' : ' ';
      }
    }
    return key;
  }
};

TEST_F(WallWalkTest, NoWalkOrPushIntoTheSlabsWallsLiftsTheBodyOrTakesItOffTheFloor) {
  const std::vector<std::filesystem::path> folders = SlabFolders();
  ASSERT_GE(folders.size(), 10u);
  const std::vector<Vec3> directions = Directions();
  CSetupCharacter& c = MakeAt({}, true);
  CGamePuppet& puppet = *c.GetPuppet();
  // A start's own cell and the eight around it tell most of its walk: each
  // such surrounding is walked once a direction, from the first slab that
  // has it, which keeps the run short.
  std::set<std::string> walked;
  for (const std::filesystem::path& folder : folders) {
    std::ifstream file(folder / "tiles.map");
    std::stringstream text;
    text << file.rdbuf();
    tools::CTileMap map;
    std::string error;
    ASSERT_TRUE(map.Parse(text.str(), error)) << folder << ": " << error;
    Lay(map);
    const std::string slab = folder.filename().string();
    for (i32 i = 0; i < kSize; ++i) {
      for (i32 j = 0; j < kSize; ++j) {
        const i32 x = kOrigin + i;
        const i32 z = kOrigin + j;
        if (!Floor(x, z) || !BesideAWall(x, z)) continue;
        const std::string around = Surroundings(x, z);
        for (u32 d = 0; d < directions.size(); ++d) {
          const Vec3& direction = directions[d];
          if (!MeetsAWall(x, z, direction) || !walked.insert(around + std::to_string(d)).second) continue;
          for (const bool push : {false, true}) {
            Place(c, {x + 0.5f, Grid().FindCell(CWorldGrid::MakeKey(x, z)).m_iFloor / 256.0f, z + 0.5f});
            puppet.ClearMoveInput();
            puppet.m_fSpeed = 0.0f;
            c.GetMotion().StopMove();
            if (push) c.GetMotion().m_vVelocity = direction * kPushSpeed;
            i32 cx = x;
            i32 cz = z;
            for (u32 tick = 0; tick < (push ? kPushTicks : kWalkTicks); ++tick) {
              if (!push) c.GetMotion().SetMoveInput(direction, 1.0f);
              c.Update(kTick);
              const Vec3& p = c.GetPosition();
              const i32 nx = static_cast<i32>(std::floor(p.x));
              const i32 nz = static_cast<i32>(std::floor(p.z));
              ASSERT_TRUE(Joined(cx, cz, nx, nz) && p.y <= kHighestFloor + 1e-4f)
                  << slab << ", " << (push ? "pushed" : "walking") << " from (" << i << ", " << j << ") along ("
                  << direction.x << ", " << direction.z << "), tick " << tick << ": at (" << p.x - kOrigin << ", "
                  << p.y << ", " << p.z - kOrigin << ")";
              cx = nx;
              cz = nz;
            }
          }
        }
      }
    }
  }
  // Straight walls, both kinds of corner, crates and edge walls, each way
  // (672 as the kit stands): not a filter that let nothing through.
  EXPECT_GT(walked.size(), 200u);
}

/// The entry slab's room: floor from 2 to 18 on both axes, walls all
/// round but for the passage in the middle of the -z wall.
constexpr float kRoomLow = 2.0f;
constexpr float kRoomHigh = 18.0f;

TEST_F(WallWalkTest, WalksIntoTheEntryRoomsFourWallsStopAtTheSameGap) {
  ASSERT_TRUE(LayEntryRoom());
  CSetupCharacter& c = MakeAt({}, true);
  CGamePuppet& puppet = *c.GetPuppet();
  const float standOff = c.GetMotion().m_fColRadius + 0.1f;
  // Each axis straight, and turned a little towards the start's own corner
  // (the chase camera's bearing turns the keys by about 0.0002), so that a
  // slide along the wall met ends in that corner and not in the passage.
  for (const float bias : {0.0f, 0.0003f, 0.05f}) {
    for (const float start : {5.5f, 14.5f}) {
      const float side = start < 10.0f ? -1.0f : 1.0f;
      const Vec3 axes[4] = {{1, 0, side * bias}, {-1, 0, side * bias}, {side * bias, 0, 1}, {side * bias, 0, -1}};
      for (const Vec3& axis : axes) {
        const Vec3 direction = axis * (1.0f / axis.Length());
        Place(c, {start, 0.0f, start});
        puppet.ClearMoveInput();
        puppet.m_fSpeed = 0.0f;
        // Ten seconds: across the room, then along a wall into the corner.
        for (u32 tick = 0; tick < 600; ++tick) {
          c.GetMotion().SetMoveInput(direction, 1.0f);
          c.Update(kTick);
        }
        const Vec3& p = c.GetPosition();
        const float gaps[4] = {p.x - kRoomLow, kRoomHigh - p.x, p.z - kRoomLow, kRoomHigh - p.z};
        bool met = false;
        for (const float gap : gaps) {
          if (gap >= 1.0f) continue;
          met = true;
          EXPECT_NEAR(gap, standOff, 1e-5f) << "from " << start << " along (" << direction.x << ", " << direction.z
                                            << ") to (" << p.x << ", " << p.z << ")";
        }
        EXPECT_TRUE(met) << "along (" << direction.x << ", " << direction.z << ")";
        // Stopped, not walking on the spot against the wall.
        EXPECT_EQ(puppet.GetSpeed(), 0.0f) << "along (" << direction.x << ", " << direction.z << ")";
      }
    }
  }
}

/// The view the chase camera turns the keys through as it follows a
/// character, its bearing `turn` radians off the world's -z, which is then
/// the screen's up (and +x its right).
Matrix43 ChaseView(float turn) {
  TSmartPtr<CUICameraChase> camera(new CUICameraChase());
  camera->m_vView = Vec3{CUICameraChase::kFollowDistance * std::sin(turn),
                         CUICameraChase::kCharacterLift - CUICameraChase::kEyeHeight,
                         -CUICameraChase::kFollowDistance * std::cos(turn)};
  camera->m_vEye = Vec3{10, CUICameraChase::kEyeHeight, 10} - camera->m_vView;
  camera->Apply();
  return camera->GetSpatial()->m_World.m_Transform;
}

TEST_F(WallWalkTest, AKeyHeldIntoAWallOfTheEntryRoomStopsThePlayerAndTwoKeysSlide) {
  ASSERT_TRUE(LayEntryRoom());
  CSetupCharacter& c = MakeAt({}, true);
  CGamePuppet& puppet = *c.GetPuppet();
  const float standOff = c.GetMotion().m_fColRadius + 0.1f;
  // The keys as the platform gives them (x +1 for left, y +1 for up) and
  // the world's way each one walks: W up the screen (-z), A left (-x), S
  // down (+z), D right (+x).
  struct SKey {
    const char* name;
    Vec3 keys;
    Vec3 way;
  };
  const SKey kKeys[] = {{"W", {0, 1, 0}, {0, 0, -1}},    {"A", {1, 0, 0}, {-1, 0, 0}},
                        {"S", {0, -1, 0}, {0, 0, 1}},    {"D", {-1, 0, 0}, {1, 0, 0}},
                        {"W+A", {1, 1, 0}, {-1, 0, -1}}, {"W+D", {-1, 1, 0}, {1, 0, -1}},
                        {"S+A", {1, -1, 0}, {-1, 0, 1}}, {"S+D", {-1, -1, 0}, {1, 0, 1}}};
  // Square on the screen, a hair off as the game's chase camera holds its
  // bearing (about 0.0002) either way, and half a degree off.
  for (const float turn : {0.0f, 0.000188f, -0.000188f, 0.0087f}) {
    const Matrix43 view = ChaseView(turn);
    for (const SKey& key : kKeys) {
      const bool twoKeys = key.way.x != 0.0f && key.way.z != 0.0f;
      // Each key from both of the room's halves; two keys only from the
      // half that leads into a corner without the -z wall's passage.
      for (const Vec3& start :
           {Vec3{5.5f, 0, 5.5f}, Vec3{14.5f, 0, 14.5f}, Vec3{5.5f, 0, 14.5f}, Vec3{14.5f, 0, 5.5f}}) {
        if (twoKeys != ((start.x < 10.0f) == (key.way.x < 0.0f) && (start.z < 10.0f) == (key.way.z < 0.0f))) continue;
        if (!twoKeys && start.x != start.z) continue;
        SCOPED_TRACE(std::string(key.name) + " from (" + std::to_string(start.x) + ", " + std::to_string(start.z) +
                     "), bearing " + std::to_string(turn));
        Place(c, start);
        puppet.ClearMoveInput();
        puppet.m_fSpeed = 0.0f;
        SKeyboardMove keys;
        keys.m_vKeys = key.keys;
        for (u32 tick = 0; tick < 600; ++tick) {
          SPlayerMove move;
          move.MoveByKeys(keys, &view);
          CPlaySession::ApplyMove(move.Take(), c);
          c.Update(kTick);
        }
        const Vec3& p = c.GetPosition();
        // Where each way ends: against the wall it meets, the stand-off
        // away; along the wall, where it started for one key (it stopped),
        // in the corner for two (it slid).
        const float ends[2] = {key.way.x < 0.0f ? kRoomLow + standOff : kRoomHigh - standOff,
                               key.way.z < 0.0f ? kRoomLow + standOff : kRoomHigh - standOff};
        EXPECT_NEAR(p.x, key.way.x != 0.0f ? ends[0] : start.x, 1e-4f);
        EXPECT_NEAR(p.z, key.way.z != 0.0f ? ends[1] : start.z, 1e-4f);
        EXPECT_EQ(puppet.GetSpeed(), 0.0f) << "stopped, not walking on the spot";
      }
    }
  }
}

TEST_F(WallWalkTest, ABodyInAWallsPlaneIsPushedAlongIt) {
  ASSERT_TRUE(LayEntryRoom());
  CSetupCharacter& c = MakeAt({}, true);
  // Where the wall stop leaves a body against the -x wall: in the wall's
  // plane, where every probe meets the wall at once.
  Place(c, {kRoomLow, 0.0f, 5.5f});
  c.GetMotion().m_vVelocity = {0, 0, kPushSpeed};
  c.Update(kTick);
  EXPECT_GT(c.GetPosition().z, 5.6f);
  EXPECT_EQ(c.GetPosition().x, kRoomLow);
}

}  // namespace
}  // namespace vost::test
