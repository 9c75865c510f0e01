#pragma once

// What the in-app browser's and the web login dialog's tests share: a web
// view that shows pages and keeps what it is asked to load, for the test to
// play its delegate's calls; and a fixture with the phone's 480 x 320
// landscape display, leaving no browser, views or display behind.

#include "platform/Platform.h"
#include "platform/ProjectInfo.h"
#include "platform/linux/InAppBrowser.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/PlatformViews.h"
#include "platform/linux/WebView.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost::test {

class CScriptedWebView : public IWebView {
 public:
  void SetDelegate(IWebViewDelegate* delegate) override { m_pDelegate = delegate; }
  void LoadRequest(const SWebRequest& request) override { m_aLoads.push_back(request); }
  bool ShowsPages() const override { return true; }

  IWebViewDelegate* m_pDelegate = nullptr;
  std::vector<SWebRequest> m_aLoads;
};

class ShellViewsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Platform::ReleaseInAppBrowser();
    Platform::RemoveAllViews();
    if (Platform::GetDisplaySurface()) {
      CLinuxGLContext::GetShared().SetCurrentContext();
      Platform::DestroyDisplay();
    }
  }

  /// A landscape display of 480 x 320: the phone's application frame of
  /// 320 x 480, turned.
  void MakeDisplay() {
    CProjectInfo config;
    config.m_iScreenWidth = 480;
    config.m_iScreenHeight = 320;
    config.m_uiGraphicsType = kGraphicsGLES2;
    ASSERT_TRUE(Platform::CreateDisplay(config));
    ASSERT_NE(Platform::GetDisplaySurface(), nullptr) << CLinuxGLContext::GetShared().GetFailure();
  }

  /// The frame of the view with `tag` as {left, top, width, height}.
  static std::vector<i64> FrameOf(u32 tag) {
    Platform::SViewsBounds frame;
    EXPECT_TRUE(Platform::GetViewFrame(tag, frame)) << std::hex << tag;
    return {frame.m_iLeft, frame.m_iTop, frame.m_uWidth, frame.m_uHeight};
  }

  /// A click at display pixel (x, y), pressed and released there; whether
  /// the views took it.
  static bool Click(float x, float y) {
    const bool taken = Platform::TouchViews(42, 1, x, y);
    Platform::TouchViews(42, 0, x, y);
    return taken;
  }

  CPlatform m_Platform;
};

}  // namespace vost::test
