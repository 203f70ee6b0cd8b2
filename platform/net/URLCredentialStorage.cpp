/*
 * Keeps logins by protection space in two places: a vector in memory for session entries and a
 * property list file for permanent ones. The public operations hold the mutex from start to end,
 * so reading the file, editing the list and writing it back is one step for other threads. The
 * file's contents are not cached between calls. The private helpers take no lock themselves,
 * because the mutex is not recursive and their callers already hold it.
 */
#include "platform/net/URLCredentialStorage.h"

#include <algorithm>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

// These names are the file's format: entryValue writes them, and spaceOf and readStore look them
// up. Renaming one loses that part of the entries already on disk.
constexpr const char* kHostKey = "host";
constexpr const char* kPortKey = "port";
constexpr const char* kProtocolKey = "protocol";
constexpr const char* kProxyTypeKey = "proxyType";
constexpr const char* kRealmKey = "realm";
constexpr const char* kAuthenticationMethodKey = "authenticationMethod";
constexpr const char* kUserKey = "user";
constexpr const char* kPasswordKey = "password";

// Persistence is left out, since only permanent credentials reach the file; readStore puts it
// back.
Value entryValue(const URLProtectionSpace& space, const URLCredential& credential) {
    return Value(Dict::make({{kHostKey, Value(space.host())},
                             {kPortKey, Value(space.port())},
                             {kProtocolKey, Value(space.protocol())},
                             {kProxyTypeKey, Value(space.proxyType())},
                             {kRealmKey, Value(space.realm())},
                             {kAuthenticationMethodKey, Value(space.authenticationMethod())},
                             {kUserKey, Value(credential.user())},
                             {kPasswordKey, Value(credential.password())}}));
}

URLProtectionSpace spaceOf(const Dict& entry) {
    std::string host = entry.get(kHostKey).stringValue();
    int port = entry.get(kPortKey).intValue();
    std::string realm = entry.get(kRealmKey).stringValue();
    std::string method = entry.get(kAuthenticationMethodKey).stringValue();
    std::string proxyType = entry.get(kProxyTypeKey).stringValue();
    // The proxy type decides the kind of space: an entry with "HTTPProxy" becomes a proxy and its
    // protocol is not read, while an empty type makes a server.
    if (!proxyType.empty()) return URLProtectionSpace::proxy(host, port, proxyType, realm, method);
    return URLProtectionSpace::server(host, port, entry.get(kProtocolKey).stringValue(), realm, method);
}

}  // namespace

URLCredentialStorage& URLCredentialStorage::sharedCredentialStorage() {
    // The path is handed over as a function, so the library folder is not fixed when the store is
    // created.
    static auto* storage = new URLCredentialStorage(std::function<std::string()>(
        [] { return Paths::libraryDirectory() + "/" + kStoreFileName; }));  // lives for the process
    return *storage;
}

URLCredentialStorage::URLCredentialStorage(std::string storePath)
    : URLCredentialStorage(std::function<std::string()>([storePath] { return storePath; })) {}

URLCredentialStorage::URLCredentialStorage(std::function<std::string()> storePath) : storePath_(std::move(storePath)) {}

bool URLCredentialStorage::setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    std::lock_guard lock(mutex_);
    // Passing no user drops the space's entry whoever it belongs to. Both places are cleared
    // before anything is added, so a session default and a permanent one do not exist side by
    // side.
    removeEntries(sessionEntries_, space, std::nullopt);
    std::vector<Entry> stored = readStore();
    bool replacedStored = removeEntries(stored, space, std::nullopt);
    switch (credential.persistence()) {
        // One write carries both the removal of the old entry and the new one, so this case
        // returns at once.
        case URLCredential::kPersistencePermanent:
            stored.push_back({space, credential});
            return writeStore(stored);
        case URLCredential::kPersistenceForSession:
            sessionEntries_.push_back({space, credential});
            break;
        case URLCredential::kPersistenceNone:
            break;
    }
    // The file is rewritten only if it held an entry for the space. If "ann" was stored and "bob"
    // is now set for the session, replacedStored is true and the file is saved without "ann", who
    // would otherwise come back in the next process. If nothing was stored, the result is true
    // without a write.
    return !replacedStored || writeStore(stored);
}

std::optional<URLCredential> URLCredentialStorage::defaultCredential(const URLProtectionSpace& space) const {
    std::lock_guard lock(mutex_);
    // Memory is searched first, so a match there answers without touching the file.
    for (const auto& entry : sessionEntries_) {
        if (entry.space == space) return entry.credential;
    }
    for (const auto& entry : readStore()) {
        if (entry.space == space) return entry.credential;
    }
    return std::nullopt;
}

bool URLCredentialStorage::removeCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    std::lock_guard lock(mutex_);
    // Only the user name is matched; the password and persistence of the given credential play no
    // part.
    removeEntries(sessionEntries_, space, credential.user());
    std::vector<Entry> stored = readStore();
    // Nothing removed from the file means nothing to write, which counts as success.
    return !removeEntries(stored, space, credential.user()) || writeStore(stored);
}

std::vector<URLCredentialStorage::Entry> URLCredentialStorage::readStore() const {
    std::vector<Entry> entries;
    const std::string path = storePath_();
    // The caller's lock is held here, so no write by this store can be using a temporary file at
    // this moment.
    FileManager::defaultManager().removeTemporaryFiles(path);
    ArrayRef list = PropertyList::readFromFile(path).array();
    if (!list) return entries;
    for (const auto& item : *list) {
        DictRef entry = item.dict();
        // An item that is not a dictionary is skipped, and so is absent from the file after the
        // next write.
        if (!entry) continue;
        entries.push_back({spaceOf(*entry),
                           URLCredential(entry->get(kUserKey).stringValue(), entry->get(kPasswordKey).stringValue(),
                                         URLCredential::kPersistencePermanent)});
    }
    return entries;
}

// Saves the given list as the entire file, so callers pass every entry that is to survive, not
// just the changed one. False when the list cannot be serialized or the file cannot be written.
bool URLCredentialStorage::writeStore(const std::vector<Entry>& entries) const {
    auto list = Array::make();
    for (const auto& entry : entries) list->push(entryValue(entry.space, entry.credential));
    auto data = PropertyList::dataFromValue(Value(list));
    return data && FileManager::defaultManager().writePrivately(storePath_(), *data);
}

bool URLCredentialStorage::removeEntries(std::vector<Entry>& entries, const URLProtectionSpace& space,
                                         const std::optional<std::string>& user) {
    auto gone = std::remove_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.space == space && (!user || entry.credential.user() == *user);
    });
    // Must be taken before the erase, which invalidates the iterator. remove_if has only moved the
    // kept entries to the front, in their order.
    bool removed = gone != entries.end();
    entries.erase(gone, entries.end());
    return removed;
}

}  // namespace velora::platform::net
