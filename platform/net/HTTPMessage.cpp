/*
 * Builds HTTP request heads and parses response heads. Fields live in a vector that keeps their
 * order, beside an index from lower-case name to position, and the two must change together. A
 * request is filled through setHeaderFieldValue and written out by serializedHead. A response goes
 * through appendResponseBytes, which gathers bytes until endOfHead finds the blank line and then
 * has parseHead split the lines, once per message. A malformed response still counts as complete,
 * so callers have to check isValid as well.
 */
#include "platform/net/HTTPMessage.h"


#include "platform/foundation/Text.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

// Bounds the head when a peer does not send the blank line. A head of exactly 262144 bytes, blank
// line included, still passes.
constexpr std::size_t kMaxHeadBytes = 256 * 1024;
constexpr std::size_t kStatusCodeDigits = 3;

// Field names are ASCII tokens: no locale, no Unicode case rules.
std::string lowercaseName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "HTTP/1.0", "HTTP/1.1" and any later HTTP/1 minor version.
bool isHTTP1Version(std::string_view version) {
    // The size is tested first, which keeps version[7] in range and also turns away "HTTP/1.10".
    return version.size() == 8 && version.starts_with("HTTP/1.") && isDigit(version[7]);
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

std::optional<std::size_t> HTTPMessage::fieldPosition(std::string_view name) const {
    auto found = fieldIndex_.find(lowercaseName(name));
    if (found == fieldIndex_.end()) return std::nullopt;
    return found->second;
}

// A field already present under another case keeps its first spelling and its place; just the
// value changes. Values set here do not show in headerFieldValues, which reads receivedLines_.
void HTTPMessage::setHeaderFieldValue(const std::string& name, const std::string& value) {
    if (auto at = fieldPosition(name)) {
        fields_[*at].second = value;
        return;
    }
    fieldIndex_.emplace(lowercaseName(name), fields_.size());
    fields_.emplace_back(name, value);
}

void HTTPMessage::removeHeaderField(std::string_view name) {
    auto at = fieldPosition(name);
    if (!at) return;
    fields_.erase(fields_.begin() + static_cast<long>(*at));
    // Positions after the erased field have moved down by one, so the index is rebuilt: with A, B,
    // C at 0, 1, 2, removing B leaves C at 1.
    fieldIndex_.clear();
    for (std::size_t position = 0; position < fields_.size(); ++position) {
        fieldIndex_.emplace(lowercaseName(fields_[position].first), position);
    }
}

// Keeps a received line twice: on its own in receivedLines_ and joined in fields_. Lines "a" and
// "b" give "a, b" from headerFieldValue but two values from headerFieldValues. Set-Cookie needs
// the second form, since a cookie's Expires date contains a comma itself.
void HTTPMessage::addField(const std::string& name, const std::string& value) {
    receivedLines_.emplace_back(name, value);
    if (auto at = fieldPosition(name)) {
        fields_[*at].second += ", " + value;
        return;
    }
    fieldIndex_.emplace(lowercaseName(name), fields_.size());
    fields_.emplace_back(name, value);
}

std::optional<std::string> HTTPMessage::headerFieldValue(std::string_view name) const {
    if (auto at = fieldPosition(name)) return fields_[*at].second;
    return std::nullopt;
}

std::vector<std::string> HTTPMessage::headerFieldValues(std::string_view name) const {
    const std::string wanted = lowercaseName(name);
    std::vector<std::string> values;
    for (const auto& [field, value] : receivedLines_) {
        if (field.size() == wanted.size() && lowercaseName(field) == wanted) values.push_back(value);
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
        if (!throughProxy && lowercaseName(name) == lowercaseName(HTTPHeaderNames::kProxyAuthorization)) continue;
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

// The end of the head (just past its first empty line), looking at the line
// breaks from `from` on; npos when the head is not complete yet. Each break
// is judged by the bytes before it, so a head fed in pieces ends where the
// same head fed at once ends.
std::size_t HTTPMessage::endOfHead(std::string_view bytes, std::size_t from) {
    for (auto at = bytes.find('\n', from); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        // The tests on at keep the look-back inside the view. In "X\r\n\r\n" the break at 4 has
        // '\r' at 3 and '\n' at 2, so the head ends at 5.
        if (at >= 1 && bytes[at - 1] == '\n') return at + 1;
        if (at >= 2 && bytes[at - 1] == '\r' && bytes[at - 2] == '\n') return at + 1;
    }
    return std::string_view::npos;
}

std::size_t HTTPMessage::appendResponseBytes(std::string_view bytes) {
    if (complete_) return 0;
    const std::size_t before = pending_.size();
    pending_.append(bytes);
    // Breaks in the earlier bytes have been judged already, so the search starts at the new ones
    // and stays linear; endOfHead still looks back across the join.
    const std::size_t end = endOfHead(pending_, before);
    if (end == std::string::npos || end > kMaxHeadBytes) {
        // An oversized head becomes complete but invalid, so that a caller waiting for
        // isHeaderComplete does not wait forever.
        if (pending_.size() > kMaxHeadBytes) {
            invalidate("The reply head is longer than 256 KiB.");
            complete_ = true;
        }
        return bytes.size();
    }
    pending_.resize(end);
    parseHead();
    complete_ = true;
    pending_.clear();
    // Counts this piece alone: with 10 bytes pending and the head ending at 14, a piece of 20
    // answers 4 and leaves 16 as body.
    return end - before;
}

void HTTPMessage::invalidate(std::string problem) {
    // The first problem found is the one reported.
    if (!valid_) return;
    valid_ = false;
    problem_ = std::move(problem);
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
            // The first line is taken as the status line even when it is empty, which makes the
            // reply invalid. Fields are parsed regardless of the outcome.
            parseStatusLine(line);
            first = false;
            continue;
        }
        if (line.empty()) break;
        auto colon = line.find(':');
        // A line without a colon is skipped and does not make the reply invalid.
        if (colon == std::string::npos) continue;
        addField(Text::trimWhitespaceAndNewlines(std::string_view(line).substr(0, colon)), Text::trimWhitespaceAndNewlines(std::string_view(line).substr(colon + 1)));
    }
}

// "HTTP/1.x", one space, three digits, then the end or a space and a reason.
void HTTPMessage::parseStatusLine(const std::string& line) {
    statusLine_ = line;
    auto space = line.find(' ');
    version_ = line.substr(0, space);
    if (space == std::string::npos || !isHTTP1Version(version_)) {
        invalidate("The reply does not start with an HTTP/1 status line.");
        return;
    }
    std::string_view code = std::string_view(line).substr(space + 1);
    const bool digits = code.size() >= kStatusCodeDigits && isDigit(code[0]) && isDigit(code[1]) && isDigit(code[2]);
    // "2000" fails on its fourth character and "099" on its leading zero; statusCode_ then stays
    // 0.
    if (!digits || (code.size() > kStatusCodeDigits && code[kStatusCodeDigits] != ' ') || code[0] == '0') {
        invalidate("The reply's status code is not three digits.");
        return;
    }
    statusCode_ = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

}  // namespace velora::platform::net
