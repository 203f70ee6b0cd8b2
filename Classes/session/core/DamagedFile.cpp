/*
 * Renames a file within its own folder and logs the move only when it succeeded; a failed rename,
 * as of a missing file, passes silently.
 */
#include "Classes/session/core/DamagedFile.h"

#include <cstdio>

#include "platform/foundation/ConsoleLog.h"
#include "Classes/Namespace.h"

namespace velora::app {

void DamagedFile::setAside(const std::string& path) {
    const std::string aside = path + kSuffix;
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
        ConsoleLog::write("unreadable " + path + " kept as " + aside);
    }
}

}  // namespace velora::app
