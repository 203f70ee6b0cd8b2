/*
 * Runs one HTTP exchange, from parameters to a reported reply. connect() turns the fields into an
 * address, headers and, for a POST, a body, and hands them to a URLConnection that calls back
 * through the did... methods. Those gather the bytes in responseData_, then clear the state of the
 * exchange before the body goes through parsing to the delegate as a result or an error.
 * connection_ is dropped when an exchange ends or is stopped, whereas complete_ turns true when
 * one finishes or fails, not when disconnect() stops it.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBRequest.h"

#include <vector>

#include "Classes/SDK/TencentMicroblogSDK/TMBURLEncoding.h"
#include "Classes/SDK/MicroblogLog.h"
#include "Classes/SDK/MicroblogPicture.h"
#include "formats/json/StdJSON.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextEncoding.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kGetMethod = "GET";
constexpr const char* kPostMethod = "POST";
constexpr const char* kContentType = "Content-Type";
constexpr const char* kMultipartTypeFormat = "multipart/form-data; boundary=%@";
constexpr const char* kUrlLogFormat = "URL String:%@";
constexpr const char* kErrorCodeField = "errorcode";
constexpr const char* kCrLf = "\r\n";

bool isFileValue(const Value& value) { return value.isData() || value.objectAs<MicroblogPicture>() != nullptr; }

// The bytes of a picture (PNG) or of a bytes value, with the part's file name.
std::pair<Bytes, const char*> fileContent(const Value& value) {
    if (value.isData()) return {value.data(), TMBRequest::kBytesFileName};
    // multipartBody() sends only values that passed isFileValue() here, so one without bytes holds
    // a picture and the cast is not null.
    auto png = value.objectAs<MicroblogPicture>()->pngRepresentation();
    // A picture that yields no PNG becomes a part with empty content; its name is still sent.
    return {png ? std::move(*png) : Bytes(), TMBRequest::kPictureFileName};
}

std::string delimiter() { return std::string("--") + TMBRequest::kBoundary + kCrLf; }

// Shared by both connect() overloads, so waiting and non-waiting exchanges have the same cache
// rule and timeout. An address that does not parse becomes an empty Url instead of ending the call
// here.
URLRequest platformRequest(const std::string& address, const std::string& method) {
    URLRequest request(Url::parse(address).value_or(Url()));
    request.setCachePolicy(URLRequest::kReloadIgnoringLocalCacheData);
    request.setTimeoutInterval(TMBRequest::kTimeoutInterval);
    request.setHTTPMethod(method);
    return request;
}

}  // namespace

TMBRequestRef TMBRequest::requestWithURLHttpMethod(std::string url, std::string httpMethod, DictRef params,
                                                   PostDataType postDataType, DictRef httpHeaderFields,
                                                   std::weak_ptr<MbRequestDelegate> delegate) {
    auto request = std::make_shared<TMBRequest>();
    request->url_ = std::move(url);
    request->httpMethod_ = std::move(httpMethod);
    request->params_ = std::move(params);
    request->postDataType_ = postDataType;
    request->httpHeaderFields_ = std::move(httpHeaderFields);
    request->delegate_ = std::move(delegate);
    return request;
}

TMBRequestRef TMBRequest::requestWithURL(std::string url) {
    auto request = std::make_shared<TMBRequest>();
    request->url_ = std::move(url);
    return request;
}

TMBRequestRef TMBRequest::requestWithURLAccessToken(const std::string& baseURL, const std::string& accessToken,
                                                    const std::string& appkey, const std::string& openId,
                                                    const std::string& clientip, const std::string& oauthVersion,
                                                    const std::string& scope, PostDataType postDataType,
                                                    std::string httpMethod, DictRef params, DictRef httpHeaderFields,
                                                    std::weak_ptr<MbRequestDelegate> delegate) {
    const DictRef common = Dict::make({{"access_token", accessToken},
                                       {"oauth_consumer_key", appkey},
                                       {"openid", openId},
                                       {"clientip", clientip},
                                       {"oauth_version", oauthVersion},
                                       {"scope", scope}});
    // The common parameters become part of the address itself, so they stay in the query whatever
    // the method is; `params` goes to the query or the body later, in connect().
    return requestWithURLHttpMethod(baseURL + stringFromDictionary(common), std::move(httpMethod), std::move(params),
                                    postDataType, std::move(httpHeaderFields), std::move(delegate));
}

std::string TMBRequest::serializeURL(const std::string& url, const DictRef& params, const std::string& httpMethod) {
    if (httpMethod != kGetMethod) return url;
    // An address from requestWithURLAccessToken() already has its "?", so a "format" of "json" is
    // added to it as "&format=json"; a bare address gets "?format=json".
    const char* separator = url.find('?') == std::string::npos ? "?" : "&";
    return url + separator + stringFromDictionary(params);
}

// Serves the query of a GET and the body of a form POST alike. A text "json" under "format" and
// the number 5 under "n" give "format=json&n=5", in the order the dictionary yields them. Null
// gives an empty text.
std::string TMBRequest::stringFromDictionary(const DictRef& params) {
    std::string text;
    if (!params) return text;
    for (const auto& [name, value] : *params) {
        // Each pair adds at least its "=", so the text is empty only before the first pair.
        if (!text.empty()) text += '&';
        text += name + "=" + (value.isString() ? TMBURLEncodedString(value.string()) : value.stringValue());
    }
    return text;
}

void TMBRequest::appendUTF8Body(Bytes& body, std::string_view dataString) {
    body.insert(body.end(), dataString.begin(), dataString.end());
}

ErrorRef TMBRequest::errorWithCode(int code, DictRef userInfo) {
    return std::make_shared<Error>(kErrorDomain, code, std::move(userInfo));
}

TMBRequest::~TMBRequest() {
    if (connection_) connection_->cancel();
}

Bytes TMBRequest::postBody() const {
    switch (postDataType_) {
    case kPostDataForm: {
        Bytes body;
        appendUTF8Body(body, stringFromDictionary(params_));
        return body;
    }
    case kPostDataMultipart:
        return multipartBody();
    case kPostDataNone:
        break;
    }
    return {};
}

// Text parts are written at once and files are set aside to follow them. Each text part ends with
// the delimiter that opens the next part. With one text and two files the order is: delimiter,
// text, delimiter, first file, delimiter, second file, closing line.
Bytes TMBRequest::multipartBody() const {
    Bytes body;
    appendUTF8Body(body, delimiter());
    std::vector<std::pair<std::string, Value>> files;
    if (params_) {
        for (const auto& [name, value] : *params_) {
            if (isFileValue(value)) {
                files.emplace_back(name, value);
                continue;
            }
            appendUTF8Body(body, "Content-Disposition: form-data; name=\"" + name + "\"" + kCrLf + kCrLf +
                                     value.stringValue() + kCrLf + delimiter());
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The first file finds its delimiter already written, by the opening line or by the last
        // text. Later ones must first end the line after the previous file's bytes.
        if (i > 0) appendUTF8Body(body, kCrLf + delimiter());
        auto [bytes, fileName] = fileContent(files[i].second);
        appendUTF8Body(body, "Content-Disposition: form-data; name=\"" + files[i].first + "\";filename=\"" +
                                 fileName + "\"" + kCrLf + "Content-Type:\"image/jpeg\"" + kCrLf + kCrLf);
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
    // The closing line has "--" on both sides of the boundary, which is how a multipart reader
    // knows that no part follows.
    if (!files.empty()) appendUTF8Body(body, std::string(kCrLf) + format("--%@--", kBoundary) + kCrLf);
    return body;
}

void TMBRequest::connect() {
    const std::string address = serializeURL(url_, params_, httpMethod_);
    URLRequest request = platformRequest(address, httpMethod_);
    if (httpMethod_ == kPostMethod) {
        if (postDataType_ == kPostDataMultipart) {
            request.setValueForHTTPHeaderField(format(kMultipartTypeFormat, kBoundary), kContentType);
        }
        request.setHTTPBody(postBody());
    }
    if (httpHeaderFields_) {
        // These come after the multipart Content-Type set above, so a field of the same name given
        // by the caller is applied last.
        for (const auto& [name, value] : *httpHeaderFields_) request.setValueForHTTPHeaderField(value.stringValue(), name);
    }
    MicroblogLog::write(format(kUrlLogFormat, MicroblogLog::maskedAddress(address)));
    NotificationCenter::defaultCenter().post(kURLPostNotification, &address);
    // One request follows one connection at a time: the earlier one is cancelled before its
    // replacement is stored. The connection gets a weak reference to this object, so the request
    // must be owned by a shared_ptr for the callbacks to reach it.
    if (connection_) connection_->cancel();
    connection_ = URLConnection::connectionWithRequest(request, weak_from_this());
}

// Takes nothing from this object's fields: parameters, header fields and the running connection
// play no part, so the address must already hold its whole query.
std::optional<Bytes> TMBRequest::connect(const std::string& url) {
    return URLConnection::sendSynchronousRequest(platformRequest(url, kGetMethod));
}

void TMBRequest::disconnect() {
    responseData_.clear();
    if (connection_) connection_->cancel();
    connection_.reset();
}

void TMBRequest::didReceiveResponse(URLConnection&, const URLResponseRef& response) {
    // Each response starts the body over, so bytes from an earlier one do not mix with it.
    responseData_.clear();
    if (auto delegate = delegate_.lock()) delegate->requestDidReceiveResponse(*this, response);
}

void TMBRequest::didReceiveData(URLConnection&, const Bytes& data) {
    complete_ = false;
    responseData_.insert(responseData_.end(), data.begin(), data.end());
}

void TMBRequest::didFinishLoading(URLConnection&) {
    // The delegate may drop the last outside reference during its callback; this one keeps the
    // object alive until the method returns.
    const auto keep = shared_from_this();
    complete_ = true;
    // The bytes move to a local because endExchange() clears the member, and the delegate may
    // start or stop an exchange while it still reads them.
    const Bytes data = std::move(responseData_);
    // Ends the exchange before reporting, so the delegate sees isConnected() false and a connect()
    // it makes is not wiped out afterwards.
    endExchange();
    handleResponseData(data);
}

void TMBRequest::didFailWithError(URLConnection&, const ErrorRef& error) {
    const auto keep = shared_from_this();
    complete_ = true;
    endExchange();
    failedWithError(error);
}

void TMBRequest::endExchange() {
    responseData_.clear();
    connection_.reset();
}

void TMBRequest::handleResponseData(const Bytes& data) {
    // The delegate is locked anew for each report, since it may go away or be replaced during this
    // first one.
    if (auto delegate = delegate_.lock()) delegate->requestDidReceiveRawData(*this, data);
    ErrorRef error;
    const Value result = parseJSONData(data, &error);
    if (!error) {
        const Value errorCode = result.isDict() ? result[kErrorCodeField] : Value();
        // Both a missing "errorcode" and one of 0 mean success. A value of 5 gives an error of
        // code kReplyError, with the whole reply as its user info.
        if (!errorCode.isNil() && errorCode.intValue() != 0) error = errorWithCode(kReplyError, result.dict());
    }
    if (error) {
        failedWithError(error);
        return;
    }
    if (auto delegate = delegate_.lock()) delegate->requestDidFinishLoadingWithResult(*this, result ? result : Value(data));
}

Value TMBRequest::parseJSONData(const Bytes& data, ErrorRef* error) const {
    auto text = TextEncoding::decode(data, TextEncoding::kUtf8);
    // UTF-8 is tried first because its strict byte patterns rarely fit other text, whereas GB18030
    // would accept many UTF-8 sequences as wrong characters.
    if (!text) text = TextEncoding::decode(data, TextEncoding::kGb18030);
    ErrorRef parseError;
    const Value result = text ? formats::json::StdJSON().objectWithString(Value(*text), &parseError) : Value();
    // Undecodable bytes, a parser error and a nil result all end as kParseError. `error` may be
    // null when the caller needs only the value.
    if (!text || parseError || result.isNil()) {
        if (error) *error = errorWithCode(kParseError, Dict::make({{kErrorCodeKey, kParseErrorCodeText}}));
        return Value();
    }
    return result;
}

void TMBRequest::failedWithError(const ErrorRef& error) {
    if (auto delegate = delegate_.lock()) delegate->requestDidFailWithError(*this, error);
}

}  // namespace velora::app
