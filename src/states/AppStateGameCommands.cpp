// The play state's console commands: the inventory of the local player, the
// level's animations, signals to scripts and spawned objects, sounds,
// effects, database reloads, the lighting, channels, factions, spawn
// points, the loadout, rewards, the mission timer and the camera. Every
// message goes to the console's output and ends in "\r\n". Without a world
// (its load failed) a command that needs it reports no local actor or
// nothing found and reads nothing else. Main thread, inside the parser's run
// of a line.

#include "app/DBLookup.h"
#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "database/DBURL.h"
#include "effects/DamageMessage.h"
#include "foundation/FastMath.h"
#include "foundation/FileSystem.h"
#include "foundation/MessageText.h"
#include "foundation/Runtime.h"
#include "frontend/ScreenServices.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "hud/UIIngame.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameEquipment.h"
#include "items/GameItem.h"
#include "items/GameWeapon.h"
#include "items/Inventory.h"
#include "objects/GameObject.h"
#include "progress/Profile.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"
#include "sound/SoundManager.h"
#include "states/AppStateGame.h"
#include "states/GameCommands.h"

#include <cstdarg>
#include <initializer_list>

namespace vost {

namespace {

/// What "reload_particles" reads again after dropping "/game.fx".
constexpr const char* kEffectSources = "data/db/effects.hxx";
/// What "rla" reads again after dropping "/game.animset" and "/game.player":
/// the actors, and the player's definitions, which live in a file of their
/// own here.
constexpr const char* kActorSources[] = {"data/db/actors.hxx", "data/db/player.hxx"};

/// Prints on the console's output.
__attribute__((format(printf, 2, 3))) void Print(IGameServices& services, const char* format, ...) {
  CDBParser* parser = services.GetParser();
  if (!parser) return;
  va_list args;
  va_start(args, format);
  parser->Write(format, args);
  va_end(args);
}

// --- The words -----------------------------------------------------------------------

/// The word count, the command's name included.
u32 Count(const CDBCommandCall& call) { return call.m_pTokens ? call.m_pTokens->GetCount() : 0; }

/// Word `index`; empty past the last.
const String& Word(const CDBCommandCall& call, u32 index) {
  return index < Count(call) ? (*call.m_pTokens)[index].text : String::GetEmpty();
}

const char* Text(const CDBCommandCall& call, u32 index) { return Word(call, index).GetCStr(); }
/// Word `index` as a message shows it: a console line's bytes, escaped.
String Shown(const CDBCommandCall& call, u32 index) { return MessageText(Text(call, index)); }

/// Every word, for the receivers of a script command.
TArray<String> Words(const CDBCommandCall& call) {
  TArray<String> words;
  for (u32 i = 0; i < Count(call); ++i) words.Append(Word(call, i));
  return words;
}

/// The registered name of a command id, whatever letter case the line used.
const char* NameOf(u32 id) {
  for (const SGameStateCommand& command : kGameStateCommands) {
    if (command.m_uId == id) return command.m_pszName;
  }
  return "";
}

/// Indices take no sign: "-1" reads 0, "0x1" reads 1.
u32 ReadIndex(const String& word) { return word.ToUInt(); }
i32 ReadNumber(const String& word) { return word.ToInt(); }
float ReadReal(const String& word) { return CDBParser::ReadReal(word.GetCStr()); }
bool ReadFlag(const String& word) { return ReadNumber(word) != 0; }

/// Same length, letters A-Z compared without case.
bool NameIs(const String& word, const String& name) {
  return EqualsFoldedAscii(word.GetCStr(), word.GetLength(), name.GetCStr(), name.GetLength());
}
bool NameIs(const String& word, const char* name) { return NameIs(word, String(name)); }

// --- What the commands reach ----------------------------------------------------------

/// The node a URL text names; null for the empty text.
CDBNodePtr NodeAt(IGameServices& services, const String& url) {
  if (url.IsEmpty()) return CDBNodePtr();
  return GetDBNode(services.GetEngineApp(), url.GetCStr());
}

/// The database's node at `path` taken out and dropped.
void DetachNode(IGameServices& services, const char* path) {
  CDBNodePtr node = GetDBNode(services.GetEngineApp(), path);
  if (node) CDBNodePtr::RemoveFromParent(node);
}

CDBManager* Database(IGameServices& services) { return services.GetDBManager(); }

CGameCharacter* LocalActor(CGameWorld* world) { return world ? world->GetLocalPlayer() : nullptr; }

/// The spawn point of that name, or null.
CDBGameLocator* FindSpawnPoint(CGameWorld* world, const String& name) {
  if (!world || !world->GetLocatorContainer()) return nullptr;
  return KindCast<CDBGameLocator>(world->GetLocatorContainer()->FindInstance(name));
}

/// The first living animation of the level whose name matches.
CSGAnimation* FindAnimation(CGameWorld* world, const String& name) {
  if (!world) return nullptr;
  for (const TWeakPtr<CSGAnimation>& entry : world->GetSceneAnimations()) {
    CSGAnimation* animation = entry.Get();
    if (animation && NameIs(animation->GetName(), name)) return animation;
  }
  return nullptr;
}

/// Hands a command to the in-game screen; nothing without one.
void ForwardToIngame(UIIngame* ingame, const char* name, std::initializer_list<String> words) {
  if (!ingame) return;
  TArray<String> list;
  for (const String& word : words) list.Append(word);
  ingame->OnStateCommand(name, list);
}

/// The name of an object's definition node; empty without one.
String DefName(const CWorldObject* object) { return object ? object->GetDef().GetName() : String(); }

// --- Inventory -------------------------------------------------------------------------

void ListInventory(IGameServices& services, CGameCharacter& actor) {
  Print(services, "WEAPONS:\r\n");
  const TArray<TSmartPtr<CGameWeapon>>& weapons = actor.GetGear().GetWeapons();
  for (u32 i = 0; i < weapons.GetCount(); ++i) {
    const CGameWeapon* weapon = weapons[i].Get();
    if (!weapon) continue;
    const CDBGameWeaponDef* def = weapon->GetWeaponDef();
    Print(services, "[%d] %s\t%s %s\r\n", static_cast<i32>(i), def ? def->GetName().GetCStr() : "",
          def ? def->m_sDisplay.GetCStr() : "", weapon == actor.GetGear().GetCurrentWeapon() ? " (WIELDING)" : "");
  }
  Print(services, "EQUIPMENT:\r\n");
  const TArray<TSmartPtr<CGameEquipment>>& equipment = actor.GetGear().GetEquipment();
  for (u32 i = 0; i < equipment.GetCount(); ++i) {
    if (equipment[i]) Print(services, "[%d] %s\r\n", static_cast<i32>(i), DefName(equipment[i].Get()).GetCStr());
  }
  Print(services, "ITEMS:\r\n");
  const TArray<TSmartPtr<CGameItem>>& items = actor.GetGear().GetItems();
  for (u32 i = 0; i < items.GetCount(); ++i) {
    if (items[i]) Print(services, "[%d] %s\r\n", static_cast<i32>(i), DefName(items[i].Get()).GetCStr());
  }
}

void Equip(IGameServices& services, CGameCharacter& actor, const CDBCommandCall& call) {
  if (Count(call) < 2) {
    Print(services, "Syntax: equip <item-index>\r\n");
    return;
  }
  const u32 index = ReadIndex(Word(call, 1));
  if (index >= actor.GetGear().GetItems().GetCount()) {
    Print(services, "No such item.\r\n");
    return;
  }
  // Equipping takes the item out of the carried list.
  const TSmartPtr<CGameItem> item = actor.GetGear().GetItems()[index];
  if (!item || !actor.GetGear().AddEquipment(item.Get())) {
    Print(services, "Failed to equip item.\r\n");
    return;
  }
  Print(services, "Now equiping %s.\r\n", DefName(item.Get()).GetCStr());
}

void Wield(IGameServices& services, CGameCharacter& actor, const CDBCommandCall& call) {
  if (Count(call) < 2) {
    Print(services, "Syntax: wield <weapon-index>\r\n");
    return;
  }
  // Refused or not, the line says what the actor wields after it.
  if (!actor.GetGear().CanSelectWeapon(static_cast<i32>(ReadIndex(Word(call, 1))))) {
    Print(services, "No such weapon.\r\n");
  }
  if (!actor.GetGear().GetCurrentWeapon()) {
    Print(services, "Now wielding a NULL weapon!?\r\n");
    return;
  }
  const CDBGameWeaponDef* def = actor.GetGear().GetCurrentWeaponDef();
  Print(services, "Now wielding %s.\r\n", def ? def->m_sDisplay.GetCStr() : "");
}

void Give(IGameServices& services, CGameCharacter& actor, const CDBCommandCall& call) {
  if (Count(call) < 2) {
    Print(services, "Syntax: give <URL>\r\n");
    return;
  }
  const CDBNodePtr definition = NodeAt(services, Word(call, 1));
  if (!definition) {
    Print(services, "Failed to give item.\r\n");
    return;
  }
  // The give reports nothing back.
  actor.GetGear().GiveItem(definition, false);
  Print(services, "Item maybe given.\r\n");
}

/// The four commands on the local player.
void RunInventoryCommand(IGameServices& services, CGameWorld* world, const CDBCommandCall& call) {
  CGameCharacter* actor = LocalActor(world);
  if (!actor) {
    Print(services, "%s : No local actor.\r\n", NameOf(call.m_uId));
    return;
  }
  switch (call.m_uId) {
    case kCmdInventory:
      ListInventory(services, *actor);
      return;
    case kCmdEquip:
      Equip(services, *actor, call);
      return;
    case kCmdWield:
      Wield(services, *actor, call);
      return;
    default:
      Give(services, *actor, call);
      return;
  }
}

// --- Animations ---------------------------------------------------------------------------

void RunAnimationCommand(IGameServices& services, CGameWorld* world, UIIngame* ingame, const CDBCommandCall& call) {
  if (call.m_uId == kCmdAnimEvent && Count(call) < 5) {
    Print(services, "Invalid arguments.\r\n");
    return;
  }
  CSGAnimation* animation = FindAnimation(world, Word(call, 1));
  if (!animation) {
    Print(services, "No such animation object.\r\n");
    return;
  }
  const i32 clip = animation->FindClip(Text(call, 2));
  if (clip < 0) {
    Print(services, "No such animation sequence.\r\n");
    return;
  }
  const u32 index = static_cast<u32>(clip);
  switch (call.m_uId) {
    case kCmdAnim: {
      const bool exclusive = Count(call) < 4 || ReadFlag(Word(call, 3));
      ForwardToIngame(ingame, "anim", {Word(call, 1), Word(call, 2)});
      if (exclusive) animation->StopAll();
      animation->PlayClip(index);
      animation->Animate(0.0f);
      return;
    }
    case kCmdAnimPause:
      animation->HoldClip(index);
      return;
    default:
      animation->AddClipEvent(index, Word(call, 4), ReadReal(Word(call, 3)));
      return;
  }
}

// --- Signals ---------------------------------------------------------------------------------

void Signal(IGameServices& services, CGameWorld* world, const CDBCommandCall& call) {
  if (Count(call) < 2) return;
  const String& receiver = Word(call, 1);
  if (NameIs(receiver, "mission")) {
    if (world) world->GetScriptManager().RunByName(Text(call, 2));
    return;
  }
  if (NameIs(receiver, "local_actor")) {
    if (CGameCharacter* actor = LocalActor(world)) actor->OnScriptCommand(call);
    return;
  }
  const CDBGameLocator* point = FindSpawnPoint(world, receiver);
  if (!point) {
    Print(services, "signal : Object %s not found.\r\n", MessageText(receiver.GetCStr()).GetCStr());
    return;
  }
  const TSmartPtr<CWorldObject> spawned(point->m_SpawnedObject.Get());
  if (CGameObject* object = KindCast<CGameObject>(spawned.Get())) {
    object->OnScriptCommand(Words(call));
  } else if (CGameCharacter* character = KindCast<CGameCharacter>(spawned.Get())) {
    character->OnScriptCommand(call);
  }
}

// --- Sounds ------------------------------------------------------------------------------------

void RunSoundCommand(IGameServices& services, const CDBCommandCall& call) {
  if (Count(call) < 2) return;
  const CDBNodePtr sample = NodeAt(services, Word(call, 1));
  CSoundManager* sounds = services.GetSoundManager();
  if (!sample || !sounds) return;
  if (call.m_uId == kCmdStopSound) {
    sounds->Stop(sample);
    return;
  }
  const float volume = Count(call) > 2 ? ReadReal(Word(call, 2)) : 1.0f;
  const float pitch = Count(call) > 3 ? ReadReal(Word(call, 3)) : 0.0f;
  sounds->Play(sample, volume, pitch);
}

// --- Effects -----------------------------------------------------------------------------------

/// Where an effect at a spawn point goes: its spawned object's place and
/// forward axis, else the ground of its cell facing its look-at cell.
void PlaceAtSpawnPoint(CGameWorld& world, const CDBGameLocator& point, Vec3& position, Vec3& direction) {
  const CWorldObject* spawned = point.m_SpawnedObject.Get();
  if (const CSGSpatialBlock* spatial = spawned ? spawned->GetSpatial() : nullptr) {
    position = spatial->m_World.m_Transform[3];
    direction = spatial->m_World.m_Transform[2];
    return;
  }
  position = world.GetGrid().GetCellGroundPosition(point.m_uPositionKey);
  const Vec3 offset = world.GetGrid().GetCellGroundPosition(point.m_uLookAtKey) - position;
  const float squared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
  direction = squared <= 0.0001f ? Vec3{1, 0, 0} : offset * FastRSqrt(squared);
}

void RunEffectCommand(IGameServices& services, CGameWorld* world, const CDBCommandCall& call) {
  const bool play = call.m_uId == kCmdPlayFX;
  if (Count(call) < 3) {
    Print(services, play ? "playfx : Too few arguments.\r\n" : "stopfx : Too few arguments.\r\n");
    return;
  }
  const CDBNodePtr effect = NodeAt(services, Word(call, 1));
  if (!effect) {
    Print(services, play ? "playfx: Effect '%s' is not valid.\r\n" : "stopfx: Effect '%s' is not valid.\r\n",
          Shown(call, 1).GetCStr());
    return;
  }
  CGameEffects* effects = world ? world->GetEffects() : nullptr;
  CDBGameFX* found = nullptr;
  if (Count(call) > 3 && ReadFlag(Word(call, 3))) {
    CSGObject* node = world ? SG::FindByName(world->GetSceneRoot(), Text(call, 2)) : nullptr;
    if (!node) {
      Print(services,
            play ? "playfx: Locator '%s' not found in scene.\r\n" : "stopfx: Locator '%s' not found in scene.\r\n",
            Shown(call, 2).GetCStr());
      return;
    }
    if (!effects) return;
    if (play) {
      effects->PlayFXOn(effect, node);
      return;
    }
    found = effects->FindAttached(effect, node);
  } else {
    const CDBGameLocator* point = FindSpawnPoint(world, Word(call, 2));
    if (!point) {
      Print(services, play ? "playfx : Point %s not found.\r\n" : "stopfx: Point '%s' not found.\r\n",
            Shown(call, 2).GetCStr());
      return;
    }
    Vec3 position;
    Vec3 direction;
    PlaceAtSpawnPoint(*world, *point, position, direction);
    if (!effects) return;
    if (play) {
      effects->PlayFX(effect, position, direction, nullptr, nullptr, nullptr);
      return;
    }
    found = effects->FindNearest(effect, position, 0.0001f);
  }
  effects->Remove(found);
}

// --- Database reloads -----------------------------------------------------------------------

/// Whether every source in `paths` opens; else says which does not, for
/// `command`. A reload drops what it reloads first, so without its sources
/// (a data folder the tools built holds compiled files only) it would lose
/// the effects, the player's definitions or the time of day for good.
bool SourcesOpen(IGameServices& services, const char* command, std::initializer_list<const char*> paths) {
  CDBManager* database = Database(services);
  IFileSystem* files = database ? database->GetFileSystem() : nullptr;
  for (const char* path : paths) {
    if (files && files->Open(path, false)) continue;
    Print(services, "%s : %s cannot be read.\r\n", command, path);
    return false;
  }
  return true;
}

void ReloadParticles(IGameServices& services) {
  CDBManager* database = Database(services);
  if (!database || !SourcesOpen(services, "reload_particles", {"data/db/particles.hxx", kEffectSources})) return;
  DetachNode(services, "/particles.emitters");
  database->Load("data/db/particles.hxx");
  DetachNode(services, "/game.fx");
  // The effect definitions live in the one file effects.hxx here, not in
  // "fx*" files: read it as the file it is.
  database->Load(kEffectSources);
}

/// The local player taken out and made anew from freshly read definitions,
/// where it stood.
void ReloadLocalActor(IGameServices& services, CGameWorld* world) {
  CGameCharacter* actor = LocalActor(world);
  CDBManager* database = Database(services);
  if (!actor || !database || !SourcesOpen(services, "rla", {kActorSources[0], kActorSources[1]})) return;
  DetachNode(services, "/game.animset");
  DetachNode(services, "/game.player");
  const Vec3 position = actor->GetPosition();
  TSmartPtr<CWorldObject> old(actor);
  world->Remove(old);
  world->ClearLocalPlayer();
  for (const char* source : kActorSources) database->Load(source);
  world->m_Spawner.SpawnLocalPlayer(nullptr);
  if (CGameCharacter* fresh = LocalActor(world)) {
    Matrix43 transform = kMatrix43Identity;
    transform.rows[3] = position;
    fresh->SetTransform(transform);
  }
}

void ReloadTimeOfDay(IGameServices& services, CGameWorld* world) {
  CDBManager* database = Database(services);
  if (!world || !database || !SourcesOpen(services, "rtod", {"data/db/timeofday.hxx"})) return;
  DetachNode(services, "/game.timeofday");
  database->Load("data/db/timeofday.hxx");
  const CDBNodePtr environment = world->GetWorldNode().ResolveChild("environment");
  world->m_WorldLighting.SetTimeOfDay(CDBNode::GetLinkByURL(environment, CDBURL("timeofday"), CDBNodePtr()), true);
  world->m_WorldLighting.SetLightning(CDBNode::GetLinkByURL(environment, CDBURL("lightning"), CDBNodePtr()), true);
}

// --- The world --------------------------------------------------------------------------------

void SetFaction(CGameWorld& world, const CDBCommandCall& call) {
  if (Count(call) != 5) return;
  const i32 a = CGameWorld::FactionFromName(Word(call, 1));
  const i32 b = CGameWorld::FactionFromName(Word(call, 2));
  const i32 relation = ReadFlag(Word(call, 3)) ? kRelationHostile : kRelationNotHostile;
  world.SetFactionRelation(a, b, relation);
  if (ReadFlag(Word(call, 4))) world.SetFactionRelation(b, a, relation);
}

void MissionTimer(CGameWorld& world, const CDBCommandCall& call) {
  const String& word = Word(call, 1);
  CObjectiveList& objectives = world.GetObjectiveList();
  if (NameIs(word, "pause")) {
    objectives.m_bPaused = true;
  } else if (NameIs(word, "resume")) {
    objectives.m_bPaused = false;
  } else if (NameIs(word, "reset")) {
    objectives.m_fElapsedTime = 0;
  }
}

/// The commands on the world that report nothing.
void RunWorldCommand(IGameServices& services, CGameWorld* world, const CDBCommandCall& call) {
  if (!world) return;
  switch (call.m_uId) {
    case kCmdSetTimeOfDay:
      world->m_WorldLighting.SetTimeOfDay(NodeAt(services, Word(call, 1)), ReadFlag(Word(call, 2)));
      return;
    case kCmdSetLightning:
      world->m_WorldLighting.SetLightning(NodeAt(services, Word(call, 1)), true);
      return;
    case kCmdSetChannel:
      world->SetChannelValue(static_cast<u32>(ReadNumber(Word(call, 1))), ReadReal(Word(call, 2)));
      return;
    case kCmdFaction:
      SetFaction(*world, call);
      return;
    default:
      MissionTimer(*world, call);
      return;
  }
}

// --- Spawn points --------------------------------------------------------------------------------

void RunSpawnCommand(IGameServices& services, CGameWorld* world, const CDBCommandCall& call) {
  if (Count(call) < 2) return;
  CDBGameLocator* point = FindSpawnPoint(world, Word(call, 1));
  if (!point) {
    Print(services,
          call.m_uId == kCmdSpawn     ? "spawn : Spawnpoint %s not found.\r\n"
          : call.m_uId == kCmdUnspawn ? "unspawn : Spawnpoint %s not found.\r\n"
                                      : "smite : Spawnpoint %s not found.\r\n",
          Shown(call, 1).GetCStr());
    return;
  }
  if (call.m_uId == kCmdSpawn) {
    world->m_Spawner.SpawnAtLocator(point, false);
    return;
  }
  if (call.m_uId == kCmdUnspawn) {
    world->RemoveLocatorObject(point);
    return;
  }
  const TSmartPtr<CWorldObject> spawned(point->m_SpawnedObject.Get());
  if (!spawned) {
    Print(services, "smite : %s is not spawned.\r\n", Shown(call, 1).GetCStr());
    return;
  }
  WMsg_Damage message;
  message.SetTarget(spawned->GetId());
  message.SetAttacker(spawned->GetId());
  message.SetAmount(10000.0f);
  message.SetDamageType(WMsg_Damage::kTypeSmite);
  world->GetProjectiles().SendDamage(spawned.Get(), spawned.Get(), spawned.Get(), message, nullptr,
                                     CGameProjectiles::kNoSurface);
}

// --- Loadout and rewards ---------------------------------------------------------------------------

void SetLoadout(IGameServices& services, CGameWorld* world, const CDBCommandCall& call) {
  if (Count(call) < 2) {
    Print(services, "lo_set : Too few arguments.\r\n");
    return;
  }
  if (!world) {
    Print(services, "lo_set : No local actor.\r\n");
    return;
  }
  // Word 3, the help text's "temporary", is not read.
  const String& url = Word(call, 2);
  world->m_Spawner.Cmd_lo_set(Word(call, 1), url, ReadFlag(Word(call, 4)), ReadFlag(Word(call, 5)));
  if (!url.IsEmpty()) Profile::UnlockItem(world->GetServices(), GetActiveProfile().Get(), url);
}

}  // namespace

void RunGameStateCommand(IGameServices& services, const CDBCommandCall& call, CGameWorld* world, UIIngame* ingame) {
  switch (call.m_uId) {
    case kCmdInventory:
    case kCmdEquip:
    case kCmdWield:
    case kCmdGive:
      RunInventoryCommand(services, world, call);
      return;
    case kCmdAnim:
    case kCmdAnimPause:
    case kCmdAnimEvent:
      RunAnimationCommand(services, world, ingame, call);
      return;
    case kCmdSignal:
      Signal(services, world, call);
      return;
    case kCmdPlaySound:
    case kCmdStopSound:
      RunSoundCommand(services, call);
      return;
    case kCmdPlayFX:
    case kCmdStopFX:
      RunEffectCommand(services, world, call);
      return;
    case kCmdReloadParticles:
      ReloadParticles(services);
      return;
    case kCmdReloadLocalActor:
      ReloadLocalActor(services, world);
      return;
    case kCmdReloadTimeOfDay:
      ReloadTimeOfDay(services, world);
      return;
    case kCmdSetTimeOfDay:
    case kCmdSetLightning:
    case kCmdSetChannel:
    case kCmdFaction:
    case kCmdMissionTimer:
      RunWorldCommand(services, world, call);
      return;
    case kCmdSpawn:
    case kCmdUnspawn:
    case kCmdSmite:
      RunSpawnCommand(services, world, call);
      return;
    case kCmdLoadoutSet:
      SetLoadout(services, world, call);
      return;
    case kCmdUnlockReward:
      Profile::UnlockItem(&services, GetActiveProfile().Get(), Word(call, 1));
      return;
    case kCmdCameraSet:
      // The screen picks the camera and reads the second word as its
      // aspect-ratio flag.
      if (Count(call) > 2) {
        ForwardToIngame(ingame, "camera_set", {Word(call, 1), Word(call, 2)});
      } else {
        ForwardToIngame(ingame, "camera_set", {Word(call, 1)});
      }
      return;
    default:
      // The editor UI commands and unknown ids do nothing.
      return;
  }
}

void CAppStateGame::OnCommand(const CDBCommandCall& call, CContext*) {
  if (m_pGameApp) RunGameStateCommand(*m_pGameApp, call, GetWorld(), m_spIngame.Get());
}

}  // namespace vost
