/*
 * Turns one reply entry into an attachment descriptor. An absent name or url leaves its optional
 * unset, which lets callers tell a missing value from an empty one.
 */
#include "Classes/messages/MessageCtn.h"

#include "Classes/messages/MessageText.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::shared_ptr<MessageCtn> MessageCtn::initWithResponse(const Value& entry) {
    auto descriptor = std::make_shared<MessageCtn>();
    if (const Value name = entry["name"]) descriptor->name_ = MessageText::reread(name.stringValue());
    descriptor->size_ = entry["size"].intValue();
    descriptor->type_ = entry["type"].intValue();
    if (const Value url = entry["url"]) descriptor->url_ = url.stringValue();
    return descriptor;
}

}  // namespace velora::app
