/*
 * Turns a type's runtime name into readable form and keeps what follows the last "::".
 */
#include "platform/ui/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

std::string unqualifiedClassName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // If demangling fails, the mangled name serves instead.
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

}  // namespace velora::platform::ui
