#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CloudClient/int/pdu/PduPart.h"
#include "Classes/messages/MessageCtn.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One message record, built from a detail reply (type 4002). Building it
// stores the message's MMS parts, all but the SMIL layout, as files in the
// message's folder under Documents (MessageFiles): the parts the reply
// carried, else those of the MMS body fetched synchronously, on the calling
// thread, from the first descriptor's http or https address. The files stay
// after the message is gone. Main thread; immutable once built.
class UniMessage {
public:
    using OptionalText = std::optional<std::string>;
    using Parts = std::vector<PduPartRef>;

    static constexpr const char* kSmilType = "application/smil";
    static constexpr const char* kSourceDatePattern = "yyyyMMddHHmmss";
    static constexpr const char* kShownDatePattern = "yyyy-MM-dd HH:mm:ss";

    // Never nothing: a message whose folder cannot be made has no stored
    // parts, and a failed reply gives a message with empty fields.
    static std::shared_ptr<UniMessage> initWithResponse(const DictRef& response);
    // Makes the folder named so under Documents (an existing one will do);
    // its full path, or nothing.
    static OptionalText createMMSAttachDir(const std::string& name);
    // Stores every part but the SMIL layout in the folder of the descriptor
    // name, listing the name of each part written in attachFileNameArray.
    void saveMMSAttach(const std::optional<Parts>& parts, const std::string& descriptorName);

    const OptionalText& msgID() const { return msgID_; }
    const OptionalText& receiver() const { return rcv_; }
    const OptionalText& sender() const { return snd_; }
    const OptionalText& content() const { return ttl_; }
    const OptionalText& contentTxt() const { return txt_; }
    const OptionalText& dateTime() const { return t_; }
    const std::vector<MessageCtnRef>& ctnList() const { return ctnList_; }
    bool hasPDUAttached() const { return hasPDUAttached_; }
    // Nothing until a part is stored.
    const std::optional<std::vector<std::string>>& attachFileNameArray() const { return attachFileNameArray_; }

private:
    OptionalText msgID_;
    OptionalText rcv_;
    OptionalText snd_;
    OptionalText ttl_;
    OptionalText txt_;
    OptionalText t_;
    std::vector<MessageCtnRef> ctnList_;
    bool hasPDUAttached_ = false;
    std::optional<std::vector<std::string>> attachFileNameArray_;

    void readTexts(const Dict& response);
    void storeAttachments(const Dict& response);
    static OptionalText shownDate(const Value& t);
    static std::optional<Parts> carriedParts(const Value& attachmentData);
    // The parts of the MMS body at the address; nothing for an address other
    // than http or https, a failed fetch or a body that does not decode.
    static std::optional<Parts> fetchParts(const OptionalText& url);
};

using UniMessageRef = std::shared_ptr<UniMessage>;

}  // namespace velora::app
