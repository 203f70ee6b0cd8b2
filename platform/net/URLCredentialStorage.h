#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"

// The platform's persistent credential store: one default credential (user
// name and password) per protection space, a server's (host, port, protocol,
// realm) or an HTTP proxy's (host, port, realm). Kept in one property-list
// file that only the user may read, rewritten atomically on every change.
// Thread-safe.
class URLCredentialStorage {
public:
    static constexpr const char* kFileName = "Credentials.plist";
    static constexpr const char* kUserKey = "user";
    static constexpr const char* kPasswordKey = "password";

    struct ProtectionSpace {
        std::string host;
        int port = 0;
        std::string protocol;  // unused for a proxy
        std::string realm;
        bool proxy = false;
    };
    struct Credential {
        std::string user;
        std::string password;
    };

    // The store in the Library folder of the data directory, read on first use.
    static URLCredentialStorage& sharedCredentialStorage();
    explicit URLCredentialStorage(std::string path);

    void setDefaultCredential(const Credential& credential, const ProtectionSpace& space);
    std::optional<Credential> defaultCredential(const ProtectionSpace& space);
    void removeDefaultCredential(const ProtectionSpace& space);

private:
    std::mutex lock_;
    std::string path_;
    ArrayRef entries_;

    const ArrayRef& entries();
    std::optional<std::size_t> find(const ProtectionSpace& space);
    void save();
};
