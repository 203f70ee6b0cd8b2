#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// velora-transfer-probe: one life of the application's two transfer queues,
// for the tests that kill it. In its data folder it signs in through the
// sign-in chain, reloads both queues from their archives, queues each given
// file they do not know yet (pending, queued or finished, so that a life
// killed while queueing leaves none out and none twice): each upload as a
// request of its own, each download to Documents under its name; then it
// restarts the restored transfers and sends the pending requests as the
// session does after a sign-in.
// It then runs the main loop until both queues are empty, and ends with 0.
// A task a transfer error left paused or failed is resumed once a second, as
// the user would from the transfer screen, unless `restoreOnly` leaves the
// restore after sign-in alone to bring the work back. Main thread.
class TransferProbe {
public:
    struct Download {
        std::string contentID;
        std::int64_t size = 0;
        std::string name;
    };
    struct Options {
        std::string dataFolder;
        std::string account;
        std::string password;
        std::vector<std::string> uploads;
        std::vector<Download> downloads;
        // The cloud folder the uploads go into; the top folder when empty.
        std::string folder;
        bool restoreOnly = false;
    };

    explicit TransferProbe(Options options) : options_(std::move(options)) {}

    // 0 when every task has finished; 1 when the sign-in failed; 2 when the
    // queues did not empty within the patience.
    int run();
    // The same once signed in some other way (the data folder set): 0 or 2.
    int moveTransfers();

private:
    Options options_;

    bool signIn();
    void queueUploads();
    void queueDownloads();
    void resumeStalledTasks();
    bool queuesEmpty() const;
};

}  // namespace velora::testsupport
