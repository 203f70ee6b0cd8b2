/*
 * Compares a callback address with the expected one and reads single values from a callback's
 * query. Two addresses match when scheme, host, effective port and path agree; query and fragment
 * take no part. An address that carries user information or does not parse matches nothing.
 */
#include "Classes/sharing/MbCallbackAddress.h"

#include <strings.h>

#include "Classes/sharing/Oa1URLEncoding.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

bool equalWithoutCase(const std::string& a, const std::string& b) {
    // The equal sizes checked first keep strncasecmp within both strings.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

bool MbCallbackAddress::matches(std::string_view address, std::string_view expected) {
    if (carriesUserInformation(address) || carriesUserInformation(expected)) return false;
    const auto given = Url::parse(address);
    const auto wanted = Url::parse(expected);
    if (!given || !wanted) return false;
    return equalWithoutCase(given->scheme(), wanted->scheme()) && equalWithoutCase(given->host(), wanted->host()) &&
           effectivePort(*given) == effectivePort(*wanted) && given->path() == wanted->path();
}

std::optional<std::string> MbCallbackAddress::queryValue(const Url& url, std::string_view name) {
    const std::string_view query = url.query();
    std::optional<std::string> found;
    bool named = false;
    std::size_t begin = 0;
    // The bound includes size() so that an empty last piece is still visited. For "a=1&b=2", of
    // size 7, begin goes 0, 4, 8 and the loop ends.
    while (begin <= query.size()) {
        const std::size_t end = std::min(query.find('&', begin), query.size());
        const std::string_view piece = query.substr(begin, end - begin);
        begin = end + 1;
        const std::size_t equals = piece.find('=');
        const std::string_view pieceName = piece.substr(0, equals);
        if (Oa1URLEncoding::URLDecodedString(pieceName) != std::string(name)) continue;
        // A name given twice is ambiguous and yields nothing, even when both values are equal.
        if (named) return std::nullopt;
        named = true;
        // A name without "=" yields nullopt, while "name=" yields the decoded empty text.
        if (equals != std::string_view::npos) found = Oa1URLEncoding::URLDecodedString(piece.substr(equals + 1));
    }
    return found;
}

// "scheme://user@host": an "@" in the authority, which ends at the first "/", "?" or "#".
bool MbCallbackAddress::carriesUserInformation(std::string_view address) {
    const std::size_t start = address.find("://");
    if (start == std::string_view::npos) return false;
    const std::string_view rest = address.substr(start + 3);
    return rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos;
}

std::optional<int> MbCallbackAddress::effectivePort(const Url& url) {
    if (url.port()) return url.port();
    if (equalWithoutCase(url.scheme(), "http")) return kHttpPort;
    if (equalWithoutCase(url.scheme(), "https")) return kHttpsPort;
    // Two addresses of the same other scheme, both without a port, still compare equal here.
    return std::nullopt;
}

}  // namespace velora::app
