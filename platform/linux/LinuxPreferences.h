#pragma once

// CLinuxPreferences: the desktop's stand-in for the phone's user defaults, a
// small text file of keys and values in the player's folder. One line per
// key, "key=value"; in values a backslash, a line feed and a carriage return
// are written "\\", "\n" and "\r". Keys hold no "=" and no line break.
//
// Load reads the file as outside input: a file larger than kMaxFileSize is
// ignored whole, lines without "=" or with a bad escape are skipped, and a
// key seen twice keeps its last value. Changes stay in memory until Save,
// which replaces the file through a temporary file and a rename.
//
// Allocates the keys and values. The file system is not owned. Main thread
// only.

#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CFileSystem;

class CLinuxPreferences {
 public:
  static constexpr const char* kFileName = "preferences.txt";
  static constexpr u32 kMaxFileSize = 64 * 1024;

  /// `device` is the player's folder; null keeps the preferences in memory.
  explicit CLinuxPreferences(CFileSystem* device) : m_pDevice(device) {}
  CLinuxPreferences(const CLinuxPreferences&) = delete;
  CLinuxPreferences& operator=(const CLinuxPreferences&) = delete;

  /// Replaces what is held by the file's contents; a missing, unreadable or
  /// oversized file leaves nothing held.
  void Load();
  /// Writes what is held; false, the file as it was, when it could not be
  /// replaced or would be larger than kMaxFileSize (which Load passes over).
  bool Save();

  bool Has(const char* key) const { return Find(key) != kNotFound; }
  /// The value, or null when the key is missing.
  const String* Get(const char* key) const;
  /// True when the key holds "true" or "false", with the value in *value.
  bool GetBool(const char* key, bool* value) const;
  void Set(const char* key, const String& value);
  void SetBool(const char* key, bool value) { Set(key, String(value ? "true" : "false")); }
  void Remove(const char* key);
  u32 GetCount() const { return m_aKeys.GetCount(); }

 private:
  static constexpr u32 kNotFound = TArray<String>::kNotFound;

  u32 Find(const char* key) const;
  /// Takes one "key=value" line; false, holding nothing of it, when bad.
  bool ParseLine(const char* line, i32 length);

  CFileSystem* m_pDevice;
  // Kept in the order first set, so the file changes no more than it must.
  TArray<String> m_aKeys;
  TArray<String> m_aValues;
};

}  // namespace vost
