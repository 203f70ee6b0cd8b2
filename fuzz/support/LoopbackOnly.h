#pragma once

namespace velora::fuzz {

// Keeps a fuzz target that makes connections, or resolves names a fuzzed
// input gives, off the network: names resolve only when they are numeric
// addresses ("localhost" stands for 127.0.0.1), and a connection goes through
// only to a loopback port the target allowed; any other is refused at once.
// Linking fuzz/support/LoopbackOnly.cpp into a target is all it takes.
class LoopbackOnly {
public:
    static void allowPort(int port);
};

}  // namespace velora::fuzz
