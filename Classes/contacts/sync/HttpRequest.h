#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/contacts/sync/HttpRequestDelegate.h"
#include "platform/foundation/Timer.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

class HttpRequest;
using HttpRequestRef = std::shared_ptr<HttpRequest>;

// One HTTP exchange of the contact sync on a URL connection of its own:
// the reply gathered in memory, the time-out capped at 30 s, a failed try
// tried again 15 s later (on the run loop's clock) until the tries allowed
// are spent, then, when armed and more than one try was allowed, the
// question "温馨提示" whether to try once more; the traffic counted and the network activity indicator shown while
// it runs. A declined question performs the decline action while its target
// lives; without one the delegate hears the failure, so the run it belongs
// to ends. Made with std::make_shared; main thread only. The delegate and
// the decline target are not owned; dropping the request stops its exchange.
class HttpRequest : public URLRequest,
                    public URLConnectionDelegate,
                    public UIAlertViewDelegate,
                    public std::enable_shared_from_this<HttpRequest> {
public:
    static constexpr double kMaximumTimeout = 30.0;
    static constexpr double kRetryDelay = 15.0;
    // Counted on top of the request body for every reply.
    static constexpr std::int32_t kHeaderAllowance = 1024;
    static constexpr const char* kAlertTitle = "温馨提示";
    static constexpr int kRetryButton = 1;

    explicit HttpRequest(Url url);
    ~HttpRequest() override;

    std::shared_ptr<HttpRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate) { delegate_ = std::move(delegate); }

    void start();
    void reStart();
    void startConnection();
    void setTryMax(std::int32_t tries) { maxCount_ = tries; }
    void setTryAgainAlertView(std::string message, std::string cancelTitle, std::string retryTitle);
    void cancellWithSelector(std::function<void()> selector, std::weak_ptr<void> target);
    std::int32_t getflowCount() const { return flowCount_; }
    std::int32_t tryCount() const { return tryCount_; }
    // Between a failed try and the next one.
    bool isWaitingToRetry() const { return waitingToRetry_; }
    void httpDisconnect();
    Bytes allReceiveData() const;

    const std::string& alertViewStr() const { return alertViewStr_; }
    const std::string& alertViewCancelStr() const { return alertViewCancelStr_; }
    const std::string& alertViewOtherStr() const { return alertViewOtherStr_; }

    void didReceiveResponse(URLConnection&, const URLResponseRef&) override;
    void didReceiveData(URLConnection&, const Bytes& data) override;
    void didFinishLoading(URLConnection&) override;
    void didFailWithError(URLConnection&, const ErrorRef& error) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

private:
    std::weak_ptr<HttpRequestDelegate> delegate_;
    URLConnectionRef conn_;
    std::int32_t receivedDataLength_ = 0;
    std::vector<Bytes> receivedDataArray_;
    std::int32_t flowCount_ = 0;
    std::int32_t tryCount_ = 0;
    std::int32_t maxCount_ = 0;
    bool isTryLast_ = false;
    bool isShowAlertView_ = false;
    std::string alertViewStr_;
    std::string alertViewCancelStr_;
    std::string alertViewOtherStr_;
    std::function<void()> cancellSelector_;
    std::weak_ptr<void> cancellTarget_;
    unsigned lastFailFlag_ = 1;
    TimerRef retryTimer_;
    bool waitingToRetry_ = false;

    void stopConnection();
    void fail(unsigned flag);
    void askWhetherToRetry();
    static void showActivityIndicator(bool visible);
};

}  // namespace velora::app
