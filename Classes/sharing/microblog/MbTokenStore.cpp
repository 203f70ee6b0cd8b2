/*
 * Keeps each token text as one keychain item, with the caller's key as the user name under a
 * single shared service name, so read, write and remove meet only when given the same key; for a
 * service's access token, tokenKey builds that key.
 */
#include "Classes/sharing/microblog/MbTokenStore.h"

#include "Classes/SDK/TencentMicroblogSDK/KeychainUtils.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "platform/foundation/Format.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::string MbTokenStore::tokenKey(const std::string& serviceName) { return format(kTokenKeyFormat, serviceName); }

std::optional<std::string> MbTokenStore::read(const std::string& key) {
    return KeychainUtils::getPasswordForUsername(key, MicroblogSettings::kKeychainService);
}

bool MbTokenStore::write(const std::string& key, const std::string& text) {
    return KeychainUtils::storeUsername(key, text, MicroblogSettings::kKeychainService, true);
}

void MbTokenStore::remove(const std::string& key) {
    KeychainUtils::deleteItemForUsername(key, MicroblogSettings::kKeychainService);
}

}  // namespace velora::app
