#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One attachment descriptor of a message record, from one "ctnLst" entry of
// a detail reply: name, size, type and the address of the MMS body. Made
// and read on one thread at a time.
class MessageCtn {
public:
    // "name" re-read (MessageText) when present, "size" and "type" as
    // integers, "url" as it stands.
    static std::shared_ptr<MessageCtn> initWithResponse(const Value& entry);

    const std::optional<std::string>& name() const { return name_; }
    int size() const { return size_; }
    int type() const { return type_; }
    const std::optional<std::string>& url() const { return url_; }

private:
    std::optional<std::string> name_;
    int size_ = 0;
    int type_ = 0;
    std::optional<std::string> url_;
};

using MessageCtnRef = std::shared_ptr<MessageCtn>;

}  // namespace velora::app
