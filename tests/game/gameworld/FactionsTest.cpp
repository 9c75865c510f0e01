// Faction and material names to their codes and back; every answer of the
// name tables is the one strcasecmp finds in the C locale.

#include "gameworld/GameWorld.h"

#include <gtest/gtest.h>

#include <strings.h>

namespace vost {
namespace {

// Checks the name lookups twice: against hand-picked answers, then against a plain strcasecmp
// search over these two tables. A faction's code is its position here, so "Alien" is 5 and
// reordering the names changes the expected codes. Materials carry explicit codes because theirs
// jump from 4 to 66.
const char* const kFactions[] = {"Artemis", "Neutral", "Bandit", "Graywater", "Ranger", "Alien", "Insane"};
const std::pair<const char*, i32> kMaterials[] = {{"dirt", 0},  {"wood", 1},   {"metal", 2},  {"stone", 3},
                                                  {"water", 4}, {"death", 66}, {"flesh", 77}, {"gorran", 88}};

TEST(FactionsTest, FactionNames) {
  // Unknown names give 1, the code of "Neutral". "\xC1" is 'A' (0x41) with the high bit set, so
  // case folding that drops that bit would wrongly match "Artemis".
  const std::pair<const char*, i32> cases[] = {
      {"", 1},          {"Human", 1},     {"Gray water", 1}, {"ALIEN", 5},      {"graywater", 3},
      {"GRAYWATER", 3}, {"GrayWater", 3}, {"Alien\xC9", 1},  {"\xC1rtemis", 1}, {"insane", 6},
  };
  for (const auto& [name, faction] : cases) EXPECT_EQ(CGameWorld::FactionFromName(String(name)), faction) << name;
}

TEST(FactionsTest, MaterialNamesAndPlainCodes) {
  EXPECT_EQ(CGameWorld::MaterialFromName(String("Metal"), 77), 2);
  // The second argument is the answer for an unknown name.
  EXPECT_EQ(CGameWorld::MaterialFromName(String("glass"), 77), 77);
  EXPECT_EQ(CGameWorld::MaterialFromName(String("GORRAN"), 0), 88);
  EXPECT_EQ(CGameWorld::MaterialName(88), "gorran");
  // Codes without a name read as "dirt", the name of code 0.
  EXPECT_EQ(CGameWorld::MaterialName(5), "dirt");
  EXPECT_EQ(CGameWorld::MaterialName(-1), "dirt");
  for (const auto& [name, code] : kMaterials) EXPECT_EQ(CGameWorld::MaterialName(code), name);
  // Plain are 0, 88 and the codes tried here that have no name.
  for (u32 code : {0u, 5u, 88u, 255u, 99u, 0xFFFFFFFFu}) EXPECT_TRUE(CGameWorld::IsPlainMaterial(code)) << code;
  for (u32 code : {1u, 2u, 3u, 4u, 66u, 77u}) EXPECT_FALSE(CGameWorld::IsPlainMaterial(code)) << code;
}

TEST(FactionsTest, NamesMatchAsStrcasecmpDoes) {
  const char* const probes[] = {"artemis", "ARTEMIS", "Artemi",   "Artemiss",   "nEuTrAl",   "bandit ", "graywater",
                                "Ranger",  "alien",   "INSANE",   "Insane\xE9", "\xC9nsane", "DIRT",    "Wood",
                                "mEtAl",   "stone",   "WATER",    "Death",      "flesh",     "GoRrAn",  "gorr\xC1n",
                                "",        "metals",  "\xFF\xFE", "water\x7F"};
  for (const char* probe : probes) {
    i32 faction = 1;
    for (i32 f = 0; f < 7; ++f) {
      if (strcasecmp(probe, kFactions[f]) == 0) {
        faction = f;
        break;
      }
    }
    EXPECT_EQ(CGameWorld::FactionFromName(String(probe)), faction) << probe;
    // No material has the code -7, so a miss cannot pass for "dirt", which is 0.
    i32 material = -7;
    for (const auto& [name, code] : kMaterials) {
      if (strcasecmp(probe, name) == 0) {
        material = code;
        break;
      }
    }
    EXPECT_EQ(CGameWorld::MaterialFromName(String(probe), -7), material) << probe;
  }
}

}  // namespace
}  // namespace vost
