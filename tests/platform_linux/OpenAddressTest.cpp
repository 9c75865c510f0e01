// Addresses handed to the desktop: which are handed on (web and mail
// addresses, as one argument to xdg-open, through no shell), which are
// refused, and the answer when there is no xdg-open. A recording xdg-open
// stands in for the desktop's.

#include "RecordingOpener.h"
#include "platform/linux/PlatformSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace vost;
using vost::test::CRecordingOpener;

namespace {

std::string OpenLogged(bool& result, const char* address) {
  testing::internal::CaptureStderr();
  result = Platform::OpenExternalURL(address);
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(OpenExternalURL, OnlyWebAndMailAddressesAreHandedOn) {
  CRecordingOpener opener;
  const struct {
    const char* address;
    const char* log;
  } refused[] = {
      {"www.example.org", "only http, https and mailto addresses are opened: www.example.org"},
      {"file:///etc/passwd", "only http, https and mailto addresses are opened: file:///etc/passwd"},
      {"javascript:alert(1)", "only http, https and mailto addresses are opened"},
      {"-https://example.org", "only http, https and mailto addresses are opened"},
      {"https:", "there is nothing after its scheme"},
      {"https://example.org/\nrm -rf", "it holds a control character\n"},
      // C1 controls (U+0080 to U+009F; U+009B is a terminal's CSI) and the
      // marks that turn an address's text around are refused and not shown.
      {"https://example.org/\xC2\x9B[31m", "it holds a control character\n"},
      {"https://example.org/a\xC2\x80", "it holds a control character\n"},
      {"https://example.org/a\xC2\x9F", "it holds a control character\n"},
      {"https://example.org/\xE2\x80\xAEgpj.exe", "it holds a direction mark\n"},
      {"https://example.org/\xE2\x80\x8E", "it holds a direction mark\n"},
      {"https://example.org/\xE2\x80\x8F", "it holds a direction mark\n"},
      {"https://example.org/\xE2\x80\xAA", "it holds a direction mark\n"},
      {"https://example.org/\xE2\x80\xAD", "it holds a direction mark\n"},
      {"https://example.org/\xE2\x81\xA6", "it holds a direction mark\n"},
      {"https://example.org/\xE2\x81\xA9", "it holds a direction mark\n"},
      {"https://example.org/\xD8\x9C", "it holds a direction mark\n"},  // U+061C
      // Bytes that are not UTF-8: a desktop that decodes them leniently
      // would find U+0085, a line feed and U+202E in the overlong forms.
      {"https://example.org/\xE0\x82\x85", "it is not valid UTF-8\n"},
      {"https://example.org/\xC0\x8Arm", "it is not valid UTF-8\n"},
      {"https://example.org/\xF0\x82\x80\xAEgpj.exe", "it is not valid UTF-8\n"},
      {"https://example.org/\xFF", "it is not valid UTF-8\n"},
      {"https://example.org/\x80", "it is not valid UTF-8\n"},
      {"https://example.org/\xC2", "it is not valid UTF-8\n"},
      {"https://example.org/\xC2/", "it is not valid UTF-8\n"},
      {"https://example.org/\xE2\x80", "it is not valid UTF-8\n"},
      {"https://example.org/\xED\xA0\x80", "it is not valid UTF-8\n"},
      {"https://example.org/\xF4\x90\x80\x80", "it is not valid UTF-8\n"},
      {"", "there is no address"},
      {nullptr, "there is no address"},
  };
  for (const auto& c : refused) {
    bool result = true;
    const std::string log = OpenLogged(result, c.address);
    EXPECT_FALSE(result) << (c.address ? c.address : "null");
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }

  // Spaces, quotes and what a shell would expand reach xdg-open untouched,
  // as its one argument; so do the letters next to the refused ones
  // (U+00A0, U+00E9, U+061B, U+061D, U+200D, U+2010, U+2029, U+202F,
  // U+2065, U+206A) and those of four bytes (U+1F600, U+10FFFF).
  const char* const kNeighbours =
      "https://example.org/\xC2\xA0\xC3\xA9\xD8\x9B\xD8\x9D\xE2\x80\x8D\xE2\x80\x90\xE2\x80\xA9\xE2\x80\xAF"
      "\xE2\x81\xA5\xE2\x81\xAA\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";
  const char* const accepted[] = {"https://example.org/a b?q='x'&r=$(touch hacked)", "HTTP://example.org/",
                                  "mailto:player@example.org?subject=Hello", kNeighbours};
  size_t count = 0;
  for (const char* address : accepted) {
    bool result = false;
    EXPECT_EQ(OpenLogged(result, address), "");
    EXPECT_TRUE(result) << address;
    // Each call finishes before the next starts, so they keep their order.
    opener.WaitForCalls(++count);
  }
  const std::vector<std::string> calls = opener.Calls();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"1|https://example.org/a b?q='x'&r=$(touch hacked)", "1|HTTP://example.org/",
                                      "1|mailto:player@example.org?subject=Hello", std::string("1|") + kNeighbours}))
      << "the refused addresses never reached it";
  EXPECT_FALSE(std::filesystem::exists(opener.GetFolder() / "hacked"));
}

TEST(OpenExternalURL, WithoutXdgOpenNothingStartsAndTheAnswerIsFalse) {
  CRecordingOpener none(false);
  // A file of that name that is not executable does not count.
  std::ofstream((none.GetFolder() / "xdg-open").string()) << "#!/bin/sh\n";
  EXPECT_FALSE(Platform::IsOnPath("xdg-open"));
  bool result = true;
  const std::string log = OpenLogged(result, "https://example.org/");
  EXPECT_FALSE(result);
  EXPECT_EQ(log, "open address: not opened, there is no xdg-open on PATH\n");
  chmod((none.GetFolder() / "xdg-open").c_str(), 0755);
  EXPECT_TRUE(Platform::IsOnPath("xdg-open"));
  EXPECT_FALSE(Platform::IsOnPath("sub/xdg-open")) << "a name, not a path";
}

TEST(OpenExternalURL, AnAddressPastTheLimitIsRefusedAndNotShown) {
  CRecordingOpener opener;
  // Far past what exec takes as one argument: xdg-open could never start.
  std::string tooLong = "https://example.org/?q=";
  tooLong.resize(300020, 'a');
  bool result = true;
  std::string log = OpenLogged(result, tooLong.c_str());
  EXPECT_FALSE(result);
  EXPECT_EQ(log, "open address: not opened, it is longer than 65536 bytes\n");

  // At the limit it is handed on whole; one byte more is refused.
  std::string longest = "https://example.org/?q=";
  longest.resize(Platform::kMaxAddressBytes, 'x');
  EXPECT_EQ(OpenLogged(result, longest.c_str()), "");
  EXPECT_TRUE(result);
  longest.push_back('y');
  log = OpenLogged(result, longest.c_str());
  EXPECT_FALSE(result);
  EXPECT_EQ(log, "open address: not opened, it is longer than 65536 bytes\n");
  longest.pop_back();
  EXPECT_EQ(opener.WaitForCalls(1), std::vector<std::string>{"1|" + longest});
}
