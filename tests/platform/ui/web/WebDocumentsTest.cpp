#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/FileSystemConfinement.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/web/OfficeInstance.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/web/WebDocumentKind.h"
#include "platform/ui/testing/LayoutCheck.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/ProcessEnd.h"
#include "support/system/TempDirectory.h"
#include "support/documents/TestDocuments.h"
#include "support/foundation/Octets.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/ViewPicture.h"
#include "testserver/TestServer.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::platform::ui;
using velora::platform::ui::testing::LayoutCheck;
using velora::platform::ui::testing::UIDriver;
using velora::testserver::TestServer;
using velora::testsupport::bytesOf;
using velora::testsupport::ProcessEnd;
using velora::testsupport::Rgba;
using velora::testsupport::TempDirectory;
using velora::testsupport::TestDocuments;
using velora::testsupport::TestPictures;

namespace {

// The PDF with a password-protection entry whose password is not empty:
// readers cannot open it without one.
Bytes locked(const Bytes& pdf) {
    std::string text(pdf.begin(), pdf.end());
    const std::string hex32 = "<" + std::string(64, 'a') + ">";
    const std::size_t trailer = text.rfind("trailer");
    text.insert(text.find("<<", trailer) + 2, " /Encrypt << /Filter /Standard /V 1 /R 2 /Length 40 /P -4 /O " + hex32 +
                                                  " /U " + hex32 + " >> /ID [<00112233445566778899aabbccddeeff> " +
                                                  "<00112233445566778899aabbccddeeff>]");
    return bytesOf(text);
}

Bytes pngOf(int width, int height) {
    return *graphics::PngCodec::encode(
        TestPictures::make(width, height, [](int x, int) { return TestPictures::opaque(x < 10 ? 0xff0000 : 0x00ff00); }));
}

// Converted documents are kept in a data folder of the test's.
class ScopedDataDirectory {
public:
    ScopedDataDirectory() { Paths::setDataDirectory(folder_.path().string()); }
    ~ScopedDataDirectory() { Paths::setDataDirectory(""); }

private:
    TempDirectory folder_;
};

class LoadRecorder : public UIWebViewDelegate {
public:
    std::vector<std::string> events;

    void webViewDidFinishLoad(UIWebView&) override { events.push_back("finish"); }
    void webViewDidFailLoadWithError(UIWebView&, const ErrorRef& error) override {
        events.push_back("fail " + error->domain() + " " + std::to_string(error->code()));
    }
};

// The office suites kept for this process's conversions: the processes
// started with the placeholder document that leads their process group.
std::vector<std::string> keptOfficeSuites() {
    const std::string placeholder = OfficeInstance::profileDirectory() + "/kept-open.txt";
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        std::ifstream commandLine(entry.path() / "cmdline");
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(commandLine, argument, '\0');) arguments.push_back(argument);
        if (std::find(arguments.begin(), arguments.end(), placeholder) == arguments.end()) continue;
        std::ifstream status(entry.path() / "stat");
        std::string field, group;
        for (int index = 1; index <= 5 && status >> field; ++index) group = field;
        if (group == pid) kept.push_back(pid);
    }
    return kept;
}

// Kills the process group that the process leads, and waits until its leader has ended.
void endProcessGroup(const std::string& pid) {
    ASSERT_EQ(::kill(-std::stoi(pid), SIGKILL), 0);
    ASSERT_TRUE(ProcessEnd::await(std::stoi(pid), std::chrono::minutes(1))) << pid;
}

// The environment of a process, by variable name.
std::map<std::string, std::string> environmentOf(const std::string& pid) {
    std::ifstream file("/proc/" + pid + "/environ");
    std::map<std::string, std::string> environment;
    for (std::string variable; std::getline(file, variable, '\0');) {
        const std::size_t equals = variable.find('=');
        if (equals != std::string::npos) environment[variable.substr(0, equals)] = variable.substr(equals + 1);
    }
    return environment;
}

// Pixels of the picture that are plainly red.
int redPixelsIn(const UIImage& picture) {
    const graphics::Image& image = picture.CGImage();
    int red = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const Rgba pixel = TestPictures::pixelAt(image, x, y);
            if (pixel.r > 200 && pixel.g < 80 && pixel.b < 80) ++red;
        }
    }
    return red;
}

Bytes rtfSaying(const std::string& text) { return bytesOf("{\\rtf1\\ansi " + text + "\\par}"); }

class WebDocumentsTest : public ::testing::Test {
protected:
    static constexpr CGFloat kWidth = 400;
    UIDriver driver;
    TempDirectory folder;
    ScopedDataDirectory data;
    std::shared_ptr<LoadRecorder> recorder = std::make_shared<LoadRecorder>();
    std::shared_ptr<UIWebView> webView = std::make_shared<UIWebView>(CGRect{{0, 0}, {kWidth, 600}});

    void SetUp() override {
        webView->setDelegate(recorder);
        driver.show(webView);
    }

    // Loads the document from a file of this name; answers the last event.
    std::string loadFile(const std::string& name, const Bytes& bytes, double seconds = 10) {
        TestPictures::writeFile(folder / name, bytes);
        return load(Url::fileURLWithPath(folder / name), seconds);
    }
    std::string load(const Url& url, double seconds = 10) {
        webView->loadRequest(URLRequest(url));
        EXPECT_TRUE(driver.waitForPage(*webView, seconds));
        return recorder->events.empty() ? "" : recorder->events.back();
    }
    // Every state a test draws also passes the layout check.
    UIImageRef render() {
        EXPECT_EQ(LayoutCheck::describe(LayoutCheck().findingsIn(*webView)), "");
        return velora::testsupport::ViewPicture::drawContent(*webView);
    }
};

}  // namespace

TEST(WebDocumentKindTest, TheTypeThenTheExtensionThenTheBytesDecide) {
    const Bytes pdf = TestDocuments::pdf({"x"});
    const Bytes png = pngOf(4, 4);
    const Bytes zip = bytesOf(std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + std::string(40, '\0'));
    const Bytes binary = {0x00, 0x01, 0xfe, 0xff, 0x00, 0x83, 0x17, 0x00, 0x9a, 0x00};
    struct Case {
        const char* type;
        const char* extension;
        Bytes bytes;
        WebDocumentKind kind;
    };
    const std::vector<Case> cases = {
        {"text/html; charset=utf-8", "", {}, WebDocumentKind::Html},
        {"text/plain", "pdf", bytesOf("%PD"), WebDocumentKind::Text},
        {"text/plain", "", pdf, WebDocumentKind::Pdf},
        {"application/octet-stream", "txt", png, WebDocumentKind::Image},
        {"text/html", "txt", pdf, WebDocumentKind::Html},
        {"application/json;charset=utf-8", "", {}, WebDocumentKind::Text},
        {"application/problem+json", "", {}, WebDocumentKind::Text},
        {"application/octet-stream", "", bytesOf("{\"error\":\"redirect_uri_mismatch\",\"error_code\":21322}"),
         WebDocumentKind::Text},
        {"application/pdf", "", {}, WebDocumentKind::Pdf},
        {"text/rtf", "rtf", bytesOf("{\\rtf1 x}"), WebDocumentKind::Office},
        {"IMAGE/PNG", "", {}, WebDocumentKind::Image},
        {"application/octet-stream", "DOCX", {}, WebDocumentKind::Office},
        {"application/octet-stream", "Txt", {}, WebDocumentKind::Text},
        {"application/octet-stream", "", pdf, WebDocumentKind::Pdf},
        {"application/octet-stream", "", png, WebDocumentKind::Image},
        {"application/octet-stream", "", bytesOf("{\\rtf1\\ansi hello}"), WebDocumentKind::Office},
        {"application/octet-stream", "", bytesOf("<html><body>hi</body></html>"), WebDocumentKind::Html},
        {"application/octet-stream", "", bytesOf("第一行\n"), WebDocumentKind::Text},
        {"application/octet-stream", "bin", {}, WebDocumentKind::Text},
        {"application/octet-stream", "", zip, WebDocumentKind::Unsupported},
        {"application/octet-stream", "", binary, WebDocumentKind::Unsupported},
        {"application/epub+zip", "", zip, WebDocumentKind::Unsupported},
        {"", "epub", pdf, WebDocumentKind::Unsupported},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(webDocumentKindOf(c.type, c.extension, c.bytes), c.kind) << c.type << " ." << c.extension;
    }
}

TEST_F(WebDocumentsTest, PdfPagesStackAtTheViewsWidthWithTheirText) {
    ASSERT_EQ(loadFile("报告.pdf", TestDocuments::pdf({"第一页 季度报告", "Second page"})), "finish");

    const auto& elements = webView->page().elements();
    ASSERT_EQ(elements.size(), 2u);
    const CGFloat pageHeight = kWidth * TestDocuments::kPageHeight / TestDocuments::kPageWidth;
    const CGFloat gap = WebPage::kPageGap;
    EXPECT_EQ(elements[0].frame, (CGRect{{0, 0}, {kWidth, pageHeight}}));
    EXPECT_EQ(elements[1].frame, (CGRect{{0, pageHeight + gap}, {kWidth, pageHeight}}));
    EXPECT_EQ(webView->scrollView().contentSize().height, 2 * pageHeight + gap);
    const std::string text = webView->page().text();
    EXPECT_NE(text.find("第一页 季度报告"), std::string::npos) << text;
    EXPECT_NE(text.find("Second page"), std::string::npos) << text;

    // The band across the top of each page, white below it.
    const CGFloat band = kWidth * TestDocuments::kBandHeight / TestDocuments::kPageWidth;
    UIImageRef first = render();
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(first->CGImage(), 200, static_cast<int>(band / 2)),
                                   TestPictures::opaque(0x1a4dcc), 3));
    EXPECT_EQ(TestPictures::pixelAt(first->CGImage(), 390, static_cast<int>(band) + 5), TestPictures::opaque(0xffffff));
    // Between the pages, the darker backdrop, across the view.
    webView->scrollView().setContentOffset({0, pageHeight - 100});
    UIImageRef between = render();
    for (const int x : {1, 200, 398}) {
        const Rgba backdrop = TestPictures::pixelAt(between->CGImage(), x, static_cast<int>(100 + gap / 2));
        EXPECT_LT(backdrop.r, 0xe0) << x;
        EXPECT_EQ(TestPictures::pixelAt(between->CGImage(), x, 95), TestPictures::opaque(0xffffff)) << x;
    }
    webView->scrollView().setContentOffset({0, pageHeight + gap});
    UIImageRef second = render();
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(second->CGImage(), 200, static_cast<int>(band / 2)),
                                   TestPictures::opaque(0x1a4dcc), 3));
}

TEST_F(WebDocumentsTest, APdfSentAsBytesOfNoTypeShowsAsAPdf) {
    const Bytes pdf = TestDocuments::pdf({"远程文档"});
    TestServer server;
    server.route("GET", "/present/4711", [&pdf](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(pdf.begin(), pdf.end()), "application/octet-stream");
    });
    server.start();
    ASSERT_EQ(load(*Url::parse(server.baseUrl() + "/present/4711")), "finish");
    EXPECT_NE(webView->page().text().find("远程文档"), std::string::npos);
}

// A text is read no further than its first 2 MiB, the character the cut
// splits left out, whether its reply calls it text or its bytes show it: a
// text that never ends still shows.
TEST_F(WebDocumentsTest, ALongTextShowsItsBeginningOnly) {
    constexpr std::size_t kCut = 2 << 20;
    const std::string line = "一行中文𠀀 line\n";
    TestServer server;
    for (const std::string type : {"text/plain; charset=utf-8", "application/octet-stream"}) {
        server.route("GET", "/endless/" + type.substr(0, type.find('/')), [line, type](const httplib::Request&,
                                                                                     httplib::Response& response) {
            response.set_chunked_content_provider(type, [line](std::size_t, httplib::DataSink& sink) {
                std::string chunk = "x";
                while (chunk.size() < 60000) chunk += line;
                return sink.write(chunk.data(), chunk.size());
            });
        });
    }
    server.start();
    std::string text = "x";
    while (text.size() < 3 * kCut) text += line;
    TestPictures::writeFile(folder / "long.txt", bytesOf(text + "结尾"));

    for (const Url& url : {*Url::parse(server.baseUrl() + "/endless/text"),
                           *Url::parse(server.baseUrl() + "/endless/application"),
                           Url::fileURLWithPath(folder / "long.txt")}) {
        SCOPED_TRACE(url.absoluteString());
        // Not laid out to its end: the page is long.
        webView->loadRequest(URLRequest(url));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !webView->isLoading(); }, std::chrono::seconds(10)));
        ASSERT_EQ(recorder->events.back(), "finish");
        const std::string shown = webView->page().text();
        EXPECT_TRUE(shown.starts_with("x一行中文𠀀 line\n")) << shown.substr(0, 40);
        EXPECT_GT(shown.size(), kCut - line.size());
        EXPECT_LE(shown.size(), kCut);
        EXPECT_EQ(shown.find("结尾"), std::string::npos);
        EXPECT_EQ(shown.find("\xEF\xBF\xBD"), std::string::npos) << "no character misread at the cut";
    }
}

// A long page shows its first screens at once, then is laid out a step at
// a time, other work running between the steps, to where laying it out at
// once places it.
TEST_F(WebDocumentsTest, ALongPageShowsAtOnceAndIsLaidOutBetweenOtherWork) {
    std::string text;
    for (int line = 0; line < 5000; ++line) text += "第 " + std::to_string(line) + " 行 line\n";
    TestPictures::writeFile(folder / "lines.txt", bytesOf(text));
    webView->loadRequest(URLRequest(Url::fileURLWithPath(folder / "lines.txt")));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !webView->isLoading(); }, std::chrono::seconds(10)));
    ASSERT_EQ(recorder->events.back(), "finish");
    const WebPage& page = webView->page();
    ASSERT_TRUE(webView->isLayingOut());
    EXPECT_GE(page.laidOutHeight(), webView->bounds().size.height);
    EXPECT_EQ(webView->scrollView().contentSize().height, page.laidOutHeight());

    bool answeredWhileLayingOut = false;
    RunLoop::main().post([&] { answeredWhileLayingOut = webView->isLayingOut(); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !webView->isLayingOut(); }, std::chrono::seconds(120)));
    EXPECT_TRUE(answeredWhileLayingOut);
    WebPage whole = page;
    EXPECT_EQ(webView->scrollView().contentSize().height, whole.layOut(kWidth));
    for (std::size_t index = 0; index < page.elements().size(); ++index) {
        ASSERT_EQ(page.elements()[index].frame, whole.elements()[index].frame) << "line " << index;
    }
}

TEST_F(WebDocumentsTest, APictureFillsTheViewsWidth) {
    ASSERT_EQ(loadFile("photo.png", pngOf(100, 50)), "finish");
    ASSERT_EQ(webView->page().elements().size(), 1u);
    EXPECT_EQ(webView->page().elements()[0].frame, (CGRect{{0, 0}, {kWidth, kWidth / 2}}));
    UIImageRef picture = render();
    EXPECT_EQ(TestPictures::pixelAt(picture->CGImage(), 20, 100), TestPictures::opaque(0xff0000));
    EXPECT_EQ(TestPictures::pixelAt(picture->CGImage(), 300, 100), TestPictures::opaque(0x00ff00));
}

TEST_F(WebDocumentsTest, WhatCannotBeShownFailsAndKeepsThePageShown) {
    ASSERT_EQ(loadFile("before.txt", bytesOf("之前的页面")), "finish");
    const Bytes pdf = TestDocuments::pdf({"第一页", "第二页"});
    const Bytes png = pngOf(8, 8);
    const std::vector<std::pair<std::string, Bytes>> documents = {
        {"archive.zip", bytesOf(std::string("PK\x03\x04", 4) + std::string(60, '\0'))},
        {"book.epub", pdf},
        {"noise", {0x00, 0x01, 0xfe, 0xff, 0x00, 0x83, 0x17, 0x00, 0x9a, 0x00}},
        {"half.pdf", Bytes(pdf.begin(), pdf.begin() + static_cast<long>(pdf.size() / 3))},
        {"empty.pdf", {}},
        {"locked.pdf", locked(pdf)},
        {"garbage.pdf", bytesOf("%PDF-1.4\nnot really a document\n")},
        {"broken.png", Bytes(png.begin(), png.begin() + 20)},
        {"huge.png", pngOf(20000, 1)},
    };
    ASSERT_EQ(graphics::PdfDocument::open(locked(pdf)).failure, graphics::PdfDocument::Failure::Locked);
    for (const auto& [name, bytes] : documents) {
        EXPECT_EQ(loadFile(name, bytes), "fail WebKitErrorDomain 100") << name;
        EXPECT_EQ(webView->page().text(), "之前的页面") << name;
        EXPECT_FALSE(webView->isLoading());
    }
}

// LibreOffice is slow to start: the documents are made once, and each is
// converted by a view of its own, side by side.
TEST(WebOfficeDocumentsTest, OfficeAndRtfDocumentsAreConvertedAndShownAsPdf) {
    UIDriver driver;
    TempDirectory folder;
    ScopedDataDirectory data;
    std::map<std::string, Bytes> documents = TestDocuments::officeDocuments(folder.path().string());
    documents["rtf"] = TestDocuments::rtf();
    std::map<std::string, std::pair<std::shared_ptr<UIWebView>, std::shared_ptr<LoadRecorder>>> views;
    for (const auto& [extension, bytes] : documents) {
        TestPictures::writeFile(folder / ("report." + extension), bytes);
        auto view = std::make_shared<UIWebView>(CGRect{{0, 0}, {400, 600}});
        auto recorder = std::make_shared<LoadRecorder>();
        view->setDelegate(recorder);
        view->loadRequest(URLRequest(Url::fileURLWithPath(folder / ("report." + extension))));
        views[extension] = {view, recorder};
    }
    for (const auto& [extension, shown] : views) {
        ASSERT_TRUE(driver.waitForPage(*shown.first, 240)) << extension;
        EXPECT_EQ(shown.second->events, std::vector<std::string>{"finish"}) << extension;
        ASSERT_NE(shown.first->page().pdf(), nullptr) << extension;
        EXPECT_NE(shown.first->page().text().find(TestDocuments::kOfficeText), std::string::npos)
            << extension << ": " << shown.first->page().text();
    }

    // Converted once: no time is needed the second time.
    auto& [again, recorder] = views.at("docx");
    again->setConversionLimit(Duration::zero());
    again->reload();
    ASSERT_TRUE(driver.waitForPage(*again));
    EXPECT_EQ(recorder->events.back(), "finish");

    // A document not converted within its limit.
    TestPictures::writeFile(folder / "new.rtf", bytesOf("{\\rtf1\\ansi not seen before\\par}"));
    again->setConversionLimit(std::chrono::milliseconds(1));
    again->loadRequest(URLRequest(Url::fileURLWithPath(folder / "new.rtf")));
    ASSERT_TRUE(driver.waitForPage(*again, 30));
    EXPECT_EQ(recorder->events.back(), "fail WebKitErrorDomain 100");
    EXPECT_NE(again->page().text().find(TestDocuments::kOfficeText), std::string::npos) << "the page stays";
}

// The office suite starts once, for the first document: later documents are
// handed to it, unless one of them holds it past its limit.
TEST_F(WebDocumentsTest, LaterDocumentsGoToTheOfficeSuiteKeptRunning) {
    constexpr double kOfficeStart = 240;
    // A suite starting on a busy machine may need more than a user would wait.
    const Duration startLimit = std::chrono::minutes(4);
    webView->setConversionLimit(startLimit);
    EXPECT_EQ(loadFile("first.rtf", rtfSaying("first"), kOfficeStart), "finish");
    const std::vector<std::string> kept = keptOfficeSuites();
    ASSERT_EQ(kept.size(), 1u) << "one is kept after the first conversion";
    // Its home, caches and temporary files are the data folder's, not the user's or the system's.
    const auto environment = environmentOf(kept.front());
    for (const char* folder : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        ASSERT_TRUE(environment.contains(folder)) << folder;
        EXPECT_TRUE(environment.at(folder).starts_with(Paths::dataDirectory() + "/")) << folder << "=" << environment.at(folder);
    }

    EXPECT_EQ(loadFile("second.rtf", rtfSaying("second"), kOfficeStart), "finish");
    EXPECT_NE(webView->page().text().find("second"), std::string::npos) << webView->page().text();
    EXPECT_EQ(keptOfficeSuites(), kept) << "the same one converted it and is still kept";

    webView->setConversionLimit(std::chrono::milliseconds(1));
    EXPECT_EQ(loadFile("third.rtf", rtfSaying("third")), "fail WebKitErrorDomain 100");
    const std::vector<std::string> after = keptOfficeSuites();
    EXPECT_EQ(after.size(), 1u);
    EXPECT_NE(after, kept) << "the one that did not finish in time is replaced";

    webView->setConversionLimit(startLimit);
    EXPECT_EQ(loadFile("fourth.rtf", rtfSaying("fourth"), kOfficeStart), "finish");
    EXPECT_NE(webView->page().text().find("fourth"), std::string::npos);

    // As when the program starts again: the profile is warm, and none is kept.
    endProcessGroup(after.front());
    EXPECT_EQ(loadFile("fifth.rtf", rtfSaying("fifth"), kOfficeStart), "finish");
    EXPECT_EQ(keptOfficeSuites().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(OfficeInstance::profileDirectory() + "/.lock"))
        << "it started for this document and converted it, so it takes the next at once";
}

// The suite makes its hand-over socket in /tmp and leaves it there when it is
// killed: the kept one ended as the data folder moves takes it along.
TEST_F(WebDocumentsTest, AKeptSuiteThatEndsLeavesNoSocketBehind) {
    constexpr double kOfficeStart = 240;
    webView->setConversionLimit(std::chrono::minutes(4));
    EXPECT_EQ(loadFile("first.rtf", rtfSaying("first"), kOfficeStart), "finish");
    // Handed to the kept one, which is up by then.
    EXPECT_EQ(loadFile("second.rtf", rtfSaying("second"), kOfficeStart), "finish");
    const std::string socket = OfficeInstance::handOverSocket(OfficeInstance::profileDirectory());
    ASSERT_TRUE(std::filesystem::is_socket(socket)) << socket;

    ScopedDataDirectory moved;
    EXPECT_EQ(loadFile("third.rtf", rtfSaying("third"), kOfficeStart), "finish");
    EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
}

// The converter reads what the document holds: a picture linked to a file
// outside it does not show, and one linked to a pipe holds nothing up.
TEST_F(WebDocumentsTest, PicturesLinkedOutsideTheDocumentAreNotRead) {
    TempDirectory outside;
    TestPictures::writeFile(outside / "private.png",
                            *graphics::PngCodec::encode(TestPictures::make(
                                64, 64, [](int, int) { return TestPictures::opaque(0xff0000); })));
    ASSERT_EQ(mkfifo((outside / "pipe").c_str(), 0600), 0);

    // A suite starting on a busy machine may need more than a user would wait.
    webView->setConversionLimit(std::chrono::minutes(4));
    const Bytes document = TestDocuments::wordLinkingPictures({outside / "private.png", outside / "pipe"});
    ASSERT_EQ(loadFile("linked.docx", document, 300), "finish");
    ASSERT_NE(webView->page().pdf(), nullptr);
    EXPECT_NE(webView->page().text().find(TestDocuments::kOfficeText), std::string::npos) << webView->page().text();
    EXPECT_EQ(redPixelsIn(*render()), 0);
}

// A package's picture linked to a file the suite may read, in its own
// folder, does not show either: the link is taken out before it converts.
TEST_F(WebDocumentsTest, PicturesLinkedWithinTheSuitesReachAreNotReadEither) {
    std::filesystem::create_directories(OfficeInstance::temporaryDirectory());
    const std::string red = OfficeInstance::temporaryDirectory() + "/red.png";
    TestPictures::writeFile(red, *graphics::PngCodec::encode(TestPictures::make(
                                     64, 64, [](int, int) { return TestPictures::opaque(0xff0000); })));
    webView->setConversionLimit(std::chrono::minutes(4));
    ASSERT_EQ(loadFile("linked.docx", TestDocuments::wordLinkingPictures({red}), 300), "finish");
    EXPECT_NE(webView->page().text().find(TestDocuments::kOfficeText), std::string::npos) << webView->page().text();
    EXPECT_EQ(redPixelsIn(*render()), 0);
}

// A document named as Word, Excel or PowerPoint that is a web page or an
// OpenDocument is not converted: read as what its name says, it is no such
// document. The addresses it names hear nothing, and the suite has no
// network of its own to reach them by.
TEST_F(WebDocumentsTest, ADocumentOfAnotherKindThanItsNameIsNotConvertedAndReachesNoAddress) {
    TestServer listener;
    listener.start();
    const std::string picture = listener.baseUrl() + "/picture.png";
    const std::string style = listener.baseUrl() + "/style.css";
    const std::string page = "<html><head><link rel=\"stylesheet\" href=\"" + style + "\"></head><body><p>" +
                             TestDocuments::kOfficeText + "</p><img src=\"" + picture + "\"></body></html>";
    const std::string body = "<office:body><office:text><text:p>" + std::string(TestDocuments::kOfficeText) +
                             "<draw:frame svg:width=\"2cm\" svg:height=\"2cm\"><draw:image xlink:href=\"" + picture +
                             "\"/></draw:frame></text:p></office:text></office:body>";
    const std::string namespaces =
        " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
        " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
        " xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\"";
    const std::string flat = "<?xml version=\"1.0\"?><office:document" + namespaces +
                             " office:mimetype=\"application/vnd.oasis.opendocument.text\">" + body + "</office:document>";
    const Bytes openDocument = TestDocuments::package(
        {{"mimetype", "application/vnd.oasis.opendocument.text"},
         {"content.xml", "<?xml version=\"1.0\"?><office:document-content" + namespaces + ">" + body +
                             "</office:document-content>"},
         {"META-INF/manifest.xml",
          "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
          "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
          "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
          "</manifest:manifest>"}});
    const std::vector<std::pair<std::string, Bytes>> documents = {
        {"html_as.docx", bytesOf(page)}, {"fodt_as.docx", bytesOf(flat)}, {"odt_as.docx", openDocument},
        {"html_as.xls", bytesOf(page)},  {"html_as.pptx", bytesOf(page)},
    };
    // The first starts the suite, which on a busy machine may need more than a user would wait.
    webView->setConversionLimit(std::chrono::minutes(4));
    for (const auto& [name, bytes] : documents) {
        EXPECT_EQ(loadFile(name, bytes, 300), "fail WebKitErrorDomain 100") << name;
        EXPECT_EQ(listener.recorder().count(), 0u) << name;
    }
    // Its own documents are still converted, and the page shows.
    ASSERT_EQ(loadFile("real.rtf", rtfSaying("converted"), 300), "finish");
    EXPECT_NE(webView->page().text().find("converted"), std::string::npos) << webView->page().text();

    const std::vector<std::string> kept = keptOfficeSuites();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(std::filesystem::read_symlink("/proc/" + kept.front() + "/ns/net"),
              std::filesystem::read_symlink("/proc/self/ns/net"));
}

// Fields of an RTF may name any file: the suite reads none outside its own
// folders, and a pipe named holds nothing up.
TEST_F(WebDocumentsTest, FilesNamedByFieldsAreNotRead) {
    constexpr const char* kSecret = "Confidential";
    TempDirectory outside;
    TestPictures::writeFile(outside / "secret.txt", bytesOf(kSecret));
    TestPictures::writeFile(outside / "secret.svg",
                            bytesOf(std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="60">)") +
                                    R"(<text x="10" y="40" font-size="30">)" + kSecret + "</text></svg>"));
    ASSERT_EQ(mkfifo((outside / "pipe").c_str(), 0600), 0);
    const std::string picture = Url::fileURLWithPath(outside / "secret.svg").absoluteString();
    const std::string pipe = Url::fileURLWithPath(outside / "pipe").absoluteString();
    struct Case {
        std::string name;
        std::string document;
    };
    const std::vector<Case> cases = {
        {"fields.rtf", "{\\rtf1\\ansi shown\\par{\\field{\\*\\fldinst INCLUDEPICTURE \"" + picture +
                           "\" \\\\d}{\\fldrslt }}\\par{\\field{\\*\\fldinst INCLUDETEXT \"" + outside / "secret.txt" +
                           "\"}{\\fldrslt }}\\par}"},
        {"pipe.rtf", "{\\rtf1\\ansi shown\\par{\\field{\\*\\fldinst INCLUDEPICTURE \"" + pipe +
                         "\" \\\\d}{\\fldrslt }}\\par}"},
    };
    // The first starts the suite, which on a busy machine may need more than a user would wait.
    webView->setConversionLimit(std::chrono::minutes(4));
    for (const Case& test : cases) {
        ASSERT_EQ(loadFile(test.name, bytesOf(test.document), 300), "finish") << test.name;
        ASSERT_NE(webView->page().pdf(), nullptr) << test.name;
        // The text of a picture may come apart in letters, as "Confidentia l".
        std::string text = webView->page().text();
        std::erase_if(text, [](unsigned char c) { return std::isspace(c); });
        EXPECT_EQ(text.find(kSecret), std::string::npos) << test.name << ": " << webView->page().text();
        // The later ones go to the suite kept running, within the limit a user waits.
        webView->setConversionLimit(UIWebView::kConversionLimit);
    }
}

// The suite may reach the conversions' folder, but not the user's home, the
// rest of the data folder, the system's temporary folder or root's passwords.
TEST(OfficeSuiteConfinementTest, TheSuiteReachesItsProfileAndNoneOfTheUsersFiles) {
    ScopedDataDirectory data;
    std::filesystem::create_directories(OfficeInstance::temporaryDirectory());
    const auto confinement = FileSystemConfinement::make(OfficeInstance::confinementRules());
    if (!confinement) GTEST_SKIP() << "this kernel has no Landlock";
    ASSERT_NE(getenv("HOME"), nullptr);
    std::string home = std::string(getenv("HOME")) + "/.velora-test-XXXXXX";
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    TempDirectory temporary;
    const std::string conversion = OfficeInstance::temporaryDirectory() + "/document.rtf";
    const std::string elsewhereInData = Paths::cachesDirectory() + "/elsewhere.txt";
    const std::string inHome = home + "/file.txt";
    for (const std::string& path : {conversion, elsewhereInData, inHome, temporary / "file.txt"}) {
        TestPictures::writeFile(path, bytesOf("x"));
    }
    const auto reads = [&](const std::string& path) {
        auto child = confinement->start("sh", {"-c", "cat \"$0\" > /dev/null", path}, {});
        return child && child->wait(std::chrono::seconds(60)).exitStatus == 0;
    };
    EXPECT_TRUE(reads(conversion));
    EXPECT_TRUE(reads("/etc/fonts/fonts.conf"));
    for (const std::string& path : {elsewhereInData, inHome, temporary / "file.txt", std::string("/etc/shadow")}) {
        EXPECT_FALSE(reads(path)) << path;
    }
    std::filesystem::remove_all(home);
}

// Stopping a load ends its converter: nothing is heard of it afterwards.
TEST_F(WebDocumentsTest, StoppingAConversionEndsIt) {
    TestPictures::writeFile(folder / "stopped.rtf", bytesOf("{\\rtf1\\ansi stopped\\par}"));
    webView->loadRequest(URLRequest(Url::fileURLWithPath(folder / "stopped.rtf")));
    driver.settle();
    ASSERT_TRUE(webView->isLoading()) << "converting";
    webView->stopLoading();
    EXPECT_FALSE(webView->isLoading());
    driver.settle();
    EXPECT_TRUE(recorder->events.empty());
}
