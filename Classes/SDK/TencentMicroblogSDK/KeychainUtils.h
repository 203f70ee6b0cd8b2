#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Small secret texts (tokens) as generic-password items of the device
// keychain, one per (service name, user name), labelled with the service name
// and holding the text's UTF-8 bytes. Every call goes straight to the
// keychain, which serialises access; nothing is kept here and nothing logged.
//
// Failures answer nothing or false, with an Error of kErrorDomain when the
// caller passes `error`: kMissingArgument, kUnreadableItem (an item whose data
// cannot be read: sealed under a key that is gone, or not UTF-8), or the
// keychain's own status (Keychain::kItemNotFound, ...). A missing argument is
// nullopt; an empty text is a text.
class KeychainUtils {
public:
    static constexpr const char* kErrorDomain = "KeychainUtilsErrorDomain";
    static constexpr int kMissingArgument = -2000;
    static constexpr int kUnreadableItem = -1999;

    using Argument = std::optional<std::string>;

    // Nothing, with the error cleared, when there is no such item.
    static std::optional<std::string> getPasswordForUsername(const Argument& username, const Argument& serviceName,
                                                             ErrorRef* error = nullptr);
    // True also when the same text is stored already, or another one is and
    // `updateExisting` is false (which keeps it). An unreadable item is
    // removed and stored afresh.
    static bool storeUsername(const Argument& username, const Argument& password, const Argument& serviceName,
                              bool updateExisting, ErrorRef* error = nullptr);
    // False, with kItemNotFound, when there was no such item.
    static bool deleteItemForUsername(const Argument& username, const Argument& serviceName,
                                      ErrorRef* error = nullptr);

private:
    static ErrorRef errorWithCode(long code);
    static void report(ErrorRef* error, ErrorRef value);
};

}  // namespace velora::app
