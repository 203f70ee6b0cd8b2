#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/MbRequestDelegate.h"
#include "platform/foundation/Dict.h"
#include "platform/net/URLConnection.h"
#include "Classes/Namespace.h"

namespace velora::app {

class TMBRequest;
using TMBRequestRef = std::shared_ptr<TMBRequest>;

// One HTTP exchange with the Tencent open platform: the address with its
// query, a form or multipart body, the JSON reply parsed and reported to the
// delegate (not owned). Parameters map names to texts, numbers, pictures
// (MicroblogPicture) or bytes. Exchanges ignore cached data and time out
// after 180 seconds. Made and started on the main thread, which hears the
// reply; the creator holds the request while it runs, and dropping it stops
// the exchange. Errors made here are of kErrorDomain.
class TMBRequest : public URLConnectionDelegate, public std::enable_shared_from_this<TMBRequest> {
public:
    enum PostDataType : std::int32_t { kPostDataNone = 0, kPostDataForm = 1, kPostDataMultipart = 2 };

    static constexpr const char* kErrorDomain = "TCSDKError";
    static constexpr const char* kErrorCodeKey = "TCSDKErrorCodeKey";
    static constexpr int kReplyError = 100;
    static constexpr int kParseError = 101;
    static constexpr const char* kParseErrorCodeText = "200";
    static constexpr const char* kBoundary = "010epzgrhyiuoxqtahfd43prrvrp428p16ytmllzxitw1op";
    static constexpr double kTimeoutInterval = 180.0;
    // Posted by connect() with the address, a std::string, as its sender
    // (valid during the delivery).
    static constexpr const char* kURLPostNotification = "URLPost";
    // The file names of a picture part and of a bytes part.
    static constexpr const char* kPictureFileName = "image";
    static constexpr const char* kBytesFileName = "data";

    static TMBRequestRef requestWithURLHttpMethod(std::string url, std::string httpMethod, DictRef params,
                                                  PostDataType postDataType, DictRef httpHeaderFields,
                                                  std::weak_ptr<MbRequestDelegate> delegate);
    static TMBRequestRef requestWithURL(std::string url);
    // `baseURL` ends in "?"; the six common parameters follow it.
    static TMBRequestRef requestWithURLAccessToken(const std::string& baseURL, const std::string& accessToken,
                                                   const std::string& appkey, const std::string& openId,
                                                   const std::string& clientip, const std::string& oauthVersion,
                                                   const std::string& scope, PostDataType postDataType,
                                                   std::string httpMethod, DictRef params, DictRef httpHeaderFields,
                                                   std::weak_ptr<MbRequestDelegate> delegate);

    // A GET gets every parameter in its query, after "&" when the address
    // has one and "?" otherwise; any other method keeps the address.
    static std::string serializeURL(const std::string& url, const DictRef& params, const std::string& httpMethod);
    // "name=value" pairs joined by "&", texts percent-encoded, names not.
    static std::string stringFromDictionary(const DictRef& params);
    static void appendUTF8Body(Bytes& body, std::string_view dataString);
    static ErrorRef errorWithCode(int code, DictRef userInfo);

    TMBRequest() = default;
    ~TMBRequest() override;
    TMBRequest(const TMBRequest&) = delete;
    TMBRequest& operator=(const TMBRequest&) = delete;

    Bytes postBody() const;
    // Starts the exchange on this thread's run loop, logging the address
    // with its secrets masked.
    void connect();
    // A GET of the address while the calling thread waits: the reply body,
    // or nothing when the exchange failed. Nothing is reported.
    std::optional<Bytes> connect(const std::string& url);
    // Drops the bytes received and stops the exchange; `complete` stays.
    void disconnect();

    void handleResponseData(const Bytes& data);
    Value parseJSONData(const Bytes& data, ErrorRef* error) const;
    void failedWithError(const ErrorRef& error);

    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& httpMethod() const { return httpMethod_; }
    void setHttpMethod(std::string method) { httpMethod_ = std::move(method); }
    const DictRef& params() const { return params_; }
    void setParams(DictRef params) { params_ = std::move(params); }
    PostDataType postDataType() const { return postDataType_; }
    void setPostDataType(PostDataType type) { postDataType_ = type; }
    const DictRef& httpHeaderFields() const { return httpHeaderFields_; }
    void setHttpHeaderFields(DictRef fields) { httpHeaderFields_ = std::move(fields); }
    const std::weak_ptr<MbRequestDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<MbRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    bool complete() const { return complete_; }
    // Whether its exchange is still under way: neither ended nor stopped.
    bool isConnected() const { return connection_ != nullptr; }
    void setComplete(bool complete) { complete_ = complete; }

    void didReceiveResponse(URLConnection&, const URLResponseRef& response) override;
    void didReceiveData(URLConnection&, const Bytes& data) override;
    void didFailWithError(URLConnection&, const ErrorRef& error) override;
    void didFinishLoading(URLConnection&) override;

private:
    std::string url_;
    std::string httpMethod_;
    DictRef params_;
    PostDataType postDataType_ = kPostDataNone;
    DictRef httpHeaderFields_;
    URLConnectionRef connection_;
    Bytes responseData_;
    std::weak_ptr<MbRequestDelegate> delegate_;
    bool complete_ = false;

    Bytes multipartBody() const;
    void endExchange();
};

}  // namespace velora::app
