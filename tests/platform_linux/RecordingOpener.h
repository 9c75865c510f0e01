#pragma once

// A recording xdg-open for one scope: PATH holds only a scratch folder, in
// which a small script named xdg-open writes each call's argument count and
// arguments ("2|first|second") as a line of a file, and opens nothing. Made
// absent, the folder holds no xdg-open at all. No test that may hand an
// address to the desktop runs without one, so none opens a real browser.

#include "../foundation/ExternalTool.h"
#include "ScopedEnv.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vost::test {

class CRecordingOpener {
 public:
  explicit CRecordingOpener(bool present = true) {
    const std::string folder = m_Dir.GetPath().string();
    m_sCalls = folder + "/calls.txt";
    if (present) {
      const std::string script = folder + "/xdg-open";
      std::ofstream out(script);
      out << "#!/bin/sh\n"
             "# Records its arguments; opens nothing.\n"
             "{ printf '%s' \"$#\"; for a in \"$@\"; do printf '|%s' \"$a\"; done; printf '\\n'; } >> '"
          << m_sCalls << "'\n";
      out.close();
      chmod(script.c_str(), 0755);
    }
    m_spPath = std::make_unique<ScopedEnv>("PATH", folder.c_str());
  }

  /// The calls recorded so far, once at least `count` are complete (the
  /// script runs apart from the game, so this waits for it, up to ten
  /// seconds).
  std::vector<std::string> WaitForCalls(size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> calls = Calls();
    while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      calls = Calls();
    }
    return calls;
  }

  /// The complete lines written so far.
  std::vector<std::string> Calls() const {
    std::ifstream in(m_sCalls);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    std::string all = text.str();
    size_t start = 0;
    for (size_t end = all.find('\n'); end != std::string::npos; end = all.find('\n', start)) {
      lines.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  const std::filesystem::path& GetFolder() const { return m_Dir.GetPath(); }

 private:
  ScratchDir m_Dir;
  std::string m_sCalls;
  std::unique_ptr<ScopedEnv> m_spPath;
};

}  // namespace vost::test
