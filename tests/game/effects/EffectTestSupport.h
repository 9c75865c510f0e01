#pragma once

// The effect tests' world: an engine application with the game's kinds and
// a particle manager, a platform whose random source the test seeds, a game
// world whose objects take ids from the test and whose projectile list
// knows it, world objects that note every hit, and key-frame definitions
// made in code.

#include "../world/InstanceTestSupport.h"
#include "effects/DBGameFXKeyframe.h"
#include "effects/DamageMessage.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "scenegraph/SGNode.h"
#include "world/CollisionWorld.h"
#include "world/StaticCollision.h"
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

/// A game world whose objects take the ids the test gives.
class CFxWorld : public CGameWorld {
 public:
  CFxWorld() { m_Projectiles.SetWorld(this); }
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

  CParticleManager m_Particles;
};

}  // namespace vost::test
