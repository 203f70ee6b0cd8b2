#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/URLCredential.h"
#include "platform/net/URLProtectionSpace.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The platform's credential store: at most one default credential per
// protection space. Permanent credentials live in the store file, which only
// the user may read and which is replaced atomically on every change; session
// credentials live in memory for the process; others are not kept. Nothing
// here is ever logged. A store file that cannot be read counts as empty; the
// temporary files of writes a crash interrupted go whenever the file is read.
// Thread-safe.
class URLCredentialStorage {
public:
    static constexpr const char* kStoreFileName = "URLCredentials.plist";

    // Keeps its file in the library folder (Paths), looked up at each use.
    static URLCredentialStorage& sharedCredentialStorage();
    explicit URLCredentialStorage(std::string storePath);

    // Replaces the space's default; false when a permanent one could not be written.
    bool setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space);
    std::optional<URLCredential> defaultCredential(const URLProtectionSpace& space) const;
    // Removes the space's credential of the same user; false when the file could not be written.
    bool removeCredential(const URLCredential& credential, const URLProtectionSpace& space);

private:
    struct Entry {
        URLProtectionSpace space;
        URLCredential credential;
    };

    explicit URLCredentialStorage(std::function<std::string()> storePath);

    std::vector<Entry> readStore() const;
    bool writeStore(const std::vector<Entry>& entries) const;
    // Drops the entries for `space` (of `user` only, when given); true when one went.
    static bool removeEntries(std::vector<Entry>& entries, const URLProtectionSpace& space,
                              const std::optional<std::string>& user);

    std::function<std::string()> storePath_;
    mutable std::mutex mutex_;
    std::vector<Entry> sessionEntries_;
};

}  // namespace velora::platform::net
