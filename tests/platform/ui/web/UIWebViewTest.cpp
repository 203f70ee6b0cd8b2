/*
 * Runs a web view against a local test server, files and strings, and checks the shown page, the
 * history and the calls to its delegate. The central path is a sign-in: the page is loaded, its
 * form posted, and the reply redirects to an address that the delegate refuses after taking the
 * code from it. Loads finish later, so a test starts one, waits with waitForPage() and then looks
 * at page(). The last two tests cover web views made from interface files and the drawing of a
 * page.
 */
#include "platform/ui/web/UIWebView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Url.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/URLError.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/nib/UINib.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"
#include "testserver/TestServer.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::platform::ui;
using velora::platform::ui::testing::UIDriver;
using velora::testserver::TestServer;
using velora::testsupport::Rgba;
using velora::testsupport::TempDirectory;
using velora::testsupport::TestPictures;

namespace {

// The application's own address, where the sign-in service sends the code;
// nothing listens there.
constexpr const char* kRedirectURI = "http://127.0.0.1:9/callback";

// SetUp puts the redirect address in place of %REDIRECT%. The hidden field carries it back with
// the post, and the script is there to show that its text never reaches the page.
constexpr const char* kSignInPage = R"(<!DOCTYPE html>
<html><head><title>微博登录</title><script>document.write("not shown")</script></head>
<body><h1>登录微博帐号</h1>
<form method="post" action="/oauth2/authorize">
  <input type="hidden" name="redirect_uri" value="%REDIRECT%">
  帐号 <input type="text" name="userId"><br>
  密码 <input type="password" name="passwd">
  <input type="submit" value="登录">
</form>
<p><a href="/forgot">忘记密码</a> <a href="http://example.com/terms">条款</a></p>
</body></html>)";

// Records what the web view tells its delegate; refuses every load for the
// application's redirect address, keeping the code it carries.
class SignInDelegate : public UIWebViewDelegate {
public:
    // One line for each call, in order; a "should" line holds the navigation type as a number and
    // the path.
    std::vector<std::string> events;
    std::string code;

    // Writes the event before deciding, so refused loads are in the list as well.
    bool webViewShouldStartLoadWithRequest(UIWebView&, const URLRequest& request,
                                           UIWebViewNavigationType type) override {
        const std::string address = request.url().absoluteString();
        events.push_back("should " + std::to_string(static_cast<int>(type)) + " " + request.url().path());
        if (!address.starts_with(kRedirectURI)) return true;
        // Skips the five characters of "code=" and takes the rest of the address, so the code has
        // to be present and last: "?code=C0DE42" gives "C0DE42".
        code = address.substr(address.find("code=") + 5);
        return false;
    }
    void webViewDidStartLoad(UIWebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(UIWebView& view) override { events.push_back("finish " + view.page().title()); }
    void webViewDidFailLoadWithError(UIWebView&, const ErrorRef& error) override {
        events.push_back("fail " + error->domain() + " " + std::to_string(error->code()));
    }
};

class UIWebViewTest : public ::testing::Test {
protected:
    UIDriver driver;
    TestServer server;
    std::shared_ptr<SignInDelegate> delegate = std::make_shared<SignInDelegate>();
    std::shared_ptr<UIWebView> webView = std::make_shared<UIWebView>(CGRect{{0, 0}, {600, 400}});
    // Guards postedCookies, which the server's handler fills on another thread while the test
    // reads it on its own.
    std::mutex mutex;
    std::vector<std::string> postedCookies;

    void SetUp() override {
        server.route("GET", "/oauth2/authorize", [](const httplib::Request&, httplib::Response& response) {
            std::string page = kSignInPage;
            // 10 is the length of "%REDIRECT%".
            page.replace(page.find("%REDIRECT%"), 10, kRedirectURI);
            // The post has to bring this cookie back, which shows that the web view keeps cookies
            // from one load to the next.
            response.set_header("Set-Cookie", "signin=s3ss10n; Path=/");
            response.set_content(page, "text/html; charset=utf-8");
        });
        server.route("POST", "/oauth2/authorize", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex);
                postedCookies.push_back(request.get_header_value("Cookie"));
            }
            // The password holds an ampersand, a blank and an equals sign, so it arrives whole
            // only if the form was encoded properly.
            if (request.get_param_value("userId") == "13800000000" && request.get_param_value("passwd") == "p&ss w=rd") {
                // The address comes from the posted hidden field, so the redirect also proves that
                // fields the test doesn't fill in are sent.
                response.set_redirect(request.get_param_value("redirect_uri") + "?code=C0DE42", 302);
            } else {
                response.set_content("<title>错误</title><p>帐号或密码错误</p>", "text/html; charset=utf-8");
            }
        });
        server.route("GET", "/forgot", [](const httplib::Request&, httplib::Response& response) {
            // The link has no leading slash; from /forgot it resolves to /oauth2/authorize.
            response.set_content("<title>找回密码</title><p>请联系客服</p><a href='oauth2/authorize'>返回</a>",
                                 "text/html; charset=utf-8");
        });
        // The routes are in place before the server starts, and tests ask for baseUrl() only after
        // this.
        server.start();
        webView->setDelegate(delegate);
        driver.show(webView);
    }
    // The cookie storage is shared by the whole process, so a cookie left here would be sent by
    // later tests.
    void TearDown() override {
        for (const auto& cookie : HTTPCookieStorage::sharedHTTPCookieStorage().cookies()) {
            HTTPCookieStorage::sharedHTTPCookieStorage().deleteCookie(cookie);
        }
    }

    Url signInURL() const { return *Url::parse(server.baseUrl() + "/oauth2/authorize?client_id=123"); }
};

}  // namespace

TEST_F(UIWebViewTest, FollowsTheSignInPageToTheCodeItsDelegateRefusesToLoad) {
    webView->loadRequest(URLRequest(signInURL()));
    ASSERT_TRUE(driver.waitForPage(*webView));
    EXPECT_EQ(webView->page().title(), "微博登录");
    // The hidden and the empty fields add nothing to the text, while the submit button shows its
    // value.
    EXPECT_EQ(webView->page().text(), "登录微博帐号\n帐号\n密码 登录\n忘记密码 条款");
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title;"), "微博登录");

    // A link tapped on the screen, then back.
    driver.tapLink(*webView, "忘记密码");
    ASSERT_TRUE(driver.waitForPage(*webView));
    EXPECT_EQ(webView->page().title(), "找回密码");
    EXPECT_TRUE(webView->canGoBack());
    webView->goBack();
    ASSERT_TRUE(driver.waitForPage(*webView));
    EXPECT_EQ(webView->page().title(), "微博登录");
    EXPECT_TRUE(webView->canGoForward());

    // Signing in: the reply sends the browser to the application's address.
    ASSERT_TRUE(webView->submitForm(0, {{"userId", "13800000000"}, {"passwd", "p&ss w=rd"}}));
    ASSERT_TRUE(driver.waitForPage(*webView));

    EXPECT_EQ(delegate->code, "C0DE42");
    // The types seen are 5 for loadRequest, 0 for a link, 2 for going back and 1 for a form. The
    // redirect is asked about separately, as 5, and since its load had already started, refusing
    // it ends in a failure and not in silence.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{
                                    "should 5 /oauth2/authorize", "start", "finish 微博登录",
                                    "should 0 /forgot", "start", "finish 找回密码",
                                    "should 2 /oauth2/authorize", "start", "finish 微博登录",
                                    "should 1 /oauth2/authorize", "start", "should 5 /callback",
                                    "fail WebKitErrorDomain 102",
                                }));
    // The refused page is not shown; the sign-in page stays, and nothing went to the application's address.
    EXPECT_EQ(webView->page().title(), "微博登录");
    // The request, too, is still that of the page on the screen.
    EXPECT_EQ(webView->request()->url().path(), "/oauth2/authorize");
    std::lock_guard lock(mutex);
    // Exactly one post arrived, with the cookie set by the first page.
    EXPECT_EQ(postedCookies, std::vector<std::string>{"signin=s3ss10n"});
}

TEST_F(UIWebViewTest, ARefusedFirstLoadNeverStarts) {
    webView->loadRequest(URLRequest(*Url::parse(std::string(kRedirectURI) + "?code=X")));
    // No load begins, so there is no page to wait for.
    driver.settle();
    EXPECT_FALSE(webView->isLoading());
    // Neither "start" nor "fail" follows: a load refused at the first question leaves no trace but
    // the question.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"should 5 /callback"});
    EXPECT_FALSE(webView->request());
}

TEST_F(UIWebViewTest, AWrongPasswordPageStillFinishes) {
    webView->loadRequest(URLRequest(signInURL()));
    ASSERT_TRUE(driver.waitForPage(*webView));
    driver.tapLink(*webView, "忘记密码");
    ASSERT_TRUE(driver.waitForPage(*webView));
    // Reaches the sign-in page through a relative link this time, so the form is posted from a
    // page that was not loaded by address.
    driver.tapLink(*webView, "返回");
    ASSERT_TRUE(driver.waitForPage(*webView));
    webView->submitForm(0, {{"userId", "13800000000"}, {"passwd", "wrong"}});
    ASSERT_TRUE(driver.waitForPage(*webView));
    // The reply's title isn't part of the page's text.
    EXPECT_EQ(webView->page().text(), "帐号或密码错误");
    EXPECT_EQ(delegate->code, "");
}

TEST_F(UIWebViewTest, FailureAndStopLeaveThePageAsItWas) {
    webView->loadHTMLString("<title>本地</title><p>说明</p>", std::nullopt);
    ASSERT_TRUE(driver.waitForPage(*webView));
    // A string loaded without a base gets about:blank as its address.
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.location.href"), "about:blank");

    webView->loadRequest(URLRequest(*Url::parse(server.baseUrl() + "/oauth2/authorize")));
    // Stops the load before it can replace the page, and the next one fails because its file
    // doesn't exist.
    webView->stopLoading();
    webView->loadRequest(URLRequest(Url::fileURLWithPath("/nonexistent/velora/page.html")));
    ASSERT_TRUE(driver.waitForPage(*webView));

    EXPECT_EQ(delegate->events.back(), "fail NSURLErrorDomain " + std::to_string(URLError::kFileDoesNotExist));
    EXPECT_EQ(webView->page().title(), "本地");
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.body.innerText"), "说明");
    // A script that gives no value yields an empty string.
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("alert(1)"), "");
    // Neither the stopped nor the failed load has entered the history.
    EXPECT_FALSE(webView->canGoBack());
}

TEST_F(UIWebViewTest, FileURLsAndStringsResolveTheirLinksAgainstTheirBase) {
    TempDirectory folder;
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before the web view reads it.
    std::ofstream(folder / "doc.txt") << "第一行\r\n\r\n第三行\n";
    std::ofstream(folder / "index.html") << "<title>文档</title><img src='pic.png' alt='图'><a href='doc.txt'>文本</a>";

    webView->loadRequest(URLRequest(Url::fileURLWithPath(folder / "index.html")));
    ASSERT_TRUE(driver.waitForPage(*webView));
    ASSERT_EQ(webView->page().elements().size(), 2u);
    // The picture need not exist: the test looks at the resolved address, not at the image.
    EXPECT_EQ(webView->page().elements()[0].url->absoluteString(), Url::fileURLWithPath(folder / "pic.png").absoluteString());
    ASSERT_TRUE(webView->followLink("文本"));
    ASSERT_TRUE(driver.waitForPage(*webView));
    // Plain text keeps its empty line, unlike HTML. CRLF becomes a single line end and the last
    // one is dropped.
    EXPECT_EQ(webView->page().text(), "第一行\n\n第三行");

    // The leading slash makes the link start from the server's root, so /base/ plays no part in
    // the path.
    webView->loadHTMLString("<a href='/forgot'>more</a>", Url::parse(server.baseUrl() + "/base/"));
    ASSERT_TRUE(driver.waitForPage(*webView));
    driver.tapLink(*webView, "more");
    ASSERT_TRUE(driver.waitForPage(*webView));
    EXPECT_EQ(webView->page().title(), "找回密码");
}

// The toolkit's interface-file reader learns of the web view from this part:
// as a class, as the custom class of a plain view, and its delegate outlet;
// and the screen reads as text what the page shows.
TEST(UIWebViewNibTest, InterfaceFilesMakeWebViewsAndConnectTheirDelegate) {
    UIDriver driver;
    TempDirectory folder;
    // The bundle is shared by the process, so its path is set back right after loading, before an
    // ASSERT can leave the test early.
    ResourceBundle::mainBundle().setResourcePath(folder.path().string());
    // The first object is a web view by class, with an id that the connection uses to tie its
    // delegate to the owner. The second is a plain view that becomes a web view through
    // customClass.
    std::ofstream(folder / "Page.nib") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>objects</key><array>
  <dict><key>class</key><string>UIWebView</string><key>id</key><string>web</string></dict>
  <dict><key>class</key><string>UIView</string><key>customClass</key><string>UIWebView</string></dict>
</array><key>connections</key><array>
  <dict><key>source</key><string>web</string><key>outlet</key><string>delegate</string>
    <key>destination</key><string>owner</string></dict>
</array></dict></plist>
)";
    struct Owner : UIResponder, UIWebViewDelegate {};
    auto owner = std::make_shared<Owner>();
    const auto objects = UINib::loadNibNamed("Page", owner);
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    ASSERT_EQ(objects.size(), 2u);
    auto made = std::dynamic_pointer_cast<UIWebView>(objects[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<UIWebView>(objects[1]), nullptr);
    // Owner has two bases, and the cast gives the address of its delegate part, which is what the
    // web view holds.
    EXPECT_EQ(made->delegate().get(), static_cast<UIWebViewDelegate*>(owner.get()));

    made->loadHTMLString("<p>网页正文</p>", std::nullopt);
    ASSERT_TRUE(driver.waitForPage(*made));
    EXPECT_EQ(ViewText::of(*made), made->page().text());
    EXPECT_NE(ViewText::of(*made).find("网页正文"), std::string::npos);
}

// The page draws where it is laid out: links in blue, text in black, images
// as grey boxes.
TEST(UIWebViewDrawingTest, ThePageDrawsWhereItIsLaidOut) {
    UIDriver driver;
    // As large as the picture below, which has a scale of 1, so a point on the page is a pixel at
    // the same place.
    auto webView = std::make_shared<UIWebView>(CGRect{{0, 0}, {300, 160}});
    webView->setBackgroundColor(UIColor::whiteColor());
    webView->loadHTMLString("<p>正文文字</p><p><a href='x'>链接链接</a></p><img alt=''>", std::nullopt);
    ASSERT_TRUE(driver.waitForPage(*webView));

    UIGraphicsBeginImageContextWithOptions({300, 160}, true, 1);
    ViewRenderer::drawContent(*webView, *UIGraphicsGetCurrentContext());
    // The picture must be taken before the context is ended.
    UIImageRef picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(picture, nullptr);

    // Counts the pixels inside the element's frame that pass isInk. The frame has to lie within
    // the picture, which is why the lowest edge is checked before the first count.
    auto inkIn = [&](const WebPageElement& element, auto isInk) {
        int inked = 0;
        for (int y = 0; y < static_cast<int>(element.frame.size.height); ++y) {
            for (int x = 0; x < static_cast<int>(element.frame.size.width); ++x) {
                const Rgba pixel = TestPictures::pixelAt(picture->CGImage(), static_cast<int>(element.frame.origin.x) + x,
                                                         static_cast<int>(element.frame.origin.y) + y);
                if (isInk(pixel)) ++inked;
            }
        }
        return inked;
    };
    const auto& elements = webView->page().elements();
    ASSERT_EQ(elements.size(), 3u);
    ASSERT_LE(elements[2].frame.origin.y + elements[2].frame.size.height, 160) << "all of the page in the picture";
    // The white background has high red and blue and passes none of the three tests. Text needs
    // both low, a link high blue with low red, and the box equal red and blue in the middle range.
    // A filled box gives thousands of pixels, where letters need just over 20.
    EXPECT_GT(inkIn(elements[0], [](const Rgba& p) { return p.r < 100 && p.b < 100; }), 20) << "black text";
    EXPECT_GT(inkIn(elements[1], [](const Rgba& p) { return p.b > 150 && p.r < 100; }), 20) << "a blue link";
    EXPECT_GT(inkIn(elements[2], [](const Rgba& p) { return p.r > 140 && p.r < 200 && p.r == p.b; }), 5000)
        << "a grey box";
}
