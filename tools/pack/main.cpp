// barpack: packs a folder into a ".bar" archive, or lists an archive's
// entries as the engine reads them. See README.md.

#include "ArchivePacker.h"

#include "files/Archive.h"
#include "files/StdFile.h"
#include "foundation/Log.h"
#include "foundation/RefObject.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace vost;

// Listing lines go to stdout, each one line: a name's control characters
// are escaped, so that no name can break a line or reach the terminal as a
// command.
class CListingLog : public CStdoutLog {
 protected:
  // The closing newline is taken off before escaping, because EscapeName would escape it as well,
  // and is written back raw afterwards. A newline further in stays escaped, so "a\nb\n" still
  // prints as one line.
  void Put(const char* text, size_t length) override {
    std::string line(text, length);
    const bool ended = !line.empty() && line.back() == '\n';
    if (ended) line.pop_back();
    std::fputs(tools::CArchivePacker::EscapeName(line).c_str(), stdout);
    if (ended) std::fputc('\n', stdout);
  }
};

int Usage() {
  std::fprintf(stderr,
               "usage: barpack pack <folder> <archive.bar> [--compress PATTERN]... [--follow-links]\n"
               "       barpack list <archive.bar>\n");
  return 2;
}

int Pack(const std::vector<std::string>& args) {
  tools::CArchivePacker packer;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--compress") {
      // The pattern is whatever argument follows, even one that begins with dashes. The increment
      // below steps over it, so it is not counted among the positionals.
      if (i + 1 == args.size()) return Usage();
      packer.AddCompressPattern(args[++i]);
    } else if (args[i] == "--follow-links") {
      packer.SetFollowLinks(true);
    } else {
      // An option not recognised above lands here too: `pack a b --x` leaves three positionals and
      // ends in the usage text.
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return Usage();
  if (!packer.Pack(positional[0], positional[1])) return 1;
  std::printf("%s: %u files (%u compressed), %llu bytes\n", positional[1].c_str(), packer.GetEntryCount(),
              packer.GetCompressedCount(), static_cast<unsigned long long>(packer.GetArchiveSize()));
  return 0;
}

int List(const std::string& path) {
  FILE* handle = std::fopen(path.c_str(), "rb");
  if (!handle) {
    std::fprintf(stderr, "barpack: cannot open '%s'\n", path.c_str());
    return 1;
  }
  TSmartPtr<IFile> file(new (std::nothrow) CStdFile(handle, true, false));
  // When that allocation fails no CStdFile has taken the handle, so it is closed here. The check
  // below then reports the failure of either allocation.
  if (!file) std::fclose(handle);
  TSmartPtr<CArchive> archive(new (std::nothrow) CArchive(path.c_str()));
  if (!file || !archive) {
    std::fprintf(stderr, "barpack: out of memory\n");
    return 1;
  }
  CListingLog log;
  if (!archive->ReadIndex(file.Get(), &log)) {
    std::fprintf(stderr, "barpack: '%s' is not an archive the engine mounts: %s\n", path.c_str(),
                 archive->GetRefusal());
    return 1;
  }
  std::printf("%s: %u entries\n", path.c_str(), archive->GetEntryCount());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  // The argument count has to be checked first: with argc at 1, argv + 2 would lie beyond argv +
  // argc and the range would be invalid.
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (std::strcmp(argv[1], "pack") == 0) return Pack(args);
  if (std::strcmp(argv[1], "list") == 0 && args.size() == 1) return List(args[0]);
  return Usage();
}
