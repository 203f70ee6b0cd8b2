#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The text messages the loopback service "sends": they stay here, for tests
// to read, and go to the courier if one is set (velora-cloudsim prints
// them: its console stands for the subscriber's phone). Nothing leaves the
// machine. Thread-safe; the courier runs on the sending thread.
class SmsOutbox {
public:
    struct Message {
        std::string account;
        std::string text;
    };

    using Courier = std::function<void(const Message&)>;

    void setCourier(Courier courier);
    void send(std::string account, std::string text);
    std::vector<Message> messages() const;
    // The text of the newest message to the account.
    std::optional<std::string> lastTextTo(const std::string& account) const;

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    Courier courier_;
};

}  // namespace velora::testserver
