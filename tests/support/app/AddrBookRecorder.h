#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "Classes/contacts/book/AddrBookDelegate.h"
#include "platform/stores/AddressBook.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Records what the shared AddrBook tells its delegate, with the shared
// handle in use at each write-back progress (so a test sees the handle
// renewals), and runs a test's action at each call. Thread-safe.
class AddrBookRecorder : public app::AddrBookDelegate {
public:
    struct Progress {
        long done;
        long total;
        const stores::AddressBook* handle;
    };

    std::function<void(float)> onRead;
    std::function<void(long)> onItem;

    void readLocalProgress(float share) override;
    void ItemForAddrBookAtIndexPath(long done, long total) override;
    void allDataControlFinished() override;

    std::vector<float> reads() const;
    std::vector<Progress> items() const;
    int finished() const;

private:
    mutable std::mutex mutex_;
    std::vector<float> reads_;
    std::vector<Progress> items_;
    int finished_ = 0;
};

}  // namespace velora::testsupport
