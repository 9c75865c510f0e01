// Loadouts and the perk table: emptiness, the effect list's order and its
// unsound entries, the modifier codes and how they fold into a character's
// modifiers, the weapon classes and the weapon-noise factor.

#include "../gameworld/InstanceTestSupport.h"
#include "characters/GameCharacter.h"
#include "files/FileDevice.h"
#include "items/CharacterModifiers.h"
#include "items/DBGameLoadout.h"
#include "items/DBGameWeaponDef.h"
#include "items/PerkTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace vost::test {
namespace {

// Checks how the equipment named in a loadout turns into numbers on a character. Def builds
// definitions in the application's database, a loadout refers to them by name, CollectEffects
// resolves those names into a flat effect list, and ApplyPerks folds such a list into a modifiers
// record. Tests of the fold alone skip the database and pass a hand-made list through Apply. Steps
// within one test share the database, table and character, while gtest builds a new fixture for
// the next test, so definitions do not carry over.
class LoadoutPerkTest : public ::testing::Test {
 protected:
  /// A definition of `kind` at list.name with the effects given as
  /// (entry, type, amount).
  CDBNodePtr Def(const char* list, const char* name, const char* kind,
                 std::vector<std::tuple<const char*, const char*, float>> effects) {
    // Finds before it creates, so a second call with the same list and name adds effects to the
    // existing definition.
    CDBNodePtr def = m_App.Path(list).FindOrCreateChild(kind, name);
    for (const auto& [entry, type, amount] : effects) {
      CDBNodePtr node = def.FindOrCreateChild("node", entry);
      node->SetString("type", type);
      node->SetReal("amount", amount);
    }
    return def;
  }
  static std::vector<std::string> Types(const TArray<SEquipmentEffect>& effects) {
    std::vector<std::string> out;
    for (const SEquipmentEffect& effect : effects) out.emplace_back(effect.m_sType.GetCStr());
    return out;
  }
  // Every effect gets level 0, since the folding tests vary just type and amount.
  static TArray<SEquipmentEffect> List(std::vector<std::pair<const char*, float>> effects) {
    TArray<SEquipmentEffect> list;
    for (const auto& [type, amount] : effects) list.Append(SEquipmentEffect{String(type), amount, 0});
    return list;
  }
  // The record starts out default-constructed and is not Reset first, so the base values the tests
  // expect have to come from ApplyPerks and the character.
  SCharacterModifiers Apply(std::vector<std::pair<const char*, float>> effects) {
    SCharacterModifiers out;
    m_Table.ApplyPerks(m_spCharacter.Get(), List(effects), out);
    return out;
  }

  // Declared first, so the application is built before the table and the character and destroyed
  // after them.
  CInstanceTestApp m_App;
  CPerkTable m_Table;
  TSmartPtr<CGameCharacter> m_spCharacter{new CGameCharacter()};
};

TEST_F(LoadoutPerkTest, EmptinessIgnoresTheTitle) {
  TSmartPtr<CDBGameLoadout> loadout(new CDBGameLoadout());
  loadout->SetString("display_name", "Mine");
  EXPECT_TRUE(loadout->IsEmpty());
  // No definition of this name is created: the loadout counts as filled by the name alone, yet the
  // name yields no effects below.
  loadout->SetString("perk", "lucky");
  EXPECT_FALSE(loadout->IsEmpty());
  TArray<SEquipmentEffect> effects;
  // A leftover entry shows that CollectEffects empties the list it is given instead of appending
  // to it.
  effects.Append(SEquipmentEffect{String("stale"), 1.0f, 0});
  CDBGameLoadout::CollectEffects(m_App.GetDBManager(), *loadout, effects);
  EXPECT_EQ(effects.GetCount(), 0u);
}

// The slots are filled in a scrambled order, so the expected sequence can come just from the
// collector's own order: weapon0, weapon1, the grenades, hat, outfit. The one rifle sits in two
// slots and counts twice. The outfit has effect0 and effect2 without an effect1, which shows that
// a gap in the numbering does not end the reading.
TEST_F(LoadoutPerkTest, EffectsComeInSlotOrder) {
  Def("game.weapon2h", "rifle", "game_weapon_def", {{"effect0", "W", 1}});
  Def("game.grenade", "frag", "game_weapon_def", {{"effect1", "G", 1}});
  Def("game.hats", "cap", "game_equip_def", {{"effect0", "H", 1}});
  Def("game.outfit", "suit", "game_equip_def", {{"effect0", "O0", 1}, {"effect2", "O2", 1}});
  Def("game.gadgets", "scanner", "game_equip_def", {{"effect0", "X", 1}});
  TSmartPtr<CDBGameLoadout> loadout(new CDBGameLoadout());
  loadout->SetString("outfit", "suit");
  loadout->SetString("hat", "cap");
  loadout->SetString("grenade1", "frag");
  loadout->SetString("weapon1", "rifle");
  loadout->SetString("weapon0", "rifle");
  // A name without a definition adds nothing and does not stop the later slots from being read.
  loadout->SetString("grenade0", "nothing");
  // The scanner exists and has an effect, but its "X" is missing from the expected list: gadgets
  // are not collected.
  loadout->SetString("gadget0", "scanner");
  TArray<SEquipmentEffect> effects;
  CDBGameLoadout::CollectEffects(m_App.GetDBManager(), *loadout, effects);
  EXPECT_EQ(Types(effects), (std::vector<std::string>{"W", "W", "G", "H", "O0", "O2"}));
}

TEST_F(LoadoutPerkTest, TheFixtureLoadoutFoldsIntoTheModifiers) {
  CFileDevice device(VOST_SOURCE_DIR "/tests/game/items/data", nullptr);
  CDBManager& database = *m_App.GetDBManager();
  database.SetFileSystem(&device);
  ASSERT_TRUE(database.LoadFile("loadouts.hxx", database.GetRoot()));
  // The device is a local that dies before m_App, so the database must let go of the pointer once
  // loading is done.
  database.SetFileSystem(nullptr);
  CDBGameLoadout* loadout = KindCast<CDBGameLoadout>(m_App.Path("loadouts.test").Get());
  ASSERT_NE(loadout, nullptr);
  TArray<SEquipmentEffect> effects;
  CDBGameLoadout::CollectEffects(m_App.GetDBManager(), *loadout, effects);
  EXPECT_EQ(Types(effects), (std::vector<std::string>{"MOD_DAMAGE_ASSAULT", "MOD_DAMAGE_ALL", "INC_DISGUISE_BANDIT",
                                                      "INC_MAX_SHIELD", "MOD_DAMAGE_ALL", "MOD_MAX_SHIELD"}));
  SCharacterModifiers out;
  m_Table.ApplyPerks(m_spCharacter.Get(), effects, out);
  EXPECT_FLOAT_EQ(out.m_fDamageAll, 1.2f);  // the hat's comes first
  EXPECT_FLOAT_EQ(out.m_fMaxShield, 90.0f);
  EXPECT_FLOAT_EQ(out.m_aWeaponClasses[4].m_fDamage, 1.5f);
  EXPECT_EQ(out.m_fXPGain, 1.0f);  // gadgets add nothing
}

// ReadEffect's result and its appending are separate matters. The entry with -0.5 returns false
// but is still appended with its amount and level; the entry with an empty type and the absent
// effect2 return true and append nothing. Hence three calls leave one element.
TEST_F(LoadoutPerkTest, UnsoundEntriesStayAndAreReported) {
  const CDBNodePtr def =
      Def("lists.any", "odd", "game_equip_def", {{"effect0", "MOD_XP_GAIN", -0.5f}, {"effect1", "", 1}});
  TArray<SEquipmentEffect> effects;
  EXPECT_FALSE(CDBGameLoadout::ReadEffect(effects, def.ResolveChild("effect0"), 3));
  EXPECT_TRUE(CDBGameLoadout::ReadEffect(effects, def.ResolveChild("effect1"), 0));
  EXPECT_TRUE(CDBGameLoadout::ReadEffect(effects, def.ResolveChild("effect2"), 0));
  ASSERT_EQ(effects.GetCount(), 1u);
  EXPECT_EQ(effects[0].m_fAmount, -0.5f);
  EXPECT_EQ(effects[0].m_iLevel, 3);
  EXPECT_STREQ(CDBGameLoadout::ReportBadEffect(def.ResolveChild("effect0")).GetCStr(), "/lists.any.odd.effect0");
  // Unlike CollectEffects this appends, so a null definition leaves the earlier entry in place.
  CDBGameLoadout::ReadEffectsOf(effects, nullptr, 0);
  EXPECT_EQ(effects.GetCount(), 1u);
}

TEST_F(LoadoutPerkTest, ModifiersFold) {
  // The character's base values: max shield 50, regeneration 1, health 100.
  const struct {
    std::vector<std::pair<const char*, float>> effects;
    // A member pointer lets each case name the one field it checks after the whole list has been
    // folded.
    float SCharacterModifiers::*value;
    float expected;
  } kCases[] = {
      {{{"MOD_DAMAGE_ALL", 0.1f}, {"MOD_DAMAGE_ALL", 0.2f}}, &SCharacterModifiers::m_fDamageAll, 1.1f},
      {{{"MOD_MAX_SHIELD", 0.2f}, {"INC_MAX_SHIELD", 25}}, &SCharacterModifiers::m_fMaxShield, 90.0f},
      {{{"MOD_NOISE_MOVEMENT", -0.5f}}, &SCharacterModifiers::m_fMovementNoise, 0.5f},
      {{{"MOD_NOISE_MOVEMENT", -1.0f}}, &SCharacterModifiers::m_fMovementNoise, 0.0f},
      {{{"INC_DISGUISE_BANDIT", 1}}, &SCharacterModifiers::m_fDisguiseBandit, 1.0f},
      {{{"INC_REGEN_SHIELD", 1}, {"MOD_REGEN_SHIELD", 1}}, &SCharacterModifiers::m_fShieldRegen, 4.0f},
      {{{"MOD_MAX_HEALTH", 0.5f}, {"UNKNOWN", 3}}, &SCharacterModifiers::m_fMaxHealth, 150.0f},
      {{}, &SCharacterModifiers::m_fHealthRegen, 0.0f},
  };
  // Sums come before factors whatever the list order: MOD 0.2 then INC 25 gives (50 + 25) * 1.2 =
  // 90, not 50 * 1.2 + 25 = 85. A repeated code counts once, by its first entry, so 0.1 and 0.2
  // give 1.1 rather than 1.3. Unknown names are passed over.
  for (const auto& c : kCases) EXPECT_FLOAT_EQ(Apply(c.effects).*c.value, c.expected) << c.expected;

  // Assault and crossbow have different codes but share class 4, so both factors apply and
  // multiply to 1.8, unlike a repeated code, where the first entry wins.
  const SCharacterModifiers both = Apply({{"MOD_DAMAGE_ASSAULT", 0.5f}, {"MOD_DAMAGE_CROSSBOW", 0.2f}});
  EXPECT_FLOAT_EQ(both.m_aWeaponClasses[4].m_fDamage, 1.5f * 1.2f);
  EXPECT_EQ(both.m_aWeaponClasses[3].m_fDamage, 1.0f);

  // A disguise counts towards others above 0.0001.
  m_Table.ApplyPerks(m_spCharacter.Get(), List({{"INC_DISGUISE_BANDIT", 1}}), *m_spCharacter->GetModifiers());
  EXPECT_EQ(m_spCharacter->GetApparentFaction(7), 2);
  // Exactly the threshold is not above it. The character's record still held a disguise of 1 from
  // the call before, so this also shows that ApplyPerks starts afresh instead of adding to old
  // values.
  m_Table.ApplyPerks(m_spCharacter.Get(), List({{"INC_DISGUISE_BANDIT", 0.0001f}}), *m_spCharacter->GetModifiers());
  EXPECT_EQ(m_spCharacter->GetApparentFaction(7), m_spCharacter->GetFaction());

  SCharacterModifiers plain;
  m_Table.ApplyPerks(m_spCharacter.Get(), TArray<SEquipmentEffect>(), plain);
  const SCharacterModifiers gadget = Apply({{"ENABLE_2ND_GADGET", 5}});
  // Comparing bytes covers every field without naming it, including ones added later. It needs a
  // record without padding bytes that could differ.
  EXPECT_EQ(std::memcmp(&plain, &gadget, sizeof(plain)), 0);
}

TEST_F(LoadoutPerkTest, EveryCodeChangesItsValue) {
  // Each name with amount 1 against the defaults: which value changes and
  // how; the enable kind changes none.
  using SM = SCharacterModifiers;
  // The upper half of a code gives the kind: 1 for INC, 2 for MOD, 4 for ENABLE. A value lies
  // either in a plain member, named by field, or in a weapon class entry, where noise picks
  // between its two factors; -1 with a null field means no value at all. Codes do not follow class
  // order: assault precedes shotgun, and crossbow shares class 4.
  const struct {
    const char* name;
    u32 code;
    float SM::*field;
    i32 weaponClass;
    bool noise;
  } kCases[] = {
      {"INC_REGEN_SHIELD", 0x10001, &SM::m_fShieldRegen, -1, false},
      {"INC_REGEN_HEALTH", 0x10002, &SM::m_fHealthRegen, -1, false},
      {"INC_MAX_SHIELD", 0x10003, &SM::m_fMaxShield, -1, false},
      {"INC_DISGUISE_BANDIT", 0x10004, &SM::m_fDisguiseBandit, -1, false},
      {"INC_DISGUISE_GRAYWATER", 0x10005, &SM::m_fDisguiseGraywater, -1, false},
      {"INC_DISGUISE_CRITTER", 0x10006, &SM::m_fDisguiseCritter, -1, false},
      {"MOD_SPEED_MOVEMENT", 0x20001, &SM::m_fMovementSpeed, -1, false},
      {"MOD_NOISE_MOVEMENT", 0x20002, &SM::m_fMovementNoise, -1, false},
      {"MOD_NOISE_HANDGUN", 0x20003, nullptr, 0, true},
      {"MOD_NOISE_SMG", 0x20004, nullptr, 1, true},
      {"MOD_NOISE_RIFLE", 0x20005, nullptr, 2, true},
      {"MOD_NOISE_SHOTGUN", 0x20006, nullptr, 3, true},
      {"MOD_NOISE_ASSAULT", 0x20007, nullptr, 4, true},
      {"MOD_MAX_HEALTH", 0x20008, &SM::m_fMaxHealth, -1, false},
      {"MOD_MAX_SHIELD", 0x20009, &SM::m_fMaxShield, -1, false},
      {"MOD_REGEN_SHIELD", 0x2000A, &SM::m_fShieldRegen, -1, false},
      {"MOD_MAX_AMMO", 0x2000B, &SM::m_fMaxAmmo, -1, false},
      {"MOD_MAX_GRENADE", 0x2000C, &SM::m_fMaxGrenades, -1, false},
      {"MOD_DAMAGE_HANDGUN", 0x2000D, nullptr, 0, false},
      {"MOD_DAMAGE_SMG", 0x2000E, nullptr, 1, false},
      {"MOD_DAMAGE_RIFLE", 0x2000F, nullptr, 2, false},
      {"MOD_DAMAGE_ASSAULT", 0x20010, nullptr, 4, false},
      {"MOD_DAMAGE_SHOTGUN", 0x20011, nullptr, 3, false},
      {"MOD_DAMAGE_CROSSBOW", 0x20012, nullptr, 4, false},
      {"MOD_DAMAGE_ALL", 0x20013, &SM::m_fDamageAll, -1, false},
      {"MOD_EFFECT_GRENADE", 0x20014, nullptr, 5, false},
      {"MOD_CREDIT_GAIN", 0x20015, &SM::m_fCreditGain, -1, false},
      {"MOD_XP_GAIN", 0x20016, &SM::m_fXPGain, -1, false},
      {"ENABLE_2ND_GADGET", 0x40001, nullptr, -1, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(m_Table.GetCode(String(c.name)), c.code) << c.name;
    SM expected;
    expected.Reset();
    SM got;
    got.Reset();
    // FindValue returns a pointer into the record. Writing 7 through it and into the expected
    // field of an equal record must leave both identical, so a pointer to a wrong field shows up
    // as two differences.
    float* value = m_Table.FindValue(got, c.code);
    float* field = c.field             ? &(expected.*c.field)
                   : c.weaponClass < 0 ? nullptr
                                       : (c.noise ? &expected.m_aWeaponClasses[c.weaponClass].m_fNoise
                                                  : &expected.m_aWeaponClasses[c.weaponClass].m_fDamage);
    if (!field) {
      EXPECT_EQ(value, nullptr) << c.name;
      continue;
    }
    // ASSERT rather than EXPECT, because the pointer is dereferenced next.
    ASSERT_NE(value, nullptr) << c.name;
    *value = 7.0f;
    *field = 7.0f;
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof(SM)), 0) << c.name;
  }
  EXPECT_EQ(m_Table.GetCode(String("NOT_A_NAME")), CPerkTable::kUnknownCode);
  // Asked twice on purpose: looking up an unknown name must not change the answer to the next
  // lookup.
  EXPECT_EQ(m_Table.GetCode(String("NOT_A_NAME")), CPerkTable::kUnknownCode);
}

TEST_F(LoadoutPerkTest, WeaponClassesAndNoise) {
  const char* kNames[] = {"handgun", "smg", "rifle", "shotgun", "assault", "grenade"};
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(m_Table.GetWeaponClass(String(kNames[i])), i);
  // An unknown class name falls back to 0, the same number as handgun, so callers cannot tell the
  // two apart.
  EXPECT_EQ(m_Table.GetWeaponClass(String("flamethrower")), 0u);
  EXPECT_EQ(m_Table.GetWeaponClass(String("flamethrower")), 0u);

  SCharacterModifiers record = Apply({{"MOD_NOISE_RIFLE", 1.0f}});
  record.m_fWeaponNoise = 0.5f;
  // The rifle's own factor is 1 + 1 = 2, times the general 0.5 gives 1. Class 7 lies beyond the
  // six classes and gets the general factor alone.
  EXPECT_EQ(record.GetWeaponNoise(2), 1.0f);
  EXPECT_EQ(record.GetWeaponNoise(0), 0.5f);
  EXPECT_EQ(record.GetWeaponNoise(7), 0.5f);

  // Reset's defaults are fixed and differ from the character's base values that ApplyPerks uses:
  // max shield is 1 here against 50 there, and max health 10 against 100.
  record.Reset();
  EXPECT_EQ(record.m_fMaxShield, 1.0f);
  EXPECT_EQ(record.m_fShieldRegen, 1.0f);
  EXPECT_EQ(record.m_fHealthRegen, 1.0f);
  EXPECT_EQ(record.m_fMaxHealth, 10.0f);
}

}  // namespace
}  // namespace vost::test
