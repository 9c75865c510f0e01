#pragma once

// Reading a run's transcript and output files in the game program's tests:
// the whole file, its lines, where a run first parts from its golden, the
// events of one kind, and a run's snapshot frames against the golden ones.

#include "../foundation/ExternalTool.h"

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

/// The names of the golden frames in `folder`, in order.
inline std::vector<std::string> FrameNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// Every golden frame of `golden` against its counterpart in `folder`:
/// empty when each is there, 1334 x 750 and within 2 levels a channel on
/// 99.9% of the pixels (read by Pillow), else what the comparison said of
/// the first that is not.
inline std::string CompareFrames(const std::filesystem::path& golden, const std::filesystem::path& folder) {
  for (const std::string& name : FrameNames(golden)) {
    const std::string words =
        RunTool("/usr/bin/python3 '" VOST_SOURCE_DIR "/tests/tools/viewer/data/compare_frames.py' '" +
                (golden / name).string() + "' '" + (folder / name).string() + "' 2>&1");
    std::istringstream in(words);
    std::string word;
    double within2 = 0.0;
    while (in >> word) {
      if (word == "within2") in >> within2;
    }
    if (words.find("size 1334x750 1334x750") == std::string::npos || within2 < 0.999) return name + ": " + words;
  }
  return "";
}

}  // namespace vost::test
