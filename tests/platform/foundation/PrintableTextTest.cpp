#include "platform/foundation/PrintableText.h"

#include <gtest/gtest.h>

using namespace velora::platform;

namespace {

TEST(PrintableTextTest, ControlCharactersAndStrayBytesAreShownEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"Loop 1", "Loop 1"},
        {"明天下午三点开会", "明天下午三点开会"},
        {"", ""},
        {"C:\\music", "C:\\music"},
        // A title that would retitle the terminal and clear it.
        {"\x1b]0;x\x07\x1b[2J", "\\x1b]0;x\\x07\\x1b[2J"},
        {"line\nbreak\r\ttab", "line\\nbreak\\r\\ttab"},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
        // The C1 control sequence introducer and next line as UTF-8.
        {"\xC2\x9B" "31m\xC2\x85", "\\u009b31m\\u0085"},
        {"\xC2\xA0\xC2\xA9", "\xC2\xA0\xC2\xA9"},
        // Bytes that are no UTF-8: a lone introducer, a cut sequence, binary.
        {"\x9B" "2J", "\\x9b2J"},
        {"ab\xE6\x98", "ab\\xe6\\x98"},
        {"\xFF\xFE" "x", "\\xff\\xfex"},
    };
    for (const auto& [raw, shown] : cases) EXPECT_EQ(PrintableText::escaped(raw), shown) << shown;
}

TEST(PrintableTextTest, KeepingLayoutLeavesLineFeedsAndTabsOnly) {
    EXPECT_EQ(PrintableText::escapedKeepingLayout("a\n\tb\r\x1b[Kc"), "a\n\tb\\r\\x1b[Kc");
}

}  // namespace
