#include "Classes/session/transfers/TransferQueueArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadFinishedTask.h"
#include "support/file_limit/FileSizeLimit.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::FileSizeLimit;
using velora::testsupport::TempDirectory;

namespace {

using Record = std::shared_ptr<UploadFinishedTask>;

class TransferQueueArchiveTest : public ::testing::Test {
protected:
    TempDirectory data;
    std::vector<Record> list;
    TransferQueueArchive archive{".uploader", [this] { return state(); }};
    std::string path;
    std::string journal;

    void SetUp() override {
        Paths::setDataDirectory(data.path().string());
        AppContextManagement::shareAppContextManagement().setUserID("13800138000");
        path = *archive.path();
        journal = path + TransferQueueJournal::kSuffix;
    }
    void TearDown() override {
        AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
        Paths::setDataDirectory("");
    }

    void add(std::size_t count) {
        for (std::size_t n = 0; n < count; ++n) {
            const std::string name = "f" + std::to_string(list.size());
            list.push_back(std::make_shared<UploadFinishedTask>(name, "上传完成于2026-01-01 10:00:00",
                                                                "2026-01-01 10:00:00", nullptr, "/d/" + name,
                                                                TransferTypeDocument));
        }
    }
    DictRef state() const {
        auto records = Array::make();
        for (const auto& record : list) records->push(Value(record));
        return Dict::make({{"FinishedTaskInfos", records}, {"CurrentUpload", list.size()}});
    }
    // The names the file holds, as the next start reads it.
    std::vector<std::string> names(const DictRef& root) const {
        std::vector<std::string> found;
        const auto records = TransferQueueArchive::recordsOf<UploadFinishedTask>(*root, "FinishedTaskInfos");
        if (records) {
            for (const auto& record : *records) found.push_back(record->saveFileName());
        }
        return found;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& record : list) found.push_back(record->saveFileName());
        return found;
    }
    std::uintmax_t size(const std::string& file) const {
        return std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
    }
};

// A change of a long queue is written as the change alone: the archive
// stays as it was and the journal grows by about one record.
TEST_F(TransferQueueArchiveTest, AChangeCostsWhatTheChangeIsNotWhatTheQueueHolds) {
    add(1000);
    ASSERT_TRUE(archive.write());
    const auto whole = FileManager::defaultManager().contentsAtPath(path);
    for (int change = 0; change < 10; ++change) {
        add(1);
        list[static_cast<std::size_t>(change) * 90]->setStatus("again");
        archive.recordChange();
    }
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path), whole);
    EXPECT_LT(size(journal), whole->size() / 25) << "twenty records of a thousand";

    TransferQueueArchive reader(".uploader", [] { return Dict::make(); });
    const DictRef root = reader.read();
    ASSERT_TRUE(root);
    EXPECT_EQ(names(root), names());
    EXPECT_EQ(root->get("CurrentUpload").intValue(), 1010);
    const auto records = TransferQueueArchive::recordsOf<UploadFinishedTask>(*root, "FinishedTaskInfos");
    EXPECT_EQ((*records)[90]->status(), "again");
}

// The next run takes the records it read: its changes go into a journal of
// their own, except after a read that had to apply the journal of the run
// before, which the first change writes whole into the archive.
TEST_F(TransferQueueArchiveTest, AfterAReadTheArchiveIsWrittenWholeOnlyToTakeInAJournal) {
    add(3);
    ASSERT_TRUE(archive.write());
    add(1);
    archive.recordChange();
    ASSERT_GT(size(journal), 0u);

    std::vector<Record> readBack;
    TransferQueueArchive reader(".uploader", [&] {
        auto records = Array::make();
        for (const auto& record : readBack) records->push(Value(record));
        return Dict::make({{"FinishedTaskInfos", records}, {"CurrentUpload", 4}});
    });
    const auto read = [&] {
        readBack = *TransferQueueArchive::recordsOf<UploadFinishedTask>(*reader.read(), "FinishedTaskInfos");
    };
    read();
    ASSERT_EQ(readBack.size(), 4u);
    readBack.pop_back();
    reader.recordChange();
    EXPECT_EQ(size(journal), 0u);
    const DictRef root = KeyedUnarchiver::unarchiveObjectWithFile(path, TransferQueueArchive::kRootKey).dict();
    EXPECT_EQ(names(root), (std::vector<std::string>{"f0", "f1", "f2"}));

    read();
    const auto whole = FileManager::defaultManager().contentsAtPath(path);
    readBack.front()->setStatus("again");
    reader.recordChange();
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path), whole);
    EXPECT_GT(size(journal), 0u);
    const auto records = TransferQueueArchive::recordsOf<UploadFinishedTask>(
        *TransferQueueArchive(".uploader", [] { return Dict::make(); }).read(), "FinishedTaskInfos");
    EXPECT_EQ(records->front()->status(), "again");
}

// However many changes come, the journal never grows much past the archive
// (or a floor for small ones): it is written whole into it first.
TEST_F(TransferQueueArchiveTest, AJournalThatOutgrowsTheArchiveIsWrittenIntoIt) {
    add(10);
    ASSERT_TRUE(archive.write());
    std::uintmax_t largest = 0;
    for (int change = 0; change < 600; ++change) {
        list[static_cast<std::size_t>(change) % 10]->setStatus("change " + std::to_string(change));
        archive.recordChange();
        largest = std::max(largest, size(journal));
    }
    EXPECT_LE(largest, TransferQueueArchive::kJournalFloor + 4096);
    EXPECT_EQ(names(TransferQueueArchive(".uploader", [] { return Dict::make(); }).read()), names());
}

// The queue keeps the file it took; should its folder go while the program
// runs, the next whole write makes it again and no change is lost.
TEST_F(TransferQueueArchiveTest, AWholeWriteMakesAGoneFolderAgain) {
    add(2);
    ASSERT_TRUE(archive.write());
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    add(1);
    archive.recordChange();
    EXPECT_TRUE(archive.write());
    add(1);
    archive.recordChange();
    const DictRef root = TransferQueueArchive(".uploader", [] { return Dict::make(); }).read();
    ASSERT_TRUE(root);
    EXPECT_EQ(names(root), names());
}

// A full disk fails every change: the log says why once for a run of
// failures, not once per change, and again only after a write succeeded.
TEST_F(TransferQueueArchiveTest, FailedWritesAreLoggedOnceWithTheirReasonUntilOneSucceeds) {
    add(10);
    const auto failingRun = [&] {
        // Room for the log (captured into a file), not for the archive.
        FileSizeLimit full(1024);
        ::testing::internal::CaptureStderr();
        for (int change = 0; change < 5; ++change) {
            add(1);
            archive.recordChange();
        }
        EXPECT_FALSE(archive.write());
        return ::testing::internal::GetCapturedStderr();
    };
    const auto expectSaidOnce = [&](const std::string& log) {
        EXPECT_EQ(log.rfind("transfer queue archive " + path + " not written: ", 0), 0u) << log;
        EXPECT_NE(log.find(std::strerror(EFBIG)), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    };
    expectSaidOnce(failingRun());
    add(1);
    EXPECT_TRUE(archive.write());
    EXPECT_EQ(names(archive.read()), names());
    expectSaidOnce(failingRun());
}

}  // namespace
