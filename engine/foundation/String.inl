// Implementation of TString; included by String.h only.

#include "foundation/TextEncoding.h"

#include <cstdio>

namespace vost {

template <typename T, typename Traits>
i32 TString<T, Traits>::UnitLength(const T* text) {
  if (!text) return 0;
  i32 n = 0;
  while (text[n] != 0) ++n;
  return n;
}

template <typename T, typename Traits>
typename TString<T, Traits>::TStringData* TString<T, Traits>::NewBlock(i32 capacity) {
  auto* block = static_cast<TStringData*>(Alloc(sizeof(T) * static_cast<size_t>(capacity + 8)));
  if (block) block->m_uiRefCnt = 1;
  return block;
}

template <typename T, typename Traits>
void TString<T, Traits>::ReleaseBlock(TStringData* block) {
  if (!block) return;
  if (block->m_uiRefCnt <= 1) {
    Free(block);
  } else {
    --block->m_uiRefCnt;
  }
}

template <typename T, typename Traits>
void TString<T, Traits>::CopyStorageFrom(const TString& other) {
  m_nAllocated = other.m_nAllocated;
  SetLength(other.GetLength());
  if (other.IsInline()) {
    // The whole buffer: a copy of fixed size is a few moves, not a call.
    std::memcpy(m_aData, other.m_aData, sizeof m_aData);
  } else {
    m_pData = other.m_pData;
    ++m_pData->m_uiRefCnt;
  }
}

template <typename T, typename Traits>
TString<T, Traits>::TString(const TString& other) {
  CopyStorageFrom(other);
}

template <typename T, typename Traits>
TString<T, Traits>::TString(TString&& other) noexcept {
  m_nAllocated = other.m_nAllocated;
  SetLength(other.GetLength());
  if (other.IsInline()) {
    std::memcpy(m_aData, other.m_aData, sizeof m_aData);
  } else {
    m_pData = other.m_pData;
    other.m_nAllocated = kInlineUnits;
  }
  other.SetLength(0);
  other.m_aData[0] = 0;
}

template <typename T, typename Traits>
TString<T, Traits>& TString<T, Traits>::operator=(const TString& other) {
  if (&other == this || Chars() == other.Chars()) return *this;
  ReleaseBlock();
  CopyStorageFrom(other);  // keeps this string's own m_bSlimFit
  return *this;
}

template <typename T, typename Traits>
TString<T, Traits>& TString<T, Traits>::operator=(TString&& other) noexcept {
  if (&other == this) return *this;
  if (Chars() == other.Chars()) return *this;
  ReleaseBlock();
  m_nAllocated = other.m_nAllocated;
  SetLength(other.GetLength());
  if (other.IsInline()) {
    std::memcpy(m_aData, other.m_aData, sizeof m_aData);
  } else {
    m_pData = other.m_pData;
    other.m_nAllocated = kInlineUnits;
  }
  other.SetLength(0);
  other.m_aData[0] = 0;
  return *this;
}

template <typename T, typename Traits>
bool TString<T, Traits>::Unshare() {
  if (IsInline() || m_pData->m_uiRefCnt <= 1) return true;
  TStringData* block = NewBlock(m_nAllocated);
  if (!block) return false;  // keeps sharing: the caller must not write
  std::memcpy(BlockChars(block), BlockChars(m_pData), sizeof(T) * static_cast<size_t>(GetLength() + 1));
  ReleaseBlock(m_pData);
  m_pData = block;
  return true;
}

template <typename T, typename Traits>
void TString<T, Traits>::DetachToInline() {
  TStringData* block = m_pData;
  const i32 length = GetLength() < kInlineUnits - 1 ? GetLength() : kInlineUnits - 1;
  std::memcpy(m_aData, BlockChars(block), sizeof(T) * static_cast<size_t>(length));
  ReleaseBlock(block);
  m_nAllocated = kInlineUnits;
  SetLength(length);
  Terminate();
}

template <typename T, typename Traits>
T* TString<T, Traits>::GetBuffer() {
  // No private copy to be had: the other strings still read this block, so
  // keep what fits in storage of our own rather than hand the block out.
  if (!Unshare()) DetachToInline();
  return Chars();
}

template <typename T, typename Traits>
void TString<T, Traits>::Resize(i32 capacity, bool keep) {
  i32 c = capacity < kMaxCapacity ? capacity : kMaxCapacity;
  if (c == m_nAllocated) return;
  if (!m_bSlimFit && c < m_nAllocated) return;
  if (GetLength() > c - 1) {
    SetLength(c > 0 ? c - 1 : 0);
    GetBuffer();
    Terminate();
  }
  if (c <= kInlineUnits) {
    if (IsInline()) {
      m_nAllocated = kInlineUnits;
      return;
    }
    TStringData* block = m_pData;
    if (keep) std::memcpy(m_aData, BlockChars(block), sizeof(T) * static_cast<size_t>(GetLength() + 1));
    ReleaseBlock(block);
    m_nAllocated = c;
    return;
  }
  TStringData* block = NewBlock(c);
  if (!block) return;  // capacity unchanged; writers clamp to Room()
  if (keep) std::memcpy(BlockChars(block), Chars(), sizeof(T) * static_cast<size_t>(GetLength() + 1));
  ReleaseBlock();
  m_pData = block;
  m_nAllocated = c;
}

template <typename T, typename Traits>
i32 TString<T, Traits>::GrowthFor(i32 needed) const {
  if (needed <= Room() || m_bSlimFit) return needed;
  const i32 doubled = Room() < kMaxCapacity / 2 ? 2 * Room() : kMaxCapacity;
  return needed > doubled ? needed : doubled;
}

template <typename T, typename Traits>
void TString<T, Traits>::Assign(const T* text, i32 length) {
  if (!text || length <= 0) {
    SetLength(0);
    Resize(0, false);
    if (!Unshare()) {
      // Could not get a private block: let go of the shared one instead.
      ReleaseBlock();
      m_nAllocated = kInlineUnits;
    }
    Chars()[0] = 0;
    return;
  }
  if (length == GetLength() && text == Chars()) return;
  const auto at = reinterpret_cast<uintptr_t>(text);
  const auto own = reinterpret_cast<uintptr_t>(Chars());
  if (IsSlimFit() && at >= own && at < own + sizeof(T) * static_cast<size_t>(Room())) {
    // Text of this very string: the shrink slim fit allows would free it
    // before it moved. Without the flag the storage stays put (the text fits
    // in it); the shrink follows once the text is in place.
    SetSlimFit(false);
    Assign(text, length);
    SetSlimFit(true);
    Resize(GetLength() + 1, true);
    return;
  }
  T* chars = PrepareOverwrite(length);
  // Text already in place (a reader that filled the buffer) only needs its
  // length and terminator.
  if (chars != text) std::memmove(chars, text, sizeof(T) * static_cast<size_t>(GetLength()));
  Terminate();
}

template <typename T, typename Traits>
T* TString<T, Traits>::PrepareOverwrite(i32 length) {
  if (length > kMaxLength) length = kMaxLength;
  SetLength(length);
  Resize(length + 1, false);
  // A block that could not grow is not unshared: the copy would carry the
  // new length's worth of units out of the smaller block.
  if (length > Room() - 1 || !Unshare()) {
    // Out of memory: keep what fits in storage we own.
    ReleaseBlock();
    m_nAllocated = kInlineUnits;
    SetLength(length < kInlineUnits - 1 ? length : kInlineUnits - 1);
  }
  return Chars();
}

template <typename T, typename Traits>
template <typename From>
void TString<T, Traits>::AssignConverted(const From* text, i32 length) {
  if (length < 0) {
    // Up to the terminator; what lies past the longest string is cut anyway.
    length = 0;
    while (text && length < kMaxLength && text[length] != 0) ++length;
  }
  if (!text || length == 0) {
    Assign(nullptr, 0);
    return;
  }
  T* chars = PrepareOverwrite(length);
  if constexpr (std::same_as<T, char16_t>) {
    NarrowToWide(chars, GetLength(), text);
  } else {
    WideToNarrow(chars, GetLength(), text);
  }
  Terminate();
}

template <typename T, typename Traits>
void TString<T, Traits>::AssignUtf8FromWide(const TString<char16_t, stringW>& wide)
  requires std::same_as<T, char>
{
  const char16_t* units = wide.GetCStr();
  i32 count = 0;
  i32 bytes = 0;
  while (count < wide.GetLength()) {
    const i32 size = Utf16ToUtf8Length(units + count, 1);
    if (bytes + size > kMaxLength) break;
    bytes += size;
    ++count;
  }
  if (bytes == 0) {
    Assign(nullptr, 0);
    return;
  }
  T* chars = PrepareOverwrite(bytes);
  // Out of memory the length may have shrunk; the encoder stops there.
  Utf16ToUtf8(chars, GetLength(), units, count);
  Terminate();
}

template <typename T, typename Traits>
void TString<T, Traits>::AssignWideFromUtf8(const char* utf8)
  requires std::same_as<T, char16_t>
{
  i32 count = Utf8Length(utf8);
  if (count > kMaxLength) count = kMaxLength;
  if (count == 0) {
    Assign(nullptr, 0);
    return;
  }
  T* chars = PrepareOverwrite(count);
  // A sequence cut off by the end of the text is dropped, so fewer units
  // than counted may come out.
  SetLength(StrToWide(chars, GetLength() + 1, utf8, -1));
  Terminate();
}

template <typename T, typename Traits>
void TString<T, Traits>::AssignPath(const T* text)
  requires std::same_as<T, char>
{
  AssignCStr(text);
  T* chars = GetBuffer();
  for (i32 i = 0; i < GetLength(); ++i) {
    if (chars[i] == '\\') chars[i] = '/';
  }
}

template <typename T, typename Traits>
TString<T, Traits> TString<T, Traits>::FromFourCC(u32 code)
  requires std::same_as<T, char>
{
  const char bytes[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                         static_cast<char>(code)};
  return TString(bytes, 4);
}

template <typename T, typename Traits>
void TString<T, Traits>::Clear() {
  if (m_nAllocated == kInlineUnits) {  // nothing to free or unshare: the steps below come to this
    SetLength(0);
    m_aData[0] = 0;
    return;
  }
  Resize(0, false);
  SetLength(0);
  if (!Unshare()) {
    ReleaseBlock();
    m_nAllocated = kInlineUnits;
  }
  Chars()[0] = 0;
}

template <typename T, typename Traits>
bool TString<T, Traits>::WriteAt(const T* text, i32 position, i32 count) {
  const i32 length = GetLength();
  if (position < 0 || position > length) return false;
  if (count < 0 || !text) count = 0;
  // Short text written into the inline buffer, from outside it: no storage
  // to grow or unshare, and nothing to cut.
  const auto from = reinterpret_cast<uintptr_t>(text);
  const auto inlineStart = reinterpret_cast<uintptr_t>(m_aData);
  if (m_nAllocated == kInlineUnits && count < kInlineUnits - position &&
      (from + sizeof(T) * static_cast<size_t>(count) <= inlineStart || from >= inlineStart + sizeof m_aData)) {
    if (count > 0) std::memcpy(m_aData + position, text, sizeof(T) * static_cast<size_t>(count));
    if (position + count > length) SetLength(position + count);
    m_aData[GetLength()] = 0;
    return true;
  }
  bool cut = false;
  if (count > kMaxLength - position) {
    count = kMaxLength - position;
    cut = true;
  }
  // A source inside this string's own storage would move under the resize:
  // copy it out first.
  const auto at = reinterpret_cast<uintptr_t>(text);
  const auto own = reinterpret_cast<uintptr_t>(Chars());
  if (count > 0 && at >= own && at < own + sizeof(T) * static_cast<size_t>(Room())) {
    TString copy(text, count);
    return WriteAt(copy.Chars(), position, copy.GetLength()) && !cut;
  }
  const i32 end = position + count > length ? position + count : length;
  Resize(GrowthFor(end + 1), true);
  // The doubled block could not be had: the exact one may be.
  if (Room() < end + 1) Resize(end + 1, true);
  if (!Unshare()) return false;  // no private block to be had
  if (end > Room() - 1) {
    // The block could not grow: write what fits.
    count = Room() - 1 - position;
    cut = true;
  }
  std::memmove(Chars() + position, text, sizeof(T) * static_cast<size_t>(count));
  if (position + count > length) SetLength(position + count);
  Terminate();
  return !cut;
}

template <typename T, typename Traits>
bool TString<T, Traits>::Erase(i32 position, i32 count) {
  const i32 length = GetLength();
  if (position < 0 || position >= length) return false;
  if (count < 0) count = 0;
  if (count > length - position) count = length - position;
  if (!Unshare()) return false;  // no private block to be had: nothing changes
  T* chars = Chars();
  std::memmove(chars + position, chars + position + count,
               sizeof(T) * static_cast<size_t>(length - position - count));
  SetLength(length - count);
  Terminate();
  Resize(GetLength() + 1, true);
  return true;
}

template <typename T, typename Traits>
TString<T, Traits> TString<T, Traits>::Mid(i32 position, i32 count) const {
  TString result;
  if (position < 0) return result;
  const i32 available = GetLength() - position;
  if (available < 1) return result;
  if (count < 0 || count > available) count = available;
  result.Assign(Chars() + position, count);
  return result;
}

template <typename T, typename Traits>
void TString<T, Traits>::ToLower()
  requires std::same_as<T, char>
{
  T* chars = GetBuffer();
  for (i32 i = 0; i < GetLength(); ++i) {
    if (chars[i] >= 'A' && chars[i] <= 'Z') chars[i] = static_cast<T>(chars[i] + ('a' - 'A'));
  }
}

template <typename T, typename Traits>
void TString<T, Traits>::ReplaceChar(T from, T to)
  requires std::same_as<T, char>
{
  if (IsEmpty()) return;
  T* chars = GetBuffer();
  for (i32 i = 0; i < GetLength(); ++i) {
    if (chars[i] == from) chars[i] = to;
  }
}

template <typename T, typename Traits>
void TString<T, Traits>::Format(const char* format, ...)
  requires std::same_as<T, char>
{
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

template <typename T, typename Traits>
void TString<T, Traits>::FormatV(const char* format, va_list args)
  requires std::same_as<T, char>
{
  char buffer[1024];
  buffer[0] = 0;
  int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  if (n < 0) n = static_cast<int>(std::strlen(buffer));
  if (n > 1023) n = 1023;
  Assign(buffer, n);
}

template <typename T, typename Traits>
void TString<T, Traits>::AppendInt(i64 value, bool showPlus) {
  // Work on the magnitude in unsigned arithmetic so the most negative value
  // does not overflow.
  u64 magnitude = static_cast<u64>(value);
  if (value < 0) {
    AppendChar('-');
    magnitude = 0 - magnitude;
  } else if (showPlus) {
    AppendChar('+');
  }
  char digits[20];
  i32 n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && n < 20);
  m_bSlimFit = 0;
  Resize(GetLength() + n + 1, true);
  while (n > 0) AppendChar(static_cast<T>(digits[--n]));
}

namespace detail {

/// `value` truncated toward zero, clamped to the i32 range; NaN gives 0.
/// (The same rule as TruncateToInt of the variants, which this header cannot
/// reach; kept apart so that String.h brings no such name into every file.)
inline i32 TruncateClamped(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<i32>(value);
}

/// Writes the decimal digits of `value` to `out`, zero-padded to `width`;
/// returns the units written (at most 10 beyond the padding, which the caller
/// bounds).
template <typename U>
i32 PutDigits(U* out, u32 value, i32 width) {
  U digits[10];
  i32 n = 0;
  do {
    digits[n++] = static_cast<U>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  i32 written = 0;
  for (i32 pad = width - n; pad > 0; --pad) out[written++] = static_cast<U>('0');
  while (n > 0) out[written++] = digits[--n];
  return written;
}

inline u32 UnsignedMagnitude(i32 value) { return value < 0 ? 0u - static_cast<u32>(value) : static_cast<u32>(value); }

}  // namespace detail

template <typename T, typename Traits>
TString<T, Traits>& TString<T, Traits>::AppendPaddedUInt(u32 value, u32 width, T fill)
  requires std::same_as<T, char16_t>
{
  T digits[10];
  const i32 n = detail::PutDigits(digits, value, 0);
  // Padding past the capacity would be cut anyway; don't loop over it.
  u32 pad = width > static_cast<u32>(n) ? width - static_cast<u32>(n) : 0;
  const u32 room = static_cast<u32>(kMaxLength - GetLength());
  if (pad > room) pad = room;
  T fills[kInlineUnits];
  for (T& unit : fills) unit = fill;
  while (pad > 0) {
    const u32 step = pad < kInlineUnits ? pad : kInlineUnits;
    Append(fills, static_cast<i32>(step));
    pad -= step;
  }
  Append(digits, n);
  return *this;
}

template <typename T, typename Traits>
TString<T, Traits>& TString<T, Traits>::AppendTimeHMS(float seconds)
  requires std::same_as<T, char16_t>
{
  i32 t = detail::TruncateClamped(seconds + 0.5f);
  if (t < 0) t = 0;
  T text[24];
  i32 n = 0;
  if (t < 36000) text[n++] = '0';
  n += detail::PutDigits(text + n, static_cast<u32>(t / 3600), 1);
  text[n++] = ':';
  n += detail::PutDigits(text + n, static_cast<u32>((t / 60) % 60), 2);
  text[n++] = ':';
  n += detail::PutDigits(text + n, static_cast<u32>(t % 60), 2);
  Append(text, n);
  return *this;
}

template <typename T, typename Traits>
TString<T, Traits>& TString<T, Traits>::AppendTimeMSh(bool showPlus, float seconds)
  requires std::same_as<T, char16_t>
{
  const i32 ms = detail::TruncateClamped(seconds * 1000.0f);
  T text[24];
  i32 n = 0;
  if (seconds < 0.0f) {
    text[n++] = '-';
  } else if (showPlus) {
    text[n++] = '+';
  }
  n += detail::PutDigits(text + n, detail::UnsignedMagnitude(ms / 60000), 2);
  text[n++] = ':';
  n += detail::PutDigits(text + n, detail::UnsignedMagnitude((ms / 1000) % 60), 2);
  text[n++] = '.';
  n += detail::PutDigits(text + n, detail::UnsignedMagnitude((ms / 10) % 100), 2);
  Append(text, n);
  return *this;
}

template <typename T, typename Traits>
TString<T, Traits>& TString<T, Traits>::AppendDecimal(i32 decimals, float value)
  requires std::same_as<T, char16_t>
{
  // Also catches NaN. Beyond this the whole part would not fit 32 bits.
  if (!(value < 1e9f && value > -1e9f)) {
    const T dashes[3] = {'-', '-', '-'};
    Append(dashes, 3);
    return *this;
  }
  T text[32];
  i32 n = 0;
  if (value < 0.0f) {
    text[n++] = '-';
    value = -value;
  }
  if (decimals > 7) decimals = 7;
  if (decimals <= 0) {
    n += detail::PutDigits(text + n, static_cast<u32>(value + 0.5f), 1);
    Append(text, n);
    return *this;
  }
  static constexpr i32 kScales[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  const i32 whole = static_cast<i32>(value);
  const float scale = static_cast<float>(kScales[decimals]);
  const i32 fraction = static_cast<i32>((value - static_cast<float>(whole)) * scale + 0.5f);
  // Rounding the fraction up to a whole unit carries into the whole part.
  const i32 carry = static_cast<i32>(static_cast<float>(fraction) / scale);
  n += detail::PutDigits(text + n, static_cast<u32>(whole + carry), 1);
  text[n++] = '.';
  n += detail::PutDigits(text + n, static_cast<u32>(fraction - carry * kScales[decimals]), decimals);
  Append(text, n);
  return *this;
}

template <typename T, typename Traits>
u32 TString<T, Traits>::ParseDigits(bool signAllowed) const {
  const T* text = Chars();
  const i32 length = GetLength();
  u32 value = 0;
  if (length >= 2 && (text[1] == 'x' || text[1] == 'X')) {
    for (i32 i = 2; i < length; ++i) {
      const T c = text[i];
      u32 digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<u32>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<u32>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<u32>(c - 'A' + 10);
      } else {
        break;
      }
      value = value * 16u + digit;
    }
    return value;
  }
  i32 i = 0;
  bool negative = false;
  if (signAllowed && length > 0 && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    i = 1;
  }
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + static_cast<u32>(text[i] - '0');
  return negative ? 0u - value : value;
}

template <typename T, typename Traits>
bool TString<T, Traits>::operator==(const TString& other) const {
  if (GetLength() != other.GetLength()) return false;
  const T* a = Chars();
  const T* b = other.Chars();
  return a == b || std::memcmp(a, b, sizeof(T) * static_cast<size_t>(GetLength())) == 0;
}

template <typename T, typename Traits>
bool TString<T, Traits>::operator==(const T* text) const {
  if (!text) return false;
  const i32 n = UnitLength(text);
  return n == GetLength() && std::memcmp(Chars(), text, sizeof(T) * static_cast<size_t>(n)) == 0;
}

template <typename T, typename Traits>
const TString<T, Traits>& TString<T, Traits>::GetEmpty() {
  static const TString empty;
  return empty;
}

namespace detail {

template <typename U>
inline U FoldUnit(U c, bool ignoreCase) {
  return (ignoreCase && c >= 'A' && c <= 'Z') ? static_cast<U>(c + ('a' - 'A')) : c;
}

// First position at or after `from` where `needle` (n units) starts, or -1.
template <typename U>
i32 FindUnits(const U* text, i32 length, i32 from, const U* needle, i32 n, bool ignoreCase) {
  for (i32 i = from; i + n <= length; ++i) {
    i32 k = 0;
    while (k < n && FoldUnit(text[i + k], ignoreCase) == FoldUnit(needle[k], ignoreCase)) ++k;
    if (k == n) return i;
  }
  return -1;
}

}  // namespace detail

template <typename S>
TArray<S> SplitString(const S& source, typename S::Unit delimiter, bool ignoreCase) {
  TArray<S> result;
  const auto* text = source.GetCStr();
  const i32 length = source.GetLength();
  i32 at = detail::FindUnits(text, length, 0, &delimiter, 1, ignoreCase);
  if (at < 0) {
    result.Append(source);
    return result;
  }
  i32 start = 0;
  while (at >= 0) {
    result.Append(S(text + start, at - start));
    start = at + 1;
    at = detail::FindUnits(text, length, start, &delimiter, 1, ignoreCase);
  }
  result.Append(S(text + start, length - start));
  return result;
}

template <typename S>
TArray<S> Tokenize(const S& source, const typename S::Unit* separator, bool ignoreCase) {
  TArray<S> result;
  const auto* text = source.GetCStr();
  const i32 length = source.GetLength();
  const i32 n = S::UnitLength(separator);
  i32 at = n > 0 ? detail::FindUnits(text, length, 0, separator, n, ignoreCase) : -1;
  if (at < 0) {
    result.Append(source);
    return result;
  }
  i32 start = 0;
  while (true) {
    const i32 end = at < 0 ? length : at;
    if (end > start) result.Append(S(text + start, end - start));
    if (at < 0) break;
    start = at + n;
    at = detail::FindUnits(text, length, start, separator, n, ignoreCase);
  }
  return result;
}

}  // namespace vost
