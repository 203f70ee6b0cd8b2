/*
 * Checks the picture cache's two levels, memory and disk, against a temporary folder. Most tests
 * store a picture or put a file straight into the folder, wait for the background writes, empty
 * memory and then look the key up again. Lookups through a delegate are collected by a recorder,
 * and those that go to disk are answered only while the main run loop turns. The memory limit,
 * reduced decoding, damaged files, ageing and the application's notifications are covered in the
 * same way.
 */
#include "Classes/photos/webimages/CiImageCache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/UIApplication.h"
#include "support/system/TempDirectory.h"
#include "support/system/ThreadPageFaults.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

// What a cache lookup answered, in order.
class ImageCacheRecorder : public CiImageCacheDelegate {
public:
    std::vector<std::string> found;
    std::vector<std::string> missed;
    UIImageRef lastImage;

    void imageCacheDidFindImage(CiImageCache&, const UIImageRef& image, const std::string& key,
                                const std::any&) override {
        found.push_back(key);
        lastImage = image;
    }
    void imageCacheDidNotFindImageForKey(CiImageCache&, const std::string& key, const std::any&) override {
        missed.push_back(key);
    }
    // Hits and misses together, counted since the recorder was made, so tests wait for a running
    // total and not for the number of new answers.
    std::size_t answers() const { return found.size() + missed.size(); }
};


Bytes pngOf(int width, int height) {
    auto colour = [](int x, int y) { return Rgba{x % 256, y % 256, 9, 255}; };
    return *PngCodec::encode(TestPictures::make(width, height, colour));
}

// A small file that claims a picture several screens wide.
Bytes hugeBlankPng(int side) { return *PngCodec::encode(Image(Bitmap::create(side, side))); }

// The temporary folder is declared first because the cache lives inside it: members are destroyed
// in reverse, so the cache goes before its folder does.
class CiImageCacheTest : public ::testing::Test {
protected:
    TempDirectory temp;
    CiImageCache cache{temp / "ImageCache"};
    std::shared_ptr<ImageCacheRecorder> recorder = std::make_shared<ImageCacheRecorder>();
    FileManager& files = FileManager::defaultManager();

    void store(const std::string& key, const Bytes& png) {
        cache.storeImage(UIImage::imageWithData(png), png, key, true);
    }
    // Turns the main run loop until the running total is reached. A failed assertion here returns
    // only from this helper, and the test's later checks still run.
    void waitForAnswers(std::size_t count) {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->answers() >= count; }, std::chrono::seconds(60)));
    }
    void setModificationDate(const std::string& path, double secondsSince1970) {
        // The first entry is the access time, left as it is by UTIME_OMIT; the second is the
        // modification time, cut to whole seconds.
        timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(secondsSince1970), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
};

TEST_F(CiImageCacheTest, FileNamesAreLowerCaseMd5OfTheKey) {
    EXPECT_EQ(cache.cachePathForKey("abc"), temp / "ImageCache/900150983cd24fb0d6963f7d28e17f72");
    // Keys that differ only in case must not share a file.
    EXPECT_NE(cache.cachePathForKey("http://h/A"), cache.cachePathForKey("http://h/a"));
}

TEST_F(CiImageCacheTest, MemoryHitAnswersAtOnceAndDiskHitLaterFillingMemory) {
    store("k", pngOf(8, 4));
    cache.queryDiskCacheForKey("k", recorder);
    // No run loop has turned yet, so the memory hit must have called the delegate from within the
    // query.
    EXPECT_EQ(recorder->found, std::vector<std::string>{"k"});

    cache.waitForWrites();
    // The file holds the very bytes handed to the store, not a new encoding of the picture.
    EXPECT_EQ(files.contentsAtPath(cache.cachePathForKey("k")), pngOf(8, 4));
    cache.clearMemory();
    EXPECT_FALSE(cache.imageFromKey("k", false));
    cache.queryDiskCacheForKey("k", recorder);
    // Still the one answer from before: a disk hit must not call back inside the query, or callers
    // would see two orders of events.
    EXPECT_EQ(recorder->answers(), 1u);
    waitForAnswers(2);
    EXPECT_EQ(recorder->found.size(), 2u);
    EXPECT_EQ(recorder->lastImage->size().width, 8);
    EXPECT_TRUE(cache.imageFromKey("k", false));
}

TEST_F(CiImageCacheTest, DiskAnswersComeInTheOrderAsked) {
    const std::vector<std::string> keys = {"e", "a", "absent", "d", "b", "c"};
    for (const auto& key : keys) {
        if (key != "absent") store(key, pngOf(4, 4));
    }
    cache.waitForWrites();
    cache.clearMemory();
    for (const auto& key : keys) cache.queryDiskCacheForKey(key, recorder);
    // None of the six may answer during the calls, not even the absent key, or the order asked
    // would be lost.
    EXPECT_EQ(recorder->answers(), 0u);

    waitForAnswers(keys.size());
    EXPECT_EQ(recorder->found, (std::vector<std::string>{"e", "a", "d", "b", "c"}));
    EXPECT_EQ(recorder->missed, std::vector<std::string>{"absent"});
    for (const auto& key : recorder->found) EXPECT_TRUE(cache.imageFromKey(key, false)) << key;
}

TEST_F(CiImageCacheTest, SynchronousDiskReadDoesNotFillMemory) {
    store("k", pngOf(4, 4));
    cache.waitForWrites();
    cache.clearMemory();
    // By default imageFromKey goes on to the disk; passing false keeps it to memory, which shows
    // that the read before left nothing there.
    EXPECT_TRUE(cache.imageFromKey("k"));
    EXPECT_FALSE(cache.imageFromKey("k", false));
    EXPECT_FALSE(cache.imageFromKey(""));
}

TEST_F(CiImageCacheTest, MissingKeyDelegateOrFileAnswerAsTheyShould) {
    cache.queryDiskCacheForKey("", recorder);
    EXPECT_EQ(recorder->missed, std::vector<std::string>{""});
    // A lookup without a delegate has nobody to tell. The total of two below is made up of the
    // empty key, answered at once, and "absent".
    cache.queryDiskCacheForKey("k", nullptr);
    cache.queryDiskCacheForKey("absent", recorder);
    waitForAnswers(2);
    EXPECT_EQ(recorder->missed, (std::vector<std::string>{"", "absent"}));
}

TEST_F(CiImageCacheTest, LeastRecentlyUsedLeaveMemoryPastTheBoundButStayOnDisk) {
    // Room for three pictures of 16 x 16 x 4 = 1024 bytes, 3072 in all.
    cache.setMemoryLimit(3 * 16 * 16 * 4);
    for (std::string key : {"a", "b", "c"}) store(key, pngOf(16, 16));
    // This lookup also makes "a" the most recently used, so "b" is the oldest when "d" needs room.
    EXPECT_TRUE(cache.imageFromKey("a", false));
    store("d", pngOf(16, 16));
    EXPECT_FALSE(cache.imageFromKey("b", false));
    EXPECT_TRUE(cache.imageFromKey("a", false));
    EXPECT_EQ(cache.memoryCost(), 3u * 16 * 16 * 4);
    cache.waitForWrites();
    // Found again through its file: leaving memory does not remove a picture from disk.
    EXPECT_TRUE(cache.imageFromKey("b"));
}

TEST_F(CiImageCacheTest, ImageLargerThanTheBoundIsDeliveredAndStoredButNotKept) {
    // The picture costs 1024 bytes decoded, so it can never fit, and a cost of 0 is expected both
    // after storing it and after reading it back.
    cache.setMemoryLimit(100);
    store("big", pngOf(16, 16));
    EXPECT_EQ(cache.memoryCost(), 0u);
    cache.waitForWrites();
    cache.queryDiskCacheForKey("big", recorder);
    waitForAnswers(1);
    EXPECT_EQ(recorder->found, std::vector<std::string>{"big"});
    EXPECT_EQ(cache.memoryCost(), 0u);
}

// As a grid whose entries all point to one hostile thumbnail shows it.
TEST_F(CiImageCacheTest, AHugePictureShownManyTimesIsDecodedOnceAtMostScreenSized) {
    const int screenSide = CiImageCache::decodedSideLimit();
    const int side = 3 * screenSide;
    const Bytes png = hugeBlankPng(side);
    // Blank pixels pack so well that the file's size says nothing about the memory its picture
    // would take.
    ASSERT_LT(png.size(), 200'000u);
    ASSERT_TRUE(files.writeAtomically(cache.cachePathForKey("huge"), png));

    std::vector<UIImageRef> shown;
    for (int entry = 0; entry < 4; ++entry) {
        // The synchronous read does not keep the picture in memory, yet later entries must get the
        // same object: the vector still holds it, and the cache finds a picture that is in use
        // somewhere.
        shown.push_back(cache.imageFromKey("huge"));
        cache.queryDiskCacheForKey("huge", recorder);
    }
    waitForAnswers(4);
    ASSERT_TRUE(shown.front());
    EXPECT_EQ(shown.front()->CGImage().pixelWidth(), screenSide);
    // The size reported stays that of the file, three times the decoded width, so layout does not
    // change with the reduction.
    EXPECT_EQ(shown.front()->size().width, side);
    for (const UIImageRef& image : shown) EXPECT_EQ(image, shown.front());
    EXPECT_EQ(recorder->lastImage, shown.front());
    // One decoded copy at 4 bytes a pixel, however many entries show it.
    EXPECT_EQ(cache.memoryCost(), static_cast<std::size_t>(screenSide) * screenSide * 4);
}

// A lookup that finds the file on disk is answered later, however soon: the
// reader decodes it, and the main thread never fills the picture's pixels, a
// page fault each page.
TEST_F(CiImageCacheTest, AFileOnDiskIsNeverDecodedOnTheMainThread) {
    ASSERT_TRUE(files.writeAtomically(cache.cachePathForKey("photo"), pngOf(800, 600)));
    const long faultsBefore = threadPageFaults();
    cache.queryDiskCacheForKey("photo", recorder);
    waitForAnswers(1);
    const long faultsWhileDecoding = threadPageFaults() - faultsBefore;
    ASSERT_TRUE(recorder->lastImage);
    ASSERT_EQ(recorder->lastImage->CGImage().pixelWidth(), 800) << "decoded at full size";
    // With pages of 4096 bytes the 1,920,000 bytes of pixels fill 468, so fewer than 234 faults on
    // this thread means the pixels were written elsewhere.
    const long pixelPages = 800 * 600 * 4 / sysconf(_SC_PAGESIZE);
    EXPECT_LT(faultsWhileDecoding, pixelPages / 2);
}

// A thumbnail's copy is reduced to its tile, which is too little for a
// screen; a screen's copy is detail enough for a tile.
TEST_F(CiImageCacheTest, APictureReducedForATileAnswersTilesOnlyAndAScreenCopyAnswersBoth) {
    // The 60 is the side the reduced picture must still cover: 400 x 300 is divided by five, to 80
    // x 60.
    const ReductionTarget tile{CiImageCache::decodedSideLimit(), 60};
    ASSERT_TRUE(files.writeAtomically(cache.cachePathForKey("photo"), pngOf(400, 300)));
    cache.queryDiskCacheForKey("photo", recorder, {}, tile);
    waitForAnswers(1);
    ASSERT_TRUE(recorder->lastImage);
    EXPECT_EQ(recorder->lastImage->CGImage().pixelWidth(), 80);
    EXPECT_EQ(recorder->lastImage->CGImage().pixelHeight(), 60);
    EXPECT_EQ(recorder->lastImage->size().width, 400);
    EXPECT_EQ(cache.imageFromKey("photo", false, tile), recorder->lastImage);
    EXPECT_FALSE(cache.imageFromKey("photo", false)) << "not for the screen";

    // Memory holds only the tile's copy, so the screen's request has to decode the file again,
    // this time at its full 400 pixels.
    const UIImageRef screen = cache.imageFromKey("photo");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->CGImage().pixelWidth(), 400);
    // Empties memory while the test still holds the screen's copy. The tile's lookup must find
    // that one and put it back in memory, where decoding again would keep two copies alive.
    cache.clearMemory();
    cache.queryDiskCacheForKey("photo", recorder, {}, tile);
    waitForAnswers(2);
    EXPECT_EQ(recorder->lastImage, screen) << "the copy shown, not a new one";
    EXPECT_EQ(cache.imageFromKey("photo", false), screen);
}

TEST_F(CiImageCacheTest, PicturesShownOutsideMemoryCountAgainstItsLimit) {
    // Room for two pictures of 1024 bytes. The one held by the test takes half even though memory
    // was cleared, so "b" pushes out "a" and the cost stays at 2048.
    cache.setMemoryLimit(2 * 16 * 16 * 4);
    store("shown", pngOf(16, 16));
    cache.waitForWrites();
    cache.clearMemory();
    const UIImageRef shown = cache.imageFromKey("shown");
    for (std::string key : {"a", "b"}) store(key, pngOf(16, 16));
    EXPECT_FALSE(cache.imageFromKey("a", false));
    EXPECT_TRUE(cache.imageFromKey("b", false));
    EXPECT_EQ(cache.memoryCost(), 2u * 16 * 16 * 4);
}

TEST_F(CiImageCacheTest, StoreWithoutBytesWritesJpeg) {
    cache.storeImage(UIImage::imageWithData(pngOf(8, 8)), "k");
    cache.waitForWrites();
    Bytes written = *files.contentsAtPath(cache.cachePathForKey("k"));
    ASSERT_GE(written.size(), 2u);
    // A JPEG file starts with the bytes FF D8.
    EXPECT_EQ(written[0], 0xFF);
    EXPECT_EQ(written[1], 0xD8);
}

TEST_F(CiImageCacheTest, HostileFilesAreNotFoundAndDeleted) {
    Bytes jpeg = *JpegCodec::encode(TestPictures::photoLike(64, 48), 0.8);
    Bytes hugePng = pngOf(1, 1);
    // The IHDR width and height fields.
    for (int at : {16, 20}) {
        // Both fields are four bytes, highest first: 00 01 86 A0 is 100000.
        hugePng[at] = 0x00, hugePng[at + 1] = 0x01, hugePng[at + 2] = 0x86, hugePng[at + 3] = 0xA0;
    }
    std::string html = "<html><body>Not here</body></html>";
    std::string gif = "GIF89a\x10\x00\x10\x00\x80\x00\x00";
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"truncated jpeg", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 3))},
        {"png claiming 100000 x 100000", hugePng},
        {"zero bytes", {}},
        {"html", Bytes(html.begin(), html.end())},
        {"broken gif", Bytes(gif.begin(), gif.end())},
    };
    for (const auto& [key, bytes] : cases) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(files.writeAtomically(cache.cachePathForKey(key), bytes));
        std::size_t before = recorder->missed.size();
        cache.queryDiskCacheForKey(key, recorder);
        // The answer must come after the call returns: the total is read here, once the query is
        // done, and one more is awaited.
        waitForAnswers(recorder->answers() + 1);
        EXPECT_EQ(recorder->missed.size(), before + 1);
        EXPECT_FALSE(cache.imageFromKey(key));
        // The file is deleted in the background, so its absence can be checked only after waiting.
        cache.waitForWrites();
        EXPECT_FALSE(files.fileExists(cache.cachePathForKey(key)));
    }
}

TEST_F(CiImageCacheTest, TerminationRemovesFilesSevenDaysOldOrOlder) {
    // Fixes the present at 1.8e9 seconds, against which the files' ages are measured. Seven days
    // are 604800 seconds: "edge" is exactly that old and goes, "young" is one second short and
    // stays.
    auto clock = ManualClock::install(Date{1.8e9});
    for (std::string key : {"old", "edge", "young"}) store(key, pngOf(2, 2));
    cache.waitForWrites();
    setModificationDate(cache.cachePathForKey("old"), 1.8e9 - 604800 - 1);
    setModificationDate(cache.cachePathForKey("edge"), 1.8e9 - 604800);
    setModificationDate(cache.cachePathForKey("young"), 1.8e9 - 604799);
    // Nothing waits after this, so the old files must be gone by the time the post returns, as a
    // process about to end has no later.
    NotificationCenter::defaultCenter().post(UIApplication::kWillTerminateNotification);
    Clock::install(nullptr);
    EXPECT_FALSE(files.fileExists(cache.cachePathForKey("old")));
    EXPECT_FALSE(files.fileExists(cache.cachePathForKey("edge")));
    EXPECT_TRUE(files.fileExists(cache.cachePathForKey("young")));
}

TEST_F(CiImageCacheTest, MemoryWarningAndBackgroundEmptyMemory) {
    for (const char* name : {UIApplication::kDidReceiveMemoryWarningNotification,
                             UIApplication::kDidEnterBackgroundNotification}) {
        // Stored anew for each notification, since the one before has emptied memory.
        store("k", pngOf(2, 2));
        NotificationCenter::defaultCenter().post(name);
        EXPECT_FALSE(cache.imageFromKey("k", false)) << name;
        EXPECT_EQ(cache.memoryCost(), 0u);
    }
}

TEST_F(CiImageCacheTest, ClearDiskLeavesAnEmptyFolder) {
    store("k", pngOf(2, 2));
    cache.waitForWrites();
    cache.clearDisk();
    // Removing a key whose file is already gone must do no harm.
    cache.removeImageForKey("k");
    // An empty list and not a missing one: the folder itself has to survive.
    EXPECT_EQ(files.contentsOfDirectory(cache.diskCachePath()), std::vector<std::string>{});
    EXPECT_FALSE(cache.imageFromKey("k"));
}

}  // namespace
