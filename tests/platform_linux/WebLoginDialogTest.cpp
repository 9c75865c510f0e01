// The web login dialog: the posted form's exact bytes (read back by
// Python's MIME parser as the reference), the request it loads, its views
// and back button, the navigation rule as a table, and the desktop's web
// view, with which it ends at once. Also the desktop's web view's own
// rules: a navigation refused, a view destroyed by its delegate.

#include "../foundation/ExternalTool.h"
#include "RecordingOpener.h"
#include "WebViewTestSupport.h"
#include "platform/linux/DesktopWebView.h"
#include "platform/linux/PlatformViews.h"
#include "platform/linux/WebLoginDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vost;
using vost::test::CRecordingOpener;
using vost::test::CScriptedWebView;

namespace {

/// A dialog over scripted web views; `view` is the latest one made.
struct SDialog {
  // The dialog gets a factory and makes its web view when it needs one, so `view` stays null until
  // then; the tests use that to show that nothing was loaded. The lambda holds `this`, so an
  // SDialog must stay where it was built.
  SDialog()
      : dialog([this] {
          auto made = std::make_unique<CScriptedWebView>();
          // Taken before the return hands ownership to the dialog. The pointer doesn't own the
          // view and is of no use once the dialog has let it go.
          view = made.get();
          return made;
        }) {}
  CScriptedWebView* view = nullptr;
  CWebLoginDialog dialog;
};

constexpr const char* kLogin = "https://www.example.org/login?client=7";

SWebRequest LoadOf(const char* address) {
  SWebRequest request;
  request.m_sAddress = String(address);
  return request;
}

}  // namespace

// The body starts with one delimiter line, and each field adds its header, a blank line, its value
// and another delimiter line. The last delimiter is therefore an ordinary one, without the two
// closing hyphens.
TEST(WebLoginDialog, APostedFormIsOneSeparatedPartAFieldWithNoClosingDelimiter) {
  const std::vector<SFormField> fields = {{"client_id", "7"}, {"note", "two words; a=b"}};
  const std::string boundary = CWebLoginDialog::kBoundary;
  const std::string body = *CWebLoginDialog::generatePostBody(&fields);
  EXPECT_EQ(body, "--" + boundary +
                      "\r\n"
                      "Content-Disposition: form-data; name=\"client_id\"\r\n\r\n7\r\n--" +
                      boundary +
                      "\r\n"
                      "Content-Disposition: form-data; name=\"note\"\r\n\r\ntwo words; a=b\r\n--" +
                      boundary + "\r\n");
  // An empty list and a null one differ: the first still gives the opening delimiter line, the
  // second gives no body at all.
  const std::vector<SFormField> none;
  EXPECT_EQ(*CWebLoginDialog::generatePostBody(&none), "--" + boundary + "\r\n");
  EXPECT_FALSE(CWebLoginDialog::generatePostBody(nullptr).has_value());

  // The reference reads the same two fields (and notes the missing close).
  test::ScratchDir dir;
  // The parser learns the boundary from a header, so the type line and a blank line go in front of
  // the body.
  const std::string message = "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n\r\n" + body;
  const std::string file = dir.Write("form.txt", std::vector<unsigned char>(message.begin(), message.end()));
  // The script stands in single quotes for the shell, so it may use only double quotes itself. It
  // skips a part without a name, such as the empty one that the last delimiter opens, and prints
  // payloads with repr so that each byte shows.
  const std::string parsed = test::RunTool(
      "/usr/bin/python3 -c 'import email, email.policy, sys\n"
      "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"), policy=email.policy.HTTP)\n"
      "for p in m.iter_parts():\n"
      "  n = p.get_param(\"name\", header=\"content-disposition\")\n"
      "  if n: print(n, repr(p.get_payload(decode=True)))' " +
      file);
  EXPECT_EQ(parsed, "client_id b'7'\nnote b'two words; a=b'\n");
}

// The method is compared without regard to case but passed on as it was spelled: "post" gets the
// multipart header and body and stays "post". A null method becomes an empty string, and like GET
// it leaves the fields out.
TEST(WebLoginDialog, APostOfAnyLetterCaseCarriesTheMultipartTypeAndBody) {
  const std::vector<SFormField> fields = {{"a", "1"}};
  const struct {
    const char* method;
    bool multipart;
  } cases[] = {{"POST", true}, {"post", true}, {"Post", true}, {"GET", false}, {nullptr, false}};
  for (const auto& c : cases) {
    SDialog d;
    d.dialog.createRequest(kLogin, c.method, &fields);
    ASSERT_NE(d.view, nullptr);
    ASSERT_EQ(d.view->m_aLoads.size(), 1u);
    const SWebRequest& request = d.view->m_aLoads[0];
    SCOPED_TRACE(c.method ? c.method : "no method");
    EXPECT_EQ(request.m_sAddress, kLogin);
    EXPECT_EQ(request.m_sMethod, c.method ? c.method : "");
    const std::string* type = request.FindHeader("Content-Type");
    EXPECT_EQ(type != nullptr, c.multipart);
    if (type) {
      EXPECT_EQ(*type, std::string("multipart/form-data; boundary=") + CWebLoginDialog::kBoundary);
    }
    EXPECT_EQ(request.m_sBody.empty(), !c.multipart);
    EXPECT_EQ(d.dialog.getStatus(), kLoginOpen);
  }
  SDialog d;
  // With null fields a POST still loads and still names its multipart type; only the body is
  // empty.
  d.dialog.createRequest(kLogin, "POST", nullptr);
  EXPECT_TRUE(d.view->m_aLoads[0].m_sBody.empty()) << "no fields, no body";
  EXPECT_NE(d.view->m_aLoads[0].FindHeader("Content-Type"), nullptr);
}

TEST(WebLoginDialog, TheNavigationRule) {
  const struct {
    const char* address;
    EWebNavigation type;
    bool loads;
    ELoginStatus status;
    const char* result;
    bool opened;
    bool logged;
  } cases[] = {
      {"fbconnect:cancel", EWebNavigation::kOther, false, kLoginCancelled, "fbconnect:cancel", false, true},
      {"fbconnect://success#token=abc", EWebNavigation::kOther, false, kLoginFinished, "fbconnect://success#token=abc",
       false, false},
      {"fbconnect://cancel", EWebNavigation::kLinkClicked, false, kLoginFinished, "fbconnect://cancel", false, false},
      {"https://www.example.org/login?client=7&step=2", EWebNavigation::kFormSubmitted, true, kLoginOpen, "", false,
       false},
      {"https://www.example.org/login?client=7&step=2#", EWebNavigation::kOther, false, kLoginFinished,
       "https://www.example.org/login?client=7&step=2#", false, false},
      {"https://www.example.org/help", EWebNavigation::kLinkClicked, false, kLoginOpen, "", true, false},
      {"https://www.example.org/frame", EWebNavigation::kOther, true, kLoginOpen, "", false, false},
      {"FBCONNECT:cancel", EWebNavigation::kOther, false, kLoginCancelled, "FBCONNECT:cancel", false, true},
      {"FbConnect://success", EWebNavigation::kOther, false, kLoginFinished, "FbConnect://success", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    CRecordingOpener opener;
    SDialog d;
    d.dialog.createRequest(kLogin, nullptr, nullptr);
    // Captured around this one call, so that an empty log means the decision itself wrote nothing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(d.dialog.shouldStartLoadWithRequest(*d.view, LoadOf(c.address), c.type), c.loads);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.dialog.getStatus(), c.status);
    // The result is the address as it came, with its letter case and fragment kept, since the
    // caller reads its answer out of it.
    EXPECT_STREQ(d.dialog.getResult(), c.result);
    EXPECT_EQ(log, c.logged ? std::string("fbconnect error: ") + c.address + "\n" : "");
    if (c.opened) {
      EXPECT_EQ(opener.WaitForCalls(1), std::vector<std::string>{std::string("1|") + c.address});
      EXPECT_NE(d.dialog.GetWebView(), nullptr) << "the dialog stays";
    }
  }
  // Only a new request opens the dialog again.
  SDialog d;
  d.dialog.createRequest(kLogin, nullptr, nullptr);
  // Once finished, the status holds through a later navigation, even one to the login page itself.
  d.dialog.shouldStartLoadWithRequest(*d.view, LoadOf("fbconnect://ok"), EWebNavigation::kOther);
  d.dialog.shouldStartLoadWithRequest(*d.view, LoadOf(kLogin), EWebNavigation::kOther);
  EXPECT_EQ(d.dialog.getStatus(), kLoginFinished);
  d.dialog.createRequest(kLogin, nullptr, nullptr);
  EXPECT_EQ(d.dialog.getStatus(), kLoginOpen);
}

TEST(WebLoginDialog, OnlyTheRequestsSchemeHostAndPortFinishALogin) {
  const struct {
    const char* request;
    const char* address;
    bool finishes;
  } cases[] = {
      {"https://www.example.org", "https://www.example.org/#", true},
      {"https://www.example.org", "https://www.example.org#", true},
      {"https://www.example.org", "HTTPS://WWW.Example.ORG:443/done?code=1#", true},
      {"https://www.example.org", "https://player@www.example.org/#", true},
      {"https://www.example.org", "https://www.example.org.evil.example/#", false},
      {"https://www.example.org", "https://www.example.org@evil.example/#", false},
      {"https://www.example.org", "https://evil.example\\@www.example.org/#", false},
      {"https://www.example.org", "https://www.example.org:8443/#", false},
      {"https://www.example.org", "https://www.example.org:/#", true},
      {"https://www.example.org", "https://www.example.org:99999/#", false},
      {"https://www.example.org", "http://www.example.org/#", false},
      {"https://www.example.org", "//www.example.org/#", false},
      {"https://www.example.org:8443/a", "https://www.example.org:8443/a/b#", true},
      {"https://www.example.org:8443/a", "https://www.example.org/a/b#", false},
      {"https://www.example.org/login?client=7", "https://www.example.org/login?client=7&step=2#", true},
      {"https://www.example.org/login?client=7", "https://www.example.org/login#", false},
      {"http://[::1]:8080/login", "http://[::1]:8080/login/done#", true},
      {"http://[::1]:8080/login", "http://[::2]:8080/login/done#", false},
      {"www.example.org", "www.example.org/#", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.request) + " then " + c.address);
    SDialog d;
    d.dialog.createRequest(c.request, nullptr, nullptr);
    // A finishing address is not loaded, as the dialog is done with it. One that fails the match
    // is not refused: it loads as an ordinary page and the login stays open.
    EXPECT_EQ(d.dialog.shouldStartLoadWithRequest(*d.view, LoadOf(c.address), EWebNavigation::kOther), !c.finishes);
    EXPECT_EQ(d.dialog.getStatus(), c.finishes ? kLoginFinished : kLoginOpen);
    EXPECT_STREQ(d.dialog.getResult(), c.finishes ? c.address : "");
  }
}

TEST(WebLoginDialog, AFormFieldThatWouldMakePartsOfItsOwnIsNotSent) {
  const std::string boundary = CWebLoginDialog::kBoundary;
  // Written into the body unchanged, this value would end its own part at the CRLF and delimiter
  // and begin a second one, named "admin".
  const std::string smuggled = "x\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"admin\"\r\n\r\n1";
  const struct {
    SFormField field;
    const char* why;
  } refused[] = {
      {{"user\"; filename=\"x", "1"}, "a name holds a quote or a line end"},
      {{"user\r\nContent-Type: text/html", "1"}, "a name holds a quote or a line end"},
      {{"user\n", "1"}, "a name holds a quote or a line end"},
      {{"password", smuggled}, "a field holds the boundary"},
      {{"a" + boundary, "1"}, "a field holds the boundary"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.field.m_sName);
    // A good field comes first, to show that one bad field refuses the whole form and is not just
    // dropped from it.
    const std::vector<SFormField> fields = {{"user", "player"}, c.field};
    // A refused form gives no body, as a null list does, yet createRequest treats them
    // differently: the null list loads without a body, the refused form ends the login.
    EXPECT_FALSE(CWebLoginDialog::generatePostBody(&fields).has_value());
    SDialog d;
    testing::internal::CaptureStderr();
    d.dialog.createRequest(kLogin, "post", &fields);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("web login: the form cannot be sent, ") + c.why + "; the login ends as cancelled\n");
    // The check comes before the web view is made, so the factory never ran.
    EXPECT_EQ(d.view, nullptr) << "nothing is loaded";
    // This ending has the status finished with the text "cancel", as the back button's has. Code
    // that tests for kLoginCancelled alone would miss it.
    EXPECT_EQ(d.dialog.getStatus(), kLoginFinished);
    EXPECT_STREQ(d.dialog.getResult(), "cancel");
  }
  // Not posted, the fields are not sent, so nothing is refused.
  SDialog get;
  const std::vector<SFormField> fields = {{"password", smuggled}};
  get.dialog.createRequest(kLogin, "GET", &fields);
  EXPECT_EQ(get.dialog.getStatus(), kLoginOpen);

  // A value holds quotes, line ends and hyphens as they are: the reference
  // reads the two fields back byte for byte (it reads each CRLF in a
  // payload as LF, so the value holds LFs).
  const std::vector<SFormField> kept = {{"user", "pl\"ayer"}, {"password", "a\n--b\nc\"--\n--"}};
  const std::string body = *CWebLoginDialog::generatePostBody(&kept);
  test::ScratchDir dir;
  const std::string message = "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n\r\n" + body;
  const std::string file = dir.Write("form.txt", std::vector<unsigned char>(message.begin(), message.end()));
  const std::string parsed = test::RunTool(
      "/usr/bin/python3 -c 'import email, email.policy, sys\n"
      "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"), policy=email.policy.HTTP)\n"
      "for p in m.iter_parts():\n"
      "  n = p.get_param(\"name\", header=\"content-disposition\")\n"
      "  if n: print(n, repr(p.get_payload(decode=True)))' " +
      file);
  // The doubled backslashes match repr's output, which prints a line feed as a backslash and an n.
  EXPECT_EQ(parsed, "user b'pl\"ayer'\npassword b'a\\n--b\\nc\"--\\n--'\n");
}

namespace {

// GoogleTest wants one fixture class for a suite, and WebLoginDialog's tests use plain TEST, so
// those that need a display get a suite of their own.
class WebLoginDialogViews : public test::ShellViewsTest {};

}  // namespace

TEST_F(WebLoginDialogViews, ThePageCoversTheGameAndTheBackButtonCancels) {
  MakeDisplay();
  SDialog d;
  // The button belongs to an open page: asked for before createRequest, it is not made, and the
  // call has to be repeated afterwards.
  d.dialog.addBackButton();
  EXPECT_EQ(d.dialog.GetBackButton(), nullptr) << "no page, no button";
  d.dialog.createRequest(kLogin, "GET", nullptr);
  EXPECT_EQ(FrameOf(CWebLoginDialog::kWebViewTag), (std::vector<i64>{0, 0, 480, 320}));
  // The indicator turns from the request on, before the page has reported its start.
  EXPECT_TRUE(Platform::IsIndicatorSpinning(CWebLoginDialog::kSpinnerTag));
  // The test plays the web view's part here, through the delegate that the dialog set on it.
  d.view->m_pDelegate->webViewDidStartLoad(*d.view);
  d.view->m_pDelegate->didFailLoadWithError(*d.view, EWebError::kCannotShowPage);
  EXPECT_TRUE(Platform::IsIndicatorSpinning(CWebLoginDialog::kSpinnerTag)) << "a failed page keeps it turning";
  d.view->m_pDelegate->webViewDidFinishLoad(*d.view);
  EXPECT_FALSE(Platform::IsIndicatorSpinning(CWebLoginDialog::kSpinnerTag));

  d.dialog.addBackButton();
  const CShellView* button = d.dialog.GetBackButton();
  ASSERT_NE(button, nullptr);
  d.dialog.addBackButton();
  EXPECT_EQ(d.dialog.GetBackButton(), button) << "one button";
  // 64 pixels square in the top right corner: 480 - 64 = 416. The click at (450, 30) below falls
  // inside it.
  EXPECT_EQ(FrameOf(CWebLoginDialog::kBackButtonTag), (std::vector<i64>{416, 0, 64, 64}));
  // handleEvent looks at the sender, so an event from anything but the button leaves the login
  // open.
  d.dialog.handleEvent(&d.dialog);  // not the button
  EXPECT_EQ(d.dialog.getStatus(), kLoginOpen);
  EXPECT_TRUE(Click(450.0f, 30.0f));
  EXPECT_EQ(d.dialog.getStatus(), kLoginFinished);
  EXPECT_STREQ(d.dialog.getResult(), "cancel");
  // Ending the login takes down all three views, the button among them, though it is the button's
  // own press that is being handled. The page's pointer in `d` must not be used after this.
  for (u32 tag : {CWebLoginDialog::kWebViewTag, CWebLoginDialog::kSpinnerTag, CWebLoginDialog::kBackButtonTag}) {
    EXPECT_FALSE(Platform::HasView(tag));
  }
}

TEST(WebLoginDialog, OnTheDesktopItEndsAsCancelledAndNothingLeaves) {
  CRecordingOpener opener;
  // Built without a factory, the dialog uses the desktop's web view, which shows no pages, so a
  // sign-in could never be completed in it.
  CWebLoginDialog dialog;
  EXPECT_EQ(dialog.GetLoginEndpoint(), CWebLoginDialog::kDefaultLoginEndpoint);
  const std::vector<SFormField> fields = {{"secret", "do not log"}};
  testing::internal::CaptureStderr();
  dialog.createRequest(kLogin, "POST", &fields);
  Platform::UpdateWebViews();  // a frame: no load is left to run
  const std::string log = testing::internal::GetCapturedStderr();
  // The log is compared whole, which also shows that neither the field's name nor its value was
  // written.
  EXPECT_EQ(log, "web login: the desktop shows no sign-in page; the login ends as cancelled\n");
  EXPECT_EQ(dialog.getStatus(), kLoginFinished);
  EXPECT_STREQ(dialog.getResult(), "cancel");
  EXPECT_EQ(dialog.GetWebView(), nullptr);
  // Called with no web view left; this too must open nothing.
  dialog.deleteCookies();
  EXPECT_TRUE(opener.Calls().empty());
}

namespace {

/// Answers the navigation question as told and records what it hears; may
/// destroy the view at its start.
class CRecordingDelegate : public IWebViewDelegate {
 public:
  // The navigation type is recorded as its number, so a whole exchange can be compared as a list
  // of strings.
  bool shouldStartLoadWithRequest(IWebView&, const SWebRequest& request, EWebNavigation type) override {
    m_aHeard.push_back(std::string("should ") + request.m_sAddress.GetCStr() + " " +
                       std::to_string(static_cast<int>(type)));
    return m_bAllow;
  }
  void webViewDidStartLoad(IWebView&) override {
    m_aHeard.emplace_back("start");
    // Destroys the view from inside its own callback. The call is recorded first, and the view's
    // reference is not touched afterwards.
    if (m_pOwned) m_pOwned->reset();
  }
  void webViewDidFinishLoad(IWebView&) override { m_aHeard.emplace_back("finish"); }
  void didFailLoadWithError(IWebView&, EWebError error) override {
    m_aHeard.push_back("fail " + std::to_string(static_cast<int>(error)));
  }

  bool m_bAllow = true;
  // Points at the test's owning pointer rather than at the view, so that the reset also leaves the
  // test's `view` null. While it is null, nothing is destroyed.
  std::unique_ptr<IWebView>* m_pOwned = nullptr;
  std::vector<std::string> m_aHeard;
};

}  // namespace

// LoadRequest only stores the request, in a single slot that a later one overwrites;
// UpdateWebViews runs it. The delegate is asked first, then hears the start and the finish, and
// the address goes to the opener.
TEST(DesktopWebView, ALoadRunsWithTheNextFrameAsTheDelegateAllows) {
  CRecordingOpener opener;
  // Declared before the view, so it is destroyed after it and the view's pointer to it stays good.
  CRecordingDelegate delegate;
  std::unique_ptr<IWebView> view = CDesktopWebView::Make();
  view->SetDelegate(&delegate);
  view->LoadRequest(LoadOf("https://www.example.org/one"));
  view->LoadRequest(LoadOf("https://www.example.org/two"));  // in place of the first
  EXPECT_TRUE(delegate.m_aHeard.empty()) << "nothing inside the call";
  Platform::UpdateWebViews();
  EXPECT_EQ(delegate.m_aHeard, (std::vector<std::string>{"should https://www.example.org/two 5", "start", "finish"}));
  EXPECT_EQ(opener.WaitForCalls(1), std::vector<std::string>{"1|https://www.example.org/two"});
  // A second update with nothing new stored shows that the slot is emptied when its load runs.
  Platform::UpdateWebViews();
  EXPECT_EQ(delegate.m_aHeard.size(), 3u) << "each load runs once";

  // Refused by the delegate: nothing starts.
  delegate.m_aHeard.clear();
  delegate.m_bAllow = false;
  view->LoadRequest(LoadOf("https://www.example.org/three"));
  Platform::UpdateWebViews();
  // A refusal is silent: no start, no finish and no failure is reported.
  EXPECT_EQ(delegate.m_aHeard, std::vector<std::string>{"should https://www.example.org/three 5"});

  // Destroyed by its delegate as the load starts: the load ends there.
  delegate.m_aHeard.clear();
  delegate.m_bAllow = true;
  // From here the start callback destroys the view, so the update must not touch it after that
  // call returns.
  delegate.m_pOwned = &view;
  view->LoadRequest(LoadOf("https://www.example.org/four"));
  Platform::UpdateWebViews();
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(delegate.m_aHeard, (std::vector<std::string>{"should https://www.example.org/four 5", "start"}));
  // The one call is still that of "/two". "/four" heard its start but never reached the opener, so
  // the start is reported before the address is handed over.
  EXPECT_EQ(opener.Calls().size(), 1u);
}
