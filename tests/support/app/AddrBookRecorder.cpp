/*
 * Stores each delegate call under a mutex, then runs the test's action, if one is set.
 */
#include "support/app/AddrBookRecorder.h"

#include "Classes/contacts/book/AddrBook.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

void AddrBookRecorder::readLocalProgress(float share) {
    {
        std::lock_guard lock(mutex_);
        reads_.push_back(share);
    }
    // Called after the lock is released, so the action may itself use reads() or items() without
    // deadlock.
    if (onRead) onRead(share);
}

void AddrBookRecorder::ItemForAddrBookAtIndexPath(long done, long total) {
    // A bare address, for telling handles apart; it does not keep the book alive.
    const stores::AddressBook* handle = app::AddrBook::sharedAddrBook().addressBook().get();
    {
        std::lock_guard lock(mutex_);
        items_.push_back({done, total, handle});
    }
    if (onItem) onItem(done);
}

void AddrBookRecorder::allDataControlFinished() {
    std::lock_guard lock(mutex_);
    ++finished_;
}

std::vector<float> AddrBookRecorder::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

std::vector<AddrBookRecorder::Progress> AddrBookRecorder::items() const {
    std::lock_guard lock(mutex_);
    return items_;
}

int AddrBookRecorder::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

}  // namespace velora::testsupport
