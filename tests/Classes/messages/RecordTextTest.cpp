#include "Classes/messages/RecordText.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

// Tags become blanks, then what is left is escaped: a record shows as text,
// and a lone "<" swallows nothing.
TEST(RecordTextTest, MarkupIsFlattenedThenEscaped) {
    struct Case {
        std::string text;
        std::string flattened;
        std::string shown;
    };
    for (const Case& c : {
             Case{"", "", ""},
             Case{"<script>alert(1)</script>", " alert(1) ", " alert(1) "},
             Case{"<b>bold</b> & co", " bold  & co", " bold  &amp; co"},
             // What lies between a "<" and the next ">" counts as a tag.
             Case{"a < b && b > c", "a   c", "a   c"},
             Case{"1 < 2", "1 < 2", "1 &lt; 2"},
             Case{"&amp;", "&amp;", "&amp;amp;"},
             Case{"]]>", "]]>", "]]&gt;"},
             Case{"<a href=\"x\">'q'</a>", " 'q' ", " &#39;q&#39; "},
             // Every copy of a tag goes, wherever it stands.
             Case{"<i>x<i>y", " x y", " x y"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RecordText::flattenHTML(c.text), c.flattened);
        EXPECT_EQ(RecordText::escaped(RecordText::flattenHTML(c.text)), c.shown);
    }
}

TEST(RecordTextTest, LongTextsWrapWithinTheMeasuringBox) {
    const CGFloat line = RecordText::height("字", 807);
    EXPECT_GT(line, 0);
    EXPECT_EQ(RecordText::height("", 807), 0);
    const std::string tenThousand(10000, 'x');
    EXPECT_GT(RecordText::height(tenThousand, 807), line * 5);
    EXPECT_LE(RecordText::height(tenThousand, 807), RecordText::kMeasureHeight);
    EXPECT_EQ(RecordText::flattenHTML(tenThousand), tenThousand);
}

}  // namespace
}  // namespace velora::app
