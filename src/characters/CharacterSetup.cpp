// A character's set-up from its definition ("game_char"): the puppet, the
// health and shield figures, the two collision bodies, the shield visual and
// the AI, the starting gear, the effect slots and sounds, the noise sources
// and the shader blocks; from outside the definition, the outfit's model and
// the animations a nest plays on the creatures it releases. Then its spawn
// instance: where the locator puts it, what it starts with, its script set and
// hooks, its AI's set-up, its bounty class and the world's counters; placing
// it later; and the instance's end.

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "floors/FloorDifficulty.h"
#include "foundation/MessageText.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameWeaponDef.h"
#include "platform/Platform.h"
#include "scenegraph/SGPolyShape.h"
#include "services/GameServices.h"
#include "shaders/ASInstanceEnv.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/WorldLocator.h"

#include <cstring>

namespace vost {

namespace {

/// The surfaces of the footstep slots and the motion states, in slot order.
const char* const kStepNames[CCharacterLook::kStepFxCount] = {"dirt", "wood", "metal", "stone", "water"};
const char* const kMotionNames[CCharacterLook::kMotionFxCount] = {"idle", "subidle", "submerge", "submove", "emerge"};
/// Sounds bound to a character fade out over this.
constexpr float kSoundFade = 0.1f;

float Real(const CDBNodePtr& def, const char* name, float fallback) {
  return CDBNode::GetRealByURL(def, CDBURL(name), fallback);
}

bool Bool(const CDBNodePtr& def, const char* name, bool fallback) {
  return CDBNode::GetBoolByURL(def, CDBURL(name), fallback);
}

const String& Text(const CDBNodePtr& def, const char* name) {
  static const String kEmpty;
  return CDBNode::GetStringByURL(def, CDBURL(name), kEmpty);
}

/// The child of `parent` named `name`; none for an empty name.
CDBNodePtr Child(const CDBNodePtr& parent, const String& name) {
  if (parent.IsNull() || name.IsEmpty()) return CDBNodePtr();
  return parent.Resolve(CDBURL(name.GetCStr()));
}

/// The creature health factor of the floor: 100 + 15 d, as an integer.
float FloorHealthScale(const IGameServices* app) {
  const CFloorDifficulty* difficulty = app ? app->GetFloorDifficulty() : nullptr;
  return difficulty ? static_cast<float>(difficulty->GetHealthScale()) : 100.0f;
}

/// Gives `body` its placement, inserts it and names the owner on its chain.
void Place(CPhysicsNode* body, const Matrix43& local, CCollisionWorld* collision, CWorldObject* owner) {
  body->SetTransformOverride(local);
  body->SetTransform(kMatrix43Identity);
  if (collision) collision->AddNode(body, true);
  for (CPhysicsNode* node = body; node; node = node->m_pChain) node->m_pOwner = owner;
}

Matrix43 RaisedBy(float height) {
  Matrix43 local = kMatrix43Identity;
  local.rows[3] = Vec3{0, height, 0};
  return local;
}

/// The hook scripts' names, in hook order.
const char* const kHookNames[CGameCharacter::kHookCount] = {
    "OnDamage",   "OnHealth75", "OnHealth50", "OnHealth25", "OnDeath",  "OnShield75",
    "OnShield50", "OnShield25", "OnShield0",  "OnShoot",    "OnCrouch",
};

/// Floor heights are stored in 1/256 units.
constexpr float kFloorUnit = 1.0f / 256.0f;

const String& InstanceText(const CDBNodePtr& node, const char* name) {
  static const String kEmpty;
  return CDBNode::GetStringByURL(node, CDBURL(name), kEmpty);
}

}  // namespace

void CGameCharacter::ReadStats() {
  m_Vitals.m_fMaxHealth = Real(m_Def, "max_health", 100.0f);
  if (IsPlayer()) {
    m_fPlayerFactor = 1.0f;
  } else {
    m_Vitals.m_fMaxHealth *= FloorHealthScale(GetServices());
  }
  m_Vitals.m_fHealth = m_Vitals.m_fMaxHealth * Real(m_Def, "start_health_mod", 1.0f);
  m_Vitals.m_fMaxShield = Real(m_Def, "max_shield", 50.0f);
  m_Vitals.m_fShield = m_Vitals.m_fMaxShield * Real(m_Def, "start_shield_mod", 1.0f);
  m_Vitals.m_fShieldDelay = Real(m_Def, "shield_delay", 3.0f);
  m_Vitals.m_fHealthRegen = Real(m_Def, "health_regen", 0.0f);
  m_Vitals.m_fShieldRegen = Real(m_Def, "shield_regen", 1.0f);
}

namespace {

/// Binds one effect slot from the entry node `entry`: "type" exactly "fx"
/// makes an effect, anything else a sound bound to the owner.
void BindSlot(SCharacterFx& slot, const CDBNodePtr& entry, CGameCharacter* owner, bool deferred) {
  if (entry.IsNull()) return;
  slot.m_bUsed = 1;
  if (std::strcmp(Text(entry, "type").GetCStr(), "fx") == 0) {
    slot.m_FxNode = entry;
    return;
  }
  slot.m_Sound.PlayAttached(entry, owner, deferred, CDBNodePtr(), kSoundFade);
}

CDBNodePtr Link(const CDBNodePtr& holder, const char* name) {
  if (holder.IsNull()) return CDBNodePtr();
  return CDBNode::GetLinkByURL(holder, CDBURL(name), CDBNodePtr());
}

}  // namespace

bool CGameCharacter::InitFromDef() {
  // Setup has just named the world, perhaps a new one where an earlier one
  // stood: the kept answer of GetGameWorld is worked out again.
  CastGameWorld();
  if (!CWorldActor::InitFromDef() || !m_Def.GetDatabase()) return false;
  CDBManager* database = m_Def.GetDatabase();
  const CDBNodePtr root = database->GetRoot();

  m_pPuppet = new (std::nothrow) CGamePuppet();
  CGamePuppet::NoteLifeWrite();
  if (!m_pPuppet) return false;
  m_pPuppet->SetSightOwner(this);
  if (!m_pPuppet->Build(m_Def, GetFactoryContext())) {
    if (CGameWorld* world = GetGameWorld()) {
      String text;
      text.Format("game: the character '%s' has no puppet: %s",
                  MessageText(CDBURL(m_Def).ToString().GetCStr()).GetCStr(), m_pPuppet->GetBuildFault().GetCStr());
      world->ReportContentFault(m_Def, text);
    }
    return false;
  }
  if (!m_pPuppet->GetScene()) return false;
  SetSceneNode(m_pPuppet->GetScene());
  // A new node may stand where a released one stood: its block is found
  // again rather than compared by the node's address.
  FindSpatialBlock();
  ReadStats();
  m_Motion.m_fSubmergeDur = Real(m_Def, "submerge_dur", 0.0f);
  m_Motion.m_fSubmergeCooldown = Real(m_Def, "submerge_cd", 0.0f);
  m_Motion.m_fSubmergeTimer = m_Motion.m_fSubmergeDur + m_Motion.m_fSubmergeCooldown;
  m_bLimitedHud = Bool(m_Def, "limited_hud", false);
  ReadSizes();
  if (!MakeBodies()) return false;
  SetFaction(CDBNode::GetIntByURL(m_Def, CDBURL("faction"), 0));
  m_fCloak = m_fCloakShown = 0.0f;

  if (m_Vitals.m_fShield > 0.0f) {
    m_pShieldVisual = new (std::nothrow) CShieldVisual();
    const CDBNodePtr shield = Child(m_Def, String("shield"));
    if (!m_pShieldVisual || shield.IsNull() || !m_pShieldVisual->Init(shield, GetGameWorld())) {
      // Nothing in the collision world may name a dropped character.
      m_pShieldVisual.Reset();
      EndBodies();
      return false;
    }
  } else {
    m_pShieldVisual.Reset();
  }
  if (Bool(m_Def, "ai", false)) m_pAI = CAIController::Create(this);

  m_Gear.GiveStartingGear(root);
  BindEffects(root);

  for (CNoiseSource* noise : {&m_NoiseLeftFoot, &m_NoiseRightFoot}) {
    noise->m_Source = this;
    noise->m_uKind = 0;
    noise->m_fRadius = 1.0f;
    noise->m_fLoudness = 0.5f;
    noise->m_fDuration = 0.5f;
    noise->m_fDecayFactor = 2.0f;
    noise->m_fDecayRate = 0.1f;
  }
  m_Motion.m_fAimTime = 0.0f;
  m_Look.m_pShaderEnv = new (std::nothrow) CASInstanceEnv();
  // A new block may take a freed block's address: its tint is written afresh.
  m_Look.m_pTintBlock = nullptr;
  m_Look.m_pShaderEnv2 = new (std::nothrow) CASInstanceEnv();
  m_DeathFx = Link(m_Def, "death_fx");
  m_BurnFx = Link(m_Def, "burn_fx");
  m_ElectrifyFx = Link(m_Def, "electrify_fx");
  m_FreezeFx = Link(m_Def, "freeze_fx");
  const CDBNodePtr samples = Child(root, String("samples"));
  m_Look.m_BodyCoverSample = Child(samples, String("body_cover"));
  m_InteractFailSample = Child(samples, String("interact_fail"));
  m_InteractOkSample = Child(samples, String("interact_ok"));
  m_Look.m_cGlowColor = CDBNode::GetColor4ByURL(m_Def, CDBURL("glow_color"), Color4{1, 1, 1, 1});
  m_fComboValue = Real(m_Def, "combo_value", 1.0f);
  m_iScoreValue = CDBNode::GetIntByURL(m_Def, CDBURL("score_value"), 100);
  m_Gear.m_iLootDropCount = CDBNode::GetIntByURL(m_Def, CDBURL("loot_drop_count"), 1);
  // Case matters: "Gorran_D..." is not the D kind.
  m_bKindD = std::strncmp(m_Def.GetName().GetCStr(), "gorran_D", 8) == 0 ? 1 : 0;
  return true;
}

void CGameCharacter::ReadSizes() {
  m_Motion.m_fColRadius = 0.35f;
  m_Motion.m_fColHeight = 1.5f;
  m_Motion.m_fColStep = 0.3f;
  m_Motion.m_fHitRadius = 0.6f;
  m_Motion.m_fHitHeight = 1.9f;
  m_Motion.m_fHitHeightCrouch = 0.9f;
  m_bBigDude = Bool(m_Def, "big_dude", false);
  m_Look.m_bDeadFade = Bool(m_Def, "dead_fade", true);
  m_Motion.m_fFixedEyes = Real(m_Def, "fixed_eyes", -10.0f);
  m_Motion.m_fHitRadius = Real(m_Def, "hit_radius", m_Motion.m_fHitRadius);
  m_Motion.m_fHitHeight = Real(m_Def, "hit_height", m_Motion.m_fHitHeight);
  m_Motion.m_fHitHeightCrouch = Real(m_Def, "hit_height_crouch", m_Motion.m_fHitHeightCrouch);
  m_Motion.m_fColRadius = Real(m_Def, "col_radius", m_Motion.m_fColRadius);
  m_Motion.m_fColStep = Real(m_Def, "col_step", m_Motion.m_fColStep);
  m_Motion.m_fColHeight = Real(m_Def, "col_height", m_Motion.m_fColHeight + m_Motion.m_fColStep) - m_Motion.m_fColStep;
  m_Motion.NoteSightPoint();
}

bool CGameCharacter::MakeBodies() {
  CGameWorld* world = GetGameWorld();
  CCollisionWorld* collision = world ? world->GetCollisionWorld() : nullptr;
  const float h = m_Motion.m_fColHeight;
  CPhysicsCapsule* body = new (std::nothrow) CPhysicsCapsule(m_Motion.m_fColRadius, h * 0.5f - m_Motion.m_fColRadius);
  if (!body) return false;
  Place(body, RaisedBy(m_Motion.m_fColStep + h * 0.5f), collision, this);
  body->m_uFlags |= CPhysicsNode::kFlagTestGround | CPhysicsNode::kFlagTestWalls;
  m_pBodyNode = body;

  CPhysicsCylinder* hit = new (std::nothrow) CPhysicsCylinder(m_Motion.m_fHitRadius, m_Motion.m_fHitHeight * 0.5f);
  if (!hit) {
    EndBodies();
    return false;
  }
  Place(hit, RaisedBy(m_Motion.m_fHitHeight * 0.5f), collision, this);
  hit->m_uFlags &= ~(CPhysicsNode::kFlagTestGround | CPhysicsNode::kFlagTestWalls | CPhysicsNode::kFlagTestNodes);
  hit->m_uCollisionMask = 6;
  m_pHitNode = hit;
  return true;
}

void CGameCharacter::EndBodies() {
  for (CPhysicsNode** node : {&m_pHitNode, &m_pBodyNode}) {
    if (*node) (*node)->Destroy();
    *node = nullptr;
  }
}

void CGameCharacter::BindEffects(const CDBNodePtr& root) {
  const CDBNodePtr fx = Child(Child(Child(root, String("game")), String("actor_fx")), Text(m_Def, "fx"));
  const CDBNodePtr step = Child(fx, String("step"));
  for (u32 i = 0; i < CCharacterLook::kStepFxCount; ++i)
    BindSlot(m_Look.m_aStepFx[i], Link(step, kStepNames[i]), this, true);
  for (u32 i = 0; i < CCharacterLook::kMotionFxCount; ++i)
    BindSlot(m_Look.m_aMotionFx[i], Link(fx, kMotionNames[i]), this, false);
  m_Look.m_uMotionFxTicked = (1u << CCharacterLook::kMotionFxCount) - 1u;
  const CDBNodePtr samples = Child(root, String("samples"));
  m_HitSound = Child(samples, Text(fx, "hit_sound"));
  m_DeathSound = Child(samples, Text(fx, "death_sound"));
  const CDBNodePtr idle = Child(samples, Text(fx, "idle_sound"));
  if (idle.IsValid()) m_Look.m_IdleSound.Play3D(idle, &GetPosition(), false, CDBNodePtr(), kSoundFade);
  m_Look.NoteFxBound();
  m_uMaterial = static_cast<u32>(CGameWorld::MaterialFromName(Text(fx, "material"), kMaterialFlesh));
}

bool CGameCharacter::ApplyOutfitModel(const CDBNodePtr& node) {
  const CDBNodePtr definition = CDBNode::GetLinkByURL(node, CDBURL("def"), CDBNodePtr());
  if (definition.IsNull()) return false;
  TSmartPtr<CGamePuppet> puppet(new (std::nothrow) CGamePuppet());
  if (!puppet || !puppet->Build(definition, GetFactoryContext()) || !puppet->GetScene()) return false;

  const CSGSpatialBlock* spatial = GetSpatial();
  const Matrix43 kept = spatial ? spatial->m_World.m_Transform : kMatrix43Identity;
  SetDef(definition);
  m_pPuppet = puppet;
  m_pPuppet->SetSightOwner(this);
  CGamePuppet::NoteLifeWrite();
  SetSceneNode(m_pPuppet->GetScene());
  // A new node may stand where a released one stood: its block is found
  // again rather than compared by the node's address.
  FindSpatialBlock();
  m_pPuppet->SetTransform(kept);
  ReadStats();
  m_Motion.NoteSightPoint();
  // Taken again, they attach to the new model.
  for (const TSmartPtr<CGameEquipment>& equipment : m_Gear.m_aEquipment) {
    if (equipment) equipment->SetOwner(this);
  }
  for (const TSmartPtr<CGameWeapon>& weapon : m_Gear.m_aWeapons) {
    if (weapon) weapon->SetOwner(this);
  }
  // An outfit may be worn with no weapon carried.
  if (!m_Gear.m_aWeapons.IsEmpty()) m_Gear.SelectWeapon(0);
  return true;
}

void CGameCharacter::PlaySpawnedFromNest() {
  if (m_pPuppet) m_pPuppet->PlaySpawnedFromNest();
}

void CGameCharacter::PlaySpawnedSomething() {
  if (m_pPuppet) m_pPuppet->PlaySpawnedSomething();
}

void CGameCharacter::ApplyInstance(const CWorldLocator* instance) {
  // A spawn without a locator reads as an empty one at the identity.
  CWorldLocator empty;
  const CWorldLocator& locator = instance ? *instance : empty;
  Matrix43 transform = locator.m_Transform;
  if (!locator.GetName().IsEmpty()) SetNameFromCString(locator.GetName().GetCStr());
  CGameWorld* world = GetGameWorld();
  if ((locator.m_uiInstanceFlags & 1u) && world) {
    Vec3& position = transform.rows[3];
    const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(CWorldGrid::KeyFromPoint(position.x, position.z));
    position.y = static_cast<float>(cell.m_iFloor) * kFloorUnit;
  }
  CDBManager* database = m_Def.GetDatabase();
  const String& dropPath = InstanceText(locator.m_Def, "drop_item");
  if (database && !dropPath.IsEmpty()) {
    const CDBNodePtr drop = database->GetRoot().ResolveString(dropPath);
    if (drop.IsValid()) m_Gear.GiveItem(drop, true);
  }
  if (m_pWorld) m_pWorld->AttachObject(this);
  SetTransform(transform);
  m_Look.m_bInDrawRange = 0;
  m_Look.m_bDiscovered = 0;
  m_Look.m_fDrawFade = 0.0f;
  m_Vitals.m_fHealth = m_Vitals.m_fMaxHealth * locator.GetReal("start_health_mod", 1.0f);
  m_Vitals.m_fShield = m_Vitals.m_fMaxShield * locator.GetReal("start_shield_mod", 1.0f);
  m_Vitals.m_fHealTime = 0.0f;
  m_Vitals.m_fHealRate = 0.0f;
  m_Vitals.m_uHealFlags = 1;
  CWorldActor::ApplyInstance(&locator);
  if (!database) return;
  ApplyScripts(locator);
}

void CGameCharacter::ApplyScripts(const CWorldLocator& locator) {
  CGameWorld* world = GetGameWorld();
  String setName = InstanceText(locator.m_Def, "script");
  if (setName.IsEmpty() || setName.GetCStr()[0] == '/') setName = GetName();
  CDBNodePtr scripts = world ? world->GetWorldNode() : CDBNodePtr();
  if (scripts.IsValid()) scripts = scripts.Resolve(CDBURL("script"));
  if (scripts.IsValid() && !setName.IsEmpty()) scripts = scripts.Resolve(CDBURL(setName.GetCStr()));
  m_Scripts.Start(world, scripts.IsValid() ? scripts : CDBNodePtr(), this);
  for (u32 i = 0; i < kHookCount; ++i) m_aHookScripts[i] = m_Scripts.FindScript(kHookNames[i]);
  m_Motion.m_bHasOnEnter = m_Scripts.HasScript("OnEnter") ? 1 : 0;
  m_Motion.m_bHasOnLeave = m_Scripts.HasScript("OnLeave") ? 1 : 0;
  if (m_pAI) m_pAI->Setup(const_cast<CWorldLocator&>(locator));
  const CDBNodePtr bounty = CDBNode::GetLinkByURL(locator.m_Def, CDBURL("bounty"), CDBNodePtr());
  m_iBounty = static_cast<i32>(static_cast<u32>(CDBNode::GetIntByURL(bounty, CDBURL("i"), 0)));
  const Vec3& position = GetPosition();
  m_Motion.m_uGridCell = CWorldGrid::KeyFromPoint(position.x, position.z);
  m_Motion.m_bCellEntered = 0;
  const String& task = InstanceText(locator.m_Def, "task");
  if (!task.IsEmpty() && m_pPuppet) m_pPuppet->PlayAction(task.GetCStr());
  m_Vitals.m_fDeadTime = 0.0f;
  m_Look.m_fDeadFade = 0.0f;
  for (float& timer : m_Vitals.m_afAfflictionTimers) timer = 0.0f;
  m_Vitals.NoteAfflictions();
  for (float& timer : m_Vitals.m_afStatusTimers) timer = 0.0f;
  m_Vitals.NoteStatuses();
  for (float& rate : m_Vitals.m_afStatusRates) rate = 0.0f;
  m_Spawner.Setup(m_Def.ResolveChild("ai"), this);
  if (world) world->AddCharacter(this);
}

void CGameCharacter::SetTransform(const Matrix43& transform) {
  if (m_pPuppet) m_pPuppet->SetTransform(transform);
  if (m_pShieldVisual) m_pShieldVisual->SetTransform(transform);
  m_Motion.m_vVelocity = Vec3{};
  m_Motion.m_vContactPush = Vec3{};
  m_Motion.m_bContactPushPending = 0;
  m_Motion.m_vPrevPosition = transform.rows[3];
  for (CPhysicsNode* node : {m_pBodyNode, m_pHitNode}) {
    if (node) node->Reinsert(transform);
  }
  m_Motion.m_fAimTime = 0.0f;
  m_Motion.m_vFacing = transform.rows[2];
}

void CGameCharacter::OnDestroy() {
  if (CGameWorld* world = GetGameWorld()) {
    CWorldGrid::SGridCell* cell = world->m_Grid.FindCellToWrite(m_Motion.m_uGridCell);
    if (cell && cell->m_Character.Get() == this) cell->m_Character.Reset();
  }
  m_pPuppet.Reset();
  CGamePuppet::NoteLifeWrite();
  // Only here (or in a set-up that fails after making them) do the collision
  // nodes end; the destructor leaves them alone.
  EndBodies();
  while (!m_Gear.m_aItems.IsEmpty()) m_Gear.RemoveItemAt(0);
  while (!m_Gear.m_aEquipment.IsEmpty()) m_Gear.RemoveEquipmentAt(0);
  while (!m_Gear.m_aWeapons.IsEmpty()) m_Gear.RemoveWeaponAt(0);
  if (CGameWorld* world = GetGameWorld(); world && m_Def.GetDatabase()) world->RemoveCharacter(this);
  CWorldActor::OnDestroy();
}

void CGameCharacter::RunHook(EHook hook) {
  if (hook < kHookCount && m_aHookScripts[hook].IsValid()) m_Scripts.Run(m_aHookScripts[hook]);
}

}  // namespace vost
