#pragma once

#include <sys/resource.h>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Makes every write beyond `limit` bytes of a file fail with EFBIG (as a
// full disk would), even for root, for its lifetime; then puts the old limit
// and SIGXFSZ's handler back. The limit is the process's: keep it short.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

}  // namespace velora::testsupport
