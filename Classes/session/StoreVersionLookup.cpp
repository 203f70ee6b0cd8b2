/*
 * Asks the store for its published version and hands the answer to one completion. start builds
 * the lookup and has Replies send the request; the outcome comes back through Replies to finish.
 * Replies refers back to the lookup by plain reference, so the destructor cancels the request
 * first.
 */
#include "Classes/session/StoreVersionLookup.h"

#include <utility>

#include "Classes/session/VersionCheckSettings.h"
#include "formats/json/JSONDecoder.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Url.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxHTTPRequestDelegate.h"

namespace velora::app {

namespace {

constexpr const char* kResultsKey = "results";
constexpr const char* kVersionKey = "version";

}  // namespace

// Owned by its lookup, which cancels the request before it goes away.
class StoreVersionLookup::Replies : public velora::transport::TxHTTPRequestDelegate,
                                    public std::enable_shared_from_this<Replies> {
public:
    explicit Replies(StoreVersionLookup& lookup) : lookup_(lookup) {}

    void send(std::optional<Url> address) {
        request_ = velora::transport::TxHTTPRequest::requestWithURL(std::move(address));
        // shared_from_this needs a shared_ptr that already owns the object, so sending is a
        // separate step and not part of the constructor.
        request_->setDelegate(shared_from_this());
        request_->startAsynchronous();
    }

    void cancel() {
        // Detaching the delegate along with cancelling keeps a late outcome from reaching lookup_
        // after the lookup has gone.
        if (request_) request_->clearDelegatesAndCancel();
        request_.reset();
    }

    void requestFinished(velora::transport::TxHTTPRequest& request) override {
        const std::string published = publishedVersion(request.responseString());
        // The version is copied out before the request is released, and the release comes before
        // finish, so a completion that cancels or drops the lookup finds no request left to
        // cancel.
        request_.reset();
        lookup_.finish(published);
    }

    void requestFailed(velora::transport::TxHTTPRequest&) override {
        request_.reset();
        lookup_.finish(std::nullopt);
    }

private:
    StoreVersionLookup& lookup_;
    velora::transport::TxHTTPRequestRef request_;
};

StoreVersionLookup::StoreVersionLookup(Completion completion)
    : completion_(std::move(completion)), replies_(std::make_shared<Replies>(*this)) {}

std::shared_ptr<StoreVersionLookup> StoreVersionLookup::start(Completion completion) {
    std::shared_ptr<StoreVersionLookup> lookup(new StoreVersionLookup(std::move(completion)));
    const VersionCheckSettings& settings = VersionCheckSettings::shared();
    lookup->replies_->send(Url::parse(format(settings.lookupAddress, settings.storeId)));
    return lookup;
}

StoreVersionLookup::~StoreVersionLookup() { cancel(); }

void StoreVersionLookup::cancel() {
    completion_ = nullptr;
    replies_->cancel();
}

bool StoreVersionLookup::isOtherThanOwnVersion(const std::string& published) {
    // Compares text without any order: "1.9" and "1.10" differ, and so do "1.0" and "1.0.0". A
    // bundle without the key counts as empty text.
    return published != Bundle::mainBundle().objectForInfoDictionaryKey(Bundle::kVersionKey).value_or("");
}

std::string StoreVersionLookup::publishedVersion(const std::optional<std::string>& reply) {
    if (!reply) return {};
    const Value decoded = velora::formats::json::JSONDecoder::objectFromJSONString(*reply);
    const ArrayRef results = decoded[kResultsKey].array();
    if (!results || results->empty()) return {};
    const Value version = results->items().back()[kVersionKey];
    return version.isString() ? version.string() : std::string();
}

void StoreVersionLookup::finish(const std::optional<std::string>& published) {
    // Taking the completion out before calling it limits it to one call, and lets it call cancel()
    // without destroying the function that is running.
    if (auto completion = std::exchange(completion_, nullptr)) completion(published);
}

}  // namespace velora::app
