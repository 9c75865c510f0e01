// The shipped missions' playlist: each generated floor's environment links
// "/music.pl_mission", whose two tracks link sample nodes whose files ship
// with the game's sounds.

#include "GameStateTestSupport.h"
#include "database/DBManager.h"
#include "files/DBSample.h"
#include "files/FileDevice.h"

#include <filesystem>

namespace vost::test {
namespace {

class MissionPlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override { world.StartOn(1024.0f, 768.0f); }
  /// `file` (below the source tree) read into the database root.
  void Load(const char* file) {
    CDBManager& database = *world.app->GetDBManager();
    CFileDevice device(VOST_SOURCE_DIR, nullptr);
    IFileSystem* files = database.GetFileSystem();
    database.SetFileSystem(&device);
    EXPECT_TRUE(database.LoadFile(file, database.GetRoot())) << file;
    database.SetFileSystem(files);
  }

  SGameStateWorld world;
};

TEST_F(MissionPlaylistTest, TheEnvironmentLinksTwoTracksOfShippedSamples) {
  Load("data/db/music_mission.hxx");
  // "slabs_random" ships as a copy of this one (gamedata.sh).
  Load("data/missions/slabs_empty.hxx");
  const CDBNodePtr environment = world.Node("/game.mission.environment");
  ASSERT_TRUE(environment);
  const String& link = environment->GetString("playlist", String::GetEmpty());
  const CDBNodePtr playlist = CDBNodePtr::ResolveFromRoot(environment, link);
  ASSERT_TRUE(playlist) << link.GetCStr();
  ASSERT_EQ(playlist.GetChildCount(), 2u);
  for (u32 i = 0; i < 2; ++i) {
    for (const char* side : {"music_l", "music_r"}) {
      const CDBNodePtr track = playlist.GetChild(i);
      const CDBNodePtr sample = CDBNodePtr::ResolveFromRoot(track, track->GetString(side, String::GetEmpty()));
      ASSERT_TRUE(sample) << i << side;
      EXPECT_TRUE(IsKindOf<CDBSample>(sample.Get())) << i << side;
      std::string url = sample->GetString("url", String::GetEmpty()).GetCStr();
      ASSERT_EQ(url.rfind("file:", 0), 0u) << url;
      EXPECT_TRUE(std::filesystem::exists(VOST_SOURCE_DIR "/data/archives/data/" + url.substr(5))) << url;
    }
  }
}

}  // namespace
}  // namespace vost::test
