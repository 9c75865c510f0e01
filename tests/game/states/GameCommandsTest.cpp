// The play state's console commands run as console lines through the
// database's command table, with what each prints and does: the local
// player's inventory, the level's animations, signals, sounds, effects at
// spawn points and on scene objects, factions, channels, the mission timer,
// spawn points, the loadout and the reload of the player. The world is the
// set-up tests' (a real application with the boxman puppet and the test
// gear); the commands are registered as the play state registers them.

#include "../characters/SetupFixtures.h"
#include "audio/Sample.h"
#include "database/DBFactory.h"
#include "database/DBParser.h"
#include "effects/DBGameFX.h"
#include "effects/DamageMessage.h"
#include "files/DBResource.h"
#include "gameworld/GameLocator.h"
#include "gameworld/LocatorContainer.h"
#include "gameworld/PlaySession.h"
#include "hud/UIIngame.h"
#include "items/DBGameLoadout.h"
#include "items/GameWeapon.h"
#include "items/Inventory.h"
#include "progress/Profile.h"
#include "scenegraph/SGAnimClip.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatial.h"
#include "services/GameServices.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "states/GameCommands.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// The console: keeps everything printed to it.
class CConsoleRecord : public CDBParser {
 public:
  explicit CConsoleRecord(CDBManager* database) : CDBParser(database) {}
  // Appends what is printed to m_Text, however many calls a command needs. One call is cut at 511
  // characters, which the texts expected here stay below.
  void Printf(const char* format, va_list args) override {
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    m_Text += text;
  }
  std::string m_Text;
};

class CCommandsApp : public CSetupApp {
 public:
  // Loads the gear of the character tests and this test's own nodes, then puts the parser into
  // console mode, in which Run() feeds it single lines.
  explicit CCommandsApp(CPlatform* platform) : CSetupApp(platform) {
    Load(VOST_SOURCE_DIR "/tests/game/characters/data", "gear.hxx");
    Load(VOST_SOURCE_DIR "/tests/game/states/data/commands", "commands.hxx");
    m_Console.SetConsoleMode(true);
  }
  CDBParser* GetParser() override { return &m_Console; }
  CConsoleRecord m_Console{GetDBManager()};
};

/// A spawned object with a place in the scene that keeps the damage it is
/// sent.
class CCommandTarget : public CWorldObject {
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool InitFromDef() override {
    SetSceneNode(new CSGSpatial());
    return CWorldObject::InitFromDef();
  }
  // KindCast gives null for any other kind of message, so only damage is written down, while every
  // message still goes to the base class. With %g an amount of 10000 reads "10000", without
  // decimals.
  void OnMessage(CWorldMsg* message) override {
    if (const WMsg_Damage* damage = KindCast<WMsg_Damage>(message)) {
      char text[128];
      snprintf(text, sizeof text, "%g type %d attacker %u sender %u target %u", damage->GetAmount(),
               damage->GetDamageType(), damage->GetAttacker(), damage->GetSender(), damage->GetTarget());
      m_Hits.emplace_back(text);
    }
    CWorldObject::OnMessage(message);
  }
  std::vector<std::string> m_Hits;
};
VOST_DEFINE_CLASS_RECORD(CCommandTarget, "tcTG", "cmd_test_target");

/// The in-game screen, keeping what it was handed and what it answered.
class CRecordingIngame : public UIIngame {
 public:
  using UIIngame::UIIngame;
  // The real screen answers first, then the call is kept as one line such as "anim [door] [open]
  // true". An empty argument shows as "[]".
  bool OnStateCommand(const char* name, const TArray<String>& args) override {
    const bool answer = UIIngame::OnStateCommand(name, args);
    std::string call = name;
    for (const String& arg : args) call += std::string(" [") + arg.GetCStr() + "]";
    m_Calls.push_back(call + (answer ? " true" : " false"));
    return answer;
  }
  std::vector<std::string> m_Calls;
};

u32 Cell(i32 x, i32 z) { return CWorldGrid::MakeKey(x, z); }

// A line given to Run() goes through the parser and the database's command table to m_Listener,
// from there to OnCommand() and into RunGameStateCommand(), which gets m_pWorld and m_pIngame as
// they are at that moment. A test can therefore take the world away or add a screen between two
// lines. What the command prints comes back as Run()'s result.
class GameCommandsTest : public ::testing::Test {
 protected:
  GameCommandsTest() {
    CRenderDevice::Set(&m_Device);
    CDBManager& database = *m_App.GetDBManager();
    // Registered under "worldobject" so that the world can create the test's class from a
    // definition node.
    CDBFactory::GetRegistry(database, "worldobject")->Insert(&CCommandTarget::ms_ClassRecord);
    m_Listener.Bind(this, &GameCommandsTest::OnCommand);
    for (const SGameStateCommand& command : kGameStateCommands) {
      database.GetCommands().Register(command.m_uId, command.m_pszName, command.m_pszHelp, m_Listener);
    }
    m_World->m_spEffects = new CGameEffects(m_World.Get());
    m_World->m_Projectiles.SetWorld(m_World.Get());
    m_World->m_spLocators->SetSourceNode(FindOrMakePath(database.GetRoot(), "cmd_world.locators"));
  }
  // The objects go while their world still exists, and the world goes while the render device is
  // still set. Left to the members' own destruction, the world would go only after the device was
  // unset.
  ~GameCommandsTest() override {
    m_World->RemoveAllOfType(&CWorldObject::ms_RTTI, 0);
    m_World.Reset();
    CRenderDevice::Set(nullptr);
  }

  void OnCommand(const CDBCommandCall& call, CContext*) { RunGameStateCommand(m_App, call, m_pWorld, m_pIngame); }

  /// What running `line` printed.
  std::string Run(const char* line) {
    // Cleared first, so the result holds just this line's output and the tables can compare it
    // exactly.
    m_App.m_Console.m_Text.clear();
    m_App.m_Console.ParseLine(String(line));
    return m_App.m_Console.m_Text;
  }

  /// The local player, spawned through the world, carrying a pistol and a
  /// rifle (wielded), a cap and a key, a hole and a credits pickup.
  CGameCharacter& Player() {
    CDBNodePtr def = m_App.Node("/setup_tests.creature");
    CWorldLocator locator = Locator("local_actor", Vec3{4, 0, -2}, CDBNodePtr());
    CGameCharacter* player = KindCast<CGameCharacter>(m_World->CreateObject(def, &locator, CWorld::kNewId, 0));
    EXPECT_NE(player, nullptr);
    m_World->m_LocalPlayer = player;
    player->GetGear().GiveWeapon(m_App.Node("/game.weapon1h.pistol"), false);
    player->GetGear().GiveWeapon(m_App.Node("/game.weapon2h.rifle"), false);
    player->GetGear().SelectWeapon(1);
    player->GetGear().GiveEquipment(m_App.Node("/game.gear.cap"));
    player->GetGear().GiveItem(m_App.Node("/game.item.key"), false);
    // The empty pointer takes index 1, so the credits land at 2. Commands that list or take items
    // have to cope with such holes.
    player->GetGear().m_aItems.Append(TSmartPtr<CGameItem>());
    player->GetGear().GiveItem(m_App.Node("/game.item.PU_CREDITS"), false);
    player->UpdateTransform(nullptr, 0);
    return *player;
  }

  /// A spawn point at cell (x, z) looking at `lookAt`.
  CDBGameLocator& Point(const char* name, u32 cell, u32 lookAt = 0xFFFFFFFFu) {
    // Adds the point to the world's locators, where the commands look points up by name. Nothing
    // is spawned for it yet; SpawnFor() does that.
    TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
    locator->SetName(name);
    locator->m_uPositionKey = cell;
    locator->m_uLookAtKey = lookAt;
    EXPECT_TRUE(m_World->m_spLocators->AddInstance(CDBNodePtr(locator.Get())));
    return *locator;
  }

  /// An object of the test class spawned for `point`.
  CCommandTarget& SpawnFor(CDBGameLocator& point) {
    CDBNodePtr def = m_App.Node("/cmd_tests.target");
    CWorldLocator locator = Locator(point.GetName().GetCStr(), Vec3{}, CDBNodePtr());
    CCommandTarget* made = KindCast<CCommandTarget>(m_World->CreateObject(def, &locator, CWorld::kNewId, 0));
    EXPECT_NE(made, nullptr);
    // Creating the object does not go through the point, so the link that "smite" and "unspawn"
    // follow is set by hand.
    point.m_SpawnedObject = made;
    return *made;
  }

  CSGAnimation& Animation(const char* name) {
    TSmartPtr<CSGAnimation> animation(new CSGAnimation());
    animation->SetNameFromCString(name);
    for (const char* clipName : {"open", "close"}) {
      CSGAnimClip* clip = new CSGAnimClip();
      clip->m_strName = clipName;
      clip->m_wpOwner = animation.Get();
      animation->m_apClips.Append(clip);
    }
    // The world's list holds only weak pointers; m_aAnimations is what keeps the animation alive
    // for the test.
    m_aAnimations.push_back(animation);
    m_World->m_aSceneAnimations.Append(TWeakPtr<CSGAnimation>(animation.Get()));
    return *animation;
  }

  CRenderDevice m_Device;
  // Order matters: the application is built on the platform and the world on the application, so
  // each is declared after what it uses and destroyed before it.
  CCharacterPlatform m_Platform{SgbuildFolder()};
  CCommandsApp m_App{&m_Platform};
  TSmartPtr<CSetupWorld> m_World{new CSetupWorld(m_App)};
  /// The world the commands see: null plays a world that failed to load.
  CGameWorld* m_pWorld = m_World.Get();
  UIIngame* m_pIngame = nullptr;
  CDBCommandListener m_Listener;
  std::vector<TSmartPtr<CSGAnimation>> m_aAnimations;
};

struct SLine {
  const char* line;
  const char* output;
};

TEST_F(GameCommandsTest, InventoryCommandsPrintExactly) {
  CGameCharacter& player = Player();
  // The lines build on each other and must run in this order. Indices count the hole at 1, which
  // the list leaves out, so the credits show as [2]. Item 3 does not exist at first; giving the
  // helmet fills it, and "equip 0x3" then works. After "wield 5" the rifle stays in hand and is
  // named again.
  const SLine lines[] = {
      {"editui", ""},
      {"editui_on", ""},
      {"editui_off", ""},
      {"editui_switch", ""},
      {"inv",
       "WEAPONS:\r\n[0] pistol\tweapon.pistol \r\n[1] rifle\tweapon.rifle  (WIELDING)\r\n"
       "EQUIPMENT:\r\n[0] cap\r\nITEMS:\r\n[0] key\r\n[2] PU_CREDITS\r\n"},
      {"equip", "Syntax: equip <item-index>\r\n"},
      {"equip -1", "Failed to equip item.\r\n"},
      {"equip 1", "Failed to equip item.\r\n"},
      {"equip 3", "No such item.\r\n"},
      {"wield", "Syntax: wield <weapon-index>\r\n"},
      {"wield 5", "No such weapon.\r\nNow wielding weapon.rifle.\r\n"},
      {"wield 0x0", "Now wielding weapon.pistol.\r\n"},
      {"give", "Syntax: give <URL>\r\n"},
      {"give /game.item.nothing_here", "Failed to give item.\r\n"},
      {"give /game.gear.helmet", "Item maybe given.\r\n"},
      {"equip 0x3", "Now equiping helmet.\r\n"},
  };
  for (const SLine& t : lines) EXPECT_EQ(Run(t.line), t.output) << t.line;
  EXPECT_EQ(player.GetGear().GetCurrentWeaponDef(), player.GetGear().GetWeapons()[0]->GetWeaponDef());
  ASSERT_EQ(player.GetGear().GetEquipment().GetCount(), 2u);
  EXPECT_EQ(player.GetGear().GetEquipment()[1]->GetDef().GetName(), "helmet");
  EXPECT_EQ(player.GetGear().GetItems().GetCount(), 3u);
}

TEST_F(GameCommandsTest, IndicesTakeNoSignAndReadHexadecimal) {
  CGameCharacter& player = Player();
  // Seven items: the key, a hole, the credits, the helmet and three holes.
  player.GetGear().GiveItem(m_App.Node("/game.gear.helmet"), false);
  for (int i = 0; i < 3; ++i) player.GetGear().m_aItems.Append(TSmartPtr<CGameItem>());
  ASSERT_EQ(player.GetGear().GetItems().GetCount(), 7u);
  // Seven items end at index 6. Past the end there is no such item, while at 6 there is a hole,
  // which is in range but cannot be equipped. Getting the second text for "-1" therefore shows
  // that it does not wrap to a huge index.
  EXPECT_EQ(Run("equip 7"), "No such item.\r\n");
  EXPECT_EQ(Run("equip 6"), "Failed to equip item.\r\n");
  // "-1" reads 0 (the key, no equipment); "0x3" the helmet.
  EXPECT_EQ(Run("equip -1"), "Failed to equip item.\r\n");
  EXPECT_EQ(Run("equip 0x3"), "Now equiping helmet.\r\n");
  EXPECT_EQ(player.GetGear().GetItems().GetCount(), 6u);
}

TEST_F(GameCommandsTest, WithoutAWorldCommandsReportAndReadNothing) {
  m_pWorld = nullptr;
  // The point and the animation do exist in m_World, but the commands look only in the world they
  // are handed, so with null they find neither.
  Point("spot", Cell(1, 1));
  Animation("door");
  const SLine lines[] = {
      {"inv", "inv : No local actor.\r\n"},
      {"equip 0", "equip : No local actor.\r\n"},
      {"wield 0", "wield : No local actor.\r\n"},
      {"give /game.gear.cap", "give : No local actor.\r\n"},
      {"anim door open", "No such animation object.\r\n"},
      {"signal spot on", "signal : Object spot not found.\r\n"},
      {"signal mission hello", ""},
      {"playfx /cmd_tests.spark spot", "playfx : Point spot not found.\r\n"},
      {"stopfx /cmd_tests.spark spot 1", "stopfx: Locator 'spot' not found in scene.\r\n"},
      {"spawn spot", "spawn : Spawnpoint spot not found.\r\n"},
      {"unspawn spot", "unspawn : Spawnpoint spot not found.\r\n"},
      {"smite spot", "smite : Spawnpoint spot not found.\r\n"},
      {"lo_set weapon0 /game.weapon1h.pistol", "lo_set : No local actor.\r\n"},
      {"faction Bandit Ranger 1 1", ""},
      {"mission_timer pause", ""},
      {"rla", ""},
      {"rtod", ""},
  };
  for (const SLine& t : lines) EXPECT_EQ(Run(t.line), t.output) << t.line;
  // The silent lines must not have reached the real world either: no script was started and the
  // timer is not paused.
  EXPECT_TRUE(m_World->m_ScriptManager.GetRunning().IsEmpty());
  EXPECT_FALSE(m_World->m_ObjectiveList.m_bPaused);
}

TEST_F(GameCommandsTest, AnimPlaysAClipExclusivelyUnlessTold) {
  CSGAnimation& door = Animation("Door");
  CSGAnimClip* open = door.m_apClips[0];
  CSGAnimClip* close = door.m_apClips[1];
  // Names are matched whole but without regard to case: "door" and "DOOR" find "Door", while "doo"
  // finds nothing. Without a third word the clip stops the others; with 0 they play on together.
  EXPECT_EQ(Run("anim door close"), "");
  EXPECT_EQ(close->GetState(), ANIMCLIP_PLAYING);
  // A third word 0 keeps the other clips going.
  EXPECT_EQ(Run("anim DOOR open 0"), "");
  EXPECT_EQ(open->GetState(), ANIMCLIP_PLAYING);
  EXPECT_EQ(close->GetState(), ANIMCLIP_PLAYING);
  EXPECT_EQ(Run("anim door open"), "");
  EXPECT_EQ(open->GetState(), ANIMCLIP_PLAYING);
  EXPECT_EQ(close->GetState(), ANIMCLIP_STOPPED);
  EXPECT_EQ(Run("anim_pause door open"), "");
  EXPECT_EQ(open->GetState(), ANIMCLIP_HELD);

  EXPECT_EQ(Run("anim doo open"), "No such animation object.\r\n");
  EXPECT_EQ(Run("anim door slam"), "No such animation sequence.\r\n");
  EXPECT_EQ(Run("anim_pause"), "No such animation object.\r\n");
  // The time needs its percent sign: 50% is stored as 0.5, while a bare 0.5 is refused and adds no
  // event.
  EXPECT_EQ(Run("anim_event door open 0.5"), "Invalid arguments.\r\n");
  EXPECT_EQ(Run("anim_event door open 50% hit"), "");
  ASSERT_EQ(open->m_apEvents.GetCount(), 1u);
  EXPECT_EQ(open->m_apEvents[0]->m_strName, "hit");
  EXPECT_FLOAT_EQ(open->m_apEvents[0]->m_fTime, 0.5f);
}

TEST_F(GameCommandsTest, AnimAndCameraSetReachTheInGameScreen) {
  TSmartPtr<CPlaySession> session(new CPlaySession(*IGameServices::Of(&m_App), SFloorRequest{}));
  session->UseWorld(m_World.Get());
  TSmartPtr<CRecordingIngame> ingame(new CRecordingIngame(*session, m_App));
  m_pIngame = ingame.Get();
  Animation("door");
  EXPECT_EQ(Run("anim door open 0"), "");
  EXPECT_EQ(Run("anim door slam"), "No such animation sequence.\r\n");
  EXPECT_EQ(Run("camera_set nowhere"), "");
  EXPECT_EQ(Run("camera_set nowhere 1"), "");
  EXPECT_EQ(Run("camera_set"), "");
  // An "anim" is passed on only when its clip was found, and without its third word: "anim door
  // open 0" arrives as two arguments and "anim door slam" does not arrive. "camera_set" is passed
  // on as typed, and with no word at all as one empty argument.
  EXPECT_EQ(ingame->m_Calls, (std::vector<std::string>{"anim [door] [open] true", "camera_set [nowhere] false",
                                                       "camera_set [nowhere] [1] false", "camera_set [] false"}));
  // The screen dies with this test's locals, before the fixture does, so the fixture lets go of it
  // first.
  m_pIngame = nullptr;
}

TEST_F(GameCommandsTest, SignalReachesTheMissionThePlayerAndSpawnedObjects) {
  CGameCharacter& player = Player();
  m_World->m_ScriptManager.Start(m_World.Get(), m_App.Node("/cmd_tests.scripts"), nullptr);
  EXPECT_EQ(Run("signal"), "");
  EXPECT_EQ(Run("signal MISSION hello"), "");
  // For the mission the signal's name picks the script to run, so "hello" is the only one running
  // afterwards.
  ASSERT_EQ(m_World->m_ScriptManager.GetRunning().GetCount(), 1u);
  EXPECT_EQ(m_World->m_ScriptManager.GetRunning()[0]->GetScript().GetName(), "hello");
  EXPECT_EQ(Run("signal local_actor immortal 1"), "");
  EXPECT_EQ(player.GetVitals().m_bImmortal, 1);
  EXPECT_EQ(Run("signal nothing"), "signal : Object nothing not found.\r\n");
  // A point with nothing spawned, and one whose object takes no commands.
  SpawnFor(Point("crate", Cell(0, 0)));
  Point("empty", Cell(1, 0));
  EXPECT_EQ(Run("signal empty on"), "");
  EXPECT_EQ(Run("signal crate on"), "");
}

TEST_F(GameCommandsTest, PlaysndPlaysASampleNodeAtItsVolumeAndPitch) {
  // This manager lives only as long as the test, so it is taken out of the application again at
  // the end.
  CSoundManager sounds;
  m_App.SetSoundManager(&sounds);
  KindCast<CDBResource>(m_App.Node("/cmd_tests.beep").Get())->SetObject(TSmartPtr<CSample>(new CSample()).Get());
  EXPECT_EQ(Run("playsnd"), "");
  EXPECT_EQ(Run("playsnd /cmd_tests.nothing"), "");
  EXPECT_EQ(sounds.GetActiveList().GetCount(), 0);
  EXPECT_EQ(Run("playsnd /cmd_tests.beep"), "");
  ASSERT_EQ(sounds.GetActiveList().GetCount(), 1);
  EXPECT_EQ(sounds.GetActiveList().GetLast()->GetVolume(), 1.0f);
  EXPECT_EQ(sounds.GetActiveList().GetLast()->GetPitch(), 0.0f);
  // Volume and pitch default to 1 and 0. The volume may be written as a percentage, 50% being 0.5,
  // and the pitch may be negative.
  EXPECT_EQ(Run("playsnd /cmd_tests.beep 50% -0.25"), "");
  ASSERT_EQ(sounds.GetActiveList().GetCount(), 2);
  EXPECT_EQ(sounds.GetActiveList().GetLast()->GetVolume(), 0.5f);
  EXPECT_EQ(sounds.GetActiveList().GetLast()->GetPitch(), -0.25f);
  // Without an audio device no source has a voice, so none plays the sample
  // that stopsnd looks for.
  EXPECT_EQ(Run("stopsnd /cmd_tests.beep"), "");
  m_App.SetSoundManager(nullptr);
}

TEST_F(GameCommandsTest, EffectsGoToTheGroundOfASpawnPointFacingItsLookAtCell) {
  CGameEffects& effects = *m_World->m_spEffects;
  // Floor heights count in steps of 1/256: 384 / 256 = 1.5, which is the y expected for the effect
  // at "east".
  m_World->m_Grid.GetCell(Cell(10, -5))->m_iFloor = 384;
  Point("east", Cell(10, -5), Cell(13, -5));
  // A point that looks at its own cell has no direction to it, so the effect falls back to (1, 0,
  // 0).
  Point("alone", Cell(2, 2), Cell(2, 2));
  // A third word of 1 asks for a scene object instead of a point. "east" is a point with nothing
  // spawned, so that form fails where the plain one succeeds.
  const SLine lines[] = {
      {"playfx /cmd_tests.spark", "playfx : Too few arguments.\r\n"},
      {"stopfx /cmd_tests.spark", "stopfx : Too few arguments.\r\n"},
      {"playfx /cmd_tests.none east", "playfx: Effect '/cmd_tests.none' is not valid.\r\n"},
      {"stopfx /cmd_tests.none east", "stopfx: Effect '/cmd_tests.none' is not valid.\r\n"},
      {"playfx /cmd_tests.spark west", "playfx : Point west not found.\r\n"},
      {"stopfx /cmd_tests.spark west", "stopfx: Point 'west' not found.\r\n"},
      {"playfx /cmd_tests.spark east 1", "playfx: Locator 'east' not found in scene.\r\n"},
      {"playfx /cmd_tests.spark east", ""},
      {"playfx /cmd_tests.spark alone 0", ""},
  };
  for (const SLine& t : lines) EXPECT_EQ(Run(t.line), t.output) << t.line;
  ASSERT_EQ(effects.GetCount(), 2u);
  const CDBGameFX& east = *effects.GetAt(0);
  EXPECT_EQ(east.GetPosition(), (Vec3{10.5f, 1.5f, -4.5f}));
  // Towards the look-at cell's ground at height 0; normalised with one
  // Newton step.
  EXPECT_NEAR(east.GetDir().x, 3.0f / std::sqrt(9.0f + 2.25f), 2e-3f);
  // The target is 3 along x and 1.5 down: the length is the root of 11.25, about 3.354, which
  // gives (0.894, -0.447, 0). The tolerance leaves room for the approximate root.
  EXPECT_NEAR(east.GetDir().y, -1.5f / std::sqrt(9.0f + 2.25f), 2e-3f);
  EXPECT_EQ(east.GetDir().z, 0.0f);
  EXPECT_EQ(effects.GetAt(1)->GetPosition(), (Vec3{2.5f, 0.0f, 2.5f}));
  EXPECT_EQ(effects.GetAt(1)->GetDir(), (Vec3{1, 0, 0}));

  // Both effects come from the same node, so stopping has to go by the place: the one at "alone"
  // stays.
  EXPECT_EQ(Run("stopfx /cmd_tests.spark east"), "");
  ASSERT_EQ(effects.GetCount(), 1u);
  EXPECT_EQ(effects.GetAt(0)->GetPosition(), (Vec3{2.5f, 0.0f, 2.5f}));
}

TEST_F(GameCommandsTest, EffectsOnASceneObjectAttachAndDetach) {
  CGameEffects& effects = *m_World->m_spEffects;
  CDBGameLocator& point = Point("crate", Cell(0, 0));
  CCommandTarget& crate = SpawnFor(point);
  EXPECT_EQ(Run("playfx /cmd_tests.spark crate 1"), "");
  ASSERT_EQ(effects.GetCount(), 1u);
  EXPECT_EQ(effects.GetAt(0)->GetAttached(), &crate);
  EXPECT_EQ(Run("stopfx /cmd_tests.spark crate 1"), "");
  EXPECT_EQ(effects.GetCount(), 0u);

  // Any scene object of that name, not only a world object's.
  TSmartPtr<CSGSpatial> lamp(new CSGSpatial());
  lamp->SetNameFromCString("lamp");
  ASSERT_TRUE(m_World->GetSceneRoot()->AddChild(lamp.Get()));
  EXPECT_EQ(Run("playfx /cmd_tests.spark lamp 1"), "");
  ASSERT_EQ(effects.GetCount(), 1u);
  EXPECT_EQ(effects.GetAt(0)->GetAttached(), lamp.Get());
  EXPECT_EQ(Run("stopfx /cmd_tests.spark lamp 1"), "");
  EXPECT_EQ(effects.GetCount(), 0u);
  m_World->GetSceneRoot()->RemoveChild(lamp.Get());
}

TEST_F(GameCommandsTest, WorldCommandsSetFactionsChannelsAndTheTimer) {
  // Both directions start as not hostile, so that each change can be seen. Three words change
  // nothing; the fourth decides the direction: 0 sets Bandit towards Ranger alone, 1 sets both.
  m_World->SetFactionRelation(kFactionBandit, kFactionRanger, kRelationNotHostile);
  m_World->SetFactionRelation(kFactionRanger, kFactionBandit, kRelationNotHostile);
  EXPECT_EQ(Run("faction Bandit Ranger 1"), "");
  EXPECT_EQ(m_World->GetFactionRelation(kFactionBandit, kFactionRanger), kRelationNotHostile);
  EXPECT_EQ(Run("faction Bandit Ranger 1 0"), "");
  EXPECT_EQ(m_World->GetFactionRelation(kFactionBandit, kFactionRanger), kRelationHostile);
  EXPECT_EQ(m_World->GetFactionRelation(kFactionRanger, kFactionBandit), kRelationNotHostile);
  EXPECT_EQ(Run("faction Bandit Ranger 1 1"), "");
  EXPECT_EQ(m_World->GetFactionRelation(kFactionRanger, kFactionBandit), kRelationHostile);

  EXPECT_EQ(Run("set_channel 3 -1.5"), "");
  EXPECT_EQ(m_World->GetChannelValue(3), -1.5f);
  // The whole array is copied and compared, as a channel outside the range must not write to any
  // other. 0 and 256 are both refused.
  float before[CGameWorld::kChannelCount];
  std::copy(std::begin(m_World->m_afChannels), std::end(m_World->m_afChannels), before);
  Run("set_channel 0 1.0");
  Run("set_channel 256 1.0");
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(m_World->m_afChannels)));

  CObjectiveList& timer = m_World->m_ObjectiveList;
  timer.m_fElapsedTime = 12.0f;
  // The words are read without regard to case, and an unknown one such as "stop" leaves the timer
  // as it is.
  Run("mission_timer PAUSE");
  EXPECT_TRUE(timer.m_bPaused);
  Run("mission_timer stop");
  EXPECT_TRUE(timer.m_bPaused);
  Run("mission_timer resume");
  EXPECT_FALSE(timer.m_bPaused);
  Run("mission_timer reset");
  EXPECT_EQ(timer.m_fElapsedTime, 0.0f);
}

TEST_F(GameCommandsTest, SpawnPointCommandsSmiteAndUnspawn) {
  CDBGameLocator& point = Point("crate", Cell(0, 0));
  CCommandTarget& crate = SpawnFor(point);
  // Read now, since the object may not be touched after "unspawn". It appears three times in the
  // hit: the smitten object is its own attacker, sender and target.
  const u32 id = crate.GetId();
  EXPECT_EQ(Run("spawn"), "");
  EXPECT_EQ(Run("spawn nowhere"), "spawn : Spawnpoint nowhere not found.\r\n");
  EXPECT_EQ(Run("smite crate"), "");
  const std::string hit = "10000 type 11 attacker " + std::to_string(id) + " sender " + std::to_string(id) +
                          " target " + std::to_string(id);
  EXPECT_EQ(crate.m_Hits, std::vector<std::string>{hit});
  EXPECT_EQ(Run("unspawn crate"), "");
  EXPECT_EQ(point.m_SpawnedObject.Get(), nullptr);
  EXPECT_EQ(Run("smite crate"), "smite : crate is not spawned.\r\n");
}

TEST_F(GameCommandsTest, LoSetReadsOverwriteFromTheFourthWordAndUnlocksTheItem) {
  CGameCharacter& player = Player();
  CDB_profile* profile = GetActiveProfile().Get();
  const TSmartPtr<CDBGameLoadout> loadout = Profile::GetDefaultLoadoutNode(profile);
  ASSERT_TRUE(loadout);
  EXPECT_EQ(Run("lo_set"), "lo_set : Too few arguments.\r\n");
  // The third word is not read: no overwrite of the filled slot.
  EXPECT_EQ(Run("lo_set weapon1 /game.weapon2h.baton 1"), "");
  EXPECT_EQ(loadout->m_sWeapon1, "/game.weapon2h.rifle");
  // The item is unlocked even though the filled slot refused it.
  EXPECT_TRUE(Profile::HasItemByName(profile, String("/game.weapon2h.baton"), false));
  // Puts the pistol in hand, so the next line can show that changing the slot alone does not
  // change the weapon held.
  EXPECT_EQ(Run("wield 0"), "Now wielding weapon.pistol.\r\n");
  EXPECT_EQ(Run("lo_set weapon1 /game.weapon2h.baton 0 1"), "");
  EXPECT_EQ(loadout->m_sWeapon1, "/game.weapon2h.baton");
  EXPECT_EQ(player.GetGear().GetCurrentWeaponDef()->GetName(), "pistol");
  // The fifth word wields the new weapon.
  EXPECT_EQ(Run("lo_set weapon1 /game.weapon2h.rifle 0 1 1"), "");
  EXPECT_EQ(player.GetGear().GetCurrentWeaponDef()->GetName(), "rifle");
  EXPECT_EQ(Run("unlock_reward /game.gear.helmet"), "");
  EXPECT_TRUE(Profile::HasItemByName(profile, String("/game.gear.helmet"), false));
}

TEST_F(GameCommandsTest, ReloadParticlesReadsTheEmittersAndEffectsAgain) {
  CDBManager& database = *m_App.GetDBManager();
  // Made here by hand: it must survive a failed read and disappear with a successful one.
  FindOrMakePath(database.GetRoot(), "game.fx.stale");
  EXPECT_EQ(Run("reload_particles"), "reload_particles : data/db/particles.hxx cannot be read.\r\n");
  EXPECT_TRUE(m_App.Node("/game.fx.stale").IsValid());
  // With the game's own sources: the old effects go, the file's come.
  CFileDevice device(VOST_SOURCE_DIR, nullptr);
  IFileSystem* files = database.GetFileSystem();
  // Without this device the sources cannot be read, as the first run shows, so it replaces the
  // database's file system for the one command. It is a local and must be swapped out again before
  // it goes.
  database.SetFileSystem(&device);
  EXPECT_EQ(Run("reload_particles"), "");
  database.SetFileSystem(files);
  EXPECT_FALSE(m_App.Node("/game.fx.stale").IsValid());
  EXPECT_TRUE(m_App.Node("/game.fx.explosion").IsValid());
  EXPECT_TRUE(m_App.Node("/particles.emitters").IsValid());
}

TEST_F(GameCommandsTest, RlaMakesThePlayerAnewWhereItStood) {
  CGameCharacter& old = Player();
  // A copy, because `old` refers to an object that no longer exists after the successful reload.
  const Vec3 position = old.GetPosition();
  EXPECT_EQ(position, (Vec3{4, 0, -2}));
  // Without the sources to read (the tools compile them), nothing is
  // dropped.
  EXPECT_EQ(Run("rla"), "rla : data/db/actors.hxx cannot be read.\r\n");
  EXPECT_EQ(m_World->m_LocalPlayer.Get(), &old);
  // The reload reads the game's own sources.
  CDBManager& database = *m_App.GetDBManager();
  CFileDevice device(VOST_SOURCE_DIR, nullptr);
  IFileSystem* files = database.GetFileSystem();
  database.SetFileSystem(&device);
  // The weak pointer does not keep the old player alive, so null afterwards proves that it was
  // destroyed and a new one made, not the old one changed.
  const TWeakPtr<CGameCharacter> before(&old);
  EXPECT_EQ(Run("rla"), "");
  database.SetFileSystem(files);
  EXPECT_EQ(before.Get(), nullptr);
  CGameCharacter* player = m_World->m_LocalPlayer.Get();
  ASSERT_NE(player, nullptr);
  // Brings the new player's transform up to date, as Player() does for the old one, before its
  // position is compared.
  player->UpdateTransform(nullptr, 0);
  EXPECT_EQ(player->GetPosition(), position);
  EXPECT_TRUE(m_App.Node("/game.player").IsValid());
}

}  // namespace
}  // namespace vost::test
