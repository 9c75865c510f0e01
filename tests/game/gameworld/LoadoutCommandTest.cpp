// The loadout command: which slot and item it accepts, what it writes into
// the active profile's default loadout, what it says on the console and how
// it re-equips a living player carrying the boxman puppet, on the items and
// profile of data/loadout/loadout.hxx.

#include "../characters/CharacterFixtures.h"
#include "LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "database/DBParser.h"
#include "items/DBGameLoadout.h"
#include "items/Inventory.h"
#include "progress/Profile.h"

#include <cstdarg>
#include <cstdio>

namespace vost::test {
namespace {

/// The console: keeps everything printed to it.
class CConsoleRecord : public CDBParser {
 public:
  explicit CConsoleRecord(CDBManager* database) : CDBParser(database) {}
  // Output is appended, so several messages from one command would end up joined in m_Text. One
  // call keeps at most 511 characters, because vsnprintf cuts the rest and ends the text with a
  // zero.
  void Printf(const char* format, va_list args) override {
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    m_Text += text;
  }
  std::string m_Text;
};

class CLoadoutTestApp : public CCharacterTestApp {
 public:
  using CCharacterTestApp::CCharacterTestApp;
  CDBParser* GetParser() override { return &m_Console; }
  CBareServices& Services() { return m_Services; }
  // Built after the base class, so GetDBManager() can already be called here.
  CConsoleRecord m_Console{GetDBManager()};

 private:
  CBareServices m_Services{this};
};

class CLoadoutCharacter : public CGameCharacter {
 public:
  // Sets the world pointer directly; nothing here adds the character to the world, and the test
  // makes it the local player itself where a case needs one.
  explicit CLoadoutCharacter(CWorld* world) { m_pWorld = world; }
};

constexpr const char* kPistol = "/game.weapon1h.pistol";
constexpr const char* kRifle = "/game.weapon2h.rifle";
constexpr const char* kFrag = "/game.grenade.frag";
constexpr const char* kCap = "/game.hats.cap";

/// The six fields the command writes, in one text: outfit, hat, weapon0,
/// weapon1, grenade0, grenade1.
std::string Fields(const CDBGameLoadout& loadout) {
  // A semicolon follows every field, empty ones too, so position tells which slot is filled. With
  // only weapon0 set to the pistol the text is ";;/game.weapon1h.pistol;;;;".
  std::string text;
  for (const String* field : {&loadout.m_sOutfit, &loadout.m_sHat, &loadout.m_sWeapon0, &loadout.m_sWeapon1,
                              &loadout.m_sGrenade0, &loadout.m_sGrenade1}) {
    text += std::string(field->GetCStr()) + ";";
  }
  return text;
}

class LoadoutCommandTest : public ::testing::Test {
 protected:
  LoadoutCommandTest() {
    CRenderDevice::Set(&m_Device);
    m_App.Load(VOST_SOURCE_DIR "/data/db", "puppets.hxx");
    m_App.Load(VOST_SOURCE_DIR "/tests/game/characters/data", "characters.hxx");
    m_App.Load(VOST_SOURCE_DIR "/tests/game/gameworld/data/loadout", "loadout.hxx");
  }
  // The body runs before the members are destroyed, so the global device pointer is cleared while
  // m_Device still exists.
  ~LoadoutCommandTest() override { CRenderDevice::Set(nullptr); }

  CDBNodePtr Node(const char* path) { return m_App.Root().ResolveString(String(path)); }
  // Looks the node up again at every call. The test keeps the first result, because one case
  // renames the node and a later lookup would then not give it.
  TSmartPtr<CDBGameLoadout> Default() { return Profile::GetDefaultLoadoutNode(GetActiveProfile().Get()); }

  /// A living player carrying the pistol, the rifle, two grenades and the
  /// cap.
  TSmartPtr<CLoadoutCharacter> MakePlayer(CGameWorld* world) {
    TSmartPtr<CLoadoutCharacter> player(new CLoadoutCharacter(world));
    player->SetPuppet(TSmartPtr<CGamePuppet>(new CGamePuppet()));
    // EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(player->GetPuppet()->Build(Node("/characters.boxman"), m_App.GetFactoryContext()));
    for (const char* weapon : {kPistol, kRifle, kFrag, kFrag}) player->GetGear().GiveWeapon(Node(weapon), false);
    player->GetGear().GiveEquipment(Node(kCap));
    return player;
  }

  /// The carried weapons' and equipment's definitions, "|" between the
  /// lists.
  static std::string Gear(const CGameCharacter& player) {
    // A space follows each weapon and precedes each piece of equipment, which gives "pistol rifle
    // frag frag | cap" for the player of MakePlayer().
    std::string text;
    for (const TSmartPtr<CGameWeapon>& weapon : player.GetGear().GetWeapons()) text += Name(weapon.Get()) + " ";
    text += "|";
    for (const TSmartPtr<CGameEquipment>& equipment : player.GetGear().GetEquipment())
      text += " " + Name(equipment.Get());
    return text;
  }
  static std::string Name(CWorldObject* object) {
    // A null object or one without a valid definition shows as "?", so a broken item fails the
    // comparison and does not crash the test.
    return object && object->GetDef().IsValid() ? object->GetDef()->GetName().GetCStr() : "?";
  }
  // The addresses of the carried items, in the same order as Gear(). They tell a player who was
  // re-equipped with equal items from one who was left alone, which the names cannot show.
  static std::vector<CWorldObject*> Objects(const CGameCharacter& player) {
    std::vector<CWorldObject*> objects;
    for (const TSmartPtr<CGameWeapon>& weapon : player.GetGear().GetWeapons()) objects.push_back(weapon.Get());
    for (const TSmartPtr<CGameEquipment>& equipment : player.GetGear().GetEquipment())
      objects.push_back(equipment.Get());
    return objects;
  }

  CRenderDevice m_Device;
  // Declared before m_App, which takes its address when it is built.
  CCharacterPlatform m_Platform{SgbuildFolder()};
  CLoadoutTestApp m_App{&m_Platform};
};

TEST_F(LoadoutCommandTest, SlotsItemsAndThePlayer) {
  const TSmartPtr<CDBGameLoadout> loadout = Default();
  ASSERT_TRUE(loadout);
  const std::string start = Fields(*loadout);
  // The loop below writes these same values back by hand before every case. If the data file
  // changes, this assertion stops the test before the two can disagree.
  ASSERT_EQ(start, ";;/game.weapon1h.pistol;;/game.grenade.frag;/game.grenade.frag;");
  const std::string startGear = "pistol rifle frag frag | cap";

  enum EPlayer { kLiving, kNone };
  // One call of the command and its expected traces. "HAT" shows that slot names ignore case, and
  // that overwrite false still fills an empty slot, while grenade1 with overwrite false leaves a
  // filled slot alone and prints nothing. A path of the right kind that names nothing, as the
  // derringer's, empties the slot and takes the pistol from the player.
  struct SCase {
    const char* slot;
    const char* path;
    bool overwrite;
    // With kNone the character still exists but is not the world's local player. The weapon1 case
    // expects the rifle in the profile all the same, so the loadout is written even when there is
    // nobody to equip.
    EPlayer player;
    // False renames the loadout node, so the command finds no default loadout and must leave the
    // fields as they were.
    bool withDefault;
    const char* log;
    const char* fields;  // null: unchanged
    const char* gear;    // null: the same objects as before
  } const cases[] = {
      {"weapon0", kRifle, true, kLiving, true, "lo_set : Bad weapon1h '/game.weapon2h.rifle'.\r\n", nullptr, nullptr},
      {"weapon0", "/game.weapon1h.derringer", true, kLiving, true,
       "lo_set : Warning: Invalid object '/game.weapon1h.derringer'. Removing any object from slot instead.\r\n",
       ";;;;/game.grenade.frag;/game.grenade.frag;", "rifle frag frag | cap"},
      {"grenade1", kFrag, false, kLiving, true, "", nullptr, nullptr},
      {"outfit", "", true, kLiving, true, "lo_set : Bad outfit ''.\r\n", nullptr, nullptr},
      {"HAT", kCap, false, kLiving, true, "",
       ";/game.hats.cap;/game.weapon1h.pistol;;/game.grenade.frag;/game.grenade.frag;", "pistol rifle frag frag | cap"},
      {"gadget0", "", true, kLiving, true, "lo_set : Invalid slot 'gadget0'.\r\n", nullptr, nullptr},
      {"weapon1", kRifle, true, kNone, true, "lo_set : No local actor.\r\n",
       ";;/game.weapon1h.pistol;/game.weapon2h.rifle;/game.grenade.frag;/game.grenade.frag;", nullptr},
      {"hat", kCap, true, kLiving, false, "lo_set : Unable to access loadout.\r\n", nullptr, nullptr},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.slot) + " " + c.path);
    // Every case starts from the loadout of the data and a fresh world.
    loadout->SetName(c.withDefault ? "default" : "spare");
    // The loadout node is shared by all cases, so what the previous command wrote must be undone
    // here.
    loadout->m_sOutfit = loadout->m_sHat = loadout->m_sWeapon1 = String();
    loadout->m_sWeapon0 = kPistol;
    loadout->m_sGrenade0 = loadout->m_sGrenade1 = kFrag;
    TSmartPtr<CLevelTestWorld> world(new CLevelTestWorld(m_App.Services()));
    TSmartPtr<CLoadoutCharacter> player = MakePlayer(world.Get());
    ASSERT_EQ(Gear(*player), startGear);
    if (c.player == kLiving) world->m_LocalPlayer = player.Get();
    // Taken after the set-up and before the command, as the reference for both object comparisons
    // below.
    const std::vector<CWorldObject*> before = Objects(*player);
    // Held, so that a replacement cannot be made at a freed one's address.
    std::vector<TSmartPtr<CWorldObject>> kept(before.begin(), before.end());
    // Cleared last, so that only the command's own output is compared.
    m_App.m_Console.m_Text.clear();

    world->m_Spawner.Cmd_lo_set(String(c.slot), String(c.path), c.overwrite, false);

    EXPECT_EQ(m_App.m_Console.m_Text, c.log);
    EXPECT_EQ(Fields(*loadout), c.fields ? c.fields : start);
    if (c.gear) {
      EXPECT_EQ(Gear(*player), c.gear);
      // Proves that the lists differ somewhere, not that every item was replaced. In the "HAT"
      // case the names are the same before and after, so this check alone shows the re-equipping.
      EXPECT_NE(Objects(*player), before);
    } else {
      EXPECT_EQ(Objects(*player), before);
    }
    // The player goes before the world it was given a pointer to.
    player.Reset();
    world.Reset();
  }
  // The last case leaves the node named "spare"; the old name lets Default() find it again.
  loadout->SetName("default");
}

}  // namespace
}  // namespace vost::test
