#include "gameworld/GameSlab.h"

#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectRegistry.h"
#include "floors/DBGameSlabDef.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "gameworld/InstanceContainer.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"
#include "world/WorldLocator.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CGameSlab, "CGameSlab", CGameObject);
// Stored in reading order: the bytes 67 6D 53 4C.
VOST_DEFINE_CLASS_RECORD(CGameSlab, "gmSL", "game_slab");

namespace {

/// Squared lengths at or below this count as no direction.
constexpr float kNoDirection = 0.0001f;

/// A rotation row as a cell step: its x and z cut toward zero.
CWorldGrid::SStep StepOf(const Vec3& row) {
  CWorldGrid::SStep step;
  step.m_iX = static_cast<i32>(row.x);
  step.m_iZ = static_cast<i32>(row.z);
  return step;
}

void CollectAnimation(CSGObject* object, void* user) {
  if (CSGAnimation* animation = KindCast<CSGAnimation>(object)) {
    static_cast<TArray<CSGAnimation*>*>(user)->Append(animation);
  }
}

/// Whether any of the cell's four data words (heights, edge heights, codes,
/// flags) holds something.
bool HoldsData(const CWorldGrid::SGridCell& cell) {
  return cell.m_iFloor != 0 || cell.m_iOccupantHeight != 0 || cell.m_iEdgeZ != 0 || cell.m_iEdgeX != 0 ||
         cell.m_uSurface != 0 || cell.m_uOccupantSurface != 0 || cell.m_uEdgeZCode != 0 || cell.m_uEdgeXCode != 0 ||
         cell.m_uFlags != 0;
}

}  // namespace

void CGameSlab::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

CDBNodePtr CGameSlab::FindOrLoadSlabData(CDBManager* database, const String& name, bool& loaded) {
  loaded = false;
  const CDBNodePtr slabs = CDBNodePtr(database).GetOrAddChild(kSlabsNode);
  if (!slabs || name.IsEmpty()) return CDBNodePtr();
  CDBNodePtr data = slabs.ResolveChild(name.GetCStr());
  if (data) return data;
  // Made as a plain node whatever the name: a slab named like a kind must
  // still get its own child.
  data = slabs.AddIndexedChild("node", name);
  if (!data) return data;
  String path(kSlabFolder);
  path.Append(name);
  // A file that does not load leaves the node empty: the slab then finds
  // no tiles and no lists in it.
  database->LoadFile(path.GetCStr(), data);
  loaded = true;
  return data;
}

// --- World object operations ------------------------------------------------------------------

void CGameSlab::Cull(CSGCamera* camera, CSGCullContext* context) { CGameObject::Cull(camera, context); }

bool CGameSlab::InitFromDef() {
  if (!CGameObject::InitFromDef()) return false;
  m_bHasObjectives = m_bDPlaced = m_bNestPlaced = false;
  for (u32& count : m_auCounts) count = 0;
  m_iArriveClip = m_iDepartClip = m_iSurfaceClip = -1;
  m_vGroundPosition = Vec3{};
  for (float& channel : m_afChannels) channel = 0.0f;
  return true;
}

void CGameSlab::Update(float dt) {
  CGameObject::Update(dt);
  if (HasElevator()) Ride();
}

void CGameSlab::ApplyInstance(const CWorldLocator* instance) {
  // Slabs are placed by locators only; anything else sets nothing up.
  if (!instance || !KindCast<CDBGameLocator>(instance->m_Def.Get())) return;
  CGameObject::ApplyInstance(instance);

  // The definition lives in the database the world's node does: its root is
  // the world database's root.
  bool loaded = false;
  const CDBNodePtr root = CDBNodePtr::ResolveFromRoot(m_Def, "/");
  const CDBNodePtr data = FindOrLoadSlabData(root.GetDatabase(), m_Def.GetName(), loaded);

  const Matrix43& at = instance->m_Transform;
  for (i32 row = 0; row < 3; ++row) m_avRotation[row] = at[row];
  m_XAxis = StepOf(at[0]);
  m_ZAxis = StepOf(at[2]);

  CGameWorld* world = GetGameWorld();
  const Vec3 spawn = at.Translation();
  if (world && data) {
    world->m_Grid.ReadTiles(data.ResolveChild("tiles"), CWorldGrid::KeyFromPoint(spawn.x, spawn.z), kSize, m_XAxis,
                            m_ZAxis);
  }

  TArray<CSGAnimation*> animations;
  if (CSGObject* node = GetSceneNode()) {
    node->UpdateTransform(nullptr, 0);
    SG::ForEach(node, CollectAnimation, &animations);
  }
  if (world) {
    for (CSGAnimation* animation : animations) world->m_aSceneAnimations.Append(TWeakPtr<CSGAnimation>(animation));
  }

  IGameServices* app = world ? world->GetServices() : nullptr;
  CLevelGenerator* generator = app ? app->GetLevelGenerator() : nullptr;
  if (world && data) {
    const i32 objectives = CreateObjectives(data.ResolveChild("locators"), generator) +
                           CreateObjectives(data.ResolveChild("triggers"), generator);
    if (objectives > 0) {
      m_bHasObjectives = true;
      if (generator) generator->AddObjectives(objectives);
    }
    MergeInstances(data.ResolveChild("locators"), world->m_spLocators.Get(), generator);
    MergeInstances(data.ResolveChild("lights"), world->m_spLights.Get(), generator);
    MergeInstances(data.ResolveChild("effects"), world->m_spEffects.Get(), generator);
    MergeInstances(data.ResolveChild("triggers"), world->m_spTriggers.Get(), generator);
  }
  if (generator && generator->HasLayout()) {
    const CFloorDifficulty* difficulty = app->GetFloorDifficulty();
    Populate(*generator, difficulty ? difficulty->GetSpawnFraction() : 0.0f);
    generator->RegisterSlab(this);
  }

  const char* name = m_Def.GetName().GetCStr();
  m_bIsEntry = std::strstr(name, "entry") != nullptr;
  m_bIsExit = std::strstr(name, "exit") != nullptr;
  if (m_bIsEntry || m_bIsExit) SetupElevator(animations);
}

void CGameSlab::OnDestroy() {
  CGameWorld* world = GetGameWorld();
  if (!world || !world->m_spLocators) return;
  const Vec3 position = GetPosition();
  if (!world->m_spLocators->FindLocatorAtCell(CWorldGrid::KeyFromPoint(position.x, position.z))) return;

  for (i32 i = 0; i < kSize; ++i) {
    for (i32 j = 0; j < kSize; ++j) {
      CWorldGrid::SGridCell* cell = world->m_Grid.GetCell(GetCellKey(i, j));
      if (cell && HoldsData(*cell)) CWorldGrid::ResetCell(*cell);
    }
  }
  // The effects and the others in the order the slab brought them in.
  RemoveInstancesInside(world->m_spLocators.Get());
  RemoveInstancesInside(world->m_spLights.Get());
  RemoveInstancesInside(world->m_spEffects.Get());
  RemoveInstancesInside(world->m_spTriggers.Get());

  TArray<TWeakPtr<CSGAnimation>>& animations = world->m_aSceneAnimations;
  for (u32 i = 0; i < animations.GetCount();) {
    if (animations[i].Get()) {
      ++i;
    } else {
      animations.RemoveAt(i);
    }
  }
}

// --- Own operations ---------------------------------------------------------------------------

u32 CGameSlab::GetCellKey(i32 i, i32 j) const {
  const Vec3 position = GetPosition();
  const u32 origin = CWorldGrid::KeyFromPoint(position.x, position.z);
  return CWorldGrid::StepKey(origin, i * m_XAxis.m_iX + j * m_ZAxis.m_iX, i * m_XAxis.m_iZ + j * m_ZAxis.m_iZ);
}

bool CGameSlab::IsInsideSquare(float x, float z) const {
  const Vec3 position = GetPosition();
  const i32 wx = kSize * (m_XAxis.m_iX + m_ZAxis.m_iX);
  const i32 wz = kSize * (m_XAxis.m_iZ + m_ZAxis.m_iZ);
  const float x0 = wx <= 0 ? position.x + static_cast<float>(wx) : position.x;
  const float z0 = wz <= 0 ? position.z + static_cast<float>(wz) : position.z;
  const i32 lowX = static_cast<i32>(x0);
  const i32 lowZ = static_cast<i32>(z0);
  const i32 px = static_cast<i32>(x);
  const i32 pz = static_cast<i32>(z);
  return lowX <= px && px <= lowX + std::abs(wx) && lowZ <= pz && pz <= lowZ + std::abs(wz);
}

void CGameSlab::RemoveInstancesInside(CDBGameInstanceContainer* container) {
  if (!container) return;
  const CDBNodePtr root = container->GetInstanceRoot();
  for (u32 i = 0; i < root.GetChildCount();) {
    const CDBNodePtr child = root.GetChild(i);
    IDBGameInstance* instance = KindCast<IDBGameInstance>(child.Get());
    bool removed = false;
    if (instance && !KindCast<CDBGameSlabDef>(instance->GetDef().Get())) {
      const Vec3 at = instance->GetPosition();
      // A container that refuses the removal must not hold the walk at
      // this index for good.
      removed = IsInsideSquare(at.x, at.z) && container->RemoveInstance(child);
    }
    if (!removed) ++i;
  }
}

float CGameSlab::GetChannel(i32 index) const {
  return index >= 1 && index <= kChannelCount ? m_afChannels[index - 1] : 0.0f;
}

void CGameSlab::SetChannel(i32 index, float value) {
  if (index >= 1 && index <= kChannelCount) m_afChannels[index - 1] = value;
}

bool CGameSlab::IsSpawnSpotBlocked(CDBGameLocator* locator, bool checkAhead) {
  CGameWorld* world = GetGameWorld();
  if (!locator || !world) return false;
  const Vec3 p = locator->GetPosition();
  const u32 k = locator->m_uPositionKey;
  if (checkAhead) {
    Vec3 d = locator->GetLookAt() - p;
    d = d.LengthSquared() > kNoDirection ? Normalise(d) : Vec3{};
    const Vec3 ahead = p + d * 2.0f;
    // Facing nowhere, the step aims at the locator's own cell, which no
    // walk reaches: such a spot counts as blocked.
    if (!world->m_GridQueries.TraceMove(nullptr, p, CellCentre(CWorldGrid::KeyFromPoint(ahead.x, ahead.z))))
      return true;
  }
  for (i32 dx = -1; dx <= 1; ++dx) {
    for (i32 dz = -1; dz <= 1; ++dz) {
      if (dx == 0 && dz == 0) continue;
      if (!world->m_GridQueries.TraceMove(nullptr, p, CellCentre(CWorldGrid::StepKey(k, dx, dz)))) return true;
    }
  }
  return false;
}

}  // namespace vost
