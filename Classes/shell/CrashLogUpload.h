#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CloudClient/int/framework/ITransferProtocol.h"
#include "platform/foundation/Dict.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "Classes/session/core/ReplyRegistration.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Offers to send the crash log left by an earlier run, and sends it: an
// upload slot (10003), the log's exact bytes into it, then a feedback record
// (10002). Only an accepted record deletes the log; any
// failure on the way ends the exchange silently with the log kept, so the
// next attempt starts over. Each owner names the uploaded file with its own
// prefix; an owner with an overlay is told when to show and hide it.
//
// Make it with create(). Main thread.
class CrashLogUpload : public UIAlertViewDelegate,
                       public ITransferProtocol,
                       public std::enable_shared_from_this<CrashLogUpload> {
public:
    static constexpr const char* kMasterListPrefix = "Karsto_iPhone_";
    static constexpr const char* kHomeScreenPrefix = "Karsto_iPad_";
    static constexpr int kAlertTag = 101;
    static constexpr const char* kAlertTitle = "提示信息：";
    static constexpr const char* kAlertMessage = "检测到您上一次异常退出，是否上传故障日志？";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kUploadTitle = "上传";
    static constexpr const char* kFeedbackContent = "客户端异常退出日志";

    using Overlay = std::function<void(bool shown)>;

    static std::shared_ptr<CrashLogUpload> create(std::string fileNamePrefix, Overlay overlay = {});

    // The log of an earlier crash, "CashLog.txt", is in Documents.
    static bool crashLogExists();

    // Asks whether to upload when Documents holds crash logs.
    void debugfile();
    // For the first completed sign-in: debugfile, the first time in the
    // process that it finds "CashLog.txt"; nothing otherwise.
    void debugfileOncePerProcess();

    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    // "上传": asks for the upload slot.
    void uploadCrashLog();
    void handleResponse(const DictRef& reply, int type, int status);
    void fileReponse(const std::string& fileID, int status) override;
    void deleteFileArray();

    const std::vector<std::string>& crashLogs() const { return crashLogs_; }
    // The upload under way: "fileName", "beginPos", "endPos", "filePath",
    // then "taskId"; empty between uploads.
    const DictRef& collapseLogDic() const { return collapseLogDic_; }

private:
    CrashLogUpload(std::string fileNamePrefix, Overlay overlay);

    const std::string fileNamePrefix_;
    const Overlay overlay_;
    ReplyRegistration replies_;
    std::vector<std::string> crashLogs_;
    DictRef collapseLogDic_ = Dict::make();
    // Every handler of a reply type hears every reply: a feedback another
    // screen sent must not delete the log.
    bool feedbackPending_ = false;

    static std::string crashLogPath();
    void uploadIntoSlot(const DictRef& reply);
    void sendFeedback(const std::string& taskId);
    // The exchange is over; the log is kept unless the record was accepted.
    void finish();
};

}  // namespace velora::app
