// Fuzz target: a database file read into a real database.
//
// Input: one mode byte, then the object file. The database is a CDBManager as
// the game makes one, so its registry holds every kind the database registers
// (plain, greater and lesser nodes, factories, templates and the basic value
// kinds) and its adopt hook links nodes and makes templates kinds. Bit 0 of
// the mode reads the file as outside input (ReadNodeUntrusted, as saves and
// network payloads are read) instead of as the game's own file (ReadNode).
//
// What is read is exported as node text, written out and read back, cloned,
// and merged into the root as CDBManager::LoadFile does. Beyond not crashing,
// it checks that:
// - outside input adds no kind to the registry, and its clone exports as the
//   same text;
// - a node read as outside input and written out reads back and writes out
//   the same bytes again (the first write drops what the format cannot keep,
//   such as factories; after that nothing may change);
// - nothing allocated is kept once the database is gone.

#include "common/FuzzCheck.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Runtime.h"
#include "foundation/Stream.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vost;
using vost::fuzz::Check;

namespace {

/// Keeps the text logged.
class CTextLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[1024];
    VSNPrintf(buffer, sizeof buffer, format, args);
    m_Text += buffer;
  }
  std::string m_Text;
};

std::string Export(CDBManager& database, const CDBNodePtr& node, bool useURL) {
  CTextLog log;
  database.ExportText(node, &log, true, useURL);
  return log.m_Text;
}

u32 CountKinds(const CDBManager& database) {
  u32 count = 0;
  database.GetRegistry().ForEachByTag([&count](const CClassRecord*) { ++count; });
  return count;
}

std::vector<u8> Written(CDBManager& database, const CDBNodePtr& node, bool* written) {
  // Grown in large steps: a sanitizer's realloc copies every time.
  CMemoryStream out(0, true, 1u << 16);
  *written = database.WriteNode(&out, node);
  return std::vector<u8>(out.GetData(), out.GetData() + out.GetLength());
}

/// Written once, the node must come back and write the same bytes again.
void CheckRewrite(CDBManager& database, const CDBNodePtr& node) {
  bool written = false;
  std::vector<u8> first = Written(database, node, &written);
  if (!written) return;
  CStream stream(first.data(), static_cast<u32>(first.size()), false);
  const CDBNodePtr again(database.ReadNodeUntrusted(&stream));
  Check(again.IsValid());
  const std::vector<u8> second = Written(database, again, &written);
  Check(written && second == first);
}

void Run(const u8* data, u32 size, u8 mode) {
  CDBManager database;
  const bool outside = (mode & 1) != 0;
  const u32 kinds = CountKinds(database);
  CStream stream(const_cast<u8*>(data), size, false);
  const CDBNodePtr node(outside ? database.ReadNodeUntrusted(&stream) : database.ReadNode(&stream));
  Check(stream.Tell() <= stream.GetLength());
  if (outside) Check(CountKinds(database) == kinds);
  if (!node) return;

  const std::string text = Export(database, node, (mode & 2) != 0);
  if (outside) {
    CheckRewrite(database, node);
    // Without templates about, a clone is the same tree.
    const CDBNodePtr copy(node.GetNode()->Clone());
    Check(copy.IsValid() && Export(database, copy, (mode & 2) != 0) == text);
  }
  // As a compiled file is loaded into the tree.
  database.GetRootNode()->Merge(node.GetNode());
  Export(database, database.GetRoot(), false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const i64 blocks = GetLiveBlockCount();
  Run(data + 1, static_cast<u32>(size - 1), data[0]);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
