#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Sets the process's file-creation mask for its lifetime, then puts the old
// one back.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

    // The permission bits of `path`, without the file type.
    static mode_t permissionsOf(const std::string& path);

private:
    mode_t previous_;
};

}  // namespace velora::testsupport
