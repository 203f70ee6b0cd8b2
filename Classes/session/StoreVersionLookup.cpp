#include "Classes/session/StoreVersionLookup.h"

#include "Classes/session/Common.h"
#include "Classes/session/VersionCheckSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "transport/TxHTTPRequest.h"

namespace velora::app {

std::shared_ptr<StoreVersionLookup> StoreVersionLookup::start(Completion completion) {
    std::shared_ptr<StoreVersionLookup> lookup(new StoreVersionLookup(std::move(completion)));
    const VersionCheckSettings& settings = VersionCheckSettings::shared();
    lookup->request_ = velora::transport::TxHTTPRequest::requestWithURL(
        Url::parse(format(settings.lookupAddress, settings.storeId)));
    lookup->request_->setDelegate(lookup);
    lookup->request_->startAsynchronous();
    return lookup;
}

StoreVersionLookup::~StoreVersionLookup() { cancel(); }

void StoreVersionLookup::cancel() {
    completion_ = nullptr;
    if (request_) request_->clearDelegatesAndCancel();
    request_.reset();
}

bool StoreVersionLookup::isOtherThanOwnVersion(const std::string& published) {
    return published != Bundle::mainBundle().objectForInfoDictionaryKey(Bundle::kVersionKey).value_or("");
}

void StoreVersionLookup::requestFinished(velora::transport::TxHTTPRequest& request) {
    finish(Common::publishedVersion(request.responseString()));
}

void StoreVersionLookup::requestFailed(velora::transport::TxHTTPRequest&) { finish(std::nullopt); }

void StoreVersionLookup::finish(const std::optional<std::string>& published) {
    request_.reset();
    if (auto completion = std::exchange(completion_, nullptr)) completion(published);
}

}  // namespace velora::app
