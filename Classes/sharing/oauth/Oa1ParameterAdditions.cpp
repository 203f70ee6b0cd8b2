/*
 * Moves parameters between a URL request and a list of unencoded names and values. parameters()
 * picks the query or the body as its source and hands the text to parsed(), while setParameters()
 * encodes the list and writes it back. Both use carriesParametersInQuery() to choose the place,
 * except that reading takes the query of a multipart request whatever its method. Both can change
 * the request they are given.
 */
#include "Classes/sharing/oauth/Oa1ParameterAdditions.h"

#include <algorithm>

#include "Classes/sharing/oauth/Oa1URLEncoding.h"
#include "platform/foundation/Format.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kContentTypeHeader = "Content-Type";
constexpr const char* kContentLengthHeader = "Content-Length";

bool isAscii(const Bytes& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte < 0x80; });
}

// Falls back to the raw text, so a broken escape costs neither the parameter nor the rest of the
// list.
std::string decodedOrAsWritten(std::string_view text) {
    auto decoded = Oa1URLEncoding::URLDecodedString(text);
    return decoded ? std::move(*decoded) : std::string(text);
}

}  // namespace

std::optional<std::vector<Oa1RequestParameter>> Oa1ParameterAdditions::parameters(URLRequest& request) {
    std::string text;
    const auto contentType = request.valueForHTTPHeaderField(kContentTypeHeader);
    // Tested before the method, so that a multipart body is not split up as if it were form text.
    if (contentType && contentType->starts_with(kMultipartTypePrefix)) {
        text = request.url().query();
        // The query must be copied before this call, which removes it from the request.
        replaceURL(request, URLStringWithoutQuery(request.url()));
    } else if (carriesParametersInQuery(request.httpMethod())) {
        text = request.url().query();
    } else if (isAscii(request.httpBody())) {
        text.assign(request.httpBody().begin(), request.httpBody().end());
    }
    if (text.empty()) return std::nullopt;
    return parsed(text);
}

void Oa1ParameterAdditions::setParameters(URLRequest& request, const std::vector<Oa1RequestParameter>& parameters) {
    std::string text;
    for (const auto& parameter : parameters) {
        if (!text.empty()) text += '&';
        text += parameter.URLEncodedNameValuePair();
    }
    if (carriesParametersInQuery(request.httpMethod())) {
        replaceURL(request, URLStringWithoutQuery(request.url()) + "?" + text);
        return;
    }
    request.setHTTPBody(Bytes(text.begin(), text.end()));
    request.setValueForHTTPHeaderField(format("%d", text.size()), kContentLengthHeader);
    request.setValueForHTTPHeaderField(kFormType, kContentTypeHeader);
}

std::string Oa1ParameterAdditions::URLStringWithoutQuery(const Url& url) {
    std::string address = url.absoluteString();
    // Without a "?" find() returns npos, and substr() then keeps the whole address.
    return address.substr(0, address.find('?'));
}

bool Oa1ParameterAdditions::carriesParametersInQuery(const std::string& method) {
    return method == "GET" || method == "DELETE";
}

std::vector<Oa1RequestParameter> Oa1ParameterAdditions::parsed(std::string_view text) {
    std::vector<Oa1RequestParameter> parameters;
    std::size_t begin = 0;
    // The "<=" lets an empty last piece count: "a=1&" gives "a" with "1", then a parameter with an
    // empty name and value. The loop ends because the last piece puts begin one past the size.
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find('&', begin), text.size());
        const std::string_view piece = text.substr(begin, end - begin);
        const std::size_t equals = std::min(piece.find('='), piece.size());
        const std::string_view value = equals < piece.size() ? piece.substr(equals + 1) : std::string_view();
        // Decoding comes after splitting, so an escaped "&" or "=" stays inside its name or value.
        // The value stops at a second bare "=": "a=b=c" gives "a" and "b".
        parameters.emplace_back(decodedOrAsWritten(piece.substr(0, equals)),
                                decodedOrAsWritten(value.substr(0, value.find('='))));
        begin = end + 1;
    }
    return parameters;
}

// An address that does not parse leaves the request's URL as it was.
void Oa1ParameterAdditions::replaceURL(URLRequest& request, const std::string& address) {
    if (auto url = Url::parse(address)) request.setURL(std::move(*url));
}

}  // namespace velora::app
