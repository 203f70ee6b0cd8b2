/*
 * Checks that writing a queue through a cache of encoded records puts the same bytes on disk as
 * encoding it afresh. The fixture builds a small queue and passes one cache to every write. Each
 * test changes records between writes and calls expectWrittenAsFresh(), which encodes the current
 * contents, writes them through the cache and compares the file with an encoding made without it.
 */
#include "Classes/session/transfers/UploaderArchive.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiveFragments.h"
#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
#include "Classes/session/transfers/TransferType.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::TempDirectory;

namespace {

// Writes through kept record forms must give the bytes a fresh encoding of
// the same queue gives, whatever changed in between.
class UploaderArchiveWriteTest : public ::testing::Test {
protected:
    TempDirectory temp;
    // Built from the temporary folder, so it has to be declared after it.
    std::string path = temp / "13800138000.uploader";
    // Lives as long as the test, so what one write leaves in it is what the next one reuses.
    KeyedArchiveFragments fragments;
    UploaderArchive::Contents contents;
    // The names of the file and the folder hold & and <, so a kept form has to treat such
    // characters just as a fresh encoding does.
    std::shared_ptr<UploadContentInfo> file = std::make_shared<UploadContentInfo>("/d/a&b.txt", "a&b.txt", "");
    std::shared_ptr<UploadInfo> request = std::make_shared<UploadInfo>("13800138000", std::string("New <folder>"),
                                                                       std::nullopt, nullptr, TransferTypeDocument);

    void SetUp() override {
        request->addUploadConent(file);
        contents.uploadInfos = {request};
        for (const char* id : {"T1", "T2", "T3"}) {
            contents.tasks.push_back(std::make_shared<UploadTask>("/d/" + std::string(id), id, 4096, id, "http://h/up",
                                                                  0, nullptr, TransferTypeDocument));
        }
        contents.finished.push_back(std::make_shared<UploadFinishedTask>("r.pdf", "done", "2026-01-01 10:00:00",
                                                                         nullptr, "/d/r.pdf", TransferTypeDocument));
        // The same object as in the list of requests, not a copy, so a change to it must show up
        // in both places.
        contents.offline["/d/a&b.txt"] = request;
    }

    void expectWrittenAsFresh() {
        // Encoded anew on every call, so that changes made since the last write are part of what
        // is compared.
        const Value root(UploaderArchive::encode(contents.view()).dictionary());
        ErrorRef error;
        ASSERT_TRUE(KeyedArchiver::archiveRootObject(root, path, TransferQueueArchive::kRootKey, &error, &fragments))
            << error->description();
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path),
                  KeyedArchiver::archivedDataWithRootObject(root, TransferQueueArchive::kRootKey));
    }
};

}  // namespace

TEST_F(UploaderArchiveWriteTest, KeptFormsFollowEveryChangeOfARecord) {
    // The first write fills the cache with 8 forms: two for the request, two for the file inside
    // it, three for the tasks and one for the finished entry.
    expectWrittenAsFresh();
    // The request sits in two places: a form for each.
    EXPECT_EQ(fragments.size(), 8u);
    // Nothing has changed since the first write, so this one can run on the kept forms.
    expectWrittenAsFresh();

    contents.tasks[1]->setBeginBytes(524288);
    contents.tasks[1]->setStarted(true);
    expectWrittenAsFresh();
    // The change is in a record nested inside the request, whose own fields stay the same, so the
    // request's kept form must not be reused as it was.
    file->setContentName("renamed <b>.txt");
    expectWrittenAsFresh();
    // These two values belong to the queue as a whole and not to one of its records.
    contents.counter = 9;
    contents.operationTaskID = "T2";
    expectWrittenAsFresh();
}

TEST_F(UploaderArchiveWriteTest, FormsOfRemovedRecordsAreDropped) {
    expectWrittenAsFresh();
    // Removing the first task moves the others up by one, so a form must follow its record and not
    // its position in the list.
    contents.tasks.erase(contents.tasks.begin());
    contents.offline.clear();
    expectWrittenAsFresh();
    // The request, two tasks and the finished entry; the file inside the
    // request was not visited, its request's form being reused whole.
    EXPECT_EQ(fragments.size(), 4u);
}

TEST_F(UploaderArchiveWriteTest, AFailedWriteKeepsTheFileAndLaterWritesAreWhole) {
    expectWrittenAsFresh();
    const auto before = FileManager::defaultManager().contentsAtPath(path);
    // The control character makes the encoding fail, which is how the test provokes a failed
    // write.
    contents.tasks[0]->setFileName("bad \x01 name");
    ErrorRef error;
    // Called directly because expectWrittenAsFresh() asserts that the write succeeds.
    EXPECT_FALSE(KeyedArchiver::archiveRootObject(Value(UploaderArchive::encode(contents.view()).dictionary()), path,
                                                  TransferQueueArchive::kRootKey, &error, &fragments));
    EXPECT_TRUE(error);
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path), before);
    // The same cache is used again, so anything half-written that the failure left in it would
    // show up as a difference.
    contents.tasks[0]->setFileName("good");
    expectWrittenAsFresh();
}
