// The HUD's loadout picker in the game's headless scripted run
// (tests/main/data/loadout_picker.input, on chapter 1's floor 0): the
// console line "loadout weapon1" opens it on the two-handed slot with the
// shotgun and the unlocked rifle; a drag on the move half while it is open
// leaves the player standing; a tap on the rifle's card equips it (the
// profile's "default" loadout, the player's weapons and the transcript's
// snapshot agree), a second tap on it closes the picker, and the same drag
// then walks the player; the transcript of the run is the same twice.

#include "../foundation/ExternalTool.h"
#include "GameRun.h"
#include "TranscriptText.h"
#include "characters/GameCharacter.h"
#include "gameapp/App.h"
#include "gameworld/GameWorld.h"
#include "hud/UIHud.h"
#include "hud/UIIngame.h"
#include "items/GameWeapon.h"
#include "items/Inventory.h"
#include "platform/linux/GamePlatform.h"
#include "progress/Profile.h"
#include "states/AppStateGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::ReadFile;

const char* const kScript = VOST_SOURCE_DIR "/tests/main/data/loadout_picker.input";
/// Where the script taps the rifle's card, in the headless screen's pixels.
const Vec2 kRifleTap{667, 474};

/// The "player weapon" line of each of the script's snapshots (the lines of
/// a snapshot share its tick and frame).
std::vector<std::string> SnapshotWeapons(const std::string& transcript) {
  std::vector<std::string> lines;
  std::istringstream in(transcript);
  std::string snapshot;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" snapshot ");
    if (at != std::string::npos) snapshot = line.substr(0, at);
    if (!snapshot.empty() && line.rfind(snapshot + " player weapon ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

bool Carries(const CGameCharacter& player, const char* name) {
  for (const TSmartPtr<CGameWeapon>& weapon : player.GetGear().GetWeapons()) {
    if (weapon && weapon->GetDef().GetName() == name) return true;
  }
  return false;
}

/// What the run shows of the picker and the player, frame by frame.
struct SPickerWatch {
  bool m_bOpened = false;
  std::vector<std::string> m_aListed;
  Rect m_RifleCard;
  /// How far the player got from where it stood when the picker opened,
  /// while it was open.
  float m_fMovedWhileOpen = 0.0f;
  Vec3 m_vOpenedAt;
  /// The rifle stood in the loadout while the picker was still open.
  bool m_bEquippedWhileOpen = false;
  bool m_bClosed = false;
  Vec3 m_vClosedAt;
  float m_fMovedAfter = 0.0f;
  std::string m_sLoadoutWeapon1;
  bool m_bCarriesRifle = false;
  bool m_bCarriesShotgun = true;

  static std::string LoadoutWeapon1() {
    const TSmartPtr<CDBGameLoadout> loadout = Profile::GetDefaultLoadoutNode(GetActiveProfile().Get());
    return loadout ? Profile::GetInventoryKey(loadout->m_sWeapon1).GetCStr() : "";
  }

  void Watch() {
    CApp* app = CApp::Get();
    const auto* game = app ? dynamic_cast<const CAppStateGame*>(app->GetCurrentState()) : nullptr;
    CGameWorld* world = game ? game->GetWorld() : nullptr;
    UIIngame* root = game ? game->GetIngame() : nullptr;
    UIHud* hud = root ? root->GetHud() : nullptr;
    CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
    if (!hud || !player) return;
    const UIHudLoadout& picker = hud->m_Picker;
    const Vec3 at = player->GetPosition();
    if (picker.m_uOpen && !m_bOpened) {
      m_bOpened = true;
      m_vOpenedAt = at;
    }
    if (picker.m_uOpen && !m_bClosed) {
      m_fMovedWhileOpen = std::max(m_fMovedWhileOpen, (at - m_vOpenedAt).Length());
      m_aListed.clear();
      for (const UIHudLoadout::SLoadoutItemEntry& entry : picker.m_aItems) {
        m_aListed.push_back(entry.m_Item.IsValid() ? entry.m_Item.GetName().GetCStr() : "-");
        if (entry.m_Item.IsValid() && entry.m_Item.GetName() == "rifle") m_RifleCard = entry.m_Button.m_Rect;
      }
      m_bEquippedWhileOpen = m_bEquippedWhileOpen || LoadoutWeapon1() == "rifle";
    }
    if (m_bOpened && !picker.m_uOpen && !m_bClosed) {
      m_bClosed = true;
      m_vClosedAt = at;
      m_sLoadoutWeapon1 = LoadoutWeapon1();
      m_bCarriesRifle = Carries(*player, "rifle");
      m_bCarriesShotgun = Carries(*player, "shotgun");
    }
    if (m_bClosed) m_fMovedAfter = std::max(m_fMovedAfter, (at - m_vClosedAt).Length());
  }
};

struct SPickerRun {
  test::ScratchDir dir;
  SGameOptions options;

  SPickerRun() {
    options.m_bHeadless = true;
    options.m_uiFrames = 900;
    options.m_sDataFolder = VOST_GAMEDATA;
    options.m_sInputPath = kScript;
  }
  int Run(const char* name, SPickerWatch* watch) {
    options.m_sUserFolder = (dir.GetPath() / name).c_str();
    options.m_sTranscriptPath = (dir.GetPath() / (std::string(name) + ".txt")).c_str();
    return RunGame(options, [watch](CGamePlatform&, u32) {
      if (watch) watch->Watch();
    });
  }
  std::string Transcript(const char* name) const { return ReadFile(dir.GetPath() / (std::string(name) + ".txt")); }
};

TEST(LoadoutRunTest, TheConsoleOpensThePickerATapEquipsTheRifleAndItHoldsThePlayerWhileOpen) {
  SPickerRun run;
  SPickerWatch watch;
  ASSERT_EQ(run.Run("first", &watch), 0);
  ASSERT_TRUE(watch.m_bOpened) << "\"loadout weapon1\" opened the picker";
  EXPECT_EQ(watch.m_aListed, (std::vector<std::string>{"shotgun", "rifle"})) << "the owned rifles in child order";
  const Rect& card = watch.m_RifleCard;
  ASSERT_TRUE(kRifleTap.x >= card.x && kRifleTap.x < card.x + card.width && kRifleTap.y >= card.y &&
              kRifleTap.y < card.y + card.height)
      << "the script's tap misses the rifle's card (" << card.x << ", " << card.y << ", " << card.width << ", "
      << card.height << ")";
  EXPECT_LT(watch.m_fMovedWhileOpen, 0.01f) << "the drag did not move the player while the picker was open";
  EXPECT_TRUE(watch.m_bEquippedWhileOpen) << "equipping keeps the picker open";
  ASSERT_TRUE(watch.m_bClosed) << "the tap on the rifle in use closed the picker";
  EXPECT_EQ(watch.m_sLoadoutWeapon1, "rifle");
  EXPECT_TRUE(watch.m_bCarriesRifle);
  EXPECT_FALSE(watch.m_bCarriesShotgun);
  EXPECT_GT(watch.m_fMovedAfter, 0.5f) << "closed, the same drag walks the player";

  // The snapshots: the shotgun taken in hand on opening, the rifle after
  // the tap.
  const std::string first = run.Transcript("first");
  const std::vector<std::string> weapons = SnapshotWeapons(first);
  ASSERT_EQ(weapons.size(), 4u) << first;
  for (size_t i = 0; i < weapons.size(); ++i) {
    EXPECT_NE(weapons[i].find(i < 2 ? "player weapon shotgun" : "player weapon rifle"), std::string::npos)
        << weapons[i];
  }

  ASSERT_EQ(run.Run("second", nullptr), 0);
  EXPECT_EQ(first, run.Transcript("second"));
}

}  // namespace
}  // namespace vost
