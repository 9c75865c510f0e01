// Script commands addressed to a character: the console's "signal" line,
// whose verbs CCharacterVerbs runs, and the placing, ordering and
// afflicting those verbs share with the rest of the game. Main thread.

#include "ai/AIController.h"
#include "characters/CharacterVerbs.h"
#include "characters/GameCharacter.h"
#include "database/NamedTable.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "gameworld/GamePaths.h"
#include "gameworld/GameWorld.h"
#include "objects/GameObject.h"

namespace vost {

namespace {

// An all-ones look-at key means the locator names no cell to face.
constexpr u32 kNoCell = 0xFFFFFFFFu;

}  // namespace

i32 CGameCharacter::OnScriptCommand(const CDBCommandCall& call) { return CCharacterVerbs::Run(*this, call); }

// Fills `transform` completely and also applies it to the character; on false neither has been
// touched.
bool CGameCharacter::PlaceAtLocator(const String& name, Matrix43& transform) {
  CGameWorld* world = GetGameWorld();
  if (name.IsEmpty() || !world || !world->m_spLocators) return false;
  const CDBGameLocator* locator = KindCast<CDBGameLocator>(world->m_spLocators->FindInstance(name));
  if (!locator) return false;
  const u32 cell = locator->m_uPositionKey;
  const u32 target = locator->m_uLookAtKey;
  const Vec3 position = world->m_Grid.GetCellPosition(cell);
  // Facing falls back to +x when the locator has no look-at cell or looks at its own.
  Vec3 forward{1, 0, 0};
  if (target != kNoCell && target != cell) {
    // Half a cell is added to aim at the target cell's centre, and the zero height keeps the
    // character upright. From (10.5, 7.5), cell (12, 7) gives (2, 0, 0), so forward is +x.
    const Vec3 toward{static_cast<float>(CWorldGrid::CellX(target)) + 0.5f - position.x, 0.0f,
                      static_cast<float>(CWorldGrid::CellZ(target)) + 0.5f - position.z};
    forward = Normalise(toward);
  }
  transform[2] = forward;
  // The up row is built from this one, so it must come first. Forward (1, 0, 0) gives (0, 0, -1)
  // here and (0, 1, 0) for up.
  transform[0] = Normalise(Cross(Vec3{0, 1, 0}, forward));
  transform[1] = Normalise(Cross(forward, transform[0]));
  transform[3] = position;
  SetTransform(transform);
  return true;
}

// Returns 1 once the AI has the order, else 0 with its orders unchanged.
i32 CGameCharacter::OrderAtTarget(i32 mode, const String& name, const String& priorityWord) {
  CGameWorld* world = GetGameWorld();
  if (!m_pAI || name.IsEmpty() || !world) return 0;
  const i32 priority = CCharacterVerbs::ReadPriority(priorityWord);
  IDBGameInstance* found = world->m_spLocators ? world->m_spLocators->FindInstance(name) : nullptr;
  if (CDBGameLocator* locator = KindCast<CDBGameLocator>(found)) {
    CWorldObject* object = locator->m_SpawnedObject.Get();
    if (object == this) return 0;
    if (mode == CCharacterVerbs::kOrderUse) {
      CGameObject* usable = KindCast<CGameObject>(object);
      if (!usable || !usable->CanBeUsed()) return 0;
      m_pAI->SetOrder(mode, priority, usable);
      return 1;
    }
    // A locator with no live spawned object becomes the target itself.
    m_pAI->SetOrder(mode, priority, object ? static_cast<CRefObject*>(object) : locator);
    return 1;
  }
  // Any instance found under the name among the locators, even of another kind, rules out a path;
  // only follow orders accept paths.
  if (found || mode != CCharacterVerbs::kOrderFollow || !world->m_spPaths) return 0;
  CDBGamePath* path = KindCast<CDBGamePath>(world->m_spPaths->FindInstance(name));
  if (!path) return 0;
  m_pAI->SetOrder(mode, priority, path);
  return 1;
}

}  // namespace vost
