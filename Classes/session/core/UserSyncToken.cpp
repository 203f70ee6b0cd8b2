/*
 * Stores sync tokens for several accounts in one user-defaults list. Saving appends an entry
 * instead of editing an older one, and reading lets later entries win, so the two depend on the
 * list keeping its order.
 */
#include "Classes/session/core/UserSyncToken.h"

#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/UserDefaults.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::string UserSyncToken::read() {
    const auto account = AppContextManagement::shareAppContextManagement().userID();
    const ArrayRef saved = UserDefaults::standardUserDefaults().arrayForKey(kListKey);
    std::string token = "0";
    if (!saved || !account) return token;
    // The loop runs to the end without stopping at a match: entries "5" then "9" for one account
    // give "9". Entries whose owner or token is not text are passed over.
    for (const Value& entry : *saved) {
        const Value owner = entry[kUserKey];
        const Value entryToken = entry[kListKey];
        if (owner.isString() && owner.string() == *account && entryToken.isString()) token = entryToken.string();
    }
    return token;
}

void UserSyncToken::save(const std::string& token) {
    const auto account = AppContextManagement::shareAppContextManagement().userID();
    if (!account) return;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    ArrayRef list = defaults.arrayForKey(kListKey);
    if (!list) list = Array::make();
    list->push(Dict::make({{kUserKey, *account}, {kListKey, token}}));
    defaults.setObject(Value(list), kListKey);
    defaults.synchronize();
}

}  // namespace velora::app
