/*
 * Reads, stores and deletes secret texts through the default keychain, with itemQuery naming the
 * item by class, account and service. Storing first runs the read, whose outcome steers it: a text
 * leads to an update or no change, no item to an add, and an unreadable item to a deletion and
 * then an add. Each public call clears the caller's error once its arguments pass, or in storing
 * once the read has settled, so an old error does not linger.
 */
#include "Classes/SDK/TencentMicroblogSDK/KeychainUtils.h"

#include "platform/foundation/TextEncoding.h"
#include "platform/stores/Keychain.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

using stores::Keychain;

DictRef itemQuery(const std::string& username, const std::string& serviceName) {
    return Dict::make({{Keychain::kClass, Keychain::kClassGenericPassword},
                       {Keychain::kAttrAccount, username},
                       {Keychain::kAttrService, serviceName}});
}

Bytes utf8Bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

std::optional<std::string> KeychainUtils::getPasswordForUsername(const Argument& username,
                                                                 const Argument& serviceName, ErrorRef* error) {
    if (!username || !serviceName) {
        report(error, errorWithCode(kMissingArgument));
        return std::nullopt;
    }
    report(error, nullptr);
    Keychain& keychain = Keychain::defaultKeychain();
    // Attributes are asked for before data to tell a missing item, which is no error, from one
    // that exists but cannot be opened.
    const DictRef attributesQuery = itemQuery(*username, *serviceName);
    attributesQuery->set(Keychain::kReturnAttributes, true);
    Value attributes;
    const Keychain::OSStatus found = keychain.copyMatching(*attributesQuery, &attributes);
    if (found == Keychain::kItemNotFound) return std::nullopt;
    if (found != Keychain::kSuccess) {
        report(error, errorWithCode(found));
        return std::nullopt;
    }
    const DictRef dataQuery = itemQuery(*username, *serviceName);
    dataQuery->set(Keychain::kReturnData, true);
    Value data;
    const Keychain::OSStatus read = keychain.copyMatching(*dataQuery, &data);
    if (read != Keychain::kSuccess) {
        // Data sealed under a key that is gone never open again.
        const bool unreadable = read == Keychain::kItemNotFound || read == Keychain::kDecode;
        report(error, errorWithCode(unreadable ? kUnreadableItem : read));
        return std::nullopt;
    }
    auto text = data.isData() ? TextEncoding::decode(data.data(), TextEncoding::kUtf8) : std::nullopt;
    if (!text) report(error, errorWithCode(kUnreadableItem));
    return text;
}

bool KeychainUtils::storeUsername(const Argument& username, const Argument& password, const Argument& serviceName,
                                  bool updateExisting, ErrorRef* error) {
    if (!username || !password || !serviceName) {
        report(error, errorWithCode(kMissingArgument));
        return false;
    }
    ErrorRef problem;
    const auto current = getPasswordForUsername(username, serviceName, &problem);
    // Deleting overwrites problem: success clears it, and with current still nullopt the code goes
    // on to add a fresh item; a failed removal leaves its status there, which ends the call below.
    if (problem && problem->code() == kUnreadableItem) deleteItemForUsername(username, serviceName, &problem);
    if (problem && problem->code() != 0) {
        report(error, problem);
        return false;
    }
    report(error, nullptr);
    Keychain& keychain = Keychain::defaultKeychain();
    Keychain::OSStatus status;
    if (current) {
        // Equal text needs no keychain write, whatever updateExisting says.
        if (*current == *password || !updateExisting) return true;
        const DictRef query = itemQuery(*username, *serviceName);
        // Narrows the update to items carrying the label that the add branch sets.
        query->set(Keychain::kAttrLabel, *serviceName);
        status = keychain.update(*query, *Dict::make({{Keychain::kValueData, utf8Bytes(*password)}}));
    } else {
        const DictRef item = itemQuery(*username, *serviceName);
        item->set(Keychain::kAttrLabel, *serviceName);
        item->set(Keychain::kValueData, utf8Bytes(*password));
        status = keychain.add(*item);
    }
    if (status == Keychain::kSuccess) return true;
    report(error, errorWithCode(status));
    return false;
}

bool KeychainUtils::deleteItemForUsername(const Argument& username, const Argument& serviceName, ErrorRef* error) {
    if (!username || !serviceName) {
        report(error, errorWithCode(kMissingArgument));
        return false;
    }
    report(error, nullptr);
    const Keychain::OSStatus status = Keychain::defaultKeychain().remove(*itemQuery(*username, *serviceName));
    if (status == Keychain::kSuccess) return true;
    report(error, errorWithCode(status));
    return false;
}

ErrorRef KeychainUtils::errorWithCode(long code) { return std::make_shared<Error>(kErrorDomain, code); }

void KeychainUtils::report(ErrorRef* error, ErrorRef value) {
    if (error) *error = std::move(value);
}

}  // namespace velora::app
