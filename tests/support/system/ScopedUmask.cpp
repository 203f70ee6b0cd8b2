/*
 * Swaps the process's file-creation mask and restores it, relying on umask() returning the mask it
 * replaces.
 */
#include "support/system/ScopedUmask.h"

#include <sys/stat.h>

#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

ScopedUmask::ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}

ScopedUmask::~ScopedUmask() { ::umask(previous_); }

mode_t ScopedUmask::permissionsOf(const std::string& path) {
    struct stat info {};
    // 0 also stands for a path that stat() fails on.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace velora::testsupport
