/*
 * Fills the two transfer queues' archives with made-up records, without running a transfer. Tasks
 * and finished records are built in memory with the queues' own types, then encoded and written
 * through TransferQueueArchive under each queue's suffix. Everything is computed from the record's
 * index, so the same count and user give the same records on every run.
 */
#include "support/app/TransferArchives.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/foundation/Paths.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/session/transfers/UploaderArchive.h"

namespace velora::testsupport {

using namespace velora::app;

namespace {

// A time a few minutes apart for each record, in no order.
std::string completionTime(int i) {
    // 7919 shares no factor with 50000, so the values jump about yet repeat only after 50000
    // records. The product fits an int up to i = 271181.
    const int minutes = (i * 7919) % 50000;
    char text[32];
    // Divisions and remainders run left to right. For i = 1 there are 7919 minutes: month 1 + 1,
    // day 1 + 5, hour 131 % 24 = 11, minute 59, giving "2013-02-06 11:59:00". Minutes stay below
    // 50000, so the month ends at 12 without wrapping, and the day stops at 28 so that it exists
    // in every month.
    std::snprintf(text, sizeof text, "2013-%02d-%02d %02d:%02d:00", 1 + minutes / 4320 % 12, 1 + minutes / 1440 % 28,
                  minutes / 60 % 24, minutes % 60);
    return text;
}

void writeDownloads(int count, const std::string& user) {
    Downloader::Tasks tasks;
    Downloader::FinishedTasks finished;
    for (int i = 0; i < count; ++i) {
        const std::string name = "文件" + std::to_string(i) + ".doc";
        auto task = std::make_shared<DownloadTask>("http://127.0.0.1/d?contentID=c" + std::to_string(i) + "&amp;x",
                                                   Paths::documentsDirectory() + "/" + name, 1'000'000, nullptr,
                                                   TransferTypeDocument, user, std::nullopt);
        task->setSaveFileName(name);
        // The same id as in the task's address: record 3 has contentID=c3 there and "c3" here.
        task->setContentID("c" + std::to_string(i));
        tasks.push_back(task);
        finished.push_back(std::make_shared<DownloadFinishedTask>(name, "下载完成于" + completionTime(i), completionTime(i),
                                                                  nullptr, name, TransferTypeDocument, std::nullopt));
    }
    // The callback refers to the local lists instead of copying them, so the archive must not be
    // used after this function returns.
    TransferQueueArchive archive(Downloader::kArchiveSuffix, [&] {
        return Dict::make({{Downloader::kDownloadInfosKey, Array::make()},
                           {Downloader::kDownloadTaskInfosKey, TransferRecordFields::listOf(tasks)},
                           {Downloader::kFinishedTaskInfosKey, TransferRecordFields::listOf(finished)},
                           {Downloader::kCurrentDownloadKey, 1}});
    });
    archive.write();
}

void writeUploads(int count) {
    UploaderArchive::Contents contents;
    for (int i = 0; i < count; ++i) {
        const std::string name = "照片" + std::to_string(i) + ".txt";
        contents.tasks.push_back(std::make_shared<UploadTask>("/tmp/" + name, name, 2'000'000, "t" + std::to_string(i),
                                                              "", 0, nullptr, TransferTypeDocument));
        // Upload times go on where the downloads' stop: with a count of 100, downloads use 0 to 99
        // and uploads 100 to 199, so the two queues share no time while both together hold at most
        // 50000 records.
        contents.finished.push_back(std::make_shared<UploadFinishedTask>(name, "上传完成于" + completionTime(count + i),
                                                                         completionTime(count + i), nullptr, name,
                                                                         TransferTypeDocument));
    }
    TransferQueueArchive archive(Uploader::kArchiveSuffix, [&] { return UploaderArchive::encode(contents.view()); });
    archive.write();
}

}  // namespace

// The user goes into the download tasks only; the upload tasks are built without one.
void TransferArchives::write(int count, const std::string& user) {
    writeDownloads(count, user);
    writeUploads(count);
}

}  // namespace velora::testsupport
