/*
 * Keeps the account's credentials, service token and disk figures behind one mutex, for server
 * workers and the test alike. Getters return copies, and values that belong together are read and
 * written under a single lock, so a reader cannot see a new number with an old token.
 */
#include "testserver/CloudAccount.h"

#include "testserver/TextCodec.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

std::string CloudAccount::mobileNumber() const {
    std::lock_guard lock(mutex_);
    return mobileNumber_;
}

std::string CloudAccount::token() const {
    std::lock_guard lock(mutex_);
    return token_;
}

void CloudAccount::setCredentials(std::string mobileNumber, std::string token) {
    std::lock_guard lock(mutex_);
    mobileNumber_ = std::move(mobileNumber);
    token_ = std::move(token);
}

void CloudAccount::expireToken() {
    std::lock_guard lock(mutex_);
    // The changed text no longer matches what clients signed with. A second call adds the prefix
    // again.
    token_ = "expired-" + token_;
}

std::string CloudAccount::basicAuthorization() const {
    std::lock_guard lock(mutex_);
    // Reads the fields directly: mobileNumber() and token() would lock the same non-recursive
    // mutex again.
    return "Basic " + TextCodec::base64("mobile:" + mobileNumber_ + ":" + token_);
}

std::string CloudAccount::serviceToken() const {
    std::lock_guard lock(mutex_);
    return serviceToken_;
}

void CloudAccount::setServiceToken(std::string token) {
    std::lock_guard lock(mutex_);
    serviceToken_ = std::move(token);
}

std::pair<std::string, std::string> CloudAccount::diskSizes() const {
    std::lock_guard lock(mutex_);
    return {diskSize_, freeDiskSize_};
}

void CloudAccount::setDiskSizes(std::string diskSize, std::string freeDiskSize) {
    std::lock_guard lock(mutex_);
    diskSize_ = std::move(diskSize);
    freeDiskSize_ = std::move(freeDiskSize);
}

}  // namespace velora::testserver
