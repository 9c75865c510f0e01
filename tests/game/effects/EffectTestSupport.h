#pragma once

// The effect tests' world: an engine application with the game's kinds and
// a particle manager, a platform whose random source the test seeds, a game
// world whose objects take ids from the test and whose projectile list
// knows it, world objects that note every hit, and key-frame definitions
// made in code.

#include "../gameworld/InstanceTestSupport.h"
#include "../gameworld/LevelTestSupport.h"
#include "effects/DBGameFXKeyframe.h"
#include "effects/DamageMessage.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "objects/GameObject.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "scenegraph/SGNode.h"
#include "world/CollisionWorld.h"
#include "world/StaticCollision.h"
#include "world/WorldLocator.h"
#include "world/WorldObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost::test {

/// The process's platform for the test, with a random source of its own.
class CFxPlatform : public CPlatform {
 public:
  CFxPlatform() { SetInstance(this); }
  IRandom* GetRandom() override { return &m_Draws; }
  CRandomDrand48 m_Draws;
};

/// What a hit carried.
struct SFxHit {
  u32 target = 0;
  float amount = 0;
  i32 type = 0;
  i32 context = 0;
  Vec3 direction;
  Vec3 position;
  i32 affliction = 0;
  float afflictionTime = 0;
  bool splash = false;
  u32 attacker = 0;
};

inline SFxHit HitOf(const WMsg_Damage& damage) {
  return SFxHit{damage.GetTarget(),    damage.GetAmount(),   damage.GetDamageType(), damage.GetContext(),
                damage.GetDirection(), damage.GetPosition(), damage.GetAffliction(), damage.GetAfflictionTime(),
                damage.IsSplash(),     damage.GetAttacker()};
}

/// A game world whose objects take the ids the test gives; it has an
/// empty scene and notes the objects it is asked to create.
class CFxWorld : public CLevelTestWorld {
 public:
  explicit CFxWorld(IGameServices& services) : CLevelTestWorld(services) { m_Projectiles.SetWorld(this); }
  ~CFxWorld() override {
    DropObjects();
    if (m_spCollisionWorld) m_spCollisionWorld->Clear();
  }
  /// A collision world over an empty static grid.
  void MakeCollisionWorld() {
    m_spCollisionWorld = CreateCollisionWorld();
    m_spStatic = new CStaticCollision();
    EXPECT_TRUE(m_spStatic->Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
    EXPECT_TRUE(m_spCollisionWorld->SetStaticCollision(m_spStatic.Get()));
  }
  template <typename T>
  T* Add(T* object, u32 id, const Vec3& at) {
    object->Setup(CDBNodePtr(), id, this);
    Keep(object, id);
    Place(*object, at);
    return object;
  }
  /// Holds the object and enters it in the id map under `id`.
  void Keep(CWorldObject* object, u32 id) {
    m_aObjects.emplace_back(object);
    m_IdMap.Add(id, TSmartPtr<CRefObject>(object));
  }
  static void Place(CWorldObject& object, const Vec3& at) {
    if (!object.GetSpatial()) object.SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
    object.GetSpatial()->m_World.m_Transform[3] = at;
  }
  /// Takes the test's objects out of the id map.
  void DropObjects() {
    for (const TSmartPtr<CWorldObject>& object : m_aObjects)
      m_IdMap.Remove(object->GetId(), TSmartPtr<CRefObject>(object.Get()));
    m_aObjects.clear();
  }
  std::vector<TSmartPtr<CWorldObject>> m_aObjects;
  TSmartPtr<CStaticCollision> m_spStatic;
};

/// A world object that notes the hits it receives.
class CFxVictim : public CWorldObject {
 public:
  void OnMessage(CWorldMsg* message) override {
    if (const WMsg_Damage* damage = KindCast<WMsg_Damage>(message)) m_aHits.push_back(HitOf(*damage));
  }
  std::vector<SFxHit> m_aHits;
};

/// The application of the effect tests.
class CFxApp : public CInstanceTestApp {
 public:
  CFxApp() { SetParticleManager(&m_Particles); }
  ~CFxApp() override { SetParticleManager(nullptr); }

  /// The key frame named `name` under the node at the dotted path, made
  /// when missing.
  CDBGameFX_Keyframe* Key(const char* path, const char* name) {
    return KindCast<CDBGameFX_Keyframe>(Path(path).FindOrCreateChild("gFX_key", name).Get());
  }

  /// Reads the text source `name` of `folder` into the root.
  void Load(const char* folder, const char* name) {
    CFileDevice device(folder, nullptr);
    m_Database.SetFileSystem(&device);
    EXPECT_TRUE(m_Database.LoadFile(name, m_Database.GetRoot())) << name;
    m_Database.SetFileSystem(nullptr);
  }

  CParticleManager m_Particles;
};

/// A game object that notes its hits.
class CFxCrate : public CGameObject {
 public:
  void OnMessage(CWorldMsg* message) override {
    if (const WMsg_Damage* damage = KindCast<WMsg_Damage>(message)) m_aHits.push_back(HitOf(*damage));
    CGameObject::OnMessage(message);
  }
  std::vector<SFxHit> m_aHits;
};

/// A crate of definition `def` (a "game_obj_def") with id `id` in the
/// world, centred on `at`, its transform updated as the scene's update
/// would. The caller ends it with OnDestroy.
inline CFxCrate* MakeCrate(CFxWorld& world, const CDBNodePtr& def, u32 id, const Vec3& at) {
  CFxCrate* crate = new CFxCrate();
  EXPECT_TRUE(crate->Setup(def, id, &world));
  world.Keep(crate, id);
  TSmartPtr<CWorldLocator> instance(new CWorldLocator());
  // The footprint's corner cell is the one under the position less half
  // the size.
  const Vec3 ext = def->GetVec3("ext", Vec3{1, 1, 1});
  instance->m_Transform[3] = at - Vec3{ext.x * 0.5f - 0.5f, 0, ext.z * 0.5f - 0.5f};
  crate->ApplyInstance(instance.Get());
  crate->UpdateTransformRoot(nullptr, 0);
  return crate;
}

}  // namespace vost::test
