#pragma once

#include <string>
#include <vector>

#include "Classes/Namespace.h"

namespace velora::app {

// Who receives the crash-log mail: the application's own addresses, kept in
// one place rather than in the mail screen. The built-in ones are
// placeholders that reach no one; a deployment or a test replaces them.
// Main thread.
class CrashMailSettings {
public:
    static CrashMailSettings& shared();

    // The composer's two recipients.
    std::vector<std::string> composerRecipients{"crash-logs@velora.invalid", "crash-logs-2@velora.invalid"};
    // The one recipient of the mail address opened when no composer can send.
    std::string mailAppRecipient = "crash-logs@velora.invalid";
};

}  // namespace velora::app
