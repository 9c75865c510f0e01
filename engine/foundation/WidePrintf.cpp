#include "foundation/WidePrintf.h"

#include <cstdio>
#include <cstring>

namespace vost {

namespace {

// Room for one formatted number or one "%S" argument, terminator included.
constexpr size_t kNumberBuffer = 128;
// Longest width-and-precision conversion kept, "%" and terminator included.
constexpr size_t kMaxSpec = 32;

// Output cursor that drops whatever does not fit.
class CWideOut {
 public:
  CWideOut(char16_t* destination, size_t size) : m_pDest(destination), m_uRoom(size - 1) {}

  bool IsFull() const { return m_uCount >= m_uRoom; }
  size_t GetCount() const { return m_uCount; }

  void Put(char16_t unit) {
    if (m_uCount < m_uRoom) m_pDest[m_uCount++] = unit;
  }

  void PutWide(const char16_t* text) {
    if (!text) return;
    for (; *text != 0 && !IsFull(); ++text) Put(*text);
  }

  // Widens each byte as unsigned.
  void PutNarrow(const char* text, int length) {
    for (int i = 0; i < length; ++i) Put(static_cast<u8>(text[i]));
  }

  void Terminate() { m_pDest[m_uCount] = 0; }

 private:
  char16_t* m_pDest;
  size_t m_uRoom;
  size_t m_uCount = 0;
};

// Number of characters the C formatter left in a buffer of kNumberBuffer.
int Measured(int result) {
  if (result < 0) return 0;
  return result < static_cast<int>(kNumberBuffer) ? result : static_cast<int>(kNumberBuffer) - 1;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename V>
void PutNumber(CWideOut& out, const char* narrowFormat, V value) {
  char buffer[kNumberBuffer];
  const int n = Measured(std::snprintf(buffer, sizeof(buffer), narrowFormat, value));
  out.PutNarrow(buffer, n);
}
#pragma GCC diagnostic pop

char16_t Lower(char16_t unit) { return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 32) : unit; }

bool IsSpecUnit(char16_t unit) { return (unit >= u'0' && unit <= u'9') || unit == u'.'; }

// A conversion with width and precision; `format` points at its first digit
// or ".". Returns the position after the conversion unit, or null when the
// format ends first.
const char16_t* PutSpecified(CWideOut& out, const char16_t* format, va_list& args) {
  char spec[kMaxSpec];
  size_t length = 0;
  spec[length++] = '%';
  bool tooLong = false;
  for (; IsSpecUnit(*format); ++format) {
    if (length < kMaxSpec - 2) {
      spec[length++] = static_cast<char>(*format);
    } else {
      tooLong = true;
    }
  }
  if (*format == 0) return nullptr;
  const char16_t conversion = Lower(*format);
  spec[length++] = static_cast<char>(conversion);
  spec[length] = 0;
  // Only "d", "u" and "f" print here. Conversions whose argument type is
  // known still take their argument, so the ones after it stay in step; an
  // over-long width prints nothing either.
  switch (conversion) {
    case u'd': {
      const int value = va_arg(args, int);
      if (!tooLong) PutNumber(out, spec, value);
      break;
    }
    case u'u': {
      const unsigned value = va_arg(args, unsigned);
      if (!tooLong) PutNumber(out, spec, value);
      break;
    }
    case u'f': {
      const double value = static_cast<float>(va_arg(args, double));
      if (!tooLong) PutNumber(out, spec, value);
      break;
    }
    case u'c':
      va_arg(args, int);
      break;
    case u's':
      va_arg(args, const void*);
      break;
    default:
      break;
  }
  return format + 1;
}

// One conversion; `format` points after the "%". Returns the position after
// the conversion, or null when the format ends.
const char16_t* PutConversion(CWideOut& out, const char16_t* format, va_list& args) {
  const char16_t unit = *format;
  switch (unit) {
    case 0:
      return nullptr;
    case u'%':
      out.Put(u'%');
      break;
    case u'c':
    case u'C':
      out.Put(static_cast<char16_t>(va_arg(args, int)));
      break;
    case u'd':
    case u'D':
      PutNumber(out, "%d", va_arg(args, int));
      break;
    case u'u':
    case u'U':
      PutNumber(out, "%u", va_arg(args, unsigned));
      break;
    case u'f':
    case u'F':
      PutNumber(out, "%f", va_arg(args, double));
      break;
    case u's':
      out.PutWide(va_arg(args, const char16_t*));
      break;
    case u'S': {
      const char* text = va_arg(args, const char*);
      if (text) out.PutNarrow(text, static_cast<int>(strnlen(text, kNumberBuffer - 1)));
      break;
    }
    default:
      if (IsSpecUnit(unit)) return PutSpecified(out, format, args);
      break;  // unknown: nothing printed, no argument taken
  }
  return format + 1;
}

}  // namespace

int VWSPrintf(char16_t* destination, size_t size, const char16_t* format, va_list args) {
  if (!destination || size == 0) return 0;
  CWideOut out(destination, size);
  va_list walk;
  va_copy(walk, args);
  while (format && *format != 0 && !out.IsFull()) {
    if (*format != u'%') {
      out.Put(*format++);
      continue;
    }
    format = PutConversion(out, format + 1, walk);
  }
  va_end(walk);
  out.Terminate();
  return static_cast<int>(out.GetCount());
}

int WSPrintf(char16_t* destination, size_t size, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = VWSPrintf(destination, size, format, args);
  va_end(args);
  return n;
}

}  // namespace vost
