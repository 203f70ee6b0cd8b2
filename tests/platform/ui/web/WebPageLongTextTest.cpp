// A long text on a web page: its runs go in pieces that read and wrap as
// the run, and the page is laid out in steps that place every element
// where laying it out at once does.
#include "platform/ui/web/WebPage.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/UIFont.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/web/HTMLPageReader.h"

namespace velora::platform::ui {
namespace {

const Url kBlankPage = *Url::parse("about:blank");

std::string repeated(const std::string& part, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += part;
    return text;
}

TEST(WebPageLongTextTest, ALongRunGoesInPiecesThatReadAsTheRun) {
    const std::size_t length = WebPage::kLongestRun * 5 / 2;
    for (const std::string& run : {repeated("word12 ", length) + "end", repeated("中文没有空格𠀀", length),
                                   repeated("长句 ", WebPage::kLongestRun / 3) + repeated("无空格", length)}) {
        SCOPED_TRACE(run.substr(0, 24));
        const WebPage page = HTMLPageReader::read("<h1>title</h1><p>" + run + "</p><p>after</p>", kBlankPage);
        EXPECT_EQ(page.text(), "title\n" + run + "\nafter");
        const auto& elements = page.elements();
        ASSERT_GE(elements.size(), 5u);
        for (std::size_t index = 1; index + 1 < elements.size(); ++index) {
            EXPECT_LE(elements[index].text.size(), WebPage::kLongestRun);
            EXPECT_NE(static_cast<unsigned char>(elements[index].text[0]) & 0xC0, 0x80) << "cut inside a character";
            EXPECT_EQ(elements[index].startsLine, index == 1);
        }
    }
}

// A line longer than a piece wraps into the lines it wraps into whole: no
// piece starts a line of its own where the one before it ended part-way.
TEST(WebPageLongTextTest, ALongLineReadsOnInFullLinesAcrossItsPieces) {
    const UIFont font = UIFont::systemFontOfSize(WebPage::kFontSize);
    for (const std::string& line : {repeated("中文没有空格的一段很长的小说正文𠀀", WebPage::kLongestRun * 4),
                                    repeated("word12 ", WebPage::kLongestRun * 4) + "end"}) {
        for (const CGFloat width : {818.0, 333.0}) {
            SCOPED_TRACE(line.substr(0, 12) + " " + std::to_string(width));
            WebPage page = WebPage::fromPlainText("before\n" + line + "\nafter");
            ASSERT_GT(page.elements().size(), 4u);
            const CGFloat wrapped = UIStringDrawing::sizeWithFont(line, font, {width, WebPage::kUnboundedHeight},
                                                                  UILineBreakMode::CharacterWrap).height;
            const CGFloat lineHeight = UIStringDrawing::sizeWithFont("x", font).height;
            // Each piece rounds its height up to a whole point.
            const auto pieces = static_cast<CGFloat>(page.elements().size() - 2);
            EXPECT_NEAR(page.layOut(width), wrapped + 2 * lineHeight, pieces);
            EXPECT_EQ(page.text(), "before\n" + line + "\nafter");
            // Laid out again, at another width too, it reads the same.
            page.layOut(width == 818 ? 333 : 818);
            EXPECT_NEAR(page.layOut(width), wrapped + 2 * lineHeight, pieces);
            EXPECT_EQ(page.text(), "before\n" + line + "\nafter");
        }
    }
}

// Paused at every line's end, or at a bottom, the layout places each
// element where a layout at once does, centred lines and table cells too.
TEST(WebPageLongTextTest, AStepwiseLayoutPlacesAsTheWholeOne) {
    const std::string html = "<center>centred heading</center><p>" + repeated("一段很长的中文 words ", 60000) +
                             "</p><table><tr><td>cell one</td><td>cell two</td></tr></table>" +
                             repeated("<p align='center'>short line</p><p>another line</p>", 2000);
    for (const CGFloat width : {818.0, 333.0}) {
        SCOPED_TRACE(width);
        WebPage whole = HTMLPageReader::read(html, kBlankPage);
        const CGFloat height = whole.layOut(width);
        for (const bool everyLine : {true, false}) {
            WebPage stepped = HTMLPageReader::read(html, kBlankPage);
            stepped.beginLayOut(width);
            CGFloat bottom = 0;
            int steps = 0;
            while (!stepped.layOutMore(bottom, [everyLine] { return everyLine; })) {
                EXPECT_LT(stepped.laidOutCount(), stepped.elements().size());
                if (!everyLine) {
                    EXPECT_GE(stepped.laidOutHeight(), bottom);
                }
                bottom += 500;
                ++steps;
            }
            EXPECT_GT(steps, 10);
            EXPECT_EQ(stepped.laidOutHeight(), height);
            ASSERT_EQ(stepped.elements().size(), whole.elements().size());
            for (std::size_t index = 0; index < whole.elements().size(); ++index) {
                ASSERT_EQ(stepped.elements()[index].frame, whole.elements()[index].frame) << "element " << index;
            }
        }
    }
}

}  // namespace
}  // namespace velora::platform::ui
