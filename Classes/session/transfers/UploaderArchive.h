#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "Classes/session/transfers/TransferQueueState.h"
#include "Classes/session/transfers/UploadFinishedTask.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/UploadTask.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The dictionary of the upload queue's archive "%@.uploader"
// (TransferQueueArchive): the pending requests, the tasks, the finished
// entries, the deferred requests by file path, the reply counter and the
// last operated task id. Stateless; any thread.
class UploaderArchive {
public:
    static constexpr const char* kUploadInfosKey = "UploadInfos";
    static constexpr const char* kTasksKey = "UploadTaskInfos";
    static constexpr const char* kFinishedKey = "FinishedTaskInfos";
    static constexpr const char* kOfflineKey = "OfflineUploadInfos";
    static constexpr const char* kCounterKey = "CurrentUpload";
    static constexpr const char* kOperationTaskIDKey = "OperationTaskID";

    // The contents read where their holder keeps them, which a queue's
    // state borrows its lists from.
    struct ContentsView {
        const std::vector<std::shared_ptr<UploadInfo>>& uploadInfos;
        const std::vector<std::shared_ptr<UploadTask>>& tasks;
        const std::vector<std::shared_ptr<UploadFinishedTask>>& finished;
        const std::map<std::string, std::shared_ptr<UploadInfo>>& offline;
        std::uint64_t counter;
        const std::optional<std::string>& operationTaskID;
    };
    struct Contents {
        std::vector<std::shared_ptr<UploadInfo>> uploadInfos;
        std::vector<std::shared_ptr<UploadTask>> tasks;
        std::vector<std::shared_ptr<UploadFinishedTask>> finished;
        std::map<std::string, std::shared_ptr<UploadInfo>> offline;
        std::uint64_t counter = 1;
        std::optional<std::string> operationTaskID;

        ContentsView view() const { return {uploadInfos, tasks, finished, offline, counter, operationTaskID}; }
    };

    UploaderArchive() = delete;

    // The lists stay where the view reads them, and must outlive the state.
    static TransferQueueState encode(const ContentsView& contents);
    // Nothing when a value is missing or of the wrong kind.
    static std::optional<Contents> decode(const Dict& root);
};

}  // namespace velora::app
