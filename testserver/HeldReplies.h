#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "testserver/Namespace.h"

namespace velora::testserver {

// Replies a test holds back until it releases them, for tests of what a
// client does with a request it stops waiting for. While holding, a reply's
// head goes out at once and its body waits for release(). Thread-safe: held
// bodies wait on the threads that serve them, and all go when the object goes.
class HeldReplies {
public:
    HeldReplies();
    ~HeldReplies();
    HeldReplies(const HeldReplies&) = delete;
    HeldReplies& operator=(const HeldReplies&) = delete;

    // Replies from now on wait for release().
    void hold();
    // Lets the held replies go, and later ones at once.
    void release();
    // Bodies waiting for release() now.
    int holding() const;

    // The body as the response: held while holding.
    void reply(httplib::Response& response, std::string body, const char* contentType);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace velora::testserver
