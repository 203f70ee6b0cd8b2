/*
 * Carries a login as a value without setters; the credential store branches on its persistence to
 * keep it in the file, in memory or nowhere.
 */
#pragma once

#include <string>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// A user name and password, and how long the credential store keeps them.
class URLCredential {
public:
    enum Persistence { kPersistenceNone = 0, kPersistenceForSession = 1, kPersistencePermanent = 2 };

    URLCredential(std::string user, std::string password, Persistence persistence)
        : user_(std::move(user)), password_(std::move(password)), persistence_(persistence) {}

    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    Persistence persistence() const { return persistence_; }

    // Persistence counts too: the same user and password compare unequal when one is for the
    // session and the other permanent.
    bool operator==(const URLCredential& other) const = default;

private:
    std::string user_;
    std::string password_;
    Persistence persistence_;
};

}  // namespace velora::platform::net
