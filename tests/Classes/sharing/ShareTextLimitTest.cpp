/*
 * Checks that post length is counted in UTF-16 units and that cutting to 140 units leaves valid
 * UTF-8.
 */
#include "Classes/sharing/ShareTextLimit.h"

#include <gtest/gtest.h>

#include "platform/foundation/Text.h"

namespace velora::app {
namespace {

TEST(ShareTextLimit, CountsUtf16UnitsAndCutsWithoutSplittingAPair) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // two units
    struct Case {
        std::string text;
        std::size_t length;
        std::string cut;
    };
    // In the last two rows the emoji meets the limit. After 139 units its pair would fill units
    // 140 and 141, so it is dropped whole and 139 remain; after 138 it fits exactly and the "y"
    // goes.
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"张三", 2, "张三"},
        {emoji, 2, emoji},
        {std::string("a\0b", 3), 3, std::string("a\0b", 3)},
        {"\xE2\x80\x8F" "abc", 4, "\xE2\x80\x8F" "abc"},  // a right-to-left mark counts
        {std::string(140, 'x'), 140, std::string(140, 'x')},
        {std::string(10000, 'x'), 10000, std::string(140, 'x')},
        {std::string(139, 'x') + emoji, 141, std::string(139, 'x')},
        {std::string(138, 'x') + emoji + "y", 141, std::string(138, 'x') + emoji},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShareTextLimit::length(c.text), c.length) << c.text.size();
        EXPECT_EQ(ShareTextLimit::cut(c.text), c.cut) << c.text.size();
        EXPECT_TRUE(Text::isValidUtf8(ShareTextLimit::cut(c.text)));
    }
    EXPECT_EQ(ShareTextLimit::counterText("张三"), "2/140");
}

}  // namespace
}  // namespace velora::app
