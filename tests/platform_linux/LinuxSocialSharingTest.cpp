// The desktop's general poster beside the base poster: neither can post nor
// finds a text too long; the base refuses a post, the general poster takes
// it as one log line of its UTF-8 text; neither fires a result.

#include "platform/Platform.h"
#include "platform/linux/LinuxSocialSharing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost {
namespace {

/// Keeps the lines it is asked to log, current while it lives.
class CLogPlatform : public CPlatform {
 public:
  CLogPlatform() { SetInstance(this); }
  void Log(const char* text) override { m_Lines.push_back(text); }
  std::vector<std::string> m_Lines;
};

/// Counts the results a poster fires.
struct SResultCounter {
  void OnResult(const Event_SharingResult&, CContext*) { ++m_iResults; }
  int m_iResults = 0;
};

i32 PostAndCount(CSocialSharing& poster, const StringW& text, int& results) {
  SResultCounter counter;
  TEventListener<Event_SharingResult> listener;
  listener.Bind(&counter, &SResultCounter::OnResult);
  poster.GetResultEvent().Connect(listener);
  const i32 status = poster.Post(text);
  results = counter.m_iResults;
  return status;
}

TEST(LinuxSocialSharing, TheGeneralPosterLogsThePostAndTheBaseRefusesIt) {
  CLogPlatform platform;
  const StringW text(u"caf\u00e9 \u2713");
  CSocialSharing base;
  CLinuxSocialSharing general;
  for (CSocialSharing* poster : {&base, static_cast<CSocialSharing*>(&general)}) {
    EXPECT_FALSE(poster->CanPost());
    EXPECT_FALSE(poster->IsTooLong(StringW(std::u16string(500, u'x').c_str())));
  }

  int results = -1;
  EXPECT_EQ(PostAndCount(base, text, results), kSharingPostNotOffered);
  EXPECT_EQ(results, 0);
  EXPECT_TRUE(platform.m_Lines.empty());

  EXPECT_EQ(PostAndCount(general, text, results), kSharingPostAccepted);
  EXPECT_EQ(results, 0);
  EXPECT_EQ(platform.m_Lines, std::vector<std::string>{"post: caf\xC3\xA9 \xE2\x9C\x93"});
}

}  // namespace
}  // namespace vost
