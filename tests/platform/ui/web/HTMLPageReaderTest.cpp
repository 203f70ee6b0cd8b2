/*
 * Checks how HTML becomes a WebPage: its title, plain text, links, images and forms, and after
 * layOut() the frame of each element. read() gets the markup, the page's address and, optionally,
 * the charset named by the reply. The tests feed it ordinary, damaged and very deep documents and
 * compare the resulting text, in which blocks are parted by line ends and inline pieces by blanks.
 * Frames have a meaning only once layOut() has been given a width.
 */
#include "platform/ui/web/HTMLPageReader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/UIFont.h"

using namespace velora::platform;
using namespace velora::platform::ui;

namespace {
// The directory and query are there to show that a base element in the document takes the place of
// /dir/.
const Url kPage = *Url::parse("http://127.0.0.1:8080/dir/page.html?x=1");
}

TEST(HTMLPageReaderTest, ReadsTextLinksImagesAndFormsAgainstTheBase) {
    const WebPage page = HTMLPageReader::read(R"html(<html><head><title>  标题
        一 </title><base href="/root/"><style>p{color:red}</style></head>
        <body><p>Hello   <b>world</b>&amp; more</p>
        <a href="next.html">Next <img src="arrow.png" alt="→"></a>
        <a href="javascript:void(0)">Script</a>
        <img src="//cdn.example.com/a.gif" alt="A">
        <form action="login" method="post"><input name="user" value="me"><input type="checkbox" name="keep">
        <select name="lang"><option value="en">English<option value="zh" selected>中文</select>
        <textarea name="note"> hi
        there </textarea><button>Go</button></form></body></html>)html",
                                              kPage);

    // Runs of blanks and line ends inside the title become one blank, and those at its ends go.
    EXPECT_EQ(page.title(), "标题 一");
    // The style sheet gives no text, images stand for themselves by their alt text, and the form
    // adds the input's value, the chosen option, the trimmed note and the button's label.
    EXPECT_EQ(page.text(), "Hello world & more\nNext → Script A\nme zh hi there Go");
    const WebPageElement* next = page.linkWithText("Next →");
    ASSERT_NE(next, nullptr);
    // The base "/root/" is first resolved against the page's address, then next.html against the
    // result.
    EXPECT_EQ(next->url->absoluteString(), "http://127.0.0.1:8080/root/next.html");
    EXPECT_EQ(page.linkWithText("Script"), nullptr) << "a script link is text";
    ASSERT_EQ(page.forms().size(), 1u);
    EXPECT_EQ(page.forms()[0].method, "POST");
    EXPECT_EQ(page.forms()[0].action.absoluteString(), "http://127.0.0.1:8080/root/login");
    // The checkbox isn't ticked and the button has no name, so neither is among the fields.
    EXPECT_EQ(page.formFields(0), (std::vector<std::pair<std::string, std::string>>{
                                      {"user", "me"}, {"lang", "zh"}, {"note", "hi there"}}));
    // The arrow inside the link adds its alt text to the link and isn't an image element, so the
    // picture outside is the one found here. Its address has no scheme and takes http from the
    // page.
    for (const WebPageElement& element : page.elements()) {
        if (element.kind == WebPageElement::Kind::Image) {
            EXPECT_EQ(element.url->absoluteString(), "http://cdn.example.com/a.gif");
        }
    }
}

TEST(HTMLPageReaderTest, TheCharsetComesFromTheReplyOrTheDocument) {
    const std::string gbk = "<title>\xD6\xD0\xCE\xC4</title>";  // 中文 in GBK
    EXPECT_EQ(HTMLPageReader::read(gbk, kPage, "GBK").title(), "中文");
    // The meta element has to come before the title, whose bytes can't be read without it.
    const std::string declared = "<html><head><meta http-equiv='Content-Type' content='text/html; charset=gb2312'>" + gbk;
    EXPECT_EQ(HTMLPageReader::read(declared, kPage).title(), "中文");
    // An unknown charset in the reply is passed over in favour of the one the document declares.
    EXPECT_EQ(HTMLPageReader::read(declared, kPage, "x-no-such-charset").title(), "中文");
}

TEST(HTMLPageReaderTest, DamagedOrDeepDocumentsStillGiveAPage) {
    EXPECT_EQ(HTMLPageReader::read("", kPage).text(), "");
    // libxml2 leaves the unclosed link open around the next paragraph.
    EXPECT_EQ(HTMLPageReader::read("<p>open <a href='x'>link<p>after", kPage).text(), "open link after");
}

// libxml2 gives up on a document nested deeper than 256 elements: past the
// reader's depth the elements are left out, never the words.
TEST(HTMLPageReaderTest, DeeplyNestedDocumentsKeepTheirText) {
    // Repeats open and close depth times around inner. An empty close leaves all the elements
    // open.
    const auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
        std::string html;
        for (int i = 0; i < depth; ++i) html += open;
        html += inner;
        for (int i = 0; i < depth; ++i) html += close;
        return html;
    };
    // In the first case the paragraph 300 levels down has lost its element, so "deeper" stays on
    // the line of "deep", while "after", back at the top, gets a line of its own.
    struct Case {
        std::string html;
        std::string text;
    } cases[] = {
        {"<p>top</p>" + nested(300, "<div>", "deep<p>deeper</p><a href='x'>link</a>", "</div>") + "<p>after</p>",
         "top\ndeep deeper link\nafter"},
        {nested(100000, "<div>", "bottom", ""), "bottom"},
        {nested(1000, "<span>", "in<b>line</b>", "</span>") + "end", "inline end"},
    };
    for (const auto& c : cases) {
        // The message is cut to 60 characters because one document is over 500,000 long.
        EXPECT_EQ(HTMLPageReader::read(c.html, kPage).text(), c.text) << c.html.substr(0, 60);
    }
}

TEST(HTMLPageReaderTest, LayoutPutsBlocksOnLinesAndFindsWhatLiesAtAPoint) {
    WebPage page = HTMLPageReader::read("<p>first</p><p><a href='a'>one</a> <a href='b'>two</a></p>", kPage);
    const CGFloat height = page.layOut(300);
    const CGFloat line = UIFont::systemFontOfSize(WebPage::kFontSize).lineHeight();
    // Two paragraphs make exactly two lines, with no margin between them.
    EXPECT_EQ(height, 2 * line);
    const WebPageElement* two = page.linkWithText("two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->frame.origin.y, line);
    EXPECT_GT(two->frame.origin.x, 0);
    EXPECT_EQ(page.elementAt({two->frame.origin.x + 1, two->frame.origin.y + 1}), two);
    // The first line holds just "first", so near its right edge there is no element.
    EXPECT_EQ(page.elementAt({299, 1}), nullptr);
}

TEST(HTMLPageReaderTest, CentredBlocksLayTheirLinesInTheMiddle) {
    WebPage page = HTMLPageReader::read(
        "<h1 align='center'>title</h1><p>left</p><center><a href='a'>one</a> <a href='b'>two</a></center>", kPage);
    page.layOut(300);
    const auto& elements = page.elements();
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_NEAR(CGRectGetMidX(elements[0].frame), 150, 0.5);
    EXPECT_EQ(elements[1].frame.origin.x, 0) << "not centred";
    // For a centred line the gap before "one" must equal the gap after "two". Either link alone is
    // off the middle.
    const CGFloat left = elements[2].frame.origin.x;
    const CGFloat right = 300 - CGRectGetMaxX(elements[3].frame);
    EXPECT_NEAR(left, right, 0.5) << "the line of two links, as a whole";
    EXPECT_GT(left, 0);
}
