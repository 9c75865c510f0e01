// game: the game's program. So far it starts the Linux platform, mounts the
// game's archives and loads the game's databases the way the application
// will at start-up, and reports what it loaded; there is no game to run yet.
//
//   game [--data <folder>]
//
// The data folder holds the ".bar" archives ("gamedata" when not given).
// Exits with 0 when everything loaded, 1 when an archive does not mount, the
// main database does not load or its text reports an error, 2 on a usage
// error.

#include "database/DBManager.h"
#include "files/FileSystem.h"
#include "foundation/Event.h"
#include "foundation/String.h"
#include "kinds/EngineDBKinds.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxSettings.h"
#include "scenegraph/SGResourceFinder.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace vost;

/// The archives, in mount order: a file is taken from the first that holds
/// it.
constexpr const char* kArchives[] = {"data.bar", "shaders.bar", "frontend.bar", "missions.bar"};

/// Prints what the database's text sources report and counts the errors.
class CTextReport {
 public:
  CTextReport() { m_Listener.Bind(this, &CTextReport::OnText); }

  TEventListener<String>& GetListener() { return m_Listener; }
  u32 GetErrorCount() const { return m_uErrors; }

 private:
  void OnText(const String& text, CContext*) {
    if (std::strstr(text.GetCStr(), " error DBCONSOLE: ")) ++m_uErrors;
    // Each message ends in "\r\n", and already names its file and line.
    for (const char* c = text.GetCStr(); *c; ++c) {
      if (*c != '\r') std::fputc(*c, stderr);
    }
  }

  TEventListener<String> m_Listener;
  u32 m_uErrors = 0;
};

struct STreeCount {
  u32 m_uNodes = 0;
  u32 m_uParameters = 0;
};

void CountSubtree(const CDBNode* node, STreeCount& count) {
  if (!node) return;
  ++count.m_uNodes;
  count.m_uParameters += node->Count();
  for (u32 i = 0; i < node->ChildCount(); ++i) CountSubtree(node->ChildAt(i), count);
}

STreeCount CountTree(const CDBManager& database) {
  STreeCount count;
  CountSubtree(database.GetRootNode(), count);
  return count;
}

bool MountArchives(CFileSystem& files, const String& folder) {
  for (const char* name : kArchives) {
    String why;
    if (!files.MountArchive(name, false, &why)) {
      std::fprintf(stderr, "game: cannot mount '%s' from the data folder '%s': %s\n", name, folder.GetCStr(),
                   why.GetCStr());
      return false;
    }
    const CArchive* archive = files.FindArchive(name);
    std::printf("mounted %s: %u files\n", name, archive ? archive->GetEntryCount() : 0);
  }
  return true;
}

/// Loads one database and says what it added to the tree.
bool LoadDatabase(CDBManager& database, const char* name) {
  const STreeCount before = CountTree(database);
  if (!database.LoadDatabase(name)) return false;
  const STreeCount after = CountTree(database);
  std::printf("loaded database %s: %u nodes, %u parameters (the tree now holds %u nodes, %u parameters)\n", name,
              after.m_uNodes - before.m_uNodes, after.m_uParameters - before.m_uParameters, after.m_uNodes,
              after.m_uParameters);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: game [--data <folder>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      settings.m_sDataFolder = argv[++i];
    } else {
      return Usage();
    }
  }

  CLinuxPlatform platform(settings);
  CFileSystem* files = platform.GetFileDevice();
  if (!MountArchives(*files, settings.m_sDataFolder)) return 1;

  // Before the first database: it registers the kinds it finds filled in.
  RegisterEngineDBKinds();
  RegisterSceneGraphResourceFinder();
  CTextReport report;
  CDBManager database;
  database.SetFileSystem(files);
  database.SetTextListener(&report.GetListener());
  if (!LoadDatabase(database, "data/db")) {
    std::fprintf(stderr, "game: the database data/db did not load (no data/db.qvc or data/db.qvb)\n");
    return 1;
  }
  // Additions for the device; a data folder without them is complete.
  if (!LoadDatabase(database, "data/db/ios")) std::printf("no database data/db/ios (optional)\n");
  if (report.GetErrorCount() > 0) {
    std::fprintf(stderr, "game: the databases reported %u error(s)\n", report.GetErrorCount());
    return 1;
  }
  std::printf("The game's data is loaded; there is no game to start yet.\n");
  return 0;
}
