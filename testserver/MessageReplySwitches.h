#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "testserver/Namespace.h"

namespace velora::testserver {

// Test switches of the message-record interface that act per request: a
// result code answered for one request root alone (a delete can fail while
// listing works), and a hold that keeps list replies (getUniMsg) back until
// released. Any thread.
class MessageReplySwitches {
public:
    // A held list reply goes out after this at the latest, so a test that
    // forgets to release cannot stall the server's shutdown for ever.
    static constexpr std::chrono::seconds kLongestHold{20};

    MessageReplySwitches() = default;
    ~MessageReplySwitches();
    MessageReplySwitches(const MessageReplySwitches&) = delete;
    MessageReplySwitches& operator=(const MessageReplySwitches&) = delete;

    // Requests with this root are answered with the code (nothing: as usual).
    void setResultCode(const std::string& rootName, std::optional<int> code);
    std::optional<int> resultCode(const std::string& rootName) const;

    void holdLists();
    void releaseLists();
    // The list replies waiting now.
    int heldLists() const;
    // Called by the worker answering a list: returns once lists are released.
    void waitWhileListsHeld();

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, int> resultCodes_;
    bool holding_ = false;
    int held_ = 0;
};

}  // namespace velora::testserver
