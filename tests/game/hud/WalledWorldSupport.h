#pragma once

// The HUD tests' walled world: a game world whose collision world holds one
// engine wall (the plane z = the given value, facing the origin) and counts
// its directional casts, and a character that lives in a given world. The
// laser's and the aim stick's casts meet the wall, and the nodes added to
// the collision world, as the game's own casts do.

#include "characters/GameCharacter.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "world/PhysicsNode.h"
#include "world/StaticCollision.h"

#include <gtest/gtest.h>

namespace vost::test {

/// The game's collision world, counting its directional casts and the
/// ones made while the node `m_pWatched` stood aside.
class CCountingCollisionWorld : public CGameCollisionWorld {
 public:
  using CGameCollisionWorld::CGameCollisionWorld;
  bool DirectionalCast(SDirectionalCast& cast) override {
    ++m_uCasts;
    if (m_pWatched && (m_pWatched->m_uFlags & CPhysicsNode::kFlagDisabled)) ++m_uCastsAside;
    return CGameCollisionWorld::DirectionalCast(cast);
  }
  u32 m_uCasts = 0;
  u32 m_uCastsAside = 0;
  const CPhysicsNode* m_pWatched = nullptr;
};

/// A game world whose collision world holds one engine wall across the
/// beam's way: the plane z = `z`, facing the origin.
class CWalledWorld : public CGameWorld {
 public:
  explicit CWalledWorld(float z) {
    m_pCounting = new CCountingCollisionWorld(*this);
    m_spCollisionWorld = m_pCounting;
    m_spStatic = new CStaticCollision();
    EXPECT_TRUE(m_spStatic->Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
    EXPECT_TRUE(m_spCollisionWorld->SetStaticCollision(m_spStatic.Get()));
    m_Wall.m_vVertices[0] = Vec3{-50, -50, z};
    m_Wall.m_vVertices[1] = Vec3{-50, 150, z};
    m_Wall.m_vVertices[2] = Vec3{150, -50, z};
    m_Wall.ComputePlane();
    m_Wall.m_uFlags = 2;
    u32 index[3];
    float fraction[3];
    m_spStatic->PointToCell(Vec3{0, 1.25f, z}, index, fraction);
    SStaticCell* cell = m_spStatic->GetOrCreateCell(index[0], index[1], index[2]);
    EXPECT_NE(cell, nullptr);
    if (cell) cell->m_ExtraTriangles.Append(&m_Wall);
  }
  ~CWalledWorld() override { m_spCollisionWorld->Clear(); }

  TSmartPtr<CStaticCollision> m_spStatic;
  CTriangle m_Wall;
  CCountingCollisionWorld* m_pCounting = nullptr;
};

/// A character living in `world`.
class CWorldCharacter : public CGameCharacter {
 public:
  explicit CWorldCharacter(CWorld* world) { m_pWorld = world; }
};

}  // namespace vost::test
