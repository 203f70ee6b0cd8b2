/*
 * Kills a process again and again while it stores pictures in a CiImageCache, then checks that
 * whatever stands under a key's file name still decodes. Ten rounds of kill and check work on one
 * folder, so later writers meet the files of earlier ones. Only after the last kill does the test
 * open a cache of its own and read through it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Classes/photos/webimages/CiImageCache.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/PngCodec.h"
#include "support/system/KilledWriter.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

constexpr int kPictures = 4;
constexpr int kKeys = 6;

std::string keyOf(int number) { return "http://photos.example/" + std::to_string(number); }

// Works out a key's file name by hand, since the checks between kills have no cache to ask.
std::string fileNameOf(const std::string& key) {
    return crypto::Hex::encode(crypto::Digest::md5(crypto::Digest::bytesOf(key)), crypto::Hex::Case::Lower);
}

// The parent forks again after each check, so it starts no threads before the
// last kill: the checks read the files directly.
TEST(CiImageCacheCrashTest, KilledWritesLeaveOnlyFilesThatDecode) {
    TempDirectory temp;
    const std::string folder = temp / "ImageCache";
    std::vector<Bytes> pictures;
    std::vector<UIImageRef> images;
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(*PngCodec::encode(TestPictures::photoLike(400 + 40 * i, 300)));
        images.push_back(UIImage::imageWithData(pictures.back()));
    }
    const FileManager& files = FileManager::defaultManager();

    for (int kill = 0; kill < 10; ++kill) {
        KilledWriter::killWhileWriting(
            [&](int round) {
                // Static, so the rounds of one writing process share a single cache. With 4
                // pictures and 6 keys, key 0 gets picture 0 in round 0 and picture 2 in round 6,
                // so files are replaced by different contents.
                static CiImageCache* cache = new CiImageCache(folder);
                const int picture = round % kPictures;
                cache->storeImage(images[picture], pictures[picture], keyOf(round % kKeys), true);
                cache->waitForWrites();
            },
            std::chrono::milliseconds(400));
        for (int key = 0; key < kKeys; ++key) {
            const std::string path = folder + "/" + fileNameOf(keyOf(key));
            if (!files.fileExists(path)) continue;
            EXPECT_TRUE(UIImage::imageWithContentsOfFile(path)) << "after kill " << kill << ", key " << key;
        }
    }

    CiImageCache cache(folder);
    cache.waitForWrites();
    const auto left = files.contentsOfDirectory(folder).value_or(std::vector<std::string>());
    EXPECT_FALSE(left.empty());
    for (const std::string& name : left) {
        // MD5 gives 16 bytes, so 32 hex digits; a leftover under a name of another length fails
        // here.
        EXPECT_EQ(name.size(), 32u) << name << " is not a cache file";
    }
    for (int key = 0; key < kKeys; ++key) {
        if (!files.fileExists(cache.cachePathForKey(keyOf(key)))) continue;
        const UIImageRef served = cache.imageFromKey(keyOf(key));
        ASSERT_TRUE(served);
        // The pictures differ in width but are all 300 high, so this holds whichever write came
        // last.
        EXPECT_EQ(served->size().height, 300);
    }
}

}  // namespace
