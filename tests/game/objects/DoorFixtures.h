#pragma once

// The door tests' world: data/db/doors.hxx and the tests' door_slab.hxx
// read into the character tests' application over sgbuild's folder (where
// "door_slab.sg" lies), a fresh game world per test running the slab's
// mission, a copy of the slab scene whose animation nodes make the world's
// slab list, a plate registry with the two icons the doors show, and a
// living local player with floating messages and its own scripts.

#include "../characters/CharacterFixtures.h"
#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "effects/GameEffects.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameItem.h"
#include "items/GameWeapon.h"
#include "objects/GameObject.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"
#include "world/WorldLocator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vost::test {

inline TArray<String> Words(std::initializer_list<const char*> words) {
  TArray<String> out;
  for (const char* word : words) out.Append(String(word));
  return out;
}

class CDoorCharacter : public CGameCharacter {
 public:
  explicit CDoorCharacter(CWorld* world) { m_pWorld = world; }
};

/// An item of the definition, carried by nobody yet.
class CDoorItem : public CGameItem {
 public:
  CDoorItem(CWorld* world, const CDBNodePtr& def) {
    m_pWorld = world;
    SetDef(def);
    SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
  }
};

class DoorFixture : public ::testing::Test {
 protected:
  using Params = std::function<void(CWorldLocator&)>;

  DoorFixture() {
    CRenderDevice::Set(&m_Device);
    m_Tiles.AddTile("LIGHTBLOB", m_spBlob.Get());
    m_Tiles.AddTile("ICON_LOCKED", m_spLocked.Get());
    m_App.SetPlateRegistry(&m_Tiles);
    m_App.Load(VOST_SOURCE_DIR "/data/db", "doors.hxx");
    m_App.Load(VOST_SOURCE_DIR "/tests/game/objects/data", "door_slab.hxx");
    NewWorld();
  }
  ~DoorFixture() override {
    Clear();
    m_App.SetPlateRegistry(nullptr);
    CRenderDevice::Set(nullptr);
  }
  void Clear() {
    for (TSmartPtr<CGameObject>& object : m_Objects) object->OnDestroy();
    m_Objects.clear();
    m_Characters.clear();
    m_Player.Reset();
    m_Scene.Reset();
    m_World.Reset();
  }
  /// A fresh world with the slab's nodes listed and a local player.
  void NewWorld() {
    Clear();
    m_World = new CGameWorld(m_App.m_Services);
    m_World->m_ScriptManager.Start(m_World.Get(), Root().ResolveChild("door_mission"), m_World.Get());
    const CDBNodePtr slab = Root().ResolveChild("door_slab");
    EXPECT_TRUE(slab.LoadResources(m_App.GetFactoryContext(), 0));
    CSGObject* scene = KindCast<CSGObject>(slab.GetResourceByURL(CDBURL("scene")));
    EXPECT_NE(scene, nullptr);
    m_Scene = scene ? KindCast<CSGNode>(scene->Clone().Get()) : nullptr;
    for (u32 i = 0; m_Scene && i < m_Scene->GetChildCount(); ++i) {
      if (CSGAnimation* node = KindCast<CSGAnimation>(m_Scene->GetChildObject(i))) {
        m_World->m_aSceneAnimations.Append(TWeakPtr<CSGAnimation>(node));
      }
    }
    m_Player = Character(false);
    m_World->m_LocalPlayer = m_Player.Get();
  }
  /// A living character of 100 health and shield, with floating messages
  /// and the slab's player scripts; driven by an AI when `ai`.
  TSmartPtr<CDoorCharacter> Character(bool ai) {
    TSmartPtr<CDoorCharacter> made(new CDoorCharacter(m_World.Get()));
    made->SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
    made->SetPuppet(new CGamePuppet());
    made->m_pFloatingMessages = new UIFloatingMessages(made.Get());
    made->GetVitals().m_fHealth = made->GetVitals().m_fMaxHealth = 100.0f;
    made->GetVitals().m_fShield = made->GetVitals().m_fMaxShield = 100.0f;
    made->m_Scripts.Start(m_World.Get(), Root().ResolveChild("door_player"), made.Get());
    if (ai) made->SetAI(CAIController::Create(made.Get()));
    m_Characters.push_back(made);
    return made;
  }
  CDBNodePtr Root() { return m_App.Root(); }
  CDBNodePtr Def(const char* name) { return Root().ResolveString(String("/game.obj.") + name); }
  /// An object of kind T from the definition `def`, placed at `at` under
  /// `name` with the instance parameters `params` sets.
  template <typename T>
  TSmartPtr<T> Spawn(const char* def, const char* name, const Vec3& at, const Params& params = {}) {
    TSmartPtr<T> object(new T());
    EXPECT_TRUE(object->Setup(Def(def), 1 + static_cast<u32>(m_Objects.size()), m_World.Get())) << def;
    TSmartPtr<CWorldLocator> instance(new CWorldLocator());
    instance->m_Transform[3] = at;
    instance->m_strName = name;
    if (params) params(*instance);
    object->ApplyInstance(instance.Get());
    m_Instances.push_back(instance);
    m_Objects.push_back(TSmartPtr<CGameObject>(object.Get()));
    return object;
  }
  /// One frame: the listed objects, then the slab's clips.
  void Tick(float dt) {
    for (TSmartPtr<CGameObject>& object : m_Objects) {
      if (m_World->IsActiveObject(object.Get())) object->Update(dt);
    }
    if (m_Scene) m_Scene->Animate(dt);
  }
  void Ticks(int count, float dt = 0.25f) {
    for (int i = 0; i < count; ++i) Tick(dt);
  }
  /// The running instances of `name` in `scripts`.
  static u32 Runs(const CScriptManager& scripts, const char* name) {
    u32 runs = 0;
    const CDBNodePtr script = scripts.FindScript(name);
    for (const TSmartPtr<CScriptInstance>& running : scripts.GetRunning()) {
      runs += running->GetScript() == script ? 1 : 0;
    }
    return runs;
  }
  void Give(CGameCharacter& character, const char* item) {
    TSmartPtr<CGameItem> made(new CDoorItem(m_World.Get(), Root().ResolveString(String("/game.item.") + item)));
    character.GetGear().PickUp(made.Get());
  }
  /// A weapon of the player's with `ammo` rounds, of a definition that
  /// picks up `pickup` rounds and carries at most `most`.
  TSmartPtr<CGameWeapon> Weapon(const char* def, i32 pickup, i32 most, i32 ammo) {
    CDBGameWeaponDef* made = KindCast<CDBGameWeaponDef>(Root().FindOrCreateChild("game_weapon_def", def).Get());
    made->m_iAmmoPickup = pickup;
    made->m_iAmmoMax = most;
    struct CMade : public CGameWeapon {
      explicit CMade(CWorld* world) {
        m_pWorld = world;
        SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
      }
    };
    TSmartPtr<CGameWeapon> weapon(new CMade(m_World.Get()));
    weapon->SetDef(CDBNodePtr(made));
    weapon->m_pWeaponDef = made;
    weapon->m_iAmmo = ammo;
    m_World->AttachObject(weapon.Get());
    m_Player->GetGear().AddWeapon(weapon.Get());
    return weapon;
  }
  CSGAnimation* Node(const char* name) {
    for (const TWeakPtr<CSGAnimation>& node : m_World->m_aSceneAnimations) {
      if (node.Get() && node->GetName() == String(name)) return node.Get();
    }
    return nullptr;
  }
  const TArray<UIFloatingMessages::SMessage>& Messages() { return m_Player->m_pFloatingMessages->GetMessages(); }
  static std::u16string Text(const UIFloatingMessages::SMessage& message) {
    return std::u16string(message.m_sText.GetCStr(), message.m_sText.GetLength());
  }
  const CWorldGrid::SGridCell& Cell(i32 x, i32 z) { return m_World->m_Grid.FindCell(CWorldGrid::MakeKey(x, z)); }
  u32 Effects() const { return m_World->m_spEffects ? m_World->m_spEffects->GetCount() : 0; }

  CRenderDevice m_Device;
  CCharacterPlatform m_Platform{SgbuildFolder()};
  CCharacterTestApp m_App{&m_Platform};
  TSmartPtr<CPlateTile> m_spBlob{new CPlateTile()};
  TSmartPtr<CPlateTile> m_spLocked{new CPlateTile()};
  CTileMap m_Tiles;
  TSmartPtr<CGameWorld> m_World;
  TSmartPtr<CSGNode> m_Scene;
  TSmartPtr<CDoorCharacter> m_Player;
  std::vector<TSmartPtr<CDoorCharacter>> m_Characters;
  std::vector<TSmartPtr<CWorldLocator>> m_Instances;
  std::vector<TSmartPtr<CGameObject>> m_Objects;
};

}  // namespace vost::test
