#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// An X server of its own (Xvfb) on a free display, for the life of the
// object; while it lives, DISPLAY names it (and the former value comes back
// after). Needs no test framework, so that benchmarks use it too.
class XvfbDisplay {
public:
    // Null when Xvfb is not installed or did not start (scripts/setup
    // installs it). The screen is `width` x `height` pixels, 24 bits deep.
    static std::unique_ptr<XvfbDisplay> start(int width = 2560, int height = 1600);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N".
    const std::string& name() const { return name_; }

private:
    XvfbDisplay(pid_t pid, std::string name);

    pid_t pid_;
    std::string name_;
    std::string previous_;
    bool hadPrevious_;
};

}  // namespace velora::testsupport
