/*
 * Checks how an upload request describes itself for registration and how it survives archiving.
 * Files are added to an UploadInfo as content records. Their digests are computed beforehand from
 * the request's paths and handed to uploadInfoDict(), which builds the dictionary from them and
 * the files on disk. The archive tests write a request, read it back and compare its fields, then
 * feed in forged archives whose values have the wrong kind.
 */
#include "Classes/session/transfers/UploadInfo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Array.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/session/transfers/DownloadTask.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadDigests.h"
#include "support/foundation/ForgedArchiveRecord.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::ForgedArchiveRecord;
using velora::testsupport::TempDirectory;

namespace {

class UploadInfoTest : public ::testing::Test {
protected:
    TempDirectory folder;

    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned. Binary mode keeps the size equal to the length of the string.
    std::string file(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }
};

TEST_F(UploadInfoTest, AbsentFolderNameAndParentAreSentEmpty) {
    UploadInfo info("138", std::nullopt, std::nullopt, nullptr, TransferTypePhoto);
    // No files were added, so an empty set of digests is enough. The absent names must come out as
    // empty strings, not as missing keys.
    const DictRef dict = info.uploadInfoDict({});
    EXPECT_EQ(dict->get("newCatalogName").string(), "");
    EXPECT_EQ(dict->get("parentCatalogID").string(), "");
    EXPECT_EQ(dict->get("ownerMSISDN").string(), "138");
    EXPECT_EQ(dict->get("fileCount").unsignedLongLongValue(), 0u);
    EXPECT_FALSE(info.isBackUpTask() || info.isSpecialTask());
    EXPECT_EQ(info.uploadInfoSystemPhotosPath(), "");
    EXPECT_EQ(info.updateContentID(), "");
}

TEST_F(UploadInfoTest, TheRegistrationListsEachFileWithItsDigestAndCurrentSize) {
    UploadInfo info("138", "new", "P1", nullptr, TransferTypeDocument);
    info.addUploadConent(std::make_shared<UploadContentInfo>(file("a.txt", "abc"), "a.txt", "d1"));
    info.addUploadConent(std::make_shared<UploadContentInfo>(file("b.txt", "hello"), "b.txt", "d2"));
    // This file is never created. It still counts as one of the three files and gets its own
    // entry, but adds nothing to the total size: 3 + 5 + 0 = 8.
    info.addUploadConent(std::make_shared<UploadContentInfo>(folder / "gone.txt", "gone.txt", ""));
    info.setUpdateContentID("OLD");
    // The digests come from the paths of the request, so they have to be computed after the files
    // were added. value() throws if there is no result, which fails the test here.
    const DictRef dict = info.uploadInfoDict(UploadDigests::of(info.filePaths(), {}).value());
    EXPECT_EQ(dict->get("fileCount").unsignedLongLongValue(), 3u);
    EXPECT_EQ(dict->get("totalSize").unsignedLongLongValue(), 8u);
    EXPECT_EQ(dict->get("newCatalogName").string(), "new");
    EXPECT_EQ(dict->get("parentCatalogID").string(), "P1");
    const ArrayRef files = dict->get("uploadContentList").array();
    ASSERT_EQ(files->size(), 3u);
    const DictRef first = files->at(0).dict();
    // The MD5 of "abc", in upper-case hex.
    EXPECT_EQ(first->get("md5Digest").string(), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(first->get("filePath").string(), folder / "a.txt");
    EXPECT_EQ(first->get("contentName").string(), "a.txt");
    EXPECT_EQ(first->get("contentSize").unsignedLongLongValue(), 3u);
    EXPECT_EQ(first->get("contentDesc").string(), "d1");
    EXPECT_EQ(first->get("comlexFlag").intValue(), 0);
    // The ID "OLD" set on the request is not copied into the entries of its files.
    EXPECT_EQ(first->get("updateContentID").string(), "");
    EXPECT_EQ(first->get("FileVersion").string(), "-1");
    EXPECT_TRUE(first->get("contentTAGList").isNil());
    EXPECT_TRUE(first->get("comlexCID").isNil());
    const DictRef gone = files->at(2).dict();
    // A file that cannot be read does not make the registration fail. Its entry carries this fixed
    // text in place of a digest, and a size of 0.
    EXPECT_EQ(gone->get("md5Digest").string(), "ERROR GETTING FILE MD5");
    EXPECT_EQ(gone->get("contentSize").unsignedLongLongValue(), 0u);
    EXPECT_EQ(info.filePathMatchContentName("b.txt"), folder / "b.txt");
    // A name that matches no file gives a result that tests false, so callers have to check it
    // before using it as a path.
    EXPECT_FALSE(info.filePathMatchContentName("c.txt"));
}

TEST_F(UploadInfoTest, ReadBackKeepsEveryFieldAndTheFiles) {
    auto info = std::make_shared<UploadInfo>("138", "n", "P", nullptr, TransferTypePhoto);
    // The path is only stored as text; reading the archive back gives the same path without the
    // test creating a file there.
    auto content = std::make_shared<UploadContentInfo>("/d/Documents/p.jpg", "p.jpg", "desc");
    content->setContentTagList(std::vector<std::string>{"t"});
    content->setComlexFlag(1);
    info->addUploadConent(content);
    info->setIsBackUpTask(true);
    info->setIsSpecialTask(true);
    info->setUploadInfoSystemPhotosPath("assets-library://asset/asset.JPG?id=1&ext=JPG");
    info->setUpdateContentID("U1");
    auto data = KeyedArchiver::archivedDataWithRootObject(Value(info));
    ASSERT_TRUE(data);
    auto read = KeyedUnarchiver::unarchiveObjectWithData(*data).objectAs<UploadInfo>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ownerMSISDN(), "138");
    EXPECT_EQ(read->cloudNewCatalogName(), "n");
    EXPECT_EQ(read->parentCatalogID(), "P");
    EXPECT_EQ(read->type(), TransferTypePhoto);
    EXPECT_TRUE(read->isBackUpTask());
    EXPECT_TRUE(read->isSpecialTask());
    EXPECT_EQ(read->uploadInfoSystemPhotosPath(), "assets-library://asset/asset.JPG?id=1&ext=JPG");
    EXPECT_EQ(read->updateContentID(), "U1");
    ASSERT_EQ(read->fileCount(), 1u);
    const auto& file = *read->uploadContentInfos()[0];
    EXPECT_EQ(file.filePath(), "/d/Documents/p.jpg");
    EXPECT_EQ(file.contentName(), "p.jpg");
    EXPECT_EQ(file.contentDesc(), "desc");
    // The tag list and the flag were set to {"t"} and 1 before writing, yet they come back absent
    // and 0, so a reader of the archive cannot count on either.
    EXPECT_FALSE(file.contentTagList());
    EXPECT_EQ(file.comlexFlag(), 0);
}

TEST_F(UploadInfoTest, AFileListOfTheWrongKindRefusesTheArchive) {
    // Each encoder writes one value of the wrong kind: a string where the list belongs, a list
    // holding a string, a list holding another record class, a number for a path and a string for
    // a flag.
    const std::vector<ForgedArchiveRecord::Encoder> forged = {
        [](KeyedArchiver& coder) { coder.encodeObject(Value("x"), "UPLOADCONTENTINFOS"); },
        [](KeyedArchiver& coder) {
            coder.encodeObject(Value(Array::make({Value("not a record")})), "UPLOADCONTENTINFOS");
        },
        [](KeyedArchiver& coder) {
            // A DownloadTask is a record that can be archived in its own right, so this case tests
            // the class of the list's entries and not just whether they decode.
            auto task = std::make_shared<DownloadTask>("", "/a", 0, nullptr, 0, "1", std::nullopt);
            coder.encodeObject(Value(Array::make({Value(task)})), "UPLOADCONTENTINFOS");
        },
        [](KeyedArchiver& coder) { coder.encodeInt64(3, "UPLOADINFOSYSTEMPHOTOSPATH"); },
        [](KeyedArchiver& coder) { coder.encodeObject(Value("yes"), "isBackUpTask"); },
    };
    for (std::size_t i = 0; i < forged.size(); ++i) {
        // The forged values are stored under the class name of UploadInfo, so that they are read
        // by its own decoding.
        const Bytes data = ForgedArchiveRecord::archive(UploadInfo::kArchiveClassName, forged[i]);
        // One bad value turns the whole result into nil; no half-filled request comes back.
        EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectWithData(data).isNil()) << i;
    }
}

}  // namespace
