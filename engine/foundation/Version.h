#pragma once

// CVersion: a version number of up to four small parts {major, minor, patch,
// build}, parsed from text such as "1.2.1", printed back, compared as one
// integer and stepped down one unit at a time (the save system looks for files
// of earlier versions this way). The part value 65535 marks an absent part: a
// three-part version has build 65535; text with fewer than three parts leaves
// all four absent. A plain value; parsing allocates only the pieces of the
// split text.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CVersion {
 public:
  static constexpr u16 kAbsent = 65535;

  CVersion() { Clear(); }
  explicit CVersion(const String& text) { Parse(text); }

  /// All four parts absent.
  void Clear() { Set(kAbsent, kAbsent, kAbsent, kAbsent); }

  /// Stores the low 16 bits of each part; pass 65535 as build for a
  /// three-part version.
  void Set(i32 major, i32 minor, i32 patch, i32 build);

  /// Splits at every "." and reads the first four pieces (three pieces leave
  /// build absent; fewer leave every part absent). A piece whose second
  /// character is "x" or "X" is hexadecimal from its third character; any
  /// other is decimal with an optional sign. A piece without digits gives 0.
  void Parse(const String& text);

  /// "%d.%d.%d.%d", or "%d.%d.%d" when build is absent.
  String ToString() const;

  /// Each part weighed as one decimal digit: 1.2.1 is 121, 1.2.1.4 is 1214.
  /// Parts of 10 or more overlap their neighbours (1.10.0 and 2.0.0 are both
  /// 200); stored save data relies on these exact weights.
  u32 ToInt() const;

  /// Steps down by one unit of ToInt and sets the parts to the digits of the
  /// result (1.2.0 becomes 1.1.9). False, changing nothing, when ToInt is 0.
  bool Decrement();

  u16 GetMajor() const { return m_uParts[0]; }
  u16 GetMinor() const { return m_uParts[1]; }
  u16 GetPatch() const { return m_uParts[2]; }
  u16 GetBuild() const { return m_uParts[3]; }
  bool HasBuild() const { return m_uParts[3] != kAbsent; }

 private:
  u16 m_uParts[4];
};

}  // namespace vost
