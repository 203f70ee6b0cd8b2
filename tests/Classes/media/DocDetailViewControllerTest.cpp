#include "Classes/media/DocDetailViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Classes/media/DocumentSource.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/net/URLProtocol.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/graphics/ReferenceImage.h"
#include "support/documents/TestDocuments.h"
#include "platform/ui/ScreenSnapshot.h"
#include "support/app/TransferScreenFixture.h"
#include "transport/WvCachingURLProtocol.h"

namespace velora::app {
namespace {

using testsupport::ClockedPump;
using testsupport::TestDocuments;

const std::string kChinese = "云端文档：中文内容";

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
Bytes encoded(const std::string& utf8, const char* charset) { return bytesOf(*TextEncoding::encode(utf8, charset)); }

struct TextCase {
    std::string name;
    Bytes bytes;
    std::string shown;
};

// Chinese in either national encoding and in UTF-8.
std::vector<TextCase> chineseTexts() {
    return {
        {"gb18030.txt", encoded(kChinese + "𠀀", TextEncoding::kGb18030), kChinese + "𠀀"},
        {"gbk.TXT", encoded(kChinese, TextEncoding::kGbk), kChinese},
        {"utf8.txt", bytesOf(kChinese), kChinese},
    };
}

class DocDetailViewControllerTest : public testsupport::TransferScreenFixture {
protected:
    // Where the application's split view shows its detail navigation, bar and all.
    static constexpr CGRect kDetailFrame{{208, 20}, {816, 748}};

    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<DocDetailViewController> viewer;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markDocumentScreens(screenDriver.layoutCheck());
        navigation = std::make_shared<UINavigationController>(root);
        screenDriver.keyWindow()->setRootViewController(navigation);
        navigation->view()->setFrame(kDetailFrame);
        screenDriver.settle();
    }
    void TearDown() override {
        screenDriver.keyWindow()->setRootViewController(nullptr);
        viewer.reset();
        navigation.reset();
        TransferScreenFixture::TearDown();
    }

    std::string writeFile(const std::string& name, const Bytes& bytes) {
        const std::string path = (folder.path() / name).string();
        FileManager::defaultManager().writeAtomically(path, bytes);
        return path;
    }
    void open(const std::string& title, std::optional<std::string> docURL, bool local, std::uint8_t buttonType = 0) {
        viewer = std::make_shared<DocDetailViewController>();
        viewer->setTitle(title);
        viewer->setDocURL(std::move(docURL));
        viewer->setIsLocalFile(local);
        viewer->setButtonType(buttonType);
        navigation->pushViewController(viewer, false);
        screenDriver.settle();
        ASSERT_TRUE(ClockedPump::until(screenDriver, [&] { return !viewer->webView()->isLoading(); }));
        // The indicator fades out.
        screenDriver.clock().advance(seconds(1));
        screenDriver.settle();
    }
    std::string shownText() const { return viewer->webView()->page().text(); }
    bool failed() const { return viewer->title() == DocDetailViewController::kFailedTitle; }
    static bool cachingRegistered() {
        const auto found = net::URLProtocol::classForRequest(URLRequest(*Url::parse("http://127.0.0.1/doc.pdf")));
        return found && found->name == transport::WvCachingURLProtocol::kClassName;
    }
};

// Chinese text in either national encoding, UTF-8 Chinese and plain ASCII
// all show as the same characters.
TEST_F(DocDetailViewControllerTest, LocalTextIsDecodedInEachEncoding) {
    auto cases = chineseTexts();
    cases.push_back({"bom.txt", bytesOf("\xEF\xBB\xBF" + kChinese), kChinese});
    cases.push_back({"ascii.txt", bytesOf("plain words"), "plain words"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.name, writeFile(c.name, c.bytes), true);
        EXPECT_NE(shownText().find(c.shown), std::string::npos) << shownText();
        EXPECT_TRUE(viewer->isStartShow());
        EXPECT_FALSE(viewer->isHUDShown());
        navigation->popViewControllerAnimated(false);
        screenDriver.settle();
    }
}

// A text file shows as its lines, character for character: its tags fetch
// nothing, lead nowhere and hide nothing.
TEST_F(DocDetailViewControllerTest, ATextShowsAsItsLinesAndItsMarkupAsText) {
    server.routePrefix("GET", "/seen/", [](const auto&, auto& response) { response.set_content("x", "image/png"); });
    const std::string lines[] = {
        "<b>bold</b> <between angles> words",
        "<img src=\"" + server.baseUrl() + "/seen/pixel.png\">",
        "<a href=\"" + server.baseUrl() + "/seen/away\">away</a>",
        "",
        "第二章 标题",
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    open("notes.txt", writeFile("notes.txt", bytesOf(text)), true);
    EXPECT_EQ(shownText(), lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n\n" + lines[4]);
    for (const auto& element : viewer->webView()->page().elements()) {
        EXPECT_EQ(element.kind, WebPageElement::Kind::Text) << element.text;
    }
    ASSERT_TRUE(ClockedPump::until(screenDriver, [&] { return !viewer->webView()->isLoadingPictures(); }));
    EXPECT_TRUE(requestsTo("/seen/").empty());
}

// The last extension tells a text, in two forms only; a document that
// plainly begins as a PDF shows as one whatever its name.
TEST_F(DocDetailViewControllerTest, TheLastExtensionTellsATextAndAPdfShowsAsAPdf) {
    const Bytes pdf = TestDocuments::pdf({"季度报告"});
    for (const std::string name : {"季度.txt.pdf", "季度.txt"}) {
        SCOPED_TRACE(name);
        open(name, writeFile(name, pdf), true);
        EXPECT_FALSE(failed());
        EXPECT_NE(viewer->webView()->page().pdf(), nullptr);
        EXPECT_NE(shownText().find("季度报告"), std::string::npos) << shownText();
        navigation->popViewControllerAnimated(false);
        screenDriver.settle();
    }
    EXPECT_TRUE(DocumentSource::isText("notes.TXT"));
    EXPECT_FALSE(DocumentSource::isText("notes.txt.bak"));

    // notes.Txt goes to the web view as a file, which shows it by its type.
    const std::string path = writeFile("notes.Txt", bytesOf("<i>x</i>"));
    open("notes.Txt", path, true);
    ASSERT_TRUE(viewer->webView()->request());
    EXPECT_EQ(viewer->webView()->request()->url().scheme(), "file");
}

TEST_F(DocDetailViewControllerTest, RemoteTextIsFetchedOnceAndDecoded) {
    const Bytes body = encoded(kChinese, TextEncoding::kGb18030);
    server.route("GET", "/doc/notes.txt", [body](const auto&, auto& response) {
        response.set_content(std::string(body.begin(), body.end()), "application/octet-stream");
    });
    open("notes.txt", server.baseUrl() + "/doc/notes.txt", false);
    EXPECT_NE(shownText().find(kChinese), std::string::npos);
    EXPECT_EQ(requestsTo("/doc/notes.txt").size(), 1u);
}

// A text too long to lay out at once shows its beginning under a notice,
// the character split by the cut left out, whether read from a file or
// fetched, from its own address or the cloud's.
TEST_F(DocDetailViewControllerTest, ALongTextShowsItsBeginningUnderANotice) {
    std::string text = "开头";
    while (text.size() < DocumentSource::kLargestText * 2) text += "一行中文𠀀\n";
    text += "结尾";
    const Bytes body = encoded(text, TextEncoding::kGb18030);
    server.route("GET", "/doc/long.txt", [body](const auto&, auto& response) {
        response.set_content(std::string(body.begin(), body.end()), "application/octet-stream");
    });
    // A cloud document's download address does not carry its name.
    const auto cloudCopy = cloud->store().addContent(cloud->store().rootCatalogID(), "long.txt", body);
    const std::pair<std::string, bool> documents[] = {{writeFile("long.txt", body), true},
                                                      {server.baseUrl() + "/doc/long.txt", false},
                                                      {cloud->downloadUrl(cloudCopy.value.contentID), false}};
    for (const auto& [document, local] : documents) {
        SCOPED_TRACE(document);
        open("long.txt", document, local);
        const std::string shown = shownText();
        EXPECT_TRUE(shown.starts_with("文档较大，这里只显示前 2 MB。\n开头一行中文𠀀")) << shown.substr(0, 80);
        EXPECT_EQ(shown.find("结尾"), std::string::npos);
        EXPECT_EQ(shown.find("\xEF\xBF\xBD"), std::string::npos) << "no character misread at the cut";
        EXPECT_TRUE(viewer->isStartShow());
        navigation->popViewControllerAnimated(false);
        screenDriver.settle();
    }
}

// Documents downloaded from the cloud: text in each Chinese encoding, and a
// PDF whether it comes typed or as bare bytes under an address without suffix.
TEST_F(DocDetailViewControllerTest, CloudDocumentsShowWhateverTheirEncodingOrType) {
    // Text is told by its name, the viewer's title, whatever its address;
    // under another title the web view tells it by its content.
    const auto seed = [&](const std::string& name, Bytes bytes) {
        const auto added = cloud->store().addContent(cloud->store().rootCatalogID(), name, std::move(bytes));
        return cloud->downloadUrl(added.value.contentID);
    };
    for (const bool named : {true, false}) {
        for (const auto& text : chineseTexts()) {
            SCOPED_TRACE(text.name + (named ? " named" : " unnamed"));
            open(named ? text.name : "文档", seed(text.name, text.bytes), false);
            EXPECT_NE(shownText().find(text.shown), std::string::npos) << shownText();
            navigation->popViewControllerAnimated(false);
            screenDriver.settle();
        }
    }

    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "octet-stream" : "application/pdf");
        cloud->documentTypes().sendAsBinary(binary);
        const std::string page = binary ? "云端报告 bytes" : "云端报告 typed";
        open("report.pdf", seed(binary ? "bare.pdf" : "typed.pdf", TestDocuments::pdf({page})), false);
        EXPECT_FALSE(failed());
        EXPECT_NE(shownText().find(page), std::string::npos) << shownText();
        navigation->popViewControllerAnimated(false);
        screenDriver.settle();
    }
    cloud->documentTypes().sendAsBinary(false);
}

// A remote address with blanks or Chinese is loaded escaped.
TEST_F(DocDetailViewControllerTest, RemoteAddressIsLoadedEscaped) {
    server.routePrefix("GET", "/doc/", [](const auto&, auto& response) {
        response.set_content("<p>escaped page</p>", "text/html");
    });
    open("文档", server.baseUrl() + "/doc/my 文档.html", false);
    EXPECT_NE(shownText().find("escaped page"), std::string::npos);
    EXPECT_TRUE(viewer->isStartShow());
    const auto asked = requestsTo("/doc/");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].path, "/doc/my 文档.html");
}

// A load that fails, and an address the viewer refuses to load, both end
// with the failure title and no indicator; the next appearance tries again.
TEST_F(DocDetailViewControllerTest, FailuresShowConnectionFailedAndRetryOnNextAppearance) {
    for (const std::string& address : {std::string("file:///etc/passwd"), std::string("javascript:alert(1)"),
                                       std::string("ftp://127.0.0.1/a.txt")}) {
        SCOPED_TRACE(address);
        open("doc", address, false);
        EXPECT_TRUE(failed());
        EXPECT_FALSE(viewer->isHUDShown());
        EXPECT_FALSE(viewer->webView()->request());
        EXPECT_EQ(shownText(), "");
        navigation->popViewControllerAnimated(false);
        screenDriver.settle();
    }

    // Documents the web view cannot show fail the same way.
    for (const auto& [name, bytes] :
         {std::pair{"cut.pdf", bytesOf("%PDF-1.4")}, std::pair{"book.zip", bytesOf("PK\x03\x04")}}) {
        SCOPED_TRACE(name);
        open(name, writeFile(name, bytes), true);
        ASSERT_TRUE(ClockedPump::until(screenDriver, [&] { return failed(); }));
        EXPECT_FALSE(viewer->isHUDShown());
        navigation->popViewControllerAnimated(false);
        screenDriver.settle();
    }

    open("missing.pdf", (folder.path() / "missing.pdf").string(), true);
    EXPECT_TRUE(failed());
    EXPECT_FALSE(viewer->isStartShow());
    EXPECT_FALSE(viewer->isHUDShown());

    // Back from a pushed screen: the document is read again.
    writeFile("missing.pdf", TestDocuments::pdf({"文档"}));
    auto cover = std::make_shared<UIViewController>();
    navigation->pushViewController(cover, false);
    screenDriver.settle();
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(ClockedPump::until(screenDriver, [&] { return viewer->isStartShow(); }));
}

// An Office document that cannot be converted, or not in time, says so in
// the viewer's own language.
TEST_F(DocDetailViewControllerTest, AFailedConversionSaysWhyInChinese) {
    open("cut.docx", writeFile("cut.docx", bytesOf("PK\x03\x04 and no more of a package")), true);
    ASSERT_TRUE(ClockedPump::until(screenDriver, [&] { return !viewer->title().empty() && viewer->title() != "cut.docx"; }));
    EXPECT_EQ(viewer->title(), DocDetailViewController::kConversionFailedTitle);
    EXPECT_FALSE(viewer->isHUDShown());
    navigation->popViewControllerAnimated(false);
    screenDriver.settle();

    viewer = std::make_shared<DocDetailViewController>();
    viewer->setTitle("slow.rtf");
    viewer->setDocURL(writeFile("slow.rtf", bytesOf("{\\rtf1\\ansi slow\\par}")));
    viewer->setIsLocalFile(true);
    viewer->view();
    viewer->webView()->setConversionLimit(std::chrono::milliseconds(1));
    navigation->pushViewController(viewer, false);
    ASSERT_TRUE(ClockedPump::until(screenDriver, [&] { return viewer->title() != "slow.rtf"; }));
    EXPECT_EQ(viewer->title(), DocDetailViewController::kConversionTimedOutTitle);
}

TEST_F(DocDetailViewControllerTest, NoDocumentStaysBlankWithoutIndicator) {
    open("none", std::nullopt, false);
    EXPECT_FALSE(viewer->isHUDShown());
    EXPECT_FALSE(viewer->webView()->request());
    EXPECT_FALSE(failed());
}

// The toolbar lies over the navigation view; buttonType 1 has no back button.
TEST_F(DocDetailViewControllerTest, ToolbarCarriesBackButtonUnlessButtonTypeIsSet) {
    open("a.txt", writeFile("a.txt", bytesOf("a")), true);
    auto toolbar = viewer->navToolbar();
    ASSERT_TRUE(toolbar && toolbar->superview() == navigation->view());
    EXPECT_EQ(toolbar->frame(), DocDetailViewController::kToolbarFrame);
    EXPECT_TRUE(screenDriver.viewWithText(DocDetailViewController::kToolbarTitle));
    auto back = std::dynamic_pointer_cast<UIButton>(screenDriver.viewWithText("  返回"));
    ASSERT_TRUE(back);
    screenDriver.tap(*back);
    screenDriver.clock().advance(seconds(1));
    screenDriver.settle();
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_FALSE(toolbar->superview());

    open("b.txt", writeFile("b.txt", bytesOf("b")), true, 1);
    EXPECT_TRUE(screenDriver.viewWithText(DocDetailViewController::kToolbarTitle));
    EXPECT_FALSE(screenDriver.viewWithText("  返回"));
}

// The document cache takes http loads only while the viewer is shown.
TEST_F(DocDetailViewControllerTest, CachingProtocolIsRegisteredWhileShown) {
    EXPECT_FALSE(cachingRegistered());
    open("a.txt", writeFile("a.txt", bytesOf("a")), true);
    EXPECT_TRUE(cachingRegistered());
    navigation->popViewControllerAnimated(false);
    screenDriver.settle();
    EXPECT_FALSE(cachingRegistered());
}

}  // namespace
}  // namespace velora::app

namespace velora::app {
namespace {

// The viewer on Chinese text held in GB18030, under its toolbar strip.
TEST_F(DocDetailViewControllerTest, ChineseTextMatchesItsReviewedPicture) {
    const std::string text = "云端文档使用说明\n\n一、上传：在本地文档中选择文件，点击上传按钮。\n"
                             "二、下载：在云端文档中点击下载按钮，文件保存到本地文档。\n三、分享：点击分享按钮获取外链。";
    open("使用说明.txt", writeFile("使用说明.txt", encoded(text, TextEncoding::kGb18030)), true);
    EXPECT_NE(shownText().find("一、上传"), std::string::npos);
    testsupport::ReferenceImage::expectMatches(*ScreenSnapshot::image(),
                                               testsupport::ReferenceImage::beside("Classes/media", "document-viewer.png"), 3);
}

}  // namespace
}  // namespace velora::app
