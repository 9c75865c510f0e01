// The shipped combo content of data/db: the seven specials with their
// effects, icons, and names and descriptions in the locale, the player's
// outfit filling all five slots, and the kill-streak samples over sound
// files that exist.

#include "../characters/CharacterFixtures.h"
#include "draw2d/DBBox.h"
#include "effects/DBGameFX.h"
#include "files/DBResource.h"
#include "gameworld/GameWorld.h"
#include "items/ComboState.h"
#include "items/DBComboPowerDef.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Checks shipped data against the code that reads it, so a failure here can come from an edit to a
// data file alone. The constructor loads three database files into a test app, and the tests then
// reach their nodes by absolute path through Node. The specials are also looked up in the locale
// file's raw text, the outfit is loaded through a real world's combo state, and the sample
// addresses are followed to files on disk.
class ComboContentTest : public ::testing::Test {
 protected:
  ComboContentTest() {
    for (const char* name : {"samples.hxx", "combo.hxx", "player.hxx"}) m_App.Load(VOST_SOURCE_DIR "/data/db", name);
  }
  CDBNodePtr Node(const char* path) { return m_App.Root().ResolveString(String(path)); }

  // Declared before m_App, which receives its address: members are built in this order and
  // destroyed in reverse, so the platform outlives the app.
  CCharacterPlatform m_Platform{SgbuildFolder()};
  CCharacterTestApp m_App{&m_Platform};
};

TEST_F(ComboContentTest, SevenSpecialsWithEffectIconAndText) {
  std::ifstream file(VOST_SOURCE_DIR "/data/locale/en.hxx");
  // The locale is read as plain text and not parsed. If the file can't be opened the text is empty
  // and each key search below fails.
  const std::string texts((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The order matters, as the loop compares these names by index with the list from the database.
  const std::vector<std::string> names = {"full_heal",     "speed_boost", "damage_boost", "heat_nullifier",
                                          "ring_of_frost", "bullet_time", "life_steal"};
  const TArray<TSmartPtr<CDBComboSpecialDef>> all = CDBComboSpecialDef::GetAll(m_App.GetDBManager());
  // This has to stop the test on a mismatch, because the loop indexes names by the database's
  // count.
  ASSERT_EQ(all.GetCount(), names.size());
  // The filter for specials with a cooldown must drop none of the shipped ones.
  EXPECT_EQ(CDBComboSpecialDef::GetWithCooldown(m_App.GetDBManager()).GetCount(), names.size());
  for (u32 i = 0; i < all.GetCount(); ++i) {
    CDBComboSpecialDef& special = *all[i];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(special.m_sName, names[i].c_str());
    EXPECT_GT(special.m_fCooldown, 0.0f);
    EXPECT_GT(special.m_fDuration, 0.0f);
    special.ResolvePlayerFx();
    ASSERT_TRUE(special.GetPlayerFx().IsValid());
    EXPECT_NE(KindCast<CDBGameFX>(special.GetPlayerFx().ResolveChild("instance").Get()), nullptr);
    const CDBBox* icon = KindCast<CDBBox>(special.GetIcon().Get());
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->GetString("box", String()).IsEmpty());
    for (const String* text : {&special.m_sName, &special.m_sDesc}) {
      // Name and description are both locale keys, so full_heal is searched as id = "full_heal",
      // with exactly this spacing.
      const std::string key = "id = \"" + std::string(text->GetCStr()) + "\"";
      EXPECT_NE(texts.find(key), std::string::npos) << key;
    }
  }
}

TEST_F(ComboContentTest, ThePlayersOutfitFillsEverySlot) {
  TSmartPtr<CGameWorld> world(new CGameWorld(m_App.m_Services));
  CComboState& combo = *world->m_spComboState;
  combo.LoadSpecials(Node("/game.player.no_armor").ResolveChild("combo_specials"));
  EXPECT_EQ(combo.CountAssignedSlots(), 5);
  std::vector<std::string> slots;
  for (i32 i = 0; i < 5; ++i) slots.push_back(combo.GetSlot(i)->GetName().GetCStr());
  // Seven specials share five slots: heat_nullifier and life_steal are the two this outfit leaves
  // out. The order is that of the slots.
  EXPECT_EQ(slots,
            (std::vector<std::string>{"full_heal", "speed_boost", "damage_boost", "ring_of_frost", "bullet_time"}));
}

TEST_F(ComboContentTest, TheKillStreakSamplesPlayFilesThatExist) {
  for (const char* name : {"KillstreakA", "KillstreakB", "KillstreakC"}) {
    SCOPED_TRACE(name);
    const CDBNodePtr sample = Node((std::string("/samples.") + name).c_str());
    ASSERT_TRUE(sample.IsValid());
    EXPECT_GT(sample->GetReal("volume", 0.0f), 0.0f);
    const String& url = sample->GetString("url", String::GetEmpty());
    // Checked first, since the path taken from the address below makes sense only for a file
    // address.
    ASSERT_TRUE(CDBResource::IsFileURL(url));
    EXPECT_TRUE(
        std::filesystem::exists(std::string(VOST_SOURCE_DIR) + "/data/archives/data/" + CDBResource::GetFilePath(url)));
  }
}

}  // namespace
}  // namespace vost::test
