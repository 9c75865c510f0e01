// The loading screen's rotation of backgrounds and hints, over the progress
// tests' data: three loading screens and one hint.

#include "../progress/ProgressTestSupport.h"
#include "states/LoadingScreen.h"

namespace vost::test {
namespace {

// Calls PrepareLoadingScreen on the test database and reads back the paths it leaves in
// "load_screen" and "load_hint" of "/game.current". The stored path decides which child comes
// next, so the tests steer the rotation by presetting it or by emptying the lists.
class LoadingScreenTest : public ProgressTest {
 protected:
  std::string Picked(const char* parameter) {
    // The fallback tells a parameter that was never written from one holding a path.
    return Node("/game.current")->GetString(parameter, String("<none>")).GetCStr();
  }
};

TEST_F(LoadingScreenTest, EachStartTakesTheNextChildAndWraps) {
  std::vector<std::string> screens;
  std::vector<std::string> hints;
  // Seven starts go round the three screens twice and begin a third round, while the single hint
  // follows itself.
  for (int start = 0; start < 7; ++start) {
    PrepareLoadingScreen(&App());
    screens.push_back(Picked("load_screen"));
    hints.push_back(Picked("load_hint"));
  }
  const std::string a = "/game.loading.screen_a";
  const std::string b = "/game.loading.screen_b";
  const std::string c = "/game.loading.screen_c";
  EXPECT_EQ(screens, (std::vector<std::string>{a, b, c, a, b, c, a}));
  EXPECT_EQ(hints, std::vector<std::string>(7, "/game.hints.hint_a"));
}

TEST_F(LoadingScreenTest, APickOutsideTheListCountsAsNone) {
  Node("/game.current")->SetString("load_screen", "/game.hints.hint_a");
  PrepareLoadingScreen(&App());
  EXPECT_EQ(Picked("load_screen"), "/game.loading.screen_a");
  // Unlike the hint above, which exists under another parent, this path names no node; both
  // restart at the first child.
  Node("/game.current")->SetString("load_screen", "/game.nowhere");
  PrepareLoadingScreen(&App());
  EXPECT_EQ(Picked("load_screen"), "/game.loading.screen_a");
}

TEST_F(LoadingScreenTest, AnEmptyListKeepsThePreviousPick) {
  Node("/game.current")->SetString("load_screen", "/game.loading.screen_b");
  Node("/game.loading").RemoveChildren(nullptr);
  Node("/game").DetachChild("hints");
  PrepareLoadingScreen(&App());
  EXPECT_EQ(Picked("load_screen"), "/game.loading.screen_b");
  EXPECT_EQ(Picked("load_hint"), "<none>");
}

}  // namespace
}  // namespace vost::test
