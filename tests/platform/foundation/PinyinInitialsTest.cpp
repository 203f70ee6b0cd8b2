/*
 * Checks a lookup that answers an ideograph with the first letter of its pinyin. The lookup rests
 * on one string with a letter for each code point of a fixed range, so the tests probe single
 * answers, both edges of the range and the set of letters in use.
 */
#include "platform/foundation/PinyinInitials.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace velora::platform;

TEST(PinyinInitialsTest, TellingRowsGiveTheirLetters) {
    struct Case {
        char32_t ideograph;
        char letter;
    };
    // Several readings: the common one, not the reading as a surname (曾 zeng, 单 shan, 查 zha, 解 xie, 乐 yue).
    for (const Case& c : {Case{U'一', 'y'}, Case{U'丁', 'd'}, Case{U'七', 'q'}, Case{U'万', 'w'}, Case{U'张', 'z'},
                          Case{U'李', 'l'}, Case{U'曾', 'c'}, Case{U'单', 'd'}, Case{U'查', 'c'}, Case{U'解', 'j'},
                          Case{U'乐', 'l'}, Case{U'\u9FA5', 'y'}}) {
        EXPECT_EQ(PinyinInitials::initialOf(c.ideograph), c.letter) << std::hex << static_cast<unsigned>(c.ideograph);
    }
}

TEST(PinyinInitialsTest, CoversTheRangeExactly) {
    EXPECT_EQ(PinyinInitials::kCount, 20902u);
    // strlen stops at the first zero byte, so equal lengths also show that no place in the table
    // was left zero.
    EXPECT_EQ(std::strlen(PinyinInitials::kTable), PinyinInitials::kCount);
    // U+4E00 to U+9FA5 inclusive makes 0x51A6 = 20902 places; these are the code points just
    // outside either end.
    EXPECT_EQ(PinyinInitials::initialOf(0x4DFF), std::nullopt);
    EXPECT_EQ(PinyinInitials::initialOf(0x9FA6), std::nullopt);
    EXPECT_EQ(PinyinInitials::initialOf(U'a'), std::nullopt);
}

TEST(PinyinInitialsTest, UsesTwentyThreeLettersWithoutIUAndV) {
    std::set<char> letters(PinyinInitials::kTable, PinyinInitials::kTable + PinyinInitials::kCount);
    EXPECT_EQ(letters.size(), 23u);
    for (char absent : {'i', 'u', 'v'}) EXPECT_EQ(letters.count(absent), 0u) << absent;
    // A set is ordered, so its ends are the smallest and largest letters. With 23 members and
    // three letters ruled out, the rest of a to z must all occur.
    EXPECT_EQ(*letters.begin(), 'a');
    EXPECT_EQ(*letters.rbegin(), 'z');
}
