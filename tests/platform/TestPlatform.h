#pragma once

// A platform for the tests: it records every touch the list sends and can run
// one action from inside the broadcast, as a touch listener would.

#include "platform/Platform.h"

#include <functional>
#include <vector>

namespace vost::test {

class CTestPlatform : public CPlatform {
 public:
  void BroadcastTouch(const STouchEvent& event) override {
    m_aEvents.push_back(event);
    if (m_OnTouch) m_OnTouch(event);
  }

  void MakeCurrent() { SetInstance(this); }

  std::vector<STouchEvent> m_aEvents;
  std::function<void(const STouchEvent&)> m_OnTouch;
};

}  // namespace vost::test
