/*
 * Checks the escaping inside vCard values, where \/ separates list items and ; separates the
 * components of an item. Splitting a list leaves its items escaped, while splitting components
 * also unescapes them, so a value is taken apart in that order.
 */
#include "Classes/contacts/vcard/VCardValueScanner.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

using Texts = std::vector<std::string>;

TEST(VCardValueScannerTest, InsertFilterEscapesEverySemicolon) {
    EXPECT_EQ(VCardValueScanner::insertFilter(std::string("a;b;;c")), "a\\;b\\;\\;c");
    EXPECT_EQ(VCardValueScanner::insertFilter(std::string("plain")), "plain");
    EXPECT_EQ(VCardValueScanner::insertFilter(std::nullopt), std::nullopt);
    // The second argument is what each semicolon is replaced with, in place of the default escaped
    // semicolon.
    EXPECT_EQ(VCardValueScanner::insertFilter(std::string("x;y"), "|"), "x|y");
}

TEST(VCardValueScannerTest, ListsSplitAtUnescapedSeparators) {
    struct Case {
        const char* value;
        Texts items;
    };
    // Backslashes are read in pairs from the left: in a\\/b the first two form an escaped
    // backslash, so the slash separates nothing. An empty value is still one empty item.
    for (const Case& c : {Case{"", {""}}, Case{"a", {"a"}}, Case{"a\\/b", {"a", "b"}}, Case{"a\\/\\/b", {"a", "", "b"}},
                          Case{"a\\\\/b", {"a\\\\/b"}}, Case{"a\\;b\\/c", {"a\\;b", "c"}}, Case{"x\\", {"x\\"}}}) {
        EXPECT_EQ(VCardValueScanner::splitList(c.value), c.items) << c.value;
    }
}

TEST(VCardValueScannerTest, ComponentsKeepTheirPlacesAndDropEmptyOnesAtTheEnd) {
    struct Case {
        const char* item;
        Texts components;
    };
    for (const Case& c : {Case{";Zhang;;San;;;", {"", "Zhang", "", "San"}}, Case{";;;;;;", {}}, Case{"", {}},
                          Case{"San", {"San"}}, Case{"a\\;b;c", {"a;b", "c"}}, Case{"a\\\\;b", {"a\\", "b"}},
                          Case{"a\\xb", {"a\\xb"}}}) {
        EXPECT_EQ(VCardValueScanner::splitComponents(c.item), c.components) << c.item;
    }
}

TEST(VCardValueScannerTest, WhatIsEscapedComesBackUnchanged) {
    for (const char* text : {"plain", "a;b", "back\\slash", "\\/", "end\\", ";;", "\\;", "中文;\\/x"}) {
        // The tail shows whether a text ending in a backslash swallows the separator after it.
        EXPECT_EQ(VCardValueScanner::splitComponents(VCardValueScanner::escapeComponent(text) + ";tail"),
                  (Texts{text, "tail"}))
            << text;
        Texts items = VCardValueScanner::splitList(VCardValueScanner::joinList(
            {VCardValueScanner::escapeItem(text), VCardValueScanner::escapeItem("next")}));
        ASSERT_EQ(items.size(), 2u) << text;
        EXPECT_EQ(VCardValueScanner::unescape(items[0]), text);
    }
}

}  // namespace
}  // namespace velora::app
