// Fuzz target: the text console's line assembly (CConsoleLineAssembler), as
// the console device feeds it whatever a client typed.
//
// Input: one byte choosing how the rest is cut into reads (its low 5 bits + 1
// are the read size; bit 7: a size that changes from read to read), then the
// bytes typed. A run of the input's last byte may follow it in the assembly
// (bits 5 and 6 of the first byte pick 0, 0, 8000 or 33000 of them), so
// that lines too long for a string are met without inputs of that size.
// Beyond not crashing, it checks that:
// - each line fits a string and holds no zero byte;
// - for input without zero bytes, the lines and drops do not depend on how
//   it is cut into reads, and each line ends in a line feed (a zero byte ends
//   the text of the read's segment it is in, so there the cut matters);
// - a carriage return, and only that, asks for an echoed line feed;
// - nothing allocated is kept.

#include "app/ConsoleLineAssembler.h"
#include "common/FuzzCheck.h"
#include "foundation/Memory.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace vost;
using vost::fuzz::Check;

namespace {

struct SResult {
  std::vector<std::string> lines;
  u32 drops = 0;
  u32 echoes = 0;
  bool operator==(const SResult&) const = default;
};

/// Feeds `bytes` in reads of the sizes `next` gives.
template <typename NextSize>
SResult Assemble(const std::vector<u8>& bytes, NextSize next) {
  CConsoleLineAssembler assembler;
  SResult result;
  for (size_t at = 0; at < bytes.size();) {
    const i32 read = static_cast<i32>(std::min<size_t>(next(), bytes.size() - at));
    for (i32 taken = 0; taken < read;) {
      const CConsoleLineAssembler::SStep step = assembler.Take(bytes.data() + at + taken, read - taken);
      Check(step.m_iTaken > 0 && step.m_iTaken <= read - taken);
      const u8 last = bytes[at + taken + step.m_iTaken - 1];
      taken += step.m_iTaken;
      Check(step.m_bEchoLineFeed == (step.m_eKind != CConsoleLineAssembler::EStep::kPending && last == 13));
      if (step.m_bEchoLineFeed) ++result.echoes;
      if (step.m_eKind == CConsoleLineAssembler::EStep::kDropped) {
        ++result.drops;
        Check(assembler.GetPendingLength() == 0);
      } else if (step.m_eKind == CConsoleLineAssembler::EStep::kLine) {
        const String line = assembler.TakeLine();
        Check(line.GetLength() <= String::kMaxLength);
        Check(assembler.GetPendingLength() == 0);
        result.lines.emplace_back(line.GetCStr(), static_cast<size_t>(line.GetLength()));
      } else {
        Check(last != 10 && last != 13);
      }
      Check(assembler.GetPendingLength() <= String::kMaxLength);
    }
    at += static_cast<size_t>(read);
  }
  return result;
}

void Run(const u8* data, size_t size) {
  const u8 mode = data[0];
  std::vector<u8> bytes(data + 1, data + size);
  static constexpr size_t kRuns[] = {0, 0, 8000, 33000};
  if (!bytes.empty()) bytes.insert(bytes.end() - 1, kRuns[(mode >> 5) & 3], bytes.back());

  const SResult whole = Assemble(bytes, [] { return 1u << 30; });
  u32 piece = (mode & 31u) + 1;
  const SResult pieces = Assemble(bytes, [&piece, mode] {
    const u32 size = piece;
    if (mode & 0x80) piece = piece % 37 + 1;
    return size;
  });
  for (const SResult* result : {&whole, &pieces}) {
    for (const std::string& line : result->lines) Check(line.find('\0') == std::string::npos);
  }
  if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) return;
  Check(whole == pieces);
  for (const std::string& line : whole.lines) Check(!line.empty() && line.back() == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
