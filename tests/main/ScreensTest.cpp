// The front end's sheet of tools/play/screens.input, run headless from an
// empty user folder with the tour's fixtures (tools/play/fixtures/ and the
// store's catalogue): its transcript is the committed golden one
// (tests/main/data/screens.txt, written by a run of the Release build: this
// build, with the sanitizers, agrees with it) and its snapshots the golden
// frames (tests/main/data/screens/, within 2 levels a channel on 99.9% of
// the pixels, read by Pillow); and the transcript tells the sheet: every
// page the main menu opens, shown and put away again, the two popups, and
// nothing bought.

#include "GameRun.h"
#include "TranscriptText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::CompareFrames;
using test::Events;
using test::FirstDifference;
using test::ReadFile;
using test::ScratchDir;

const char* const kScript = VOST_SOURCE_DIR "/tools/play/screens.input";
const char* const kGolden = VOST_SOURCE_DIR "/tests/main/data/screens.txt";
const char* const kGoldenFrames = VOST_SOURCE_DIR "/tests/main/data/screens";

TEST(ScreensTest, TheSheetOfTheFrontEndsPagesWritesTheGoldenTranscriptAndFrames) {
  ScratchDir dir;
  SGameOptions options;
  options.m_bHeadless = true;
  options.m_sDataFolder = VOST_GAMEDATA;
  options.m_sInputPath = kScript;
  options.m_sTranscriptPath = (dir.GetPath() / "screens.txt").c_str();
  options.m_sUserFolder = (dir.GetPath() / "user").c_str();
  options.m_sFramesDir = (dir.GetPath() / "frames").c_str();
  options.m_sGameNetworkFixture = VOST_SOURCE_DIR "/tools/play/fixtures/network.txt";
  options.m_sStoreCatalogue = VOST_SOURCE_DIR "/data/linux/store_catalogue.txt";
  options.m_bStorePayments = true;
  ASSERT_EQ(RunGame(options, nullptr), 0);
  const std::string t = ReadFile(options.m_sTranscriptPath.GetCStr());
  EXPECT_EQ(FirstDifference(ReadFile(kGolden), t), "")
      << "the sheet differs from its golden transcript; after a change of the front end, regenerate it as "
         "tools/play/README.md says, look at every frame and commit the difference";
  EXPECT_EQ(CompareFrames(kGoldenFrames, dir.GetPath() / "frames"), "");
  EXPECT_EQ(test::FrameNames(kGoldenFrames).size(), 18u);
  EXPECT_EQ(Events(t, "snapshot").size(), 18u);

  // Each page is shown as often as it is put away again: the sheet ends on
  // the main menu with nothing over it.
  const std::vector<std::string> pages = Events(t, "page");
  for (const char* page : {"UIOptions", "UILoadout", "UIStore", "UIArmorSelect", "UISocial", "UIChapterPage"}) {
    const auto shown = std::count(pages.begin(), pages.end(), std::string("shown ") + page);
    EXPECT_GE(shown, 1) << page;
    EXPECT_EQ(std::count(pages.begin(), pages.end(), std::string("hidden ") + page), shown) << page;
  }
  EXPECT_EQ(pages.back(), "shown UIMainMenu");
  EXPECT_EQ(Events(t, "popup"), (std::vector<std::string>{"/game.ui.intro_shaft1", "/game.ui.confirm_reset"}));
  EXPECT_TRUE(Events(t, "purchase").empty());
  EXPECT_TRUE(Events(t, "fault").empty());
}

}  // namespace
}  // namespace vost
