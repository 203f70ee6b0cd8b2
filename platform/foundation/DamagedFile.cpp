/*
 * Moves an unreadable file out of the way with a rename and logs the notice only if that rename
 * succeeded.
 */
#include "platform/foundation/DamagedFile.h"

#include <cstdio>

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Format.h"

namespace velora::platform {

void DamagedFile::setAside(const std::string& path, const char* notice) {
    const std::string aside = path + kSuffix;
    if (std::rename(path.c_str(), aside.c_str()) == 0) ConsoleLog::write(format(notice, path, aside));
}

}  // namespace velora::platform
