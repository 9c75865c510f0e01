/*
 * Runs an item's life in the world and its hand-over to and from a holder. InitFromDef reads the
 * definition and makes the spheres, ApplyInstance puts the item in place, and Update then spins
 * it, flies it and works its trap. OnTouch and OnMessage set m_bArmed, and the next Update acts on
 * it. The spatial part's world transform is the shared state: GetPosition, the spheres and the
 * standing effect take their place from it, so code that moves the item writes it before calling
 * PlaceSpheres or MakeStandingFx.
 */
#include "items/GameItem.h"

#include "characters/GameCharacter.h"
#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "effects/DamageMessage.h"
#include "effects/GameEffects.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/WorldLocator.h"

#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CGameItem, "CGameItem", CWorldObject);
// Stored in reading order: the bytes 67 6D 49 54.
VOST_DEFINE_CLASS_RECORD(CGameItem, "gmIT", "game_item");

CGameItem::~CGameItem() { EndSpheres(); }

void CGameItem::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

CGameWorld* CGameItem::GetGameWorld() const { return KindCast<CGameWorld>(m_pWorld); }

IGameServices* CGameItem::GetServices() const {
  const CGameWorld* world = GetGameWorld();
  return world ? world->GetServices() : nullptr;
}

Vec3 CGameItem::GetPosition() const {
  const CSGSpatialBlock* spatial = GetSpatial();
  return spatial ? spatial->m_World.m_Transform[3] : Vec3{};
}

void CGameItem::SetLaunchVector(const Vec3& velocity) {
  m_vVelocity = velocity;
  m_bAtRest = false;
}

CPhysicsNode* CGameItem::MakeSphere(float radius, u32 flags, u32 group) {
  CCollisionWorld* collision = m_pWorld ? m_pWorld->GetCollisionWorld() : nullptr;
  CPhysicsSphere* sphere = new (std::nothrow) CPhysicsSphere(radius);
  if (!sphere) return nullptr;
  sphere->m_uFlags = flags;
  sphere->m_uCollisionMask = group;
  for (CPhysicsNode* node = sphere; node; node = node->m_pChain) node->m_pOwner = this;
  // Without a collision world the sphere is still returned, and PlaceSpheres adds it once there is
  // one.
  if (collision) collision->AddNode(sphere, true);
  return sphere;
}

void CGameItem::EndSpheres() {
  // Walks the addresses of the fields so that each is nulled after its node ends; the destructor's
  // call after OnDestroy then finds nothing left to destroy.
  for (CPhysicsNode** sphere : {&m_pPickupSphere, &m_pDamageSphere}) {
    if (*sphere) (*sphere)->Destroy();
    *sphere = nullptr;
  }
}

bool CGameItem::InitFromDef() {
  if (!CWorldObject::InitFromDef()) return false;
  IGameServices* app = GetServices();
  if (!app || !m_Def.LoadResources(app->GetFactoryContext(), 0)) return false;
  // The item moves its mesh by writing the transform, so it takes a clone and leaves the
  // definition's own mesh alone.
  if (CSGObject* mesh = KindCast<CSGObject>(m_Def.GetResourceByURL("mesh"))) SetSceneNode(mesh->Clone().Get());
  if (!GetSpatial()) return false;

  m_bIntersectOnDamage = m_Def->GetBool("intersection_on_dmg", true);
  m_iFiringsLeft = m_Def->GetInt("intersection_max", 0);
  m_fCooldown = m_Def->GetReal("intersection_cd", 1.0f);
  m_fUnspawnDelay = m_Def->GetReal("intersection_unspawn_delay", 0.0f);
  m_IntersectionFx = FindDefNode(m_Def->GetString("intersection_fx", String()).GetCStr());

  // Ends the spheres of an earlier set-up, whose pointers the next lines overwrite.
  EndSpheres();
  m_pPickupSphere = MakeSphere(m_Def->GetReal("radius", 0.75f), kPickupFlags, 1);
  if (m_iFiringsLeft > 0 && m_bIntersectOnDamage) m_pDamageSphere = MakeSphere(kDamageRadius, 0, kDamageGroup);

  m_bPickup = m_Def->GetBool("pickup", true);
  m_bConsumable = m_Def->GetBool("consumable", false);
  m_pMapIcon = m_Def.GetBoxObject("map_icon", nullptr);
  m_pHudIcon = m_Def.GetBoxObject("hud_icon", nullptr);
  m_pLockedIcon = m_Def.GetBoxObject("locked_icon", nullptr);
  m_bStackable = m_Def->GetBool("stackable", false);
  m_iMaxStack = m_Def->GetInt("max_stack", 0);
  m_PickupFx = FindDefNode(m_Def->GetString("fx_pickup", "/game.fx.item.pu_standard_use").GetCStr());
  m_iCollectibleType = m_Def->GetInt("collectible_type", 0);
  return true;
}

void CGameItem::ApplyInstance(const CWorldLocator* instance) {
  CSGSpatialBlock* spatial = GetSpatial();
  if (instance && spatial) {
    Matrix43 transform = instance->m_Transform;
    CGameWorld* world = GetGameWorld();
    if ((instance->m_uiInstanceFlags & kInstanceOnGround) && world) {
      const Vec3& at = transform[3];
      // Floor heights are kept in 256ths of a unit: an m_iFloor of 384 puts the item at y 1.5.
      transform[3].y =
          static_cast<float>(world->m_Grid.FindCell(CWorldGrid::KeyFromPoint(at.x, at.z)).m_iFloor) / 256.0f;
    }
    // The world transform is set by hand too, because PlaceSpheres and MakeStandingFx read it
    // further down in this same call.
    spatial->SetLocalTransform(transform);
    spatial->m_World.m_Transform = transform;
  }
  if (m_pWorld) m_pWorld->AttachObject(this);
  PlaceSpheres();
  if (CGameWorld* world = GetGameWorld()) world->AddItem(this);
  MakeStandingFx();
  CWorldObject::ApplyInstance(instance);
}

void CGameItem::PlaceSpheres() {
  const CSGSpatialBlock* spatial = GetSpatial();
  if (!spatial) return;
  CCollisionWorld* collision = m_pWorld ? m_pWorld->GetCollisionWorld() : nullptr;
  for (CPhysicsNode* sphere : {m_pPickupSphere, m_pDamageSphere}) {
    if (!sphere) continue;
    sphere->Reinsert(spatial->m_World.m_Transform);
    // A sphere taken out when the item was picked up has no world to go
    // back to by itself.
    if (!sphere->m_pWorld && collision) collision->AddNode(sphere, true);
  }
}

void CGameItem::MakeStandingFx() {
  m_spStandingFx.Reset();
  CGameWorld* world = GetGameWorld();
  const String link = m_Def.IsValid() ? m_Def->GetString("fx", String()) : String();
  if (!world || !world->m_spEffects || link.IsEmpty()) return;
  m_spStandingFx = world->m_spEffects->Spawn(FindDefNode(link.GetCStr()));
  if (m_spStandingFx) m_spStandingFx->SetPosition(GetPosition());
}

Vec3 CGameItem::Fly(float dt) {
  // Comes to 1 - 1.2 * dt: a step of 1/60 s keeps 0.98 of the velocity and one of 1/30 s keeps
  // 0.96.
  const float f = 1.0f + 0.02f * dt / (-1.0f / 60.0f);
  m_vVelocity.x *= f;
  m_vVelocity.z *= f;
  m_vVelocity.y = m_vVelocity.y * f - kGravity * dt;
  Vec3 move = m_vVelocity * dt;
  CCollisionWorld* collision = m_pWorld ? m_pWorld->GetCollisionWorld() : nullptr;
  if (!collision) return move;
  const Vec3 from = GetPosition();
  // Each retry starts from the same point with the whole step's bounced move; the distance covered
  // before a hit is given up, so the item does not advance to the surface.
  for (u32 cast = 0; cast < kMaxCasts; ++cast) {
    // A segment this short counts as no hit.
    if (Dot(move, move) < 0.0001f * 0.0001f) return move;
    if (!collision->SegmentCast(from, from + move, true, true)) return move;
    const Vec3 n = collision->GetHitRecord().m_vNormal;
    if (n.y > 0.9f && Dot(m_vVelocity, m_vVelocity) < 0.5f) {
      m_vVelocity = Vec3{};
      m_bAtRest = true;
      return Vec3{};
    }
    const float along = Dot(n, m_vVelocity);
    // Reflects only a velocity that heads into the surface; one already leaving would be turned
    // back into it. Falling at y -5 onto a level floor gives along -5, so y becomes +5, and then 3
    // after kBounceKeep.
    if (along < 0.0f) m_vVelocity -= n * (2.0f * along);
    m_vVelocity *= kBounceKeep;
    move = m_vVelocity * dt;
  }
  // Still hitting after the last cast: wedged, it stays where it was.
  m_vVelocity = Vec3{};
  m_bAtRest = true;
  return Vec3{};
}

void CGameItem::Cull(CSGCamera* camera, CSGCullContext* context) {
  CSGObject* node = GetSceneNode();
  if (!context || !node || IsHidden()) return;
  const u32 pass = context->m_uiLayerMask;
  if (pass & kPassReport) {
    if (CGameWorld* world = GetGameWorld()) world->GetRenderListener().OnObjectRendered(this);
    return;
  }
  if (!(pass & kPassSkip)) node->Cull(camera, context);
}

void CGameItem::Update(float dt) {
  CSGSpatialBlock* spatial = GetSpatial();
  if (!spatial) return;
  m_fAge += dt;
  if (CSGObject* node = GetSceneNode()) node->Animate(dt);
  if (m_bPickup) {
    const float angle = m_bConsumable ? 2.0f * m_fAge : m_fAge;
    // Read before Fly, which may set m_bAtRest: the update that ends the flight still places the
    // spheres and the effect.
    const bool flying = !m_bAtRest;
    const Vec3 move = (flying && dt > 0.0001f) ? Fly(dt) : Vec3{};
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Matrix43 transform{{{c, 0, -s}, {0, 1, 0}, {s, 0, c}, GetPosition() + move}};
    spatial->SetLocalTransform(transform);
    spatial->m_World.m_Transform = transform;
    if (flying) {
      PlaceSpheres();
      if (m_spStandingFx) m_spStandingFx->SetPosition(transform[3]);
    }
  }
  if (!m_bArmed) return;
  if (m_iFiringsLeft >= 1) {
    // Restarts the cooldown that MayArm checks. The same clock gives the spin angle, so the spin
    // starts again from zero as well.
    m_fAge = 0.0f;
    CGameWorld* world = GetGameWorld();
    if (world && world->m_spEffects && m_IntersectionFx.IsValid()) {
      world->m_spEffects->SpawnAt(m_IntersectionFx, GetPosition(), nullptr, nullptr);
    }
    // The last firing leaves the trap armed, which lets later updates reach the countdown below.
    // With 2 firings, the first leaves 1 and disarms, the second leaves 0 and stays armed.
    if (--m_iFiringsLeft > 0) m_bArmed = false;
    return;
  }
  m_fUnspawnDelay -= dt;
  if (m_fUnspawnDelay < 0.0f && m_iFiringsLeft == 0 && m_pWorld && !IsRemoved()) {
    // Holds a count of its own, so the item outlives the call even if the world lets go of it
    // there.
    TSmartPtr<CWorldObject> self(this);
    m_pWorld->Remove(self);
  }
}

bool CGameItem::MayArm() const { return !m_bArmed && m_iFiringsLeft > 0 && m_fAge >= m_fCooldown; }

void CGameItem::OnTouch(CWorldObject* other) {
  const CGameCharacter* character = KindCast<CGameCharacter>(other);
  if (MayArm() && character && !character->IsDead()) m_bArmed = true;
}

void CGameItem::OnMessage(CWorldMsg* message) {
  if (KindCast<WMsg_Damage>(message) && MayArm()) m_bArmed = true;
  CWorldObject::OnMessage(message);
}

void CGameItem::OnDestroy() {
  if (CGameWorld* world = GetGameWorld()) world->RemoveItem(this);
  EndSpheres();
  m_spStandingFx.Reset();
  CWorldObject::OnDestroy();
}

void CGameItem::SetOwner(CWorldObject* owner) {
  CWorldObject* previous = m_Owner.Get();
  // Setting the same owner again changes nothing, so a second drop does not rebuild the standing
  // effect.
  if (previous == owner) return;
  if (CGameCharacter* character = KindCast<CGameCharacter>(previous)) character->GetGear().RemoveCarried(this);
  if (owner) {
    m_Owner = owner;
    for (CPhysicsNode* sphere : {m_pPickupSphere, m_pDamageSphere}) {
      if (sphere) sphere->RemoveFromWorld();
    }
    m_spStandingFx.Reset();
    return;
  }
  m_Owner.Reset();
  if (CSGSpatialBlock* spatial = GetSpatial()) {
    // The spheres and the effect go where the world transform says, so it takes over the local one
    // first.
    if (m_pPickupSphere || m_pDamageSphere) spatial->m_World.m_Transform = spatial->m_Local.m_Transform;
  }
  PlaceSpheres();
  MakeStandingFx();
}

void CGameItem::PlayUseFX(CGameCharacter* user) {
  CGameWorld* world = GetGameWorld();
  if (m_PickupFx.IsNull() || !world || !world->m_spEffects) return;
  if (user) {
    world->m_spEffects->SpawnAt(m_PickupFx, user->GetPosition(), m_Owner.Get(), nullptr);
  } else {
    world->m_spEffects->SpawnAt(m_PickupFx, GetPosition(), this, nullptr);
  }
}

}  // namespace vost
