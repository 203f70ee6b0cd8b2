#include "Classes/cloudtree/FolderTreeUploads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/app/FileManagerLoopbackFixture.h"

namespace velora::app {
namespace {

using S = CloudRequestStyles;

class FolderTreeUploadsTest : public testsupport::FileManagerLoopbackFixture {
protected:
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network = platform::net::ManualNetworkFlagsSource::install();
    std::shared_ptr<Uploader> uploads;

    void SetUp() override {
        FileManagerLoopbackFixture::SetUp();
        AppContextManagement::shareAppContextManagement().setGuestUser("1");
        uploads = std::make_shared<Uploader>();
        uploads->reloadUploadData();
        uploads->setHooks(FolderTreeUploads::hooks());
    }
    void TearDown() override {
        uploads.reset();
        AppContextManagement::shareAppContextManagement().setGuestUser(std::nullopt);
        FileManagerLoopbackFixture::TearDown();
    }

    void upload(const std::string& name, const std::string& folderID) {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << "uploaded";
        auto info = std::make_shared<UploadInfo>(*AppContextManagement::shareAppContextManagement().userID(),
                                                 std::nullopt, folderID, nullptr, TransferTypeDocument);
        info->addUploadConent(std::make_shared<UploadContentInfo>(path, name, ""));
        const std::size_t finished = uploads->finishedTaskInfos().size();
        uploads->addUploadInfo(info);
        uploads->upload();
        ASSERT_TRUE(pumpUntil([&] { return uploads->finishedTaskInfos().size() > finished; }));
    }
    std::set<std::string> heldIDs(const std::string& folderID) {
        std::set<std::string> ids;
        for (const auto& file : folderOf(folderID)->subFileArray()) ids.insert(file->fileIDString());
        return ids;
    }
};

// Page one of 27 files, an upload into the folder, then the next page:
// every file is held once and no page is left to ask for, wherever the
// service lists the new file.
TEST_F(FolderTreeUploadsTest, AnUploadBetweenTwoPagesLosesNoEntry) {
    const struct {
        const char* where;
        const char* uploaded;
        std::optional<int> contentSortType;
    } cases[] = {{"listed last", "upload.bin", std::nullopt}, {"listed first", "0-upload.bin", 0}};
    auto& disk = cloud->store();
    run(S::kDropBoxStruct, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string id = disk.createCatalog(disk.topCatalogID(), c.where).value.catalogID;
        for (int i = 10; i < 37; ++i) disk.addContent(id, "f" + std::to_string(i) + ".txt", Bytes{1});
        run(S::kDropBoxStruct, {});
        const auto listing = [&](const char* style) {
            if (c.contentSortType) run(style, {{"catalogID", id}, {"contentSortType", *c.contentSortType}});
            else run(style, {{"catalogID", id}});
        };
        listing(S::kFoldStruct);
        ASSERT_EQ(folderOf(id)->subFileArray().size(), 20u);
        ASSERT_TRUE(folderOf(id)->isHaveMoreDataToLoad());

        upload(c.uploaded, id);
        ASSERT_EQ(folderOf(id)->subFileArray().size(), 21u) << "the upload shows at once";
        listing(S::kGetMoreFoldStruct);

        std::set<std::string> onDisk;
        for (const auto& content : disk.list(id, 1, 0).value.contents) onDisk.insert(content.contentID);
        ASSERT_EQ(onDisk.size(), 28u);
        EXPECT_EQ(heldIDs(id), onDisk);
        EXPECT_EQ(folderOf(id)->subFileArray().size(), 28u) << "none twice";
        EXPECT_FALSE(folderOf(id)->isHaveMoreDataToLoad());
    }
}

// A file just uploaded opens as a listed one does: its entry has the kind
// the folder's listing gives it, a text file one the file manager opens.
TEST_F(FolderTreeUploadsTest, AnUploadedFileHasTheKindItsListingGives) {
    auto& disk = cloud->store();
    run(S::kDropBoxStruct, {});
    const std::string id = disk.createCatalog(disk.topCatalogID(), "kinds").value.catalogID;
    run(S::kDropBoxStruct, {});
    run(S::kFoldStruct, {{"catalogID", id}});
    const char* names[] = {"notes.txt", "Photo.JPG", "tone.mp3", "clip.mov", "book.epub", "sheet.xlsx",
                           "data.xyz", "no-extension"};
    std::map<std::string, std::string> uploadedKinds;
    for (const char* name : names) {
        upload(name, id);
        const auto file = fileIn(id, name);
        ASSERT_NE(file, nullptr) << name;
        uploadedKinds[name] = file->fileStyleString();
    }
    EXPECT_EQ(uploadedKinds["notes.txt"], "5") << "a document the file manager opens";

    run(S::kFoldStruct, {{"catalogID", id}});
    for (const char* name : names) {
        const auto listed = fileIn(id, name);
        ASSERT_NE(listed, nullptr) << name;
        EXPECT_EQ(uploadedKinds[name], listed->fileStyleString()) << name;
    }
}

}  // namespace
}  // namespace velora::app
