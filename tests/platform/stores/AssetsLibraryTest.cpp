/*
 * Runs AssetsLibrary against a real folder of small photos and movies in a temporary directory and
 * checks what it lists, reads and writes. The library answers through blocks on the main loop, so
 * a test starts a call and then runs RunLoop::main() until a captured flag or value changes, for
 * five seconds at the longest. firstGroup() wraps that wait and its group goes to list(), which
 * walks the assets directly. Tests about changes, saving and refused access check both the answer
 * given to the block and what is then in the folder.
 */
#include "platform/stores/AssetsLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "support/stores/SamplePhotos.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using namespace std::chrono_literals;
using testsupport::jpegTakenAt;
using testsupport::kSampleJpeg;
using testsupport::TempDirectory;
using testsupport::writePhoto;

// The result of one walk over a group. The urls and names run in parallel, one entry for each
// asset, and ended is true only if the closing null asset came with the index kNotFound.
struct Listed {
    std::vector<std::string> urls;
    std::vector<std::string> names;
    bool ended = false;
};

class AssetsLibraryTest : public ::testing::Test {
protected:
    // Declared first because pictures and index are built from it, and members are initialised in
    // the order of their declaration. The index lies beside Pictures, not in it, so a test can
    // check that Pictures itself is empty.
    TempDirectory root;
    std::string pictures = root / "Pictures";
    std::string index = root / "PhotoLibrary.index";

    void SetUp() override { std::filesystem::create_directory(pictures); }
    // The status is static, so a refusal set by one test would carry over into the next if it were
    // left in place.
    void TearDown() override { AssetsLibrary::setAuthorizationStatus(AssetsLibrary::AuthorizationStatus::Authorized); }

    // Every call makes a new folder object over the same two paths. That is how the tests play a
    // restart: only what is on disk passes from one object to the next.
    std::shared_ptr<PhotoLibraryFolder> openFolder() { return std::make_shared<PhotoLibraryFolder>(pictures, index); }

    // The first group of the types, with its filter set, as the main loop delivers it.
    AssetsGroupRef firstGroup(const AssetsLibrary& library, std::uint32_t types = AssetsGroup::kTypeSavedPhotos) {
        AssetsGroupRef found;
        bool done = false;
        // The blocks write to locals by reference, so the loop below has to run until the
        // enumeration has ended, before this method returns.
        library.enumerateGroupsWithTypes(
            types,
            [&](const AssetsGroupRef& group, bool&) {
                // Groups come one at a time and a null group closes the enumeration. A failure
                // ends the wait as well, and the caller then gets a null group.
                if (group && !found) found = group;
                if (!group) done = true;
            },
            [&](const ErrorRef&) { done = true; });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 5s));
        return found;
    }

    static Listed list(const AssetsGroupRef& group) {
        Listed listed;
        // Unlike the groups, the assets have all been delivered when this call returns, so the
        // result can be handed back without running the loop.
        group->enumerateAssets([&](const AssetRef& asset, std::size_t index, bool&) {
            if (!asset) {
                listed.ended = index == AssetsGroup::kNotFound;
                return;
            }
            // Compared before the push, when the size is the number of assets seen so far: the
            // indexes have to run 0, 1, 2 without a gap.
            EXPECT_EQ(index, listed.urls.size());
            listed.urls.push_back(asset->defaultRepresentation().url());
            listed.names.push_back(asset->defaultRepresentation().filename());
        });
        return listed;
    }
};

TEST_F(AssetsLibraryTest, PhotosComeInDateOrderWithURLsThatSurviveARestart) {
    ASSERT_TRUE(writePhoto(pictures + "/a.jpg", "2013:06:12 08:00:00"));
    ASSERT_TRUE(writePhoto(pictures + "/b.JPG", "2013:06:01 08:00:00"));
    ASSERT_TRUE(writePhoto(pictures + "/c.jpeg", "2012:06:20 08:00:00"));
    ASSERT_TRUE(writePhoto(pictures + "/d.jpg", "2013:06:05 08:00:00"));

    Listed first = list(firstGroup(AssetsLibrary(openFolder())));
    EXPECT_TRUE(first.ended);
    // By date the files run 2012:06:20, 2013:06:01, 2013:06:05, 2013:06:12, which is c, b, d, a.
    // Sorting by name would put a.jpg first.
    EXPECT_EQ(first.names, (std::vector<std::string>{"c.jpeg", "b.JPG", "d.jpg", "a.jpg"}));
    // The extension is JPG in upper case whether the file ends in .jpg, .JPG or .jpeg, and the id
    // is 8-4-4-4-12 upper-case hex digits.
    std::regex form(R"(assets-library://asset/asset\.JPG\?id=[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}&ext=JPG)");
    for (const std::string& url : first.urls) EXPECT_TRUE(std::regex_match(url, form)) << url;

    Listed afterRestart = list(firstGroup(AssetsLibrary(openFolder())));
    EXPECT_EQ(afterRestart.urls, first.urls);
    // With the index file gone the library still has to arrive at the same ids, so the URLs must
    // not depend on that file alone.
    std::filesystem::remove(index);
    EXPECT_EQ(list(firstGroup(AssetsLibrary(openFolder()))).urls, first.urls);
}

TEST_F(AssetsLibraryTest, ARenamedFileKeepsItsURL) {
    ASSERT_TRUE(writePhoto(pictures + "/before.jpg", "2013:06:12 08:00:00"));
    std::string url = list(firstGroup(AssetsLibrary(openFolder()))).urls.at(0);
    std::filesystem::rename(pictures + "/before.jpg", pictures + "/after.jpg");
    // A new folder object meets the renamed file, and has to give it the id it had under the old
    // name.
    Listed renamed = list(firstGroup(AssetsLibrary(openFolder())));
    EXPECT_EQ(renamed.names, (std::vector<std::string>{"after.jpg"}));
    EXPECT_EQ(renamed.urls, (std::vector<std::string>{url}));
}

TEST_F(AssetsLibraryTest, ARepresentationGivesTheFilesBytesSizeAndExifMetadata) {
    Bytes photo = jpegTakenAt("2013:05:01 09:30:00");
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(pictures + "/p.jpg", photo));
    AssetRef asset;
    // The library is a temporary that ends with this statement, while the asset is used further
    // down. Setting stop must also hold back the closing null call, which would overwrite the
    // asset with null.
    firstGroup(AssetsLibrary(openFolder()))->enumerateAssets([&](const AssetRef& a, std::size_t, bool& stop) {
        asset = a;
        stop = true;
    });
    ASSERT_TRUE(asset);
    AssetRepresentation representation = asset->defaultRepresentation();
    EXPECT_EQ(asset->valueForProperty(Asset::kPropertyType), Value(Asset::kTypePhoto));
    EXPECT_EQ(representation.size(), static_cast<std::int64_t>(photo.size()));

    Bytes read(100);
    // The arguments are buffer, offset and length: 100 bytes from offset 10 have to match the
    // photo from its eleventh byte on.
    EXPECT_EQ(representation.getBytes(read.data(), 10, read.size()), read.size());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), photo.begin() + 10));
    Bytes tail(1000);
    // Asking for more than the file holds gives a short count and no error. The photo is smaller
    // than 1000 bytes, so the count is its whole size.
    EXPECT_EQ(representation.getBytes(tail.data(), 0, tail.size()), photo.size());

    DictRef metadata = representation.metadata();
    EXPECT_EQ(metadata->get("{TIFF}")["DateTime"], Value("2013:05:01 09:30:00"));
    EXPECT_EQ(metadata->get("{Exif}")["DateTimeOriginal"], Value("2013:05:01 09:30:00"));
    EXPECT_EQ(metadata->get(AssetRepresentation::kPixelWidthKey), Value(16));
    // The photo is 16 by 8 pixels. The thumbnail has its fixed width all the same, while the full
    // screen image is not enlarged.
    EXPECT_EQ(asset->thumbnail()->width(), LibraryImage::kThumbnailSide);
    EXPECT_EQ(representation.fullScreenImage()->pixelHeight(), 8u);

    // The bytes come from the file at the time of the call, so a representation made earlier
    // returns 0 once the file is gone and tells the reason through the optional error argument.
    std::filesystem::remove(pictures + "/p.jpg");
    ErrorRef error;
    EXPECT_EQ(representation.getBytes(read.data(), 0, read.size(), &error), 0u);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), AssetsLibrary::kDataUnavailableError);
}

TEST_F(AssetsLibraryTest, AlbumsAreSubfoldersAndFiltersCountPhotosOrVideos) {
    std::filesystem::create_directory(pictures + "/Holiday");
    ASSERT_TRUE(writePhoto(pictures + "/Holiday/h.jpg", "2013:01:01 00:00:00"));
    ASSERT_TRUE(writePhoto(pictures + "/s.jpg", "2013:01:01 00:00:00"));
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(pictures + "/clip.mov", std::string_view("moov")));
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(pictures + "/notes.txt", std::string_view("x")));

    AssetsLibrary library(openFolder());
    std::vector<std::pair<std::string, std::size_t>> groups;
    bool done = false;
    library.enumerateGroupsWithTypes(
        AssetsGroup::kTypeAll,
        [&](const AssetsGroupRef& group, bool&) {
            if (!group) {
                done = true;
                return;
            }
            // The filter has to be set before counting, because numberOfAssets() counts only what
            // passes it: clip.mov drops out of the first group, which leaves 1.
            group->setAssetsFilter(AssetsGroup::Filter::AllPhotos);
            groups.emplace_back(group->valueForProperty(AssetsGroup::kPropertyName).string(), group->numberOfAssets());
        },
        nullptr);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 5s));
    // The saved photos come before the album made from the subfolder, and the photo in Holiday is
    // not counted among them.
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::size_t>>{{"存储的照片", 1}, {"Holiday", 1}}));

    AssetsGroupRef saved = firstGroup(library);
    // Unfiltered, the count is s.jpg and clip.mov; notes.txt is neither photo nor video. The
    // filter set during the enumeration above does not affect this group.
    EXPECT_EQ(saved->numberOfAssets(), 2u);
    saved->setAssetsFilter(AssetsGroup::Filter::AllVideos);
    EXPECT_EQ(saved->numberOfAssets(), 1u);
    EXPECT_EQ(list(saved).names, (std::vector<std::string>{"clip.mov"}));
    EXPECT_TRUE(saved->posterImage() == nullptr);
}

TEST_F(AssetsLibraryTest, AFileAddedWhileRunningIsAnnouncedAndListed) {
    AssetsLibrary library(openFolder());
    EXPECT_EQ(firstGroup(library)->numberOfAssets(), 0u);
    int changes = 0;
    // The block refers to the local counter, so the observer is removed again before the test
    // returns. The wait asks for at least one notice, not for an exact number.
    NotificationCenter::defaultCenter().addObserver(this, PhotoLibraryFolder::kChangedNotification, nullptr,
                                                    [&](const Notification&) { ++changes; });
    ASSERT_TRUE(writePhoto(pictures + "/new.jpg", "2013:01:01 00:00:00"));
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return changes > 0; }, 5s));
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(firstGroup(library)->numberOfAssets(), 1u);
}

TEST_F(AssetsLibraryTest, AWrittenPhotoBecomesTheNewestWithItsURLOnTheMainLoop) {
    ASSERT_TRUE(writePhoto(pictures + "/old.jpg", "2030:01:01 00:00:00"));
    AssetsLibrary library(openFolder());
    std::string written;
    ErrorRef error;
    bool done = false;
    // A downloaded photo keeps no date of its own: the platform dates it at the save.
    library.writeImageToSavedPhotosAlbum(LibraryImage::fromData(jpegTakenAt("2001:01:01 00:00:00")), nullptr,
                                         [&](const std::string& url, const ErrorRef& e) {
                                             EXPECT_TRUE(RunLoop::isMainThread());
                                             written = url;
                                             error = e;
                                             done = true;
                                         });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 5s));
    EXPECT_FALSE(error);
    Listed listed = list(firstGroup(library));
    ASSERT_EQ(listed.urls.size(), 2u);
    // The list starts with the earliest date, so the written photo stands before old.jpg with its
    // date in 2030, and front() is the URL to compare.
    EXPECT_EQ(listed.names, (std::vector<std::string>{"IMG_0001.JPG", "old.jpg"}));
    EXPECT_EQ(written, listed.urls.front());

    bool refused = false;
    // A null image is answered through the same block, with an empty URL and an error code.
    library.writeImageToSavedPhotosAlbum(nullptr, nullptr, [&](const std::string& url, const ErrorRef& e) {
        refused = url.empty() && e && e->code() == AssetsLibrary::kWriteInvalidDataError;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return refused; }, 5s));
}

TEST_F(AssetsLibraryTest, AVideoIsCopiedIntoTheLibraryWhenItFits) {
    std::string movie = root / "movie.mov";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(movie, std::string_view("moov data")));
    AssetsLibrary library(openFolder());
    EXPECT_TRUE(library.videoAtPathIsCompatibleWithSavedPhotosAlbum(movie));
    EXPECT_FALSE(library.videoAtPathIsCompatibleWithSavedPhotosAlbum(root / "missing.mov"));
    EXPECT_FALSE(library.videoAtPathIsCompatibleWithSavedPhotosAlbum(root / "PhotoLibrary.index"));
    std::string url;
    // Only the URL is kept. If none came, the wait below would run out and fail the test.
    library.writeVideoAtPathToSavedPhotosAlbum(movie, [&](const std::string& u, const ErrorRef&) { url = u; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !url.empty(); }, 5s));
    EXPECT_NE(url.find("asset.MOV?id="), std::string::npos);
    // Both files are read here, so the source must still exist: the movie is copied, not moved,
    // and gets a numbered name with an upper-case extension.
    EXPECT_EQ(*FileManager::defaultManager().contentsAtPath(pictures + "/IMG_0001.MOV"),
              *FileManager::defaultManager().contentsAtPath(movie));
}

TEST_F(AssetsLibraryTest, RefusedAccessReachesTheFailureBlockAndWrites) {
    AssetsLibrary::setAuthorizationStatus(AssetsLibrary::AuthorizationStatus::Denied);
    AssetsLibrary library(openFolder());
    ErrorRef failure;
    bool groupCalled = false;
    // A refusal takes the failure block only. The group block is not called at all, not even with
    // the closing null group.
    library.enumerateGroupsWithTypes(
        AssetsGroup::kTypeAll, [&](const AssetsGroupRef&, bool&) { groupCalled = true; },
        [&](const ErrorRef& error) { failure = error; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return failure != nullptr; }, 5s));
    EXPECT_FALSE(groupCalled);
    EXPECT_EQ(failure->code(), AssetsLibrary::kAccessUserDeniedError);
    EXPECT_EQ(failure->domain(), AssetsLibrary::kErrorDomain);

    ErrorRef writeError;
    // The data are a readable JPEG, so the error comes from the refused access. Nothing may be
    // left behind in Pictures.
    library.writeImageDataToSavedPhotosAlbum(kSampleJpeg, nullptr,
                                             [&](const std::string&, const ErrorRef& e) { writeError = e; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return writeError != nullptr; }, 5s));
    EXPECT_TRUE(std::filesystem::is_empty(pictures));
}

}  // namespace
}  // namespace velora::platform::stores
