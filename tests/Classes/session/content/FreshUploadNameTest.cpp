/*
 * Checks how a free file stem is chosen for an upload: the wanted stem is kept unless one of the
 * folders holds it with the same extension, and a null folder is passed over.
 */
#include "Classes/session/content/FreshUploadName.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/system/TempDirectory.h"

using namespace velora::app;

namespace {

TEST(FreshUploadNameTest, AStemWhoseFilesExistInAnyFolderGetsTheNextFreeSuffix) {
    velora::testsupport::TempDirectory first;
    velora::testsupport::TempDirectory second;
    const std::vector<std::optional<std::string>> folders = {first.path().string(), second.path().string(),
                                                             std::nullopt};
    const std::string stem = "velora_20130501093000";
    EXPECT_EQ(FreshUploadName::stemFor(stem, ".png", folders), stem);
    std::ofstream(first.path() / (stem + ".png")) << "x";
    std::ofstream(second.path() / (stem + "_1.png")) << "x";
    std::ofstream(second.path() / (stem + "_2.jpg")) << "x";
    // For ".png" the bare stem is taken in the first folder and "_1" in the second, while "_2"
    // exists only as ".jpg", so "_2" is the answer.
    EXPECT_EQ(FreshUploadName::stemFor(stem, ".png", folders), stem + "_2") << "another extension leaves a name free";
    EXPECT_EQ(FreshUploadName::stemFor(stem, ".jpg", folders), stem);
}

}  // namespace
