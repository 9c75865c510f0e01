// The death of a character: its sound, its loot, the "OnDeath" hook, the
// fall onto free ground, the kill count and the death effect. The puppet
// reports dead from the fall on, so a character dies once and its message
// handling drops everything after.

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/GameEffects.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "platform/Platform.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"
#include "sound/SoundManager.h"
#include "world/PhysicsNode.h"

namespace vost {

namespace {

/// The kind-D creature's loot waits this long after death.
constexpr float kKindDLootDelay = 1.6f;
/// 0.8 of a dead character's hit height.
constexpr float kDeathFxHeight = 0.16f;
/// The ground directions a body may fall along, in the order they are tried.
constexpr Vec3 kFallDirections[8] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1},  {0, 0, -1},
                                     {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
/// Dead this long, the game-over page may show.
constexpr float kDeadLongEnough = 2.5f;

}  // namespace

void CGameCharacter::Die(bool gib) {
  if (!m_pPuppet || m_pPuppet->IsDead()) return;
  const Vec3 position = GetPosition();
  IGameServices* app = GetServices();
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  if (sound && m_DeathSound.IsValid()) sound->PlayAt(m_DeathSound, &position, 1.0f, 1.0f, 1.0f);
  if (m_bKindD) {
    m_fLootDropDelay = kKindDLootDelay;
  } else {
    DropLoot();
  }
  RunHook(kHookOnDeath);
  m_pPuppet->DieFalling(PickFallDirection(position), gib);
  m_fDeadFade = 0.0f;
  m_fDeadTime = 0.0f;
  CGameWorld* world = GetGameWorld();
  if (world) world->AddKill(this);
  for (TSmartPtr<CRefObject>& effect : m_pAfflictFx) effect.Reset();
  PlayDeathEffect(position);
  if (world) {
    CWorldGrid::SGridCell* cell = world->m_Grid.FindCellToWrite(m_uGridCell);
    if (cell && cell->m_Character.Get() == this) cell->m_Character.Reset();
  }
  // Queries skip the body from now on.
  for (CPhysicsNode* node : {m_pHitNode, m_pBodyNode}) {
    if (node) node->m_uFlags |= CPhysicsNode::kFlagDisabled;
  }
}

Vec3 CGameCharacter::PickFallDirection(const Vec3& position) {
  CGameWorld* world = GetGameWorld();
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  const u32 start = random ? random->Next() & 7u : 0u;
  for (u32 i = 0; i < 8; ++i) {
    const Vec3& direction = kFallDirections[(start + i) & 7u];
    if (world && world->m_GridQueries.TraceMove(this, position, position + direction)) return direction;
  }
  return kFallDirections[0];
}

void CGameCharacter::PlayDeathEffect(const Vec3& position) {
  CGameWorld* world = GetGameWorld();
  if (!m_DeathFx.IsValid() || !world || !world->m_spEffects) return;
  Matrix43 place;
  if (m_pPuppet && SG::GetWorldMatrixByName(m_pPuppet->GetScene(), "slimeEmitter", place)) {
    // The body lies still: the effect stays where the emitter is now.
    world->m_spEffects->PlayFX(m_DeathFx, place.rows[3], place.rows[2], this, nullptr, nullptr);
    return;
  }
  world->m_spEffects->SpawnAt(m_DeathFx, position + Vec3{0.0f, kDeathFxHeight, 0.0f}, this, nullptr);
}

bool CGameCharacter::IsDeadLongEnough() const {
  return m_pPuppet && m_pPuppet->IsDead() && m_pPuppet->m_fDeathTime > kDeadLongEnough;
}

}  // namespace vost
