#include "platform/net/NetURL.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool hasScheme(const std::string& text) {
    auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    return std::all_of(text.begin(), text.begin() + colon,
                       [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

}  // namespace

NetURL::NetURL(const std::string& text) : text_(text) {
    std::string rest = text;
    if (hasScheme(rest)) {
        auto colon = rest.find(':');
        scheme_ = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
    }
    if (rest.rfind("//", 0) == 0) {
        auto end = rest.find_first_of("/?#", 2);
        std::string authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        rest = end == std::string::npos ? "" : rest.substr(end);
        auto at = authority.rfind('@');
        if (at != std::string::npos) authority = authority.substr(at + 1);
        auto portColon = authority.rfind(':');
        bool bracketed = authority.rfind(']') != std::string::npos && authority.rfind(']') > portColon;
        if (portColon != std::string::npos && !bracketed) {
            port_ = std::atoi(authority.c_str() + portColon + 1);
            authority = authority.substr(0, portColon);
        }
        host_ = authority;
    }
    path_ = rest.substr(0, rest.find('#'));
}

int NetURL::effectivePort() const {
    if (port_ != 0) return port_;
    return isSecure() ? 443 : 80;
}

std::string NetURL::pathAndQuery() const {
    if (path_.empty() || path_[0] == '?') return "/" + path_;
    return path_;
}

bool NetURL::isSecure() const { return lowercase(scheme_) == "https"; }

NetURL NetURL::resolve(const std::string& reference) const {
    if (hasScheme(reference)) return NetURL(reference);
    std::string origin = scheme_ + "://" + host_ + (port_ ? ":" + std::to_string(port_) : "");
    if (reference.rfind("//", 0) == 0) return NetURL(scheme_ + ":" + reference);
    if (!reference.empty() && reference[0] == '/') return NetURL(origin + reference);
    std::string base = pathAndQuery();
    base = base.substr(0, base.find('?'));
    if (!reference.empty() && reference[0] == '?') return NetURL(origin + base + reference);
    return NetURL(origin + base.substr(0, base.rfind('/') + 1) + reference);
}
