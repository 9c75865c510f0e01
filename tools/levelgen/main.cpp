// levelgen: builds generated floors from a database the way the game does
// and prints them, one seed after another. See README.md.

#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/FileDevice.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"
#include "progress/CurrentGame.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vost;

// Status 2 stands for a wrong command line, while main returns 1 when loading, setup or output
// fails.
int Usage() {
  std::fprintf(
      stderr,
      "usage: levelgen [--db <folder|file>]... --chapter <name> --floor <n> (--seed <n> | --seeds <first>-<last>)\n");
  return 2;
}

struct SOptions {
  std::vector<std::string> databases;
  std::string chapter;
  // -1 means that no floor was given, which ParseArguments refuses at its end.
  i32 floor = -1;
  u32 firstSeed = 0;
  u32 lastSeed = 0;
  bool haveSeed = false;
};

// The whole text must be one decimal number in the range of T: "12x", an empty string, a leading
// space or a plus sign fail, because from_chars then reports an error or stops short of the end.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// "3-7" gives 3 and 7, and "5-" fails on its empty second half. A reversed range is refused
// because main counts upwards until it meets the last seed.
bool ParseSeeds(const std::string& text, u32& first, u32& last) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  return ParseNumber(text.substr(0, dash), first) && ParseNumber(text.substr(dash + 1), last) && first <= last;
}

bool ParseArguments(int argc, char** argv, SOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Flags come in pairs with their value, so a flag in last place is an error.
    if (i + 1 == argc) return false;
    const std::string value = argv[++i];
    if (flag == "--db") {
      options.databases.push_back(value);
    } else if (flag == "--chapter") {
      options.chapter = value;
    } else if (flag == "--floor") {
      // ParseNumber accepts a minus sign for a signed type, hence the extra test.
      if (!ParseNumber(value, options.floor) || options.floor < 0) return false;
    } else if (flag == "--seed" && !options.haveSeed) {
      if (!ParseNumber(value, options.firstSeed)) return false;
      // A single seed is stored as a range of one. Once haveSeed is set, a second --seed or
      // --seeds falls through to the final branch and is refused.
      options.lastSeed = options.firstSeed;
      options.haveSeed = true;
    } else if (flag == "--seeds" && !options.haveSeed) {
      if (!ParseSeeds(value, options.firstSeed, options.lastSeed)) return false;
      options.haveSeed = true;
    } else {
      return false;
    }
  }
  if (options.databases.empty()) options.databases.push_back("data/db");
  return options.haveSeed && !options.chapter.empty() && options.floor >= 0;
}

/// The application the generator reaches its database through.
class CLevelGenApp : public CEngineGameApp {
 public:
  // The body runs after all members are built; the kinds and the file system are in place before
  // Load can be called.
  CLevelGenApp() : m_Device(".", ".") {
    RegisterGameKinds(m_Database);
    m_Database.SetFileSystem(&m_Device);
  }
  CDBManager* GetDBManager() override { return &m_Database; }

  /// A folder of text sources, or one file (text or compiled); a relative
  /// path from the current folder, an absolute one from the file system's
  /// root.
  bool Load(const std::string& path) {
    m_Device.SetResourceRoot(!path.empty() && path[0] == '/' ? "/" : ".");
    const size_t length = path.size();
    // The name alone decides, without a look at the disk: ".hxx" at the end or ".qv" somewhere in
    // the path means a file, so "a/mix.hxx" goes to LoadFile and "data/db" to LoadDatabase.
    const bool file = length > 4 && (path.compare(length - 4, 4, ".hxx") == 0 || path.find(".qv") != std::string::npos);
    return file ? m_Database.LoadFile(path.c_str(), m_Database.GetRoot()) : m_Database.LoadDatabase(path.c_str());
  }

 private:
  // The engine's kinds join every database made after their slots are
  // filled, so they are filled before the database below is made.
  struct SEngineKinds {
    SEngineKinds() { RegisterEngineDBKinds(); }
  };
  // Members are built in the order of their declaration, so this one must stay above m_Database.
  SEngineKinds m_EngineKinds;
  // Declared before the database, which is handed its address, so that it is destroyed after it.
  CFileDevice m_Device;
  CDBManager m_Database;
};

// Shortens "/game.slabs.a1" to "a1", leaves other paths whole and prints "-" for an empty one. The
// result can point into the placement's own string, so use it while the placement lives.
const char* SlabName(const SSlabPlacement& placement) {
  static const char kPrefix[] = "/game.slabs.";
  const char* path = placement.m_sPath.GetCStr();
  if (placement.m_sPath.IsEmpty()) return "-";
  return std::strncmp(path, kPrefix, sizeof(kPrefix) - 1) == 0 ? path + sizeof(kPrefix) - 1 : path;
}

/// One floor: a header line, then every cell of the layout, columns outer.
void PrintFloor(u32 seed, bool built, const CLevelGenerator& generator) {
  // A failed floor still gets a line, so the output accounts for each seed.
  if (!built) {
    std::printf("seed %u failed attempts %d\n", seed, generator.GetAttemptCount());
    return;
  }
  const u32 entry = generator.GetEntryCell();
  const u32 exit = generator.GetExitCell();
  std::printf("seed %u attempts %d size %dx%d cells %d target %d entry %d,%d exit %d,%d\n", seed,
              generator.GetAttemptCount(), generator.GetWidth(), generator.GetHeight(), generator.GetCellCount(),
              generator.GetTargetCount(), CLevelGenerator::PackedX(entry), CLevelGenerator::PackedY(entry),
              CLevelGenerator::PackedX(exit), CLevelGenerator::PackedY(exit));
  for (i32 x = 0; x < generator.GetWidth(); ++x) {
    for (i32 y = 0; y < generator.GetHeight(); ++y) {
      // Both cells are packed in 4-bit fields. A layout cell of 0x305 prints links 5 and special
      // 3; a slab cell of 0x21 prints type 1 and rot 2.
      const u32 layout = generator.GetLayoutCell(x, y);
      const u32 slab = generator.GetSlabCell(x, y);
      std::printf("  %d,%d links %x special %x type %u rot %u %s\n", x, y, layout & 0xF, (layout >> 8) & 0xF,
                  slab & 0xF, (slab >> 4) & 0xF, SlabName(generator.GetPlacement(x, y)));
    }
  }
}

/// The floor's creature mix: per-slab caps, kind weights and each kind's
/// creatures with their weights, the floats as the bits of their value.
void PrintMix(i32 d, const CLevelGenerator& generator) {
  // Indexed by kind, so the order must follow the generator's kind constants. A kind added there
  // without a name here would leave a null pointer in the array.
  static const char* const kKinds[CLevelGenerator::KindCount] = {"A", "B", "C", "D", "nest"};
  std::printf("mix d %d caps %d %d %d %d weights", d, generator.GetCap(CLevelGenerator::KindB),
              generator.GetCap(CLevelGenerator::KindC), generator.GetCap(CLevelGenerator::KindD),
              generator.GetCap(CLevelGenerator::KindNest));
  // Printing the bits shows the exact float, free of decimal rounding: 1.0 appears as 3f800000.
  for (i32 kind = 0; kind < CLevelGenerator::KindCount; ++kind)
    std::printf(" %08x", std::bit_cast<u32>(generator.GetKindWeight(kind)));
  std::printf("\n");
  for (i32 kind = 0; kind < CLevelGenerator::KindCount; ++kind) {
    for (const SWeightedActor& actor : generator.GetActors(kind))
      std::printf("  %s %s %08x\n", kKinds[kind], actor.m_Actor.GetName().GetCStr(),
                  std::bit_cast<u32>(actor.m_fWeight));
  }
}

}  // namespace

int main(int argc, char** argv) {
  SOptions options;
  if (!ParseArguments(argc, argv, options)) return Usage();
  CLevelGenApp app;
  for (const std::string& path : options.databases) {
    if (!app.Load(path)) {
      std::fprintf(stderr, "levelgen: '%s' does not load\n", path.c_str());
      return 1;
    }
  }
  // The databases must be loaded by now, since the chapter is looked up in them.
  if (!SetCurrentChapter(String(options.chapter.c_str()))) {
    std::fprintf(stderr, "levelgen: no chapter '%s' in \"/game.chapters\"\n", options.chapter.c_str());
    return 1;
  }
  const CDBNodePtr current = GetCurrentGameNode();
  TSmartPtr<CFloorDifficulty> difficulty = CFloorDifficulty::Create();
  TSmartPtr<CLevelGenerator> generator = CLevelGenerator::Create(app.GetDBManager());
  if (!current || !difficulty || !generator) {
    std::fprintf(stderr, "levelgen: no \"/game.current\" node, or out of memory\n");
    return 1;
  }
  // The end test stands at the bottom because the last seed may be the largest u32: a "seed <=
  // last" condition would then hold for ever, as ++seed wraps to 0.
  for (u32 seed = options.firstSeed;; ++seed) {
    const SFloorRequest request{String(options.chapter.c_str()), options.floor, seed};
    // Generate reads the difficulty, so it is recomputed for this seed first.
    difficulty->Recompute(request);
    const bool built = generator->Generate(*difficulty, request);
    // The mix is printed once, from the first seed, and only after Generate has run on it.
    if (seed == options.firstSeed) PrintMix(difficulty->GetDifficultyIndex(), *generator);
    PrintFloor(seed, built, *generator);
    if (seed == options.lastSeed) break;
  }
  // Output is buffered, so a full disk or closed pipe may show only at this flush.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
