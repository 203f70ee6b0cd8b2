/*
 * Checks the text scanner's return values together with where it stops, since callers build on
 * both. Numbers too large for their type are clamped to its limit, and text that does not match
 * gives an empty optional.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "platform/ui/text/Scanner.h"

using namespace velora::platform::ui;

TEST(ScannerTest, HexNumbersAsTheColourTextsGiveThem) {
    struct Case {
        const char* text;
        std::optional<unsigned> value;
        std::size_t location;
    };
    // Leading blanks count towards the location: two of them plus "0x1F" make 6. In "0xg" no digit
    // follows the prefix, so only the "0" is read and the scanner stops at 1. Ten F digits are
    // consumed in full although the value is clamped.
    for (const Case& c : {Case{"c2", 0xC2, 2}, Case{"C2", 0xC2, 2}, Case{"  0x1F", 0x1F, 6}, Case{"0xg", 0, 1},
                          Case{"zz", std::nullopt, 0}, Case{"", std::nullopt, 0},
                          Case{"FFFFFFFFFF", UINT_MAX, 10}}) {
        Scanner scanner(c.text);
        EXPECT_EQ(scanner.scanHexInt(), c.value) << c.text;
        EXPECT_EQ(scanner.scanLocation(), c.location) << c.text;
    }
}

TEST(ScannerTest, WholeIntegerTextIsOneIntThenTheEnd) {
    struct Case {
        const char* text;
        bool pureInt;
    };
    for (const Case& c : {Case{"42", true}, Case{" -7 ", true}, Case{"+3", true}, Case{"4.5", false},
                          Case{"12a", false}, Case{"", false}, Case{"99999999999", true}}) {
        Scanner scanner(c.text);
        // The scan must come first, as isAtEnd() judges what it left over: ".5" fails the test, a
        // trailing blank does not.
        const bool pure = scanner.scanInt().has_value() && scanner.isAtEnd();
        EXPECT_EQ(pure, c.pureInt) << c.text;
    }
    EXPECT_EQ(Scanner("99999999999").scanInt(), INT_MAX);
    EXPECT_EQ(Scanner("-99999999999").scanInt(), INT_MIN);
}

TEST(ScannerTest, MarkupTagsAreFoundBetweenAngleBrackets) {
    // Skip to the next "<", read up to the next ">", until the end.
    Scanner scanner("<p>你好 <b>世界</b>");
    std::vector<std::string> tags;
    while (!scanner.isAtEnd()) {
        // At the very start there is nothing before "<", so this returns nothing and stays put.
        // The next scan yields "<p" without its stop, which is why ">" is appended, and the last
        // call steps over the bracket.
        scanner.scanUpToString("<");
        if (auto tag = scanner.scanUpToString(">")) tags.push_back(*tag + ">");
        scanner.scanString(">");
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"<p>", "<b>", "</b>"}));

    Scanner atStop("<x");
    EXPECT_EQ(atStop.scanUpToString("<"), std::nullopt) << "nothing before the stop";
    EXPECT_EQ(atStop.scanLocation(), 0u);
    Scanner spaced("   tail");
    EXPECT_EQ(spaced.scanUpToString("<"), "tail") << "to the end, after the skipped blanks";
}
