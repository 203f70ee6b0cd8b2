/*
 * Checks the texts of file rows, which turn a byte count into a rounded size and a run of digits
 * into a date and time.
 */
#include "Classes/filemanager/RowTexts.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

TEST(RowTexts, SizesFallIntoTheLowerUnitAtEachBoundary) {
    // A unit changes only above its boundary: 1024 stays in bytes and 1025 becomes 1 KB. Halves
    // round up, so 1536 gives 2 KB.
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", "0 B"},           {"abc", "0 B"},          {"-5", "-5 B"},          {"1024", "1024 B"},
        {"1025", "1 KB"},      {"1536", "2 KB"},        {"1048576", "1024 KB"},  {"1048577", "1 MB"},
        {"1073741824", "1024 MB"}, {"1073741825", "1 GB"}, {"12abc", "12 B"},
    };
    for (const auto& c : cases) EXPECT_EQ(RowTexts::sizeText(c.bytes), c.text) << c.bytes;
}

TEST(RowTexts, TimesLongerThanTwelveCharactersGetTheirSeparators) {
    EXPECT_EQ(RowTexts::timeText("201212121334"), "201212121334");
    EXPECT_EQ(RowTexts::timeText("2012121213341"), "2012-12-12 13:34:1");
    EXPECT_EQ(RowTexts::timeText("20121212133456"), "2012-12-12 13:34:56");
}

}  // namespace
}  // namespace velora::app
