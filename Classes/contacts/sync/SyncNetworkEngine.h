#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/contacts/sync/HttpRequest.h"
#include "Classes/contacts/sync/SuperNetworkEngine.h"
#include "Classes/contacts/sync/SyncNetworkEngineDelegate.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One contact-sync run against the contact-sync server, in two framed
// exchanges: init (step 0) and send_data (step 1, with up to 3 tries and the
// retry question). Every reply passes the AUTH check first; a failure at any
// point reaches the delegate once as synContactFail with the codes below, and
// the run does nothing more. The subclasses say what a run sends and does
// with the replies.
//
// Made with std::make_shared. The main thread starts and cancels runs, sends
// every request and handles every reply; the subclasses' reading and writing
// threads report progress and their own failures from there. cancel() may
// come from any thread. A run's init values stay in the shared Owner.
class SyncNetworkEngine : public SuperNetworkEngine,
                          public HttpRequestDelegate,
                          public std::enable_shared_from_this<SyncNetworkEngine> {
public:
    enum Action : std::int32_t { kUpload = 0, kDownload = 1, kMerge = 2, kQuickSync = 3, kQuery = 4, kDelete = 5 };
    enum Step : std::int32_t { kInit = 0, kSendData = 1 };

    static constexpr const char* kSyncPath = "/m742/client_index.php?apiVersion=2.0";
    static constexpr const char* kVersion = "1.10";
    static constexpr const char* kFrom = "from=zenlink_sdk_zerozu";
    static constexpr std::int32_t kStepOneTries = 3;
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kRetryTitle = "确定";
    // Codes and messages the delegate hears.
    static constexpr std::int32_t kSucceeded = -1;
    static constexpr std::int32_t kNetworkFailure = -1;
    static constexpr std::int32_t kLocalFailure = -2;
    static constexpr const char* kCheckNetwork = "请检查网络连接";
    static constexpr const char* kNetworkUnsteady = "网络不稳定，请您稍候重试";
    static constexpr const char* kNetworkAbnormal = "对不起，网络异常，请稍候重试";
    static constexpr const char* kAuthRefusedDefault = "对不起，网络异常，请稍后重试";
    static constexpr const char* kServerAbnormal = "服务器异常，请稍后重试";
    // Names the local store and what became of it.
    static constexpr const char* kDeviceBookUnreadable = "本地通讯录无法读取：%@";
    static constexpr const char* kCancelled = "isCancelled";
    // The AUTH verdict's keys.
    static constexpr const char* kErrorCodeKey = "error_code";
    static constexpr const char* kErrorMessageKey = "error_message";
    static constexpr const char* kWebContactNumKey = "webcontactnum";
    // Where parseAndSaveToken keeps the token: the keychain, never the defaults.
    static constexpr const char* kTokenKeychainService = "velora.contacts";
    static constexpr const char* kTokenKey = "token";

    ~SyncNetworkEngine() override;

    std::shared_ptr<SyncNetworkEngineDelegate> delegate() const;
    void setDelegate(std::shared_ptr<SyncNetworkEngineDelegate> delegate);

    // Stores the session text and starts.
    void startWithMSession(std::string session);
    virtual void start();
    void cancel();
    void setAction(std::int32_t action) { curAction_ = action; }
    void setProgress(float progress);
    void setProgressText(const std::string& text);

    // Sends the step through the main thread, without waiting.
    void requestWithTxHTTP(std::int32_t step);
    // Sends step 0 or 1; nothing for other values or none.
    void requestWithTxHTTPOnMain(std::optional<std::int32_t> step);
    void requestWithHttp(std::int32_t step, std::optional<std::string_view> payload);
    std::string getCommonPostData() const;
    std::string getCurAction() const;

    // The AUTH check: YES when the reply is abandoned (the failure already
    // reported), NO when it is accepted (webContactCount then set).
    bool checkErrorResponse(const std::optional<std::string>& reply);
    bool catchErrorResponse(const std::optional<std::string>& reply) { return checkErrorResponse(reply); }
    static Dict getAuthResponseDic(std::string_view json);
    static std::optional<std::string> changeToString(const Value& value);
    // kSucceeded, or the failure's code; synResult then holds the INFO text
    // or the failure's message.
    std::int32_t parseSynResult(std::optional<std::string_view> reply);
    void parseAndSaveToken(std::string_view text);
    // The token parseAndSaveToken kept.
    static std::optional<std::string> savedToken();

    void httpRequestFinish(const Bytes& reply) override;
    void httpRequestFail(unsigned flag) override;
    void httpRequestWithFlowCost(std::int32_t cost) override;

    std::int32_t getflowCount() const { return flowCount_; }
    void cancellWithSelector(std::function<void()> selector, std::weak_ptr<void> target);
    void updateStatus() {}

    std::int32_t curStep() const { return curStep_; }
    std::int32_t curAction() const { return curAction_; }
    bool isSyncCancel() const { return isSyncCancel_; }
    const std::string& tryAgainText() const { return tryAgainText_; }
    std::string synResult() const;
    const std::string& zenlink_session() const { return zenlink_session_; }
    std::int32_t webContactCount() const { return webContactCount_; }
    const HttpRequestRef& request() const { return request_; }

protected:
    SyncNetworkEngine(std::int32_t action, std::string tryAgainText);

    // What step 1 sends.
    virtual std::string_view stepOnePayload() const = 0;
    // The accepted replies of step 0 and step 1 (main thread). Unless a run
    // says otherwise, step 0 keeps the init values and sends step 1 at once.
    virtual void handleStepZero(const std::string& reply);
    virtual void handleStepOne(std::string reply) = 0;
    // Around the sending of a request (main thread).
    virtual void willSend(std::int32_t /*step*/) {}
    virtual void didSend(std::int32_t /*step*/) {}

    // Runs loadContacts() on a detached reading thread that holds the engine.
    void detachReadingThread();
    virtual void loadContacts() {}
    // Reads the device book into `payload` (reading thread); false, with the
    // failure reported, when the book is there but cannot be opened.
    bool readDeviceBook(std::string& payload);
    // The end of a reading: "isCancelled" when the run was cancelled, else
    // step 1 through the main thread.
    void sendAfterReading();
    // Keeps the init values of a step-0 reply in the shared Owner.
    static void saveInitValues(const std::string& reply);
    void fail(std::int32_t code, const std::string& message);
    void succeed(const std::string& result);
    void setSynResult(std::string result);

private:
    mutable std::mutex delegateMutex_;
    std::shared_ptr<SyncNetworkEngineDelegate> delegate_;
    HttpRequestRef request_;
    std::atomic<std::int32_t> flowCount_{0};
    std::function<void()> cancellSelector_;
    std::weak_ptr<void> cancellTarget_;
    std::int32_t curStep_ = kInit;
    std::int32_t curAction_;
    std::atomic<bool> isSyncCancel_{false};
    std::string tryAgainText_;
    mutable std::mutex resultMutex_;
    std::string synResult_;
    std::string zenlink_session_;
    std::int32_t webContactCount_ = -1;

    // The request body, made once at its full size: the payload can be the whole device book.
    Bytes frame(std::int32_t step, std::string_view payload) const;
};

}  // namespace velora::app
