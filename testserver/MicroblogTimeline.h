#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testserver/TestServer.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The statuses of one loopback microblog account, newest first, each with
// its text, position, picture bytes and the status it reposts. Ids count up
// from 1 as decimal texts. Pictures can be served at a path prefix followed
// by the status's id. Thread-safe.
class MicroblogTimeline {
public:
    struct Status {
        std::string id;
        std::string text;
        std::optional<double> latitude;
        std::optional<double> longitude;
        // Present for a picture post, also when it brought no bytes.
        std::optional<std::string> picture;
        std::string pictureType;
        std::string repostOf;
        std::int64_t time = 0;
    };

    // Stores the status under a new id, which it returns.
    std::string add(Status status);
    std::optional<Status> find(const std::string& id) const;
    std::vector<Status> statuses() const;
    std::size_t size() const;
    // Answers GET `prefix` + id with the picture's bytes; the timeline
    // outlives the server's use.
    void servePictures(TestServer& server, const std::string& prefix);

private:
    mutable std::mutex mutex_;
    std::vector<Status> statuses_;
    std::int64_t lastId_ = 0;
};

}  // namespace velora::testserver
