#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// An OAuth 1.0 consumer: the key and secret a service gave the application.
// A plain value.
class Oa1Consumer {
public:
    Oa1Consumer(std::string key, std::string secret) : key_(std::move(key)), secret_(std::move(secret)) {}

    const std::string& key() const { return key_; }
    const std::string& secret() const { return secret_; }

private:
    std::string key_;
    std::string secret_;
};

}  // namespace velora::app
