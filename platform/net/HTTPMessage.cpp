#include "platform/net/HTTPMessage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/foundation/Text.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr std::size_t kMaxHeadBytes = 256 * 1024;

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

HTTPMessageRef HTTPMessage::makeRequest(std::string method, Url url, std::string version) {
    auto message = std::make_shared<HTTPMessage>();
    message->method_ = std::move(method);
    message->url_ = std::move(url);
    message->version_ = std::move(version);
    return message;
}

HTTPMessageRef HTTPMessage::makeEmptyResponse() { return std::make_shared<HTTPMessage>(); }

void HTTPMessage::setHeaderFieldValue(const std::string& name, const std::string& value) {
    for (auto& field : fields_) {
        if (sameName(field.first, name)) {
            field.second = value;
            return;
        }
    }
    fields_.emplace_back(name, value);
}

void HTTPMessage::addField(const std::string& name, const std::string& value) {
    receivedLines_.emplace_back(name, value);
    for (auto& field : fields_) {
        if (sameName(field.first, name)) {
            field.second += ", " + value;
            return;
        }
    }
    fields_.emplace_back(name, value);
}

std::optional<std::string> HTTPMessage::headerFieldValue(std::string_view name) const {
    for (const auto& field : fields_) {
        if (sameName(field.first, name)) return field.second;
    }
    return std::nullopt;
}

std::vector<std::string> HTTPMessage::headerFieldValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [field, value] : receivedLines_) {
        if (sameName(field, name)) values.push_back(value);
    }
    return values;
}

DictRef HTTPMessage::copyAllHeaderFields() const {
    auto fields = Dict::make();
    for (const auto& [name, value] : fields_) fields->set(name, Value(value));
    return fields;
}

std::string HTTPMessage::serializedHead(bool throughProxy) const {
    // The user information of the URL stays out of the request line.
    std::string target = throughProxy ? url_.scheme() + "://" + url_.host() +
                                            (url_.port() ? ":" + std::to_string(*url_.port()) : "") + requestTarget()
                                      : requestTarget();
    std::string head = method_ + " " + target + " " + version_ + "\r\n";
    if (!headerFieldValue(HTTPHeaderNames::kHost)) {
        head += std::string(HTTPHeaderNames::kHost) + ": " + url_.host() + (url_.port() ? ":" + std::to_string(*url_.port()) : "") + "\r\n";
    }
    for (const auto& [name, value] : fields_) {
        // Proxy credentials are for the proxy alone, never for the server.
        if (!throughProxy && Text::lowercase(name) == Text::lowercase(HTTPHeaderNames::kProxyAuthorization)) continue;
        head += name + ": " + value + "\r\n";
    }
    return head + "\r\n";
}

int HTTPMessage::connectPort(const Url& url) {
    if (url.port()) return *url.port();
    return isSecure(url) ? 443 : 80;
}

bool HTTPMessage::isSecure(const Url& url) {
    return Text::lowercase(url.scheme()) == "https";
}

bool HTTPMessage::isSameOrigin(const Url& one, const Url& other) {
    return Text::lowercase(one.scheme()) == Text::lowercase(other.scheme()) &&
           Text::lowercase(one.host()) == Text::lowercase(other.host()) && connectPort(one) == connectPort(other);
}

std::string HTTPMessage::requestTarget() const {
    std::string target = url_.path().empty() ? "/" : url_.path();
    if (!url_.query().empty()) target += "?" + url_.query();
    return target;
}

std::size_t HTTPMessage::appendResponseBytes(std::string_view bytes) {
    if (complete_) return 0;
    std::size_t before = pending_.size();
    pending_.append(bytes);
    auto end = pending_.find("\r\n\r\n");
    std::size_t terminator = 4;
    if (end == std::string::npos) {
        end = pending_.find("\n\n");
        terminator = 2;
    }
    if (end == std::string::npos) {
        if (pending_.size() > kMaxHeadBytes) {
            valid_ = false;
            complete_ = true;
        }
        return bytes.size();
    }
    pending_.resize(end + terminator);
    parseHead();
    complete_ = true;
    std::size_t taken = pending_.size() - before;
    pending_.clear();
    return taken;
}

void HTTPMessage::parseHead() {
    std::size_t start = 0;
    bool first = true;
    while (start < pending_.size()) {
        auto end = pending_.find('\n', start);
        if (end == std::string::npos) end = pending_.size();
        std::string line = Text::trimWhitespaceAndNewlines(std::string_view(pending_).substr(start, end - start));
        start = end + 1;
        if (first) {
            parseStatusLine(line);
            first = false;
            continue;
        }
        if (line.empty()) break;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        addField(Text::trimWhitespaceAndNewlines(std::string_view(line).substr(0, colon)), Text::trimWhitespaceAndNewlines(std::string_view(line).substr(colon + 1)));
    }
}

void HTTPMessage::parseStatusLine(const std::string& line) {
    statusLine_ = line;
    auto space = line.find(' ');
    version_ = line.substr(0, space);
    valid_ = version_.rfind("HTTP/", 0) == 0 && space != std::string::npos;
    if (valid_) statusCode_ = std::atoi(line.c_str() + space + 1);
    valid_ = valid_ && statusCode_ >= 100 && statusCode_ <= 999;
}

}  // namespace velora::platform::net
