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
    const std::string& soname() const { return soname_; }

private:
    std::string soname_;
    void* handle_ = nullptr;
};

}  // namespace velora::platform
