/*
 * Checks when a thumbnail is kept, made again, dropped or not made at all. The tests write
 * pictures through PhotoLibraryFixture and ask a ThumbnailCache for them by path. Kept thumbnails
 * are recognised by comparing pointers: the same object back means the cache still held it.
 * Earlier results stay in local variables, so a newly made thumbnail cannot turn up at an old
 * address.
 */
#include "platform/stores/ThumbnailCache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "support/stores/PhotoLibraryFixture.h"

namespace velora::platform::stores {
namespace {

using testsupport::PhotoLibraryFixture;
using testsupport::Rgba;
using testsupport::TestPictures;

constexpr Rgba kRed{200, 20, 20, 255};
constexpr Rgba kBlue{20, 20, 200, 255};

// Uses EXPECT because ASSERT needs a function returning void; a thumbnail that cannot be decoded
// gives an empty colour after the failure is recorded.
Rgba middleOf(const LibraryImage& thumbnail) {
    const auto pixels = thumbnail.decoded();
    EXPECT_TRUE(pixels);
    return pixels ? TestPictures::pixelAt(*pixels, 75, 75) : Rgba{};
}

TEST(ThumbnailCacheTest, AFileIsMadeOnceUntilItChanges) {
    PhotoLibraryFixture library;
    const std::string path = library.addPhoto("", "a.jpg", kRed, "2013:06:12 08:00:00", 400, 300);
    ThumbnailCache cache;
    auto first = cache.thumbnailOf(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), LibraryImage::kThumbnailSide);
    EXPECT_EQ(cache.thumbnailOf(path), first) << "asked again, the kept thumbnail comes back";
    // Colours are compared within 12 because JPEG does not keep them exactly.
    EXPECT_TRUE(TestPictures::near(middleOf(*first), kRed, 12));

    // Rewritten with another size: the old thumbnail would show a stale picture.
    library.addPhoto("", "a.jpg", kBlue, "2013:06:12 08:00:00", 320, 240);
    auto second = cache.thumbnailOf(path);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(TestPictures::near(middleOf(*second), kBlue, 12));
    // The new thumbnail takes the place of the old one; a changed file does not add a second
    // entry.
    EXPECT_EQ(cache.count(), 1u);
}

TEST(ThumbnailCacheTest, TheLeastRecentlyUsedLeaveWhenTheBudgetIsFull) {
    PhotoLibraryFixture library;
    const std::string a = library.addPhoto("", "a.jpg", kRed, "2013:06:01 08:00:00");
    const std::string b = library.addPhoto("", "b.jpg", kRed, "2013:06:02 08:00:00");
    const std::string c = library.addPhoto("", "c.jpg", kRed, "2013:06:03 08:00:00");
    // The pictures differ only in name and date, so one measured thumbnail stands for the size of
    // each.
    const std::size_t one = ThumbnailCache().thumbnailOf(a)->memoryBytes();
    // Room for two and a half thumbnails: if one takes 100 bytes the budget is 250, so two fit and
    // a third, making 300, pushes one out.
    ThumbnailCache cache(2 * one + one / 2);

    auto keptA = cache.thumbnailOf(a);
    cache.thumbnailOf(b);
    // The lookup itself renews a. Without it a would be the oldest and would leave when c comes
    // in.
    EXPECT_EQ(cache.thumbnailOf(a), keptA) << "a is now the most recent";
    cache.thumbnailOf(c);
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_LE(cache.usedBytes(), 2 * one + one / 2);
    EXPECT_EQ(cache.thumbnailOf(a), keptA) << "b, the least recent, left instead";
    EXPECT_EQ(cache.count(), 2u);
}

TEST(ThumbnailCacheTest, FilesThatAreNoPictureGiveNothingAndAreNotKept) {
    PhotoLibraryFixture library;
    const std::string whole = library.addPhoto("", "whole.jpg", kRed, "2013:06:01 08:00:00", 400, 300);
    const auto bytes = *FileManager::defaultManager().contentsAtPath(whole);
    const std::string truncated = library.pathOf("", "truncated.jpg");
    // Keeps the first third of a real JPEG: its beginning is valid, but the image data breaks off.
    FileManager::defaultManager().writeAtomically(truncated, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 3));
    const std::string text = library.pathOf("", "text.jpg");
    FileManager::defaultManager().writeAtomically(text, std::string_view("not a picture at all"));

    ThumbnailCache cache;
    // One file exists but holds no picture, the other does not exist; both give null.
    for (const std::string& path : {text, library.pathOf("", "missing.jpg")}) {
        EXPECT_EQ(cache.thumbnailOf(path), nullptr) << path;
    }
    // A truncated JPEG decodes what it holds, or nothing; never a crash.
    if (auto partial = cache.thumbnailOf(truncated)) {
        EXPECT_EQ(partial->width(), LibraryImage::kThumbnailSide);
    }
    // Only the truncated file may have left an entry; the two failed lookups must not take up
    // room.
    EXPECT_LE(cache.count(), 1u);
}

}  // namespace
}  // namespace velora::platform::stores
