// Fuzz target: a packed archive's index and its entry streams.
//
// Input: the whole archive file, mounted from memory. Every entry the index
// lists is opened as stored and forced through the decompressing stream, and
// read whole, in pieces, and two at a time through the one shared stream.
// Beyond not crashing, it checks that a stored entry reads exactly the bytes
// its record points at, whichever entry moved the shared stream last, and
// that nothing allocated is kept once the archive is gone.

#include "common/FuzzCheck.h"
#include "files/Archive.h"
#include "files/ArchiveFile.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/WeakPtr.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vost;
using vost::fuzz::Check;
using vost::fuzz::CMemoryFile;

namespace {

// Decompressed entries can be large; the ones read in pieces stop here.
constexpr u32 kPieceReadLimit = 1u << 16;

/// Keeps the entry names the index listing names ("File: <name padded>Offset: ...").
class CNameLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return;
    std::string line(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, args);
    const size_t end = line.rfind("Offset: ");
    if (line.compare(0, 6, "File: ") != 0 || end == std::string::npos) return;
    std::string name = line.substr(6, end - 6);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    m_Names.push_back(name);
  }
  std::vector<std::string> m_Names;
};

std::vector<u8> ReadWhole(IFile* file) {
  CMemoryStream out;
  out.ReadFrom(file->GetStream());
  return std::vector<u8>(out.GetData(), out.GetData() + out.GetLength());
}

std::vector<u8> ReadPieces(IStream* stream, u32 piece) {
  std::vector<u8> out;
  std::vector<u8> buffer(piece);
  while (out.size() < kPieceReadLimit) {
    const i32 got = stream->Read(buffer.data(), piece);
    if (got <= 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + got);
  }
  return out;
}

struct SEntryPlace {
  u32 offset = 0;
  u32 size = 0;
  std::vector<u8> record;  // the bytes the record points at in the archive file
};

/// Reads two stored entries in turns through the shared stream: each must
/// find its own place again after the other moved it.
void ReadInTurns(CArchive& archive, const SEntryPlace& a, const SEntryPlace& b, u32 piece) {
  const SEntryPlace* places[2] = {&a, &b};
  TSmartPtr<IFile> files[2] = {new CArchiveFile(&archive, a.offset, a.size),
                               new CArchiveFile(&archive, b.offset, b.size)};
  std::vector<u8> got[2];
  u8 buffer[97];
  for (bool more = true; more;) {
    more = false;
    for (int k = 0; k < 2; ++k) {
      const i32 n = files[k]->GetStream()->Read(buffer, piece);
      if (n <= 0) continue;
      got[k].insert(got[k].end(), buffer, buffer + n);
      more = true;
    }
  }
  for (int k = 0; k < 2; ++k) Check(got[k] == places[k]->record);
}

void ReadEntries(CArchive& archive, const std::vector<std::string>& names, const u8* data) {
  SEntryPlace previous;
  for (size_t i = 0; i < names.size(); ++i) {
    const char* name = names[i].c_str();
    SEntryPlace place;
    u32 sizeWord = 0;
    if (!archive.FindEntry(name, place.offset, sizeWord)) continue;
    place.size = sizeWord & CArchive::kSizeMask;
    place.record.assign(data + place.offset, data + place.offset + place.size);

    TSmartPtr<IFile> opened = archive.OpenEntry(name, false);
    Check(opened.Get() != nullptr);
    // A plain entry reads its record's bytes; a compressed one whatever
    // inflating them gives.
    const std::vector<u8> whole = ReadWhole(opened.Get());
    if ((sizeWord & CArchive::kCompressedBit) == 0) Check(whole == place.record);
    TSmartPtr<IFile> forced = archive.OpenEntry(name, true);
    Check(forced.Get() != nullptr);
    ReadPieces(forced->GetStream(), 1 + static_cast<u32>(i % 700));

    if (i > 0) ReadInTurns(archive, previous, place, 1 + static_cast<u32>(i % 97));
    previous = place;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // The weak-reference pool is made once, by the first weak reference, and
  // kept: make it before counting.
  static const bool pooled = [] {
    TSmartPtr<CArchive> archive(new CArchive("pool"));
    return TWeakPtr<CArchive>(archive.Get()).Get() != nullptr;
  }();
  (void)pooled;
  const i64 blocks = GetLiveBlockCount();
  {
    TSmartPtr<CArchive> archive(new CArchive("fuzz.bar"));
    TSmartPtr<IFile> file(new CMemoryFile(data, static_cast<u32>(size)));
    CNameLog names;
    if (archive->ReadIndex(file.Get(), &names)) {
      Check(archive->GetEntryCount() > 0 && archive->GetEntryCount() == names.m_Names.size());
      ReadEntries(*archive, names.m_Names, data);
    }
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
