/*
 * Prepares and writes log lines. maskedAddress() cuts an address at its separators, masks the
 * values of secret parameters and joins the pieces again; write() passes a line on as it is, so
 * callers have to mask addresses beforehand.
 */
#include "Classes/SDK/MicroblogLog.h"

#include <algorithm>
#include <array>
#include <strings.h>

#include "formats/log/ZLLog.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::array kSecretNames = {"access_token",       "code",           "refresh_token",
                                     "openkey",            "oauth_token",    "oauth_token_secret",
                                     "oauth_verifier",     "oauth_signature", "client_secret"};
// A parameter begins after one of these and ends before the next.
constexpr std::string_view kPieceSeparators = "?&#";

}  // namespace

std::string MicroblogLog::maskedAddress(std::string_view address) {
    std::string masked;
    std::size_t begin = 0;
    while (true) {
        // Without a further separator the search gives npos, which becomes the end of the address.
        const std::size_t end = std::min(address.find_first_of(kPieceSeparators, begin), address.size());
        const std::string_view piece = address.substr(begin, end - begin);
        const std::size_t equals = piece.find('=');
        // Only a piece of the form name=value can be masked. "/p?code=ab&x=1#top" splits into
        // "/p", "code=ab", "x=1" and "top" and becomes "/p?code=********&x=1#top".
        if (equals != std::string_view::npos && isSecretName(piece.substr(0, equals))) {
            masked.append(piece.substr(0, equals + 1)).append(kMask);
        } else {
            masked.append(piece);
        }
        if (end == address.size()) return masked;
        masked.push_back(address[end]);
        begin = end + 1;
    }
}

void MicroblogLog::write(const std::string& line) {
    // The line is an argument, not the format, so percent signs in an address are not read as
    // format directives.
    formats::log::ZLLog::log(false, 0, formats::log::ZLLogFlagInfo, 0, __FILE__, __func__, __LINE__, "%@", line);
}

bool MicroblogLog::isSecretName(std::string_view name) {
    return std::any_of(kSecretNames.begin(), kSecretNames.end(), [&](std::string_view secret) {
        // Equal lengths are required first: a view has no terminating zero, and a mere prefix must
        // not match.
        return name.size() == secret.size() && strncasecmp(name.data(), secret.data(), name.size()) == 0;
    });
}

}  // namespace velora::app
