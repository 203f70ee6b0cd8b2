/*
 * Builds a request's address and multipart body, runs them over one URLConnection and turns the
 * reply into a delegate or client call. connect() reads the address, method and parameters, so
 * they must be set before it. The connection's callbacks gather bytes in responseData_ until
 * didFinishLoading hands them to handleResponseData, which parses them and picks success, failure
 * or token error. Both a finished and a failed exchange then pass through endExchange, which
 * clears the state before telling the owning client.
 */
#include "Classes/sharing/sina/SinaMicroblogRequest.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Classes/SDK/MicroblogLog.h"
#include "Classes/SDK/MicroblogPicture.h"
#include "Classes/sharing/sina/SinaMicroblog.h"
#include "formats/json/JSONDecoder.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PercentEscapes.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kSinaGet = "GET";
constexpr const char* kSinaPost = "POST";
constexpr const char* kPartLineEnd = "\r\n";
constexpr const char* kTypeHeaderName = "Content-Type";
constexpr const char* kMultipartWithBoundary = "multipart/form-data; boundary=%@";
constexpr const char* kGetFileMessage = "can not use GET to upload a file";
constexpr const char* kParseErrorDescription = "Data parse error";
// Besides what may never stand in a URL.
constexpr std::string_view kValueAlsoEscaped = "!*'();:@&=+$,/?%#[]";
constexpr std::array kTokenErrorCodes = {21314, 21315, 21316, 21317, 21327, 21332};

// The one test that serializeURL, hasFileParameters and postBody share to split parameters. If
// they disagreed, an entry could be lost from the body or have its bytes written as text.
bool isFileEntry(const Value& value) { return value.isData() || value.objectAs<MicroblogPicture>() != nullptr; }

void appendText(Bytes& body, std::string_view text) { body.insert(body.end(), text.begin(), text.end()); }

std::string partDelimiter() { return std::string("--") + SinaMicroblogRequest::kBoundary + kPartLineEnd; }

std::string dispositionOf(const std::string& name) { return "Content-Disposition: form-data; name=\"" + name + "\""; }

// A picture's PNG (none when it cannot be encoded) or the bytes as they are.
void appendFilePart(Bytes& body, const std::string& name, const Value& value) {
    appendText(body, dispositionOf(name) + "; filename=\"file\"" + kPartLineEnd);
    if (value.isData()) {
        // The doubled line end makes the blank line that closes the part's headers; what follows
        // it is content.
        appendText(body, std::string("Content-Type: content/unknown") + kPartLineEnd +
                             "Content-Transfer-Encoding: binary" + kPartLineEnd + kPartLineEnd);
        body.insert(body.end(), value.data().begin(), value.data().end());
        return;
    }
    appendText(body, std::string("Content-Type: image/png") + kPartLineEnd + "Content-Transfer-Encoding: binary" +
                         kPartLineEnd + kPartLineEnd);
    // The headers are already written here, so a picture that cannot be encoded leaves a part with
    // empty content.
    const auto png = value.objectAs<MicroblogPicture>()->pngRepresentation();
    if (png) body.insert(body.end(), png->begin(), png->end());
}

// Takes the full 64-bit code, before handleResponseData narrows it to int for the error.
bool isTokenErrorCode(std::int64_t code) {
    return std::find(kTokenErrorCodes.begin(), kTokenErrorCodes.end(), code) != kTokenErrorCodes.end();
}

}  // namespace

// The dictionary is shared with the caller, not copied, so changes made to it before connect() are
// sent. The owning client is not set here: without setSinamicroblog, endExchange has nobody to
// tell.
SinaMicroblogRequestRef SinaMicroblogRequest::requestWithURL(std::string url, std::string httpMethod, DictRef params,
                                                             std::weak_ptr<SinaMicroblogRequestDelegate> delegate) {
    auto request = std::make_shared<SinaMicroblogRequest>();
    request->url_ = std::move(url);
    request->httpMethod_ = std::move(httpMethod);
    request->params_ = std::move(params);
    request->delegate_ = std::move(delegate);
    return request;
}

SinaMicroblogRequestRef SinaMicroblogRequest::requestWithAccessToken(
    const std::string& accessToken, std::string url, std::string httpMethod, const DictRef& params,
    std::weak_ptr<SinaMicroblogRequestDelegate> delegate) {
    // Copied so that the token does not appear in the caller's dictionary; null parameters become
    // a new one holding the token.
    DictRef copied = params ? std::make_shared<Dict>(*params) : Dict::make();
    copied->set("access_token", accessToken);
    return requestWithURL(std::move(url), std::move(httpMethod), std::move(copied), std::move(delegate));
}

// Base "u" with a = "x&y" gives "u?a=x%26y", and base "u?c=2" gives "u?c=2&a=x%26y". Files are
// left out for every method, but noted in the log just for GET, where no body will carry them.
std::string SinaMicroblogRequest::serializeURL(const std::string& baseURL, const DictRef& params,
                                               const std::string& httpMethod) {
    std::string pairs;
    if (params) {
        for (const auto& [name, value] : *params) {
            if (isFileEntry(value)) {
                if (httpMethod == kSinaGet) MicroblogLog::write(kGetFileMessage);
                continue;
            }
            if (!pairs.empty()) pairs += '&';
            pairs += name + "=" + PercentEscapes::escape(value.stringValue(), {}, kValueAlsoEscaped);
        }
    }
    const char* separator = baseURL.find('?') == std::string::npos ? "?" : "&";
    return format("%@%@%@", baseURL, separator, pairs);
}

// Asked for "code" in "u?code=ab&x=1", the key is "code=", found at 2 after "?"; the value runs
// from 7 to 9 and gives "ab". The check of the preceding character keeps "xcode=" from passing for
// "code=".
std::optional<std::string> SinaMicroblogRequest::getParamValueFromUrl(std::string_view url, std::string_view paramName) {
    std::string key(paramName);
    if (key.empty() || key.back() != '=') key += '=';
    const std::size_t start = url.find(key);
    if (start == std::string_view::npos) return std::nullopt;
    if (start > 0 && std::string_view("#&?").find(url[start - 1]) == std::string_view::npos) return std::nullopt;
    const std::size_t begin = start + key.size();
    // Without a later "&", find returns npos, the largest size, and min brings the end back to the
    // address's length.
    const std::size_t end = std::min(url.find('&', begin), url.size());
    return PercentEscapes::unescape(url.substr(begin, end - begin));
}

ErrorRef SinaMicroblogRequest::errorWithCode(int code, std::optional<std::string> description, Value error) {
    DictRef userInfo = Dict::make();
    if (error) userInfo->set("error", std::move(error));
    if (description) userInfo->set(Error::kLocalizedDescriptionKey, std::move(*description));
    return std::make_shared<Error>(kErrorDomain, code, std::move(userInfo));
}

std::optional<std::string> SinaMicroblogRequest::textOf(const Value& value) {
    if (value.isNil() || value.isNull()) return std::nullopt;
    return value.stringValue();
}

// The connection was given a weak reference to this request, so it does not keep the request alive
// and has to be stopped here.
SinaMicroblogRequest::~SinaMicroblogRequest() {
    if (connection_) connection_->cancel();
}

bool SinaMicroblogRequest::hasFileParameters() const {
    return params_ && std::any_of(params_->begin(), params_->end(), [](const auto& entry) { return isFileEntry(entry.second); });
}

// Each text part ends with a delimiter that opens the next part, so the first file needs none
// before it and later files bring their own. With text a and files f and g the order is delimiter,
// a, delimiter, f, delimiter, g, closing "--boundary--". Files are put last whatever their place
// in the parameters.
Bytes SinaMicroblogRequest::postBody() const {
    Bytes body;
    appendText(body, partDelimiter());
    if (!params_) return body;
    // Points into params_, which must not change while the body is built.
    std::vector<const Dict::Entry*> files;
    for (const auto& entry : *params_) {
        if (isFileEntry(entry.second)) {
            files.push_back(&entry);
            continue;
        }
        appendText(body, dispositionOf(entry.first) + kPartLineEnd + kPartLineEnd + entry.second.stringValue() +
                             kPartLineEnd + partDelimiter());
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0) appendText(body, kPartLineEnd + partDelimiter());
        appendFilePart(body, files[i]->first, files[i]->second);
    }
    if (!files.empty()) appendText(body, std::string(kPartLineEnd) + format("--%@--", kBoundary) + kPartLineEnd);
    return body;
}

void SinaMicroblogRequest::connect() {
    // An address that does not parse becomes an empty Url, and the exchange is still started with
    // it.
    URLRequest request(Url::parse(serializeURL(url_, params_, httpMethod_)).value_or(Url()));
    request.setCachePolicy(URLRequest::kReloadIgnoringLocalCacheData);
    request.setTimeoutInterval(kTimeoutInterval);
    request.setHTTPMethod(httpMethod_);
    if (httpMethod_ == kSinaPost) {
        request.setHTTPBody(postBody());
        if (hasFileParameters()) request.setValueForHTTPHeaderField(format(kMultipartWithBoundary, kBoundary), kTypeHeaderName);
    }
    // Calling connect() again replaces the running exchange; two live connections would mix their
    // bytes in responseData_.
    if (connection_) connection_->cancel();
    // The request must be owned by a shared_ptr, or weak_from_this is empty and no callback can
    // reach it.
    connection_ = URLConnection::connectionWithRequest(request, weak_from_this());
}

// Unlike endExchange this does not call requestDidEnd, so a client that keeps the request has to
// let go of it by itself.
void SinaMicroblogRequest::disconnect() {
    responseData_.clear();
    if (connection_) connection_->cancel();
    connection_.reset();
}

void SinaMicroblogRequest::didReceiveResponse(URLConnection&, const URLResponseRef& response) {
    // A new response starts the body over, so bytes gathered before it do not end up in front of
    // the reply.
    responseData_.clear();
    if (auto delegate = delegate_.lock()) delegate->requestDidReceiveResponse(*this, response);
}

void SinaMicroblogRequest::didReceiveData(URLConnection&, const Bytes& data) {
    responseData_.insert(responseData_.end(), data.begin(), data.end());
}

void SinaMicroblogRequest::didFinishLoading(URLConnection&) {
    // The delegate or client may drop the last outside reference during these calls; this one
    // keeps the members valid until endExchange returns.
    const auto keep = shared_from_this();
    // Moved to a local so that a delegate calling disconnect() does not empty the bytes being
    // parsed.
    const Bytes data = std::move(responseData_);
    handleResponseData(data);
    endExchange();
}

void SinaMicroblogRequest::didFailWithError(URLConnection&, const ErrorRef& error) {
    const auto keep = shared_from_this();
    failedWithError(error);
    endExchange();
}

void SinaMicroblogRequest::endExchange() {
    responseData_.clear();
    if (connection_) connection_->cancel();
    connection_.reset();
    // Told last, when the connection and buffer are already gone, because the client may release
    // the request in this call.
    if (auto client = sinamicroblog_.lock()) client->requestDidEnd(*this);
}

void SinaMicroblogRequest::handleResponseData(const Bytes& data) {
    if (auto delegate = delegate_.lock()) delegate->requestDidReceiveRawData(*this, data);
    ErrorRef parseError;
    const Value result = formats::json::JSONDecoder::objectFromJSONData(data, formats::json::JDParseStrict, &parseError);
    if (parseError) {
        failedWithError(errorWithCode(kParseErrorCode, kParseErrorDescription, Value(std::const_pointer_cast<Error>(parseError))));
        return;
    }
    // A reply that is not an object, such as a list, counts as code 0 and so as a success.
    const std::int64_t code = result.isDict() ? result["error_code"].longLongValue() : 0;
    if (code == 0) {
        if (auto delegate = delegate_.lock()) delegate->requestDidFinishLoadingWithResult(*this, result ? result : Value(data));
        return;
    }
    // Code 20003 with "error" text t reaches the delegate as an error described by t, with the
    // whole reply under "error"; code 21327 takes the client's branch below instead.
    const ErrorRef error = errorWithCode(static_cast<int>(code), textOf(result["error"]), result);
    if (!isTokenErrorCode(code)) {
        failedWithError(error);
    } else if (auto client = sinamicroblog_.lock()) {
        client->accessTokenInvalidOrExpired(error);
    }
}

void SinaMicroblogRequest::failedWithError(const ErrorRef& error) {
    if (auto delegate = delegate_.lock()) delegate->requestDidFailWithError(this, error);
}

}  // namespace velora::app
