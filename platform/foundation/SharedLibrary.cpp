/*
 * Opens a library as the object is built and looks up its symbols on request; either failure ends
 * in giveUp, so symbol never returns null.
 */
#include "platform/foundation/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace velora::platform {

namespace {
[[noreturn]] void giveUp(const std::string& soname) {
    const char* reason = dlerror();
    std::fprintf(stderr, "velora: cannot use %s: %s\n", soname.c_str(), reason ? reason : "unknown error");
    std::abort();
}
}  // namespace

SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) giveUp(soname_);
}

void* SharedLibrary::symbol(const char* name) const {
    // Clears any older error, so that giveUp reports this lookup's.
    dlerror();
    void* found = dlsym(handle_, name);
    if (!found) giveUp(soname_);
    return found;
}

}  // namespace velora::platform
