#include "platform/net/URLCredentialStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace {

constexpr const char* kHostKey = "host";
constexpr const char* kPortKey = "port";
constexpr const char* kProtocolKey = "protocol";
constexpr const char* kRealmKey = "realm";
constexpr const char* kProxyKey = "proxy";
constexpr mode_t kOwnerOnly = 0600;

bool matches(const Dict& entry, const URLCredentialStorage::ProtectionSpace& space) {
    return entry.get(kHostKey).stringValue() == space.host && entry.get(kPortKey).intValue() == space.port &&
           entry.get(kRealmKey).stringValue() == space.realm && entry.get(kProxyKey).boolValue() == space.proxy &&
           (space.proxy || entry.get(kProtocolKey).stringValue() == space.protocol);
}

}  // namespace

URLCredentialStorage& URLCredentialStorage::sharedCredentialStorage() {
    static auto* shared = new URLCredentialStorage(
        (std::filesystem::path(Paths::libraryDirectory()) / kFileName).string());  // for the process
    return *shared;
}

URLCredentialStorage::URLCredentialStorage(std::string path) : path_(std::move(path)) {}

const ArrayRef& URLCredentialStorage::entries() {
    if (!entries_) {
        Value stored = PropertyList::readFromFile(path_);
        entries_ = stored.array() ? stored.array()->deepCopy() : Array::make();
    }
    return entries_;
}

std::optional<std::size_t> URLCredentialStorage::find(const ProtectionSpace& space) {
    const ArrayRef& list = entries();
    for (std::size_t i = 0; i < list->size(); ++i) {
        DictRef entry = list->get(i).dict();
        if (entry && matches(*entry, space)) return i;
    }
    return std::nullopt;
}

void URLCredentialStorage::setDefaultCredential(const Credential& credential, const ProtectionSpace& space) {
    std::lock_guard guard(lock_);
    auto entry = Dict::make({{kHostKey, Value(space.host)},
                             {kPortKey, Value(space.port)},
                             {kProtocolKey, Value(space.protocol)},
                             {kRealmKey, Value(space.realm)},
                             {kProxyKey, Value(space.proxy)},
                             {kUserKey, Value(credential.user)},
                             {kPasswordKey, Value(credential.password)}});
    if (auto index = find(space)) entries()->set(*index, Value(entry));
    else entries()->push(Value(entry));
    save();
}

std::optional<URLCredentialStorage::Credential> URLCredentialStorage::defaultCredential(const ProtectionSpace& space) {
    std::lock_guard guard(lock_);
    auto index = find(space);
    if (!index) return std::nullopt;
    DictRef entry = entries()->get(*index).dict();
    return Credential{entry->get(kUserKey).stringValue(), entry->get(kPasswordKey).stringValue()};
}

void URLCredentialStorage::removeDefaultCredential(const ProtectionSpace& space) {
    std::lock_guard guard(lock_);
    auto index = find(space);
    if (!index) return;
    entries()->removeAt(*index);
    save();
}

// The file is made owner-only before anything is written to it; an atomic
// rewrite keeps that mode.
void URLCredentialStorage::save() {
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kOwnerOnly);
    if (fd >= 0) {
        ::fchmod(fd, kOwnerOnly);
        ::close(fd);
    }
    PropertyList::writeToFile(Value(entries_), path_);
}
