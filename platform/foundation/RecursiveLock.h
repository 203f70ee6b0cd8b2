#pragma once

#include <mutex>

namespace velora::platform {

// A lock that its holder may take again; it is free once every lock() has
// been paired with an unlock(). Usable with std::lock_guard and
// std::unique_lock.
class RecursiveLock {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool tryLock() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace velora::platform
