/*
 * Reads and writes the fields that transfer records have in common. A text or record list of the
 * wrong type ends in refuse(), which throws, while an absent text or thumbnail is an ordinary
 * result.
 */
#include "Classes/session/transfers/TransferRecordFields.h"

#include "platform/foundation/Device.h"
#include "platform/ui/UIImageRepresentation.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::string TransferRecordFields::text(KeyedUnarchiver& coder, const std::string& key) {
    return optionalText(coder, key).value_or(std::string());
}

std::optional<std::string> TransferRecordFields::optionalText(KeyedUnarchiver& coder, const std::string& key) {
    const Value value = coder.decodeObjectForKey(key);
    if (value.isNil()) return std::nullopt;
    if (!value.isString()) refuse(key);
    return value.string();
}

void TransferRecordFields::encodeText(KeyedArchiver& coder, const std::optional<std::string>& text,
                                      const std::string& key) {
    // An absent text writes no key, so optionalText() answers nothing for it, while an empty text
    // is written and comes back as empty.
    if (text) coder.encodeObject(Value(*text), key);
}

UIImageRef TransferRecordFields::thumbnail(KeyedUnarchiver& coder) {
    const auto data = coder.decodeDataObject();
    return data ? UIImage::imageWithData(*data) : nullptr;
}

void TransferRecordFields::encodeThumbnail(KeyedArchiver& coder, const UIImageRef& image) {
    if (!image) return;
    if (auto png = UIImagePNGRepresentation(image)) coder.encodeDataObject(*png);
}

std::string TransferRecordFields::fileName(const std::string& path) {
    const auto slash = path.rfind('/');
    // A path that ends in a slash, such as "a/", gives an empty name, as slash + 1 is then the
    // path's length.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TransferRecordFields::newLocalTaskID() { return Device::current().makeUuid(); }

void TransferRecordFields::refuse(const std::string& key) {
    throw ArchiveTypeError("archived \"" + key + "\" holds a value of another type");
}

}  // namespace velora::app
