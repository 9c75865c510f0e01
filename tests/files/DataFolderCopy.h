#pragma once

// A copy of the data folder the project's tools build (VOST_GAMEDATA), to be
// damaged: links to its archives in a scratch folder, and archived files
// written loose beside them (the file layer reads a loose file before the
// archive's copy) cut, flipped or edited. The damaged-data runs of the game
// and floorsim's damaged floors play on it.

#include "../foundation/ExternalTool.h"
#include "files/FileDevice.h"
#include "foundation/File.h"
#include "foundation/IStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace vost::test {

inline constexpr const char* kGameArchives[] = {"data.bar", "shaders.bar", "frontend.bar", "missions.bar"};

/// The file's bytes; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

/// The file `name` as the archive `archive` of the built data folder holds it.
inline std::string ArchivedFile(const char* archive, const char* name) {
  CFileDevice device(VOST_GAMEDATA, VOST_GAMEDATA);
  EXPECT_TRUE(device.MountArchive(archive, false, nullptr)) << archive;
  TSmartPtr<IFile> file = device.Open(name, false);
  if (!file) {
    ADD_FAILURE() << name << " is not in " << archive;
    return std::string();
  }
  std::string bytes(file->GetSize(), '\0');
  EXPECT_EQ(file->GetStream()->Read(bytes.data(), file->GetSize()), static_cast<i32>(file->GetSize()));
  return bytes;
}

/// Every occurrence of `from` in `text` after the first `keep` becomes `to`.
inline std::string ReplaceAfter(std::string text, const std::string& from, const std::string& to, u32 keep = 0) {
  size_t at = 0;
  for (u32 seen = 0; (at = text.find(from, at)) != std::string::npos; ++seen) {
    if (seen < keep) {
      at += from.size();
      continue;
    }
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

/// A data folder of links to the built archives, to be damaged.
struct SDataCopy {
  ScratchDir dir;

  SDataCopy() {
    std::filesystem::create_directories(Folder());
    for (const char* archive : kGameArchives) {
      std::filesystem::create_symlink(std::filesystem::path(VOST_GAMEDATA) / archive, Folder() / archive);
    }
  }
  std::filesystem::path Folder() const { return dir.GetPath() / "data"; }

  void Remove(const char* archive) const { std::filesystem::remove(Folder() / archive); }
  /// The archive replaced by its first half.
  void CutArchive(const char* archive) const {
    const std::string bytes = FileBytes(std::filesystem::path(VOST_GAMEDATA) / archive);
    Remove(archive);
    WriteFileBytes(Folder() / archive, bytes.substr(0, bytes.size() / 2));
  }
  /// The archived file written loose, cut to its first half.
  void CutFile(const char* archive, const char* name) const {
    const std::string bytes = ArchivedFile(archive, name);
    WriteFileBytes(Folder() / name, bytes.substr(0, bytes.size() / 2));
  }
  /// The archived file written loose with a bit of its first byte flipped.
  void FlipFile(const char* archive, const char* name) const {
    std::string bytes = ArchivedFile(archive, name);
    if (!bytes.empty()) bytes[0] = static_cast<char>(bytes[0] ^ 0x04);
    WriteFileBytes(Folder() / name, bytes);
  }
  /// The archived file written loose with every `from` in it made `to`, for
  /// each pair of `edits`.
  void EditFile(const char* archive, const char* name,
                const std::vector<std::pair<std::string, std::string>>& edits) const {
    std::string bytes = ArchivedFile(archive, name);
    for (const auto& [from, to] : edits) bytes = ReplaceAfter(bytes, from, to);
    WriteFileBytes(Folder() / name, bytes);
  }
  void EditFile(const char* archive, const char* name, const std::string& from, const std::string& to) const {
    EditFile(archive, name, {{from, to}});
  }
  /// The database's text sources written loose (read instead of the
  /// compiled database), `file`'s edited by `edit`.
  void EditSources(const char* file, const std::function<std::string(const std::string&)>& edit) const {
    for (const auto& entry : std::filesystem::directory_iterator(VOST_SOURCE_DIR "/data/db")) {
      if (entry.path().extension() != ".hxx") continue;
      const std::string text = FileBytes(entry.path());
      WriteFileBytes(Folder() / "data/db" / entry.path().filename(),
                     entry.path().filename() == file ? edit(text) : text);
    }
  }
};

}  // namespace vost::test
