/*
 * Maps class names to factories in one process-wide table, through which a name read from an
 * archive becomes an object again. One mutex guards the table, and a lookup copies the factory out
 * before it runs.
 */
#include "platform/foundation/Archivable.h"

#include <mutex>
#include <unordered_map>

namespace velora::platform {

namespace {

std::mutex gRegistryMutex;

// Built on first call, so a registration made during static initialisation already finds it.
std::unordered_map<std::string, Archivable::Factory>& registry() {
    static std::unordered_map<std::string, Archivable::Factory> factories;
    return factories;
}

Archivable::Factory factoryFor(const std::string& name) {
    std::lock_guard lock(gRegistryMutex);
    auto found = registry().find(name);
    return found == registry().end() ? nullptr : found->second;
}

}  // namespace

void Archivable::registerClass(const std::string& name, Factory factory) {
    std::lock_guard lock(gRegistryMutex);
    // Registering a name again replaces its earlier factory.
    registry()[name] = std::move(factory);
}

// A name registered with an empty factory counts as unregistered.
bool Archivable::isRegistered(const std::string& name) { return factoryFor(name) != nullptr; }

std::shared_ptr<Archivable> Archivable::instantiate(const std::string& name, KeyedUnarchiver& coder) {
    // Called outside the lock: the factory decodes nested objects of its own.
    Factory factory = factoryFor(name);
    return factory ? factory(coder) : nullptr;
}

}  // namespace velora::platform
