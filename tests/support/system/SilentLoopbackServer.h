#pragma once

#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A server on loopback that takes connections and never answers, so that
// exchanges with it stay under way.
class SilentLoopbackServer {
public:
    SilentLoopbackServer();
    ~SilentLoopbackServer();
    SilentLoopbackServer(const SilentLoopbackServer&) = delete;
    SilentLoopbackServer& operator=(const SilentLoopbackServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_;
    int port_ = 0;
};

}  // namespace velora::testsupport
