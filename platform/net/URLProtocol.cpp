/*
 * Keeps one process-wide list of protocol classes behind a mutex and finds the class that takes a
 * request. Registration inserts at the front and the lookup walks from there, so a later class can
 * take over requests from an earlier one.
 */
#include "platform/net/URLProtocol.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

std::mutex gRegistryMutex;

// Latest registered first.
std::vector<URLProtocol::Class>& registeredClasses() {
    // Built on the first call, so a static initializer elsewhere can register a class before this
    // code's own turn comes.
    static std::vector<URLProtocol::Class> classes;
    return classes;
}

// The caller must hold gRegistryMutex.
void removeClassNamed(const std::string& name) {
    auto& classes = registeredClasses();
    std::erase_if(classes, [&](const URLProtocol::Class& each) { return each.name == name; });
}

}  // namespace

void URLProtocol::registerClass(Class protocolClass) {
    std::lock_guard lock(gRegistryMutex);
    removeClassNamed(protocolClass.name);
    auto& classes = registeredClasses();
    classes.insert(classes.begin(), std::move(protocolClass));
}

void URLProtocol::unregisterClass(const std::string& name) {
    std::lock_guard lock(gRegistryMutex);
    removeClassNamed(name);
}

std::optional<URLProtocol::Class> URLProtocol::classForRequest(const URLRequest& request) {
    std::vector<Class> classes;
    {
        std::lock_guard lock(gRegistryMutex);
        // The loop below walks this copy, so a class registered or removed meanwhile does not
        // disturb it and counts from the next lookup.
        classes = registeredClasses();
    }
    // Asked outside the lock: a class may look at the registry itself.
    for (const auto& each : classes) {
        if (each.canInitWithRequest(request)) return each;
    }
    return std::nullopt;
}

URLProtocol::URLProtocol(URLRequest request, std::shared_ptr<URLProtocolClient> client)
    : request_(std::move(request)), client_(std::move(client)) {}

}  // namespace velora::platform::net
