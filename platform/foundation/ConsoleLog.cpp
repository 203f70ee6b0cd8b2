#include "platform/foundation/ConsoleLog.h"

#include <sys/uio.h>
#include <unistd.h>

namespace velora::platform {

void ConsoleLog::write(std::string_view message) {
    // One gathered write, so lines of several threads do not interleave.
    iovec pieces[2] = {{const_cast<char*>(message.data()), message.size()}, {const_cast<char*>("\n"), 1}};
    (void)writev(STDERR_FILENO, pieces, 2);
}

}  // namespace velora::platform
