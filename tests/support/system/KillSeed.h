#pragma once

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The random moments of a test that kills a process: a seed and a number of
// kills, each from an environment variable when it is set, so that a failing
// run can be repeated and a longer one asked for.
class KillSeed {
public:
    // The seed `variable` names, else a fresh one; printed and recorded with
    // the test ("kill_seed").
    static unsigned chosen(const char* variable);
    // The number `variable` names, else `fallback`.
    static int kills(const char* variable, int fallback);
};

}  // namespace velora::testsupport
