// slabbuild: compiles slab folders into slab files. See README.md.
//
//   slabbuild -o <out folder> <slab folder>...
//
// Each slab folder holds "tiles.map" (see TileMap.h) and "slab.hxx", a
// database text source whose top-level nodes are the slab's "locators",
// "triggers", "lights" and "effects" (any left out is written empty), or in
// its place "slab.use", one line naming (relative to the folder) a source of
// that kind that several slabs share. The
// slab file, named after the folder and without an extension, is a compiled
// database whose root holds "tiles" (integer "version" 2 and the blob
// "data"), then the four lists in that order. Written next to its final name
// and renamed when complete.

#include "TileMap.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "files/DBBlob.h"
#include "files/FileDevice.h"
#include "foundation/Event.h"
#include "foundation/MemoryStream.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vost;
using vost::tools::CTileMap;

constexpr i32 kTileVersion = 2;
constexpr const char* kLists[] = {"locators", "triggers", "lights", "effects"};
constexpr const char* kErrorMark = " error DBCONSOLE: ";

int Usage() {
  std::fprintf(stderr, "usage: slabbuild -o <out folder> <slab folder>...\n");
  return 2;
}

bool ReadText(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return !in.bad();
}

/// One slab's database: the engine's and the game's kinds, text sources read
/// from the slab folder, parser errors counted.
class CSlabDatabase {
 public:
  explicit CSlabDatabase(const fs::path& folder) : m_Device(folder.c_str(), folder.c_str()) {
    RegisterEngineDBKinds();
    m_pDatabase = new (std::nothrow) CDBManager();
    if (!m_pDatabase) return;
    RegisterGameKinds(*m_pDatabase);
    m_Listener.Bind(this, &CSlabDatabase::OnText);
    m_pDatabase->SetFileSystem(&m_Device);
    m_pDatabase->SetTextListener(&m_Listener);
  }
  ~CSlabDatabase() { delete m_pDatabase; }
  CSlabDatabase(const CSlabDatabase&) = delete;
  CSlabDatabase& operator=(const CSlabDatabase&) = delete;

  CDBManager* Get() { return m_pDatabase; }
  u32 GetErrorCount() const { return m_uErrors; }

 private:
  void OnText(const String& text, CContext*) {
    if (std::strstr(text.GetCStr(), kErrorMark)) ++m_uErrors;
    std::fputs(text.GetCStr(), stderr);
  }

  CFileDevice m_Device;
  CDBManager* m_pDatabase = nullptr;
  TEventListener<String> m_Listener;
  u32 m_uErrors = 0;
};

/// The root "tiles" node: "version" and the blob "data".
bool AddTiles(const CDBNodePtr& root, const std::vector<u8>& blob) {
  const CDBNodePtr tiles = root.FindOrCreateChild("node", "tiles");
  if (!tiles) return false;
  CDBNode::SetI32ByURL(tiles, CDBURL("version"), kTileVersion);
  CDBBlob* data = KindCast<CDBBlob>(tiles.FindOrCreateChild("blob", "data").GetNode());
  if (!data) return false;
  const i32 written = data->m_Payload.Write(blob.data(), static_cast<u32>(blob.size()));
  return written == static_cast<i32>(blob.size());
}

bool WriteFile(const fs::path& path, const CMemoryStream& bytes) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetLength());
    if (!out.flush()) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  return !error;
}

/// The slab's database text: its own "slab.hxx", or the shared source its
/// "slab.use" names. False, reported, when it has neither or both, or the
/// named file is missing.
bool FindSource(const fs::path& folder, fs::path& source) {
  const fs::path own = folder / "slab.hxx";
  const fs::path use = folder / "slab.use";
  const bool hasOwn = fs::exists(own);
  if (hasOwn == fs::exists(use)) {
    std::fprintf(stderr, "slabbuild: '%s' needs either slab.hxx or slab.use\n", folder.c_str());
    return false;
  }
  if (hasOwn) {
    source = own;
    return true;
  }
  std::string named;
  if (!ReadText(use, named)) {
    std::fprintf(stderr, "slabbuild: cannot read '%s'\n", use.c_str());
    return false;
  }
  named.erase(named.find_last_not_of(" \t\r\n") + 1);
  source = (folder / named).lexically_normal();
  if (named.empty() || !fs::is_regular_file(source)) {
    std::fprintf(stderr, "slabbuild: '%s' names no file ('%s')\n", use.c_str(), named.c_str());
    return false;
  }
  return true;
}

bool BuildSlab(const fs::path& folder, const fs::path& outFolder) {
  const std::string name = folder.filename().string();
  std::string mapText;
  if (!ReadText(folder / "tiles.map", mapText)) {
    std::fprintf(stderr, "slabbuild: cannot read '%s'\n", (folder / "tiles.map").c_str());
    return false;
  }
  CTileMap map;
  std::string error;
  if (!map.Parse(mapText, error)) {
    std::fprintf(stderr, "slabbuild: %s: %s\n", (folder / "tiles.map").c_str(), error.c_str());
    return false;
  }
  fs::path source;
  if (!FindSource(folder, source)) return false;
  CSlabDatabase database(source.parent_path());
  if (!database.Get()) return false;
  // The slab is built under a node of its own: the database's root holds
  // the kinds' own nodes, which are no part of a slab.
  const CDBNodePtr root = database.Get()->GetRoot().FindOrCreateChild("node", "slab");
  const CDBNodePtr text = database.Get()->GetRoot().FindOrCreateChild("node", "slab_text");
  if (!root || !text) return false;
  // The tiles come first; the text's lists follow in their fixed order.
  if (!AddTiles(root, map.MakeBlob())) return false;
  database.Get()->LoadFile(("./" + source.filename().string()).c_str(), text);
  if (database.GetErrorCount() > 0) {
    std::fprintf(stderr, "slabbuild: '%s' has errors\n", source.c_str());
    return false;
  }
  for (u32 i = 0; i < text.GetChildCount(); ++i) {
    const String& child = text.GetChild(i).GetName();
    bool known = false;
    for (const char* list : kLists) known = known || child == String(list);
    if (!known) {
      std::fprintf(stderr, "slabbuild: '%s' holds \"%s\"; a slab holds only locators, triggers, lights and effects\n",
                   source.c_str(), child.GetCStr());
      return false;
    }
  }
  for (const char* list : kLists) {
    const CDBNodePtr from = text.ResolveChild(list);
    const CDBNodePtr to = root.FindOrCreateChild("node", list);
    if (!to) return false;
    if (from) to.GetNode()->Merge(from.GetNode());
  }

  CMemoryStream bytes;
  if (!database.Get()->WriteNode(&bytes, root) || !WriteFile(outFolder / name, bytes)) {
    std::fprintf(stderr, "slabbuild: writing '%s' failed\n", (outFolder / name).c_str());
    return false;
  }
  std::printf("%s: %u bytes\n", (outFolder / name).c_str(), bytes.GetLength());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> folders;
  fs::path out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0) {
      if (i + 1 == argc || !out.empty()) return Usage();
      out = argv[++i];
    } else {
      folders.emplace_back(argv[i]);
    }
  }
  if (out.empty() || folders.empty()) return Usage();
  if (!fs::is_directory(out)) {
    std::fprintf(stderr, "slabbuild: no folder '%s'\n", out.c_str());
    return 1;
  }
  bool ok = true;
  for (fs::path folder : folders) {
    folder = folder.lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path();
    ok = BuildSlab(folder, out) && ok;
  }
  return ok ? 0 : 1;
}
