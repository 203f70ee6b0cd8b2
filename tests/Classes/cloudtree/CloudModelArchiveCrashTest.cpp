/*
 * Checks that a save cut off by a kill leaves a readable archive holding one complete tree. A
 * first tree is saved, then a writer that saves marked trees is killed ten times, and after each
 * kill a new reader loads the archive. Names in a tree carry the number of their round, so parts
 * of two saves in one archive would show.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/Paths.h"
#include "support/system/KilledWriter.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::KilledWriter;
using velora::testsupport::TempDirectory;

namespace {

// Together these give 1000 files in 40 folders.
constexpr int kFolders = 40;
constexpr int kFilesEach = 25;

// A tree whose every name carries the round, so a mixture of two saves shows.
CloudFoldModelRef treeOfRound(int round) {
    const std::string mark = std::to_string(round);
    auto root = std::make_shared<CloudFoldModel>();
    const Dict rootKeys{{"FoldID", "root"}, {"FoldPath", "/root"}, {"FoldName", mark}};
    root->initWithDic(&rootKeys);
    for (int f = 0; f < kFolders; ++f) {
        auto sub = std::make_shared<CloudFoldModel>();
        const std::string id = "f" + std::to_string(f);
        const Dict keys{{"FoldID", id}, {"FoldPath", "/root/" + id}, {"FoldName", mark}};
        sub->initWithDic(&keys);
        for (int n = 0; n < kFilesEach; ++n) {
            auto file = std::make_shared<CloudFileModel>();
            file->initWithDic(Dict{{"FileID", id + "-" + std::to_string(n)}, {"FileWebName", mark + ".txt"}});
            sub->subFileArray().push_back(file);
        }
        root->subFoldArray().push_back(sub);
    }
    return root;
}

// The root's name gives the round, and the folder and file names have to agree with it. The counts
// are checked as well, since a shortened tree could still carry matching names.
bool isWholeTreeOfOneRound(const CloudFoldModel& root) {
    if (root.subFoldArray().size() != kFolders) return false;
    for (const auto& sub : root.subFoldArray()) {
        if (sub->foldNameString() != root.foldNameString() || sub->subFileArray().size() != kFilesEach) return false;
        for (const auto& file : sub->subFileArray()) {
            if (file->fileWebNameString() != root.foldNameString() + ".txt") return false;
        }
    }
    return true;
}

TEST(CloudModelArchiveCrashTest, KilledSavesLeaveTheOldTreeOrTheNewOne) {
    TempDirectory data;
    Paths::setDataDirectory(data.path().string());
    AppContextManagement::shareAppContextManagement().setUserID("13800138000");
    CloudModelControl first;
    first.setDropBox(treeOfRound(0));
    // Saved once before the first kill, so that a writer stopped before finishing any save still
    // leaves a tree to read.
    first.saveFiles();
    const std::string archive = *CloudModelControl::archivePath();

    for (int kill = 0; kill < 10; ++kill) {
        KilledWriter::killWhileWriting(
            [](int round) {
                CloudModelControl writer;
                writer.setDropBox(treeOfRound(round));
                writer.saveFiles();
            },
            std::chrono::milliseconds(300));
        // Reads the archive during construction, as the next start of the program would.
        CloudModelControl reader;
        const auto root = reader.getDropBox();
        ASSERT_TRUE(root) << "after kill " << kill;
        EXPECT_TRUE(isWholeTreeOfOneRound(*root)) << "after kill " << kill;
        // A file under this suffix would mean that the reader had found the archive damaged and
        // set it aside.
        EXPECT_FALSE(std::filesystem::exists(archive + DamagedFile::kSuffix));
        // Clears what the killed writer left behind, so the next round starts with the archive
        // alone.
        for (const std::string& left : KilledWriter::temporaryFilesOf(archive)) std::filesystem::remove(left);
    }
    AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
}

}  // namespace
