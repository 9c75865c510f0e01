#pragma once

// Reading a run's transcript and output files in the game program's tests:
// the whole file, its lines, where a run first parts from its golden, and
// the events of one kind.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vost::test {

/// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Empty when equal; else the first line that differs, numbered from 1.
inline std::string FirstDifference(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> a = Lines(expected), b = Lines(actual);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string left = i < a.size() ? a[i] : "(end)";
    const std::string right = i < b.size() ? b[i] : "(end)";
    if (left != right) return "line " + std::to_string(i + 1) + ": expected '" + left + "', got '" + right + "'";
  }
  return expected == actual ? "" : "the line ends differ";
}

/// The words after the tick and the frame of every line starting with
/// `kind`.
inline std::vector<std::string> Events(const std::string& transcript, const std::string& kind) {
  std::vector<std::string> found;
  const std::regex line("^[0-9]+ [0-9]+ " + kind + " (.*)$");
  std::smatch match;
  for (const std::string& text : Lines(transcript)) {
    if (std::regex_match(text, match, line)) found.push_back(match[1]);
  }
  return found;
}

}  // namespace vost::test
