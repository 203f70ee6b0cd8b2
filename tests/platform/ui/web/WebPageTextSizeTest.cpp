// How big a web page's text is: the size its style gives it, lines as high as
// their font's, and long runs wrapped by characters exactly as the text
// measures itself, so a view sized by measuring holds the whole text.
#include "platform/ui/web/WebPage.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/web/HTMLPageReader.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/ViewPicture.h"

namespace velora::platform::ui {
namespace {

using testing::UIDriver;
using testsupport::Rgba;
using testsupport::TestPictures;

const Url kPage = *Url::parse("about:blank");

CGFloat measured(const std::string& text, CGFloat size, CGFloat width) {
    return UIStringDrawing::sizeWithFont(text, UIFont::systemFontOfSize(size), {width, 1000},
                                         UILineBreakMode::CharacterWrap)
        .height;
}

// Sizes in px and pt reach the text inside, and each line is as high as
// its font's line.
TEST(WebPageTextSizeTest, StyledSizesAreInheritedAndSetTheLineHeight) {
    struct Case {
        std::string html;
        CGFloat size;
    };
    for (const Case& c : {Case{"<p>plain</p>", WebPage::kFontSize}, Case{"<span style='font-size:14px'>x</span>", 14},
                          Case{"<div style='font-size:30px'><p><b>inner</b></p></div>", 30},
                          Case{"<div style='font-size:12pt'>pt</div>", 16},
                          Case{"<div style='font-size:10px'><span style='font-size:200%'>y</span></div>", 20}}) {
        SCOPED_TRACE(c.html);
        WebPage page = HTMLPageReader::read(c.html, kPage);
        ASSERT_EQ(page.elements().size(), 1u);
        EXPECT_EQ(page.elements()[0].style.fontSize, c.size);
        EXPECT_EQ(page.layOut(800), UIFont::systemFontOfSize(c.size).lineHeight());
    }
}

// The record screens size a row's web view by measuring its text at 14
// points in the view's width: the page then needs no more than that.
TEST(WebPageTextSizeTest, WrappingAgreesWithTheMeasuredText) {
    const std::string chinese = "明天下午三点在会议室见，别忘了带上周的报告和新的样品。";
    std::string longChinese;
    for (int i = 0; i < 12; ++i) longChinese += chinese;
    for (const std::string& text : {std::string("short"), std::string(600, 'w'), longChinese,
                                    std::string("mixed 中文 and ASCII, ") + std::string(300, 'i') + "。"}) {
        for (CGFloat width : {807.0, 806.0, 333.0}) {
            SCOPED_TRACE(text.substr(0, 20) + " at " + std::to_string(width));
            WebPage page = HTMLPageReader::read("<span style='font-size:14px'>" + text + "</span>", kPage);
            EXPECT_EQ(page.layOut(width), measured(text, 14, width));
            EXPECT_LE(page.elements()[0].frame.size.width, width);
        }
    }
}

// A text with a clear background draws no fill behind itself: the view's
// own clear background lets what lies under it show.
TEST(WebPageTextSizeTest, AClearBackgroundLeavesWhatIsBehind) {
    UIDriver driver;
    auto under = std::make_shared<UIView>(CGRect{{0, 0}, {200, 60}});
    under->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
    auto webView = std::make_shared<UIWebView>(CGRect{{0, 0}, {200, 60}});
    webView->setBackgroundColor(UIColor::clearColor());
    webView->setOpaque(false);
    webView->loadHTMLString("<span style='font-size:14px;background-color:transparent'>文字</span>", std::nullopt);
    ASSERT_TRUE(driver.waitForPage(*webView));
    under->addSubview(webView);
    UIImageRef picture = testsupport::ViewPicture::drawContent(*under);
    ASSERT_NE(picture, nullptr);
    const WebPageElement& text = webView->page().elements().at(0);
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(picture->CGImage(), static_cast<int>(text.frame.size.width) - 1,
                                                         static_cast<int>(text.frame.size.height) - 1),
                                   {255, 0, 0, 255}, 8));
    EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(picture->CGImage(), 150, 50), {255, 0, 0, 255}, 8));
}

}  // namespace
}  // namespace velora::platform::ui
