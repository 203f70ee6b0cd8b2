#include "platform/foundation/ConsoleLog.h"

#include <sys/uio.h>
#include <unistd.h>

#include "platform/foundation/PrintableText.h"

namespace velora::platform {

void ConsoleLog::write(std::string_view message) {
    const std::string shown = PrintableText::escapedKeepingLayout(message);
    // One gathered write, so lines of several threads do not interleave.
    iovec pieces[2] = {{const_cast<char*>(shown.data()), shown.size()}, {const_cast<char*>("\n"), 1}};
    (void)writev(STDERR_FILENO, pieces, 2);
}

}  // namespace velora::platform
