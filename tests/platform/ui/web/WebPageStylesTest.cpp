/*
 * Checks how inline styles are read and inherited, how styled text, tables and pictures are laid
 * out and drawn, which picture sources a page may use, and how a body size limit ends a load. The
 * style test works on values alone, while the fixture tests load HTML into a 400-point-wide web
 * view, wait for it, then compare element frames and sampled pixels. Pictures arrive after the
 * page has finished, so tests of them depend on which of the two they wait for. The last test
 * drives a page load directly, without a view.
 */
#include "platform/ui/web/WebPageStyle.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PngCodec.h"
#include "platform/net/URLError.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/web/WebPageLoad.h"
#include "platform/ui/testing/LayoutCheck.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/ProcessMemory.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/ViewPicture.h"
#include "testserver/TestServer.h"

namespace velora::platform::ui {
namespace {

using testing::LayoutCheck;
using testing::UIDriver;
using testsupport::Rgba;
using testsupport::TempDirectory;
using testsupport::TestPictures;
using testserver::TestServer;

// Paints one flat colour, so a test can sample nearly any point of the drawn picture and know what
// to expect. The encoder's result is dereferenced unchecked, so the size must be one it can
// encode.
Bytes pngOf(int width, int height, Rgba colour) {
    return *graphics::PngCodec::encode(TestPictures::make(width, height, [colour](int, int) { return colour; }));
}

// A PNG whose header claims 100,000 x 100,000 pixels.
Bytes hugePng() {
    Bytes huge = pngOf(2, 2, {1, 2, 3, 255});
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, which puts the width at byte 16 and the height at byte 20. Both are big-endian:
    // 0x000186A0 is 100,000.
    for (std::size_t at : {16u, 20u}) {
        huge[at] = 0x00, huge[at + 1] = 0x01, huge[at + 2] = 0x86, huge[at + 3] = 0xA0;
    }
    return huge;
}

// Copies by range rather than as a C string, so zero bytes inside a PNG survive on their way into
// a response body.
std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(WebPageStyleTest, DeclarationsChangeWhatTheyNameAndNothingElse) {
    const WebPageStyle page;
    // Besides readable declarations, the list holds an upper-case property name, an unsupported
    // property (margin) and a trailing "color" with no value. That last one must not undo the red
    // set before it.
    const WebPageStyle styled =
        page.child("font-size: 24px; FONT-WEIGHT: bold; color:#f00; background-color: rgb(0, 0, 255);"
                   "font-family: 'Noto Serif', serif; text-align: center; margin: 3px; color");
    EXPECT_EQ(styled.fontSize, 24);
    EXPECT_TRUE(styled.bold);
    EXPECT_EQ(styled.color, UIColor::colorWithRed(1, 0, 0, 1));
    EXPECT_EQ(styled.background, UIColor::colorWithRed(0, 0, 1, 1));
    EXPECT_EQ(styled.fontFamily, "Noto Serif");
    EXPECT_EQ(styled.alignment, UITextAlignment::Center);

    // A percentage counts from the parent's computed size, so 50% of 24 gives 12. Weight 400 has
    // to switch off the inherited bold, not merely fail to set it.
    const WebPageStyle inner = styled.child("font-size: 50%; font-weight: 400");
    EXPECT_EQ(inner.fontSize, 12) << "relative to the element around it";
    EXPECT_FALSE(inner.bold);
    EXPECT_EQ(inner.color, styled.color) << "inherited";
    EXPECT_EQ(inner.background, std::nullopt) << "a background is the element's own";

    // Values it cannot read, or that would make text unreadable, change nothing or are held in bounds.
    const std::pair<const char*, CGFloat> sizes[] = {
        {"font-size: huge", 16}, {"font-size: -3px", 16}, {"font-size: 1e9px", WebPageStyle::kLargestFontSize},
        {"font-size: 0.1px", WebPageStyle::kSmallestFontSize}, {"font-size: 12pt", 16}, {"font-size: 2em", 32},
    };
    // Each case starts again from the default size of 16, so a rejected value shows as 16.
    // Out-of-range sizes are clamped instead of rejected, 12pt is 12 × 96/72 = 16, and 2em is 2 ×
    // 16 = 32.
    for (const auto& [declaration, size] : sizes) EXPECT_EQ(page.child(declaration).fontSize, size) << declaration;
    // Wrong digit counts, non-hex digits, too few or too many components, unknown names and empty
    // text all give no colour instead of a fallback one.
    for (const char* colour : {"#12", "#ggg", "rgb(1,2)", "rgb(1,2,3,4)", "nocolour", ""}) {
        EXPECT_EQ(WebPageStyle::colorOf(colour), std::nullopt) << colour;
    }
    // Surrounding spaces and upper-case digits are accepted, and a three-digit colour doubles each
    // digit, so 0F0 means 00FF00.
    EXPECT_EQ(WebPageStyle::colorOf(" #0F0 "), UIColor::colorWithRed(0, 1, 0, 1));
}

class WebPagePictureTest : public ::testing::Test {
protected:
    UIDriver driver;
    TempDirectory folder;
    // The width of 400 is what the tests' layout numbers rest on, such as the right edge of
    // aligned text and the half-width table columns.
    std::shared_ptr<UIWebView> webView = std::make_shared<UIWebView>(CGRect{{0, 0}, {400, 300}});

    void load(const std::string& html) {
        webView->setBackgroundColor(UIColor::whiteColor());
        // The base address ends in a slash so that it names a folder, and a relative picture name
        // resolves to a file inside it. Pictures must therefore be written before this is called.
        webView->loadHTMLString(html, Url::fileURLWithPath(folder.path().string() + "/"));
        ASSERT_TRUE(driver.waitForPage(*webView));
    }

    // Every state a test draws also passes the layout check.
    UIImageRef drawn() {
        EXPECT_EQ(LayoutCheck::describe(LayoutCheck().findingsIn(*webView)), "");
        return testsupport::ViewPicture::drawContent(*webView);
    }

    // The name may include a subfolder, as in "doc/inside.png", but that folder has to exist
    // already.
    void writePicture(const std::string& name, int width, int height, Rgba colour) {
        TestPictures::writeFile(folder / name, pngOf(width, height, colour));
    }
};

TEST_F(WebPagePictureTest, StylesATableAndAPictureShowAsWritten) {
    writePicture("green.png", 40, 20, {0, 200, 0, 255});
    load("<p style='font-size:24px;font-weight:bold;color:#c00;background-color:#ff0'>标题</p>"
         "<p style='text-align:right'>右边</p>"
         "<table><tr><td>名称</td><td>大小</td></tr><tr><td>a.txt</td><td>3 KB</td></tr></table>"
         "<img src='green.png' width='80'>");
    const auto& elements = webView->page().elements();
    // Two paragraphs, four cells in row order, then the picture: indexes 0 and 1, 2 to 5, and 6.
    ASSERT_EQ(elements.size(), 7u);
    EXPECT_EQ(webView->page().text(), "标题\n右边\n名称 大小\na.txt 3 KB\n");

    const WebPageElement& title = elements[0];
    EXPECT_TRUE(title.style.bold);
    EXPECT_GE(title.frame.size.height, 24);
    EXPECT_NEAR(elements[1].frame.origin.x + elements[1].frame.size.width, 400, 0.01) << "right-aligned";
    // Cells stand in columns of half the width, rows one under the other.
    EXPECT_EQ(elements[2].frame.origin.x, 0);
    EXPECT_EQ(elements[3].frame.origin.x, 200);
    EXPECT_EQ(elements[3].frame.origin.y, elements[2].frame.origin.y);
    EXPECT_EQ(elements[5].frame.origin.x, 200);
    EXPECT_GT(elements[4].frame.origin.y, elements[2].frame.origin.y);
    const WebPageElement& image = elements[6];
    ASSERT_NE(image.image, nullptr);
    EXPECT_EQ(image.frame.size, (CGSize{80, 40})) << "scaled to its width, keeping its proportions";

    UIImageRef picture = drawn();
    ASSERT_NE(picture, nullptr);
    // Page coordinates are used directly as pixel coordinates, with fractions cut off.
    auto at = [&](CGFloat x, CGFloat y) {
        return TestPictures::pixelAt(picture->CGImage(), static_cast<int>(x), static_cast<int>(y));
    };
    // One point in from the corner keeps the sample on the fill and away from the glyphs.
    EXPECT_TRUE(TestPictures::near(at(title.frame.origin.x + 1, title.frame.origin.y + 1), {255, 255, 0, 255}, 8))
        << "the title's background";
    // Glyph shapes depend on the font, so the test counts reddish pixels over the whole title
    // instead of sampling one. #c00 is 204, 0, 0, and the wide tolerance of 40 also takes in
    // slightly blended edge pixels.
    int red = 0;
    for (int x = 0; x < static_cast<int>(title.frame.size.width); ++x)
        for (int y = 0; y < static_cast<int>(title.frame.size.height); ++y)
            if (TestPictures::near(at(title.frame.origin.x + x, title.frame.origin.y + y), {204, 0, 0, 255}, 40)) ++red;
    EXPECT_GT(red, 30) << "red text";
    EXPECT_TRUE(TestPictures::near(at(image.frame.origin.x + 40, image.frame.origin.y + 20), {0, 200, 0, 255}, 8))
        << "the picture, not a grey box";
}

TEST_F(WebPagePictureTest, PicturesThatAreNoneOrTooLargeStayBoxesAndDeepPagesStillRead) {
    TestPictures::writeFile(folder / "text.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    TestPictures::writeFile(folder / "huge.png", hugePng());
    load("<img src='text.png'><img src='huge.png' width='100000' height='100000'><img src='missing.png'>");
    const auto& elements = webView->page().elements();
    ASSERT_EQ(elements.size(), 3u);
    for (const WebPageElement& element : elements) EXPECT_EQ(element.image, nullptr) << element.url->absoluteString();
    EXPECT_EQ(elements[0].frame.size, (CGSize{WebPage::kImageSide, WebPage::kImageSide}));
    EXPECT_LE(elements[1].frame.size.width, 400) << "no wider than the page";

    std::string deep;
    // The tags are never closed, so each nests in the one before. Unbounded, 16 × 1.1^10000 is
    // beyond what a double can hold, so the size has to be clamped on the way down.
    for (int i = 0; i < 10000; ++i) deep += "<div style='font-size:110%'>";
    deep += "深处";
    // Past the reader's depth the text joins the deepest element kept, its style in bounds.
    load(deep);
    for (const WebPageElement& element : webView->page().elements()) {
        EXPECT_LE(element.style.fontSize, WebPageStyle::kLargestFontSize);
    }
    EXPECT_NE(drawn(), nullptr);
}

// Notes whether the page's first picture was there when the page finished.
struct PictureAtFinish : UIWebViewDelegate {
    // Stays empty until the callback runs, so comparing it with false fails both when the picture
    // came early and when the page never finished.
    std::optional<bool> shown;
    void webViewDidFinishLoad(UIWebView& webView) override {
        shown = !webView.page().elements().empty() && webView.page().elements()[0].image != nullptr;
    }
};

// A document names any file it likes; the view reads only regular files of
// the document's own folder (or the data folder), after the page shows.
TEST_F(WebPagePictureTest, FilePicturesAreReadOnlyFromTheDocumentsFolderAndOnlyRegularFiles) {
    const std::filesystem::path document = folder.path() / "doc";
    std::filesystem::create_directory(document);
    writePicture("doc/inside.png", 40, 20, {0, 200, 0, 255});
    writePicture("secret.png", 40, 20, {200, 0, 0, 255});
    // Both links lie in the document's folder; what differs is where they lead. The one whose
    // target is inside is shown, and the one whose target is outside is refused.
    std::filesystem::create_symlink(document / "inside.png", document / "alias.png");
    std::filesystem::create_symlink(folder.path() / "secret.png", document / "leads-out.png");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that did not check the file type could hang.
    ASSERT_EQ(::mkfifo((document / "fifo.png").c_str(), 0600), 0);
    const int sparse = ::open((document / "sparse.png").c_str(), O_WRONLY | O_CREAT, 0600);
    // Gives the file a length of 1 GiB without writing any data, so it costs almost no disk space,
    // yet reading it whole would take 1 GiB of memory.
    ASSERT_EQ(::ftruncate(sparse, 1L << 30), 0);
    ::close(sparse);

    auto delegate = std::make_shared<PictureAtFinish>();
    webView->setDelegate(delegate);
    // The peak has to be reset before the load, or memory used by earlier tests would count. The
    // growth allowed below is 256 MiB, a quarter of the sparse file's length.
    testsupport::ProcessMemory::resetPeak();
    const long before = testsupport::ProcessMemory::statusKiB("VmRSS:");
    webView->loadHTMLString("<img src='inside.png'><img src='alias.png'><img src='../secret.png'>"
                            "<img src='" + Url::fileURLWithPath(folder / "secret.png").absoluteString() + "'>"
                            "<img src='leads-out.png'><img src='fifo.png'><img src='sparse.png'>",
                            Url::fileURLWithPath((document / "page.html").string()));
    ASSERT_TRUE(driver.waitForPage(*webView));
    EXPECT_LT(testsupport::ProcessMemory::statusKiB("VmHWM:") - before, 256 * 1024) << "the sparse file is not read";
    EXPECT_EQ(delegate->shown, false) << "pictures are read after the page shows";
    const auto& elements = webView->page().elements();
    ASSERT_EQ(elements.size(), 7u);
    for (std::size_t index = 0; index < elements.size(); ++index) {
        // The first two sources, the plain file and the link that stays inside, get a picture; the
        // other five must not.
        EXPECT_EQ(elements[index].image != nullptr, index < 2) << elements[index].url->absoluteString();
    }
}

TEST_F(WebPagePictureTest, PicturesAtLoadedAddressesComeAfterThePageWithinTheLimits) {
    TestServer server;
    const std::string green = textOf(pngOf(40, 20, {0, 200, 0, 255}));
    const std::string huge = textOf(hugePng());
    server.route("GET", "/green.png", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(green, "image/png");
    });
    server.route("GET", "/moved.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/green.png", 302);
    });
    server.route("GET", "/huge.png", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(huge, "image/png");
    });
    server.route("GET", "/text.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("not a png", "image/png");
    });
    // An error's body is no picture, even one that decodes.
    server.route("GET", "/gone.png", [&](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content(green, "image/png");
    });
    // A fetched picture never leads to a local file.
    writePicture("local.png", 40, 20, {0, 200, 0, 255});
    const std::string local = Url::fileURLWithPath(folder / "local.png").absoluteString();
    server.route("GET", "/to-file.png", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(local, 302);
    });
    server.start();

    webView->loadHTMLString("<img src='green.png' width='80'><img src='moved.png'><img src='huge.png'>"
                            "<img src='text.png'><img src='gone.png'><img src='to-file.png'>",
                            Url::parse(server.baseUrl() + "/"));
    ASSERT_TRUE(driver.waitForPage(*webView));
    EXPECT_FALSE(webView->isLoadingPictures());
    const auto& elements = webView->page().elements();
    ASSERT_EQ(elements.size(), 6u);
    ASSERT_NE(elements[0].image, nullptr);
    EXPECT_EQ(elements[0].frame.size, (CGSize{80, 40})) << "laid out again with its picture";
    ASSERT_NE(elements[1].image, nullptr) << "through the redirect";
    EXPECT_EQ(elements[1].frame.size, (CGSize{40, 20}));
    // In order: the oversized header, the body that is no PNG, the 404 and the redirect to a local
    // file. Each keeps the default square box.
    for (std::size_t index : {2u, 3u, 4u, 5u}) {
        EXPECT_EQ(elements[index].image, nullptr) << index;
        EXPECT_EQ(elements[index].frame.size, (CGSize{WebPage::kImageSide, WebPage::kImageSide})) << index;
    }
    UIImageRef picture = drawn();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(picture->CGImage(), 40, 20), {0, 200, 0, 255}, 8));

    // Stopping stops the pictures still coming too.
    webView->loadHTMLString("<img src='moved.png'>", Url::parse(server.baseUrl() + "/"));
    // Waits for the page alone, since waitForPage also lets the pictures finish and there would be
    // nothing left to stop.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !webView->isLoading(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(webView->isLoadingPictures());
    webView->stopLoading();
    EXPECT_FALSE(webView->isLoadingPictures());
    // Gives a late answer the chance to arrive, so the check below shows that it is dropped and
    // not just still on its way.
    driver.settle();
    EXPECT_EQ(webView->page().elements().at(0).image, nullptr);
}

TEST(WebPageLoadTest, ABodyLongerThanItsLimitFailsTheLoad) {
    UIDriver driver;
    TestServer server;
    server.route("GET", "/body", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(5000, 'x'), "application/octet-stream");
    });
    server.start();
    // The body is 5000 bytes, so the two passes sit on either side of the boundary: a body exactly
    // as long as the limit is accepted, and one byte over fails.
    for (const std::size_t limit : {5000u, 4999u}) {
        std::optional<std::size_t> received;
        ErrorRef error;
        bool ended = false;
        WebPageLoad::Handlers handlers;
        handlers.shouldRedirect = [](const net::URLRequest&) { return true; };
        // Both handlers write to locals of this pass and set the flag last. The loop below waits
        // on that flag, so either outcome ends the wait.
        handlers.finished = [&](const net::URLResponseRef&, Bytes body, bool) { received = body.size(), ended = true; };
        handlers.failed = [&](const ErrorRef& failure) { error = failure, ended = true; };
        handlers.maxBodySize = limit;
        auto load = WebPageLoad::start(net::URLRequest(*Url::parse(server.baseUrl() + "/body")), std::move(handlers));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return ended; }, std::chrono::seconds(10)));
        if (limit == 5000) {
            EXPECT_EQ(received, 5000u);
        } else {
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->code(), net::URLError::kDataLengthExceedsMaximum);
        }
    }
}

}  // namespace
}  // namespace velora::platform::ui
