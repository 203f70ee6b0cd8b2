#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Waits for what another process writes into a folder, woken by inotify as
// files in it change: no polling.
class FolderChanges {
public:
    // Whether `holds()` came true within `limit`: asked at once, then after
    // each change to a file directly in `folder`.
    static bool awaitUntil(const std::string& folder, const std::function<bool()>& holds,
                           std::chrono::milliseconds limit);
};

}  // namespace velora::testsupport
