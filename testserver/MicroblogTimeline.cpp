/*
 * Stores statuses under one mutex and hands out copies, so a caller's status does not change with
 * later additions. The picture route looks statuses up through find, and so builds its reply
 * without holding the lock.
 */
#include "testserver/MicroblogTimeline.h"

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {
constexpr int kNotFound = 404;
constexpr const char* kAnyBytesType = "application/octet-stream";
}  // namespace

std::string MicroblogTimeline::add(Status status) {
    std::lock_guard lock(mutex_);
    // Overwrites any id the caller set; the first status gets "1".
    status.id = std::to_string(++lastId_);
    // Inserting at the front keeps the list newest first. The status is copied, not moved, because
    // its id is still returned below.
    statuses_.insert(statuses_.begin(), status);
    return status.id;
}

std::optional<MicroblogTimeline::Status> MicroblogTimeline::find(const std::string& id) const {
    std::lock_guard lock(mutex_);
    for (const Status& status : statuses_) {
        if (status.id == id) return status;
    }
    return std::nullopt;
}

std::vector<MicroblogTimeline::Status> MicroblogTimeline::statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
}

std::size_t MicroblogTimeline::size() const {
    std::lock_guard lock(mutex_);
    return statuses_.size();
}

void MicroblogTimeline::servePictures(TestServer& server, const std::string& prefix) {
    server.routePrefix("GET", prefix, [this, prefix](const httplib::Request& request, httplib::Response& response) {
        // What follows the prefix is taken whole as the id. An unknown id and a status without a
        // picture both give 404, but a picture of no bytes is answered with an empty body.
        const auto status = find(request.path.substr(prefix.size()));
        if (!status || !status->picture) {
            response.status = kNotFound;
            return;
        }
        response.set_content(*status->picture, status->pictureType.empty() ? kAnyBytesType : status->pictureType);
    });
}

}  // namespace velora::testserver
