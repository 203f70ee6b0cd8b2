/*
 * Checks how a disk size and a free size, both optional text, become a used amount, a used share
 * and a short label.
 */
#include "Classes/shell/settings/StorageUsage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velora::app {
namespace {

TEST(StorageUsageTest, CapacityTextsAndTheUsedShare) {
    EXPECT_EQ(StorageUsage::capacityText(1023.9f), "1023.9MB");
    EXPECT_EQ(StorageUsage::capacityText(1024), "1.0G");
    EXPECT_EQ(StorageUsage::capacityText(2560), "2.5G");
    struct Case {
        std::optional<std::string> disk, free;
        float used, share;
    };
    // 4096 with 1024 free gives 3072 used and 3072 / 4096 = 0.75. A disk that is missing,
    // unreadable, not finite or not above zero gives 0 for both. A free size that is missing,
    // unreadable or negative counts as 0, so the whole 100 is used; one larger than the disk gives
    // 0 used.
    const Case cases[] = {
        {"4096", "1024", 3072, 0.75f}, {"0", "0", 0, 0},       {std::nullopt, "10", 0, 0},
        {"abc", "10", 0, 0},           {"-100", "-200", 0, 0}, {"nan", "1", 0, 0},
        {"inf", "1", 0, 0},            {"100", "200", 0, 0},   {"100", "abc", 100, 1},
        {"100", "-50", 100, 1},        {"100", std::nullopt, 100, 1},
    };
    for (const Case& c : cases) {
        const std::string name = c.disk.value_or("-") + " " + c.free.value_or("-");
        const StorageUsage usage(c.disk, c.free);
        EXPECT_FLOAT_EQ(usage.usedMegabytes(), c.used) << name;
        EXPECT_FLOAT_EQ(usage.usedShare(), c.share) << name;
        EXPECT_FLOAT_EQ(usage.diskMegabytes(), StorageUsage::megabytesOf(c.disk)) << name;
    }
}

TEST(StorageUsageTest, TheDiskReadsAsAFiniteNumberAboveZero) {
    EXPECT_FLOAT_EQ(StorageUsage::megabytesOf("2048.5 MB"), 2048.5f);
    EXPECT_FLOAT_EQ(StorageUsage::megabytesOf("-1"), 0);
    EXPECT_FLOAT_EQ(StorageUsage::megabytesOf("inf"), 0);
    EXPECT_FLOAT_EQ(StorageUsage::megabytesOf(std::nullopt), 0);
}

TEST(StorageUsageTest, TheTextIsTheUsedOverTheDisk) {
    EXPECT_EQ(StorageUsage("4096", "1024").text(), "3.0G/4.0G");
    // Each side picks its own unit: 2048 - 1536 = 512 stays in MB, while 2048 is past 1024 and
    // reads 2.0G.
    EXPECT_EQ(StorageUsage("2048", "1536").text(), "512.0MB/2.0G");
    EXPECT_EQ(StorageUsage(std::nullopt, std::nullopt).text(), "0.0MB/0.0MB");
}

}  // namespace
}  // namespace velora::app
