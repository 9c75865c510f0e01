// The table of the character's script verbs: every verb finds its own
// entry in any letter case, and a word that is no verb finds none.

#include "characters/CharacterVerbs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace vost::test {
namespace {

// Entries are compared by address, so if two verbs in the table differed only in letter case, Find
// could give just one of them and the other's row would fail.
TEST(CharacterVerbsTest, EveryVerbFindsItsOwnEntry) {
  u32 count = 0;
  const CCharacterVerbs::SVerb* table = CCharacterVerbs::GetTable(count);
  ASSERT_GT(count, 0u);
  for (u32 i = 0; i < count; ++i) {
    std::string upper = table[i].name;
    // toupper is undefined for negative values other than EOF, so each char goes through unsigned
    // char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(CCharacterVerbs::Find(String(table[i].name)), &table[i]) << table[i].name;
    EXPECT_EQ(CCharacterVerbs::Find(String(upper.c_str())), &table[i]) << upper;
    EXPECT_NE(table[i].handler, nullptr) << table[i].name;
  }
}

// The list here is written by hand and has to be kept in step with the table: a verb added to one
// alone makes the counts differ.
TEST(CharacterVerbsTest, WordsReachTheirVerbsHandler) {
  const struct {
    const char* word;
    const char* verb;
  } cases[] = {
      {"action", "action"},
      {"Patrol_Path", "patrol_path"},
      {"patrol_oneway", "patrol_oneway"},
      {"FLANK", "flank"},
      {"health_regen", "health_regen"},
      {"shield_regen", "shield_regen"},
      {"Shield_Regen_Delay", "shield_regen_delay"},
      {"shield_max_pierce", "shield_max_pierce"},
      {"FullHeal", "fullheal"},
      {"fullshield", "fullShield"},
      {"give_item", "give_item"},
      {"drop_item", "drop_item"},
      {"discard_item", "discard_item"},
      {"discard_all_weapons", "discard_all_weapons"},
      {"drop_all_weapons", "drop_all_weapons"},
      {"faction", "faction"},
      {"teleport", "teleport"},
      {"relocate", "relocate"},
      {"OOV", "oov"},
      {"follow", "follow"},
      {"goto", "goto"},
      {"shoot", "shoot"},
      {"interact", "interact"},
      {"guard", "guard"},
      {"noorder", "noorder"},
      {"task", "task"},
      {"invisible", "invisible"},
      {"submerge", "submerge"},
      {"emerge", "emerge"},
      {"checkpoint", "checkpoint"},
      {"afflict", "afflict"},
      {"rumble", "rumble"},
      {"immortal", "immortal"},
      {"NoDamage", "nodamage"},
  };
  u32 count = 0;
  CCharacterVerbs::GetTable(count);
  EXPECT_EQ(count, sizeof(cases) / sizeof(cases[0]));
  // Gathers entries, not handlers, since two entries share one. With as many words as entries, the
  // set reaches the table's size only when no two words lead to the same entry.
  std::set<const CCharacterVerbs::SVerb*> reached;
  for (const auto& k : cases) {
    const CCharacterVerbs::SVerb* entry = CCharacterVerbs::Find(String(k.word));
    ASSERT_NE(entry, nullptr) << k.word;
    // This comparison minds letter case, so it fixes the table's own spelling: the word fullshield
    // must lead to the entry written fullShield.
    EXPECT_STREQ(entry->name, k.verb) << k.word;
    reached.insert(entry);
  }
  EXPECT_EQ(reached.size(), count);
  // Follow and goto are one verb under two names; the others differ.
  EXPECT_EQ(CCharacterVerbs::Find(String("goto"))->handler, CCharacterVerbs::Find(String("follow"))->handler);
  EXPECT_NE(CCharacterVerbs::Find(String("teleport"))->handler, CCharacterVerbs::Find(String("relocate"))->handler);
}

// Find takes the word whole and as it stands: a missing last letter, a trailing space, an extra
// letter or a hyphen for the underscore is no match. The words signal and me open a script line
// but are no verbs.
TEST(CharacterVerbsTest, AWordThatIsNoVerbReachesNone) {
  for (const char* word : {"", "dance", "fullhea", "fullheal ", "immortalx", "give-item", "signal", "me"}) {
    EXPECT_EQ(CCharacterVerbs::Find(String(word)), nullptr) << '"' << word << '"';
  }
}

}  // namespace
}  // namespace vost::test
