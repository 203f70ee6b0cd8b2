#pragma once

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Ports on 127.0.0.1 for servers that tests start as programs.
class LoopbackPort {
public:
    // A port nothing listens on at the moment of asking.
    static int unused();
    static bool acceptsConnections(int port);
};

}  // namespace velora::testsupport
