/*
 * Turns the upload queue's contents into the archive's keyed state and back again. The two
 * directions use the same keys, so a key or value kind changed in one must change in the other.
 * Reading is all or nothing: a single record that cannot be read rejects the whole archive.
 */
#include "Classes/session/transfers/UploaderArchive.h"

#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

TransferQueueState UploaderArchive::encode(const ContentsView& contents) {
    auto offline = Dict::make();
    for (const auto& [filePath, info] : contents.offline) offline->set(filePath, Value(info));
    TransferQueueState state;
    state.addList(kUploadInfosKey, contents.uploadInfos);
    state.addList(kTasksKey, contents.tasks);
    state.addList(kFinishedKey, contents.finished);
    state.addValue(kOfflineKey, offline);
    state.addValue(kCounterKey, Value(static_cast<unsigned long long>(contents.counter)));
    // The key is left out when no task id is set, and decode reads its absence as nullopt.
    if (contents.operationTaskID) state.addValue(kOperationTaskIDKey, *contents.operationTaskID);
    return state;
}

std::optional<UploaderArchive::Contents> UploaderArchive::decode(const Dict& root) {
    auto uploadInfos = TransferRecordFields::recordsIn<UploadInfo>(root.get(kUploadInfosKey));
    auto tasks = TransferRecordFields::recordsIn<UploadTask>(root.get(kTasksKey));
    auto finished = TransferRecordFields::recordsIn<UploadFinishedTask>(root.get(kFinishedKey));
    const Value offline = root.get(kOfflineKey);
    const Value counter = root.get(kCounterKey);
    const Value operationTaskID = root.get(kOperationTaskIDKey);
    // This check must come before the three lists are dereferenced and moved below.
    if (!uploadInfos || !tasks || !finished) return std::nullopt;
    if (!(offline.isNil() || offline.isDict()) || !(counter.isNil() || counter.isNumber())) return std::nullopt;
    if (!(operationTaskID.isNil() || operationTaskID.isString())) return std::nullopt;
    // An archive without a counter starts at 1, the same value a fresh Contents has.
    Contents contents{std::move(*uploadInfos), std::move(*tasks), std::move(*finished), {},
                      counter.isNil() ? 1 : counter.unsignedLongLongValue(), std::nullopt};
    if (operationTaskID.isString()) contents.operationTaskID = operationTaskID.string();
    if (!offline.isDict()) return contents;
    for (const auto& [path, value] : *offline.dict()) {
        auto info = value.objectAs<UploadInfo>();
        if (!info) return std::nullopt;
        contents.offline[path] = std::move(info);
    }
    return contents;
}

}  // namespace velora::app
