#pragma once

// The perception tests' world: the AI tests' world with living characters
// placed in it (a scene node for the position, a fresh puppet so that they
// are alive, eyes 1.5 and the sight point 1.44 above the feet), each in the world's actor list and its id
// map, so sight walks them and messages find them by id.

#include "AITestSupport.h"
#include "characters/GamePuppet.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <vector>

namespace vost::test {

/// A game world whose id map the tests fill.
class CIdWorld : public CGameWorld {
 public:
  void Enter(CWorldObject* object) { m_IdMap.Add(object->GetId(), TSmartPtr<CRefObject>(object)); }
  void Leave(CWorldObject* object) { m_IdMap.Remove(object->GetId(), TSmartPtr<CRefObject>(object)); }
};

class PerceptionFixture : public AIFixture {
 protected:
  static constexpr float kEyes = 1.5f;

  PerceptionFixture() { m_pWorld = m_pIdWorld; }
  ~PerceptionFixture() override {
    for (const TSmartPtr<CGameCharacter>& character : m_Characters) {
      m_pIdWorld->Leave(character.Get());
      m_pWorld->DetachObject(character.Get());
    }
  }

  /// A living character of faction `faction` at `position` facing
  /// `facing`, with a controller, in the world.
  CGameCharacter& Live(i32 faction, const Vec3& position, const Vec3& facing = {1, 0, 0}) {
    TSmartPtr<CGameCharacter> character = AddCharacter();
    character->SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
    character->SetPuppet(new CGamePuppet());
    character->GetPuppet()->SetSightOwner(character.Get());
    character->SetFaction(faction);
    character->GetMotion().m_vFacing = facing;
    character->GetMotion().m_fFixedEyes = kEyes;
    character->GetMotion().m_fHitHeight = 1.8f;
    Place(*character, position);
    m_pWorld->AttachObject(character.Get());
    m_pIdWorld->Enter(character.Get());
    m_Characters.push_back(character);
    return *character;
  }
  /// The world place and the death written as they stand, each told to the
  /// world as the game's composition and the puppet's death tell it.
  static void Place(CGameCharacter& character, const Vec3& position) {
    character.GetSpatial()->m_World.m_Transform[3] = position;
    character.GetMotion().NoteSightPoint();
  }
  static void Kill(CGameCharacter& character) {
    character.GetPuppet()->m_bDead = true;
    character.GetMotion().NoteSightPoint();
    CGamePuppet::NoteLifeWrite();
  }

  CIdWorld* m_pIdWorld = new CIdWorld();
  std::vector<TSmartPtr<CGameCharacter>> m_Characters;
};

}  // namespace vost::test
