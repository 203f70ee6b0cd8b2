#pragma once
#include <string_view>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Reads what a proxy script's FindProxyForURL answers ("PROXY h:p; SOCKS h:p;
// DIRECT") into a list of proxy descriptions in the same order. Keywords are
// read in any case: DIRECT; PROXY, HTTP and HTTPS (an HTTP proxy, port 80 by
// default); SOCKS, SOCKS4 and SOCKS5 (port 1080 by default). An entry with an
// unknown keyword or without a usable host is skipped. Thread-safe.
class PacResultParser {
public:
    // `proxiedScheme` is the scheme of the URL the script was asked about; it
    // picks the HTTP or HTTPS proxy type.
    static ArrayRef parse(std::string_view result, std::string_view proxiedScheme);

private:
    static DictRef parseEntry(std::string_view entry, std::string_view proxiedScheme);
    static DictRef proxyAt(std::string_view address, const char* type, int defaultPort);
};

}  // namespace velora::platform::net
