/*
 * Keeps preferences as two parallel arrays, where m_aKeys[i] belongs to m_aValues[i], and converts
 * them to and from a line-based text file. Load splits the file into lines, and ParseLine cuts
 * each at its first equals sign, unescapes the value and hands both to Set. Save writes the arrays
 * back in order through AppendEscaped. Every change must touch both arrays at the same index, or
 * values would move to the wrong keys.
 */
#include "platform/linux/LinuxPreferences.h"

#include "files/FileSystem.h"
#include "files/ReplaceFile.h"
#include "foundation/Assert.h"
#include "foundation/MemoryStream.h"

#include <cstring>
#include <string>

namespace vost {

namespace {

// The backslash is escaped too, so that a value holding a real backslash followed by n does not
// come back as a line feed. An equals sign needs no escape, since ParseLine splits at the first
// one and keys hold none.
void AppendEscaped(std::string& out, const String& value) {
  for (i32 i = 0; i < value.GetLength(); ++i) {
    const char c = value[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
}

/// False for an escape other than the three written by AppendEscaped.
bool Unescape(const char* text, i32 length, String& out) {
  out.Clear();
  for (i32 i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '\\') {
      // Steps to the character after the backslash; a backslash that ends the text has none and
      // makes the value bad.
      if (++i == length) return false;
      switch (text[i]) {
        case '\\':
          c = '\\';
          break;
        case 'n':
          c = '\n';
          break;
        case 'r':
          c = '\r';
          break;
        default:
          return false;
      }
    }
    out.AppendChar(c);
  }
  return true;
}

}  // namespace

u32 CLinuxPreferences::Find(const char* key) const {
  for (u32 i = 0; i < m_aKeys.GetCount(); ++i) {
    if (m_aKeys[i] == key) return i;
  }
  return kNotFound;
}

// The pointer leads into m_aValues, so it should not be kept across a Set, Remove or Load.
const String* CLinuxPreferences::Get(const char* key) const {
  const u32 index = Find(key);
  return index == kNotFound ? nullptr : &m_aValues[index];
}

bool CLinuxPreferences::GetBool(const char* key, bool* value) const {
  const String* text = Get(key);
  // The match is exact: "1" or "True" counts as no answer, and *value is then left untouched, so a
  // caller's default survives.
  if (!text || (*text != "true" && *text != "false")) return false;
  *value = *text == "true";
  return true;
}

void CLinuxPreferences::Set(const char* key, const String& value) {
  // A key with an equals sign would not survive the file: key "a=b" with value "c" is written
  // "a=b=c" and read back as key "a" with value "b=c".
  VOST_ASSERT(key && key[0] && !std::strpbrk(key, "=\r\n"));
  const u32 index = Find(key);
  if (index != kNotFound) {
    m_aValues[index] = value;
    return;
  }
  if (!m_aKeys.Append(String(key))) return;
  // When the value cannot be stored, the key just added is taken out again, so the two arrays keep
  // equal lengths.
  if (!m_aValues.Append(value)) m_aKeys.RemoveAt(m_aKeys.GetCount() - 1);
}

void CLinuxPreferences::Remove(const char* key) {
  const u32 index = Find(key);
  if (index == kNotFound) return;
  m_aKeys.RemoveAt(index);
  m_aValues.RemoveAt(index);
}

bool CLinuxPreferences::ParseLine(const char* line, i32 length) {
  const void* found = std::memchr(line, '=', static_cast<size_t>(length));
  if (!found) return false;
  const i32 keyLength = static_cast<i32>(static_cast<const char*>(found) - line);
  // Keys never hold a line break; one that does is not a line Save wrote.
  if (keyLength == 0 || std::memchr(line, '\r', static_cast<size_t>(keyLength))) return false;
  // Unescaped into a local first, so a bad escape leaves any earlier value of the same key in
  // place.
  String value;
  if (!Unescape(line + keyLength + 1, length - keyLength - 1, value)) return false;
  Set(String(line, keyLength).GetCStr(), value);
  return true;
}

void CLinuxPreferences::Load() {
  m_aKeys.Clear();
  m_aValues.Clear();
  if (!m_pDevice || m_pDevice->GetFileSize(kFileName) > kMaxFileSize) return;
  TSmartPtr<IFile> file = m_pDevice->DeviceOpenRead(kFileName, false);
  // The size is checked again on the opened file, which may differ from the one measured by name;
  // it also bounds the buffer allocated next.
  if (!file || file->GetSize() > kMaxFileSize) return;
  CMemoryStream bytes(file->GetSize(), false);
  if (!bytes.ReadFrom(file->GetStream())) return;

  const char* text = reinterpret_cast<const char*>(bytes.GetData());
  const i32 size = static_cast<i32>(bytes.GetLength());
  // For "a=1\nb=2", 7 bytes long, the first pass takes bytes 0 to 2 and moves start to 4. The
  // second finds no line feed, uses 7 as the end and sets start to 8, which ends the loop. A last
  // line without a line feed is therefore still read.
  for (i32 start = 0; start < size;) {
    const void* found = std::memchr(text + start, '\n', static_cast<size_t>(size - start));
    const i32 end = found ? static_cast<i32>(static_cast<const char*>(found) - text) : size;
    // A zero byte would cut the key short; such a line is not ours.
    if (end > start && !std::memchr(text + start, '\0', static_cast<size_t>(end - start))) {
      ParseLine(text + start, end - start);
    }
    start = end + 1;
  }
}

bool CLinuxPreferences::Save() {
  if (!m_pDevice) return false;
  // Built outside an engine string, whose capacity would cut the file short
  // while Save reported success.
  std::string text;
  for (u32 i = 0; i < m_aKeys.GetCount(); ++i) {
    text.append(m_aKeys[i].GetCStr(), static_cast<size_t>(m_aKeys[i].GetLength()));
    text += '=';
    AppendEscaped(text, m_aValues[i]);
    text += '\n';
  }
  // Load passes over a larger file whole, which would lose every key: the
  // file keeps what it has instead.
  if (text.size() > kMaxFileSize) return false;
  return ReplaceFile(*m_pDevice, String(kFileName), reinterpret_cast<const u8*>(text.data()),
                     static_cast<u32>(text.size())) == EReplaceResult::kReplaced;
}

}  // namespace vost
