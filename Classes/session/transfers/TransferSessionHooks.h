#pragma once

#include <functional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// What the transfer queues tell the session above them: the photo backup,
// which gives way to the user's own transfers, and the records of uploaded
// photos. The session installs them when it is made (Common); each one not
// installed is skipped. Main thread, but for installing.
class TransferSessionHooks {
public:
    struct Hooks {
        // A user's own transfer was queued: the backup's uploads wait.
        std::function<void()> userTransferQueued;
        // A user's transfer was paused or deleted: the backup goes on unless
        // another of the user's transfers waits or runs.
        std::function<void()> userTransferStopped;
        // A photo of the library was uploaded under the content id, from its
        // local copy.
        std::function<void(const std::string& contentID, const std::string& photoURL, const std::string& localPath)>
            photoUploaded;
        // A picture about to be saved into the library was uploaded under the
        // content id.
        std::function<void(const std::string& contentID, const std::string& localPath)> savedPictureUploaded;
    };

    TransferSessionHooks() = delete;

    // Returns the hooks it replaces.
    static Hooks install(Hooks hooks);

    static void userTransferQueued();
    static void userTransferStopped();
    static void photoUploaded(const std::string& contentID, const std::string& photoURL, const std::string& localPath);
    static void savedPictureUploaded(const std::string& contentID, const std::string& localPath);
};

}  // namespace velora::app
