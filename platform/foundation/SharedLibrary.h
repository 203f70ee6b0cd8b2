#pragma once

#include <string>

namespace velora::platform {

// A shared library opened when first needed rather than at start: the media
// and window libraries pull in about a hundred others that a run without
// sound, movies or a window never uses. A library or symbol that cannot be
// found is an installation fault the program cannot go on from, as it would
// be at start: it is reported and the process aborts. Opened libraries stay
// loaded until exit. Thread-safe.
class SharedLibrary {
public:
    explicit SharedLibrary(std::string soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    void* symbol(const char* name) const;

private:
    std::string soname_;
    void* handle_ = nullptr;
};

}  // namespace velora::platform

// Defines `name`, a function the linked program calls, as a forwarder to the
// same function of `library()` (a SharedLibrary), looked up on first call.
// The function's header must declare it: a definition whose signature
// differs from the header's does not compile.
#define VELORA_FORWARD(library, result, name, parameters, arguments)                           \
    extern "C" result name parameters {                                                         \
        static const auto real = reinterpret_cast<decltype(&::name)>(library().symbol(#name)); \
        return real arguments;                                                                  \
    }
