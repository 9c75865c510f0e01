#include "foundation/Base64.h"

#include "foundation/Assert.h"
#include "foundation/Memory.h"

namespace vost::Base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

/// The 6-bit value of an alphabet character, -1 for anything else.
int SymbolValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void EncodeGroup(const u8* in, i32 count, char* out) {
  const u32 v = (u32(in[0]) << 16) | (count > 1 ? u32(in[1]) << 8 : 0) | (count > 2 ? u32(in[2]) : 0);
  out[0] = kAlphabet[(v >> 18) & 63];
  out[1] = kAlphabet[(v >> 12) & 63];
  out[2] = count > 1 ? kAlphabet[(v >> 6) & 63] : kPad;
  out[3] = count > 2 ? kAlphabet[v & 63] : kPad;
}

/// Reads symbols of `text` from *pos on, then as many "=" as asked for after
/// its end, so every text ends in padding.
class CSymbolReader {
 public:
  explicit CSymbolReader(const String& text) : m_Text(text) {}

  /// Fills `group` with the next four symbols; false when even the padding
  /// after the text has run out.
  bool NextGroup(char group[4]) {
    for (int i = 0; i < 4; ++i) {
      if (!NextSymbol(&group[i])) return false;
    }
    return true;
  }

 private:
  bool NextSymbol(char* symbol) {
    while (m_iPos < m_Text.GetLength()) {
      const char c = m_Text[m_iPos++];
      if (c == kPad || SymbolValue(c) >= 0) {
        *symbol = c;
        return true;
      }
    }
    if (m_iTailPads == 4) return false;
    ++m_iTailPads;
    *symbol = kPad;
    return true;
  }

  const String& m_Text;
  i32 m_iPos = 0;
  i32 m_iTailPads = 0;
};

}  // namespace

String Encode(const u8* data, i32 n) {
  String text;
  if (n <= 0 || n > kMaxEncodeBytes) return text;
  VOST_ASSERT(data);
  if (!data) return text;
  const i32 length = (n + 2) / 3 * 4;
  char* buffer = static_cast<char*>(Alloc(size_t(length)));
  if (!buffer) return text;
  for (i32 i = 0, o = 0; i < n; i += 3, o += 4) EncodeGroup(data + i, n - i, buffer + o);
  text.Assign(buffer, length);
  Free(buffer);
  return text;
}

i32 DecodeBlock(const char group[4], u8 bytes[3]) {
  int padding = 0;
  while (padding < 4 && group[3 - padding] == kPad) ++padding;
  u32 v = 0;
  for (int i = 0; i < 4 - padding; ++i) {
    const int value = SymbolValue(group[i]);
    if (value < 0) return 0;  // an "=" before an alphabet symbol, or a stray character
    v |= u32(value) << (18 - 6 * i);
  }
  const i32 count = padding >= 3 ? 0 : 3 - padding;
  for (i32 i = 0; i < count; ++i) bytes[i] = u8(v >> (16 - 8 * i));
  return count;
}

i32 Decode(const String& text, u8* out, i32 outSize) {
  if (text.IsEmpty() || outSize < 1) return -1;
  VOST_ASSERT(out);
  if (!out) return -1;
  CSymbolReader reader(text);
  char group[4];
  i32 total = 0;
  while (reader.NextGroup(group)) {
    u8 bytes[3];
    const i32 count = DecodeBlock(group, bytes);
    if (count > outSize - total) return -1;
    for (i32 i = 0; i < count; ++i) out[total + i] = bytes[i];
    total += count;
    if (count != 3) break;
  }
  return total;
}

}  // namespace vost::Base64
