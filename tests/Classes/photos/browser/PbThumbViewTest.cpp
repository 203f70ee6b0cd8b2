/*
 * Checks which picture a thumbnail shows at each stage of a load: the placeholder, a picture
 * already in memory, or one that arrives later. The tests put a picture in memory or on disk by
 * loading it through one thumbnail, then ask for it with another. The last test changes the
 * request string while a load is under way, as happens when a view is reused.
 */
#include "Classes/photos/browser/PbThumbView.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "support/app/ImageLoaderFixture.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class PbThumbViewTest : public ImageLoaderFixture {
protected:
    UIImageRef placeholder = UIImage::imageWithData(pictureBytes());

    std::shared_ptr<PbThumbView> thumb() { return std::make_shared<PbThumbView>(CGRect{}, manager.get()); }
};

TEST_F(PbThumbViewTest, AHeldPictureShowsAtOnceWithoutThePlaceholder) {
    auto first = thumb();
    first->setImageWithURL(picture("a"), placeholder);
    EXPECT_EQ(first->thumbImage(), placeholder);
    runUntil([&] { return first->thumbImage() != placeholder; });

    auto second = thumb();
    second->setImageWithURL(picture("a"), placeholder);
    // Both views must show the same image, and the single request proves that the second took it
    // from memory.
    EXPECT_EQ(second->thumbImage(), first->thumbImage());
    EXPECT_EQ(gets("a"), 1u);
}

// Only memory answers at once: a file on disk is decoded by the cache's
// reader, off the main thread, and the placeholder shows meanwhile.
TEST_F(PbThumbViewTest, APictureOnDiskOnlyComesThroughTheReaderWithoutADownload) {
    auto first = thumb();
    first->setImageWithURL(picture("a"), placeholder);
    runUntil([&] { return first->thumbImage() != placeholder; });
    first.reset();
    // The write has to finish before memory is cleared. Otherwise the picture might be in neither
    // place, and the second view would need a download.
    cache.waitForWrites();
    cache.clearMemory();

    auto second = thumb();
    second->setImageWithURL(picture("a"), placeholder);
    EXPECT_EQ(second->thumbImage(), placeholder);
    runUntil([&] { return second->thumbImage() != placeholder; });
    EXPECT_EQ(gets("a"), 1u);
}

// A reused view shows what its current request string names when its earlier
// picture arrives: that picture, the one named instead, or the placeholder.
TEST_F(PbThumbViewTest, ALatePictureGivesWayToTheCurrentRequestString) {
    {
        // Leaves this picture on disk but not in memory. The block also ends the view that was
        // showing it.
        auto onDisk = thumb();
        onDisk->setImageWithURL(picture("disk"));
        runUntil([&] { return onDisk->thumbImage() != nullptr; });
        cache.waitForWrites();
        cache.clearMemory();
    }
    // Loaded after the memory was cleared, and kept for the whole test, so this picture is the one
    // that can be shown at once.
    auto held = thumb();
    held->setImageWithURL(picture("held"));
    runUntil([&] { return held->thumbImage() != nullptr; });

    enum class Shows { Delivered, Held, Placeholder };
    struct Case {
        const char* name;
        // Takes the asked address because it differs in each round.
        std::function<std::string(const Url& asked)> requestString;
        Shows shows;
    };
    const std::vector<Case> cases = {
        {"no request string", [](const Url&) { return std::string(); }, Shows::Delivered},
        {"the address asked for", [](const Url& asked) { return asked.absoluteString(); }, Shows::Delivered},
        {"another held picture", [&](const Url&) { return picture("held").absoluteString(); }, Shows::Held},
        {"a picture not held", [&](const Url&) { return picture("absent").absoluteString(); }, Shows::Placeholder},
        {"a picture on disk only", [&](const Url&) { return picture("disk").absoluteString(); }, Shows::Placeholder},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name in each round, late0, late1 and so on, so no round finds its picture
        // already loaded by an earlier one.
        const Url asked = picture("late" + std::to_string(round++));
        auto view = thumb();
        view->setImageWithURL(asked, placeholder);
        // Set after the request has started and before the run loop turns, so the picture arrives
        // to find a changed string.
        view->setRequestString(c.requestString(asked));
        runUntil([&] { return manager->waitingCount() == 0 && manager->imageWithURL(asked); });
        bool delayPassed = false;
        // This timer starts once the manager has the picture, so a delay of the same length begun
        // on its arrival has passed before the view is read.
        RunLoop::main().performAfter(PbThumbView::kDelayedImageTime, [&] { delayPassed = true; });
        runUntil([&] { return delayPassed; });
        // For the picture on disk only, the placeholder is expected: the string is answered from
        // memory and starts no load.
        const UIImageRef expected = c.shows == Shows::Delivered ? manager->imageWithURL(asked)
                                    : c.shows == Shows::Held    ? held->thumbImage()
                                                                : placeholder;
        EXPECT_EQ(view->thumbImage(), expected);
    }
    // Naming a picture in the request string must not make the view fetch it.
    EXPECT_EQ(gets("absent"), 0u);
}

}  // namespace
