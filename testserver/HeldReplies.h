#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "testserver/Namespace.h"

namespace velora::testserver {

// Replies a test holds back until it releases them, for tests of what a
// client does with a request it stops waiting for. While holding, a reply's
// head goes out at once and its body waits for release(). Thread-safe: held
// bodies wait on the threads that serve them; stop(), or the object going,
// lets them go without their bodies.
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
    // Lets the held replies go without their bodies (the service is going).
    void stop();
    // Bodies waiting for release() now.
    int holding() const;

    // The body as the response: held while holding.
    void reply(httplib::Response& response, std::string body, const char* contentType);
    // For a content provider of the caller's: waits while holding; false
    // when the client went or the replies were stopped.
    bool waitWhileHeld(const httplib::DataSink& sink);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace velora::testserver
