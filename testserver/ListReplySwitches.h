#pragma once

#include <httplib.h>

#include <mutex>
#include <optional>
#include <string>

#include "testserver/HeldReplies.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// Switches of the replies to the content list requests (the music,
// documents and e-book lists), for tests: the next one answered with a
// result code in place of the list, and every one held until released.
// Safe on any thread; a held reply waits on the thread that serves it.
class ListReplySwitches {
public:
    static bool isListRequest(const std::string& rootName);

    void failNext(int resultCode);
    void hold() { held_.hold(); }
    void release() { held_.release(); }
    // List replies waiting for release() now.
    int holding() const { return held_.holding(); }

    // The list reply `body` as the response, or the armed failure in its place.
    void reply(httplib::Response& response, std::string body);

private:
    std::mutex mutex_;
    std::optional<int> failure_;
    HeldReplies held_;
};

}  // namespace velora::testserver
