#pragma once

#include <mutex>

namespace velora::platform {

// A plain mutual-exclusion lock; locking it again on the same thread
// deadlocks. Usable with std::lock_guard and std::unique_lock.
class Lock {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool tryLock() { return mutex_.try_lock(); }

private:
    std::mutex mutex_;
};

}  // namespace velora::platform
