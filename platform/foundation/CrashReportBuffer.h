#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velora::platform {

// The text of a crash report, built inside a crash handler: a fixed array
// filled by appends that never allocate, lock or call stdio, so they are
// safe in a signal handler. Text beyond the capacity is dropped. Not
// thread-safe: one crash handler fills it (CrashCapture).
class CrashReportBuffer {
public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    void clear() { length_ = 0; }
    void append(std::string_view text);
    void appendNumber(long long value);
    // "0x" and lower-case hex digits, as the C library prints a pointer.
    void appendHex(std::uintptr_t value);
    std::string_view text() const { return {text_, length_}; }

private:
    char text_[kCapacity];
    std::size_t length_ = 0;
};

}  // namespace velora::platform
