#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace velora::platform {

class KeyedArchiver;
class KeyedUnarchiver;

// An object that keyed archives can hold. It writes its fields through
// encodeWithCoder and is made again, when an archive is read, by the factory
// registered under its archiveClassName(). Registration is thread-safe and
// usually happens once at start-up:
//
//   Archivable::registerClass<TaskInfo>("TaskInfo");  // TaskInfo(KeyedUnarchiver&)
class Archivable : public Object {
public:
    // Builds the object from its coder; nullptr when it refuses the content.
    using Factory = std::function<std::shared_ptr<Archivable>(KeyedUnarchiver&)>;

    // The name written into archives; the name the class is registered under.
    virtual std::string archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // Changes whenever what encodeWithCoder writes may change (see
    // ArchiveRevision), so that an archive written again may reuse the
    // object's written form; none when the object does not tell.
    virtual std::optional<std::uint64_t> archiveRevision() const { return std::nullopt; }

    static void registerClass(const std::string& name, Factory factory);
    template <class T>
    static void registerClass(const std::string& name) {
        registerClass(name, [](KeyedUnarchiver& coder) { return std::make_shared<T>(coder); });
    }
    static bool isRegistered(const std::string& name);
    // Runs the factory of `name`; nullptr when none is registered.
    static std::shared_ptr<Archivable> instantiate(const std::string& name, KeyedUnarchiver& coder);
};

}  // namespace velora::platform
