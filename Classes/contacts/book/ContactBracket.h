#pragma once

#include <atomic>
#include <mutex>

#include "Classes/Namespace.h"

namespace velora::app {

// The lock around one shared store of the contact module (the shared address
// book, the contacts-people cache, the all-contacts list): a recursive mutex
// with a count of the brackets open on it. A bracket (Scope) takes the lock
// and counts itself; a thread that holds the lock may open further brackets,
// so a bracketed operation may call another one. lock()/unlock() take the
// lock without counting, for the saves and the exchange of the address-book
// handle. Other threads wait until every bracket of the holder is closed.
// Thread-safe; made once at start and never replaced.
class ContactBracket {
public:
    class Scope {
    public:
        explicit Scope(ContactBracket& bracket) : bracket_(bracket) { bracket_.enter(); }
        ~Scope() { bracket_.leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ContactBracket& bracket_;
    };

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    // Brackets open now, on the holder's thread (0 when none).
    int count() const { return count_; }

private:
    std::recursive_mutex mutex_;
    std::atomic<int> count_{0};

    void enter() {
        mutex_.lock();
        ++count_;
    }
    void leave() {
        --count_;
        mutex_.unlock();
    }
};

}  // namespace velora::app
