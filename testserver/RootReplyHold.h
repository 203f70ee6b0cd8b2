#pragma once

#include <httplib.h>

#include <mutex>
#include <optional>
#include <string>

#include "testserver/HeldReplies.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The replies to the requests of one root element ("getDisk") held back
// until released, so that a test sees what the client shows while such a
// request is out, or orders the replies of several: with `bodyPart`, only
// the replies whose body holds it wait. Safe on any thread; a held reply
// waits on the thread that serves it.
class RootReplyHold {
public:
    void hold(std::string rootName, std::string bodyPart = {});
    // Lets the held replies go, and later ones at once.
    void release();
    // Replies waiting for release() now.
    int holding() const { return held_.holding(); }

    // Holds the body of `response` when it answers the held root element.
    void apply(const std::string& rootName, httplib::Response& response);

private:
    mutable std::mutex mutex_;
    std::optional<std::string> rootName_;
    std::string bodyPart_;
    HeldReplies held_;
};

}  // namespace velora::testserver
