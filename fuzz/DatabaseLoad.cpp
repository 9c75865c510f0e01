// Fuzz target: trusted database loading, as start-up and dbtool load the
// game's own database: a folder of text sources with imports (text and
// compiled, into the root or into a named node), clones and templates, read
// through CDBManager::LoadDatabase or LoadFile.
//
// Input: one mode byte, then records of one file each: a byte picking the
// name (below, modulo their count), a little-endian u16 length and that many
// bytes. A name given twice keeps its last bytes. Bit 0 of the mode loads
// the folder "db" (every "db/*.hxx" the device lists); without it only
// "db/main.hxx" is loaded, into a node of its own. The database's node limit
// is 20000, so that clones stop early. Beyond not crashing, it checks that:
// - the tree the files built exports as node text and writes as an object
//   file, which reads back;
// - no node read or write is left in progress;
// - nothing allocated is kept once the database is gone (the shared grammar,
//   built once, is made before counting).

#include "common/FuzzCheck.h"
#include "common/MemoryDevice.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Runtime.h"

#include <fnmatch.h>

#include <cstdarg>
#include <cstdint>
#include <string>

using namespace vost;
using vost::fuzz::Check;
using vost::fuzz::CMemoryDevice;

namespace {

constexpr const char* kNames[] = {"db/main.hxx", "db/more.hxx", "db/part.inl", "db/data.qvb", "db/sub/deep.hxx"};
constexpr u32 kNodeLimit = 20000;

/// The memory device, listing its files for a pattern as a disk would.
class CListingDevice : public CMemoryDevice {
 public:
  u32 FindFiles(const char* pattern, TArray<String>& list) override {
    const std::string text(pattern ? pattern : "");
    const size_t slash = text.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    for (const auto& file : m_Files) {
      const std::string& name = file.first;
      if (name.compare(0, folder.size(), folder) != 0 || name.find('/', folder.size()) != std::string::npos) continue;
      if (fnmatch(text.c_str() + folder.size(), name.c_str() + folder.size(), FNM_PERIOD) == 0) {
        list.Append(String(name.c_str() + folder.size()));
      }
    }
    return list.GetCount();
  }
};

class CFormattingLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[1024];
    VSNPrintf(buffer, sizeof buffer, format, args);
  }
};

void Run(const u8* data, size_t size) {
  CListingDevice device;
  for (size_t at = 1; at + 3 <= size;) {
    const char* name = kNames[data[at] % (sizeof kNames / sizeof kNames[0])];
    const size_t length = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t taken = length < size - at ? length : size - at;
    device.m_Files[name].assign(data + at, data + at + taken);
    at += taken;
  }
  CDBManager database;
  database.SetFileSystem(&device);
  database.SetNodeLimit(kNodeLimit);
  if (data[0] & 1) {
    database.LoadDatabase("db");
  } else {
    database.LoadFile("db/main.hxx", database.GetRoot().GetOrAddChild("loaded"));
  }
  Check(CDBNode::ms_iRecursionCounter == 0);

  CFormattingLog log;
  database.ExportText(database.GetRoot(), &log, true, (data[0] & 2) != 0);
  CMemoryStream written(0, true, 1u << 16);
  if (database.WriteNode(&written, database.GetRoot())) {
    written.Seek(0, IStream::kSeekStart);
    Check(database.ReadNode(&written) != nullptr);
  }
  Check(CDBNode::ms_iRecursionCounter == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static const bool built = [] {
    CDBParser::BuildGrammar();
    return true;
  }();
  (void)built;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
