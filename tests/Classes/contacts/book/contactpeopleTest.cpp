/*
 * Checks how a contactpeople reports its stored numbers and what replaceString strips from a
 * formatted one.
 */
#include "Classes/contacts/book/contactpeople.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

TEST(contactpeopleTest, PhoneNumbersArePlacedFromOne) {
    contactpeople entry;
    EXPECT_EQ(entry.Cell(), "");
    EXPECT_EQ(entry.cellType(), 0);
    EXPECT_EQ(entry.hasCell("1"), -1);
    entry.cellsArray = std::vector<std::string>{"138", "139"};
    EXPECT_EQ(entry.Cell(), "138");
    EXPECT_EQ(entry.cellType(), 1);
    // Positions count from 1, so "139", the second entry, gives 2; -1 means not found.
    EXPECT_EQ(entry.hasCell("138"), 1);
    EXPECT_EQ(entry.hasCell("139"), 2);
    EXPECT_EQ(entry.hasCell("137"), -1);
    EXPECT_EQ(contactpeople::replaceString("(010) 12-34"), "0101234");
}

}  // namespace
}  // namespace velora::app
