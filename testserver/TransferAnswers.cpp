#include "testserver/TransferAnswers.h"

#include "testserver/ReplyXml.h"

namespace {



CloudStore::UploadRequest uploadRequest(const RequestXml& info) {
    CloudStore::UploadRequest file;
    file.contentName = info.text("contentName");
    file.contentSize = info.number("contentSize");
    file.digest = info.text("digest");
    file.contentDesc = info.text("contentDesc");
    for (const auto& tag : info.children("contentTAGList")) {
        if (!tag.value().empty()) file.tags.push_back(tag.value());
    }
    return file;
}

}  // namespace

const std::vector<std::string>& TransferAnswers::offlineFields() {
    static const std::vector<std::string> fields = {"contentID", "ctnName",   "dlUrl",    "decodeUrl", "urlHash",
                                                    "state",     "totalSize", "revSize",  "priority",  "createTime",
                                                    "startTime", "endTime",   "catalogID"};
    return fields;
}

void TransferAnswers::addTo(CloudAnswers& answers) {
    answers.addAll(*this, {
        {"pcUploadFileRequest", &TransferAnswers::pcUploadFileRequest},
        {"syncUploadTaskInfo", &TransferAnswers::syncUploadTaskInfo},
        {"delUploadTask", &TransferAnswers::delUploadTask},
        {"downloadRequest", &TransferAnswers::downloadRequest},
        {"addOffLineTask", &TransferAnswers::addOffLineTask},
        {"getOffLine", &TransferAnswers::getOffLine},
        {"updateOffLineTask", &TransferAnswers::updateOffLineTask},
    });
}

std::string TransferAnswers::pcUploadFileRequest(const RequestXml& request) {
    std::vector<CloudStore::UploadRequest> files;
    if (auto list = request.child("uploadContentList")) {
        for (const auto& info : list->children("uploadContentInfo")) files.push_back(uploadRequest(info));
    }
    const std::string parentID = request.text("parentCatalogID");
    auto created = store_.createUploadTask(parentID.empty() ? store_.topCatalogID() : parentID,
                                           request.optionalText("newCatalogName"), files);
    if (created.code != CloudStore::kOK) return ReplyXml::refused(created.code);
    ReplyXml reply;
    reply.open("uploadResult")
        .add("uploadTaskID", created.value.taskID)
        .add("redirectionUrl", addresses_.upload())
        .openList("newContentIDList", created.value.files.size());
    for (const auto& file : created.value.files) {
        reply.open("newContent")
            .add("contentID", file.contentID)
            .add("contentName", file.contentName)
            .add("isNeedUpload", file.needUpload ? "1" : "0")
            .add("fileEtag", "")
            .add("fileVersion", "")
            .close("newContent");
    }
    reply.close("newContentIDList").close("uploadResult");
    return reply.finish();
}

std::string TransferAnswers::syncUploadTaskInfo(const RequestXml& request) {
    std::vector<CloudStore::UploadTask> tasks;
    if (auto list = request.child("taskList")) {
        for (const auto& entry : list->children("LiteTaskInfo")) {
            if (auto task = store_.uploadTask(entry.text("taskID"))) tasks.push_back(*task);
        }
    }
    ReplyXml reply;
    reply.openList("array", tasks.size());
    for (const auto& task : tasks) {
        reply.open("uploadTaskInfo").add("taskID", task.taskID).add("uploadURL", addresses_.upload());
        reply.openList("fileUploadInfos", task.files.size());
        for (const auto& file : task.files) {
            reply.open("fileUploadInfo")
                .add("fName", file.contentName)
                .add("pgs", std::to_string(file.receivedBytes))
                .add("contentID", file.contentID)
                .close("fileUploadInfo");
        }
        reply.close("fileUploadInfos").close("uploadTaskInfo");
    }
    reply.close("array");
    return reply.finish();
}

std::string TransferAnswers::delUploadTask(const RequestXml& request) {
    const int code = store_.deleteUploadTask(request.text("taskID"));
    return ReplyXml::outcome(code);
}

std::string TransferAnswers::downloadRequest(const RequestXml& request) {
    const std::string contentID = request.text("contentID");
    if (!store_.content(contentID)) return ReplyXml::refused(CloudStore::kNoSuchContent);
    return ReplyXml().add("String", addresses_.download(contentID)).finish();
}

std::string TransferAnswers::addOffLineTask(const RequestXml& request) {
    const std::string url = request.text("url");
    if (url.empty()) return ReplyXml::refused(CloudStore::kBadRequest);
    store_.addOfflineTask(url);
    return ReplyXml().finish();
}

std::string TransferAnswers::getOffLine(const RequestXml& request) {
    const auto tasks = store_.offlineTasks();
    const std::int64_t first = std::max<std::int64_t>(request.number("startNumber"), 1);
    const std::int64_t last = request.number("endNumber");
    const std::string status = request.text("status");
    ReplyXml reply;
    reply.open("array");
    std::int64_t index = 0;
    for (const auto& task : tasks) {
        if (!status.empty() && request.number("status") >= 0 && task.fields.at("state") != status) continue;
        ++index;
        if (index < first || (last > 0 && index > last)) continue;
        reply.open("offLine");
        for (const auto& field : offlineFields()) reply.add(field, task.fields.at(field));
        reply.close("offLine");
    }
    reply.close("array");
    return reply.finish();
}

std::string TransferAnswers::updateOffLineTask(const RequestXml& request) {
    std::vector<CloudStore::OfflineTask> changes;
    if (auto list = request.child("array")) {
        for (const auto& entry : list->children("offline")) {
            CloudStore::OfflineTask change;
            for (const auto& field : offlineFields()) {
                const std::string text = entry.text(field);
                if (!text.empty()) change.fields[field] = text;
            }
            changes.push_back(std::move(change));
        }
    }
    const int code = store_.updateOfflineTasks(changes, request.text("state"));
    return ReplyXml::outcome(code);
}
