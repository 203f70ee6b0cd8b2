/*
 * Keeps a client's sign-in between runs as a property list in MbTokenStore. store() writes the
 * access token, expiry and user id as one record, and restore() puts them back through the
 * client's setters. The refresh token is not part of the record.
 */
#include "Classes/sharing/sina/SinaAuthorizationStore.h"

#include "Classes/sharing/microblog/MbTokenStore.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/PropertyList.h"

namespace velora::app {

// The number is read on each call, so after it changes the other methods address a different item.
// With no number the name is the prefix alone.
std::string SinaAuthorizationStore::itemName() {
    return kKeyPrefix + Config::getInstance().strMobileNumber().value_or("");
}

void SinaAuthorizationStore::store(const SinaMicroblog& client) {
    // An incomplete sign-in is not written, and a record stored earlier stays in place.
    if (!client.accessToken() || !client.expirationDate() || !client.userID()) return;
    const auto data = PropertyList::dataFromValue(Dict::make({{kAccessTokenKey, *client.accessToken()},
                                                              {kExpirationDateKey, *client.expirationDate()},
                                                              {kUserIDKey, *client.userID()}}));
    if (data) MbTokenStore::write(itemName(), std::string(data->begin(), data->end()));
}

void SinaAuthorizationStore::remove() { MbTokenStore::remove(itemName()); }

DictRef SinaAuthorizationStore::stored() {
    const auto text = MbTokenStore::read(itemName());
    if (!text) return nullptr;
    return PropertyList::valueFromData(Bytes(text->begin(), text->end())).dict();
}

void SinaAuthorizationStore::restore(SinaMicroblog& client) {
    const DictRef record = stored();
    if (!record) return;
    const Value token = record->get(kAccessTokenKey);
    const Value expiry = record->get(kExpirationDateKey);
    const Value user = record->get(kUserIDKey);
    // The three types are checked before the first setter runs, so a record with a missing or
    // mistyped entry leaves the client unchanged.
    if (!token.isString() || expiry.type() != Value::Type::Date || !user.isString()) return;
    client.setAccessToken(token.stringValue());
    client.setExpirationDate(expiry.date());
    client.setUserID(user.stringValue());
}

}  // namespace velora::app
