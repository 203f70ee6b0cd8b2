#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The text messages the loopback service "sends": they stay here, for tests
// to read, and nothing leaves the machine. Thread-safe.
class SmsOutbox {
public:
    struct Message {
        std::string account;
        std::string text;
    };

    void send(std::string account, std::string text);
    std::vector<Message> messages() const;
    // The text of the newest message to the account.
    std::optional<std::string> lastTextTo(const std::string& account) const;

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

}  // namespace velora::testserver
