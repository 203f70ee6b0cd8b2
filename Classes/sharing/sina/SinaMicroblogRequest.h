#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/sharing/sina/SinaMicroblogRequestDelegate.h"
#include "platform/foundation/Dict.h"
#include "platform/net/URLConnection.h"
#include "Classes/Namespace.h"

namespace velora::app {

class SinaMicroblog;
class SinaMicroblogRequest;
using SinaMicroblogRequestRef = std::shared_ptr<SinaMicroblogRequest>;

// One HTTP exchange with the Sina open platform. Text parameters travel in
// the address's query, for every method; a POST carries them in a multipart
// body as well, with the pictures (MicroblogPicture, sent as PNG) and bytes,
// which a GET leaves out. The JSON reply goes to the delegate (not owned);
// a token error code goes to the owning client (not owned) instead, and to
// nobody for a request without one. Exchanges ignore cached data and time
// out after 180 seconds.
//
// Made, started and heard on the main thread. Whoever started it keeps it
// while it runs (the client does for its requests); dropping it stops the
// exchange. Errors made here are of kErrorDomain.
class SinaMicroblogRequest : public URLConnectionDelegate, public std::enable_shared_from_this<SinaMicroblogRequest> {
public:
    static constexpr const char* kErrorDomain = "SinaMicroblogSDKErrorDomain";
    static constexpr int kParseErrorCode = 200;
    static constexpr const char* kBoundary = "010epzgrhyiuoxqtahfd43prrvrp428p16ytmllzxitw1op";
    static constexpr double kTimeoutInterval = 180.0;

    static SinaMicroblogRequestRef requestWithURL(std::string url, std::string httpMethod, DictRef params,
                                                  std::weak_ptr<SinaMicroblogRequestDelegate> delegate);
    // A copy of the parameters with "access_token" added.
    static SinaMicroblogRequestRef requestWithAccessToken(const std::string& accessToken, std::string url,
                                                          std::string httpMethod, const DictRef& params,
                                                          std::weak_ptr<SinaMicroblogRequestDelegate> delegate);
    // The base address with the text parameters as its query, after "&"
    // when it has one and "?" otherwise (also when there are none).
    static std::string serializeURL(const std::string& baseURL, const DictRef& params, const std::string& httpMethod);
    // The percent-decoded value of the first "name=" in the address when it
    // starts the text or follows "#", "&" or "?"; it runs to the next "&".
    // Nullopt when that first occurrence is elsewhere, or none, or the value
    // does not decode to UTF-8.
    static std::optional<std::string> getParamValueFromUrl(std::string_view url, std::string_view paramName);
    // An error of kErrorDomain with the description and "error", each when given.
    static ErrorRef errorWithCode(int code, std::optional<std::string> description, Value error = {});
    // A reply's or an address's text; nullopt when absent or null.
    static std::optional<std::string> textOf(const Value& value);

    SinaMicroblogRequest() = default;
    ~SinaMicroblogRequest() override;
    SinaMicroblogRequest(const SinaMicroblogRequest&) = delete;
    SinaMicroblogRequest& operator=(const SinaMicroblogRequest&) = delete;

    void connect();
    // Stops the exchange and drops the bytes received; nothing is reported.
    void disconnect();

    std::shared_ptr<SinaMicroblog> sinamicroblog() const { return sinamicroblog_.lock(); }
    void setSinamicroblog(std::weak_ptr<SinaMicroblog> client) { sinamicroblog_ = std::move(client); }
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& httpMethod() const { return httpMethod_; }
    void setHttpMethod(std::string method) { httpMethod_ = std::move(method); }
    const DictRef& params() const { return params_; }
    void setParams(DictRef params) { params_ = std::move(params); }
    std::shared_ptr<SinaMicroblogRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SinaMicroblogRequestDelegate> delegate) { delegate_ = std::move(delegate); }

    void didReceiveResponse(URLConnection&, const URLResponseRef& response) override;
    void didReceiveData(URLConnection&, const Bytes& data) override;
    void didFailWithError(URLConnection&, const ErrorRef& error) override;
    void didFinishLoading(URLConnection&) override;

private:
    std::weak_ptr<SinaMicroblog> sinamicroblog_;
    std::string url_;
    std::string httpMethod_;
    DictRef params_;
    URLConnectionRef connection_;
    Bytes responseData_;
    std::weak_ptr<SinaMicroblogRequestDelegate> delegate_;

    bool hasFileParameters() const;
    Bytes postBody() const;
    void handleResponseData(const Bytes& data);
    void failedWithError(const ErrorRef& error);
    // Drops the exchange and tells the owning client it ended.
    void endExchange();
};

}  // namespace velora::app
