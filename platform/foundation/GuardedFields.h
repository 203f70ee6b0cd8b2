#pragma once

#include <mutex>

namespace velora::platform {

// Base of objects whose fields are replaced whole from any thread: a read
// returns a copy and a write replaces the field, both under one mutex.
class GuardedFields {
protected:
    template <class T>
    T read(const T& field) const {
        std::lock_guard lock(mutex_);
        return field;
    }
    template <class T>
    void write(T& field, T value) {
        std::lock_guard lock(mutex_);
        field = std::move(value);
    }
    // For changes of several fields at once.
    std::mutex& fieldsMutex() const { return mutex_; }

private:
    mutable std::mutex mutex_;
};

}  // namespace velora::platform
