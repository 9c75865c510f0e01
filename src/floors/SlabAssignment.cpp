// The level generator's slab assignment: which catalogued slab fills each
// layout cell, and where it stands. Ordinary slabs draw from the floor's
// stream; special slabs follow the difficulty index, so that a floor of a
// given difficulty always gets the same special slabs. Within one floor no
// slab of a set and type repeats before all of them were used.

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "floors/DBGameSlabDef.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "gameworld/LocatorContainer.h"
#include "gameworld/WorldGrid.h"
#include "progress/CurrentGame.h"

#include <cstring>

namespace vost {

namespace {

constexpr i32 kLast = CLevelGenerator::kCellSize - 1;

const char* const kTypeNames[CSlabGroup::kTypeCount] = {"nothing", "dead_end", "turn", "straight", "split", "cross"};

/// The slab type a "slab_type" names exactly; -1 for any other text.
i32 TypeOfName(const String& name) {
  for (i32 type = 0; type < CSlabGroup::kTypeCount; ++type) {
    if (std::strcmp(name.GetCStr(), kTypeNames[type]) == 0) return type;
  }
  return -1;
}

CLevelGenerator::EGroup GroupOfSpecial(u32 special) {
  switch (special) {
    case CLevelGenerator::SpecialEntry:
      return CLevelGenerator::GroupEntry;
    case CLevelGenerator::SpecialExit:
      return CLevelGenerator::GroupExit;
    case CLevelGenerator::SpecialObjective:
      return CLevelGenerator::GroupObjective;
    default:
      return CLevelGenerator::GroupOrdinary;
  }
}

}  // namespace

void CLevelGenerator::PlaceSlab(i32 x, i32 y, i32 rotation, SSlabPlacement& placement) {
  const i32 x0 = kCellSize * x;
  const i32 z0 = kCellSize * y;
  // {origin X, origin Z, facing X, facing Z} per rotation, offsets from the
  // cell's north-west corner.
  static const i32 kOffsets[4][4] = {
      {0, 0, 0, 1}, {kLast, 0, kLast - 1, 0}, {kLast, kLast, kLast, kLast - 1}, {0, kLast, 1, kLast}};
  const i32* offset = kOffsets[rotation & 3];
  placement.m_vOrigin = Vec3{static_cast<float>(x0 + offset[0]), 0.0f, static_cast<float>(z0 + offset[1])};
  placement.m_uOriginCell = CWorldGrid::MakeKey(x0 + offset[0], z0 + offset[1]);
  placement.m_uFacingCell = CWorldGrid::MakeKey(x0 + offset[2], z0 + offset[3]);
}

bool CLevelGenerator::Generate(const CFloorDifficulty& difficulty, const SFloorRequest& request) {
  // The floor the request names, as the difficulty was worked out for it,
  // whatever the current game says.
  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDef(request.m_sChapter);
  const i32 stageCount = chapter ? chapter->GetStageCount() : CDB_chapter_def::kDefaultStageCount;
  m_bFinalFloor = request.m_iFloor == stageCount - 1;
  BuildSlabCatalogueFor(chapter ? GetChapterIndex(chapter->GetName()) : -1);
  ChooseCreatureMixFor(difficulty.GetDifficultyIndex());
  SetSeed(request.m_uSeed);
  const bool built =
      BuildLayout(difficulty.GetLayoutWidth(), difficulty.GetLayoutHeight(), difficulty.GetObjectiveCount());
  if (!built) {
    for (CSlabGroup& slabs : m_Groups) slabs.Clear();
    return false;
  }
  AssignSlabsFor(difficulty.GetDifficultyIndex());
  return true;
}

void CLevelGenerator::BuildSlabCatalogueFor(i32 shaft) {
  for (CSlabGroup& slabs : m_Groups) slabs.Clear();
  const CDBNodePtr catalogue = GetDBNodeIn(m_pDatabase, "/game.slabs");
  const u32 count = catalogue ? catalogue.GetChildCount() : 0;
  for (u32 i = 0; i < count; ++i) {
    const CDBNodePtr node = catalogue.GetChild(i);
    const CDBGameSlabDef* def = KindCast<CDBGameSlabDef>(node.GetNode());
    if (!def || def->m_iFirstShaft > shaft || shaft > def->m_iLastShaft) continue;
    const char* special = def->m_sSlabSpecial.GetCStr();
    // Objective slabs marked for the last floor serve only it, the others
    // only the floors before it.
    if (std::strcmp(special, "objective") == 0 && def->m_bFinalFloorOnly != m_bFinalFloor) continue;
    const i32 type = TypeOfName(def->m_sSlabType);
    // A slab of the "nothing" set is never placed.
    if (type < 0 || std::strcmp(special, "nothing") == 0) continue;
    EGroup group = GroupOrdinary;
    if (std::strcmp(special, "entry") == 0) group = GroupEntry;
    if (std::strcmp(special, "exit") == 0) group = GroupExit;
    if (std::strcmp(special, "objective") == 0) group = GroupObjective;
    m_Groups[group].m_Buckets[type].Append(node.GetName());
    m_Groups[group].m_bHasSlab[type] = true;
  }
}

const SSlabPlacement& CLevelGenerator::GetPlacement(i32 x, i32 y) const {
  static const SSlabPlacement kNone;
  return InGrid(x, y) ? m_Placements[x][y] : kNone;
}

void CLevelGenerator::AssignSlabsFor(i32 d) {
  for (i32 x = 0; x < m_iWidth; ++x) {
    for (i32 y = 0; y < m_iHeight; ++y) {
      const u32 cell = m_uiSlabCells[x][y];
      const i32 type = static_cast<i32>(cell & 0xF);
      if (type == SlabNothing || type >= CSlabGroup::kTypeCount) continue;
      const EGroup group = GroupOfSpecial(cell & 0xF00);
      CSlabGroup& slabs = m_Groups[group];
      if (slabs.m_Buckets[type].IsEmpty()) continue;
      TArray<String>& remaining = slabs.m_Remaining[type];
      if (remaining.IsEmpty()) remaining = slabs.m_Buckets[type];
      if (remaining.IsEmpty()) continue;  // the copy could not be made
      const u32 count = remaining.GetCount();
      const u32 index = group == GroupOrdinary ? Draw() % count : static_cast<u32>(d) % count;
      SSlabPlacement& placement = m_Placements[x][y];
      placement.m_sPath = String("/game.slabs.");
      placement.m_sPath.Append(remaining[index]);
      remaining.RemoveAt(index);
      PlaceSlab(x, y, static_cast<i32>((cell >> 4) & 0xF), placement);
    }
  }
  for (CSlabGroup& slabs : m_Groups) slabs.Clear();
}

void CLevelGenerator::LoadSlabs(CFactoryContext* context) {
  CDBManager* database = m_pDatabase;
  const CDBNodePtr root(database);
  if (!root.GetOrAddChild(CGameSlab::kSlabsNode)) return;
  for (i32 x = 0; x < m_iWidth; ++x) {
    for (i32 y = 0; y < m_iHeight; ++y) {
      const CDBURL path(m_Placements[x][y].m_sPath);
      const u32 depth = path.GetDepth();
      if (depth == 0) continue;
      bool loaded = false;
      CGameSlab::FindOrLoadSlabData(database, path.GetSegment(depth - 1), loaded);
      if (loaded) root.ResolveURL(path).LoadResources(context, 0);
    }
  }
}

void CLevelGenerator::SpawnSlabs(CGameWorld* world) {
  if (!world) return;
  for (i32 x = 0; x < m_iWidth; ++x) {
    for (i32 y = 0; y < m_iHeight; ++y) {
      // The container keeps what it made; the answer is not needed here.
      if (world->m_spLocators) world->m_spLocators->CreateInstance(m_Placements[x][y]);
    }
  }
  if (CDBNode* variables = world->m_ScriptManager.GetVariables().Get()) {
    variables->SetI32("all_objective", m_iObjectiveCounter);
  }
}

}  // namespace vost
