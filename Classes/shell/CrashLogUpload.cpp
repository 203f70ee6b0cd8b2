/*
 * Runs the crash log exchange as a chain of asynchronous steps: the alert's answer starts
 * uploadCrashLog, its reply leads to uploadIntoSlot, the end of the transfer arrives in
 * fileReponse, and sendFeedback closes with a request whose reply decides whether the log is
 * deleted. Two members say which step is awaited: collapseLogDic_ holds "fileName" from the slot
 * request on and "taskId" once a slot is granted, and feedbackPending_ is set while the feedback
 * reply is due. Replies that fit neither are ignored. Failures after the slot request meet in
 * finish, which empties the dictionary and hides the overlay.
 */
#include "Classes/shell/CrashLogUpload.h"

#include <atomic>
#include <utility>

#include "CloudClient/int/business/FeedBack.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/IClient.h"
#include "CloudClient/int/framework/TransferFields.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "Classes/session/crash/NdUncaughtExceptionHandler.h"

namespace velora::app {

namespace {

// The calendar year: a week-based year would name late-December logs after
// the next year.
constexpr const char* kFileNameTimePattern = "yyyyMMddHHmmss";

// An absent token goes into the request as an empty Value, so the empty optional is not
// dereferenced.
Value optionalValue(const OptionalText& text) { return text ? Value(*text) : Value(); }

}  // namespace

// The constructor is private so that a shared_ptr owns each instance: debugfile and uploadIntoSlot
// hand out weak_from_this() and shared_from_this(), which need such an owner. std::make_shared
// could not reach the constructor, hence the plain new.
std::shared_ptr<CrashLogUpload> CrashLogUpload::create(std::string fileNamePrefix, Overlay overlay) {
    return std::shared_ptr<CrashLogUpload>(new CrashLogUpload(std::move(fileNamePrefix), std::move(overlay)));
}

// Only the callback is set here; the reply types are registered later, each just before its
// request is posted.
CrashLogUpload::CrashLogUpload(std::string fileNamePrefix, Overlay overlay)
    : fileNamePrefix_(std::move(fileNamePrefix)),
      overlay_(std::move(overlay)),
      replies_([this](const DictRef& reply, int type, int status) { handleResponse(reply, type, status); }) {}

std::string CrashLogUpload::crashLogPath() {
    return Paths::documentsDirectory() + "/" + NdUncaughtExceptionHandler::kCrashLogFileName;
}

bool CrashLogUpload::crashLogExists() { return FileManager::defaultManager().fileExists(crashLogPath()); }

void CrashLogUpload::debugfile() {
    crashLogs_ = NdUncaughtExceptionHandler::allCrashLogFiles();
    if (crashLogs_.empty()) return;
    // The alert gets a weak reference to its delegate, so a prompt left open does not keep this
    // object alive.
    auto alert = std::make_shared<UIAlertView>(kAlertTitle, kAlertMessage, weak_from_this(), kCancelTitle,
                                               std::vector<std::string>{kUploadTitle});
    alert->setTag(kAlertTag);
    alert->show();
}

void CrashLogUpload::debugfileOncePerProcess() {
    static std::atomic<bool> offered{false};
    // The file is tested first, so a call that finds no log does not use up the single offer.
    // exchange returns the previous value: false for the first caller, who goes on, and true for
    // later ones. The flag is static, hence shared by all instances.
    if (!crashLogExists() || offered.exchange(true)) return;
    debugfile();
}

void CrashLogUpload::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    // Index 0 is the cancel button, so 1 is the first of the other titles, kUploadTitle.
    if (alertView.tag() == kAlertTag && buttonIndex == 1) uploadCrashLog();
}

void CrashLogUpload::uploadCrashLog() {
    const std::string path = crashLogPath();
    const auto contents = FileManager::defaultManager().contentsAtPath(path);
    // An unreadable log ends here before the dictionary, the registration or the overlay has been
    // touched, so there is nothing to undo.
    if (!contents) return;
    // The byte count serves as both "fileSize" and "endPos": a log of 2048 bytes is announced as
    // 2048 and sent from 0 to 2048.
    const auto size = static_cast<std::int64_t>(contents->size());
    const std::string fileName = fileNamePrefix_ + DateFormatter(kFileNameTimePattern).stringFromNow();
    // Filled before the request goes out, because handleResponse takes a slot reply only while
    // "fileName" is present.
    collapseLogDic_ =
        Dict::make({{"fileName", fileName}, {"beginPos", std::int64_t{0}}, {"endPos", size}, {"filePath", path}});
    replies_.registerFor(FeedBack::CloudRequestFeedBackFileUpload);
    IClient::sharedInstance().postRequest(
        Dict::make({{"product", "velora"}, {"tokenType", "tolvan"},
                    {"token", optionalValue(Config::getInstance().strAasToken())}, {"fileName", fileName},
                    {"fileSize", size}, {"uploadType", "pc"}}),
        FeedBack::CloudRequestFeedBackFileUpload);
    if (overlay_) overlay_(true);
}

void CrashLogUpload::handleResponse(const DictRef& reply, int type, int status) {
    const bool accepted = status == 0 && reply;
    // Without "fileName" no slot was asked for here, so the reply belongs to another requester.
    // The feedback branch below clears its flag as it tests it, so one feedback request settles at
    // most one reply.
    if (type == FeedBack::CloudRequestFeedBackFileUpload && collapseLogDic_->contains("fileName")) {
        // accepted already includes the null check on reply, so it must stay the first operand.
        if (accepted && reply->get("code").stringValue() == "0") {
            uploadIntoSlot(reply);
        } else {
            finish();
        }
    } else if (type == FeedBack::CloudRequestFeedBack && std::exchange(feedbackPending_, false)) {
        if (accepted && reply->get(FeedBack::kCodeKey).stringValue() == "0") {
            replies_.unregister(FeedBack::CloudRequestFeedBack);
            deleteFileArray();
        }
        // Reached for a refused record too; the difference is only that the log then stays on disk
        // for another attempt.
        finish();
    }
}

void CrashLogUpload::uploadIntoSlot(const DictRef& reply) {
    const std::string taskId = reply->get("taskId").stringValue();
    // Stored before the transfer starts, since fileReponse recognises its own file by comparing
    // this id.
    collapseLogDic_->set("taskId", taskId);
    IClient& client = IClient::sharedInstance();
    client.registerFileUpLoadHandler(shared_from_this(), taskId);
    client.postFileUpLoadRequest(Dict::make({{TransferFields::kUpTaskID, taskId},
                                             {TransferFields::kFilePath, collapseLogDic_->get("filePath")},
                                             {TransferFields::kUpUrl, reply->get("url")},
                                             {TransferFields::kContentName, collapseLogDic_->get("fileName")},
                                             {TransferFields::kBeginPos, collapseLogDic_->get("beginPos")},
                                             {TransferFields::kEndPos, collapseLogDic_->get("endPos")}}));
}

void CrashLogUpload::fileReponse(const std::string& fileID, int status) {
    const Value taskId = collapseLogDic_->get("taskId");
    // Before a slot is granted and after the exchange ends "taskId" is missing, so isString fails
    // and the completion is ignored, as is that of another file.
    if (!taskId.isString() || taskId.string() != fileID) return;
    IClient::sharedInstance().unregisterFileHander(shared_from_this(), fileID);
    if (status == 0) {
        sendFeedback(fileID);
    } else {
        finish();
    }
}

void CrashLogUpload::sendFeedback(const std::string& taskId) {
    const auto version = Bundle::mainBundle().objectForInfoDictionaryKey(Bundle::kVersionKey);
    replies_.registerFor(FeedBack::CloudRequestFeedBack);
    IClient::sharedInstance().postRequest(
        Dict::make({{"fileId", taskId},
                    {"RequestFeedBackProduct", "velora"},
                    {"RequestFeedBackClientType", "iPhone"},
                    {"RequestFeedBackClientVersion", "VELORAVERSION " + version.value_or("")},
                    {"RequestFeedBackDevice", Device::current().model().value_or("")},
                    {"RequestFeedBackOS", "iOS " + Device::current().systemVersion()},
                    {"RequestFeedBackBrowser", "Safari"},
                    {FeedBack::kTitleKey, "title"},
                    {FeedBack::kContentKey, kFeedbackContent},
                    {FeedBack::kTokenKey, optionalValue(Config::getInstance().strFeedbackToken())}}),
        FeedBack::CloudRequestFeedBack);
    // From here only the feedback reply counts: the emptied dictionary shuts out further slot
    // replies and file completions, while the overlay stays up until finish.
    feedbackPending_ = true;
    collapseLogDic_ = Dict::make();
}

void CrashLogUpload::deleteFileArray() { FileManager::defaultManager().removeItem(crashLogPath()); }

void CrashLogUpload::finish() {
    collapseLogDic_ = Dict::make();
    if (overlay_) overlay_(false);
}

}  // namespace velora::app
