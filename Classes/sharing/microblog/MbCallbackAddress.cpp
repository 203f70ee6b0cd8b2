/*
 * Compares a returned address with the expected callback and reads single values from its query,
 * both as pure functions of their arguments.
 */
#include "Classes/sharing/microblog/MbCallbackAddress.h"

#include "Classes/sharing/oauth/Oa1URLEncoding.h"
#include "Classes/SDK/RedirectAddressMatch.h"
#include "Classes/Namespace.h"

namespace velora::app {

bool MbCallbackAddress::matches(std::string_view address, std::string_view expected) {
    return !RedirectAddressMatch::hasUserInformation(expected) &&
           RedirectAddressMatch::compare(address, expected) == RedirectAddressMatch::Result::Same;
}

std::optional<std::string> MbCallbackAddress::queryValue(const Url& url, std::string_view name) {
    const std::string_view query = url.query();
    std::optional<std::string> found;
    bool named = false;
    std::size_t begin = 0;
    // The bound is inclusive so that an empty last piece is visited too: for "a=1&" the pieces are
    // "a=1" and "", after which `begin` is 5 and the loop ends.
    while (begin <= query.size()) {
        const std::size_t end = std::min(query.find('&', begin), query.size());
        const std::string_view piece = query.substr(begin, end - begin);
        begin = end + 1;
        const std::size_t equals = piece.find('=');
        const std::string_view pieceName = piece.substr(0, equals);
        if (Oa1URLEncoding::URLDecodedString(pieceName) != std::string(name)) continue;
        // The flag, not `found`, marks a first match, so "a&a=1" is refused although its first "a"
        // had no value.
        if (named) return std::nullopt;
        named = true;
        if (equals != std::string_view::npos) found = Oa1URLEncoding::URLDecodedString(piece.substr(equals + 1));
    }
    return found;
}


}  // namespace velora::app
