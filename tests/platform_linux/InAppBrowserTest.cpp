// The in-app browser: where its views go, the indicator following the load,
// "Done" closing it from a click in its frame, and the desktop's web view
// behind it (an address to the desktop's browser through a recording
// xdg-open, a refused address and a page of the data folder failing).

#include "RecordingOpener.h"
#include "WebViewTestSupport.h"
#include "platform/linux/DesktopWebView.h"
#include "platform/linux/InAppBrowser.h"
#include "platform/linux/PlatformCallbackHub.h"
#include "platform/linux/PlatformSystem.h"
#include "platform/linux/PlatformViews.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vost;
using vost::test::CRecordingOpener;
using vost::test::CScriptedWebView;

namespace {

// The fixture adds nothing of its own to ShellViewsTest. Both tests on it call MakeDisplay before
// they open a page, then read the views' frames with FrameOf and send pointer input with Click.
// The layout test needs no display, since Layout is static and works from numbers alone.
class InAppBrowserTest : public test::ShellViewsTest {};

}  // namespace

// Layout is given the portrait size, 320 by 480, whatever the orientation, and swaps the sides for
// landscape. With the strip, 30 high, a landscape page is 480 by 320 - 30 = 290 and its centre
// lies at y = 30 + 290 / 2 = 175; in portrait it is 450 high with its centre at 30 + 225 = 255.
TEST(InAppBrowserLayout, ThePageSitsBelowTheStripAndDoneAtTheTopLeft) {
  const struct {
    i64 orientation;
    bool toolbar;
    float pageWidth, pageHeight, pageX, pageY;
  } cases[] = {
      {kDeviceOrientationLandscapeLeft, true, 480, 290, 240, 175},
      {kDeviceOrientationLandscapeRight, false, 480, 320, 240, 160},
      {kDeviceOrientationPortrait, true, 320, 450, 160, 255},
  };
  for (const auto& c : cases) {
    const SBrowserLayout layout = CInAppBrowser::Layout(320.0f, 480.0f, c.orientation, c.toolbar);
    SCOPED_TRACE(c.orientation);
    EXPECT_EQ(layout.m_WebView.m_fWidth, c.pageWidth);
    EXPECT_EQ(layout.m_WebView.m_fHeight, c.pageHeight);
    EXPECT_EQ(layout.m_WebView.CentreX(), c.pageX);
    EXPECT_EQ(layout.m_WebView.CentreY(), c.pageY);
    // Without the strip its rectangle is empty, yet "Done" keeps its place at (35, 15), now over
    // the page.
    EXPECT_EQ(layout.m_Toolbar.m_fWidth, c.toolbar ? c.pageWidth : 0.0f);
    EXPECT_EQ(layout.m_Toolbar.m_fHeight, c.toolbar ? 30.0f : 0.0f);
    EXPECT_EQ(layout.m_Toolbar.m_fY, 0.0f);
    EXPECT_EQ(layout.m_Done.CentreX(), 35.0f);
    EXPECT_EQ(layout.m_Done.CentreY(), 15.0f);
    // The indicator is centred on the page and not on the display: at y = 175 with the strip in
    // landscape, where the display's middle is 160.
    EXPECT_EQ(layout.m_fActivityX, c.pageX);
    EXPECT_EQ(layout.m_fActivityY, c.pageY);
  }
}

TEST_F(InAppBrowserTest, TheViewsFollowTheLoadAndDoneClosesTheBrowser) {
  MakeDisplay();
  CScriptedWebView* view = nullptr;
  // The browser owns the view that the factory makes and the test keeps a bare pointer to it. The
  // capture is by reference, so `view` changes whenever the factory runs again.
  CInAppBrowser browser([&view] {
    auto made = std::make_unique<CScriptedWebView>();
    view = made.get();
    return made;
  });
  EXPECT_EQ(browser.GetLanguage(), "en");
  EXPECT_FALSE(browser.IsOpen());
  // The third argument says whether the text is an address. Here it is not, so "help" becomes the
  // bundle page "help.html"; the fourth asks for the strip.
  browser.DisplayUrl("help", "de", false, true);
  ASSERT_TRUE(browser.IsOpen());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->m_aLoads.size(), 1u);
  EXPECT_EQ(view->m_aLoads[0].m_sAddress, "help.html");
  EXPECT_TRUE(view->m_aLoads[0].m_bBundlePage);
  EXPECT_EQ(browser.GetLanguage(), "de");

  // Frames read x, y, width, height, so these are the layout's landscape figures seen from the
  // corner: "Done" is 70 by 28 at (0, 1), which puts its centre at (35, 15).
  EXPECT_EQ(FrameOf(CInAppBrowser::kWebViewTag), (std::vector<i64>{0, 30, 480, 290}));
  EXPECT_EQ(FrameOf(CInAppBrowser::kToolbarTag), (std::vector<i64>{0, 0, 480, 30}));
  EXPECT_EQ(FrameOf(CInAppBrowser::kDoneTag), (std::vector<i64>{0, 1, 70, 28}));
  EXPECT_FALSE(Platform::IsIndicatorSpinning(CInAppBrowser::kActivityTag));

  // The test reports the load's progress through the delegate itself. Opening the page alone does
  // not start the indicator, as the check above shows; the start callback does, and a failure
  // stops it again.
  view->m_pDelegate->webViewDidStartLoad(*view);
  EXPECT_TRUE(Platform::IsIndicatorSpinning(CInAppBrowser::kActivityTag));
  view->m_pDelegate->didFailLoadWithError(*view, EWebError::kCannotShowPage);
  EXPECT_FALSE(Platform::IsIndicatorSpinning(CInAppBrowser::kActivityTag));
  EXPECT_TRUE(browser.IsOpen()) << "a failed load leaves the empty page with Done";

  // A click on the page or the strip is the browser's and closes nothing;
  // one on "Done" closes it.
  EXPECT_TRUE(Click(240.0f, 200.0f));
  // This point is in the strip, which is 30 high, but right of "Done", which ends at x = 70. The
  // later click at (20, 10) falls inside the button.
  EXPECT_TRUE(Click(300.0f, 10.0f));
  EXPECT_TRUE(browser.IsOpen());
  browser.handleEvent(&browser);  // not the button
  EXPECT_TRUE(browser.IsOpen());
  EXPECT_TRUE(Click(20.0f, 10.0f));
  EXPECT_FALSE(browser.IsOpen());
  for (u32 tag :
       {CInAppBrowser::kWebViewTag, CInAppBrowser::kToolbarTag, CInAppBrowser::kDoneTag, CInAppBrowser::kActivityTag}) {
    EXPECT_FALSE(Platform::HasView(tag)) << std::hex << tag;
  }
  EXPECT_FALSE(Click(20.0f, 10.0f)) << "the game has its pointers back";

  // Without the strip: the page fills the display, "Done" is still there.
  browser.DisplayUrl("https://example.org/", "en", true, false);
  // The same browser opens again after being closed. This time the text is an address and is
  // loaded as given, with no ".html" added.
  EXPECT_EQ(view->m_aLoads.back().m_sAddress, "https://example.org/");
  EXPECT_FALSE(view->m_aLoads.back().m_bBundlePage);
  EXPECT_EQ(FrameOf(CInAppBrowser::kWebViewTag), (std::vector<i64>{0, 0, 480, 320}));
  EXPECT_FALSE(Platform::HasView(CInAppBrowser::kToolbarTag));
  EXPECT_TRUE(Platform::HasView(CInAppBrowser::kDoneTag));
}

TEST_F(InAppBrowserTest, TheDesktopsBrowserShowsTheAddressAndAnOpenPageIsNotReplaced) {
  MakeDisplay();
  CRecordingOpener opener;
  EXPECT_TRUE(Platform::OpenInAppBrowser("https://example.org/first", true));
  CInAppBrowser* browser = Platform::GetInAppBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->IsOpen());
  // The call returns true although the page is not replaced, so its result does not tell whether
  // the address was shown. The single call recorded below does.
  EXPECT_TRUE(Platform::OpenInAppBrowser("https://example.org/second", true)) << "ignored while open";
  Platform::UpdateWebViews();
  EXPECT_EQ(opener.WaitForCalls(1), std::vector<std::string>{"1|https://example.org/first"});
  EXPECT_FALSE(Platform::IsIndicatorSpinning(CInAppBrowser::kActivityTag)) << "its load finished";
  EXPECT_TRUE(Platform::HasView(CInAppBrowser::kDoneTag));
  EXPECT_TRUE(Click(35.0f, 15.0f));
  EXPECT_FALSE(browser->IsOpen());

  // A refused address, and a page of the data folder, fail; nothing more
  // reaches the desktop.
  for (const auto& [text, isAddress] : {std::pair{"www.example.org", true}, std::pair{"credits", false}}) {
    // The capture spans both the open and the update, so a message from either step is in the log.
    // The refused address must leave one, and the data folder's page must leave none.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Platform::OpenInAppBrowser(text, isAddress));
    EXPECT_EQ(Platform::GetInAppBrowser(), browser) << "one browser for the process";
    Platform::UpdateWebViews();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(browser->IsOpen());
    EXPECT_FALSE(Platform::IsIndicatorSpinning(CInAppBrowser::kActivityTag));
    EXPECT_EQ(log.empty(), !isAddress) << log;
    // Closing here matters to the next open, which would be ignored while this page is still up.
    EXPECT_TRUE(Click(35.0f, 15.0f));
  }
  // Text that is not ASCII is no address at all.
  EXPECT_TRUE(Platform::OpenInAppBrowser("https://example.org/caf\xC3\xA9", true));
  Platform::UpdateWebViews();
  Platform::ReleaseInAppBrowser();
  EXPECT_EQ(Platform::GetInAppBrowser(), nullptr);
  EXPECT_FALSE(Platform::HasView(CInAppBrowser::kDoneTag)) << "its views went with it";
  // Counted at the very end, so the refused address, the data folder's page and the non-ASCII text
  // are all covered: the first address remains the one call.
  EXPECT_EQ(opener.Calls().size(), 1u);
}
