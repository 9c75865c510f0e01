// The character's spawn instance: where the locator puts it, what it starts
// with, its script set and hooks, its AI's set-up, its bounty class and the
// world's counters; placing it later; and the instance's end.

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "gameworld/GameWorld.h"
#include "world/PhysicsNode.h"
#include "world/WorldLocator.h"

namespace vost {

namespace {

/// The hook scripts' names, in hook order.
const char* const kHookNames[CGameCharacter::kHookCount] = {
    "OnDamage",   "OnHealth75", "OnHealth50", "OnHealth25", "OnDeath",  "OnShield75",
    "OnShield50", "OnShield25", "OnShield0",  "OnShoot",    "OnCrouch",
};

/// Floor heights are stored in 1/256 units.
constexpr float kFloorUnit = 1.0f / 256.0f;

// The result is a reference, so the empty fallback is static: a local one would be gone before the
// caller read it.
const String& InstanceText(const CDBNodePtr& node, const char* name) {
  static const String kEmpty;
  return CDBNode::GetStringByURL(node, CDBURL(name), kEmpty);
}

}  // namespace

// Places the character first, then sets its vitals, and hands over to ApplyScripts last, which
// relies on the name, position and world set here.
void CGameCharacter::ApplyInstance(const CWorldLocator* instance) {
  // A spawn without a locator reads as an empty one at the identity.
  CWorldLocator empty;
  const CWorldLocator& locator = instance ? *instance : empty;
  Matrix43 transform = locator.m_Transform;
  // An unnamed locator leaves the current name alone. ApplyScripts may look the script set up by
  // this name, so it has to be settled before that call.
  if (!locator.GetName().IsEmpty()) SetNameFromCString(locator.GetName().GetCStr());
  CGameWorld* world = GetGameWorld();
  // Bit 0 drops the spawn onto its cell's floor, replacing the locator's own height: a stored
  // floor of 384 gives y = 1.5. An occupant's height is not added, unlike in HoldOnGround.
  if ((locator.m_uiInstanceFlags & 1u) && world) {
    Vec3& position = transform.rows[3];
    const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(CWorldGrid::KeyFromPoint(position.x, position.z));
    position.y = static_cast<float>(cell.m_iFloor) * kFloorUnit;
  }
  CDBManager* database = m_Def.GetDatabase();
  const String& dropPath = InstanceText(locator.m_Def, "drop_item");
  if (database && !dropPath.IsEmpty()) {
    const CDBNodePtr drop = database->GetRoot().ResolveString(dropPath);
    if (drop.IsValid()) GiveItem(drop, true);
  }
  if (m_pWorld) m_pWorld->AttachObject(this);
  SetTransform(transform);
  m_bInDrawRange = 0;
  m_bDiscovered = 0;
  m_fDrawFade = 0.0f;
  // The locator gives a share of the maximum, not an amount: 0.5 with a maximum of 200 starts at
  // 100. Without the entry the character starts full.
  m_fHealth = m_fMaxHealth * locator.GetReal("start_health_mod", 1.0f);
  m_fShield = m_fMaxShield * locator.GetReal("start_shield_mod", 1.0f);
  m_fHealTime = 0.0f;
  m_fHealRate = 0.0f;
  m_uHealFlags = 1;
  CWorldActor::ApplyInstance(&locator);
  // A character whose definition has no database gets no scripts and is never added to the world's
  // characters; OnDestroy tests the same condition before removing it.
  if (!database) return;
  ApplyScripts(locator);
}

void CGameCharacter::ApplyScripts(const CWorldLocator& locator) {
  CGameWorld* world = GetGameWorld();
  String setName = InstanceText(locator.m_Def, "script");
  // An empty name, or one that begins with a slash, falls back to the character's own name.
  if (setName.IsEmpty() || setName.GetCStr()[0] == '/') setName = GetName();
  CDBNodePtr scripts = world ? world->GetWorldNode() : CDBNodePtr();
  if (scripts.IsValid()) scripts = scripts.Resolve(CDBURL("script"));
  if (scripts.IsValid() && !setName.IsEmpty()) scripts = scripts.Resolve(CDBURL(setName.GetCStr()));
  m_Scripts.Start(world, scripts.IsValid() ? scripts : CDBNodePtr(), this);
  // Looked up once here, so RunHook can go by index; the name table must therefore keep the order
  // of EHook.
  for (u32 i = 0; i < kHookCount; ++i) m_aHookScripts[i] = m_Scripts.FindScript(kHookNames[i]);
  m_Motion.m_bHasOnEnter = m_Scripts.HasScript("OnEnter") ? 1 : 0;
  m_Motion.m_bHasOnLeave = m_Scripts.HasScript("OnLeave") ? 1 : 0;
  if (m_pAI) m_pAI->Setup(const_cast<CWorldLocator&>(locator));
  const CDBNodePtr bounty = CDBNode::GetLinkByURL(locator.m_Def, CDBURL("bounty"), CDBNodePtr());
  m_iBounty = static_cast<i32>(static_cast<u32>(CDBNode::GetIntByURL(bounty, CDBURL("i"), 0)));
  const Vec3& position = GetPosition();
  // Keeps the key of the cell stood in now; OnDestroy uses the stored key to find the cell to
  // clear.
  m_Motion.m_uGridCell = CWorldGrid::KeyFromPoint(position.x, position.z);
  m_Motion.m_bCellEntered = 0;
  const String& task = InstanceText(locator.m_Def, "task");
  if (!task.IsEmpty() && m_pPuppet) m_pPuppet->PlayAction(task.GetCStr());
  m_fDeadTime = 0.0f;
  m_fDeadFade = 0.0f;
  for (float& timer : m_afAfflictionTimers) timer = 0.0f;
  NoteAfflictions();
  for (float& timer : m_afStatusTimers) timer = 0.0f;
  NoteStatuses();
  for (float& rate : m_afStatusRates) rate = 0.0f;
  m_Spawner.Setup(m_Def.ResolveChild("ai"), this);
  if (world) world->AddCharacter(this);
}

// A placement, not a movement: velocity and any waiting contact push are dropped, so nothing from
// the old place carries the character on from the new one.
void CGameCharacter::SetTransform(const Matrix43& transform) {
  if (m_pPuppet) m_pPuppet->SetTransform(transform);
  if (m_pShieldVisual) m_pShieldVisual->SetTransform(transform);
  m_Motion.m_vVelocity = Vec3{};
  m_Motion.m_vContactPush = Vec3{};
  m_Motion.m_bContactPushPending = 0;
  // Set to the new position so that the jump does not count as distance travelled.
  m_Motion.m_vPrevPosition = transform.rows[3];
  // Either node may be null. Reinserting at once lets casts find the character at its new place
  // without waiting for a physics step.
  for (CPhysicsNode* node : {m_pBodyNode, m_pHitNode}) {
    if (node) node->Reinsert(transform);
  }
  m_Motion.m_fAimTime = 0.0f;
  m_Motion.m_vFacing = transform.rows[2];
}

void CGameCharacter::OnDestroy() {
  if (CGameWorld* world = GetGameWorld()) {
    CWorldGrid::SGridCell* cell = world->m_Grid.FindCellToWrite(m_Motion.m_uGridCell);
    // Another character may have taken the cell since, so it is cleared only while it still names
    // this one.
    if (cell && cell->m_Character.Get() == this) cell->m_Character.Reset();
  }
  m_pPuppet.Reset();
  CGamePuppet::NoteLifeWrite();
  // Only here (or in a set-up that fails after making them) do the collision
  // nodes end; the destructor leaves them alone.
  EndBodies();
  while (!m_aItems.IsEmpty()) RemoveItemAt(0);
  while (!m_aEquipment.IsEmpty()) RemoveEquipmentAt(0);
  while (!m_aWeapons.IsEmpty()) RemoveWeaponAt(0);
  if (CGameWorld* world = GetGameWorld(); world && m_Def.GetDatabase()) world->RemoveCharacter(this);
  CWorldActor::OnDestroy();
}

void CGameCharacter::RunHook(EHook hook) {
  // An index out of range or a hook without a valid script does nothing, so callers such as DoFire
  // need not check first.
  if (hook < kHookCount && m_aHookScripts[hook].IsValid()) m_Scripts.Run(m_aHookScripts[hook]);
}

}  // namespace vost
