// The desktop's general poster beside the base poster: neither can post nor
// finds a text too long; the base refuses a post, the general poster takes
// it as one log line of its UTF-8 text; neither fires a result. The stand-in
// for the compose-sheet poster counts 16-bit units and fires its result with
// the update after the post.

#include "platform/Platform.h"
#include "platform/linux/LinuxSocialSharing.h"
#include "platform/linux/LinuxTweetSharing.h"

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
  void OnResult(const Event_SharingResult& event, CContext*) {
    ++m_iResults;
    m_Last = event;
  }
  int m_iResults = 0;
  Event_SharingResult m_Last{99, 99};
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

TEST(LinuxTweetSharing, ATextIsTooLongAbove140SixteenBitUnits) {
  // U+1F600 takes two units, a surrogate pair.
  const std::u16string face = u"\U0001F600";
  ASSERT_EQ(face.size(), 2u);
  auto repeat = [](const std::u16string& part, int times) {
    std::u16string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
  };
  struct Case {
    std::u16string text;
    bool tooLong;
  } cases[] = {
      {u"", false},
      {repeat(u"x", 140), false},
      {repeat(u"x", 141), true},
      {repeat(face, 70), false},
      {repeat(face, 70) + u"x", true},
      {repeat(u"x", 138) + face, false},
      {repeat(u"x", 139) + face, true},
  };
  CLinuxTweetSharing poster;
  EXPECT_TRUE(poster.CanPost());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    const StringW text(c.text.c_str(), static_cast<i32>(c.text.size()));
    ASSERT_EQ(text.GetLength(), static_cast<i32>(c.text.size()));
    EXPECT_EQ(poster.IsTooLong(text), c.tooLong);
  }
}

TEST(LinuxTweetSharing, APostIsLoggedAndItsResultComesWithTheNextUpdate) {
  CLogPlatform platform;
  CLinuxTweetSharing poster;
  SResultCounter counter;
  TEventListener<Event_SharingResult> listener;
  listener.Bind(&counter, &SResultCounter::OnResult);
  poster.GetResultEvent().Connect(listener);

  poster.Update();
  EXPECT_EQ(counter.m_iResults, 0) << "no post, no result";
  EXPECT_EQ(poster.Post(StringW(u"caf\u00e9")), kSharingPostShown);
  EXPECT_EQ(poster.Post(StringW(u"second")), kSharingPostShown);
  EXPECT_EQ(platform.m_Lines, (std::vector<std::string>{"post: caf\xC3\xA9", "post: second"}));
  EXPECT_EQ(counter.m_iResults, 0) << "not before the update";

  poster.Update();
  EXPECT_EQ(counter.m_iResults, 2);
  EXPECT_EQ(counter.m_Last.m_uiResult, kSharingResultPosted);
  EXPECT_EQ(counter.m_Last.m_uiDetail, 0u);
  poster.Update();
  EXPECT_EQ(counter.m_iResults, 2) << "each result once";
}

}  // namespace
}  // namespace vost
