/*
 * Keeps one password per account as a keychain item, with itemOf giving save, read and forget the
 * same three matching attributes. The service name is taken from the shared settings at each call,
 * so an item saved under one name is not found after the name changes.
 */
#include "Classes/session/signin/RememberedPassword.h"

#include "Classes/session/signin/SignInSettings.h"
#include "platform/foundation/Dict.h"
#include "platform/stores/Keychain.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

Dict itemOf(const std::string& account) {
    return Dict{{Keychain::kClass, Keychain::kClassGenericPassword},
                {Keychain::kAttrService, SignInSettings::shared().keychainService},
                {Keychain::kAttrAccount, account}};
}

}  // namespace

bool RememberedPassword::save(const std::string& account, const std::string& password) {
    Keychain& keychain = Keychain::defaultKeychain();
    const Bytes secret(password.begin(), password.end());
    const Dict item = itemOf(account);
    // Updating first lets a second save for the account replace the password, as the keychain
    // refuses to add an item that already exists. Any other update failure skips the add and
    // returns false.
    Keychain::OSStatus status = keychain.update(item, Dict{{Keychain::kValueData, secret}});
    if (status == Keychain::kItemNotFound) {
        Dict attributes = item;
        attributes.set(Keychain::kValueData, secret);
        status = keychain.add(attributes);
    }
    return status == Keychain::kSuccess;
}

std::optional<std::string> RememberedPassword::read(const std::string& account) {
    Dict query = itemOf(account);
    query.set(Keychain::kReturnData, true);
    query.set(Keychain::kMatchLimit, Keychain::kMatchLimitOne);
    Value found;
    // A failed lookup looks the same to the caller as no remembered password.
    if (Keychain::defaultKeychain().copyMatching(query, &found) != Keychain::kSuccess || !found.isData()) {
        return std::nullopt;
    }
    const Bytes& secret = found.data();
    return std::string(secret.begin(), secret.end());
}

void RememberedPassword::forget(const std::string& account) { Keychain::defaultKeychain().remove(itemOf(account)); }

}  // namespace velora::app
