// CStdoutLog: every text reaches Put formatted whole, past the local buffer
// too, which is what the tools' listings rely on.

#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vost;

namespace {

class CCapturingLog : public CStdoutLog {
 public:
  std::vector<std::string> m_Texts;

 protected:
  void Put(const char* text, size_t length) override {
    EXPECT_EQ(text[length], '\0');
    m_Texts.emplace_back(text, length);
  }
};

}  // namespace

TEST(StdoutLog, HandsEveryTextToPutFormattedWhole) {
  CCapturingLog log;
  const std::string name(700, 'n');
  log.Log("%s", "");
  log.Log("%d: %s\r\n", 7, "seven");
  log.Log("%s=%d", name.c_str(), 1);
  log.Log("%.*s", 511, name.c_str());
  ASSERT_EQ(log.m_Texts.size(), 3u);
  EXPECT_EQ(log.m_Texts[0], "7: seven\r\n");
  EXPECT_EQ(log.m_Texts[1], name + "=1");
  EXPECT_EQ(log.m_Texts[2], name.substr(0, 511));
}
