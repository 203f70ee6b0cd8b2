/*
 * Turns an HTTP request into a value holding its parameters by source and its base address. The
 * read function fills the query first, then the body, then the OAuth header, and a part that fails
 * to parse clears wellFormed_ without stopping the rest. Lookups go through the three sources
 * afterwards, so a caller should check wellFormed() before relying on a parameter being absent.
 */
#include "testserver/MicroblogRequest.h"

#include <algorithm>
#include <cctype>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";
constexpr const char* kMultipartType = "multipart/form-data";
constexpr std::string_view kOAuthScheme = "OAuth ";

std::string lowered(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 0x7F can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

MicroblogRequest MicroblogRequest::read(const httplib::Request& request, bool secure) {
    MicroblogRequest read;
    read.method_ = request.method;
    read.baseUri_ = baseUriOf(request, secure);
    const std::size_t question = request.target.find('?');
    if (question != std::string::npos) {
        auto query = FormText::parse(std::string_view(request.target).substr(question + 1));
        // This assignment is the only one that can set the flag to true, so it has to come before
        // readBody, which only clears it.
        read.wellFormed_ = query.has_value();
        if (query) read.query_ = std::move(*query);
    }
    read.readBody(request);
    read.readAuthorization(request.get_header_value("Authorization"));
    return read;
}

std::optional<std::string> MicroblogRequest::parameter(std::string_view name) const {
    // A source that has the name hides the later ones, so a query value wins over the same name in
    // the header or body.
    for (const FormText::Pairs* pairs : {&query_, &authorization_, &body_}) {
        if (auto value = FormText::find(*pairs, name)) return value;
    }
    return std::nullopt;
}

std::string MicroblogRequest::parameterOr(std::string_view name, std::string fallback) const {
    return parameter(name).value_or(std::move(fallback));
}

void MicroblogRequest::readBody(const httplib::Request& request) {
    const std::string type = request.get_header_value("Content-Type");
    if (type.starts_with(kMultipartType)) {
        const auto boundary = MultipartBody::boundaryOf(type);
        // A missing boundary and a body that does not parse both end as nullopt, and body_ then
        // stays empty.
        multipart_ = boundary ? MultipartBody::parse(request.body, *boundary) : std::nullopt;
        if (!multipart_) {
            wellFormed_ = false;
            return;
        }
        body_ = multipart_->textFields();
        return;
    }
    // Without a content type only a POST counts as a form; any other typed body is left unread,
    // and wellFormed_ is untouched.
    const bool form = type.empty() ? request.method == "POST" : type.starts_with(kFormType);
    if (!form) return;
    auto pairs = FormText::parse(request.body);
    if (!pairs) wellFormed_ = false;
    if (pairs) body_ = std::move(*pairs);
}

void MicroblogRequest::readAuthorization(const std::string& header) {
    if (!header.starts_with(kOAuthScheme)) return;
    const std::string_view fields = std::string_view(header).substr(kOAuthScheme.size());
    // After the last field begin is size + 1, which ends the loop. A trailing comma gives one
    // more, empty field, which is skipped for having no "=".
    for (std::size_t begin = 0; begin <= fields.size();) {
        std::size_t end = fields.find(',', begin);
        if (end == std::string_view::npos) end = fields.size();
        const std::string_view field = trimmed(fields.substr(begin, end - begin));
        begin = end + 1;
        // Only the first "=" splits, so a value that itself ends in "=", as Base64 padding does,
        // stays whole.
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view value = field.substr(equals + 1);
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The HTTP library hands header values over percent-decoded already;
        // decoding again would turn a signature's "+" into a blank.
        const std::string_view name = field.substr(0, equals);
        if (name != "realm") authorization_.emplace_back(std::string(name), std::string(value));
    }
}

std::string MicroblogRequest::baseUriOf(const httplib::Request& request, bool secure) {
    const std::string scheme = secure ? "https" : "http";
    std::string host = lowered(request.get_header_value("Host"));
    const std::string defaultPort = secure ? ":443" : ":80";
    // Only the scheme's own port goes: over HTTP "localhost:80" becomes "localhost", while
    // "localhost:8080" and, also over HTTP, "localhost:443" stay.
    if (host.ends_with(defaultPort)) host.resize(host.size() - defaultPort.size());
    return scheme + "://" + host + request.target.substr(0, request.target.find('?'));
}

}  // namespace velora::testserver
