/*
 * Sorts and compares strings through Collator under a Chinese and an English locale. The same
 * names go through sorted() with each locale, so only the collator can make the two expected
 * orders differ. The last test sets the locale on the shared Device instead, which
 * localizedCompare follows from one call to the next.
 */
#include "platform/foundation/Collator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/Device.h"

using namespace velora::platform;

namespace {

std::vector<std::string> sorted(std::vector<std::string> names, const Collator& collator) {
    // Equal strings compare as 0 and so give false, as the strict ordering of std::sort requires.
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return collator.compare(a, b) < 0; });
    return names;
}

const std::vector<std::string> kNames = {"张伟", "王芳", "李娜", "安然", "陈静", "白雪", "刘洋", "赵磊"};

}  // namespace

TEST(CollatorTest, ChineseNamesSortByPinyinInChinese) {
    EXPECT_EQ(sorted(kNames, Collator("zh_CN")),
              (std::vector<std::string>{"安然", "白雪", "陈静", "李娜", "刘洋", "王芳", "张伟", "赵磊"}));
}

TEST(CollatorTest, ChineseNamesSortByCodePointInEnglish) {
    // 刘 U+5218, 安 U+5B89, 张 U+5F20, 李 U+674E, 王 U+738B, 白 U+767D, 赵 U+8D75, 陈 U+9648.
    EXPECT_EQ(sorted(kNames, Collator("en_US")),
              (std::vector<std::string>{"刘洋", "安然", "张伟", "李娜", "王芳", "白雪", "赵磊", "陈静"}));
}

TEST(CollatorTest, LatinTextComparesAsReadersExpect) {
    Collator english("en_US");
    EXPECT_LT(english.compare("apple", "Banana"), 0);
    EXPECT_GT(english.compare("file2", "file10"), 0);  // digits compare one by one
    EXPECT_EQ(english.compare("same", "same"), 0);
    EXPECT_GT(english.compare("été", "ete"), 0);
}

TEST(CollatorTest, LocalizedCompareFollowsTheDeviceLocale) {
    Device::current().setLocaleIdentifier("zh_CN");
    EXPECT_LT(Collator::localizedCompare("安然", "刘洋"), 0);
    Device::current().setLocaleIdentifier("en_US");
    EXPECT_GT(Collator::localizedCompare("安然", "刘洋"), 0);
    // The device is shared by the process; without this en_US would stay set for later tests.
    Device::current().restoreDefaults();
}
