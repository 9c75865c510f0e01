#pragma once

// Reference outputs from public tools (python3, coreutils) for the tests of
// standard algorithms, and a scratch folder to hand them files; and the runs
// of the project's own programs (the game, the tools), whose error output
// is kept for the message of a failing check.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vost::test {

/// Everything `pipe` gives until its end.
inline std::string ReadPipe(FILE* pipe) {
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, got);
  return text;
}

/// Runs a shell command and returns what it printed on stdout; fails the
/// calling test when the command does not exit with 0.
inline std::string RunTool(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run: " << command;
    return {};
  }
  const std::string output = ReadPipe(pipe);
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << "command failed: " << command;
  return output;
}

/// What a program run through the shell left: its exit status (-1 when it
/// did not exit: a signal ended it, or the shell could not be started),
/// what it wrote on stdout, and on stderr.
struct ProgramRun {
  std::string command;
  int status = -1;
  /// The signal that ended it; 0 when it exited.
  int signal = 0;
  std::string output;
  std::string errors;
};

/// Runs `command` (which leaves stderr alone) through the shell, its
/// standard error kept in a temporary file until it ends. Stream the result
/// into a failing check's message: the command, how it ended and what it
/// said on stderr show where it went wrong.
inline ProgramRun RunProgram(const std::string& command) {
  ProgramRun run;
  run.command = command;
  std::string errors = (std::filesystem::temp_directory_path() / "vost_stderr_XXXXXX").string();
  const int fd = mkstemp(errors.data());
  if (fd < 0) {
    run.errors = "(no temporary file to keep the error output in)";
    return run;
  }
  close(fd);
  // Braces, so that the whole command's stderr goes to the file, also when
  // it is a list or a pipeline; the line end, so that a comment in it ends.
  FILE* pipe = popen(("{ " + command + "\n} 2>'" + errors + "'").c_str(), "r");
  if (pipe) {
    run.output = ReadPipe(pipe);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (status != -1 && WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  }
  std::ifstream in(errors, std::ios::binary);
  run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(errors.c_str());
  return run;
}

inline std::ostream& operator<<(std::ostream& out, const ProgramRun& run) {
  out << "\n" << run.command << "\n";
  if (run.signal != 0) {
    out << "ended by signal " << run.signal;
  } else {
    out << "exit status " << run.status;
  }
  return out << (run.errors.empty() ? "; nothing on stderr" : "; its stderr:\n" + run.errors);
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
