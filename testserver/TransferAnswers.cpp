/*
 * Answers the upload, download and offline-task requests by reading fields from the request XML,
 * calling the store and writing the outcome back as XML. The handlers keep no state of their own:
 * tasks live in the store, and the URLs handed out come from the address object. addTo must run
 * before the answer table can reach the handlers by request name. Store refusals become result
 * codes in the reply rather than exceptions.
 */
#include "testserver/TransferAnswers.h"

#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {



// Reads one file description of an upload request. Empty tags are dropped here, so the store never
// receives a blank tag from this path.
CloudStore::UploadRequest uploadRequest(const XmlRequest& info) {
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

// Shared by the listing, which writes the fields in this order, and the update, which reads them.
// The listing fetches each one with at(), so a name added here must exist in every stored task or
// the listing throws std::out_of_range.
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

std::string TransferAnswers::pcUploadFileRequest(const XmlRequest& request) {
    std::vector<CloudStore::UploadRequest> files;
    if (auto list = request.child("uploadContentList")) {
        for (const auto& info : list->children("uploadContentInfo")) files.push_back(uploadRequest(info));
    }
    const std::string parentID = request.text("parentCatalogID");
    // An absent element and an empty one stay distinct: the first gives nullopt, the second an
    // empty name, and the store decides what each means.
    const auto newCatalogName = request.has("newCatalogName") ? std::optional(request.text("newCatalogName")) : std::nullopt;
    // A request that names no parent uploads into the top catalog. All files go to the store in
    // one call, so a refusal answers for the whole request.
    auto created = store_.createUploadTask(parentID.empty() ? store_.topCatalogID() : parentID, newCatalogName, files);
    if (created.code != CloudStore::kOK) return CloudAnswers::refused(created.code);
    std::vector<std::string> entries;
    for (const auto& file : created.value.files) {
        // A "0" in isNeedUpload tells the client that it need not send this file's bytes.
        entries.push_back(XmlReply::record("newContent", {{"contentID", file.contentID},
                                                          {"contentName", file.contentName},
                                                          {"isNeedUpload", file.needUpload ? "1" : "0"},
                                                          {"fileEtag", ""},
                                                          {"fileVersion", ""}}));
    }
    return XmlReply::result(XmlReply::kSuccess,
                            XmlReply::record("uploadResult",
                                             {{"uploadTaskID", created.value.taskID},
                                              {"redirectionUrl", addresses_.upload()}},
                                             XmlReply::list("newContentIDList", entries)));
}

std::string TransferAnswers::syncUploadTaskInfo(const XmlRequest& request) {
    std::vector<std::string> entries;
    for (const auto& entry : request.records("taskList", "LiteTaskInfo")) {
        // An entry without a taskID is looked up under the empty string instead of letting at()
        // throw. Tasks the store does not know are skipped, so the reply can list fewer tasks than
        // were asked about and still report success.
        auto task = store_.uploadTask(entry.count("taskID") ? entry.at("taskID") : "");
        if (!task) continue;
        std::vector<std::string> files;
        for (const auto& file : task->files) {
            files.push_back(XmlReply::record("fileUploadInfo", {{"fName", file.contentName},
                                                                {"pgs", std::to_string(file.receivedBytes)},
                                                                {"contentID", file.contentID}}));
        }
        entries.push_back(XmlReply::record("uploadTaskInfo",
                                           {{"taskID", task->taskID}, {"uploadURL", addresses_.upload()}},
                                           XmlReply::list("fileUploadInfos", files)));
    }
    return XmlReply::result(XmlReply::kSuccess, XmlReply::list("array", entries));
}

std::string TransferAnswers::delUploadTask(const XmlRequest& request) {
    return CloudAnswers::outcome(store_.deleteUploadTask(request.text("taskID")));
}

std::string TransferAnswers::downloadRequest(const XmlRequest& request) {
    const std::string contentID = request.text("contentID");
    // The file is checked before a ticket is made, so an unknown ID gets an error reply and no
    // address.
    if (!store_.content(contentID)) {
        return XmlReply::failureDescribedTwice(CloudStore::kNoSuchContent, "no such file: " + contentID);
    }
    return XmlReply::result(XmlReply::kSuccess, XmlReply::element("String", addresses_.downloadTicket(contentID, request.text("ownerMSISDN"))));
}

std::string TransferAnswers::addOffLineTask(const XmlRequest& request) {
    const std::string url = request.text("url");
    if (url.empty()) return CloudAnswers::refused(CloudStore::kBadRequest);
    store_.addOfflineTask(url);
    return CloudAnswers::outcome(CloudStore::kOK);
}

std::string TransferAnswers::getOffLine(const XmlRequest& request) {
    // Positions start at 1, so a start of 0 or less is raised to 1. An end of 0 or less sets no
    // upper limit. With start 2 and end 3, the second and third matching tasks are returned.
    const std::int64_t first = std::max<std::int64_t>(request.number("startNumber"), 1);
    const std::int64_t last = request.number("endNumber");
    const std::string status = request.text("status");
    // Only the sign is tested as a number; the filter below compares text, so "01" does not match
    // a state stored as "1".
    const bool anyState = status.empty() || request.number("status") < 0;
    std::vector<std::string> entries;
    std::int64_t index = 0;
    for (const auto& task : store_.offlineTasks()) {
        if (!anyState && task.fields.at("state") != status) continue;
        // Counted after the state filter, so the page bounds number the matching tasks and not the
        // whole list.
        ++index;
        if (index < first || (last > 0 && index > last)) continue;
        XmlReply::Fields fields;
        for (const auto& field : offlineFields()) fields.emplace_back(field, task.fields.at(field));
        entries.push_back(XmlReply::record("offLine", fields));
    }
    return XmlReply::result(XmlReply::kSuccess, XmlReply::list("array", entries));
}

std::string TransferAnswers::updateOffLineTask(const XmlRequest& request) {
    // Each change carries only the fields that have text. An empty element is treated like a
    // missing one, so this request cannot pass a blank value to the store. The request's own state
    // goes along separately, beside the changes.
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
    return CloudAnswers::outcome(store_.updateOfflineTasks(changes, request.text("state")));
}

}  // namespace velora::testserver
