#pragma once

#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>

#include "testserver/HeldReplies.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// Switches of the contacts service for screen tests, each on one reply
// alone: the count reply held until released or given as a body of the
// test's (an error or not JSON at all), and the query's JSON section given
// as a text of the test's (ids with quotes, a reply that is not the list).
// Any thread.
class ContactReplySwitches {
public:
    void holdCount() { count_.hold(); }
    void releaseCount() { count_.release(); }
    // The body of every count reply from now on; none gives the book's count again.
    void setCountBody(std::optional<std::string> body);
    // The JSON section of every query reply from now on; none gives the book again.
    void setQueryJson(std::optional<std::string> json);
    // Lets held replies go without their bodies (the service is going).
    void stop() { count_.stop(); }

    std::optional<std::string> countBody() const;
    std::optional<std::string> queryJson() const;
    // Waits while the count is held; false when the client went or the service stops.
    bool waitWhileCountHeld(const httplib::DataSink& sink) { return count_.waitWhileHeld(sink); }

private:
    HeldReplies count_;
    mutable std::mutex mutex_;
    std::optional<std::string> countBody_;
    std::optional<std::string> queryJson_;
};

}  // namespace velora::testserver
