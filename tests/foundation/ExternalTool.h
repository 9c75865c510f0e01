#pragma once

// Reference outputs from public tools (python3, coreutils) for the tests of
// standard algorithms, and a scratch folder to hand them files.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vost::test {

/// Runs a shell command and returns what it printed on stdout; fails the
/// calling test when the command does not exit with 0.
inline std::string RunTool(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run: " << command;
    return output;
  }
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << "command failed: " << command;
  return output;
}

/// A folder under the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vost_test_XXXXXX").string();
    if (mkdtemp(pattern.data())) m_Path = pattern;
    EXPECT_FALSE(m_Path.empty()) << "no scratch folder";
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ignored);
  }

  /// Writes `bytes` to a file in the folder and returns its path.
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    const std::string path = (m_Path / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  const std::filesystem::path& GetPath() const { return m_Path; }

 private:
  std::filesystem::path m_Path;
};

/// Deterministic pseudo-random bytes.
inline std::vector<unsigned char> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  std::vector<unsigned char> bytes(n);
  for (auto& b : bytes) b = static_cast<unsigned char>(engine() >> 24);
  return bytes;
}

inline std::string ToHex(const unsigned char* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < n; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

inline std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace vost::test
