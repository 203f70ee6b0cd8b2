/*
 * Lowers only the soft limit, which can be raised again afterwards, and ignores SIGXFSZ, whose
 * default action would end the process.
 */
#include "support/file_limit/FileSizeLimit.h"

#include <csignal>

namespace velora::testsupport {

FileSizeLimit::FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited{limit, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace velora::testsupport
