// The game's run on damaged copies of the data folder the project's tools
// build: each copy links the built archives and damages one thing (an
// archive gone or cut, an archived file written loose and cut or flipped,
// the database's text sources written loose with one edit), then a short
// script plays it headless. A run that cannot play says why and fails; a
// floor that cannot be played is not entered; a run that can play with
// less plays and names what is missing once.

#include "../files/DataFolderCopy.h"
#include "../foundation/ExternalTool.h"
#include "GameRun.h"
#include "TranscriptText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::SDataCopy;

/// Plays `script` headless on `copy`; the exit code, with what the run
/// logged in `log`.
int Run(const SDataCopy& copy, const std::string& script, std::string& log) {
  test::WriteFileBytes(copy.dir.GetPath() / "script.input", script);
  SGameOptions options;
  options.m_bHeadless = true;
  options.m_sDataFolder = copy.Folder().c_str();
  options.m_sInputPath = (copy.dir.GetPath() / "script.input").c_str();
  options.m_sUserFolder = (copy.dir.GetPath() / "user").c_str();
  testing::internal::CaptureStderr();
  const int result = RunGame(options);
  log = testing::internal::GetCapturedStderr();
  return result;
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

const char* const kToMenu = "wait state MENU\nquit\n";
/// Starts floor 0 of the first chapter as the main menu's button does, and
/// waits until the load is over.
const std::string kStartFloor =
    "wait state MENU\n"
    "console set /savegame.current_profile.statistics.selected_chapter = 0\n"
    "console set /savegame.current_profile.statistics.selected_floor = 0\n"
    "console fe_startstage\n"
    "wait state LOAD\n";
const std::string kBackToMenu = kStartFloor + "wait state MENU\nquit\n";
/// The load done, the tap that enters the floor, and the menu again.
const std::string kEnterThenMenu = kStartFloor + "wait 130\ntap 200 150\nwait state MENU\nquit\n";
const std::string kPlay = kStartFloor + "wait 130\ntap 200 150\nwait state GAME\nwait 10\nquit\n";

using Damage = std::function<void(const SDataCopy&)>;

/// The damage that writes the database's sources loose with `from` made
/// `to` in `file` (every occurrence after the first `keep`).
Damage Edited(const char* file, const std::string& from, const std::string& to, u32 keep = 0) {
  return [=](const SDataCopy& copy) {
    copy.EditSources(file, [&](const std::string& text) { return test::ReplaceAfter(text, from, to, keep); });
  };
}

struct SCase {
  const char* name;
  Damage damage;
  const std::string* script;
  int exit;
  /// Lines the log holds, each once.
  std::vector<std::string> named;
};

void Check(const SCase& c) {
  SCOPED_TRACE(c.name);
  SDataCopy copy;
  c.damage(copy);
  std::string log;
  EXPECT_EQ(Run(copy, *c.script, log), c.exit) << log;
  for (const std::string& line : c.named) EXPECT_EQ(CountOf(log, line), 1u) << line << "\n" << log;
}

const std::string kMenuScript = kToMenu;

TEST(DamagedDataTest, ARunWithoutWhatTheGameNeedsFailsAtStartUpNamingIt) {
  const SCase kCases[] = {
      {"the database cut",
       [](const SDataCopy& copy) { copy.CutFile("data.bar", "data/db.qvc"); },
       &kMenuScript,
       1,
       {"game: the database 'data/db.qvc' is damaged; the game cannot run without it\n",
        "alert: The game cannot start: the database 'data/db.qvc' is damaged"}},
      {"the database flipped",
       [](const SDataCopy& copy) { copy.FlipFile("data.bar", "data/db.qvc"); },
       &kMenuScript,
       1,
       {"game: the database 'data/db.qvc' is damaged"}},
      {"no data.bar",
       [](const SDataCopy& copy) { copy.Remove("data.bar"); },
       &kMenuScript,
       1,
       {"game: cannot mount 'data.bar': there is no such file; the game cannot run without it\n",
        "game: the database 'data/db.qvc' is missing"}},
      {"shaders.bar cut",
       [](const SDataCopy& copy) { copy.CutArchive("shaders.bar"); },
       &kMenuScript,
       1,
       {"game: cannot mount 'shaders.bar': "}},
      {"no missions.bar",
       [](const SDataCopy& copy) { copy.Remove("missions.bar"); },
       &kMenuScript,
       1,
       {"game: cannot mount 'missions.bar': there is no such file; the game cannot run without it\n"}},
      {"no data folder",
       [](const SDataCopy& copy) {
         for (const char* archive : test::kGameArchives) copy.Remove(archive);
       },
       &kMenuScript,
       1,
       {"game: cannot mount 'data.bar'", "game: cannot mount 'shaders.bar'", "game: cannot mount 'missions.bar'"}},
      // The front end's archive is not needed to play: the game goes on.
      {"no frontend.bar",
       [](const SDataCopy& copy) { copy.Remove("frontend.bar"); },
       &kMenuScript,
       0,
       {"game: cannot mount 'frontend.bar': there is no such file; its contents are not there\n"}},
  };
  for (const SCase& c : kCases) Check(c);
}

TEST(DamagedDataTest, AFloorThatCannotBePlayedIsNotEnteredAndTheLoadGoesBackToTheMenu) {
  const auto special = [](const char* which) {
    return Edited("slabs.hxx", std::string("slab_special = \"") + which + "\"", "slab_special = \"nothing\"");
  };
  const SCase kCases[] = {
      {"the entry slab's file cut",
       [](const SDataCopy& copy) { copy.CutFile("data.bar", "data/slabs/slab_entry"); },
       &kBackToMenu,
       0,
       {"game: the slab file 'data/slabs/slab_entry' is damaged\n",
        "alert: The floor cannot be played: the slab file 'data/slabs/slab_entry' is damaged\n"}},
      // A flipped bit in its name drops the node; the file still reads.
      {"the entry slab's locators lost",
       [](const SDataCopy& copy) { copy.EditFile("data.bar", "data/slabs/slab_entry", "locators", "locatorz"); },
       &kBackToMenu,
       0,
       {"game: the slab file 'data/slabs/slab_entry' gives the player no start point\n",
        "alert: The floor cannot be played: the slab file 'data/slabs/slab_entry' gives the player no start point\n"}},
      // The puppet loads, but no kind makes the player of its definition.
      {"the player of no kind",
       Edited("player.hxx", "string type = \"game_char\"", "string type = \"no_kind\""),
       &kEnterThenMenu,
       0,
       {"game: no player was made: the start point of the slab 'slab_entry' brought none\n",
        "alert: The floor cannot be played: no player was made"}},
      {"the exit slab's exit trigger lost",
       [](const SDataCopy& copy) { copy.EditFile("data.bar", "data/slabs/slab_exit", "trigger_exit", "trigger_exiz"); },
       &kBackToMenu,
       0,
       {"game: the slab file 'data/slabs/slab_exit' has no exit trigger: the floor cannot be left\n",
        "alert: The floor cannot be played: the slab file 'data/slabs/slab_exit' has no exit trigger"}},
      {"a corridor slab's file cut",
       [](const SDataCopy& copy) { copy.CutFile("data.bar", "data/slabs/slab_split"); },
       &kBackToMenu,
       0,
       {"game: the slab file 'data/slabs/slab_split' is damaged\n"}},
      {"the player's puppet missing",
       Edited("player.hxx", "/puppets.player_scene", "/puppets.no_scene"),
       &kBackToMenu,
       0,
       {"game: the player cannot be made: its scene '/puppets.no_scene' does not load\n",
        "alert: The floor cannot be played: the player cannot be made"}},
      {"the exit slab's scene flipped",
       [](const SDataCopy& copy) { copy.FlipFile("data.bar", "slab_exit.sg"); },
       &kBackToMenu,
       0,
       {"game: the slab 'slab_exit' cannot be built: 'slab_exit.sg' is damaged\n"}},
      {"no objective slab",
       special("objective"),
       &kBackToMenu,
       0,
       {"Level generation failed (no objective slab)", "game: floor 0 of 'chapter_1' cannot be laid out"}},
      {"no entry slab",
       special("entry"),
       &kBackToMenu,
       0,
       {"game: floor 0 of 'chapter_1' has no entry slab: the slab catalogue holds none for it\n"}},
      {"no exit slab",
       special("exit"),
       &kBackToMenu,
       0,
       {"game: floor 0 of 'chapter_1' has no exit slab: the slab catalogue holds none for it\n"}},
      {"the mission cut",
       [](const SDataCopy& copy) {
         copy.CutFile("missions.bar", "data/missions/slabs_random.qvc");
         copy.CutFile("missions.bar", "data/missions/slabs_empty.qvc");
       },
       &kBackToMenu,
       0,
       {"game: the mission 'data/missions/slabs_empty.qvc' is damaged: it holds no \"/game.mission\"\n"}},
      {"the mission's header flipped",
       [](const SDataCopy& copy) { copy.FlipFile("missions.bar", "data/missions/slabs_empty.qvc"); },
       &kBackToMenu,
       0,
       {"game: the mission 'data/missions/slabs_empty.qvc' is damaged\n"}},
  };
  for (const SCase& c : kCases) Check(c);
}

TEST(DamagedDataTest, AFloorThatCanBePlayedWithLessIsPlayedAndWhatIsMissingNamedOnce) {
  const SCase kCases[] = {
      // Every creature's puppet is missing; the player's is there.
      {"creatures without a puppet",
       Edited("actors.hxx", "/puppets.boxman_scene", "/puppets.no_scene", 1),
       &kPlay,
       0,
       {"game: the character '/game.actor.gorran_A1' has no puppet: its scene '/puppets.no_scene' does not load\n"}},
      {"ammo_max below 0",
       Edited("weapons.hxx", "int ammo_max = 120", "int ammo_max = -5"),
       &kPlay,
       0,
       {"game: /game.weapon1h.pistol: ammo_max -5 is outside 0 to 16777216; 0 is used\n"}},
      {"ammo_max past a float's whole numbers",
       Edited("weapons.hxx", "int ammo_max = 120", "int ammo_max = 2147483647"),
       &kPlay,
       0,
       {"game: /game.weapon1h.pistol: ammo_max 2147483647 is outside 0 to 16777216; 16777216 is used\n"}},
      // Damage that drops their lists' names: the files still read. The
      // locators' name alone leaves the area to step onto, with no
      // creature, crate or terminal; both names leave no objective. Either
      // floor is finished (FloorsimTest).
      {"the objective slab's objective objects lost",
       [](const SDataCopy& copy) {
         copy.EditFile("data.bar", "data/slabs/slab_objective_dead_end", "locators", "locatorz");
       },
       &kPlay,
       0,
       {}},
      {"the objective slab's objectives lost",
       [](const SDataCopy& copy) {
         copy.EditFile("data.bar", "data/slabs/slab_objective_dead_end",
                       {{"locators", "locatorz"}, {"triggers", "triggerz"}});
       },
       &kPlay,
       0,
       {}},
  };
  for (const SCase& c : kCases) Check(c);
  for (const char* count : {"0", "-7", "100000"}) {
    const std::string used = std::string(count) == "100000" ? "100" : "1";
    Check({"a chapter's stage_count out of range",
           Edited("progress.hxx", "int stage_count = 3", std::string("int stage_count = ") + count),
           &kPlay,
           0,
           {"game: /game.chapters.chapter_1: stage_count " + std::string(count) + " is outside 1 to 100; " + used +
            " is used\n"}});
  }
}

}  // namespace
}  // namespace vost
