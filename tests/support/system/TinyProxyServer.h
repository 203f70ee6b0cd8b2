#pragma once

#include <sys/types.h>

#include <string>

#include "support/system/TempDirectory.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Debian's tinyproxy as an HTTP proxy on an ephemeral loopback port: plain
// requests by absolute URL and CONNECT tunnels to any port; with a user name
// it asks for Basic proxy credentials (407). Started by the constructor,
// stopped by the destructor. available() is false when it is not installed.
class TinyProxyServer {
public:
    explicit TinyProxyServer(const std::string& user = "", const std::string& password = "");
    ~TinyProxyServer();
    TinyProxyServer(const TinyProxyServer&) = delete;
    TinyProxyServer& operator=(const TinyProxyServer&) = delete;

    static bool available();
    static constexpr const char* kMissingMessage = "tinyproxy is not installed (scripts/setup installs it)";

    int port() const { return port_; }

private:
    TempDirectory directory_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace velora::testsupport
